/*
 * Builds an unshaded, translucent box once, in the constructor, and stands it on the net's top
 * edge, shifted to the team's side.
 */
#include "src/game/venue/net_band.hpp"

#include "engine/resource/material.hpp"
#include "engine/resource/primitive_meshes.hpp"
#include "src/game/match/court.hpp"

namespace tarku {

NetBand::NetBand(int team, float height, const engine::Color& color)
    : engine::MeshInstance3D("NetBand" + std::to_string(team)), _team(team), _height(height) {
    auto material = engine::Material::create(engine::Material::Kind::UNSHADED);
    material->set_albedo(color.with_alpha(OPACITY));
    material->set_transparent(true);
    material->set_receive_shadows(false);
    const glm::vec3 size{THICKNESS, height, 2.0f * Court::net_half_width()};
    set_mesh(engine::PrimitiveMeshes::make(engine::PrimitiveMeshes::box(size), material));
    set_cast_shadow(false);
    // A box is placed by its centre, hence the half height: a 0.4 band spans NET_HEIGHT to
    // NET_HEIGHT + 0.4.
    set_position({Court::side_sign(team) * SIDE_OFFSET, Court::NET_HEIGHT + height / 2.0f, 0.0f});
}

}  // namespace tarku
