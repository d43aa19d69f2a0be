#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/resource/font_face.hpp"

namespace engine {

// A shaped line: glyphs placed from x = 0 on a shared baseline. Glyphs the
// font lacks come from the fallback face, so `glyph.face` varies.
struct TextLine {
    std::vector<ShapedGlyph> glyphs;
    float width = 0.0f;
};

// A cheap font handle: a file and a weight. The pixel size is given per call,
// and the faces behind it are cached per (file, weight, size), so making a new
// Font per label costs nothing. Text is UTF-8 and laid out by code point.
class Font {
public:
    static constexpr int DEFAULT_WEIGHT = 400;
    static constexpr char32_t ELLIPSIS = 0x2026;

    // The UI font at its regular weight.
    Font();
    explicit Font(std::string path, int weight = DEFAULT_WEIGHT);
    static Font ui(int weight = DEFAULT_WEIGHT);

    const std::string& path() const { return _path; }
    int weight() const { return _weight; }
    Font with_weight(int weight) const { return Font(_path, weight); }
    // Whether the file opens as a font.
    bool valid() const { return face(16) != nullptr; }

    // The primary face at this pixel size (null for a broken file).
    FontFace* face(int size) const;
    float ascent(int size) const;
    float descent(int size) const;
    float line_height(int size) const;

    TextLine shape(std::u32string_view text, int size) const;
    TextLine shape(std::string_view text, int size) const;
    // Width of one line of text (newlines are not line breaks here).
    float width(std::string_view text, int size) const;
    // Per code point advances of a line, for caret placement and cutting.
    std::vector<float> advances(std::u32string_view text, int size) const;
    // Widest line by the number of lines (splitting on '\n') times the line height.
    glm::vec2 measure(std::string_view text, int size) const;

    // Breaks text into lines no wider than `max_width`: at '\n' always, and
    // after blanks; a word wider than the line stays whole unless
    // `break_words`, which then cuts it between code points.
    std::vector<std::u32string> wrap(std::u32string_view text, int size, float max_width,
                                     bool break_words = false) const;
    // The text, or its longest head that fits with "…" appended.
    std::u32string ellipsize(std::u32string_view text, int size, float max_width) const;

    bool operator==(const Font& other) const = default;

private:
    std::string _path;
    int _weight = DEFAULT_WEIGHT;
};

}  // namespace engine
