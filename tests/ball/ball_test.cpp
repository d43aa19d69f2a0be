/*
 * Drives a ball through launch, hold, advance, process and kill and compares its position, state
 * and signals with values worked out by hand. A launch stores a flight with its start tick;
 * advance(tick) places the ball from the ticks elapsed, at 60 per second, and handles the net and
 * the floor. The fixture's listeners collect `hit_net` and `landed` points, which the tests count
 * and compare. Fire and ghost go another way: they are plain fields that take effect in
 * process(seconds). The court is shared static state, so the fixture sets it up before and after
 * each test.
 */
#include "src/ball/ball.hpp"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/shader_library.hpp"
#include "src/ball/ball_look.hpp"
#include "src/game/match/court.hpp"
#include "src/game/match/feel.hpp"
#include "src/player/chibi_outline.hpp"

namespace tarku {
namespace {

void expect_near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// A ball on the base court that records what it signals.
class BallTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Puts back the base court in case something run earlier left another one; TearDown does
        // the same for whatever runs next.
        Court::setup(1);
        ball.landed.connect([this](glm::vec3 p) { landings.push_back(p); });
        ball.hit_net.connect([this](glm::vec3 p) { net_hits.push_back(p); });
    }
    void TearDown() override { Court::setup(1); }
    // Steps every tick from the flight's start up to `last`.
    void run_to(int64_t last) {
        // Needs a flight, since it reads the start tick. That tick is read once, so a net bounce
        // in mid-loop, which starts a new flight, does not disturb the count; a later call resumes
        // one tick after the bounce.
        for (int64_t tick = ball.trajectory()->start_tick + 1; tick <= last; ++tick) ball.advance(tick);
    }
    Ball ball;
    std::vector<glm::vec3> landings;
    std::vector<glm::vec3> net_hits;
};

// `net_extra` raises the net by flight direction: entry 0 counts for balls moving towards +x,
// entry 1 for those moving towards -x.
struct NetCase {
    const char* name;
    glm::vec3 from;
    glm::vec3 velocity;
    float gravity;
    std::array<float, 2> net_extra;
    bool bounces;
};

// The ball's centre must reach net height plus radius, 2.2 + 0.22 = 2.42, plus the extra for its
// direction. The arcing flights cross at 1 + 6 * 0.5 - 6 * 0.25 = 2.5: over the plain net, but
// under 2.72 once it is raised by 0.3. Equality counts as over, and a crossing at z = 5 or beyond
// is beside the net.
TEST_F(BallTest, NetCrossings) {
    // Flights without gravity cross at exactly their launch height, so the
    // threshold itself is tested. Each crosses the net plane at tick 30.
    const NetCase cases[] = {
        {"over the tape", {-4, 1, 0}, {8, 6, 0}, 12.0f, {0, 0}, false},
        {"raised net for balls going to team 1", {-4, 1, 0}, {8, 6, 0}, 12.0f, {0.3f, 0}, true},
        {"raised net only the other way", {-4, 1, 0}, {8, 6, 0}, 12.0f, {0, 0.3f}, false},
        {"from team 1 under a raised net", {4, 1, 0}, {-8, 6, 0}, 12.0f, {0, 0.3f}, true},
        {"centre exactly net plus radius", {-4, 2.42f, 0}, {8, 0, 0}, 0.0f, {0, 0}, false},
        {"a centimetre lower", {-4, 2.41f, 0}, {8, 0, 0}, 0.0f, {0, 0}, true},
        {"low into the net", {-4, 1.0f, 2.0f}, {8, 0, 0}, 0.0f, {0, 0}, true},
        {"just inside the post", {-4, 1.0f, -4.99f}, {8, 0, 0}, 0.0f, {0, 0}, true},
        {"beside the net at its half width", {-4, 1.0f, 5.0f}, {8, 0, 0}, 0.0f, {0, 0}, false},
        {"beside the net, far out", {-4, 1.0f, -7.0f}, {8, 0, 0}, 0.0f, {0, 0}, false},
    };
    for (const NetCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one ball and one fixture, so hits of the previous case have to go.
        net_hits.clear();
        ball.net_extra = c.net_extra;
        ball.launch(c.from, c.velocity, 100, c.gravity);
        // At tick 130 a passing ball is right on the plane, x = 0; one more tick carries it about
        // 0.13 to the far side, where the sign of x is conclusive.
        run_to(131);
        EXPECT_EQ(net_hits.size(), c.bounces ? 1u : 0u);
        if (c.bounces) {
            // A bounce replaces the flight with one that starts at the crossing tick; a pass
            // leaves the launched flight in place.
            EXPECT_EQ(ball.trajectory()->start_tick, 130);
            EXPECT_NEAR(net_hits[0].x, 0.0f, 1e-5f);
        } else {
            EXPECT_EQ(ball.trajectory()->start_tick, 100);
            EXPECT_EQ(std::signbit(ball.position().x), std::signbit(c.velocity.x)) << "crossed";
        }
    }
}

