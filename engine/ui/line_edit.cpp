/*
 * Edits a single line of text held as UTF-32, so that the caret, the selection and the length
 * limit all count code points. Keys and the mouse move _caret and _selection_anchor, while typed
 * and pasted text meets in insert_text_at_caret, which filters and limits it. User edits end in
 * _changed, which emits the new text as UTF-8. Drawing also updates _scroll, which _column_at then
 * uses to turn a pointer position into a column.
 */
#include "engine/ui/line_edit.hpp"

#include <algorithm>
#include <cmath>

#include <SDL2/SDL_scancode.h>

#include "engine/input/input_codes.hpp"
#include "engine/resource/font_utf8.hpp"
#include "engine/ui/clipboard.hpp"
#include "engine/ui/ui_root.hpp"

namespace engine {

namespace {

constexpr char32_t SECRET_DOT = 0x2022;

// Covers the control codes below 0x20 as well as 0x7F to 0x9F, so tabs and line breaks in pasted
// text are dropped.
bool is_control_char(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

}  // namespace

LineEdit::LineEdit(std::string name) : Control(std::move(name)) {
    set_focus_mode(FocusMode::ALL);
    set_cursor_shape(CursorShape::IBEAM);
}

std::string LineEdit::text() const {
    return u32_to_utf8(_text);
}

// Emits no text_changed, so a handler of that signal can call this without setting itself off
// again. The caret goes to the end.
void LineEdit::set_text(std::string_view text) {
    _text = utf8_to_u32(text);
    if (_max_length > 0 && int(_text.size()) > _max_length) _text.resize(size_t(_max_length));
    _caret = int(_text.size());
    _selection_anchor = -1;
}

// Zero means no limit, and negative lengths become zero. When the text is cut, the caret has to
// come back inside it, since draw_self and the edits use it as an index.
void LineEdit::set_max_length(int length) {
    _max_length = std::max(0, length);
    if (_max_length > 0 && int(_text.size()) > _max_length) {
        _text.resize(size_t(_max_length));
        _caret = std::min(_caret, _max_length);
        _selection_anchor = -1;
    }
}

void LineEdit::set_caret_column(int column) {
    _caret = std::clamp(column, 0, int(_text.size()));
}

void LineEdit::select(int from, int to) {
    from = std::clamp(from, 0, int(_text.size()));
    to = std::clamp(to, 0, int(_text.size()));
    // The anchor is the fixed end and the caret the moving one, so from may be larger than to;
    // readers of the selection sort the two. An anchor of -1 means there is none.
    _selection_anchor = from;
    _caret = to;
}

std::string LineEdit::selected_text() const {
    if (!has_selection()) return "";
    int a = std::min(_selection_anchor, _caret), b = std::max(_selection_anchor, _caret);
    return u32_to_utf8(std::u32string_view(_text).substr(size_t(a), size_t(b - a)));
}

// Emits nothing itself; callers follow up with _changed once their whole edit is done.
void LineEdit::_delete_selection() {
    if (!has_selection()) {
        _selection_anchor = -1;
        return;
    }
    int a = std::min(_selection_anchor, _caret), b = std::max(_selection_anchor, _caret);
    _text.erase(size_t(a), size_t(b - a));
    _caret = a;
    _selection_anchor = -1;
}

void LineEdit::_changed() {
    text_changed.emit(text());
}

void LineEdit::insert_text_at_caret(std::u32string_view typed) {
    if (!_editable) return;
    std::u32string accepted;
    for (char32_t c : typed)
        if (!is_control_char(c) && (!_filter || _filter(c))) accepted.push_back(c);
    bool had_selection = has_selection();
    if (accepted.empty() && !had_selection) return;
    std::u32string before = _text;
    // The selection goes first so that its places count as room. With a limit of 10, a full field
    // and 3 characters selected, pasting 5 inserts the first 3.
    _delete_selection();
    if (_max_length > 0) {
        int room = std::max(0, _max_length - int(_text.size()));
        if (int(accepted.size()) > room) accepted.resize(size_t(room));
    }
    _text.insert(size_t(_caret), accepted);
    _caret += int(accepted.size());
    // Comparing with the earlier text keeps the signal quiet when nothing really changed, such as
    // a paste into a full field or a selection replaced by the same characters.
    if (_text != before) _changed();
}

void LineEdit::text_input(std::u32string_view text) {
    insert_text_at_caret(text);
}

void LineEdit::_move_caret(int column, bool extend) {
    column = std::clamp(column, 0, int(_text.size()));
    if (extend) {
        // The anchor has to be taken from the old caret before the caret moves; later extending
        // moves leave it where it is.
        if (_selection_anchor < 0) _selection_anchor = _caret;
    } else {
        _selection_anchor = -1;
    }
    _caret = column;
}

// Returns whether the key was used, which gui_input turns into accept_event. Editing keys count as
// used even when they have no effect, for example Backspace at column 0. Without a UiRoot both
// modifiers read as not held.
bool LineEdit::_handle_key(const InputEvent& e) {
    UiRoot* ui = ui_root();
    bool shift = ui && ui->shift_held();
    bool ctrl = ui && ui->ctrl_held();
    switch (e.scancode) {
        case SDL_SCANCODE_LEFT:
            // Without Shift, an arrow key first collapses the selection to its end on that side
            // instead of moving one column on.
            if (has_selection() && !shift)
                _move_caret(std::min(_caret, _selection_anchor), false);
            else
                _move_caret(_caret - 1, shift);
            return true;
        case SDL_SCANCODE_RIGHT:
            if (has_selection() && !shift)
                _move_caret(std::max(_caret, _selection_anchor), false);
            else
                _move_caret(_caret + 1, shift);
            return true;
        case SDL_SCANCODE_HOME:
            _move_caret(0, shift);
            return true;
        case SDL_SCANCODE_END:
            _move_caret(int(_text.size()), shift);
            return true;
        case SDL_SCANCODE_BACKSPACE:
            if (!_editable) return true;
            if (has_selection())
                _delete_selection();
            else if (_caret > 0)
                _text.erase(size_t(--_caret), 1);
            else
                return true;
            _changed();
            return true;
        case SDL_SCANCODE_DELETE:
            if (!_editable) return true;
            if (has_selection())
                _delete_selection();
            else if (_caret < int(_text.size()))
                _text.erase(size_t(_caret), 1);
            else
                return true;
            _changed();
            return true;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            text_submitted.emit(text());
            return true;
        default:
            break;
    }
    if (!ctrl) return false;
    switch (e.scancode) {
        case SDL_SCANCODE_A:
            select_all();
            return true;
        case SDL_SCANCODE_C:
            // selected_text reads the real characters and not the dots, so copy and cut have to
            // check _secret themselves.
            if (has_selection() && !_secret) Clipboard::set(selected_text());
            return true;
        case SDL_SCANCODE_X:
            if (has_selection() && !_secret) {
                Clipboard::set(selected_text());
                // Cutting from a field that is not editable still copies but leaves the text
                // alone.
                if (_editable) {
                    _delete_selection();
                    _changed();
                }
            }
            return true;
        case SDL_SCANCODE_V:
            insert_text_at_caret(utf8_to_u32(Clipboard::get()));
            return true;
        default:
            return false;
    }
}

void LineEdit::gui_input(const InputEvent& e) {
    using K = InputEvent::Kind;
    if (e.kind == K::KEY && e.pressed) {
        if (_handle_key(e)) accept_event();
        return;
    }
    if (e.kind == K::MOUSE_BUTTON && e.mouse_button == MOUSE_LEFT) {
        if (e.pressed) {
            bool shift = ui_root() && ui_root()->shift_held();
            _move_caret(_column_at(e.position.x), shift);
            // Anchors a possible drag at the clicked column; motion then moves only the caret.
            // With Shift held, _move_caret has already kept or set the anchor, so the click
            // extends the selection. A release with both at the same column clears the anchor
            // again.
            if (!shift) _selection_anchor = _caret;
            _mouse_selecting = true;
        } else {
            _mouse_selecting = false;
            if (_selection_anchor == _caret) _selection_anchor = -1;
        }
        accept_event();
        return;
    }
    if (e.kind == K::MOUSE_MOTION && _mouse_selecting) {
        _caret = _column_at(e.position.x);
        accept_event();
    }
}

void LineEdit::focus_changed(bool focused) {
    if (!focused) {
        _selection_anchor = -1;
        _mouse_selecting = false;
    }
}

std::u32string LineEdit::_shown() const {
    // One dot per character keeps columns in the shown text equal to columns in _text, which the
    // caret and hit testing rely on.
    if (_secret) return std::u32string(_text.size(), SECRET_DOT);
    return _text;
}

Rect2 LineEdit::_content_rect() const {
    // Picks the stylebox by focus just as draw_self does, so clicks are measured against the frame
    // on screen.
    auto style = get_theme_stylebox(has_focus() ? "focus" : "normal");
    return style->content_rect(Rect2(glm::vec2(0.0f), size()));
}

int LineEdit::_column_at(float x) const {
    Font f = get_theme_font("font");
    std::vector<float> adv = f.advances(_shown(), get_theme_font_size("font_size"));
    float pen = _content_rect().position.x - _scroll;
    for (size_t i = 0; i < adv.size(); ++i) {
        // The border between two columns is the middle of a character. With advances of 10 and the
        // pen at 0, x = 4 gives column 0 and x = 5 gives column 1.
        if (x < pen + adv[i] * 0.5f) return int(i);
        pen += adv[i];
    }
    return int(adv.size());
}

glm::vec2 LineEdit::get_minimum_size() const {
    glm::vec2 frame =
        glm::max(get_theme_stylebox("normal")->minimum_size(), get_theme_stylebox("focus")->minimum_size());
    Font f = get_theme_font("font");
    int fsize = get_theme_font_size("font_size");
    // Room for a few characters, so an empty field is still a field.
    return frame + glm::vec2(std::ceil(float(fsize) * 4.0f), std::ceil(f.line_height(fsize)));
}

void LineEdit::draw_self(DrawList& list) {
    bool focused = has_focus();
    auto style = get_theme_stylebox(focused ? "focus" : "normal");
    style->draw(list, Rect2(glm::vec2(0.0f), size()));
    Rect2 content = style->content_rect(Rect2(glm::vec2(0.0f), size()));
    Font f = get_theme_font("font");
    int fsize = get_theme_font_size("font_size");
    float baseline = content.position.y + (content.size.y - f.line_height(fsize)) * 0.5f + f.ascent(fsize);

    std::u32string shown = _shown();
    std::vector<float> adv = f.advances(shown, fsize);
    // Holds the left edge of each column plus the end of the text: advances 10 and 12 give 0, 10
    // and 22. The extra entry lets the caret stand after the last character and keeps the lookup
    // valid for empty text.
    std::vector<float> at(adv.size() + 1, 0.0f);
    for (size_t i = 0; i < adv.size(); ++i) at[i + 1] = at[i] + adv[i];
    // Scroll just enough to keep the caret inside the field.
    float caret_x = at[size_t(_caret)];
    // Two pixels stay free for the caret at the right edge. With the caret at 300 in a field 200
    // wide, the scroll becomes 102.
    if (caret_x - _scroll > content.size.x - 2.0f) _scroll = caret_x - content.size.x + 2.0f;
    if (caret_x - _scroll < 0.0f) _scroll = caret_x;
    // After a deletion the text may end short of the right edge, so it is pulled back to fill the
    // field; text that fits returns to a scroll of 0.
    if (at.back() - _scroll < content.size.x) _scroll = std::max(0.0f, at.back() - content.size.x + 2.0f);

    list.push_clip(content);
    float x0 = content.position.x - _scroll;
    if (shown.empty() && !_placeholder.empty()) {
        DrawList::TextStyle s;
        s.color = get_theme_color("font_placeholder_color");
        list.string(f, fsize, glm::vec2(content.position.x, baseline), _placeholder, s);
    }
    // Drawn before the text so that the letters stay on top of the highlight.
    if (has_selection()) {
        int a = std::min(_selection_anchor, _caret), b = std::max(_selection_anchor, _caret);
        list.rect(
            Rect2(x0 + at[size_t(a)], content.position.y, at[size_t(b)] - at[size_t(a)], content.size.y),
            get_theme_color("selection_color"));
    }
    if (!shown.empty()) {
        DrawList::TextStyle s;
        s.color = get_theme_color("font_color");
        list.text(f.shape(std::u32string_view(shown), fsize), fsize, glm::vec2(x0, baseline), s);
    }
    if (focused && _editable) {
        // A theme value of 0 or less still gives a caret one pixel wide.
        int w = std::max(1, get_theme_constant("caret_width"));
        list.rect(Rect2(std::floor(x0 + caret_x), content.position.y, float(w), content.size.y),
                  get_theme_color("caret_color"));
    }
    list.pop_clip();
}

}  // namespace engine
