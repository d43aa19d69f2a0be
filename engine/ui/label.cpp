/*
 * Measures and draws text that TextLayout has broken into lines. _layout hands the current font,
 * text and wrapping settings to the cache, and the minimum size, the line queries and the drawing
 * all read their lines through it. Line positions come from _line_step, which includes the theme's
 * line spacing.
 */
#include "engine/ui/label.hpp"

#include <algorithm>
#include <cmath>

#include "engine/resource/font_utf8.hpp"

namespace engine {

Label::Label(std::string name, std::string text) : Control(std::move(name)), _text(std::move(text)) {
    set_mouse_filter(MouseFilter::IGNORE);
}

void Label::set_outline(int size, const Color& c) {
    add_theme_constant_override("outline_size", size);
    add_theme_color_override("font_outline_color", c);
}

void Label::set_shadow(const Color& c, glm::vec2 offset) {
    add_theme_color_override("font_shadow_color", c);
    // The theme constants are integers, so a fractional offset is cut towards zero: 2.7 becomes 2.
    add_theme_constant_override("shadow_offset_x", int(offset.x));
    add_theme_constant_override("shadow_offset_y", int(offset.y));
}

Font Label::font() const {
    Font f = get_theme_font("font");
    return _weight ? f.with_weight(*_weight) : f;
}

// The result refers to data held by _cache, which is mutable so that const methods such as
// get_minimum_size can lay text out.
const std::vector<TextLine>& Label::_layout(float width) const {
    return _cache.lines(font(), font_size(), _text, _uppercase, _wrap, _overrun == Overrun::ELLIPSIS, width);
}

float Label::_line_step() const {
    return font().line_height(font_size()) + float(get_theme_constant("line_spacing"));
}

glm::vec2 Label::get_minimum_size() const {
    // A wrapping label wraps at the width it was given; before any layout,
    // at its custom minimum width, else on one line.
    float width =
        size().x > 0.0f ? size().x : (custom_minimum_size().x > 0.0f ? custom_minimum_size().x : 1e9f);
    const std::vector<TextLine>& lines = _layout(width);
    float widest = 0.0f;
    for (const TextLine& l : lines) widest = std::max(widest, l.width);
    // Empty text still counts as one line, so the label keeps its height when its text is cleared.
    size_t count = std::max<size_t>(1, lines.size());
    // Spacing belongs between lines only, so the last one is taken off: three lines at a step of
    // 24 with a spacing of 4 need 72 - 4 = 68.
    float height = float(count) * _line_step() - float(get_theme_constant("line_spacing"));
    // A label that wraps, clips or shortens its text can be made narrower than the text, so it
    // asks for no width of its own.
    bool fixed_width = _wrap != Wrap::OFF || _overrun != Overrun::NONE;
    return glm::vec2(fixed_width ? 0.0f : std::ceil(widest), std::ceil(height));
}

std::vector<std::string> Label::shown_lines() {
    // Called for its effect on _cache: line_texts() below must be read after the layout for the
    // current width.
    _layout(size().x);
    std::vector<std::string> out;
    for (const std::u32string& l : _cache.line_texts()) out.push_back(u32_to_utf8(l));
    return out;
}

int Label::line_count() {
    return int(_layout(size().x).size());
}

void Label::draw_self(DrawList& list) {
    const std::vector<TextLine>& lines = _layout(size().x);
    // Leaves before push_clip, so the push and pop further down stay paired.
    if (lines.empty()) return;
    Font f = font();
    int fsize = font_size();
    float step = _line_step();
    float total = float(lines.size()) * step - float(get_theme_constant("line_spacing"));
    float y = 0.0f;
    // Text taller than the label gives a negative y here and spills out evenly above and below.
    if (_valign == VerticalAlignment::CENTER)
        y = std::floor((size().y - total) * 0.5f);
    else if (_valign == VerticalAlignment::BOTTOM)
        y = size().y - total;

    DrawList::TextStyle style;
    style.color = get_theme_color("font_color");
    style.outline_size = get_theme_constant("outline_size");
    style.outline_color = get_theme_color("font_outline_color");
    style.shadow_color = get_theme_color("font_shadow_color");
    style.shadow_offset =
        glm::vec2(float(get_theme_constant("shadow_offset_x")), float(get_theme_constant("shadow_offset_y")));

    bool clip = _overrun == Overrun::CLIP;
    if (clip) list.push_clip(Rect2(glm::vec2(0.0f), size()));
    // Shadows, then outlines, then letters over all lines, so no line's
    // outline covers the letters of the line above.
    auto pass = [&](int which) {
        for (size_t i = 0; i < lines.size(); ++i) {
            float x = 0.0f;
            if (_halign == HorizontalAlignment::CENTER)
                x = std::floor((size().x - lines[i].width) * 0.5f);
            else if (_halign == HorizontalAlignment::RIGHT)
                x = size().x - lines[i].width;
            // Glyphs are placed by their baseline, so the ascent is added to the top of the line.
            glm::vec2 baseline(x, y + float(i) * step + f.ascent(fsize));
            int radius = DrawList::outline_radius(style.outline_size);
            // The shadow takes the outline's radius too, so it is as thick as the outlined letters
            // that cast it.
            if (which == 0 && style.shadow_color.a > 0.0f)
                list.glyphs(lines[i], baseline + style.shadow_offset, style.shadow_color, radius);
            if (which == 1 && radius > 0) list.glyphs(lines[i], baseline, style.outline_color, radius);
            if (which == 2) list.glyphs(lines[i], baseline, style.color, 0);
        }
    };
    pass(0);
    pass(1);
    pass(2);
    if (clip) list.pop_clip();
}

}  // namespace engine