// The expected rebounds follow from the velocity at the crossing: x is reversed and cut to a
// quarter, z is halved, an upward y becomes 0 and a downward y keeps 0.3 of itself. So (10, -4, 0)
// gives (-2.5, -1.2, 0). The new flight starts 0.27 from the plane on the side the ball came from,
// which is the radius 0.22 plus 0.05.
TEST_F(BallTest, NetBounceSendsTheBallBackFromOneRadiusOff) {
    const struct {
        glm::vec3 from, velocity;
        float gravity;
        glm::vec3 origin, rebound;
    } cases[] = {
        // Velocities at the crossing (t = 0.1): (10, 2, 1) and (10, -4, 0).
        {{-1, 1.5f, 0}, {10, 3.2f, 1}, 12.0f, {-0.27f, 1.76f, 0.1f}, {-2.5f, 0, 0.5f}},
        {{-1, 1.5f, 0}, {10, -2.8f, 0}, 12.0f, {-0.27f, 1.16f, 0}, {-2.5f, -1.2f, 0}},
        {{1, 1.5f, 0.5f}, {-10, 0, -2}, 2.43f, {0.27f, 1.48785f, 0.3f}, {2.5f, -0.0729f, -1.0f}},
    };
    for (const auto& c : cases) {
        net_hits.clear();
        ball.launch(c.from, c.velocity, 0, c.gravity, 0.0f);
        run_to(6);
        // Fatal, since `net_hits[0]` is read below.
        ASSERT_EQ(net_hits.size(), 1u);
        const BallTrajectory& rebound = *ball.trajectory();
        expect_near(rebound.origin, c.origin);
        expect_near(rebound.velocity, c.rebound);
        EXPECT_EQ(rebound.start_tick, 6);
        EXPECT_EQ(rebound.gravity, c.gravity);
        EXPECT_TRUE(ball.is_flying());
        expect_near(ball.position(), c.origin);
        // The signal reports the point on the net plane itself, not the pushed-back origin of the
        // rebound.
        expect_near(net_hits[0], {0.0f, c.origin.y, c.origin.z});
        // The rebound moves away from the net and is not tested against it again.
        run_to(60);
        EXPECT_EQ(net_hits.size(), 1u);
    }
}

// The curve is a steady sideways acceleration along z. Gravity carries over into the rebound, the
// curve does not.
TEST_F(BallTest, ABounceDropsTheCurve) {
    ball.launch({-1, 1.5f, 0}, {10, 0, 0}, 0, 12.0f, 4.0f);
    run_to(6);
    ASSERT_EQ(net_hits.size(), 1u);
    EXPECT_EQ(ball.trajectory()->curve, 0.0f);
}

// The fall from 2 to 0.22 takes sqrt(2 * 1.78 / 12) = 0.545 s, or 32.7 ticks, so the landing is
// noticed at tick 83, when the formula already gives a height of about 0.185. The ball must end at
// the computed landing point, not at that tick's position.
TEST_F(BallTest, LandingSnapsToTheExactPointAndSignalsOnce) {
    ball.launch({3, 2, 1}, {1, 0, 0.5f}, 50);
    const BallTrajectory flight = *ball.trajectory();
    int64_t tick = 50;
    while (landings.empty() && tick < 200) ball.advance(++tick);
    ASSERT_EQ(landings.size(), 1u);
    glm::vec3 at_tick = flight.position_at_time(flight.time_at_tick(tick));
    ASSERT_LT(at_tick.y, BallTrajectory::RADIUS);  // the tick itself went below the floor line

    float t = flight.landing_time();
    glm::vec3 exact(3.0f + t, BallTrajectory::RADIUS, 1.0f + 0.5f * t);
    expect_near(landings[0], exact, 1e-5f);
    EXPECT_EQ(landings[0].y, BallTrajectory::RADIUS);
    EXPECT_EQ(ball.position(), landings[0]);
    EXPECT_EQ(ball.state(), Ball::State::DEAD);
    expect_near(ball.shadow()->position(), {exact.x, Ball::SHADOW_Y, exact.z});

    // A dead ball ignores further ticks: no second signal, no movement.
    ball.advance(tick + 1);
    ball.advance(tick + 2);
    EXPECT_EQ(landings.size(), 1u);
    EXPECT_EQ(ball.position(), landings[0]);
    ASSERT_NE(ball.trajectory(), nullptr);  // the flight stays readable
}

