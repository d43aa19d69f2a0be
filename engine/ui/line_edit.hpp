#pragma once

#include <functional>
#include <string>

#include "engine/ui/control.hpp"

namespace engine {

// A one-line text field. Counts code points, never bytes: `max_length` and
// the caret are in code points. Typed and pasted characters go through the
// character filter first (newlines and control characters never enter).
// Keys: arrows, Home, End, Backspace, Delete, Shift to select, Ctrl+A / C /
// X / V, Enter submits. Theme styleboxes "normal" and "focus"; colours
// "font_color", "font_placeholder_color", "caret_color", "selection_color";
// constant "caret_width"; font and font_size.
class LineEdit : public Control {
public:
    explicit LineEdit(std::string name = "");
    std::string_view theme_class() const override { return "LineEdit"; }

    std::string text() const;
    // Replaces the text (cut to the maximum length), caret at the end; no signal.
    void set_text(std::string_view text);
    const std::string& placeholder_text() const { return _placeholder; }
    void set_placeholder(std::string text) { _placeholder = std::move(text); }
    int max_length() const { return _max_length; }
    // 0 means no limit. Shortens the current text when needed.
    void set_max_length(int length);
    // Characters for which it returns false are dropped from typing and pastes.
    void set_character_filter(std::function<bool(char32_t)> filter) { _filter = std::move(filter); }
    bool editable() const { return _editable; }
    void set_editable(bool on) { _editable = on; }
    // Shows a dot per character (passwords).
    bool secret() const { return _secret; }
    void set_secret(bool on) { _secret = on; }

    int caret_column() const { return _caret; }
    void set_caret_column(int column);
    bool has_selection() const { return _selection_anchor >= 0 && _selection_anchor != _caret; }
    std::string selected_text() const;
    void select(int from, int to);
    void select_all() { select(0, int(_text.size())); }
    void deselect() { _selection_anchor = -1; }

    // Inserts as if typed (filtered, limited), replacing the selection.
    void insert_text_at_caret(std::u32string_view text);

    Signal<const std::string&> text_changed;
    Signal<const std::string&> text_submitted;

    glm::vec2 get_minimum_size() const override;
    void gui_input(const InputEvent& event) override;
    void text_input(std::u32string_view text) override;
    void draw_self(DrawList& list) override;
    void focus_changed(bool focused) override;

private:
    bool _handle_key(const InputEvent& e);
    void _delete_selection();
    void _move_caret(int column, bool extend);
    int _column_at(float x) const;
    std::u32string _shown() const;
    Rect2 _content_rect() const;
    void _changed();

    std::u32string _text;
    std::string _placeholder;
    int _max_length = 0;
    std::function<bool(char32_t)> _filter;
    bool _editable = true;
    bool _secret = false;
    int _caret = 0;
    int _selection_anchor = -1;
    bool _mouse_selecting = false;
    float _scroll = 0.0f;
};

}  // namespace engine
