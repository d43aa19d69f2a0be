/*
 * Builds, combines and takes apart affine transforms made of a 3x3 basis and an origin. A point is
 * multiplied by the basis, then moved by the origin; the basis columns are the transformed local
 * axes. The plain edits multiply on the left and act in the parent's space, while the _local ones
 * multiply on the right and act along the transform's own axes. Euler angles and look-at frames
 * share conventions that must change together: Y-X-Z order, and forward along -Z.
 */
#include "engine/math/transform3d.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

// Compared with different quantities: squared lengths for axes (a length of about 1e-6), a plain
// length in basis_to_euler(), and a determinant in inverse(), where a uniform scale below roughly
// 1e-4 already counts as singular.
constexpr float TINY = 1e-12f;

// The vectors are columns, so each shows where an axis lands: at 90 degrees +Z goes to +X.
glm::mat3 rotation_y(float a) {
    float c = std::cos(a), s = std::sin(a);
    return glm::mat3(glm::vec3(c, 0, -s), glm::vec3(0, 1, 0), glm::vec3(s, 0, c));
}

glm::mat3 rotation_x(float a) {
    float c = std::cos(a), s = std::sin(a);
    return glm::mat3(glm::vec3(1, 0, 0), glm::vec3(0, c, s), glm::vec3(0, -s, c));
}

glm::mat3 rotation_z(float a) {
    float c = std::cos(a), s = std::sin(a);
    return glm::mat3(glm::vec3(c, s, 0), glm::vec3(-s, c, 0), glm::vec3(0, 0, 1));
}

glm::mat3 scale_matrix(const glm::vec3& s) {
    return glm::mat3(glm::vec3(s.x, 0, 0), glm::vec3(0, s.y, 0), glm::vec3(0, 0, s.z));
}

}  // namespace

Transform3D Transform3D::from_trs(const glm::vec3& translation, const glm::vec3& euler,
                                  const glm::vec3& scale) {
    // Scale sits on the right, so it acts along the local axes before rotation and stays readable
    // as column lengths by basis_scale().
    return Transform3D(basis_from_euler(euler) * scale_matrix(scale), translation);
}

glm::mat3 Transform3D::basis_from_euler(const glm::vec3& euler) {
    // Products apply right to left: roll about Z, then pitch about X, then yaw about Y.
    // basis_to_euler() inverts exactly this order, so the two must change together.
    return rotation_y(euler.y) * rotation_x(euler.x) * rotation_z(euler.z);
}

glm::mat3 Transform3D::basis_from_axis_angle(const glm::vec3& axis, float angle) {
    float len2 = glm::dot(axis, axis);
    if (len2 < TINY) return glm::mat3(1.0f);
    glm::vec3 a = axis / std::sqrt(len2);
    float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    // Rodrigues' formula, written by columns.
    return glm::mat3(glm::vec3(t * a.x * a.x + c, t * a.x * a.y + s * a.z, t * a.x * a.z - s * a.y),
                     glm::vec3(t * a.x * a.y - s * a.z, t * a.y * a.y + c, t * a.y * a.z + s * a.x),
                     glm::vec3(t * a.x * a.z + s * a.y, t * a.y * a.z - s * a.x, t * a.z * a.z + c));
}

glm::mat3 Transform3D::basis_looking_at(const glm::vec3& forward, const glm::vec3& up) {
    float len2 = glm::dot(forward, forward);
    if (len2 < TINY) return glm::mat3(1.0f);
    // The frame looks along its -Z axis, so the Z column is the reversed direction.
    glm::vec3 z = -forward / std::sqrt(len2);
    glm::vec3 x = glm::cross(up, z);
    if (glm::dot(x, x) < 1e-10f) {
        // Looking straight along `up` (a camera looking down): any other axis
        // gives a valid frame.
        glm::vec3 other = std::abs(z.z) < 0.9f ? glm::vec3(0, 0, 1) : glm::vec3(1, 0, 0);
        // The 0.9 test picks an axis that cannot be parallel to z. Looking down, forward (0, -1,
        // 0) gives z = (0, 1, 0), other = (0, 0, 1), x = (-1, 0, 0) and then y = (0, 0, 1).
        x = glm::cross(other, z);
    }
    x = glm::normalize(x);
    // z and x are perpendicular unit vectors, so y needs no normalizing.
    glm::vec3 y = glm::cross(z, x);
    return glm::mat3(x, y, z);
}

glm::vec3 Transform3D::basis_scale(const glm::mat3& basis) {
    // Lengths are never negative, so the sign of a mirrored axis is lost here.
    return glm::vec3(glm::length(basis[0]), glm::length(basis[1]), glm::length(basis[2]));
}

