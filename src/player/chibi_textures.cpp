/*
 * Paints the shirt patterns, the abs decal and the ball on 2D canvases and wraps the shirt and
 * ball textures in materials. A request builds a text key from its inputs, and cached_texture
 * either returns the stored texture or runs the painter and keeps the result. All three kinds
 * share one map, kept apart by how their keys begin. A shirt is built in layers: base colour,
 * pattern, then the tank top openings. Phrase shirts are painted as plain ones, because ChibiPrint
 * sets their words as separate labels.
 */
#include "src/player/chibi_textures.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include "src/game/match/feel.hpp"
#include "src/player/chibi_materials.hpp"
#include "src/player/chibi_mesh.hpp"
#include "src/player/chibi_torso.hpp"
#include "src/player/paint.hpp"

namespace tarku {

namespace {

using TexturePtr = std::shared_ptr<engine::Texture>;

constexpr engine::Color WHITE{1.0f, 1.0f, 1.0f, 1.0f};
constexpr engine::Color BLACK{0.0f, 0.0f, 0.0f, 1.0f};
constexpr engine::Color BUTTON = engine::Color::from_rgb24(0x111111);

// Never destroyed, like every cache of the character kit.
std::unordered_map<std::string, TexturePtr>& textures() {
    static auto* cache = new std::unordered_map<std::string, TexturePtr>();
    return *cache;
}

// The key must name every input that changes the pixels, or a caller gets a texture painted for
// someone else's colours. paint_it runs on a miss, before this function returns, so painters may
// capture their arguments by reference.
template <class PaintIt>
TexturePtr cached_texture(const std::string& key, PaintIt&& paint_it) {
    auto& cache = textures();
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    TexturePtr texture = paint_it();
    cache.emplace(key, texture);
    return texture;
}

// Must list the same ids as ChibiPrint::PHRASES. A phrase missing here would reach the last branch
// of _paint_pattern and get a chest band behind its words.
bool is_phrase(std::string_view pattern) {
    return pattern == "perdoe" || pattern == "jesus";
}

}  // namespace

std::string_view ChibiTextures::painted_pattern(std::string_view pattern) {
    // Returns either a literal or the caller's own view, so the result lasts no longer than the
    // string passed in. Applying it twice changes nothing, which lets both _shirt_material and
    // _shirt_texture call it.
    return is_phrase(pattern) ? std::string_view("liso") : pattern;
}

// --- shirts -----------------------------------------------------------------------

std::shared_ptr<engine::Material> ChibiTextures::_shirt_material(std::string_view pattern,
                                                                 const engine::Color& c1,
                                                                 const engine::Color& c2,
                                                                 std::optional<engine::Color> regata_skin) {
    std::string_view painted = painted_pattern(pattern);
    // A plain shirt is a single colour and needs no texture. With regata_skin set it still goes on
    // to be painted, since the openings have to be drawn.
    if (painted == "liso" && !regata_skin) return ChibiMaterials::toon_material(c1);
    TexturePtr texture = _shirt_texture(painted, c1, c2, regata_skin);
    // Tank tops are filtered smoothly; every other pattern keeps crisp texels.
    return ChibiMaterials::_tex_material(texture, regata_skin.has_value(), true, false);
}

std::shared_ptr<engine::Texture> ChibiTextures::_shirt_texture(std::string_view pattern,
                                                               const engine::Color& c1,
                                                               const engine::Color& c2,
                                                               std::optional<engine::Color> regata_skin) {
    std::string_view painted = painted_pattern(pattern);
    // The last field is the skin colour or "none", so a tank top and a full shirt in the same
    // colours stay separate entries.
    std::string key = "shirt|" + std::string(painted) + "|" + ChibiMaterials::color_key(c1) + "|" +
                      ChibiMaterials::color_key(c2) + "|" +
                      (regata_skin ? ChibiMaterials::color_key(*regata_skin) : std::string("none"));
    return cached_texture(key, [&] {
        bool suit = painted == "terno";
        // These two have curved or slanted edges; the other patterns are made of upright
        // rectangles.
        int supersample = (regata_skin || suit) ? 2 : 1;
        Paint paint(suit ? SUIT_W : SHIRT_W, SHIRT_H, supersample, c1);
        _paint_pattern(paint, painted, c2);
        // Has to follow the pattern, because the skin-coloured openings cover whatever lies
        // beneath them.
        if (regata_skin) _paint_tank_cut(paint, c1, c2, *regata_skin);
        return paint.texture();
    });
}

void ChibiTextures::_paint_pattern(Paint& paint, std::string_view pattern, const engine::Color& c2) {
    float w = float(paint.width());
    float h = float(paint.height());
    if (pattern == "listras") {
        for (float y : {22.0f, 44.0f, 66.0f, 88.0f}) paint.rect(0.0f, y, w, 11.0f, c2);
    } else if (pattern == "verticais") {
        // Stripes start at 0, 16 and so on up to 112, each 8 wide, so the set ends with a gap at
        // 128.
        for (int i = 0; i < 8; ++i) paint.rect(float(i * 16), 0.0f, 8.0f, h, c2);
    } else if (pattern == "xadrez") {
        // Bars in both directions are half transparent, so crossings come out denser: with
        // ordinary blending, 1 - 0.45 * 0.45 is about 0.80 coverage.
        paint.alpha = 0.55f;
        for (float at : {0.0f, 32.0f, 64.0f, 96.0f}) {
            paint.rect(at, 0.0f, 14.0f, h, c2);
            paint.rect(0.0f, at, w, 14.0f, c2);
        }
        paint.alpha = 0.35f;
        // Centres the thin lines between the bars: the first gap runs from 14 to 32, and a line
        // from 22 to 24 has its middle at 23.
        for (float at : {22.0f, 54.0f, 86.0f, 118.0f}) {
            paint.rect(at, 0.0f, 2.0f, h, WHITE);
            paint.rect(0.0f, at, w, 2.0f, WHITE);
        }
        // alpha stays set on the Paint, and _paint_tank_cut may draw on the same one next, so it
        // must go back to full.
        paint.alpha = 1.0f;
    } else if (pattern == "terno") {
        // Two halves that meet at the front centre line (u 0 and 1).
        _paint_suit_half(paint, 0.0f, c2);
        _paint_suit_half(paint, float(SUIT_W), c2);
    } else {
        // "faixa", any id without a pattern of its own, and "liso", which is
        // only painted under a tank top's cut: one chest band.
        paint.rect(0.0f, 44.0f, w, 22.0f, c2);
    }
}

void ChibiTextures::_paint_suit_half(Paint& paint, float ox, const engine::Color& c2) {
    // Layers go from back to front: dark rim, white shirt front, tie, knot, buttons. The rim shows
    // because its triangle is 9 wider on either side at the top and 8 deeper than the white one.
    paint.polygon({{ox - 34.0f, 0.0f}, {ox, 62.0f}, {ox + 34.0f, 0.0f}}, BLACK.with_alpha(0.35f));
    paint.polygon({{ox - 25.0f, 0.0f}, {ox, 54.0f}, {ox + 25.0f, 0.0f}}, WHITE);
    paint.polygon({{ox - 4.0f, 6.0f}, {ox + 4.0f, 6.0f}, {ox + 6.0f, 46.0f}, {ox, 56.0f}, {ox - 6.0f, 46.0f}},
                  c2);
    paint.rect(ox - 6.0f, 0.0f, 12.0f, 7.0f, c2);
    paint.circle(ox, 74.0f, 3.5f, BUTTON);
    paint.circle(ox, 92.0f, 3.5f, BUTTON);
}

void ChibiTextures::_paint_tank_cut(Paint& paint, const engine::Color& c1, const engine::Color& c2,
                                    const engine::Color& skin) {
    // Centre and radii as shares of the canvas, u and rx of the width and ry of the height. On a
    // width of 128, the first arm hole is centred at 32 and reaches about 14.7 to either side. The
    // centres lie on the top edge, so the lower half of each ellipse is what cuts into the shirt.
    struct Opening {
        float u, rx, ry;
    };
    // Arm holes, the front neckline as two halves across the seam, the back neckline.
    static constexpr std::array<Opening, 5> OPENINGS{{{0.25f, 0.115f, 0.4f},
                                                      {0.75f, 0.115f, 0.4f},
                                                      {0.0f, 0.085f, 0.2f},
                                                      {1.0f, 0.085f, 0.2f},
                                                      {0.5f, 0.075f, 0.13f}}};
    float w = float(paint.width());
    float h = float(SHIRT_H);
    // Colours count as equal when they would share a cache key.
    engine::Color edge = ChibiMaterials::color_key(c1) == ChibiMaterials::color_key(c2) ? WHITE : c2;
    for (const Opening& o : OPENINGS) paint.ellipse(o.u * w, 0.0f, o.rx * w, o.ry * h, skin);
    // Proportional to the canvas but at least 3: a width of 128 gives 3.2, while 80 would give 2
    // and is raised to 3.
    float ring = std::max(3.0f, w / 40.0f);
    for (const Opening& o : OPENINGS) paint.ellipse_ring(o.u * w, 0.0f, o.rx * w, o.ry * h, ring, edge);
    // The hem band covers 93% to 97% of the height, leaving a strip of shirt below it.
    paint.rect(0.0f, 0.93f * h, w, 0.04f * h, edge);
}

// --- abs decal --------------------------------------------------------------------

glm::vec2 ChibiTextures::abs_canvas_point(float x, float y) {
    float r = ChibiTorso::_torso_r_low(y);
    // Turns a sideways distance into an angle around the torso. The clamp keeps asin in its domain
    // when x lies beyond the radius, where it would return NaN, and a zero radius falls back to
    // the front centre.
    float phi = r > 0.0f ? std::asin(std::clamp(x / r, -1.0f, 1.0f)) : 0.0f;
    // Canvas y runs down, so ABS_Y_BOTTOM maps to ABS_H and the top of the span to 0.
    return glm::vec2((phi - ABS_PHI0) / ABS_PHI_LEN * float(ABS_W),
                     (1.0f - (y - ABS_Y_BOTTOM) / ABS_Y_SPAN) * float(ABS_H));
}

std::shared_ptr<engine::Texture> ChibiTextures::_abs_texture(const engine::Color& skin) {
    std::string key = "abs|" + ChibiMaterials::color_key(skin);
    return cached_texture(key, [&] {
        Paint paint(ABS_W, ABS_H, 1);
        // Darkens a channel to 70% and snaps it to a whole byte: 0.8 gives 142.8, rounded to 143 /
        // 255.
        auto step = [](float v) { return std::round(v * 0.7f * 255.0f) / 255.0f; };
        engine::Color ink(step(skin.r), step(skin.g), step(skin.b), 0.75f);
        static constexpr float LINE = 6.0f;
        // Strokes are written for positive x and mirrored by s. Since they start at 0.015 or
        // 0.016, a small gap stays open along the middle.
        for (float s : {1.0f, -1.0f}) {
            auto stroke = [&](glm::vec2 a, glm::vec2 ctl, glm::vec2 b) {
                paint.stroke_quad(abs_canvas_point(a.x * s, a.y), abs_canvas_point(ctl.x * s, ctl.y),
                                  abs_canvas_point(b.x * s, b.y), LINE, ink);
            };
            stroke({0.015f, 0.705f}, {0.075f, 0.675f}, {0.14f, 0.715f});  // chest line
            stroke({0.016f, 0.63f}, {0.04f, 0.622f}, {0.058f, 0.632f});   // upper abs
            stroke({0.016f, 0.565f}, {0.04f, 0.557f}, {0.056f, 0.567f});  // lower abs
        }
        // Drawn once, outside the mirrored loop: it lies on x 0, and a second translucent pass
        // would darken it.
        paint.stroke({abs_canvas_point(0.0f, 0.69f), abs_canvas_point(0.0f, 0.52f)}, LINE, ink);
        return paint.texture();
    });
}

// --- football ----------------------------------------------------------------------

std::shared_ptr<engine::Texture> ChibiTextures::_ball_texture() {
    return cached_texture("ball", [] {
        Paint paint(128, 64, 2, WHITE);
        // The dots on x 0 and x 128 are the two halves of one dot across the seam.
        static constexpr std::array<glm::vec2, 13> DOTS{{{16, 10},
                                                         {48, 10},
                                                         {80, 10},
                                                         {112, 10},
                                                         {0, 32},
                                                         {32, 32},
                                                         {64, 32},
                                                         {96, 32},
                                                         {128, 32},
                                                         {16, 54},
                                                         {48, 54},
                                                         {80, 54},
                                                         {112, 54}}};
        // The middle row is shifted by 16, half the 32 spacing, so its dots fall between those
        // above and below.
        for (const glm::vec2& d : DOTS) paint.circle(d.x, d.y, 7.0f, Feel::INK);
        return paint.texture();
    });
}

std::shared_ptr<engine::Mesh> ChibiTextures::_ball_mesh() {
    return ChibiMesh::sphere_part(BALL_RADIUS, 24, 16);
}

std::shared_ptr<engine::Material> ChibiTextures::_ball_material() {
    // The first flag is the smooth filter, as in _shirt_material; it is off here, so the dots keep
    // crisp texels.
    return ChibiMaterials::_tex_material(_ball_texture(), false, true, false);
}

}  // namespace tarku
