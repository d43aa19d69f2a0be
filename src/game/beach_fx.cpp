/*
 * Builds the beach's two wooden stands and the seats on them, and derives the other places of the
 * show from the court's size. The setup first fixes the stand and shore distances, then builds the
 * stands from them, and last hands the seats to the base class. The spot, corner and intro shot
 * queries read the court directly, so they do not depend on that setup.
 */
#include "src/game/beach_fx.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/rng.hpp"
#include "engine/resource/material.hpp"
#include "engine/resource/primitive_meshes.hpp"
#include "engine/scene/mesh_instance_3d.hpp"
#include "src/game/court.hpp"
#include "src/game/feel.hpp"

namespace tarku {

namespace {

// Toon-lit wood without an ink outline; the rows cast no shadow onto the sand.
std::shared_ptr<engine::Material> wood_material(const engine::Color& color) {
    auto material = engine::Material::create(engine::Material::Kind::TOON);
    float albedo = Feel::toon_albedo();
    // Only the colour channels are scaled; alpha passes through unchanged.
    material->set_albedo(engine::Color(color.r * albedo, color.g * albedo, color.b * albedo, color.a));
    return material;
}

}  // namespace

void BeachFx::setup(std::shared_ptr<engine::Environment> env) {
    // The stand distances must be set before _build_stands, which reads both; at their initial
    // zero the stands would have the wrong place and length.
    _stand_z = Court::half_width() + STAND_GAP;
    _stand_x = Court::half_length() + STAND_EXTRA;
    _shore = -(Court::half_width() + SHORE_GAP);
    std::vector<SpectatorSeat> seats = _build_stands();
    // Headless the beach stops at its stands; with a display the dressing is built after this.
    _setup_common(std::move(seats), std::move(env), true);
}

std::vector<SpectatorSeat> BeachFx::_build_stands() {
    // The fixed seed repeats the same crowd only while the draws keep their order, so reordering
    // the loops or adding a draw changes who sits where.
    engine::Rng rng(SEAT_SEED);
    std::array<std::shared_ptr<engine::Material>, 2> wood{wood_material(WOOD[0]), wood_material(WOOD[1])};
    std::vector<SpectatorSeat> seats;
    float length = 2.0f * _stand_x;
    // Counts the gaps between places, not the places: a 24 m stand gives 36 gaps and 37 places. At
    // least one gap is kept because the seat position divides by this count.
    int count = std::max(1, static_cast<int>(std::floor(length / SEAT_SPACING)));
    for (float side : {-1.0f, 1.0f}) {
        // Both stands face the court.
        float yaw = side > 0.0f ? 0.0f : std::numbers::pi_v<float>;
        for (int row = 0; row < STAND_ROWS; ++row) {
            // Rows step away from the court, with centres 0.45, 1.35, 2.25 and 3.15 m behind the
            // stand's front.
            float z = side * (_stand_z + (static_cast<float>(row) + 0.5f) * STAND_ROW_DEPTH);
            float top = static_cast<float>(row + 1) * STAND_ROW_RISE;
            auto* block = make_child<engine::MeshInstance3D>("Stand");
            block->set_mesh(engine::PrimitiveMeshes::make(
                engine::PrimitiveMeshes::box(glm::vec3(length, top, STAND_ROW_DEPTH))));
            block->set_material_override(wood[row % 2]);
            block->set_cast_shadow(false);
            // Each block is as tall as its row's top, so raising it by half its height rests it on
            // the ground.
            block->set_position(glm::vec3(0.0f, top * 0.5f, z));
            for (int i = 0; i <= count; ++i) {
                // One draw is spent on each place, taken or not; about four in five places are
                // filled.
                if (rng.randf() >= CROWD_DENSITY) continue;
                // Places are spread evenly between points 0.3 m in from each end of the stand.
                float x =
                    -_stand_x + 0.3f + (length - 0.6f) * static_cast<float>(i) / static_cast<float>(count);
                seats.push_back(SpectatorSeat{glm::vec3(x, top, z), yaw});
            }
        }
    }
    return seats;
}

std::vector<ArenaFx::CheerleaderSpot> BeachFx::_cheerleader_spots() const {
    // Two a team, just outside the court's corners.
    float hl = Court::half_length();
    float hw = Court::half_width();
    std::vector<CheerleaderSpot> spots;
    for (int team = 0; team < 2; ++team)
        for (float side : {-1.0f, 1.0f})
            spots.push_back(
                {glm::vec3(Court::side_sign(team) * (hl + 1.6f), 0.0f, side * (hw + 1.2f)), team});
    return spots;
}

std::vector<glm::vec3> BeachFx::_corners() const {
    float x = Court::half_length() + 2.2f;
    float z = Court::half_width() + 2.2f;
    return {{-x, 0.0f, -z}, {-x, 0.0f, z}, {x, 0.0f, -z}, {x, 0.0f, z}};
}

std::vector<IntroShot> BeachFx::intro_shots() const {
    float hl = Court::half_length();
    float hw = Court::half_width();
    // The first three shots measure points from the court's half length or half width and so shift
    // with its size; the last uses fixed coordinates and leaves both optional points empty.
    return {
        {2.6f,
         {-hl - 6.0f, 11.0f, hw + 13.0f},
         glm::vec3(0.3f * hl, 9.5f, hw + 14.0f),
         {0.0f, 0.5f, -5.0f},
         glm::vec3(2.0f, 0.5f, -6.0f)},
        {1.9f,
         {-hl - 1.0f, 1.5f, -hw - 1.4f},
         glm::vec3(-0.2f * hl, 1.7f, -hw - 1.4f),
         {-hl - 3.0f, 2.2f, -hw - 8.0f},
         glm::vec3(-0.4f * hl, 2.4f, -hw - 8.0f)},
        {1.9f,
         {hl - 2.0f, 1.4f, -2.8f},
         glm::vec3(hl - 0.2f, 1.3f, -0.6f),
         {hl + 3.0f, 1.0f, -1.6f},
         glm::vec3(hl + 3.0f, 1.1f, 0.4f)},
        {1.8f, {-4.0f, 11.0f, 0.0f}, std::nullopt, {3.0f, 0.0f, 0.0f}, std::nullopt},
    };
}

}  // namespace tarku
