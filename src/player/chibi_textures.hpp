#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/math/color.hpp"
#include "engine/resource/material.hpp"
#include "engine/resource/mesh.hpp"
#include "engine/resource/texture.hpp"

namespace tarku {

class Paint;

// The textures painted at run time for the characters: shirt patterns with
// the cut of a tank top, the abs decal of a bare chest and the football.
// Each is painted once per key ("shirt", "abs", "ball") and kept for the
// process; no image file is read. Main thread only.
class ChibiTextures {
public:
    static constexpr int SHIRT_H = 128;
    static constexpr int SHIRT_W = 128;
    static constexpr int SUIT_W = 256;
    static constexpr int ABS_W = 512;
    static constexpr int ABS_H = 384;
    static constexpr float ABS_PHI0 = -1.15f;
    static constexpr float ABS_PHI_LEN = 2.3f;
    static constexpr float ABS_Y_BOTTOM = 0.45f;
    static constexpr float ABS_Y_SPAN = 0.33f;
    static constexpr float BALL_RADIUS = 0.11f;

    // The torso's material for a top that is not "sem": the plain toon
    // material of c1 for a plain shirt, else a painted pattern (the tank-top
    // cut over it when regata_skin is given). Phrase shirts paint as plain.
    static std::shared_ptr<engine::Material> _shirt_material(std::string_view pattern,
                                                             const engine::Color& c1, const engine::Color& c2,
                                                             std::optional<engine::Color> regata_skin);
    // The painted pattern behind `_shirt_material` (cached).
    static std::shared_ptr<engine::Texture> _shirt_texture(std::string_view pattern, const engine::Color& c1,
                                                           const engine::Color& c2,
                                                           std::optional<engine::Color> regata_skin);
    static std::shared_ptr<engine::Texture> _abs_texture(const engine::Color& skin);
    static std::shared_ptr<engine::Texture> _ball_texture();
    static std::shared_ptr<engine::Mesh> _ball_mesh();
    // The football's outlined material with crisp dots.
    static std::shared_ptr<engine::Material> _ball_material();

    // Where a torso point (sideways offset x before the body's width scale,
    // height y) falls on the abs canvas.
    static glm::vec2 abs_canvas_point(float x, float y);
    // What a phrase pattern paints as ("liso"); other patterns as they are.
    static std::string_view painted_pattern(std::string_view pattern);

private:
    static void _paint_pattern(Paint& paint, std::string_view pattern, const engine::Color& c2);
    static void _paint_suit_half(Paint& paint, float ox, const engine::Color& c2);
    static void _paint_tank_cut(Paint& paint, const engine::Color& c1, const engine::Color& c2,
                                const engine::Color& skin);
};

}  // namespace tarku
