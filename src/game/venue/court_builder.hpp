#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/node.hpp"
#include "engine/core/rng.hpp"
#include "engine/math/color.hpp"
#include "engine/math/transform3d.hpp"
#include "engine/resource/aabb.hpp"
#include "engine/resource/environment.hpp"
#include "engine/resource/mesh.hpp"
#include "engine/scene/camera_3d.hpp"
#include "engine/scene/mesh_instance_3d.hpp"
#include "src/game/venue/crowd_seat.hpp"

namespace tarku {

// Builds the static venue around the court in play (the gym or the beach,
// whichever `Court` holds) under a given root: lights and environment, floor
// and lines, the net with its invisible net wall, the hall or the sand, the
// stands with their seats, the venue show "ArenaFx" and a TV camera. Plain
// primitives with plain colours, no files; no GL context needed, so the room
// host builds the same venue headless. Holds no state: every call builds a
// whole venue afresh, the gym's seats included.
class CourtBuilder {
public:
    static constexpr float LINE_WIDTH = 0.08f;  // x k on the beach
    static constexpr float LINE_Y = 0.03f;
    static constexpr float NET_WALL_HEIGHT = 4.0f;
    static constexpr float GYM_HALF_X = 21.0f;
    static constexpr float GYM_HALF_Z = 18.5f;
    static constexpr float GYM_HEIGHT = 16.0f;
    static constexpr float FREE_ZONE_X = 4.0f;
    static constexpr float FREE_ZONE_Z = 3.0f;
    static constexpr float STAND_SIDE_START = 9.0f;
    static constexpr float STAND_END_START = 15.0f;
    static constexpr int STAND_ROWS = 8;
    static constexpr int END_STAND_ROWS = 4;
    static constexpr float STAND_ROW_DEPTH = 0.9f;
    static constexpr float STAND_ROW_RISE = 0.5f;
    static constexpr float CROWD_DENSITY = 0.75f;
    static constexpr float SEAT_SPACING = 0.65f;
    static constexpr engine::Color COURT_COLOR{0.4f, 0.17f, 0.07f};
    static constexpr engine::Color ATTACK_ZONE_COLOR{0.5f, 0.23f, 0.1f};
    static constexpr engine::Color FREE_ZONE_COLOR{0.05f, 0.14f, 0.28f};
    static constexpr engine::Color GYM_FLOOR_COLOR{0.16f, 0.15f, 0.17f};
    static constexpr engine::Color WALL_COLOR{0.2f, 0.22f, 0.3f};
    static constexpr engine::Color ROOF_COLOR{0.12f, 0.13f, 0.17f};
    // Team 0 (blue) and team 1 (red).
    static constexpr std::array<engine::Color, 2> STAND_COLORS{engine::Color(0.18f, 0.3f, 0.6f),
                                                               engine::Color(0.6f, 0.18f, 0.18f)};
    static constexpr float BEACH_HALF = 80.0f;
    static constexpr engine::Color BEACH_SKY = engine::Color::from_rgb24(0x8ec9f2);
    static constexpr engine::Color BEACH_HORIZON = engine::Color::from_rgb24(0xd4ecfa);
    static constexpr engine::Color BEACH_SAND = engine::Color::from_rgb24(0xebddb8);
    static constexpr engine::Color BEACH_LINE_COLOR = engine::Color::from_rgb24(0x3373e6);
    static constexpr engine::Color BEACH_POST_COLOR = engine::Color::from_rgb24(0x2a2a35);
    static constexpr glm::vec2 BEACH_FOG{26.0f, 60.0f};  // start and end, x k
    static constexpr float NET_CELL = 0.2f;
    static constexpr float NET_MESH_HEIGHT = 0.85f;  // x K_V
    static constexpr float BEACH_SCOREBOARD_X = 19.0f;
    // The floors and the net wall sit on collision layer 1 (bit value 1); the
    // player bodies are on layer 2 with mask 1, so they meet these and never
    // each other.
    static constexpr uint32_t COLLIDER_LAYER = 1;
    // The gym's seats are the same on every machine and in every run.
    static constexpr uint64_t GYM_SEAT_SEED = 7;

    // Builds the venue of `Court::arena()` under root; returns its TV camera,
    // made current. `show_seed` fixes the venue show's draws (ArenaFx).
    static engine::Camera3D* build(engine::Node* root, std::optional<uint64_t> show_seed = std::nullopt);
    // How far from the net plane the two arena scoreboards stand.
    static float scoreboard_x();
    // The air inside the gym's hall, between the walls' and the roof's inner
    // faces; none on the beach, which is open.
    static std::optional<engine::Aabb> hall_inside();

    // Parts with their own plain lit material each: alpha-blended when the
    // colour's alpha is below 1, unlit when `glow`.
    static engine::MeshInstance3D* _box(engine::Node* root, const glm::vec3& size, const glm::vec3& pos,
                                        const engine::Color& color, bool shadow = true, bool glow = false);
    // Horizontal plane centred at (0, y, 0), casting no shadow.
    static engine::MeshInstance3D* _plane(engine::Node* root, const glm::vec2& size, float y,
                                          const engine::Color& color);
    static engine::MeshInstance3D* _mesh(engine::Node* root, std::shared_ptr<engine::Mesh> mesh,
                                         const glm::vec3& pos, const engine::Color& color, bool shadow = true,
                                         bool glow = false);
    static engine::MeshInstance3D* _part(engine::Node* root, std::shared_ptr<engine::Mesh> mesh,
                                         const engine::Transform3D& transform, const engine::Color& color,
                                         bool shadow = true, bool glow = false);

    // The gym's side and end stands; returns their seat list.
    static std::vector<SpectatorSeat> _build_stands(engine::Node* root);

private:
    static engine::Camera3D* _build_gym(engine::Node* root, std::optional<uint64_t> show_seed);
    static engine::Camera3D* _build_beach(engine::Node* root, std::optional<uint64_t> show_seed);

    static std::shared_ptr<engine::Environment> _gym_lighting(engine::Node* root);
    static void _gym_floor(engine::Node* root);
    static void _gym_lines(engine::Node* root);
    static void _gym_net(engine::Node* root);
    static void _hall(engine::Node* root);
    static void _side_stand(engine::Node* root, float side, engine::Rng& rng,
                            std::vector<SpectatorSeat>& seats);
    static void _end_stand(engine::Node* root, int team, engine::Rng& rng, std::vector<SpectatorSeat>& seats);

    static std::shared_ptr<engine::Environment> _beach_lighting(engine::Node* root);
    static void _beach_floor(engine::Node* root);
    static void _beach_net(engine::Node* root);

    static void _floor_collider(engine::Node* root, const glm::vec2& size);
    static void _net_wall(engine::Node* root);
    static engine::Camera3D* _tv_camera(engine::Node* root);
};

}  // namespace tarku