// The launch height 0.1 is already under the radius, so no landing lies ahead. The time is
// reported as 0, and the first tick lands the ball at its launch x and z, lifted to 0.22, without
// moving it along x.
TEST_F(BallTest, AFlightLaunchedOnTheFloorGoingDownLandsWhereItStarts) {
    ball.launch({2, 0.1f, -1}, {3, -4, 0}, 0);
    EXPECT_EQ(ball.time_to_land(), 0.0f);
    ball.advance(1);
    ASSERT_EQ(landings.size(), 1u);
    expect_near(landings[0], {2.0f, 0.22f, -1.0f});
}

// Requires advance to finish its own changes before it signals: a state or position written after
// the signal would overwrite the new flight. The fixture's listener was connected earlier and
// records the landing too, which ends the loop.
TEST_F(BallTest, ALandedListenerMayRelaunchTheBall) {
    ball.landed.connect([this](glm::vec3 p) { ball.launch(p, {0, 5, 0}, 999); });
    ball.launch({0.5f, 1, 0}, {0, 0, 0}, 0);
    int64_t tick = 0;
    while (landings.empty() && tick < 60) ball.advance(++tick);
    ASSERT_EQ(landings.size(), 1u);
    EXPECT_TRUE(ball.is_flying());
    EXPECT_EQ(ball.trajectory()->start_tick, 999);
    expect_near(ball.position(), landings[0]);
}

// A time of -1 means that no landing is coming, for dead and held balls alike.
TEST_F(BallTest, StatesAndTimeToLand) {
    EXPECT_EQ(ball.state(), Ball::State::DEAD);
    EXPECT_EQ(ball.trajectory(), nullptr);
    EXPECT_EQ(ball.time_to_land(), -1.0f);
    ball.advance(1);  // nothing to step
    EXPECT_TRUE(landings.empty());

    ball.hold({-7, 2.3f, 0});
    EXPECT_TRUE(ball.is_held());
    EXPECT_EQ(ball.time_to_land(), -1.0f);
    expect_near(ball.position(), {-7, 2.3f, 0});

    ball.launch({-7, 2.3f, 0}, {6, 5, 0}, 10);
    EXPECT_TRUE(ball.is_flying());
    float total = ball.trajectory()->landing_time();
    EXPECT_FLOAT_EQ(ball.time_to_land(), total);
    // Jumps 30 ticks in one call, which is 0.5 s of flight.
    ball.advance(40);
    EXPECT_FLOAT_EQ(ball.flight_time(), 0.5f);
    EXPECT_NEAR(ball.time_to_land(), total - 0.5f, 1e-5f);

    glm::vec3 where = ball.position();
    ball.kill();
    EXPECT_EQ(ball.state(), Ball::State::DEAD);
    EXPECT_EQ(ball.time_to_land(), -1.0f);
    // kill() leaves the ball where it was, and the next tick must not resume the flight.
    ball.advance(41);
    EXPECT_EQ(ball.position(), where);
}

// The position depends on the tick difference alone, not on earlier steps: 30 ticks are 0.5 s, so
// x = -5 + 2 and y = 1 + 4 - 1.5.
TEST_F(BallTest, AFlightReceivedLateIsPlacedAtOnceByItsStartTick) {
    ball.launch({-5, 1, 0}, {4, 8, 0}, 1000);
    ball.advance(1030);
    expect_near(ball.position(), {-3.0f, 1.0f + 4.0f - 1.5f, 0.0f});
}

// Each tick turns the mesh about z by -0.02 times the x velocity: three ticks at 8 give -0.48, two
// at -4 give +0.16. The angle accumulates across launches, hence the difference against `before`.
TEST_F(BallTest, SpinIsConstantPerTickAndFollowsThePlay) {
    ball.launch({-5, 1, 0}, {8, 8, 0}, 0);
    run_to(3);
    EXPECT_NEAR(ball.mesh()->rotation().z, -3 * 0.02f * 8.0f, 1e-5f);
    ball.launch({5, 1, 0}, {-4, 8, 0}, 0);
    float before = ball.mesh()->rotation().z;
    run_to(2);
    EXPECT_NEAR(ball.mesh()->rotation().z - before, 2 * 0.02f * 4.0f, 1e-5f);
}

