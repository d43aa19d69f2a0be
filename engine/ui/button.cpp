/*
 * Turns pointer, key and pad input into button signals, and measures and draws the button from its
 * theme styles. Clicks, keys and press() all meet in _activate, which settles the toggle state
 * through set_pressed before it emits the group's `pressed` and then the button's own. `_held`
 * follows the left mouse button between press and release and is separate from `_pressed`, the
 * lasting toggle state. Measuring and drawing share style_for and the line-shaping helpers.
 */
#include "engine/ui/button.hpp"

#include <algorithm>
#include <cmath>

#include <SDL2/SDL_scancode.h>

#include "engine/input/input_codes.hpp"
#include "engine/resource/font_utf8.hpp"

namespace engine {

Button::Button(std::string name, std::string text) : Control(std::move(name)), _text(std::move(text)) {
    set_focus_mode(FocusMode::ALL);
}

Button::~Button() {
    // The group is shared and may outlive this button, so the button takes its entry out.
    if (_group) _group->_leave(this);
}

void Button::set_button_group(std::shared_ptr<ButtonGroup> group) {
    // Leaves first, while `_group` still points at the old group. Setting the same group again
    // moves this button to the end of its list.
    if (_group) _group->_leave(this);
    _group = std::move(group);
    if (_group) {
        _group->_join(this);
        // Exclusive choice works on the toggle state, so joining turns toggle mode on; passing
        // null later does not turn it off.
        _toggle_mode = true;
    }
}

// Switching the others off calls back into this method with `on` false, which never walks the
// group, so the recursion stops one level down. `_pressed` is set before that, so listeners to the
// others' `toggled` already see the new choice, and this button emits its own signal last.
void Button::set_pressed(bool on) {
    if (!_toggle_mode || _pressed == on) return;
    _pressed = on;
    if (on && _group)
        for (Button* other : _group->buttons())
            if (other != this) other->set_pressed(false);
    toggled.emit(on);
}

// Leaves the group's other buttons as they are, so keeping at most one pressed is up to the caller
// here.
void Button::set_pressed_no_signal(bool on) {
    if (!_toggle_mode) return;
    _pressed = on;
}

void Button::set_disabled(bool disabled) {
    _disabled = disabled;
    // Drops a press in progress, so its release does not count as a click even if the button is
    // enabled again by then.
    if (disabled) _held = false;
}

void Button::press() {
    if (!_disabled) _activate();
}

// In a group without allow_unpress, activating the pressed button changes nothing and emits no
// `toggled`, yet both `pressed` signals still fire.
void Button::_activate() {
    if (_toggle_mode) {
        if (!_pressed)
            set_pressed(true);
        else if (!_group || _group->allow_unpress())
            set_pressed(false);
    }
    if (_group) _group->pressed.emit(this);
    pressed.emit();
}

// Disabled wins over every other state. A held button looks pressed only while the pointer is over
// it, matching the rule that a release elsewhere does not activate it.
Button::DrawMode Button::draw_mode() const {
    if (_disabled) return DrawMode::DISABLED;
    bool hovered = is_hovered();
    if (_held && hovered) return DrawMode::PRESSED;
    if (_pressed) return hovered ? DrawMode::HOVER_PRESSED : DrawMode::PRESSED;
    return hovered ? DrawMode::HOVER : DrawMode::NORMAL;
}

std::shared_ptr<StyleBoxFlat> Button::style_for(DrawMode mode) const {
    switch (mode) {
        case DrawMode::NORMAL:
            return get_theme_stylebox("normal");
        case DrawMode::HOVER:
            return get_theme_stylebox("hover");
        case DrawMode::PRESSED:
            return get_theme_stylebox("pressed");
        case DrawMode::HOVER_PRESSED:
            return get_theme_stylebox("hover_pressed");
        case DrawMode::DISABLED:
            return get_theme_stylebox("disabled");
    }
    return get_theme_stylebox("normal");
}

Color Button::font_color_for(DrawMode mode) const {
    switch (mode) {
        case DrawMode::HOVER:
            return get_theme_color("font_hover_color");
        case DrawMode::PRESSED:
            return get_theme_color("font_pressed_color");
        case DrawMode::HOVER_PRESSED:
            return get_theme_color("font_hover_pressed_color");
        case DrawMode::DISABLED:
            return get_theme_color("font_disabled_color");
        case DrawMode::NORMAL:
            break;
    }
    // Only NORMAL breaks out of the switch, so focus recolours the text only when no other state
    // claims it.
    return has_focus() ? get_theme_color("font_focus_color") : get_theme_color("font_color");
}

Font Button::font() const {
    Font f = get_theme_font("font");
    return _weight ? f.with_weight(*_weight) : f;
}

// `max_width` matters only when clipping; otherwise the whole text becomes one line, however wide.
TextLine Button::_shaped(float max_width) const {
    std::u32string text = utf8_to_u32(_text);
    Font f = font();
    int size = get_theme_font_size("font_size");
    if (_clip_text) text = f.ellipsize(text, size, std::max(0.0f, max_width));
    return f.shape(std::u32string_view(text), size);
}

std::vector<TextLine> Button::_lines(float max_width) const {
    // Wrapped lines bypass _shaped, so autowrap takes precedence over clipping.
    if (!_autowrap) return {_shaped(max_width)};
    Font f = font();
    int size = get_theme_font_size("font_size");
    std::vector<TextLine> out;
    for (const std::u32string& line : f.wrap(utf8_to_u32(_text), size, std::max(1.0f, max_width)))
        out.push_back(f.shape(std::u32string_view(line), size));
    return out;
}

// The width left for the text in a button `width` wide.
float Button::_text_room(float width) const {
    glm::vec4 margins = style_for(draw_mode())->content_margin;
    float icon = _icon ? float(_icon->width()) + float(get_theme_constant("h_separation")) : 0.0f;
    return width - margins.x - margins.z - icon;
}

glm::vec2 Button::get_minimum_size() const {
    // The largest of the state styles, so a button keeps its size whatever
    // state it shows.
    glm::vec2 frame(0.0f);
    glm::vec4 margins(0.0f);
    for (DrawMode m :
         {DrawMode::NORMAL, DrawMode::HOVER, DrawMode::PRESSED, DrawMode::HOVER_PRESSED, DrawMode::DISABLED})
        margins = glm::max(margins, style_for(m)->content_margin);
    // Each side's maximum was taken on its own, so the sides may come from different styles; x and
    // z are the horizontal pair, y and w the vertical.
    frame = glm::vec2(margins.x + margins.z, margins.y + margins.w);
    Font f = font();
    int size = get_theme_font_size("font_size");
    glm::vec2 content(0.0f);
    if (!_text.empty()) {
        // Clipped or wrapped text claims no width, which lets a layout make the button narrower
        // than its text.
        content.x = _clip_text || _autowrap ? 0.0f : std::ceil(_shaped(1e9f).width);
        // A wrapping button takes the lines its present width gives.
        size_t lines = _autowrap && this->size().x > 0.0f ? _lines(_text_room(this->size().x)).size() : 1;
        // The height follows from the width already laid out, not the one about to be given; at
        // width 0 a wrapping button counts as one line.
        content.y = std::ceil(f.line_height(size) * float(std::max<size_t>(1, lines)));
    }
    if (_icon) {
        content.x +=
            float(_icon->width()) + (_text.empty() ? 0.0f : float(get_theme_constant("h_separation")));
        content.y = std::max(content.y, float(_icon->height()));
    }
    return frame + content;
}

void Button::gui_input(const InputEvent& e) {
    if (_disabled) return;
    using K = InputEvent::Kind;
    // `_held` ties a release to its press: a release without one emits nothing but is still
    // accepted. button_up fires wherever the held button is let go, while activation needs the
    // pointer over it.
    if (e.kind == K::MOUSE_BUTTON && e.mouse_button == MOUSE_LEFT) {
        if (e.pressed) {
            _held = true;
            button_down.emit();
        } else if (_held) {
            _held = false;
            button_up.emit();
            if (has_point(e.position)) _activate();
        }
        accept_event();
        return;
    }
    // Skipping repeats keeps a key held down from toggling again and again. Keys and the pad
    // activate on the press, with no hold, button_down or button_up.
    bool accept_key = e.kind == K::KEY && e.pressed && !e.repeat &&
                      (e.scancode == SDL_SCANCODE_RETURN || e.scancode == SDL_SCANCODE_KP_ENTER ||
                       e.scancode == SDL_SCANCODE_SPACE);
    bool accept_pad = e.kind == K::PAD_BUTTON && e.pressed && e.pad_button == PAD_A;
    if (accept_key || accept_pad) {
        _activate();
        accept_event();
    }
}

void Button::draw_self(DrawList& list) {
    DrawMode mode = draw_mode();
    Rect2 area(glm::vec2(0.0f), size());
    std::shared_ptr<StyleBoxFlat> style = style_for(mode);
    style->draw(list, area);
    Rect2 content = style->content_rect(area);

    float icon_width = _icon ? float(_icon->width()) : 0.0f;
    float gap = _icon && !_text.empty() ? float(get_theme_constant("h_separation")) : 0.0f;
    std::vector<TextLine> lines;
    if (!_text.empty()) lines = _lines(content.size.x - icon_width - gap);
    float text_width = 0.0f;
    for (const TextLine& l : lines) text_width = std::max(text_width, l.width);
    // Icon, gap and text are aligned as one block: 16 + 4 + 60 centred in a content width of 100
    // starts 10 in.
    float total = icon_width + gap + text_width;
    float x = content.position.x;
    if (_alignment == Alignment::CENTER)
        x += std::floor((content.size.x - total) * 0.5f);
    else if (_alignment == Alignment::RIGHT)
        x += content.size.x - total;

    if (_icon) {
        float iy = content.position.y + std::floor((content.size.y - float(_icon->height())) * 0.5f);
        list.texture(_icon, Rect2(x, iy, icon_width, float(_icon->height())),
                     mode == DrawMode::DISABLED ? Color(1, 1, 1, 0.5f) : Color(1, 1, 1, 1));
    }
    if (!lines.empty()) {
        Font f = font();
        int fsize = get_theme_font_size("font_size");
        const float line_height = f.line_height(fsize);
        // The first baseline: the block of lines is centred, then the ascent added. Two lines of
        // 16 in a height of 40 with an ascent of 12 give 4 + 12 = 16.
        float y = content.position.y + (content.size.y - line_height * float(lines.size())) * 0.5f +
                  f.ascent(fsize);
        DrawList::TextStyle style_text;
        style_text.color = font_color_for(mode);
        style_text.outline_size = get_theme_constant("outline_size");
        style_text.outline_color = get_theme_color("font_outline_color");
        const float left = x + icon_width + gap;
        for (const TextLine& line : lines) {
            // Each wrapped line is centred on the block's width.
            float lx = left + (lines.size() > 1 ? std::floor((text_width - line.width) * 0.5f) : 0.0f);
            if (!line.glyphs.empty()) list.text(line, fsize, glm::vec2(lx, y), style_text);
            y += line_height;
        }
    }
    if (has_focus()) get_theme_stylebox("focus")->draw(list, area);
}

}  // namespace engine
