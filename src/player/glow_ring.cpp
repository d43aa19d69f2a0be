/*
 * Builds a flat torus and animates it from one progress value. `process` adds real time to the
 * age, `_show` turns the progress into scale, height and alpha, and at 1 the node queues its own
 * removal. The mesh is built once and shared, while each ring owns its material, because `_show`
 * rewrites the alpha on every frame.
 */
#include "src/player/glow_ring.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_tree.hpp"
#include "engine/scene/mesh_instance_3d.hpp"
#include "src/game/match/feel.hpp"

namespace tarku {

namespace {
constexpr float TAU = 6.28318530717958647692f;
}

GlowRing::GlowRing() : engine::Node3D("GlowRing") {
    auto* ring = make_child<engine::MeshInstance3D>("Ring");
    ring->set_mesh(ring_mesh());
    ring->set_cast_shadow(false);
    _material = engine::Material::create(engine::Material::Kind::UNSHADED);
    _material->set_albedo(Feel::TIMED_GLOW_COLOR);
    _material->set_transparent(true);
    _material->set_depth_test(false);
    _material->set_depth_write(false);
    _material->set_cull_mode(engine::Material::CullMode::DISABLED);
    ring->set_material_override(_material);
    _show(0.0f);
}

void GlowRing::process(double) {
    // Real time: the frame's own length, whatever the time scale.
    _age += tree() ? float(tree()->real_delta()) : 0.0f;
    float t = std::min(_age / DURATION, 1.0f);
    _show(t);
    if (t >= 1.0f) queue_free();
}

void GlowRing::_show(float t) {
    // Halfway, at t = 0.5, grow is already 0.75 and the scale 0.6 + 1.6 * 0.75 = 1.8; height and
    // alpha stay linear in t.
    float grow = 1.0f - (1.0f - t) * (1.0f - t);  // eases out
    float s = START_SCALE + (END_SCALE - START_SCALE) * grow;
    set_scale(glm::vec3(s, FLAT, s));
    set_position(glm::vec3(0.0f, START_Y + (END_Y - START_Y) * t, 0.0f));
    engine::Color c = Feel::TIMED_GLOW_COLOR;
    c.a = 1.0f - t;
    _material->set_albedo(c);
}

std::shared_ptr<engine::Mesh> GlowRing::ring_mesh() {
    static std::shared_ptr<engine::Mesh> cached;
    if (cached) return cached;
    float centre = (INNER_RADIUS + OUTER_RADIUS) / 2.0f;
    float tube = (OUTER_RADIUS - INNER_RADIUS) / 2.0f;
    engine::Mesh::Surface s;
    // Both loops include their end value, so the seams get their own vertices with a texture
    // coordinate of 1: 33 * 9 = 297 in all.
    for (int i = 0; i <= SEGMENTS; ++i) {
        float a = TAU * float(i) / SEGMENTS;
        glm::vec3 out(std::cos(a), 0.0f, std::sin(a));
        for (int j = 0; j <= SIDES; ++j) {
            float b = TAU * float(j) / SIDES;
            glm::vec3 n = out * std::cos(b) + glm::vec3(0.0f, std::sin(b), 0.0f);
            s.positions.push_back(out * centre + n * tube);
            s.normals.push_back(n);
            s.uvs.push_back(glm::vec2(float(i) / SEGMENTS, float(j) / SIDES));
        }
    }
    for (int i = 0; i < SEGMENTS; ++i)
        for (int j = 0; j < SIDES; ++j) {
            // One ring step is SIDES + 1 vertices, so b is the same tube point on the next
            // segment.
            uint32_t a = uint32_t(i * (SIDES + 1) + j), b = a + SIDES + 1;
            s.indices.insert(s.indices.end(), {a, a + 1, b, b, a + 1, b + 1});
        }
    cached = engine::Mesh::from_surface(std::move(s));
    return cached;
}

}  // namespace tarku
