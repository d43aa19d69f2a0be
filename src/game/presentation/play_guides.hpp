#pragma once

#include <deque>
#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "engine/math/color.hpp"
#include "engine/scene/node_3d.hpp"

namespace engine {
class Camera3D;
class Material;
class Mesh;
class MeshInstance3D;
class MultiMesh;
class MultiMeshInstance3D;
}  // namespace engine

namespace tarku {

class Game;

// The local player's on-court guides: the landing marker under a flying
// ball, the spinning aim cross, the dotted preview of the attack he could
// make now and the ribbon trail behind the ball. The pieces live in world
// coordinates (they are not moved with this node); they only read the match.
class PlayGuides : public engine::Node3D {
public:
    static constexpr engine::Color FIRE_COLOR = engine::Color::from_rgb24(0xff8a2a);
    static constexpr engine::Color INK = engine::Color::from_rgb24(0x1c1a24);
    static constexpr float INK_ALPHA = 0.6f;
    static constexpr float INK_GROW = 0.05f;
    static constexpr int MARKER_SEGMENTS = 32;
    static constexpr float MARKER_SQUASH = 0.05f;
    static constexpr float MARKER_BAR_HEIGHT = 0.005f;
    static constexpr float AIM_LIFT = 0.01f;
    static constexpr float AIM_BAR_HEIGHT = 0.01f;
    static constexpr float TRAIL_WIDTH = 0.9f;  // of the ball radius
    static constexpr float TRAIL_MIN_CROSS = 0.000001f;

    explicit PlayGuides(std::string name = "PlayGuides");
    ~PlayGuides() override;

    // Set by Game before the guides enter the tree.
    Game* game = nullptr;
    // The ball's fire left over Feel::FIRE_TIME (1 right after a spike).
    float fire = 0.0f;
    // Chaos: ghost or decoy balls fly; hides the marker and the trail.
    bool hidden = false;

    // Game time of the frame (slowed by hit stop and slow motion).
    void update(double delta);

    // Read back by tests and the picture test.
    double clock() const { return _clock; }
    engine::MeshInstance3D* marker() const { return _marker; }
    engine::MeshInstance3D* marker_ink() const { return _marker_ink; }
    engine::MeshInstance3D* aim_cross() const { return _aim; }
    engine::MultiMeshInstance3D* preview() const { return _preview; }
    engine::MeshInstance3D* trail() const { return _trail; }
    const std::deque<glm::vec3>& trail_points() const { return _trail_points; }

    // A flat guide material: unshaded, blended, no depth writes.
    static std::shared_ptr<engine::Material> flat_material(const engine::Color& color, int priority = 0);

    void ready() override;

private:
    void _build();
    void _update_marker();
    void _update_aim(double delta);
    void _update_preview();
    void _update_trail();
    void _rebuild_trail_mesh(const glm::vec3& camera_pos);

    double _clock = 0.0;
    std::deque<glm::vec3> _trail_points;
    engine::MeshInstance3D* _marker = nullptr;
    engine::MeshInstance3D* _marker_ink = nullptr;
    engine::MeshInstance3D* _aim = nullptr;
    engine::MultiMeshInstance3D* _preview = nullptr;
    std::shared_ptr<engine::MultiMesh> _preview_dots;
    engine::MeshInstance3D* _trail = nullptr;
    std::shared_ptr<engine::Mesh> _trail_mesh;
    std::shared_ptr<engine::Material> _trail_material;
};

}  // namespace tarku
