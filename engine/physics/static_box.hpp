#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/resource/aabb.hpp"
#include "engine/scene/node_3d.hpp"

namespace engine {

// An immovable box that character bodies collide with: floors, walls and the
// invisible net wall. It draws nothing.
//
// Collision layers are bit masks: layer 1 is the value 1, layer 2 the value
// 2, layer 3 the value 4 and so on. A body meets a box when the box's layer
// shares a bit with the body's mask.
//
// The box is axis-aligned in the world: its world shape is the bounds of the
// box under its global transform, which is exact for translations, scales and
// quarter turns (all a venue needs).
//
// Every box registers itself while it exists, so bodies find the boxes of
// their world without walking the scene tree each step; two boxes meet a body
// only when they share its world (the top of its tree, or its sub-viewport).
class StaticBox : public Node3D {
public:
    static constexpr uint32_t DEFAULT_LAYER = 1;

    explicit StaticBox(std::string name = "", const glm::vec3& size = glm::vec3(1.0f));
    ~StaticBox() override;

    // Full sizes along x, y, z in the box's own units; negative sizes count as 0.
    const glm::vec3& size() const { return _size; }
    void set_size(const glm::vec3& size);

    uint32_t collision_layer() const { return _collision_layer; }
    void set_collision_layer(uint32_t layer) { _collision_layer = layer; }

    // A disabled box is skipped by every body.
    bool disabled() const { return _disabled; }
    void set_disabled(bool disabled) { _disabled = disabled; }

    // The box in world coordinates.
    Aabb world_bounds() const;

    // Enabled boxes in the world of `node` whose layer meets `mask`.
    static std::vector<const StaticBox*> colliding_with(const Node* node, uint32_t mask);

private:
    glm::vec3 _size;
    uint32_t _collision_layer = DEFAULT_LAYER;
    bool _disabled = false;
};

}  // namespace engine
