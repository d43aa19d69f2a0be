/*
 * Converts between a node's stored position, angles and scale and the transforms built from them.
 * Global transforms are recomputed through the ancestors on each call, with nothing cached, so a
 * moved parent shows at once. The global setters go the other way, through the inverse of the
 * parent's transform.
 */
#include "engine/scene/node_3d.hpp"

#include <cmath>

#include "engine/scene/sub_viewport.hpp"

namespace engine {

namespace {

// A basis is a plain rotation and scale when its axes are mutually
// perpendicular and it keeps handedness.
bool is_rotation_and_scale(const glm::mat3& b) {
    glm::vec3 s = Transform3D::basis_scale(b);
    // Flat axes are turned away before the divisions below.
    if (s.x < 1e-6f || s.y < 1e-6f || s.z < 1e-6f) return false;
    glm::vec3 x = b[0] / s.x, y = b[1] / s.y, z = b[2] / s.z;
    constexpr float TOLERANCE = 1e-4f;
    if (std::abs(glm::dot(x, y)) > TOLERANCE || std::abs(glm::dot(y, z)) > TOLERANCE ||
        std::abs(glm::dot(z, x)) > TOLERANCE)
        return false;
    // A mirrored basis, such as scale (-1, 1, 1) with determinant -1, is no plain rotation and
    // therefore stays an override.
    return glm::determinant(b) > 0.0f;
}

}  // namespace

Node3D::Node3D(std::string name) : Node(std::move(name)) {}

// An override hides the stored angles and scale, so each of these setters drops it; otherwise the
// new value would have no effect.
void Node3D::set_rotation(const glm::vec3& euler) {
    _rotation = euler;
    _basis_override.reset();
}

void Node3D::set_rotation_x(float angle) {
    _rotation.x = angle;
    _basis_override.reset();
}

void Node3D::set_rotation_y(float angle) {
    _rotation.y = angle;
    _basis_override.reset();
}

void Node3D::set_rotation_z(float angle) {
    _rotation.z = angle;
    _basis_override.reset();
}

void Node3D::set_scale(const glm::vec3& scale) {
    _scale = scale;
    _basis_override.reset();
}

glm::mat3 Node3D::basis() const {
    if (_basis_override) return *_basis_override;
    return Transform3D::from_trs(glm::vec3(0.0f), _rotation, _scale).basis;
}

Transform3D Node3D::transform() const {
    if (_basis_override) return Transform3D(*_basis_override, _position);
    return Transform3D::from_trs(_position, _rotation, _scale);
}

void Node3D::set_transform(const Transform3D& transform) {
    _position = transform.origin;
    if (is_rotation_and_scale(transform.basis)) {
        _scale = Transform3D::basis_scale(transform.basis);
        _rotation = Transform3D::basis_to_euler(transform.basis);
        _basis_override.reset();
    } else {
        // The stored angles and scale keep their earlier values and apply again once the override
        // is cleared.
        _basis_override = transform.basis;
    }
}

Node3D* Node3D::parent_node_3d() const {
    for (Node* p = parent(); p != nullptr; p = p->parent()) {
        // Stopping here keeps transforms and visibility from leaking in from the world outside.
        if (dynamic_cast<SubViewport*>(p) != nullptr) return nullptr;
        if (auto* n = dynamic_cast<Node3D*>(p)) return n;
    }
    return nullptr;
}

Transform3D Node3D::parent_global_transform() const {
    if (_top_level) return Transform3D();
    Node3D* p = parent_node_3d();
    return p ? p->global_transform() : Transform3D();
}

Transform3D Node3D::global_transform() const {
    return parent_global_transform() * transform();
}

void Node3D::set_global_transform(const Transform3D& transform) {
    set_transform(parent_global_transform().inverse() * transform);
}

void Node3D::set_global_position(const glm::vec3& position) {
    // Only the position changes. Under an unrotated, unscaled parent at (10, 0, 0), a global (12,
    // 0, 0) is stored as (2, 0, 0).
    _position = parent_global_transform().inverse().xform(position);
}

void Node3D::look_at(const glm::vec3& target, const glm::vec3& up) {
    Transform3D parent = parent_global_transform();
    glm::vec3 from = (parent * transform()).origin;
    if (glm::dot(target - from, target - from) < 1e-12f) return;  // no direction to face
    glm::mat3 aimed = Transform3D::basis_looking_at(target - from, up);
    // The aimed frame is in world space; the stored triple is relative to the
    // parent, so take the parent's rotation out first.
    glm::mat3 local = Transform3D(parent.basis, glm::vec3(0.0f)).inverse().basis * aimed;
    _rotation = Transform3D::basis_to_euler(local);
    // The aimed angles would stay hidden behind an override; without it the stored scale applies
    // again.
    _basis_override.reset();
}

// Ignores `top_level`: such a node leaves its ancestors' transforms behind but is still hidden
// with them.
bool Node3D::is_visible_in_tree() const {
    for (const Node3D* n = this; n != nullptr; n = n->parent_node_3d()) {
        if (!n->_visible) return false;
    }
    return true;
}

}  // namespace engine