glm::vec3 Transform3D::basis_to_euler(const glm::mat3& basis) {
    glm::vec3 s = basis_scale(basis);
    glm::mat3 m = basis;
    // Scale must be divided out before the entries can be read as sines and cosines; a collapsed
    // column is left alone to avoid dividing by zero.
    for (int i = 0; i < 3; ++i) {
        if (s[i] > TINY) m[i] /= s[i];
    }
    // glm is column-major: element (row r, column c) is m[c][r].
    // For R = Ry Rx Rz: (1,2) = -sin x, (0,2) = sin y cos x, (2,2) = cos y cos x,
    // (1,0) = cos x sin z, (1,1) = cos x cos z.
    float m12 = m[2][1];
    if (std::abs(m12) < 0.999999f) {
        float x = std::asin(std::clamp(-m12, -1.0f, 1.0f));
        float y = std::atan2(m[2][0], m[2][2]);
        float z = std::atan2(m[0][1], m[1][1]);
        return glm::vec3(x, y, z);
    }
    // Pitch at +-90 degrees: yaw and roll turn about the same axis, so put it
    // all in the yaw.
    constexpr float HALF_PI = std::numbers::pi_v<float> / 2.0f;
    float x = m12 < 0 ? HALF_PI : -HALF_PI;
    // With roll set to 0, column 0 is (cos y, 0, -sin y). At +90 degrees pitch, a yaw of 30 and
    // roll of 10 come back as yaw 20; at -90 they come back as yaw 40. The orientation is the
    // same, though the angles differ.
    float y = std::atan2(-m[0][2], m[0][0]);
    return glm::vec3(x, y, 0.0f);
}

Transform3D Transform3D::operator*(const Transform3D& other) const {
    // `other` is applied first, then this one, so a parent goes on the left and its child on the
    // right.
    return Transform3D(basis * other.basis, basis * other.origin + origin);
}

Transform3D& Transform3D::operator*=(const Transform3D& other) {
    *this = *this * other;
    return *this;
}

bool Transform3D::is_equal_approx(const Transform3D& other, float epsilon) const {
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
            if (std::abs(basis[c][r] - other.basis[c][r]) > epsilon) return false;
        }
        if (std::abs(origin[c] - other.origin[c]) > epsilon) return false;
    }
    return true;
}

Transform3D Transform3D::inverse() const {
    // A singular basis (a zero scale) has no inverse; keep the numbers finite
    // rather than spreading infinities through every child.
    if (std::abs(glm::determinant(basis)) < TINY) return Transform3D(glm::mat3(1.0f), -origin);
    glm::mat3 inv = glm::inverse(basis);
    // Solving p = basis * q + origin for q gives inv * p - inv * origin, hence the new origin.
    return Transform3D(inv, -(inv * origin));
}

glm::mat4 Transform3D::to_mat4() const {
    glm::mat4 m(basis);
    m[3] = glm::vec4(origin, 1.0f);
    return m;
}

Transform3D Transform3D::from_mat4(const glm::mat4& m) {
    // Drops the bottom row, so a projective matrix does not survive the trip.
    return Transform3D(glm::mat3(m), glm::vec3(m[3]));
}

Transform3D Transform3D::looking_at(const glm::vec3& target, const glm::vec3& up) const {
    // The basis is replaced outright, losing earlier rotation and scale. A target at the origin
    // itself gives the identity basis.
    return Transform3D(basis_looking_at(target - origin, up), origin);
}

Transform3D Transform3D::rotated(const glm::vec3& axis, float angle) const {
    // Turns about the parent's origin, so the position swings too: origin (1, 0, 0) turned 90
    // degrees about Y lands at (0, 0, -1).
    return Transform3D(basis_from_axis_angle(axis, angle), glm::vec3(0.0f)) * *this;
}

Transform3D Transform3D::rotated_local(const glm::vec3& axis, float angle) const {
    return *this * Transform3D(basis_from_axis_angle(axis, angle), glm::vec3(0.0f));
}

Transform3D Transform3D::translated(const glm::vec3& offset) const {
    return Transform3D(basis, origin + offset);
}

Transform3D Transform3D::translated_local(const glm::vec3& offset) const {
    // The offset passes through the basis, scale included: under a scale of 2, an offset of length
    // 1 moves the origin by 2.
    return Transform3D(basis, origin + basis * offset);
}

Transform3D Transform3D::scaled(const glm::vec3& scale) const {
    // Multiplies the origin as well, unlike scaled_local(), and can skew a rotated basis when the
    // factors differ.
    return Transform3D(scale_matrix(scale), glm::vec3(0.0f)) * *this;
}

Transform3D Transform3D::scaled_local(const glm::vec3& scale) const {
    return Transform3D(basis * scale_matrix(scale), origin);
}

}  // namespace engine
