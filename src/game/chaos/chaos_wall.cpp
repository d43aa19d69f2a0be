/*
 * Builds a brick-patterned box on top of the net and animates it through its vertical scale alone.
 * The constructor registers the shader program, makes the mesh and leaves the wall flat. ready()
 * then starts the growing tween, and collapse() shrinks the wall and queues the node for deletion.
 */
#include "src/game/chaos/chaos_wall.hpp"

#include <mutex>

#include "engine/core/tween.hpp"
#include "engine/render/custom_shader.hpp"
#include "engine/render/shader_library.hpp"
#include "engine/resource/material.hpp"
#include "engine/resource/primitive_meshes.hpp"
#include "engine/scene/mesh_instance_3d.hpp"
#include "src/game/match/court.hpp"

namespace tarku {

namespace {

// Bricks 0.3125 m by 1/6 m, every other row shifted by half a brick; the
// ends of the wall show the bricks' short sides. Model space, so the wall's
// growing scale does not stretch them.
constexpr const char* BRICK_COMMON = R"(
float brick_hash(vec2 cell) {
    return fract(sin(dot(cell, vec2(127.1, 311.7))) * 43758.5453);
}
)";
// Mortar takes 0.06 of a brick's width and 0.1 of its height: 0.06 * 0.3125 m is about 19 mm and
// 0.1 / 6 m about 17 mm, so the joints look equally thick. The hash is constant within a cell,
// giving each brick one shade.
constexpr const char* BRICK_FRAGMENT = R"(
    vec3 p = LOCAL_POSITION;
    float u = abs(p.z) < 4.0 * abs(p.x) ? p.x * 3.2 : p.z * 3.2;
    float v = p.y * 6.0;
    float row = floor(v);
    if (mod(row, 2.0) >= 1.0) u += 0.5;
    vec2 cell = vec2(floor(u), row);
    bool mortar = fract(u) <= 0.06 || fract(v) <= 0.1;
    vec3 brick = vec3(0.7, 0.32, 0.18) * (0.85 + 0.15 * brick_hash(cell));
    ALBEDO = srgb_to_linear(mortar ? vec3(0.86, 0.82, 0.74) : brick);
    ROUGHNESS = 0.9;
)";

void register_program() {
    static std::once_flag once;
    // Walls can be built many times, but the program is added to the shared library once.
    std::call_once(once, [] {
        engine::CustomShader shader;
        shader.common = BRICK_COMMON;
        shader.fragment = BRICK_FRAGMENT;
        shader.lighting = engine::CustomShader::Lighting::STANDARD;
        engine::ShaderLibrary::get().add_program(std::string(ChaosWall::PROGRAM), std::move(shader));
    });
}

}  // namespace

ChaosWall::ChaosWall(int team) : engine::Node3D("ChaosWall") {
    register_program();
    auto material = engine::Material::create(engine::Material::Kind::CUSTOM);
    material->set_program(std::string(PROGRAM));
    auto* box = make_child<engine::MeshInstance3D>("Bricks");
    box->set_mesh(engine::PrimitiveMeshes::make(
        engine::PrimitiveMeshes::box({THICKNESS, HEIGHT, 2.0f * Court::net_half_width()}), material));
    // The box grows from the net's top, so its centre sits half a height up.
    box->set_position({0.0f, HEIGHT / 2.0f, 0.0f});
    set_position({Court::side_sign(team) * OFF_NET, Court::NET_HEIGHT, 0.0f});
    // The origin lies on the net's top edge, so scaling y moves the top and leaves the bottom in
    // place. FLAT is not zero, which keeps the transform invertible.
    set_scale({1.0f, FLAT, 1.0f});
}

void ChaosWall::ready() {
    auto& tween = *create_tween();
    tween.tween_method([this](double s) { set_scale({1.0f, float(s), 1.0f}); }, FLAT, 1.0, GROW_TIME)
        .trans(engine::Tween::Trans::BACK)
        .ease(engine::Tween::Ease::OUT);
}

void ChaosWall::collapse() {
    // A repeated call must not start a second fall or queue another free.
    if (_collapsing) return;
    _collapsing = true;
    if (!is_inside_tree()) {
        queue_free();
        return;
    }
    const float from = scale().y;
    auto& tween = *create_tween();
    tween.tween_method([this](double s) { set_scale({1.0f, float(s), 1.0f}); }, from, FLAT, FALL_TIME)
        .trans(engine::Tween::Trans::QUAD)
        .ease(engine::Tween::Ease::IN);
    tween.tween_callback([this] { queue_free(); });
}

}  // namespace tarku
