#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/math/color.hpp"
#include "engine/resource/font.hpp"
#include "engine/resource/texture.hpp"
#include "engine/ui/rect2.hpp"

namespace engine {

class SubViewport;

// One thing to draw, in the local space of the control that drew it; the
// transform takes it to viewport pixels. Colours are sRGB with the inherited
// modulate already applied.
struct DrawCommand {
    enum class Kind {
        BOX,        // rounded rectangle by a distance function: fill, per-side border, soft shadow
        TEXTURE,    // a textured quad (images and glyphs)
        TRIANGLES,  // flat-coloured triangles (arcs, lines, polygons)
        CLIP_PUSH,  // intersect the scissor with `rect` (its transformed bounds)
        CLIP_POP,
    };
    Kind kind = Kind::BOX;
    glm::mat3 transform{1.0f};
    Rect2 rect;
    Color color;
    Color border_color;
    glm::vec4 radii{0.0f};    // top-left, top-right, bottom-right, bottom-left
    glm::vec4 borders{0.0f};  // left, top, right, bottom
    float softness = 0.0f;    // blur width of a shadow box, 0 for a crisp edge
    bool filled = true;
    std::shared_ptr<Texture> texture;
    glm::vec2 uv0{0.0f};
    glm::vec2 uv1{1.0f};
    std::vector<glm::vec2> points;  // TRIANGLES, three per triangle
    bool glyph = false;             // TEXTURE from the glyph atlas (alpha-only)
    // TEXTURE from what the renderer last drew of this view (in place of `texture`).
    const SubViewport* viewport = nullptr;
};

// The frame's 2D drawing, recorded by controls in draw order and consumed by
// the canvas renderer. Works with no GL, so tests can read what was drawn.
class DrawList {
public:
    // Text placement shared by labels and custom drawing.
    struct TextStyle {
        Color color{1.0f, 1.0f, 1.0f, 1.0f};
        int outline_size = 0;
        Color outline_color{0.0f, 0.0f, 0.0f, 1.0f};
        Color shadow_color{0.0f, 0.0f, 0.0f, 0.0f};
        glm::vec2 shadow_offset{0.0f};
    };

    void clear() { _commands.clear(); }
    const std::vector<DrawCommand>& commands() const { return _commands; }

    // Transform and modulate applied to what follows.
    void set_transform(const glm::mat3& t) { _transform = t; }
    const glm::mat3& transform() const { return _transform; }
    void set_modulate(const Color& m) { _modulate = m; }
    const Color& modulate() const { return _modulate; }
    // Drawable pixels per unit of what is recorded: glyphs are rasterised at
    // their size times this, so scaled text stays sharp instead of stretched.
    void set_pixel_scale(float scale) { _pixel_scale = scale > 0.0f ? scale : 1.0f; }
    float pixel_scale() const { return _pixel_scale; }

    void rect(const Rect2& r, const Color& color, bool filled = true, float width = 1.0f);
    void box(const Rect2& r, const Color& fill, const glm::vec4& radii,
             const glm::vec4& borders = glm::vec4(0.0f), const Color& border = Color(0, 0, 0, 0),
             bool filled = true);
    void shadow(const Rect2& r, const Color& color, const glm::vec4& radii, float softness);
    void circle(glm::vec2 center, float radius, const Color& color);
    // An arc of `width` pixels from angle `from` to `to` (radians, clockwise
    // on screen since +y is down), with `segments` straight pieces.
    void arc(glm::vec2 center, float radius, float from, float to, int segments, const Color& color,
             float width = 1.0f);
    void line(glm::vec2 a, glm::vec2 b, const Color& color, float width = 1.0f);
    void polygon(const std::vector<glm::vec2>& triangles, const Color& color);
    void texture(const std::shared_ptr<Texture>& texture, const Rect2& r,
                 const Color& color = Color(1, 1, 1, 1), glm::vec2 uv0 = glm::vec2(0.0f),
                 glm::vec2 uv1 = glm::vec2(1.0f));
    // The picture of a sub-viewport stretched over `r` (nothing until the
    // renderer has drawn the view once).
    void viewport_texture(const SubViewport* viewport, const Rect2& r, const Color& color = Color(1, 1, 1, 1));
    // A shaped line with its baseline starting at `baseline`: shadow, then
    // outline, then the letters.
    void text(const TextLine& line, int size, glm::vec2 baseline, const TextStyle& style);
    static int outline_radius(int outline_size);
    // One pass of a line's glyphs: the letters, or with `outline` > 0 their
    // shapes grown by that many pixels.
    void glyphs(const TextLine& line, glm::vec2 baseline, const Color& color, int outline = 0);
    // Shapes and draws one line of UTF-8 text.
    void string(const Font& font, int size, glm::vec2 baseline, std::string_view text,
                const TextStyle& style);

    void push_clip(const Rect2& r);
    void pop_clip();

private:
    DrawCommand& _add(DrawCommand::Kind kind);
    void _scaled_glyphs(const TextLine& line, glm::vec2 baseline, const Color& color, int outline);
    Color _tint(const Color& c) const { return c * _modulate; }

    std::vector<DrawCommand> _commands;
    glm::mat3 _transform{1.0f};
    Color _modulate{1.0f, 1.0f, 1.0f, 1.0f};
    float _pixel_scale = 1.0f;
};

}  // namespace engine
