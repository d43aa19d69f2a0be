/*
 * Checks the transform maths: building from position, Euler angles and scale, reading angles back,
 * aiming, inverting and converting to a 4x4 matrix. Points go through scale, then rotation, then
 * translation, while directions skip the translation. Angles are in radians, and a positive
 * quarter yaw takes +x to -z. Results are compared within small tolerances because of float
 * rounding.
 */
#include "engine/math/transform3d.hpp"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace engine {
namespace {

constexpr float HALF_PI = std::numbers::pi_v<float> / 2.0f;

void expect_near(const glm::vec3& got, const glm::vec3& want, float eps = 1e-5f) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}

TEST(Transform3D, ComposesTranslationRotationScaleInThatOrder) {
    // Scale first (x doubled), then a quarter yaw (+x to -z), then the move.
    Transform3D t = Transform3D::from_trs({1, 2, 3}, {0, HALF_PI, 0}, {2, 1, 1});
    // The point goes to (2, 0, 0), then (0, 0, -2), then moves by (1, 2, 3) to (1, 2, 1).
    expect_near(t.xform({1, 0, 0}), {1, 2, 1});
    expect_near(t.xform_vector({1, 0, 0}), {0, 0, -2});
}

TEST(Transform3D, EulerTripleTurnsRollThenPitchThenYaw) {
    struct Case {
        // euler holds pitch about x, yaw about y and roll about z, though they are applied in the
        // reverse order of roll, pitch, yaw.
        glm::vec3 euler, point, want;
    };
    // The second row tells the orders apart: with yaw first, +z would turn to +x and the pitch
    // would leave it there.
    const Case cases[] = {
        {{HALF_PI, 0, 0}, {0, 0, 1}, {0, -1, 0}},        // pitch alone
        {{HALF_PI, HALF_PI, 0}, {0, 0, 1}, {0, -1, 0}},  // pitch first: the yaw then spins about the result
        {{0, HALF_PI, HALF_PI}, {1, 0, 0}, {0, 1, 0}},   // roll first: +x becomes +y, untouched by yaw
        {{HALF_PI, 0, HALF_PI}, {1, 0, 0}, {0, 0, 1}},   // roll to +y, then pitch to +z
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.euler.x << " " << c.euler.y << " " << c.euler.z);
        expect_near(Transform3D::from_trs({0, 0, 0}, c.euler, {1, 1, 1}).xform(c.point), c.want);
    }
}

TEST(Transform3D, EulerReadBackGivesTheSameRotation) {
    // The third triple has a pitch of a quarter turn, where yaw and roll spin about the same axis
    // and the angles are no longer unique. That is why the rotations are compared below and not
    // the triples.
    const glm::vec3 triples[] = {{0.3f, -1.2f, 0.7f}, {-1.4f, 2.9f, -2.5f}, {HALF_PI, 0.4f, 0.0f}, {0, 0, 0}};
    for (const glm::vec3& e : triples) {
        // Multiplying on the right scales the columns by 2, 3 and 0.5; the read-back must ignore
        // these lengths.
        glm::mat3 b = Transform3D::basis_from_euler(e) *
                      glm::mat3(glm::vec3(2, 0, 0), glm::vec3(0, 3, 0), glm::vec3(0, 0, 0.5f));
        glm::mat3 again = Transform3D::basis_from_euler(Transform3D::basis_to_euler(b));
        // Column by column, with the scale divided out of the original.
        for (int c = 0; c < 3; ++c) expect_near(again[c], glm::normalize(b[c]), 1e-4f);
    }
}

TEST(Transform3D, LookingAtAimsMinusZWithYUp) {
    Transform3D camera = Transform3D(glm::mat3(1.0f), {0, 10, 13.5f}).looking_at({0, 0.5f, 0});
    glm::vec3 aim = glm::normalize(glm::vec3(0, 0.5f, 0) - camera.origin);
    expect_near(-camera.basis[2], aim);
    EXPECT_GT(camera.basis[1].y, 0.0f);
    EXPECT_NEAR(camera.basis[0].y, 0.0f, 1e-6f);  // no roll
    // A determinant of 1 rules out a mirrored frame, which the aim alone would not show.
    EXPECT_NEAR(glm::determinant(camera.basis), 1.0f, 1e-5f);

    // Straight down along the up vector still gives a finite, aimed frame.
    Transform3D down = Transform3D(glm::mat3(1.0f), {0, 5, 0}).looking_at({0, 0, 0});
    expect_near(-down.basis[2], {0, -1, 0});
    EXPECT_NEAR(glm::determinant(down.basis), 1.0f, 1e-5f);
}

TEST(Transform3D, InverseUndoesAShearedTransform) {
    // The columns are neither equal in length nor at right angles, so transposing the matrix would
    // not invert it.
    Transform3D t(glm::mat3(glm::vec3(1.5f, 0.2f, 0), glm::vec3(0.4f, 0.8f, 0.1f), glm::vec3(0, -0.3f, 2.0f)),
                  {3, -1, 0.5f});
    EXPECT_TRUE((t * t.inverse()).is_equal_approx(Transform3D()));
    EXPECT_TRUE((t.inverse() * t).is_equal_approx(Transform3D()));
    glm::vec3 p(0.7f, -2.0f, 5.0f);
    expect_near(t.xform_inv(t.xform(p)), p, 1e-4f);
}

TEST(Transform3D, MatrixFormMapsPointsTheSameWay) {
    Transform3D t = Transform3D::from_trs({1, -2, 3}, {0.4f, -0.9f, 1.3f}, {1, 2, 0.5f});
    glm::vec3 p(0.5f, 0.25f, -4.0f);
    // The fourth component is 1 so that the matrix applies its translation as well.
    expect_near(glm::vec3(t.to_mat4() * glm::vec4(p, 1.0f)), t.xform(p));
    EXPECT_TRUE(Transform3D::from_mat4(t.to_mat4()).is_equal_approx(t));
}

TEST(Transform3D, GlobalAndLocalHelpersActOnTheirFrames) {
    Transform3D t = Transform3D::from_trs({5, 0, 0}, {0, HALF_PI, 0}, {1, 1, 1});
    expect_near(t.translated({0, 0, 1}).origin, {5, 0, 1});
    // The local +z axis points along the parent's +x after the quarter yaw, so the step goes
    // there; the plain version above moves along the parent's +z.
    expect_near(t.translated_local({0, 0, 1}).origin, {6, 0, 0});
    expect_near(t.rotated({0, 1, 0}, HALF_PI).origin, {0, 0, -5});       // about the parent's origin
    expect_near(t.rotated_local({0, 1, 0}, HALF_PI).origin, {5, 0, 0});  // in place
    // Scaling in the parent's frame moves the origin too, from 5 to 10, while the local form
    // stretches just the basis and leaves the origin in place.
    expect_near(t.scaled({2, 2, 2}).origin, {10, 0, 0});
    expect_near(t.scaled_local({2, 2, 2}).origin, {5, 0, 0});
}

}  // namespace
}  // namespace engine
