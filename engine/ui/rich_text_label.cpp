/*
 * Turns markup into styled spans, breaks them into lines and draws the glyphs. set_text parses the
 * markup and marks the layout dirty; _layout rebuilds the lines only when measuring or drawing
 * asks for them. Each piece refers to its span by index, which is where drawing finds the colour.
 * Measuring and drawing share one cache, so a call with another width can replace the lines behind
 * a reference returned earlier.
 */
#include "engine/ui/rich_text_label.hpp"

#include <algorithm>
#include <cmath>

#include "engine/resource/font_utf8.hpp"

namespace engine {

namespace {

bool is_blank(char32_t c) {
    return c == U' ' || c == U'\t';
}

// An empty result makes parse show the tag as written.
std::optional<Color> parse_color(std::u32string_view value) {
    std::string hex = u32_to_utf8(value);
    return Color::from_hex(hex);
}

}  // namespace

RichTextLabel::RichTextLabel(std::string name, std::string markup) : Control(std::move(name)) {
    set_mouse_filter(MouseFilter::IGNORE);
    set_text(std::move(markup));
}

// Only '[' needs replacing, since parse takes a lone ']' as ordinary text. Going byte by byte is
// fine in UTF-8, where '[' never occurs inside a longer sequence. "[b]" becomes "[lb]b]", which
// parses back to "[b]".
std::string RichTextLabel::escape(std::string_view plain) {
    std::string out;
    out.reserve(plain.size());
    for (char c : plain) {
        if (c == '[')
            out += "[lb]";
        else
            out += c;
    }
    return out;
}

// One pass with a stack of colours and a counter for bold: closing an inner colour restores the
// outer one, a stray closing tag has no effect, and an unclosed tag lasts to the end.
std::vector<RichTextLabel::Span> RichTextLabel::parse(std::string_view markup) {
    std::u32string text = utf8_to_u32(markup);
    std::vector<Span> spans;
    std::vector<Color> colors;
    int bold = 0;
    auto emit = [&](std::u32string_view piece) {
        if (piece.empty()) return;
        std::optional<Color> color = colors.empty() ? std::nullopt : std::optional<Color>(colors.back());
        bool is_bold = bold > 0;
        // Joining neighbours of equal style keeps text around literal brackets and unknown tags in
        // one span, so it is shaped as a unit.
        if (!spans.empty() && spans.back().bold == is_bold && spans.back().color == color) {
            spans.back().text += piece;
            return;
        }
        spans.push_back(Span{std::u32string(piece), color, is_bold});
    };
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != U'[') {
            size_t next = text.find(U'[', i);
            if (next == std::u32string::npos) next = text.size();
            emit(std::u32string_view(text).substr(i, next - i));
            i = next;
            continue;
        }
        // The first ']' ends the tag even when another '[' comes before it: "[x[b]" is the unknown
        // tag "x[b", shown whole, and does not start bold.
        size_t close = text.find(U']', i);
        if (close == std::u32string::npos) {
            emit(std::u32string_view(text).substr(i));
            break;
        }
        std::u32string_view tag = std::u32string_view(text).substr(i + 1, close - i - 1);
        bool known = true;
        if (tag == U"lb")
            emit(U"[");
        else if (tag == U"rb")
            emit(U"]");
        else if (tag == U"b")
            ++bold;
        else if (tag == U"/b")
            bold = std::max(0, bold - 1);
        else if (tag == U"/color") {
            if (!colors.empty()) colors.pop_back();
        } else if (tag.substr(0, 6) == U"color=") {
            std::optional<Color> c = parse_color(tag.substr(6));
            if (c)
                colors.push_back(*c);
            else
                known = false;
        } else {
            known = false;
        }
        if (!known) emit(std::u32string_view(text).substr(i, close - i + 1));
        i = close + 1;
    }
    return spans;
}

void RichTextLabel::set_text(std::string markup) {
    if (markup == _markup && !_spans.empty()) return;
    _markup = std::move(markup);
    _spans = parse(_markup);
    _dirty = true;
}

