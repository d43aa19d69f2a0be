#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/button_group.hpp"
#include "engine/ui/control.hpp"
#include "engine/ui/text_layout.hpp"

namespace engine {

// A push or toggle button with text and an optional icon. Activated by a
// left click released over it, or by Enter, Space or the pad's A while
// focused. Theme styleboxes "normal", "hover", "pressed", "hover_pressed",
// "disabled", "focus" (drawn over the others while focused); colours
// "font_color", "font_hover_color", "font_pressed_color",
// "font_hover_pressed_color", "font_focus_color", "font_disabled_color",
// "font_outline_color"; constants "h_separation" (icon to text),
// "outline_size"; font and font_size.
class Button : public Control {
public:
    enum class DrawMode { NORMAL, HOVER, PRESSED, HOVER_PRESSED, DISABLED };
    enum class Alignment { LEFT, CENTER, RIGHT };

    explicit Button(std::string name = "", std::string text = "");
    ~Button() override;
    std::string_view theme_class() const override { return "Button"; }

    const std::string& text() const { return _text; }
    void set_text(std::string text) { _text = std::move(text); }
    const std::shared_ptr<Texture>& icon() const { return _icon; }
    void set_icon(std::shared_ptr<Texture> icon) { _icon = std::move(icon); }
    Alignment alignment() const { return _alignment; }
    void set_alignment(Alignment a) { _alignment = a; }
    // Overlong text is cut with an ellipsis instead of widening the button.
    bool clip_text() const { return _clip_text; }
    void set_clip_text(bool on) { _clip_text = on; }
    // Overlong text breaks into lines at its blanks instead of widening the
    // button; the button grows taller instead.
    bool autowrap() const { return _autowrap; }
    void set_autowrap(bool on) { _autowrap = on; }
    void set_weight(int weight) { _weight = weight; }
    void set_font_size(int size) { add_theme_font_size_override("font_size", size); }

    bool toggle_mode() const { return _toggle_mode; }
    void set_toggle_mode(bool on) { _toggle_mode = on; }
    bool is_pressed() const { return _pressed; }
    // Toggle buttons only; emits `toggled` on a change.
    void set_pressed(bool pressed);
    // The same without any signal.
    void set_pressed_no_signal(bool pressed);
    bool disabled() const { return _disabled; }
    void set_disabled(bool disabled);
    const std::shared_ptr<ButtonGroup>& button_group() const { return _group; }
    void set_button_group(std::shared_ptr<ButtonGroup> group);

    // What a click does, from code.
    void press();
    DrawMode draw_mode() const;
    // Held down by the pointer or a key right now.
    bool is_held() const { return _held; }

    Signal<> pressed;
    Signal<bool> toggled;
    Signal<> button_down;
    Signal<> button_up;

    Font font() const;
    glm::vec2 get_minimum_size() const override;
    void gui_input(const InputEvent& event) override;
    void draw_self(DrawList& list) override;
    void hover_changed(bool hovered) override {}

    // The style drawn for a mode.
    std::shared_ptr<StyleBoxFlat> style_for(DrawMode mode) const;
    Color font_color_for(DrawMode mode) const;

private:
    void _activate();
    TextLine _shaped(float max_width) const;
    // The lines the text takes at `max_width`: one unless wrapping.
    std::vector<TextLine> _lines(float max_width) const;
    float _text_room(float width) const;

    std::string _text;
    std::shared_ptr<Texture> _icon;
    Alignment _alignment = Alignment::CENTER;
    bool _clip_text = false;
    bool _autowrap = false;
    std::optional<int> _weight;
    bool _toggle_mode = false;
    bool _pressed = false;
    bool _disabled = false;
    bool _held = false;
    std::shared_ptr<ButtonGroup> _group;
};

}  // namespace engine
