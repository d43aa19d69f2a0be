#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/resource/aabb.hpp"
#include "engine/scene/node_3d.hpp"

namespace engine {

// A body moved by code: an upright capsule that slides along the static boxes
// of its world (floors, walls) instead of passing through them, and knows
// whether it stands on a floor. No mass, rotation or friction: the owner sets
// `velocity` and calls `move_and_slide` once per fixed step.
//
// The capsule stays upright whatever the node's rotation and ignores its
// scale; its centre sits `capsule_offset` (world axes) from the node's global
// position. Layers and masks are bit masks as for StaticBox.
class CharacterBody3D : public Node3D {
public:
    static constexpr uint32_t DEFAULT_LAYER = 1;
    static constexpr uint32_t DEFAULT_MASK = 1;
    static constexpr float DEFAULT_RADIUS = 0.5f;
    static constexpr float DEFAULT_HEIGHT = 2.0f;
    static constexpr float DEFAULT_FLOOR_MAX_ANGLE = 0.7853982f;  // 45 degrees
    // How far down a body that stood on a floor follows it, so walking over a
    // seam or a small drop does not count as leaving the floor.
    static constexpr float DEFAULT_FLOOR_SNAP_LENGTH = 0.1f;
    // A surface this close counts as touched: a body resting exactly on a
    // floor stays on it without having to sink into it every step.
    static constexpr float CONTACT_MARGIN = 0.001f;

    explicit CharacterBody3D(std::string name = "") : Node3D(std::move(name)) {}

    // Metres per second; the slide removes the part that runs into a surface.
    glm::vec3 velocity{0.0f};

    // Total height from the bottom of the lower cap to the top of the upper
    // one; raised to 2 x radius when shorter. A radius below 1 mm is raised to 1 mm.
    void set_capsule(float radius, float height, const glm::vec3& center_offset);
    float capsule_radius() const { return _radius; }
    float capsule_height() const { return _height; }
    const glm::vec3& capsule_offset() const { return _offset; }
    glm::vec3 capsule_center() const { return global_position() + _offset; }

    uint32_t collision_layer() const { return _collision_layer; }
    void set_collision_layer(uint32_t layer) { _collision_layer = layer; }
    uint32_t collision_mask() const { return _collision_mask; }
    void set_collision_mask(uint32_t mask) { _collision_mask = mask; }

    // Steepest surface (radians from horizontal) that still counts as floor.
    float floor_max_angle() const { return _floor_max_angle; }
    void set_floor_max_angle(float radians) { _floor_max_angle = radians; }
    float floor_snap_length() const { return _floor_snap_length; }
    void set_floor_snap_length(float length) { _floor_snap_length = length < 0.0f ? 0.0f : length; }

    // Moves by velocity x delta, sliding along every box it meets, and finds
    // the floor, wall and ceiling state anew. Long moves are cut into steps
    // shorter than half the radius, so no speed carries the body through a
    // thin wall. A velocity that is not finite is dropped (the body stays).
    // Returns whether it touched anything.
    bool move_and_slide(float delta);

    bool is_on_floor() const { return _on_floor; }
    bool is_on_wall() const { return _on_wall; }
    bool is_on_ceiling() const { return _on_ceiling; }
    // Normals of the last floor and wall touched (zero when none).
    const glm::vec3& floor_normal() const { return _floor_normal; }
    const glm::vec3& wall_normal() const { return _wall_normal; }

private:
    struct Contact {
        glm::vec3 normal{0.0f};
        float depth = 0.0f;  // how far inside the capsule the surface reaches; < 0: apart
    };

    // The boxes to meet, grown up and down by the capsule's straight part so
    // the capsule becomes a sphere of `_radius` at its centre.
    std::vector<Aabb> _solid_volumes() const;
    Contact _contact(const glm::vec3& center, const Aabb& volume) const;
    void _record(const glm::vec3& normal);
    void _resolve(glm::vec3& center, glm::vec3& remaining, const std::vector<Aabb>& volumes);
    void _note_touching(const glm::vec3& center, const std::vector<Aabb>& volumes);
    void _snap_to_floor(glm::vec3& center, const std::vector<Aabb>& volumes);

    float _radius = DEFAULT_RADIUS;
    float _height = DEFAULT_HEIGHT;
    glm::vec3 _offset{0.0f};
    uint32_t _collision_layer = DEFAULT_LAYER;
    uint32_t _collision_mask = DEFAULT_MASK;
    float _floor_max_angle = DEFAULT_FLOOR_MAX_ANGLE;
    float _floor_snap_length = DEFAULT_FLOOR_SNAP_LENGTH;
    bool _on_floor = false;
    bool _on_wall = false;
    bool _on_ceiling = false;
    glm::vec3 _floor_normal{0.0f};
    glm::vec3 _wall_normal{0.0f};
};

}  // namespace engine