std::string RichTextLabel::parsed_text() const {
    std::u32string all;
    for (const Span& s : _spans) all += s.text;
    return u32_to_utf8(all);
}

void RichTextLabel::set_outline(int size, const Color& c) {
    add_theme_constant_override("outline_size", size);
    add_theme_color_override("font_outline_color", c);
}

// Bold spans take BOLD_WEIGHT whatever set_weight chose; other text takes the chosen weight, or
// the theme font as it is.
Font RichTextLabel::_font(bool bold) const {
    Font f = get_theme_font("font");
    if (bold) return f.with_weight(BOLD_WEIGHT);
    return _weight ? f.with_weight(*_weight) : f;
}

// The non-bold font sets the spacing for every line, so a bold span does not change the line
// distance.
float RichTextLabel::_line_step() const {
    return _font(false).line_height(_size()) + float(get_theme_constant("line_separation"));
}

const std::vector<RichTextLabel::Line>& RichTextLabel::_layout(float width) const {
    Font font = _font(false);
    int size = _size();
    bool wraps = _wrap != Wrap::OFF;
    // Without wrapping, the breaks do not depend on the width, so a new width alone keeps the
    // cached lines.
    if (!_dirty && _laid_font == font && _laid_size == size && (!wraps || _laid_width == width))
        return _lines;
    _dirty = false;
    _laid_font = font;
    _laid_size = size;
    _laid_width = width;

    // Flatten to code points tagged with their span, with advances from
    // shaping each span on its own.
    std::u32string all;
    // Both arrays run parallel to `all`, one entry per code point; the breaking loop indexes them
    // with the same i.
    std::vector<size_t> owner;
    std::vector<float> adv;
    for (size_t s = 0; s < _spans.size(); ++s) {
        std::vector<float> a = _font(_spans[s].bold).advances(_spans[s].text, size);
        all += _spans[s].text;
        owner.insert(owner.end(), _spans[s].text.size(), s);
        adv.insert(adv.end(), a.begin(), a.end());
    }
    // Break into [start, end) ranges: at newlines, and when wrapping after blanks.
    std::vector<std::pair<size_t, size_t>> ranges;
    // `start` is the first code point of the current line and `last_break` the place after its
    // latest blank, so last_break > start means there is somewhere to wrap.
    size_t start = 0, last_break = 0;
    float line_width = 0.0f;
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i] == U'\n') {
            ranges.emplace_back(start, i);
            start = last_break = i + 1;
            line_width = 0.0f;
            continue;
        }
        line_width += adv[i];
        // A blank adds to the width but never causes a wrap itself; blanks hanging past the edge
        // are trimmed later.
        if (is_blank(all[i])) {
            last_break = i + 1;
            continue;
        }
        // The i == start test keeps a glyph wider than the whole line from producing an empty line
        // before it.
        if (!wraps || line_width <= width || i == start) continue;
        // With advances of 10 and width 45, "aa bbb" reaches 50 at i = 4; the range [0, 3) is
        // closed and the new line starts at 3.
        if (last_break > start) {
            ranges.emplace_back(start, last_break);
            start = last_break;
        } else if (_wrap == Wrap::ARBITRARY) {
            ranges.emplace_back(start, i);
            start = i;
        } else {
            // In the remaining modes a word with no break before it stays whole and runs past the
            // width.
            continue;
        }
        line_width = 0.0f;
        // The code points from the new start up to i already belong to the new line, so their
        // advances are summed again: 20 in the example above.
        for (size_t k = start; k <= i; ++k) line_width += adv[k];
    }
    // Added unconditionally, so empty text still has one line and a trailing newline opens an
    // empty one.
    ranges.emplace_back(start, all.size());

    _lines.clear();
    for (auto [a, b] : ranges) {
        while (b > a && is_blank(all[b - 1])) --b;  // trailing blanks take no room
        Line line;
        size_t i = a;
        while (i < b) {
            // A piece is the longest run from one span, since colour and weight change only at
            // span edges; its x is the width of the pieces before it.
            size_t j = i;
            while (j < b && owner[j] == owner[i]) ++j;
            Piece piece;
            piece.span = owner[i];
            piece.shaped =
                _font(_spans[owner[i]].bold).shape(std::u32string_view(all).substr(i, j - i), size);
            piece.x = line.width;
            line.width += piece.shaped.width;
            line.pieces.push_back(std::move(piece));
            i = j;
        }
        _lines.push_back(std::move(line));
    }
    return _lines;
}

