/*
 * Builds the markers that float around a player: a camera-facing charge bar, two flat rings and a
 * circle of stars. The constructor creates all the geometry once and leaves rings and stars
 * hidden, ready to be switched on. Later changes to the bar go through set_fill, which recolours
 * its material and replaces its mesh when the width has really changed.
 */
#include "src/game/chaos/chaos_markers.hpp"

#include <algorithm>
#include <cmath>

#include "engine/resource/material.hpp"
#include "engine/resource/primitive_meshes.hpp"
#include "engine/scene/mesh_instance_3d.hpp"

namespace tarku {

namespace {

constexpr float TAU = 6.28318530717958647692f;

// Makes an unlit material. A billboard is marked transparent even for an opaque colour, such as
// the fill's yellow at alpha 1.
std::shared_ptr<engine::Material> flat(const engine::Color& color, bool billboard) {
    auto m = engine::Material::create(engine::Material::Kind::UNSHADED);
    m->set_albedo(color);
    m->set_transparent(color.a < 1.0f || billboard);
    m->set_receive_shadows(false);
    if (billboard) {
        // Over everything, facing the camera, like a name tag.
        m->set_billboard(true);
        // Both faces: turning the quad to the camera may show its back.
        m->set_cull_mode(engine::Material::CullMode::DISABLED);
        m->set_depth_test(false);
        m->set_depth_write(false);
        m->set_render_priority(5);
    }
    return m;
}

// An upright rectangle from x0 to x1 (so a growing fill keeps its left end).
engine::Mesh::Surface strip(float x0, float x1, float h, float z) {
    // Corners run counter-clockwise seen from +z, and the two triangles share the diagonal from
    // corner 0 to corner 2.
    engine::Mesh::Surface s;
    s.positions = {{x0, -h / 2, z}, {x1, -h / 2, z}, {x1, h / 2, z}, {x0, h / 2, z}};
    s.normals.assign(4, {0.0f, 0.0f, 1.0f});
    s.uvs = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    s.indices = {0, 1, 2, 0, 2, 3};
    return s;
}

// Four sides around the vertical axis, pointed at both ends.
std::shared_ptr<engine::Mesh> diamond_mesh() {
    // Built on first use and shared by all stars. The holder is allocated with new and not
    // deleted, so no destructor runs for it at program exit.
    static const auto* mesh = new std::shared_ptr<engine::Mesh>([] {
        engine::Mesh::Surface s;
        const float r = ChaosMarkers::STAR_RADIUS, h = ChaosMarkers::STAR_HEIGHT / 2.0f;
        const glm::vec3 top(0, h, 0), bottom(0, -h, 0);
        for (int i = 0; i < 4; ++i) {
            const float a0 = TAU * float(i) / 4.0f, a1 = TAU * float(i + 1) / 4.0f;
            const glm::vec3 p0(r * std::cos(a0), 0, r * std::sin(a0)), p1(r * std::cos(a1), 0, r * std::sin(a1));
            // The upper triangle takes p1 before p0 and the lower one p0 before p1, so both wind
            // the same way seen from outside and the cross product below points outwards.
            for (const auto& tri : {std::array<glm::vec3, 3>{top, p1, p0}, std::array<glm::vec3, 3>{bottom, p0, p1}}) {
                const glm::vec3 n = glm::normalize(glm::cross(tri[1] - tri[0], tri[2] - tri[0]));
                for (const glm::vec3& v : tri) {
                    // Corners are not shared between faces: 8 triangles give 24 vertices, each
                    // with its face's own normal, which keeps the edges sharp.
                    s.indices.push_back(uint32_t(s.positions.size()));
                    s.positions.push_back(v);
                    s.normals.push_back(n);
                }
            }
        }
        return engine::Mesh::from_surface(std::move(s));
    }());
    return *mesh;
}

// The parent owns the ring; the returned pointer is for showing it later, as it starts hidden.
engine::MeshInstance3D* ring(engine::Node3D* parent, const char* name, float inner, float outer, float y,
                             const engine::Color& color) {
    auto* mesh = parent->make_child<engine::MeshInstance3D>(name);
    mesh->set_mesh(engine::PrimitiveMeshes::make(engine::PrimitiveMeshes::torus(inner, outer, 40, 8)));
    mesh->set_material_override(flat(color, false));
    mesh->set_cast_shadow(false);
    mesh->set_position({0.0f, y, 0.0f});
    mesh->hide();
    return mesh;
}

}  // namespace

ChaosMarkers::ChaosMarkers() : engine::Node3D("ChaosMarkers") {
    _bar = make_child<engine::Node3D>("Bar");
    _bar->set_position({0.0f, BAR_Y, 0.0f});
    auto* back = _bar->make_child<engine::MeshInstance3D>("Back");
    back->set_mesh(engine::Mesh::from_surface(strip(-BAR_WIDTH / 2, BAR_WIDTH / 2, BAR_HEIGHT, 0.0f)));
    back->set_material_override(flat(engine::Color(0.05f, 0.06f, 0.12f, 0.75f), true));
    back->set_cast_shadow(false);
    _fill = _bar->make_child<engine::MeshInstance3D>("Fill");
    _fill_material = flat(engine::Color::from_rgb24(0xffd23f), true);
    // With the depth test off, distance cannot order the two strips, so the fill needs a higher
    // priority than the back's 5.
    _fill_material->set_render_priority(6);
    _fill->set_material_override(_fill_material);
    _fill->set_cast_shadow(false);
    // Gives the fill its first mesh, so it must follow the creation of both _fill and
    // _fill_material.
    set_fill(0.0f, engine::Color::from_rgb24(0xffd23f));

    _aura = ring(this, "Aura", 0.55f, 0.72f, AURA_Y, engine::Color(1.0f, 0.82f, 0.2f, 0.75f));
    _magnet = ring(this, "Magnet", 1.0f, 1.08f, MAGNET_Y, engine::Color(1.0f, 0.33f, 0.44f, 0.6f));

    _stars = make_child<engine::Node3D>("Stars");
    _stars->set_position({0.0f, STARS_Y, 0.0f});
    auto star_material = flat(engine::Color(1.0f, 0.9f, 0.2f, 1.0f), false);
    for (int i = 0; i < 3; ++i) {
        // Thirds of a turn: the stars stand at 0, 120 and 240 degrees around the vertical axis.
        const float a = TAU * float(i) / 3.0f;
        auto* star = _stars->make_child<engine::MeshInstance3D>("Star" + std::to_string(i));
        star->set_mesh(diamond_mesh());
        star->set_material_override(star_material);
        star->set_cast_shadow(false);
        star->set_position({STAR_CIRCLE * std::cos(a), 0.0f, STAR_CIRCLE * std::sin(a)});
    }
    _stars->hide();
}

// k is the filled share and is clamped to 0 to 1. The colour is applied before the early return,
// so it can change while the width stays the same.
void ChaosMarkers::set_fill(float k, const engine::Color& color) {
    _fill_material->set_albedo(color);
    // The floor of 0.001 keeps an empty bar from producing a rectangle with no area.
    const float w = std::max(FILL_WIDTH * std::clamp(k, 0.0f, 1.0f), 0.001f);
    if (std::abs(w - _fill_width) < 1e-4f) return;
    _fill_width = w;
    const float left = -FILL_WIDTH / 2.0f;
    // The left end is fixed and the right end moves: at k = 0.5 the strip runs from -FILL_WIDTH /
    // 2 to 0.
    _fill->set_mesh(engine::Mesh::from_surface(strip(left, left + w, FILL_HEIGHT, 0.001f)));
}

}  // namespace tarku
