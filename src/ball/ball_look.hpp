#pragma once

#include <memory>
#include <string_view>

#include "engine/resource/material.hpp"
#include "engine/resource/mesh.hpp"

namespace tarku {

// What the ball is drawn with, as scene data: the sphere and its own program
// (yellow, blue and white strips on the faces of a cube projected onto the
// sphere, darkened seams, the fire glow), the shared ink outline, and the
// flat shadow disc. The meshes and the shadow material are shared by every
// ball; each ball gets its own surface material, since its glow is its own.
class BallLook {
public:
    static constexpr std::string_view PROGRAM = "tarku_ball";
    // Seconds of fire left; the glow fades with it.
    static constexpr std::string_view FIRE_PARAMETER = "fire";
    static constexpr float ROUGHNESS = 0.55f;
    static constexpr int SPHERE_SEGMENTS = 32;
    static constexpr int SPHERE_RINGS = 16;
    static constexpr int SHADOW_SEGMENTS = 24;
    static constexpr float SHADOW_THICKNESS = 0.01f;
    // Feel::SHADOW_RADIUS was tuned on a ball of this radius.
    static constexpr float SHADOW_TUNED_BALL_RADIUS = 0.15f;

    // The program is registered on the first call; later calls only make the material.
    static std::shared_ptr<engine::Material> make_ball_material();
    static std::shared_ptr<engine::Mesh> ball_mesh();
    static std::shared_ptr<engine::Mesh> shadow_mesh();
    static std::shared_ptr<engine::Material> shadow_material();
    // The shadow's radius: its tuned size scaled from the ball it was tuned on to the real one.
    static float shadow_radius();

private:
    static void _register_program();
};

}  // namespace tarku
