#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/scene/node_3d.hpp"

namespace engine {

// A perspective camera looking along its -z axis. Each world (the main tree,
// or a sub-viewport) draws through its one current camera: the first camera
// to enter a world without one becomes current, `make_current` takes over,
// and when the current camera leaves, another camera of that world does.
class Camera3D : public Node3D {
public:
    explicit Camera3D(std::string name = "") : Node3D(std::move(name)) {}

    // Vertical field of view in degrees.
    float fov() const { return _fov; }
    void set_fov(float degrees) { _fov = degrees; }
    float z_near() const { return _near; }
    void set_z_near(float distance) { _near = distance; }
    float z_far() const { return _far; }
    void set_z_far(float distance) { _far = distance; }

    // Shift of the image in the camera's own x and y, in world units: the
    // view moves, the node does not (a shake that leaves the rig alone).
    float h_offset() const { return _h_offset; }
    void set_h_offset(float offset) { _h_offset = offset; }
    float v_offset() const { return _v_offset; }
    void set_v_offset(float offset) { _v_offset = offset; }
    // Where the view is taken from: the global transform with the offsets applied.
    Transform3D view_transform() const;

    bool current() const { return _current; }
    void make_current();
    void clear_current();
    // The current camera of the world that `node` belongs to, or null.
    static Camera3D* current_of_world(const Node* node);
    // The root of the world `node` belongs to: its nearest sub-viewport, else
    // the top of its tree.
    static const Node* world_root(const Node* node);

    glm::mat4 projection_matrix(float aspect) const;
    glm::mat4 view_matrix() const;

    // World point to a pixel position (origin top left, y down) in a viewport
    // of `viewport_size` pixels. Meaningless for points behind the camera:
    // check `is_position_behind` first.
    glm::vec2 unproject_position(const glm::vec3& world, const glm::vec2& viewport_size) const;
    bool is_position_behind(const glm::vec3& world) const;
    // The world point under a pixel, `depth` units in front of the camera.
    glm::vec3 project_position(const glm::vec2& screen, float depth, const glm::vec2& viewport_size) const;
    // The ray through a pixel (mouse picking).
    glm::vec3 project_ray_origin(const glm::vec2& screen, const glm::vec2& viewport_size) const;
    glm::vec3 project_ray_normal(const glm::vec2& screen, const glm::vec2& viewport_size) const;

    void enter_tree() override;
    void exit_tree() override;

private:
    float _fov = 75.0f;
    float _near = 0.05f;
    float _far = 4000.0f;
    float _h_offset = 0.0f;
    float _v_offset = 0.0f;
    bool _current = false;
};

}  // namespace engine
