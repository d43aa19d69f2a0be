/*
 * Simulates short-lived cubes in a fixed ring of slots and draws them through one multimesh.
 * burst() fills slots and clears `_idle`; each physics step then moves the living ones and _draw()
 * packs them into the leading instances. When none is left, _draw() sets `_idle` again and steps
 * cost nothing until the next burst.
 */
#include "src/game/presentation/particles.hpp"

#include <algorithm>
#include <cmath>

#include "engine/math/transform3d.hpp"
#include "engine/resource/material.hpp"
#include "engine/resource/multi_mesh.hpp"
#include "engine/resource/primitive_meshes.hpp"
#include "src/game/match/feel.hpp"
#include "src/game/presentation/stats_group.hpp"

namespace tarku {

namespace {
constexpr double TAU = 6.28318530717958647692;
}

Particles::Particles(std::string name) : engine::MultiMeshInstance3D(std::move(name)), _rng(engine::Rng::from_entropy()) {
    set_cast_shadow(false);
    set_stats_group(STATS_PARTICLES);
    auto material = engine::Material::create(engine::Material::Kind::UNSHADED);
    material->set_vertex_colors(true);
    _multi = engine::MultiMesh::create();
    _multi->set_use_colors(true);
    _multi->set_mesh(engine::PrimitiveMeshes::make(engine::PrimitiveMeshes::box(glm::vec3(Feel::PARTICLE_SIZE)), material));
    _multi->set_instance_count(MAX);
    _multi->set_visible_instance_count(0);
    set_multimesh(_multi);
}

// Never allocates or fails when full: slots are reused in the order they were written, so past MAX
// the oldest particles are replaced, even living ones.
void Particles::burst(const glm::vec3& at, int count, const engine::Color& color, float speed, float up) {
    if (!_enabled || count <= 0) return;
    const float k = Feel::k();
    for (int i = 0; i < count; ++i) {
        Slot& s = _slots[size_t(_next)];
        _next = (_next + 1) % MAX;
        const double heading = _rng.randf_range(0.0, TAU);
        const float horizontal = float(_rng.randf_range(0.3, 1.0)) * speed * k;
        const float rise = float(_rng.randf_range(0.4, 1.0)) * up * Feel::K_V;
        s.vel = glm::vec3(float(std::cos(heading)) * horizontal, rise, float(std::sin(heading)) * horizontal);
        s.pos = at;
        s.full_life = float(_rng.randf_range(Feel::PARTICLE_LIFE.min, Feel::PARTICLE_LIFE.max));
        s.life = s.full_life;
        // Mixes toward white at the same alpha, so only the tint varies.
        s.color = color.lerp(engine::Color(1.0f, 1.0f, 1.0f, color.a), float(_rng.randf_range(0.0, WHITE_MIX_MAX)));
    }
    _idle = false;
}

void Particles::physics_process(double delta) {
    if (!_idle) step(delta);
}

void Particles::step(double dt_in) {
    if (_idle) return;
    const float dt = float(dt_in);
    const float gravity = Feel::PARTICLE_GRAVITY * Feel::K_V;
    // Half the cube's size, so a full-size cube rests on the floor instead of sinking in.
    const float floor_y = Feel::PARTICLE_SIZE * 0.5f;
    for (Slot& s : _slots) {
        if (s.life <= 0.0f) continue;
        s.life -= dt;
        if (s.life <= 0.0f) {
            s.life = 0.0f;
            continue;
        }
        s.vel.y -= gravity * dt;
        s.pos += s.vel * dt;
        if (s.pos.y < floor_y) {
            s.pos.y = floor_y;
            // Falling speed turns upward, scaled by the bounce, while sideways speed keeps 0.6 of
            // itself at each contact.
            s.vel = glm::vec3(FLOOR_FRICTION * s.vel.x, -s.vel.y * Feel::PARTICLE_BOUNCE, FLOOR_FRICTION * s.vel.z);
        }
    }
    _draw();
}

void Particles::_draw() {
    const float k = Feel::k();
    int drawn = 0;
    for (const Slot& s : _slots) {
        if (s.life <= 0.0f) continue;
        // With a full life of 1 s, 0.175 s left gives 0.175 / 0.35 = 0.5 of full size.
        const float size = std::clamp(s.life / (SHRINK_FROM * s.full_life), 0.0f, 1.0f) * k;
        engine::Transform3D t;
        t.basis = glm::mat3(size);
        t.origin = s.pos;
        // Indexed by `drawn`, not by slot, so dead slots leave no gaps among the visible
        // instances.
        _multi->set_instance_transform(drawn, t);
        _multi->set_instance_color(drawn, s.color);
        ++drawn;
    }
    _alive = drawn;
    _multi->set_visible_instance_count(drawn);
    // Set only after the visible count has dropped to zero, so the last particle does not stay on
    // screen.
    if (drawn == 0) _idle = true;
}

}  // namespace tarku
