/*
 * Records 2D drawing calls as a flat list of commands, in the order they are to be drawn. Shapes
 * reduce to a few primitives: rectangles and circles become boxes, arcs and lines become
 * triangles, and a string is shaped and then recorded as one textured quad per glyph. The current
 * transform and modulate are baked into a command when it is recorded, so they must be set before
 * the call they should affect.
 */
#include "engine/ui/draw_list.hpp"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>

#include "engine/resource/font_atlas.hpp"
#include "engine/resource/font_cache.hpp"

namespace engine {

// The reference points into the command vector, so it holds only until the next _add may
// reallocate; callers finish filling one command before starting another.
DrawCommand& DrawList::_add(DrawCommand::Kind kind) {
    DrawCommand& c = _commands.emplace_back();
    c.kind = kind;
    c.transform = _transform;
    return c;
}

void DrawList::rect(const Rect2& r, const Color& color, bool filled, float width) {
    if (filled) {
        box(r, color, glm::vec4(0.0f));
        return;
    }
    // An outline is a box with equal borders on the four sides and its fill switched off.
    box(r, Color(0, 0, 0, 0), glm::vec4(0.0f), glm::vec4(width), color, false);
}

void DrawList::box(const Rect2& r, const Color& fill, const glm::vec4& radii, const glm::vec4& borders,
                   const Color& border, bool filled) {
    if (r.empty()) return;
    DrawCommand& c = _add(DrawCommand::Kind::BOX);
    c.rect = r;
    c.color = _tint(fill);
    c.border_color = _tint(border);
    c.radii = radii;
    c.borders = borders;
    c.filled = filled;
}

void DrawList::shadow(const Rect2& r, const Color& color, const glm::vec4& radii, float softness) {
    // The alpha tested here is the caller's, before modulate is applied.
    if (r.empty() || color.a <= 0.0f) return;
    DrawCommand& c = _add(DrawCommand::Kind::BOX);
    // The blur spreads `softness` beyond the box, so the quad is grown by it.
    c.rect = r.grow(softness);
    c.color = _tint(color);
    // Radii grow with the quad so the corners stay concentric: a radius of 6 with softness 4
    // becomes 10.
    c.radii = radii + glm::vec4(softness);
    c.softness = softness;
}

void DrawList::circle(glm::vec2 center, float radius, const Color& color) {
    if (radius <= 0.0f) return;
    // A square whose corner radius is half its side: centre (50, 50) and radius 10 give a 20 by 20
    // box at (40, 40).
    box(Rect2(center - glm::vec2(radius), glm::vec2(radius * 2.0f)), color, glm::vec4(radius));
}

void DrawList::arc(glm::vec2 center, float radius, float from, float to, int segments, const Color& color,
                   float width) {
    // Rejecting zero segments also protects the divisions below.
    if (segments < 1 || width <= 0.0f) return;
    std::vector<glm::vec2> tris;
    tris.reserve(size_t(segments) * 6);
    // A stroke wider than the diameter closes the hole: radius 4 and width 10 give inner 0 and
    // outer 9, a pie slice.
    float inner = std::max(0.0f, radius - width * 0.5f);
    float outer = radius + width * 0.5f;
    auto at = [&](float angle, float r) { return center + glm::vec2(std::cos(angle), std::sin(angle)) * r; };
    for (int i = 0; i < segments; ++i) {
        // Angles come from the index, not a running sum, so a piece ends exactly where the next
        // begins and no cracks open.
        float a0 = from + (to - from) * float(i) / float(segments);
        float a1 = from + (to - from) * float(i + 1) / float(segments);
        glm::vec2 p0 = at(a0, inner), p1 = at(a0, outer), p2 = at(a1, outer), p3 = at(a1, inner);
        tris.insert(tris.end(), {p0, p1, p2, p0, p2, p3});
    }
    polygon(tris, color);
}

void DrawList::line(glm::vec2 a, glm::vec2 b, const Color& color, float width) {
    glm::vec2 d = b - a;
    float length = std::sqrt(d.x * d.x + d.y * d.y);
    // Coinciding end points have no direction, and would divide by zero below.
    if (length <= 0.0f || width <= 0.0f) return;
    // The normal scaled to half the width: from (0, 0) to (10, 0) with width 2 it is (0, 1), so
    // the strip spans y from -1 to 1.
    glm::vec2 n = glm::vec2(-d.y, d.x) / length * (width * 0.5f);
    polygon({a + n, b + n, b - n, a + n, b - n, a - n}, color);
}

void DrawList::polygon(const std::vector<glm::vec2>& triangles, const Color& color) {
    if (triangles.size() < 3) return;
    DrawCommand& c = _add(DrawCommand::Kind::TRIANGLES);
    c.points = triangles;
    // Drops a trailing incomplete triangle: 8 points keep 6.
    c.points.resize(triangles.size() - triangles.size() % 3);
    c.color = _tint(color);
}

void DrawList::texture(const std::shared_ptr<Texture>& tex, const Rect2& r, const Color& color, glm::vec2 uv0,
                       glm::vec2 uv1) {
    if (!tex || r.empty()) return;
    DrawCommand& c = _add(DrawCommand::Kind::TEXTURE);
    c.texture = tex;
    c.rect = r;
    c.color = _tint(color);
    c.uv0 = uv0;
    c.uv1 = uv1;
}

void DrawList::glyphs(const TextLine& line, glm::vec2 baseline, const Color& color, int outline) {
    if (color.a <= 0.0f) return;
    if (_pixel_scale != 1.0f) return _scaled_glyphs(line, baseline, color, outline);
    FontAtlas& atlas = FontAtlas::get();
    // Whole-pixel baselines keep the rasters crisp.
    glm::vec2 origin(std::round(baseline.x), std::round(baseline.y));
    for (const ShapedGlyph& g : line.glyphs) {
        const AtlasGlyph& a = atlas.glyph(g.face, g.glyph, outline);
        if (a.page < 0) continue;
        // Pen positions are rounded apart from the baseline, so letter spacing does not change
        // with where the line sits.
        glm::vec2 at = origin + glm::vec2(std::round(g.x), std::round(g.y)) + a.offset;
        DrawCommand& c = _add(DrawCommand::Kind::TEXTURE);
        c.texture = atlas.page(a.page);
        c.rect = Rect2(at, a.size);
        c.uv0 = a.uv0;
        c.uv1 = a.uv1;
        c.color = _tint(color);
        c.glyph = true;
    }
}

// The same glyphs from faces of the scaled pixel size, placed in drawable
// pixels and recorded back in units. The pen positions keep the unscaled
// shaping, so the text takes exactly the room its layout gave it.
void DrawList::_scaled_glyphs(const TextLine& line, glm::vec2 baseline, const Color& color, int outline) {
    FontAtlas& atlas = FontAtlas::get();
    const float s = _pixel_scale;
    // A requested outline never vanishes at small scales: 1 at scale 0.4 rounds to 0 and is raised
    // to 1.
    const int grown = outline > 0 ? std::max(1, int(std::lround(float(outline) * s))) : 0;
    // Whole drawable pixels for the baseline; where the transform only moves,
    // snapped where it lands on the screen.
    bool moves_only = _transform[0][0] == 1.0f && _transform[1][1] == 1.0f && _transform[0][1] == 0.0f &&
                      _transform[1][0] == 0.0f;
    glm::vec2 origin = glm::round(baseline * s);
    if (moves_only) {
        glm::vec2 shift = glm::vec2(_transform[2]) * s;
        // Rounds the final screen position, then takes the shift back out because the transform
        // adds it again. With scale 1.25, baseline 10 and translation 3, 12.5 + 3.75 rounds to 16
        // and 12.25 is kept.
        origin = glm::round(baseline * s + shift) - shift;
    }
    const FontFace* unscaled = nullptr;
    FontFace* scaled = nullptr;
    for (const ShapedGlyph& g : line.glyphs) {
        if (!g.face) continue;
        // Looks the scaled face up only when the face changes along the line; if that yields null,
        // glyphs are skipped until the next change.
        if (g.face != unscaled) {
            unscaled = g.face;
            int size = std::max(1, int(std::lround(float(g.face->size()) * s)));
            scaled = FontCache::get().face(g.face->path(), g.face->weight(), size);
        }
        if (!scaled) continue;
        const AtlasGlyph& a = atlas.glyph(scaled, g.glyph, grown);
        if (a.page < 0) continue;
        glm::vec2 at = origin + glm::round(glm::vec2(g.x, g.y) * s) + a.offset;
        DrawCommand& c = _add(DrawCommand::Kind::TEXTURE);
        c.texture = atlas.page(a.page);
        // Back from drawable pixels to units: at scale 2 a 20 by 24 raster is recorded as 10 by
        // 12. The setter keeps the scale above zero.
        c.rect = Rect2(at / s, a.size / s);
        c.uv0 = a.uv0;
        c.uv1 = a.uv1;
        c.color = _tint(color);
        c.glyph = true;
    }
}

void DrawList::viewport_texture(const SubViewport* viewport, const Rect2& r, const Color& color) {
    if (!viewport) return;
    DrawCommand& c = _add(DrawCommand::Kind::TEXTURE);
    // A bare pointer, unlike the shared texture: the view must outlive the recorded command.
    c.viewport = viewport;
    c.rect = r;
    c.color = _tint(color);
}

// An outline size is the full width of the stroke laid over the letter's
// contour, so half of it shows outside the letter.
int DrawList::outline_radius(int outline_size) {
    // Halves rounding up: 1 gives 1, 3 gives 2, 4 gives 2.
    return outline_size <= 0 ? 0 : std::max(1, (outline_size + 1) / 2);
}

void DrawList::text(const TextLine& line, int size, glm::vec2 baseline, const TextStyle& style) {
    int radius = outline_radius(style.outline_size);
    // The shadow uses the outline's radius too, so it matches the silhouette of the outlined
    // letters.
    if (style.shadow_color.a > 0.0f) glyphs(line, baseline + style.shadow_offset, style.shadow_color, radius);
    if (radius > 0) glyphs(line, baseline, style.outline_color, radius);
    glyphs(line, baseline, style.color, 0);
}

void DrawList::string(const Font& font, int size, glm::vec2 baseline, std::string_view utf8,
                      const TextStyle& style) {
    text(font.shape(utf8, size), size, baseline, style);
}

void DrawList::push_clip(const Rect2& r) {
    // The clip rectangle is in the space of the transform current now. The list does not track
    // nesting, so callers must pair each push with a pop.
    DrawCommand& c = _add(DrawCommand::Kind::CLIP_PUSH);
    c.rect = r;
}

void DrawList::pop_clip() {
    _add(DrawCommand::Kind::CLIP_POP);
}

}  // namespace engine
