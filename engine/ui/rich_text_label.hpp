#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/control.hpp"
#include "engine/ui/text_layout.hpp"

namespace engine {

// Text with colour spans: "[color=#rrggbb]…[/color]" (also "#rrggbbaa",
// "#rgb", or the hex without '#'), "[b]…[/b]" for the bold weight, and
// "[lb]" / "[rb]" for literal brackets. Anything else in brackets shows as
// written. Outside text must pass through `escape` first, so a player's name
// never becomes markup. Theme: font, "normal_font_size", colours
// "default_color", "font_outline_color", "font_shadow_color", constants
// "outline_size", "shadow_offset_x", "shadow_offset_y", "line_separation".
class RichTextLabel : public Control {
public:
    enum class HorizontalAlignment { LEFT, CENTER, RIGHT };
    using Wrap = TextLayout::Wrap;
    static constexpr int BOLD_WEIGHT = 700;

    struct Span {
        std::u32string text;
        std::optional<Color> color;  // none: the default colour
        bool bold = false;
    };

    explicit RichTextLabel(std::string name = "", std::string markup = "");
    std::string_view theme_class() const override { return "RichTextLabel"; }

    // Makes plain text safe to put inside markup.
    static std::string escape(std::string_view plain);
    static std::vector<Span> parse(std::string_view markup);

    const std::string& text() const { return _markup; }
    void set_text(std::string markup);
    // The text without its markup.
    std::string parsed_text() const;
    const std::vector<Span>& spans() const { return _spans; }

    // The minimum height (and without wrapping, the width) follows the content.
    bool fit_content() const { return _fit_content; }
    void set_fit_content(bool on) { _fit_content = on; }
    Wrap autowrap() const { return _wrap; }
    void set_autowrap(Wrap mode) { _wrap = mode; }
    HorizontalAlignment horizontal_alignment() const { return _halign; }
    void set_horizontal_alignment(HorizontalAlignment a) { _halign = a; }
    void set_weight(int weight) { _weight = weight; }
    void set_font_size(int size) { add_theme_font_size_override("normal_font_size", size); }
    void set_outline(int size, const Color& c);

    int line_count();
    glm::vec2 content_size();

    glm::vec2 get_minimum_size() const override;
    void draw_self(DrawList& list) override;

private:
    struct Piece {
        TextLine shaped;
        float x = 0.0f;
        size_t span = 0;
    };
    struct Line {
        std::vector<Piece> pieces;
        float width = 0.0f;
    };
    const std::vector<Line>& _layout(float width) const;
    Font _font(bool bold) const;
    int _size() const { return get_theme_font_size("normal_font_size"); }
    float _line_step() const;

    std::string _markup;
    std::vector<Span> _spans;
    bool _fit_content = false;
    Wrap _wrap = Wrap::WORD;
    HorizontalAlignment _halign = HorizontalAlignment::LEFT;
    std::optional<int> _weight;

    mutable std::vector<Line> _lines;
    mutable float _laid_width = -1.0f;
    mutable Font _laid_font;
    mutable int _laid_size = -1;
    mutable bool _dirty = true;
};

}  // namespace engine
