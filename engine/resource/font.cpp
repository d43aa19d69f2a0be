/*
 * Lays out text with cached faces: a string is decoded to code points, cut into runs drawn by one
 * face, shaped run by run and joined into one line. Measuring, wrapping and shortening all take
 * their numbers from that shaping. A Font holds only its path and weight, and its face is looked
 * up in FontCache whenever a size is given.
 */
#include "engine/resource/font.hpp"

#include <algorithm>

#include "engine/resource/font_cache.hpp"
#include "engine/resource/font_files.hpp"
#include "engine/resource/font_utf8.hpp"

namespace engine {

namespace {

bool is_blank(char32_t c) {
    return c == U' ' || c == U'\t';
}

std::u32string trim_trailing_blanks(std::u32string_view text) {
    size_t end = text.size();
    while (end > 0 && is_blank(text[end - 1])) --end;
    return std::u32string(text.substr(0, end));
}

// Which face draws code point `c`: the primary when it has the glyph (and for
// controls and blanks, which the fallback would not draw better), else the
// fallback when it has it, else the primary's missing-glyph box.
FontFace* face_for(char32_t c, FontFace* primary, int size) {
    if (c < 0x20 || is_blank(c) || primary->has_glyph(c)) return primary;
    FontFace* fallback = FontCache::get().fallback(size);
    // The fallback can be null, or the primary itself when this font already is the fallback file
    // at weight 400.
    if (fallback && fallback != primary && fallback->has_glyph(c)) return fallback;
    return primary;
}

}  // namespace

Font::Font() : Font(FontFiles::ui_font(), DEFAULT_WEIGHT) {}

Font::Font(std::string path, int weight) : _path(std::move(path)), _weight(weight) {}

Font Font::ui(int weight) {
    return Font(FontFiles::ui_font(), weight);
}

FontFace* Font::face(int size) const {
    return FontCache::get().face(_path, _weight, size);
}

float Font::ascent(int size) const {
    FontFace* f = face(size);
    // Without a face, fixed shares of the size keep layout going: size 20 gives an ascent of 16, a
    // descent of 4 and a line height of 24.
    return f ? f->ascent() : float(size) * 0.8f;
}

float Font::descent(int size) const {
    FontFace* f = face(size);
    return f ? f->descent() : float(size) * 0.2f;
}

float Font::line_height(int size) const {
    FontFace* f = face(size);
    return f ? f->line_height() : float(size) * 1.2f;
}

TextLine Font::shape(std::u32string_view text, int size) const {
    TextLine line;
    FontFace* primary = face(size);
    if (!primary || text.empty()) return line;
    size_t start = 0;
    // Each pass takes the longest stretch drawn by one face, so kerning and ligatures do not reach
    // across a change of face.
    while (start < text.size()) {
        FontFace* run_face = face_for(text[start], primary, size);
        size_t end = start + 1;
        while (end < text.size() && face_for(text[end], primary, size) == run_face) ++end;
        float run_width = 0.0f;
        for (ShapedGlyph g : run_face->shape(text, start, end - start)) {
            // Glyphs arrive placed from the start of their run, so they shift by the width of the
            // runs before: after a run 30 wide, a glyph at 5 lands at 35. The line's width grows
            // only after the loop, because the whole run needs the same shift.
            g.x += line.width;
            run_width += g.advance;
            line.glyphs.push_back(g);
        }
        line.width += run_width;
        start = end;
    }
    return line;
}

TextLine Font::shape(std::string_view text, int size) const {
    return shape(utf8_to_u32(text), size);
}

float Font::width(std::string_view text, int size) const {
    return shape(text, size).width;
}

std::vector<float> Font::advances(std::u32string_view text, int size) const {
    std::vector<float> out(text.size(), 0.0f);
    // Glyphs sharing a cluster add up on its first code point. When several code points merge into
    // one glyph, the first takes the whole advance and the others stay 0.
    for (const ShapedGlyph& g : shape(text, size).glyphs)
        if (g.cluster < out.size()) out[g.cluster] += g.advance;
    return out;
}

glm::vec2 Font::measure(std::string_view text, int size) const {
    std::u32string all = utf8_to_u32(text);
    float widest = 0.0f;
    int lines = 0;
    size_t start = 0;
    while (true) {
        size_t end = all.find(U'\n', start);
        std::u32string_view piece = std::u32string_view(all).substr(
            start, end == std::u32string::npos ? std::u32string::npos : end - start);
        widest = std::max(widest, shape(piece, size).width);
        ++lines;
        // The test follows the count, so empty text is one line and "a\n" is two.
        if (end == std::u32string::npos) break;
        start = end + 1;
    }
    return glm::vec2(widest, float(lines) * line_height(size));
}

std::vector<std::u32string> Font::wrap(std::u32string_view text, int size, float max_width,
                                       bool break_words) const {
    std::vector<std::u32string> lines;
    size_t paragraph_start = 0;
    while (true) {
        size_t end = text.find(U'\n', paragraph_start);
        std::u32string_view paragraph =
            text.substr(paragraph_start,
                        end == std::u32string_view::npos ? std::u32string_view::npos : end - paragraph_start);
        std::vector<float> adv = advances(paragraph, size);
        size_t line_start = 0;
        size_t last_break = 0;  // first code point after the last blank run
        float line_width = 0.0f;
        for (size_t i = 0; i < paragraph.size(); ++i) {
            line_width += adv[i];
            // A blank never forces a break itself; it may hang past the limit and is trimmed when
            // the line is cut there.
            if (is_blank(paragraph[i])) {
                last_break = i + 1;
                continue;
            }
            // Accepting the first code point of a line whatever its width keeps a very small
            // `max_width` from producing empty lines.
            if (line_width <= max_width || i == line_start) continue;
            if (last_break > line_start) {
                lines.push_back(trim_trailing_blanks(paragraph.substr(line_start, last_break - line_start)));
                line_start = last_break;
            } else if (break_words) {
                lines.push_back(std::u32string(paragraph.substr(line_start, i - line_start)));
                line_start = i;
            } else {
                continue;  // one word wider than the line: it overflows whole
            }
            // The code points from the new start up to `i` already belong to the new line, so
            // their width is summed again. With advances of 10 and a limit of 45, "ab cde"
            // overflows at 'd' (50): "ab" is pushed and the new line begins with "cd" at 20.
            line_width = 0.0f;
            for (size_t k = line_start; k <= i; ++k) line_width += adv[k];
        }
        // Runs for an empty paragraph too, so "\n\n" yields three empty lines.
        lines.push_back(trim_trailing_blanks(paragraph.substr(line_start)));
        if (end == std::u32string_view::npos) break;
        paragraph_start = end + 1;
    }
    return lines;
}

std::u32string Font::ellipsize(std::u32string_view text, int size, float max_width) const {
    std::vector<float> adv = advances(text, size);
    float total = 0.0f;
    for (float a : adv) total += a;
    if (total <= max_width) return std::u32string(text);
    std::u32string ellipsis(1, ELLIPSIS);
    float ellipsis_width = shape(std::u32string_view(ellipsis), size).width;
    // Room for the ellipsis is checked at every step. With five advances of 10, an ellipsis of 10
    // and a limit of 35, two code points stay (30), since a third would need 40. If even the
    // ellipsis is too wide, it is returned alone.
    float used = 0.0f;
    size_t keep = 0;
    while (keep < text.size() && used + adv[keep] + ellipsis_width <= max_width) used += adv[keep++];
    return trim_trailing_blanks(text.substr(0, keep)) + ellipsis;
}

}  // namespace engine