// The scale is 1.2 - 0.12 * y / 1.16, but not under 0.45. At y = 5.8 that is 1.2 - 0.6 = 0.6; the
// lower limit is reached at y = 7.25.
TEST_F(BallTest, ShadowSitsUnderTheBallAndShrinksAsItRises) {
    const struct {
        float y;
        float scale;
    } cases[] = {
        {0.0f, 1.2f},
        {0.22f, 1.2f - 0.12f * 0.22f / 1.16f},
        {1.16f * 5.0f, 0.6f},
        {50.0f, 0.45f},
    };
    for (const auto& c : cases) {
        ball.hold({2, c.y, -1});
        expect_near(ball.shadow()->position(), {2, 0.035f, -1});
        EXPECT_NEAR(ball.shadow()->scale().x, c.scale, 1e-5f) << "height " << c.y;
        EXPECT_NEAR(ball.shadow()->scale().z, c.scale, 1e-5f);
        EXPECT_EQ(ball.shadow()->scale().y, 1.0f);
    }
    EXPECT_TRUE(ball.shadow()->top_level());
    EXPECT_NEAR(ball.shadow()->mesh()->aabb().size.x / 2.0f, 0.2493f, 1e-3f);
}

// `fire` counts down in seconds and stops at 0: 0.5 s leave 0.4, and a further 1.0 s would
// overshoot. The material's revision shows whether anything was written, so it must hold still
// while `fire` does not change.
TEST_F(BallTest, FireFadesInGameTimeAndOnlyAChangeTouchesTheMaterial) {
    auto fire_parameter = [this] { return std::get<float>(*ball.material()->parameter("fire")); };
    uint64_t revision = ball.material()->revision();
    ball.process(0.1);
    EXPECT_EQ(ball.material()->revision(), revision);

    ball.fire = Feel::FIRE_TIME;
    ball.process(0.5);
    EXPECT_NEAR(ball.fire, 0.4f, 1e-6f);
    EXPECT_NEAR(fire_parameter(), 0.4f, 1e-6f);
    ball.process(1.0);
    EXPECT_EQ(ball.fire, 0.0f);
    EXPECT_EQ(fire_parameter(), 0.0f);
    // Read afresh, now that the fade is over and the value rests at 0.
    revision = ball.material()->revision();
    ball.process(0.1);
    EXPECT_EQ(ball.material()->revision(), revision);
}

// The flag reaches the mesh in process(), so each change needs a step before it shows.
TEST_F(BallTest, AGhostShowsOnlyItsShadow) {
    ball.ghost = true;
    ball.process(0.016);
    EXPECT_FALSE(ball.mesh()->visible());
    EXPECT_TRUE(ball.shadow()->visible());
    ball.ghost = false;
    ball.process(0.016);
    EXPECT_TRUE(ball.mesh()->visible());
}

TEST_F(BallTest, TheLookIsTheBallProgramWithTheSharedInkOutline) {
    const auto& material = ball.material();
    // Only a custom material runs its own program; the checks below ask the library for that
    // program and for sources without an error.
    EXPECT_EQ(material->kind(), engine::Material::Kind::CUSTOM);
    EXPECT_TRUE(engine::ShaderLibrary::get().has_program(material->program()));
    engine::ShaderLibrary::Features features;
    features.custom = material->program();
    EXPECT_EQ(engine::ShaderLibrary::get().sources(features).error, "");
    // The very object every character's outline uses.
    EXPECT_EQ(material->next_pass(), chibi_outline_material());
    EXPECT_EQ(ball.mesh()->material_override(), material);

    // Every ball glows on its own, but all share one mesh.
    Ball other;
    // `fire` is a material parameter, so a shared material would make every ball glow together.
    EXPECT_NE(other.material(), material);
    EXPECT_EQ(other.mesh()->mesh(), ball.mesh()->mesh());
}

// With front faces culled, only the far side of the grown shell is drawn. The body hides its
// middle and leaves a rim, and without shading the ink looks the same in any light. Both calls
// must return the same object.
TEST(ChibiOutlineTest, IsOneInkShellGrownAlongTheNormals) {
    auto outline = chibi_outline_material();
    EXPECT_EQ(outline, chibi_outline_material());
    EXPECT_EQ(outline->kind(), engine::Material::Kind::UNSHADED);
    EXPECT_EQ(outline->albedo(), Feel::INK);
    EXPECT_EQ(outline->cull_mode(), engine::Material::CullMode::FRONT);
    EXPECT_FLOAT_EQ(outline->grow(), Feel::OUTLINE_GROW);
}

}  // namespace
}  // namespace tarku
