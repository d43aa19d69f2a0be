/*
 * Builds a flat, unlit, see-through sheet covering one team's half of the court, whose opacity can
 * be changed while it is shown.
 */
#include "src/game/chaos/chaos_floor.hpp"

#include "engine/resource/material.hpp"
#include "engine/resource/primitive_meshes.hpp"
#include "src/game/match/court.hpp"

namespace tarku {

ChaosFloor::ChaosFloor(int team, const engine::Color& color) : engine::MeshInstance3D("ChaosFloor"), _color(color) {
    set_mesh(engine::PrimitiveMeshes::make(
        engine::PrimitiveMeshes::plane({Court::half_length(), 2.0f * Court::half_width()})));
    _material = engine::Material::create(engine::Material::Kind::UNSHADED);
    _material->set_transparent(true);
    // A translucent surface that wrote depth could hide other transparent things drawn after it.
    _material->set_depth_write(false);
    _material->set_receive_shadows(false);
    set_material_override(_material);
    set_cast_shadow(false);
    // The plane is centred on its origin, so half of the half-length puts one edge on the centre
    // line.
    set_position({Court::side_sign(team) * Court::half_length() / 2.0f, LIFT, 0.0f});
    // Goes through _material, so it must follow its creation.
    set_alpha(0.2f);
}

void ChaosFloor::set_alpha(float alpha) { _material->set_albedo(_color.with_alpha(alpha)); }

float ChaosFloor::alpha() const { return _material->albedo().a; }

}  // namespace tarku
