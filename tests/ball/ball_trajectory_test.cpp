/*
 * Checks the closed-form flight: position is origin + velocity * t plus half the acceleration
 * times t squared, with gravity pulling down y and the curve pushing along z. One group of tests
 * asks a flight for times, heights and landing points. The other takes the launch velocities that
 * with_apex, with_speed and solve_direct return and flies them under the default gravity of 12 to
 * see that they reach the target. Times are in seconds, at 60 ticks each.
 */
#include "src/ball/ball_trajectory.hpp"

#include <cmath>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

namespace tarku {
namespace {

void expect_near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Where a GRAVITY flight launched at `v` from `from` is after t seconds.
glm::vec3 fly(const glm::vec3& from, const glm::vec3& v, float t) {
    return BallTrajectory(from, v).position_at_time(t);
}

// At t = 0.5, y = 1 + 3 - 1.5 = 2.5 and z = 0.5 - 0.5 + 0.25 = 0.25; the curve has by then used up
// the z velocity, -1 + 2 * 0.5 = 0.
TEST(BallTrajectoryTest, FormulasIncludeGravityAndCurve) {
    BallTrajectory flight({-4.0f, 1.0f, 0.5f}, {8.0f, 6.0f, -1.0f}, 100, 12.0f, 2.0f);
    expect_near(flight.position_at_time(0.5f), {0.0f, 2.5f, 0.25f});
    expect_near(flight.velocity_at_time(0.5f), {8.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(flight.time_at_tick(130), 0.5f);
    EXPECT_FLOAT_EQ(flight.time_at_tick(100), 0.0f);
}

// The later of the two crossings counts: (6 + sqrt(36 - 24)) / 12 = 0.7887 for a rise from 1
// through 2. If the parabola does not reach the height at any time, past or future, the answer is
// -1.
TEST(BallTrajectoryTest, TimeToHeightAndLanding) {
    const struct {
        const char* name;
        glm::vec3 origin, velocity;
        float gravity;
        float h;
        float t;
    } cases[] = {
        {"later crossing of a height passed on the way up", {0, 1, 0}, {0, 6, 0}, 12.0f, 2.0f, 0.7887f},
        {"exactly the apex", {0, 1, 0}, {0, 6, 0}, 12.0f, 2.5f, 0.5f},
        {"above the apex", {0, 1, 0}, {0, 6, 0}, 12.0f, 2.6f, -1.0f},
        {"started below it going down", {0, 1, 0}, {0, -2, 0}, 12.0f, 1.5f, -1.0f},
        {"started below the radius going down", {0, 0.1f, 0}, {0, -1, 0}, 12.0f, 0.22f, -1.0f},
        {"a toss with low gravity", {0, 1, 0}, {0, 2.43f, 0}, 2.43f, 1.0f, 2.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BallTrajectory flight(c.origin, c.velocity, 0, c.gravity);
        EXPECT_NEAR(flight.time_to_height(c.h), c.t, 1e-4f);
    }
    // Launched just above the radius going down: the crossing behind it is negative.
    BallTrajectory behind({0, 0.3f, 0}, {0, 5, 0});
    EXPECT_GT(behind.time_to_height(0.22f), 0.0f);
    BallTrajectory under({0, 0.1f, 0}, {0, -5, 0});
    // Here a crossing exists but lies in the past, (-5 + sqrt(25 - 2.88)) / 12 = -0.025, so
    // callers have to treat any value up to 0 as not ahead.
    EXPECT_LE(under.time_to_height(0.22f), 0.0f);
}

// Landing means the centre is at the radius, not at 0. The curve of 3 adds 1.5 * t * t along z.
TEST(BallTrajectoryTest, LandingPointIsOnTheFloorTargetHeightCurveIncluded) {
    BallTrajectory flight({-4.0f, 1.0f, 0.0f}, {8.0f, 6.0f, 0.0f}, 0, 12.0f, 3.0f);
    float t = flight.landing_time();
    glm::vec3 p = flight.landing_point();
    EXPECT_NEAR(p.y, BallTrajectory::RADIUS, 1e-4f);
    EXPECT_NEAR(p.x, -4.0f + 8.0f * t, 1e-4f);
    EXPECT_NEAR(p.z, 1.5f * t * t, 1e-4f);
}

// From 0.1 the crossing is in the past; from exactly 0.22 it is at t = 0. Both count as landing on
// the spot, with the height set to the radius.
TEST(BallTrajectoryTest, AFlightWhoseLandingIsNotAheadLandsWhereItStarts) {
    const glm::vec3 origins[] = {{3.0f, 0.1f, 1.0f}, {3.0f, 0.22f, 1.0f}};
    for (const glm::vec3& origin : origins) {
        BallTrajectory flight(origin, {2.0f, -3.0f, 0.0f});
        EXPECT_LE(flight.landing_time(), 0.0f);
        expect_near(flight.landing_point(), {3.0f, 0.22f, 1.0f});
    }
}

// -1 stands for no crossing ahead. A nearly parallel flight counts as parallel, as dividing by its
// tiny x velocity would give millions of seconds; one that starts on the plane does not cross it.
TEST(BallTrajectoryTest, TimeToNetPlane) {
    const struct {
        glm::vec3 origin, velocity;
        float t;
    } cases[] = {
        {{-4, 1, 0}, {8, 6, 0}, 0.5f},          {{4, 1, 0}, {-2, 0, 0}, 2.0f},
        {{-4, 1, 0}, {-8, 6, 0}, -1.0f},         // moving away
        {{-4, 1, 0}, {0.000001f, 6, 0}, -1.0f},  // parallel to the net
        {{0, 1, 0}, {5, 0, 0}, -1.0f},           // on the plane already
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(BallTrajectory(c.origin, c.velocity).time_to_net_plane(), c.t);
}

// Infinity for a flight that does not cross lets a plain "higher than the net" comparison succeed
// without a special case.
TEST(BallTrajectoryTest, HeightAtNet) {
    EXPECT_FLOAT_EQ(BallTrajectory::height_at_net({-4, 1, 0}, {8, 6, 0}), 2.5f);
    EXPECT_TRUE(std::isinf(BallTrajectory::height_at_net({-4, 1, 0}, {0, 9, 0})));   // vertical
    EXPECT_TRUE(std::isinf(BallTrajectory::height_at_net({-4, 1, 0}, {-3, 2, 0})));  // moving away
    EXPECT_TRUE(std::isinf(BallTrajectory::height_at_net({0, 1, 0}, {3, 2, 0})));    // crossing at t = 0
}

// An apex that is too low is raised to 0.1 above the higher end, here 3 + 0.1, since no arc could
// otherwise join the two points.
TEST(BallTrajectoryTest, WithApexTopsOutAtTheApexAndReachesTheTarget) {
    const struct {
        glm::vec3 from, to;
        float apex, expected_apex;
    } cases[] = {
        {{-6, 1, 1}, {5, 0.22f, -2}, 5.0f, 5.0f},
        {{2, 3, 0}, {2.5f, 2, 0}, 4.0f, 4.0f},
        {{-2, 2, 0}, {4, 3, 0}, 1.0f, 3.1f},  // lower than both ends: 0.1 m above the higher
    };
    for (const auto& c : cases) {
        glm::vec3 v = BallTrajectory::with_apex(c.from, c.to, c.apex);
        BallTrajectory flight(c.from, v);
        float t_apex = v.y / BallTrajectory::GRAVITY;
        EXPECT_NEAR(flight.position_at_time(t_apex).y, c.expected_apex, 1e-3f);
        // Time up to the apex plus the fall from there to the target's height.
        float t_end = t_apex + std::sqrt(2.0f * (c.expected_apex - c.to.y) / BallTrajectory::GRAVITY);
        expect_near(flight.position_at_time(t_end), c.to, 1e-3f);
    }
}

// The speed is horizontal only: 8 along x and 6 along z make 10, covered in 2 s at 5.
TEST(BallTrajectoryTest, WithSpeedCoversTheDistanceAtThatSpeed) {
    glm::vec3 from{-3, 1, 0}, to{5, 0.22f, 6};
    glm::vec3 v = BallTrajectory::with_speed(from, to, 5.0f);
    EXPECT_NEAR(std::hypot(v.x, v.z), 5.0f, 1e-4f);
    expect_near(fly(from, v, 2.0f), to, 1e-3f);
    // The same spot: the flight time is never under 0.05 s.
    glm::vec3 up = BallTrajectory::with_speed(from, from, 5.0f);
    // The minimum of 0.05 s also avoids a division by zero; the ball then needs 6 * 0.05 = 0.3
    // upwards to be back at its height in that time.
    expect_near(up, {0.0f, 0.3f, 0.0f});
}

// Both ends have x > 0, so the net plays no part. The flight time is the full 3D distance over the
// speed, 5.81 / 20 = 0.29 s, with 0.25 s as the minimum.
TEST(BallTrajectoryTest, SolveDirectOnOneSideReturnsTheFirstStraightShot) {
    glm::vec3 from{2, 3, 0}, to{7, 0.22f, 1};
    glm::vec3 v = BallTrajectory::solve_direct(from, to, 20.0f, 2.54f);
    float t = std::max(0.25f, glm::length(glm::vec3(5.0f, 2.78f, 1.0f)) / 20.0f);
    expect_near(v, {5.0f / t, (0.22f - 3.0f + 6.0f * t * t) / t, 1.0f / t});
}

// At the full 25 the ball would pass the net plane at about 2.20, under the required 2.54. A
// longer flight time needs a steeper launch, which lifts the arc over the net.
TEST(BallTrajectoryTest, SolveDirectClearsTheNetBySlowingDown) {
    const float net_clear = 2.2f + 0.22f + 0.12f;
    glm::vec3 from{-3, 2.9f, 0.5f}, to{6, 0.22f, -1};
    glm::vec3 v = BallTrajectory::solve_direct(from, to, 25.0f, net_clear);
    EXPECT_GT(BallTrajectory::height_at_net(from, v), net_clear);
    // Still a direct shot to the target, slower than asked.
    float t = (to.x - from.x) / v.x;
    expect_near(fly(from, v, t), to, 1e-3f);
    EXPECT_LT(std::hypot(v.x, v.z), 25.0f);
}

// The fallback is exactly the with_apex arc that peaks 1.2 above the clearance height, at 3.74.
TEST(BallTrajectoryTest, SolveDirectLobsWhenNoFlatShotClearsTheNet) {
    const float net_clear = 2.54f;
    // A ball just above the floor close to the net, aimed at the floor right behind it.
    glm::vec3 from{-0.3f, 0.5f, 0}, to{0.3f, 0.22f, 0};
    glm::vec3 v = BallTrajectory::solve_direct(from, to, 30.0f, net_clear);
    expect_near(v, BallTrajectory::with_apex(from, to, net_clear + 1.2f));
}

}  // namespace
}  // namespace tarku
