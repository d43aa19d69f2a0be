/*
 * Shapes one line of text, sizes a transparent white picture from the measured width and copies
 * each glyph's coverage into its alpha, giving null when nothing can be drawn.
 */
#include "src/game/venue/led_text.hpp"

#include <algorithm>
#include <cmath>

#include "engine/resource/font_face.hpp"

namespace tarku {

std::shared_ptr<engine::Image> LedText::rasterise(std::string_view text, const engine::Font& font, int size,
                                                  int height, int pad) {
    engine::TextLine line = font.shape(text, size);
    if (line.glyphs.empty() || height <= 0) return nullptr;
    // Rounded up so a fractional width does not lose its last column: 100.2 with a pad of 4 gives
    // 101 + 8 = 109.
    int width = int(std::ceil(line.width)) + 2 * std::max(pad, 0);
    auto image = std::make_shared<engine::Image>(width, height, glm::u8vec4(255, 255, 255, 0));
    if (image->empty()) return nullptr;
    // The line box (ascent over descent) sits in the middle of the picture.
    float ascent = font.ascent(size);
    float descent = font.descent(size);
    // With height 64, ascent 30 and descent 10 the baseline is 12 + 30 = 42, and the line box
    // spans rows 12 to 52.
    float baseline = (float(height) - (ascent + descent)) * 0.5f + ascent;
    for (const engine::ShapedGlyph& glyph : line.glyphs) {
        if (!glyph.face) continue;
        engine::GlyphRaster raster = glyph.face->render(glyph.glyph);
        int left = int(std::lround(float(pad) + glyph.x)) + raster.left;
        int top = int(std::lround(baseline + glyph.y)) - raster.top;
        for (int y = 0; y < raster.height; ++y) {
            for (int x = 0; x < raster.width; ++x) {
                uint8_t cover = raster.alpha[size_t(y * raster.width + x)];
                // Ink that falls outside the picture is dropped, so an oversized font is clipped.
                if (cover == 0 || !image->contains(left + x, top + y)) continue;
                glm::u8vec4 old = image->get_pixel(left + x, top + y);
                // Neighbouring glyphs may overlap a little: keep the stronger coverage.
                image->set_pixel(left + x, top + y, glm::u8vec4(255, 255, 255, std::max(old.w, cover)));
            }
        }
    }
    return image;
}

}  // namespace tarku
