// Point celebrations posing a built rig: the reset rules, start and finish,
// and each kind's pose at the moments that define it.

#include <gtest/gtest.h>

#include <cmath>

#include "src/player/celebrations.hpp"
#include "src/player/chibi.hpp"
#include "src/player/look.hpp"

namespace tarku {
namespace {

using glm::vec3;
constexpr float PI = Chibi::PI;
constexpr float S = Chibi::SPREAD;

void expect_near(const vec3& a, const vec3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// gtest makes a new fixture object for each test, so each starts with a freshly built rig. Inside
// one test the rig carries its pose from one apply to the next, so call order matters there.
class CelebrationsTest : public ::testing::Test {
protected:
    void SetUp() override { rig = Chibi::build(&visual, Look::defaults(), engine::Color(1, 0, 0)); }
    // Reads a joint in the rig frame. Checks that call rotation() directly see the stored angle,
    // whose sign can differ: the forward-bent knee in the last test is stored as -1.45.
    vec3 rot(engine::Node3D* pivot) const { return Chibi::get_rot(pivot); }
    engine::Node3D visual;
    Chibi::Rig rig;
};

TEST_F(CelebrationsTest, DurationsAndUnknownIds) {
    EXPECT_FLOAT_EQ(Celebrations::duration("passinho"), 4.15f);
    EXPECT_FLOAT_EQ(Celebrations::duration("mortal"), 1.3f);
    EXPECT_FLOAT_EQ(Celebrations::duration("nada"), 1.8f);
    EXPECT_FLOAT_EQ(Celebrations::duration(""), 1.8f);
    // Every celebration a look can hold has a duration of its own.
    for (const Look::Option& o : Look::options("celebration")) {
        // duration() cannot reveal a missing entry, because its 1.8 s fallback looks like any
        // other value, so the table itself is searched for the id.
        bool listed = false;
        for (const auto& e : Celebrations::DURATION) listed = listed || e.id == o.id;
        EXPECT_TRUE(listed) << o.id;
    }
    for (float t : {0.0f, 0.13f, 0.9f}) {
        // An unknown kind must pose exactly like vibrar. The left shoulder is copied out before
        // the second apply poses the same rig again.
        float hop = Celebrations::apply(rig, "vibrar", t);
        vec3 left = rot(rig.shoulders[0]);
        EXPECT_FLOAT_EQ(Celebrations::apply(rig, "desconhecida", t), hop);
        expect_near(rot(rig.shoulders[0]), left);
    }
}

TEST_F(CelebrationsTest, StartLeavesEverythingAtRest) {
    Celebrations::apply(rig, "mortalcompleto", 0.8f);
    Celebrations::apply(rig, "baseball", 1.0f);
    Celebrations::start(rig);
    for (engine::Node3D* p : {rig.head, rig.elbows[0], rig.elbows[1], rig.hips[0], rig.hips[1], rig.knees[0],
                              rig.knees[1], rig.root}) {
        expect_near(p->rotation(), vec3(0.0f));
    }
    // The shoulders stay out of the loop above because they rest at the spread, not at zero.
    // Likewise the arm mount returns to its stored home.
    expect_near(rot(rig.shoulders[0]), vec3(0, 0, S));
    expect_near(rot(rig.shoulders[1]), vec3(0, 0, -S));
    EXPECT_EQ(rig.root->position(), vec3(0.0f));
    EXPECT_EQ(rig.arm_mounts[1]->position(), rig.arm_home[1]);
    EXPECT_FALSE(rig.props.bat->visible());
    EXPECT_FALSE(rig.props.ball->visible());
    EXPECT_FALSE(rig.props.trophy->visible());
    EXPECT_FALSE(rig.props.heart->visible());
}

TEST_F(CelebrationsTest, FinishWithoutSnapKeepsHipSwingAndArms) {
    Celebrations::apply(rig, "continencia", 1.0f);
    vec3 right = rot(rig.shoulders[1]);
    // All three axes get a value, to tell the kept one from the cleared ones: without snap (0.4,
    // 0.2, 0.3) becomes (0.4, 0, 0), so only the swing about x survives.
    rig.hips[0]->set_rotation(vec3(0.4f, 0.2f, 0.3f));
    rig.hips[1]->set_rotation(vec3(-0.2f, 0.1f, 0.1f));
    Celebrations::finish(rig, false);
    expect_near(rig.hips[0]->rotation(), vec3(0.4f, 0, 0));
    expect_near(rig.hips[1]->rotation(), vec3(-0.2f, 0, 0));
    expect_near(rot(rig.shoulders[1]), right);
    EXPECT_EQ(rig.arm_mounts[1]->position(), rig.arm_home[1]);
    EXPECT_EQ(rig.root->position(), vec3(0.0f));
    // Snapping afterwards clears what the first call left: the hip swing goes to zero and the
    // right arm to its rest spread.
    Celebrations::finish(rig, true);
    expect_near(rig.hips[0]->rotation(), vec3(0.0f));
    expect_near(rot(rig.shoulders[1]), vec3(0, 0, -S));
}

TEST_F(CelebrationsTest, MortalTurnsOnceBackward) {
    // At 0.5 s the hop is 2.1 and the turn is half done; at 1.0 s both end. The angle is not
    // wrapped, so the full turn reads -2 PI and not 0.
    EXPECT_NEAR(Celebrations::apply(rig, "mortal", 0.5f), 2.1f, 1e-5f);
    EXPECT_NEAR(rig.root->rotation().x, -PI, 1e-5f);
    EXPECT_NEAR(Celebrations::apply(rig, "mortal", 1.0f), 0.0f, 1e-5f);
    EXPECT_NEAR(rig.root->rotation().x, -2 * PI, 1e-5f);
    EXPECT_NEAR(rig.root->position().y, 0.0f, 1e-5f);
    Celebrations::apply(rig, "mortal", 1.2f);
    expect_near(rot(rig.shoulders[0]), vec3(-2.6f, 0, 0.3f));
}

TEST_F(CelebrationsTest, AviaoHalfWayRoundItsCircle) {
    // An angle growing by 2.6 rad/s reaches PI at about 1.21 s, half way round. The expected yaw
    // is that angle plus a quarter turn.
    Celebrations::apply(rig, "aviao", PI / 2.6f);
    EXPECT_NEAR(rig.root->position().x, 0.0f, 1e-5f);
    EXPECT_NEAR(rig.root->position().z, -0.9f, 1e-5f);
    EXPECT_NEAR(rig.root->rotation().y, PI + PI / 2, 1e-5f);
    EXPECT_NEAR(rig.root->rotation().z, -0.35f, 1e-6f);
    // It keeps circling past its duration.
    Celebrations::apply(rig, "aviao", 2.5f + PI / 2.6f);
    // The extra 2.5 s add 6.5 rad, about 0.22 beyond a full turn, so z comes back near -0.9
    // without matching it.
    EXPECT_NE(rig.root->position().z, -0.9f);
}

TEST_F(CelebrationsTest, CoracaoHeartsGrowAndRise) {
    Celebrations::apply(rig, "coracao", 0.0f);
    EXPECT_TRUE(rig.props.heart->visible());
    EXPECT_FLOAT_EQ(rig.props.heart_big->scale().x, 0.001f);
    for (auto* small : rig.props.heart_small) EXPECT_EQ(small->material_override()->albedo().a, 0.0f);
    // The heart overshoots its final size for a moment, so the peak is searched in 5 ms steps and
    // not at one fixed time.
    float peak = 0.0f;
    for (float t = 0.2f; t < 0.26f; t += 0.005f) {
        Celebrations::apply(rig, "coracao", t);
        peak = std::max(peak, rig.props.heart_big->scale().x);
    }
    EXPECT_NEAR(peak, 1.1f, 0.01f);
    Celebrations::apply(rig, "coracao", 0.4f);
    // Once grown, the heart pulses around 1 at 9 rad/s: at 0.4 s that is 1 + 0.07 * sin(3.6),
    // about 0.969.
    EXPECT_NEAR(rig.props.heart_big->scale().x, 1.0f + 0.07f * std::sin(3.6f), 1e-5f);
    Celebrations::apply(rig, "coracao", 0.5f);
    // Progress of the first small heart at 0.5 s. It fades as it climbs: alpha 1 - 0.35 = 0.65,
    // height 0.12 + 0.5 * 0.35 = 0.295.
    float u0 = 0.35f;
    EXPECT_NEAR(rig.props.heart_small[0]->material_override()->albedo().a, 1 - u0, 1e-5f);
    expect_near(rig.props.heart_small[0]->position(), vec3(0, 0.12f + 0.5f * u0, 0.02f));
    expect_near(rot(rig.shoulders[0]), vec3(-1.3f, 0, -0.62f));
    Celebrations::apply(rig, "vibrar", 0.5f);
    EXPECT_FALSE(rig.props.heart->visible());
}

TEST_F(CelebrationsTest, RoboChangesPoseEveryQuarterSecond) {
    struct Case {
        float t;
        vec3 left, right;
        float yaw, hop;
    };
    // The slot is the time divided by 0.25, rounded down: 0, 1, 2, 3 and 4 here. Slot 4 repeats
    // the pose of slot 0, while the head yaw and the hop alternate between even and odd slots.
    for (Case c : {Case{0.1f, {-1.57f, 0, S}, {0, 0, -S}, 0.4f, 0.0f},
                   Case{0.3f, {0, 0, 1.57f}, {0, 0, -1.57f}, -0.4f, 0.03f},
                   Case{0.6f, {-1.57f, 0, S}, {-1.57f, 0, -S}, 0.4f, 0.0f},
                   Case{0.8f, {-3.0f, 0, S}, {0, 0, -S}, -0.4f, 0.03f},
                   Case{1.05f, {-1.57f, 0, S}, {0, 0, -S}, 0.4f, 0.0f}}) {
        EXPECT_FLOAT_EQ(Celebrations::apply(rig, "robo", c.t), c.hop) << c.t;
        expect_near(rot(rig.shoulders[0]), c.left);
        expect_near(rot(rig.shoulders[1]), c.right);
        EXPECT_FLOAT_EQ(rig.head->rotation().y, c.yaw);
    }
}

TEST_F(CelebrationsTest, MortalCompletoPhases) {
    Celebrations::apply(rig, "mortalcompleto", 0.75f);
    expect_near(rot(rig.hips[0]), vec3(0, 0, 0.55f));
    Celebrations::apply(rig, "mortalcompleto", 3.0f);
    EXPECT_NEAR(rot(rig.hips[0]).z, 0.55f, 1e-5f);
    EXPECT_NEAR(rot(rig.hips[1]).z, -0.55f, 1e-5f);
    EXPECT_FLOAT_EQ(Celebrations::apply(rig, "mortalcompleto", 3.5f), 0.0f);
    expect_near(rig.root->position(), vec3(0.0f));
    EXPECT_EQ(rig.root->rotation().y, 0.0f);
    // Going back from 3.5 s to 1.1 s gives the pose for 1.1 s, so the result follows the time
    // passed in and not the previous call.
    Celebrations::apply(rig, "mortalcompleto", 1.1f);
    EXPECT_NEAR(rig.root->position().x, 1.3f, 1e-5f);
}

TEST_F(CelebrationsTest, BaseballBatBallAndSalute) {
    struct Case {
        float t;
        bool bat, ball;
    };
    // The times sit close around the switches: the bat is out at 1.29 s and gone at 1.3 s, and the
    // ball appears between 0.6 and 0.7 s.
    for (Case c :
         {Case{0.3f, true, false}, Case{0.6f, true, false}, Case{0.7f, true, true}, Case{1.29f, true, true},
          Case{1.3f, false, true}, Case{2.4f, false, true}, Case{2.43f, false, false}}) {
        Celebrations::apply(rig, "baseball", c.t);
        EXPECT_EQ(rig.props.bat->visible(), c.bat) << c.t;
        EXPECT_EQ(rig.props.ball->visible(), c.ball) << c.t;
    }
    Celebrations::apply(rig, "baseball", 0.72f);
    EXPECT_NEAR(rig.props.bat->rotation().z, -1.57f, 1e-5f);
    Celebrations::apply(rig, "baseball", 1.29f);
    // The left arm keeps its pose from the end of the swing, so 2.0 s must match 1.29 s. By then
    // the right arm's mount has moved and the hidden bat is back at zero rotation.
    vec3 left = rot(rig.shoulders[0]);
    Celebrations::apply(rig, "baseball", 2.0f);
    expect_near(rot(rig.shoulders[0]), left);
    expect_near(rig.arm_mounts[1]->position(), vec3(-0.25f, 0.99f, 0.18f));
    EXPECT_EQ(rig.props.bat->rotation(), vec3(0.0f));
    EXPECT_NEAR(rig.root->rotation().y, -0.3f, 1e-5f);
}

TEST_F(CelebrationsTest, GiroKeepsTheRestSpreadWhileTurning) {
    Celebrations::start(rig);
    Celebrations::apply(rig, "giro", 0.1f);
    expect_near(rot(rig.shoulders[0]), vec3(0, 0, S));
    expect_near(rot(rig.shoulders[1]), vec3(0, 0, -S));
    EXPECT_GT(rig.root->rotation().y, 0.0f);
    Celebrations::apply(rig, "giro", 2.0f);
    EXPECT_EQ(rig.root->rotation().y, 0.0f);
    EXPECT_NEAR(rig.root->position().z, -0.35f, 1e-6f);
    expect_near(rot(rig.shoulders[0]), vec3(0.55f, 0, 0.6f));
}

TEST_F(CelebrationsTest, PosesAtTheirDefiningTimes) {
    struct Case {
        const char* kind;
        float t;
        float hop;
        vec3 left_shoulder;
        float pitch;
    };
    // passinho at 0.08: half way into its first lean, l = 0.5, lift = sin(pi * 0.08 / 0.34).
    float l = Celebrations::ease(0.5f);
    float lift = std::sin(PI * 0.08f / 0.34f);
    // The sines hold the angle at the row's time: ceu sways at 6 rad/s, so 0.15 s gives sin(0.9)
    // and 0.7 s gives sin(4.2). The hop can be negative, as for joelho and zen.
    const Case cases[] = {
        {"ceu", 0.15f, 0.1f, {-3.0f + 0.08f * std::sin(0.9f), 0, 0.12f}, 0.0f},
        {"ceu", 0.7f, 0.0f, {-3.0f + 0.08f * std::sin(4.2f), 0, 0.12f}, 0.0f},
        {"joelho", 1.0f, -0.13f, {-0.3f, 0, 1.3f}, -0.25f},
        {"zen", 1.0f, -0.24f + 0.012f * std::sin(2.2f), {-0.35f, 0, 1.05f}, -0.05f},
        {"mascara", 1.0f, 0.01f * std::sin(2.5f), {-2.17f, 0, -0.39f}, 0.06f},
        {"continencia", 1.0f, 0.0f, {0, 0, 0.05f}, -0.05f},
        {"ouvido", 0.2f, 0.05f * std::sin(1.0f), {0, 0, 0.5f}, 0.0f},
        {"passinho", 0.08f, -0.03f * l + 0.02f * lift * l, {0.15f * l, 0, S + 0.08f * l}, 0.0f},
        {"testa",
         0.14f,
         0.09f * Celebrations::ease(0.56f) * std::sin(PI * 0.5f),
         {-0.4f * Celebrations::ease(0.56f), 0, S + 0.5f * Celebrations::ease(0.56f)},
         0.0f},
        {"taca", 0.35f, 0.0f, {-2.4f, 0, 0.35f}, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Celebrations::apply(rig, c.kind, c.t), c.hop, 1e-5f) << c.kind << " " << c.t;
        expect_near(rot(rig.shoulders[0]), c.left_shoulder);
        EXPECT_NEAR(rig.root->rotation().x, c.pitch, 1e-5f) << c.kind;
    }
    // The loop left the rig in taca, so zen is applied again before its knees and hips are read.
    Celebrations::apply(rig, "zen", 1.0f);
    expect_near(rot(rig.knees[0]), vec3(0, 0, -2.3f));
    expect_near(rot(rig.hips[1]), vec3(-1.5f, -0.6f, 0));
    Celebrations::apply(rig, "taca", 0.1f);
    EXPECT_TRUE(rig.props.trophy->visible());
    EXPECT_FLOAT_EQ(rig.props.trophy->scale().x, 0.5f);
    // A lifted knee bends forward positive in the rig frame, stored negated.
    Celebrations::apply(rig, "joelho", 1.0f);
    EXPECT_FLOAT_EQ(rig.knees[0]->rotation().x, -1.45f);
}

}  // namespace
}  // namespace tarku
