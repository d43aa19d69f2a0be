#include "src/game/presentation/chase_camera.hpp"

#include <cmath>
#include <ostream>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "engine/core/scene_tree.hpp"
#include "engine/ui/ui_root.hpp"
#include "src/ball/ball.hpp"
#include "src/game/match/court.hpp"
#include "src/game/match/feel.hpp"
#include "src/game/venue/court_builder.hpp"
#include "src/player/player.hpp"

namespace tarku {
namespace {

// --- the view maths by their formulas ---------------------------------------------------------

struct DistanceCase {
    float aspect;
    float k;
    float half_width;
    float expected;
};

class ProtoDistanceTest : public ::testing::TestWithParam<DistanceCase> {};

// The least distance rules on wide screens; on narrow ones the court width
// and its margins decide. (k = 1 at half width 4.5 m is only the formula's
// check against the hand-worked figure; the real k there is 1.5.)
TEST_P(ProtoDistanceTest, KeepsTheCourtWidthInFrame) {
    const DistanceCase& c = GetParam();
    EXPECT_NEAR(ChaseCamera::proto_distance(c.aspect, c.k, c.half_width), c.expected, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Screens, ProtoDistanceTest,
                         ::testing::Values(DistanceCase{16.0f / 9.0f, 1.0f, 4.5f, 13.0f},
                                           DistanceCase{0.5625f, 1.0f, 4.5f, 23.256f},
                                           DistanceCase{16.0f / 9.0f, 1.5f, 4.5f, 19.5f},
                                           DistanceCase{4.0f / 3.0f, 1.5f, 4.5f, 19.5f},
                                           DistanceCase{0.5625f, 1.5f, 4.5f, 26.306f},
                                           DistanceCase{0.5625f, 5.5f / 3.0f, 5.5f, 32.152f}));

struct AimCase {
    glm::vec3 ball;
    float side;
    glm::vec3 expected;
};

class ProtoAimTest : public ::testing::TestWithParam<AimCase> {};

TEST_P(ProtoAimTest, DriftsWithTheBallWithinTheOwnHalf) {
    const AimCase& c = GetParam();
    const glm::vec3 p = ChaseCamera::proto_wanted_point(c.ball, c.side, 1.5f);
    EXPECT_NEAR(p.x, c.expected.x, 1e-4f);
    EXPECT_NEAR(p.y, c.expected.y, 1e-4f);
    EXPECT_NEAR(p.z, c.expected.z, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Balls, ProtoAimTest,
    ::testing::Values(
        // At the net: 0.4 k into the own half (team 0 is on negative x).
        AimCase{{0.0f, 3.0f, 0.0f}, -1.0f, {-0.6f, 0.696f, 0.0f}},
        // Deep in the own half: clamped at 4 court units, 0.88 k.
        AimCase{{-9.0f, 1.0f, 2.0f}, -1.0f, {-1.32f, 0.696f, 0.4f}},
        // Deep in the other half: clamped at -3, 0.04 k.
        AimCase{{9.0f, 1.0f, -3.0f}, -1.0f, {-0.06f, 0.696f, -0.6f}},
        // Team 1 mirrors it.
        AimCase{{3.0f, 1.0f, 0.0f}, 1.0f, {(0.4f + 2.0f * 0.12f) * 1.5f, 0.696f, 0.0f}}));

TEST(ChaseCameraPose, ProtoPositionStandsBehindAndAboveTheOwnEnd) {
    const glm::vec3 aimed(-0.6f, 0.7f, 0.0f);
    const glm::vec3 p = ChaseCamera::proto_position(aimed, -1.0f, 19.5f);
    EXPECT_NEAR(glm::distance(p, aimed), 19.5f, 1e-3f);
    EXPECT_LT(p.x, aimed.x);
    EXPECT_NEAR((p.y - aimed.y) / (aimed.x - p.x), ChaseCamera::PROTO_UP, 1e-4f);
    EXPECT_FLOAT_EQ(p.z, 0.0f);
}

TEST(ChaseCameraPose, ServeViewRisesBehindTheServerAndLooksPastTheNet) {
    const glm::vec3 body(-9.5f, 0.0f, 2.0f);
    const ChaseCamera::Pose pose = ChaseCamera::follow_pose(body, -1.0f, true, nullptr);
    EXPECT_NEAR(pose.position.x, -13.5f, 1e-4f);
    EXPECT_NEAR(pose.position.y, 14.0f, 1e-4f);
    EXPECT_NEAR(pose.position.z, 1.0f, 1e-4f);
    EXPECT_NEAR(pose.look.x, 1.5f, 1e-4f);
    EXPECT_NEAR(pose.look.y, 0.0f, 1e-4f);
    EXPECT_NEAR(pose.look.z, 0.0f, 1e-4f);
    const glm::vec3 ball(3.0f, 5.0f, 1.0f);
    const ChaseCamera::Pose with_ball = ChaseCamera::follow_pose(body, -1.0f, true, &ball);
    EXPECT_EQ(with_ball.look, pose.look) << "the serve view ignores the ball";
}

TEST(ChaseCameraPose, FollowViewTracksDepthSideAndJumps) {
    // Team 1 (positive x), 4 m deep, 2 m to the side, 1 m up.
    const glm::vec3 body(4.0f, 1.0f, 2.0f);
    const ChaseCamera::Pose pose = ChaseCamera::follow_pose(body, 1.0f, false, nullptr);
    EXPECT_NEAR(pose.position.x, 12.0f + 4.0f * 0.35f, 1e-4f);
    EXPECT_NEAR(pose.position.y, 9.0f + 0.25f, 1e-4f);
    EXPECT_NEAR(pose.position.z, 0.8f, 1e-4f);
    EXPECT_NEAR(pose.look.x, 0.5f + 4.0f * 0.3f, 1e-4f);
    EXPECT_NEAR(pose.look.y, 0.3f, 1e-4f);
    EXPECT_NEAR(pose.look.z, 0.6f, 1e-4f);
    // A body on the other side of the net counts as depth 0.
    const ChaseCamera::Pose over = ChaseCamera::follow_pose({-1.0f, 0.0f, 0.0f}, 1.0f, false, nullptr);
    EXPECT_NEAR(over.position.x, 12.0f, 1e-4f);
}

TEST(ChaseCameraPose, BallPullsTheLookPointMoreOverTheOwnHalf) {
    const glm::vec3 body(4.0f, 0.0f, 0.0f);
    const ChaseCamera::Pose bare = ChaseCamera::follow_pose(body, 1.0f, false, nullptr);
    const glm::vec3 ours(6.0f, 3.0f, 2.0f);
    const glm::vec3 theirs(-6.0f, 3.0f, 2.0f);
    const glm::vec3 a = ChaseCamera::follow_pose(body, 1.0f, false, &ours).look;
    const glm::vec3 b = ChaseCamera::follow_pose(body, 1.0f, false, &theirs).look;
    EXPECT_NEAR(a.x, bare.look.x + (ours.x - bare.look.x) * 0.2f, 1e-4f);
    EXPECT_NEAR(b.x, bare.look.x + (theirs.x - bare.look.x) * 0.1f, 1e-4f);
    EXPECT_NEAR(a.z, 0.4f, 1e-4f);
    // Height clamped to 0.3 .. 7.
    const glm::vec3 high(6.0f, 60.0f, 0.0f);
    EXPECT_NEAR(ChaseCamera::follow_pose(body, 1.0f, false, &high).look.y, 7.0f, 1e-4f);
}

// --- the camera in a tree, on real time -------------------------------------------------------------

class ChaseCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        Court::setup(2, Court::GYM);
        engine::UiRoot::of(tree).set_viewport_size({1280.0f, 720.0f});
        body.team = 0;
        body.set_position({-5.0f, 0.0f, 1.0f});
        ball.set_position({0.0f, 3.0f, 0.0f});
    }
    ChaseCamera* add_camera(bool proto) {
        auto cam = std::make_unique<ChaseCamera>();
        cam->target = &body;
        cam->ball = &ball;
        cam->proto = proto;
        return tree.root()->add_child(std::move(cam));
    }
    // Frames of real time; the tree scales each frame's delta by its time scale.
    void run(double seconds) {
        for (double t = 0.0; t < seconds - 1e-9; t += 1.0 / 60.0) tree.frame(1.0 / 60.0);
    }

    engine::SceneTree tree;
    Player body;
    Ball ball;
};

TEST_F(ChaseCameraTest, EnteringPlacesItAtTheFollowPoseAtOnce) {
    ChaseCamera* cam = add_camera(false);
    const ChaseCamera::Pose pose = ChaseCamera::follow_pose(body.position(), -1.0f, false, &ball.position());
    EXPECT_NEAR(glm::distance(cam->position(), pose.position), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(cam->look_point(), pose.look), 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(cam->fov(), 68.0f);
    EXPECT_FLOAT_EQ(cam->z_near(), 0.1f);
}

TEST_F(ChaseCameraTest, WideViewStandsAtTheFittedDistanceAndLooksAtItsPoint) {
    ChaseCamera* cam = add_camera(true);
    run(1.0 / 60.0);
    const glm::vec3 aimed = ChaseCamera::proto_wanted_point(ball.position(), -1.0f, Feel::k());
    EXPECT_NEAR(glm::distance(cam->proto_point(), aimed), 0.0f, 1e-4f) << "the first frame takes the point";
    EXPECT_NEAR(glm::distance(cam->position(), aimed), 19.5f, 1e-3f);
    EXPECT_FLOAT_EQ(cam->fov(), 50.0f);
    const glm::vec3 forward = -glm::vec3(cam->global_transform().basis[2]);
    EXPECT_GT(glm::dot(glm::normalize(aimed - cam->position()), forward), 0.9999f);
}

TEST_F(ChaseCameraTest, WideViewIgnoresTheServeFlag) {
    ChaseCamera* cam = add_camera(true);
    run(0.5);
    const glm::vec3 before = cam->position();
    cam->serve_view = true;
    run(0.5);
    EXPECT_NEAR(glm::distance(cam->position(), before), 0.0f, 1e-4f);
}

TEST_F(ChaseCameraTest, FollowViewRisesForTheServeAndEasesBack) {
    ChaseCamera* cam = add_camera(false);
    cam->serve_view = true;
    run(4.0);
    EXPECT_NEAR(cam->position().y, 14.0f, 0.01f);
    EXPECT_NEAR(cam->position().x, body.position().x - 4.0f, 0.01f);
    EXPECT_NEAR(cam->look_point().x, 1.5f, 0.01f);
    cam->serve_view = false;
    run(0.2);
    EXPECT_LT(cam->position().y, 14.0f);
    EXPECT_GT(cam->position().y, 9.0f) << "eases, never jumps";
}

// Real time drives the camera: at hit stop's time scale its easing, shake
// decay and wobble clock run as fast as at full speed.
TEST_F(ChaseCameraTest, HitStopNeverSlowsTheCamera) {
    for (double scale : {1.0, double(Feel::HIT_STOP_SCALE), double(Feel::SLOW_SCALE)}) {
        SCOPED_TRACE(scale);
        ChaseCamera* cam = add_camera(false);
        cam->serve_view = true;
        cam->wobble = 1.0f;
        cam->shake(0.35f);
        tree.set_time_scale(scale);
        run(0.1);
        EXPECT_NEAR(cam->shake_level(), 0.35f - 1.6f * 0.1f, 1e-3f);
        EXPECT_NEAR(cam->wobble_clock(), 0.1f, 1e-3f);
        const float expected_y = 9.0f + (14.0f - 9.0f) * (1.0f - std::exp(-2.5f * 0.1f));
        EXPECT_NEAR(cam->position().y, expected_y, 0.01f);
        tree.set_time_scale(1.0);
        std::unique_ptr<engine::Node> gone = tree.root()->remove_child(cam);
    }
}

TEST_F(ChaseCameraTest, ShakeKeepsTheLargerLevelAndTheLastPunch) {
    ChaseCamera* cam = add_camera(true);
    cam->shake(0.3f);
    cam->shake(0.1f);
    EXPECT_FLOAT_EQ(cam->shake_level(), 0.3f);
    EXPECT_FLOAT_EQ(cam->zoom_punch(), -0.1f * 18.0f);
    run(1.0 / 60.0);
    EXPECT_LT(cam->fov(), 50.0f) << "the view narrows at once";
    const float amplitude = cam->shake_level() * Feel::SHAKE_AMOUNT * Feel::k();
    EXPECT_LE(std::abs(cam->h_offset()), 0.5f * amplitude + 1e-5f);
    EXPECT_LE(std::abs(cam->v_offset()), 0.5f * amplitude + 1e-5f);
    run(2.0);
    EXPECT_FLOAT_EQ(cam->shake_level(), 0.0f);
    EXPECT_FLOAT_EQ(cam->h_offset(), 0.0f);
    EXPECT_NEAR(cam->fov(), 50.0f, 0.01f);
}

TEST_F(ChaseCameraTest, SidewaysRunRollsTheFollowView) {
    ChaseCamera* cam = add_camera(false);
    // Team 0 faces +x; its right (forward x up) is +z.
    body.velocity = glm::vec3(0.0f, 0.0f, Player::RUN_SPEED);
    run(3.0);
    EXPECT_NEAR(cam->roll(), -0.02f, 1e-3f);
    EXPECT_NEAR(cam->fov(), 68.0f + 3.0f, 0.05f) << "full run widens the view";
    const glm::vec3 up = glm::vec3(cam->global_transform().basis[1]);
    const glm::vec3 back = glm::vec3(cam->global_transform().basis[2]);
    const glm::vec3 right = glm::vec3(cam->global_transform().basis[0]);
    EXPECT_NEAR(glm::dot(back, glm::normalize(cam->position() - cam->look_point())), 1.0f, 1e-3f)
        << "the roll turns about the viewing axis";
    EXPECT_NEAR(std::atan2(right.y, up.y), -0.02f, 2e-3f);
}

TEST_F(ChaseCameraTest, WobbleTurnsAndLiftsTheView) {
    ChaseCamera* cam = add_camera(true);
    cam->wobble = 1.0f;
    run(0.5);
    const float clock = cam->wobble_clock();
    EXPECT_NEAR(clock, 0.5f, 1e-3f);
    EXPECT_NEAR(cam->v_offset(), std::sin(2.9f * clock) * 1.2f, 1e-3f);
    const glm::vec3 up = glm::vec3(cam->global_transform().basis[1]);
    const glm::vec3 right = glm::vec3(cam->global_transform().basis[0]);
    EXPECT_NEAR(std::atan2(right.y, up.y), std::sin(1.7f * clock) * 0.9f, 0.02f);
    cam->wobble = 0.0f;
    run(0.5);
    EXPECT_NEAR(cam->wobble_clock(), clock, 1e-6f) << "the clock stops between episodes";
}

TEST_F(ChaseCameraTest, WithoutATargetNothingMoves) {
    ChaseCamera* cam = add_camera(false);
    cam->target.reset();
    cam->set_position({1.0f, 2.0f, 3.0f});
    cam->shake(0.5f);
    run(0.5);
    EXPECT_EQ(cam->position(), glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(cam->shake_level(), 0.5f);
}

// --- the wide view inside the gym's hall ---------------------------------------------------------------

struct HallCase {
    int arena;
    int size;
    float aspect;
    int team;
    float ball_depth;  // along the target's own half, times the half length: 1.1 at the serve
};

std::ostream& operator<<(std::ostream& out, const HallCase& c) {
    return out << (c.arena == Court::BEACH ? "beach " : "gym ") << c.size << "x" << c.size << " aspect "
               << c.aspect << " team " << c.team << " ball " << c.ball_depth;
}

class WideViewInHallTest : public ChaseCameraTest, public ::testing::WithParamInterface<HallCase> {
protected:
    void TearDown() override { Court::setup(1); }
};

// In the bigger gym courts the wide view's distance would put the camera
// behind the end wall, where the wall hides everything. It keeps its line of
// sight and comes closer instead, widening the view only when the court
// width would no longer fit; where the hall has room it stands exactly where
// the open-air formula puts it.
TEST_P(WideViewInHallTest, StaysInsideAndKeepsTheCourtWidthInFrame) {
    const HallCase& c = GetParam();
    Court::setup(c.size, c.arena);
    const glm::vec2 view{720.0f * c.aspect, 720.0f};
    engine::UiRoot::of(tree).set_viewport_size(view);
    const float side = Court::side_sign(c.team);
    body.team = c.team;
    body.set_position({side * Court::half_length(), 0.0f, 0.0f});
    ball.set_position({side * c.ball_depth * Court::half_length(), 2.0f, 0.0f});
    ChaseCamera* cam = add_camera(true);
    cam->room = CourtBuilder::hall_inside();
    run(1.0 / 60.0);

    const float k = Feel::k();
    const glm::vec3 aimed = cam->proto_point();
    const float open_air = ChaseCamera::proto_distance(c.aspect, k, Court::half_width());
    const glm::vec3 wanted = ChaseCamera::proto_position(aimed, side, open_air);
    const glm::vec3 at = cam->position();
    EXPECT_NEAR((at.y - aimed.y) / ((at.x - aimed.x) * side), ChaseCamera::PROTO_UP, 1e-4f)
        << "line of sight";
    if (cam->room) {
        // Half a millimetre of slack: a camera pulled in stands on the margin's face.
        const float margin = ChaseCamera::ROOM_MARGIN - 5e-4f;
        const engine::Aabb inner{cam->room->position + glm::vec3(margin),
                                 cam->room->size - glm::vec3(2.0f * margin)};
        EXPECT_TRUE(inner.contains(at)) << at.x << ", " << at.y << ", " << at.z;
        if (inner.contains(wanted)) {
            EXPECT_NEAR(glm::distance(at, wanted), 0.0f, 1e-3f) << "the hall has room for the usual view";
        }
    } else {
        EXPECT_NEAR(glm::distance(at, wanted), 0.0f, 1e-3f) << "nothing closes the open air";
    }
    // The court width and its margins, across the aimed point, fit the screen.
    const float reach = Court::half_width() + ChaseCamera::PROTO_SIDE_MARGIN * k - 0.01f;
    for (float z : {-reach, reach}) {
        const glm::vec2 p = cam->unproject_position(aimed + glm::vec3(0.0f, 0.0f, z), view);
        EXPECT_GE(p.x, 0.0f) << z;
        EXPECT_LE(p.x, view.x) << z;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Venues, WideViewInHallTest,
    ::testing::Values(
        HallCase{Court::GYM, 2, 16.0f / 9.0f, 0, 1.1f}, HallCase{Court::GYM, 3, 16.0f / 9.0f, 0, 1.1f},
        HallCase{Court::GYM, 4, 16.0f / 9.0f, 0, 1.1f}, HallCase{Court::GYM, 5, 16.0f / 9.0f, 0, 1.1f},
        HallCase{Court::GYM, 6, 16.0f / 9.0f, 0, 1.1f}, HallCase{Court::GYM, 6, 16.0f / 9.0f, 1, 1.1f},
        HallCase{Court::GYM, 6, 16.0f / 9.0f, 0, -1.0f}, HallCase{Court::GYM, 5, 4.0f / 3.0f, 1, 0.5f},
        HallCase{Court::GYM, 6, 0.5625f, 0, 1.1f}, HallCase{Court::GYM, 2, 0.5625f, 1, 0.0f},
        HallCase{Court::BEACH, 2, 16.0f / 9.0f, 0, 1.1f}, HallCase{Court::BEACH, 3, 0.5625f, 1, 1.1f}));

TEST_F(ChaseCameraTest, AtTheSixASideServeTheWideViewStopsShortOfTheEndWall) {
    Court::setup(6, Court::GYM);
    body.set_position({-11.8f, 0.0f, 0.0f});
    ball.set_position({-11.8f, 2.0f, 0.0f});
    ChaseCamera* cam = add_camera(true);
    cam->room = CourtBuilder::hall_inside();
    run(1.0 / 60.0);
    // The end wall's inner face is at 20.8 m; the camera keeps half a metre off it.
    EXPECT_NEAR(cam->position().x, -20.3f, 1e-3f);
    EXPECT_FLOAT_EQ(cam->fov(), 50.0f) << "a 16:9 screen still holds the court width";
    Court::setup(1);
}

}  // namespace
}  // namespace tarku
