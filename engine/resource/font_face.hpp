#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct FT_FaceRec_;
struct hb_font_t;

namespace engine {

// One glyph placed by the shaper, in pixels from the start of its run.
struct ShapedGlyph {
    const class FontFace* face = nullptr;
    uint32_t glyph = 0;
    float x = 0.0f;        // pen position plus the shaper's offset
    float y = 0.0f;        // offset from the baseline, +y down
    float advance = 0.0f;  // how far the pen moves after this glyph
    uint32_t cluster = 0;  // index of the first code point it draws
};

// A glyph's coverage bitmap; `left`/`top` place its top-left corner relative
// to the pen on the baseline (+top is up, as FreeType gives it).
struct GlyphRaster {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    std::vector<uint8_t> alpha;  // width * height, rows top to bottom
};

// A font file opened at one weight and one pixel size: FreeType for rasters,
// HarfBuzz for shaping. Faces are made and kept by FontCache; nobody else
// owns one.
class FontFace {
public:
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // Null when the file cannot be read as a font.
    static std::unique_ptr<FontFace> open(void* ft_library, const std::string& path, int weight, int size);

    const std::string& path() const { return _path; }
    int weight() const { return _weight; }
    int size() const { return _size; }
    float ascent() const { return _ascent; }
    float descent() const { return _descent; }  // positive, below the baseline
    float line_height() const { return _line_height; }

    bool has_glyph(char32_t code_point) const;
    // Shapes `count` code points starting at `start` of `text` (context on
    // both sides is kept for the shaper); clusters index into `text`.
    std::vector<ShapedGlyph> shape(std::u32string_view text, size_t start, size_t count) const;
    // A fresh bitmap of the glyph, or of its outline grown by `outline`
    // pixels on every side (the whole grown shape, to be drawn under the fill).
    GlyphRaster render(uint32_t glyph, int outline = 0) const;

private:
    FontFace() = default;
    void _apply_weight();

    std::string _path;
    int _weight = 400;
    int _size = 16;
    FT_FaceRec_* _ft = nullptr;
    hb_font_t* _hb = nullptr;
    void* _stroker = nullptr;
    float _ascent = 0.0f;
    float _descent = 0.0f;
    float _line_height = 0.0f;
};

}  // namespace engine
