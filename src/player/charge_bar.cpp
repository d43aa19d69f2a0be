/*
 * Builds a bar from two camera-facing quads, a fixed dark back and a fill laid over it. The
 * constructor makes both nodes and the two fill materials once. After that show_charge only
 * toggles visibility, swaps in a cached fill mesh and picks a material.
 */
#include "src/player/charge_bar.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/resource/primitive_meshes.hpp"

namespace tarku {

ChargeBar::ChargeBar() : engine::Node3D("ChargeBar") {
    set_position(glm::vec3(0.0f, HEIGHT, 0.0f));
    set_visible(false);
    auto* back = make_child<engine::MeshInstance3D>("Back");
    back->set_mesh(overlay_quad(BACK_WIDTH, BACK_HEIGHT, 0.0f));
    back->set_material_override(overlay_material(BACK_COLOR, BACK_PRIORITY));
    back->set_cast_shadow(false);
    _fill = make_child<engine::MeshInstance3D>("Fill");
    _fill->set_cast_shadow(false);
    _fill_material = overlay_material(FILL_COLOR, FILL_PRIORITY);
    _full_material = overlay_material(FULL_COLOR, FILL_PRIORITY);
    _fill->set_material_override(_fill_material);
}

// At zero or below the bar hides and keeps its last width and colour. A charge of 0.5 gives step
// 42 and width 0.42; 0.001 rounds to step 0 and is raised to 1, so a visible bar has some fill.
void ChargeBar::show_charge(float charge) {
    set_visible(charge > 0.0f);
    if (charge <= 0.0f) return;
    float c = std::min(charge, 1.0f);
    int step = std::clamp(int(std::lround(c * FILL_STEPS)), 1, FILL_STEPS);
    _fill_width = FILL_MAX_WIDTH * c;
    _fill->set_mesh(_fill_mesh(step));
    bool full = charge >= 1.0f;
    _fill_color = full ? FULL_COLOR : FILL_COLOR;
    _fill->set_material_override(full ? _full_material : _fill_material);
}

std::shared_ptr<engine::Mesh> ChargeBar::overlay_quad(float width, float height, float offset_x) {
    engine::Mesh::Surface quad = engine::PrimitiveMeshes::quad(glm::vec2(width, height));
    for (glm::vec3& p : quad.positions) p.x += offset_x;
    return engine::Mesh::from_surface(std::move(quad));
}

std::shared_ptr<engine::Material> ChargeBar::overlay_material(const engine::Color& color, int priority) {
    auto m = engine::Material::create(engine::Material::Kind::UNSHADED);
    m->set_albedo(color);
    m->set_billboard(true);
    m->set_depth_test(false);
    m->set_depth_write(false);
    m->set_transparent(true);
    m->set_cull_mode(engine::Material::CullMode::DISABLED);
    m->set_render_priority(priority);
    return m;
}

// The cache is shared by all bars and filled on first use; step must lie in 0..FILL_STEPS. Step 42
// is 0.42 wide and shifted by -0.21, so it spans -0.42 to 0 and the left edge stays put.
std::shared_ptr<engine::Mesh> ChargeBar::_fill_mesh(int step) {
    static std::array<std::shared_ptr<engine::Mesh>, FILL_STEPS + 1> cache;
    auto& mesh = cache[step];
    if (!mesh) {
        float width = FILL_MAX_WIDTH * float(step) / FILL_STEPS;
        mesh = overlay_quad(width, FILL_HEIGHT, FILL_LEFT + width / 2.0f);
    }
    return mesh;
}

}  // namespace tarku