int RichTextLabel::line_count() {
    return int(_layout(size().x).size());
}

// The separation lies between lines only, so the last one is taken off: 3 lines of height 20 with
// separation 4 give 3 * 24 - 4 = 68.
glm::vec2 RichTextLabel::content_size() {
    const std::vector<Line>& lines = _layout(size().x);
    float widest = 0.0f;
    for (const Line& l : lines) widest = std::max(widest, l.width);
    return glm::vec2(widest,
                     float(lines.size()) * _line_step() - float(get_theme_constant("line_separation")));
}

glm::vec2 RichTextLabel::get_minimum_size() const {
    if (!_fit_content) return glm::vec2(0.0f);
    // Before the control has a width, the custom minimum stands in; failing that, a huge width
    // leaves newlines as the only breaks.
    float width =
        size().x > 0.0f ? size().x : (custom_minimum_size().x > 0.0f ? custom_minimum_size().x : 1e9f);
    const std::vector<Line>& lines = _layout(width);
    float widest = 0.0f;
    for (const Line& l : lines) widest = std::max(widest, l.width);
    float height = float(lines.size()) * _line_step() - float(get_theme_constant("line_separation"));
    // A wrapping label asks for no width, so it can be made narrower, and its height follows the
    // width it was laid out with.
    return glm::vec2(_wrap == Wrap::OFF ? std::ceil(widest) : 0.0f, std::ceil(height));
}

void RichTextLabel::draw_self(DrawList& list) {
    const std::vector<Line>& lines = _layout(size().x);
    Font font = _font(false);
    int size_px = _size();
    float step = _line_step();
    Color base = get_theme_color("default_color");
    DrawList::TextStyle style;
    style.outline_size = get_theme_constant("outline_size");
    style.outline_color = get_theme_color("font_outline_color");
    style.shadow_color = get_theme_color("font_shadow_color");
    style.shadow_offset =
        glm::vec2(float(get_theme_constant("shadow_offset_x")), float(get_theme_constant("shadow_offset_y")));
    int radius = DrawList::outline_radius(style.outline_size);
    // Each pass covers all the text before the next starts: shadow, outline, then fill. Otherwise
    // the outline or shadow of one glyph could cover the fill of its neighbour.
    auto pass = [&](int which) {
        for (size_t i = 0; i < lines.size(); ++i) {
            float x = 0.0f;
            if (_halign == HorizontalAlignment::CENTER)
                x = std::floor((size().x - lines[i].width) * 0.5f);
            else if (_halign == HorizontalAlignment::RIGHT)
                x = size().x - lines[i].width;
            float y = float(i) * step + font.ascent(size_px);
            for (const Piece& p : lines[i].pieces) {
                glm::vec2 at(x + p.x, y);
                Color c = _spans[p.span].color.value_or(base);
                // The shadow uses the outline radius, so it matches the outlined shape; a fully
                // transparent colour skips it.
                if (which == 0 && style.shadow_color.a > 0.0f)
                    list.glyphs(p.shaped, at + style.shadow_offset, style.shadow_color, radius);
                if (which == 1 && radius > 0) list.glyphs(p.shaped, at, style.outline_color, radius);
                if (which == 2) list.glyphs(p.shaped, at, c, 0);
            }
        }
    };
    pass(0);
    pass(1);
    pass(2);
}

}  // namespace engine
