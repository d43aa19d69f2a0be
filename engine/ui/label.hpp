#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/ui/control.hpp"
#include "engine/ui/text_layout.hpp"

namespace engine {

// Plain text (never markup). Theme: font, font_size, colours "font_color",
// "font_outline_color", "font_shadow_color", constants "outline_size",
// "shadow_offset_x", "shadow_offset_y", "line_spacing". The setters below are
// overrides for one label.
class Label : public Control {
public:
    enum class HorizontalAlignment { LEFT, CENTER, RIGHT };
    enum class VerticalAlignment { TOP, CENTER, BOTTOM };
    enum class Overrun { NONE, CLIP, ELLIPSIS };
    using Wrap = TextLayout::Wrap;

    explicit Label(std::string name = "", std::string text = "");
    std::string_view theme_class() const override { return "Label"; }

    const std::string& text() const { return _text; }
    void set_text(std::string text) { _text = std::move(text); }
    bool uppercase() const { return _uppercase; }
    void set_uppercase(bool on) { _uppercase = on; }
    HorizontalAlignment horizontal_alignment() const { return _halign; }
    void set_horizontal_alignment(HorizontalAlignment a) { _halign = a; }
    VerticalAlignment vertical_alignment() const { return _valign; }
    void set_vertical_alignment(VerticalAlignment a) { _valign = a; }
    Wrap autowrap() const { return _wrap; }
    void set_autowrap(Wrap mode) { _wrap = mode; }
    Overrun text_overrun() const { return _overrun; }
    void set_text_overrun(Overrun o) { _overrun = o; }

    // The theme's font at this weight (the font file stays the theme's).
    void set_weight(int weight) { _weight = weight; }
    void set_font_size(int size) { add_theme_font_size_override("font_size", size); }
    void set_font_color(const Color& c) { add_theme_color_override("font_color", c); }
    void set_outline(int size, const Color& c);
    void set_shadow(const Color& c, glm::vec2 offset);

    Font font() const;
    int font_size() const { return get_theme_font_size("font_size"); }
    // The lines as they are drawn at the current width.
    std::vector<std::string> shown_lines();
    int line_count();

    glm::vec2 get_minimum_size() const override;
    void draw_self(DrawList& list) override;

private:
    const std::vector<TextLine>& _layout(float width) const;
    float _line_step() const;

    std::string _text;
    bool _uppercase = false;
    HorizontalAlignment _halign = HorizontalAlignment::LEFT;
    VerticalAlignment _valign = VerticalAlignment::TOP;
    Wrap _wrap = Wrap::OFF;
    Overrun _overrun = Overrun::NONE;
    std::optional<int> _weight;
    mutable TextLayout _cache;
};

}  // namespace engine
