#pragma once

#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/node.hpp"
#include "engine/math/transform3d.hpp"

namespace engine {

// A node with a place in 3D space. Position, the stored Euler triple (radians,
// R = Ry * Rx * Rz) and scale are the source of truth and compose as T * R * S;
// writing one axis of the rotation never reads the others back out of a
// matrix, so angles keep their turns and signs exactly as written.
//
// A node may instead hold a full affine basis (a sheared frame that no Euler
// triple and scale can express). The basis then replaces R * S until it is
// cleared or a rotation or scale is written again.
class Node3D : public Node {
public:
    explicit Node3D(std::string name = "");

    const glm::vec3& position() const { return _position; }
    void set_position(const glm::vec3& position) { _position = position; }
    const glm::vec3& rotation() const { return _rotation; }
    void set_rotation(const glm::vec3& euler);
    void set_rotation_x(float angle);
    void set_rotation_y(float angle);
    void set_rotation_z(float angle);
    const glm::vec3& scale() const { return _scale; }
    void set_scale(const glm::vec3& scale);

    void set_basis(const glm::mat3& basis) { _basis_override = basis; }
    void clear_basis() { _basis_override.reset(); }
    bool has_basis_override() const { return _basis_override.has_value(); }
    // The basis in use: the override, or R * S.
    glm::mat3 basis() const;

    // Local transform (relative to the nearest 3D ancestor).
    Transform3D transform() const;
    // Takes the origin as position; a basis that is a plain rotation and scale
    // becomes the stored triple and scale, anything else is kept as an override.
    void set_transform(const Transform3D& transform);

    // Composed through every Node3D ancestor; other nodes in between (plain
    // groups, screens) are passed through as if they were identities. A
    // sub-viewport starts a world of its own, so the walk stops there, and a
    // top-level node ignores its ancestors.
    Transform3D global_transform() const;
    void set_global_transform(const Transform3D& transform);
    glm::vec3 global_position() const { return global_transform().origin; }
    void set_global_position(const glm::vec3& position);
    // The transform this node's local one is relative to.
    Transform3D parent_global_transform() const;

    // Turns the node so its -z axis points at the world point `target`, +y as
    // close to `up` as possible; position and scale stay.
    void look_at(const glm::vec3& target, const glm::vec3& up = glm::vec3(0, 1, 0));

    bool top_level() const { return _top_level; }
    void set_top_level(bool on) { _top_level = on; }

    bool visible() const { return _visible; }
    void set_visible(bool visible) { _visible = visible; }
    void show() { _visible = true; }
    void hide() { _visible = false; }
    // Visible itself and every 3D ancestor up to the world's root visible.
    bool is_visible_in_tree() const;

    // Nearest Node3D above this node (skipping other nodes), within this world.
    Node3D* parent_node_3d() const;

    // A tag the renderer's frame statistics add up by (0: the parent's
    // group). Set on a subtree's root, it covers everything below it that
    // sets none of its own; values run up to FrameStats::GROUP_COUNT - 1.
    int stats_group() const { return _stats_group; }
    void set_stats_group(int group) { _stats_group = group; }

private:
    glm::vec3 _position{0.0f};
    glm::vec3 _rotation{0.0f};
    glm::vec3 _scale{1.0f};
    std::optional<glm::mat3> _basis_override;
    bool _visible = true;
    bool _top_level = false;
    int _stats_group = 0;
};

}  // namespace engine
