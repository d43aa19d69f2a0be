#pragma once

#include <glm/glm.hpp>

namespace engine {

// An affine transform: a 3x3 basis (columns are the local x, y, z axes in the
// parent's frame, scale and shear included) and an origin. Points map as
// basis * p + origin.
//
// Rotations given as an Euler triple (radians) compose as R = Ry * Rx * Rz:
// roll about z first, then pitch about x, then yaw about y, so a yaw never
// tilts the pitch axis of a character standing upright.
struct Transform3D {
    glm::mat3 basis{1.0f};
    glm::vec3 origin{0.0f};

    Transform3D() = default;
    Transform3D(const glm::mat3& b, const glm::vec3& o) : basis(b), origin(o) {}

    static Transform3D identity() { return Transform3D(); }
    // Translation * rotation (Euler YXZ) * scale.
    static Transform3D from_trs(const glm::vec3& translation, const glm::vec3& euler, const glm::vec3& scale);

    static glm::mat3 basis_from_euler(const glm::vec3& euler);
    static glm::mat3 basis_from_axis_angle(const glm::vec3& axis, float angle);
    // Orthonormal basis whose -z looks along `forward` with +y as close to `up`
    // as possible. A zero `forward` gives the identity; an `up` parallel to
    // `forward` is swapped for another axis instead of producing NaNs.
    static glm::mat3 basis_looking_at(const glm::vec3& forward, const glm::vec3& up = glm::vec3(0, 1, 0));
    // Euler triple (YXZ) of the rotation part. Only for tools and for turning
    // an aimed basis back into a stored triple; the scale is divided out first.
    static glm::vec3 basis_to_euler(const glm::mat3& basis);
    static glm::vec3 basis_scale(const glm::mat3& basis);

    Transform3D operator*(const Transform3D& other) const;
    Transform3D& operator*=(const Transform3D& other);
    bool operator==(const Transform3D& other) const = default;
    bool is_equal_approx(const Transform3D& other, float epsilon = 1e-5f) const;

    // Inverse of any invertible affine transform (shear included).
    Transform3D inverse() const;

    glm::vec3 xform(const glm::vec3& point) const { return basis * point + origin; }
    glm::vec3 xform_vector(const glm::vec3& vector) const { return basis * vector; }
    // Maps a point through the inverse transform.
    glm::vec3 xform_inv(const glm::vec3& point) const { return inverse().xform(point); }
    glm::mat4 to_mat4() const;
    static Transform3D from_mat4(const glm::mat4& m);

    // Same origin, basis turned so -z faces `target` (scale is dropped).
    Transform3D looking_at(const glm::vec3& target, const glm::vec3& up = glm::vec3(0, 1, 0)) const;

    // The plain forms act in the parent frame (applied after this transform);
    // the _local forms act in this transform's own frame (applied before it).
    Transform3D rotated(const glm::vec3& axis, float angle) const;
    Transform3D rotated_local(const glm::vec3& axis, float angle) const;
    Transform3D translated(const glm::vec3& offset) const;
    Transform3D translated_local(const glm::vec3& offset) const;
    Transform3D scaled(const glm::vec3& scale) const;
    Transform3D scaled_local(const glm::vec3& scale) const;
};

}  // namespace engine
