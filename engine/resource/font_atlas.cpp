/*
 * Rasterises a glyph the first time it is asked for and answers from a map afterwards. glyph()
 * renders the bitmap, has _place() find a spot for it, copies its coverage into the page image and
 * records where it went. Blocks fill the last page left to right along a shelf, then a new shelf
 * below, then a new page.
 */
#include "engine/resource/font_atlas.hpp"

#include <algorithm>

namespace engine {

FontAtlas& FontAtlas::get() {
    static FontAtlas* instance = new FontAtlas();
    return *instance;
}

void FontAtlas::_new_page() {
    Page page;
    // Empty texels are white too, so linear filtering at a glyph's edge fades the alpha without
    // darkening the colour.
    page.image = std::make_shared<Image>(PAGE_SIZE, PAGE_SIZE, glm::u8vec4(255, 255, 255, 0));
    page.texture = Texture::create(page.image, Texture::Filter::LINEAR, false, false);
    _pages.push_back(std::move(page));
}

bool FontAtlas::_place(int w, int h, int& page_index, int& x, int& y) {
    if (w > PAGE_SIZE || h > PAGE_SIZE) return false;
    if (_pages.empty()) _new_page();
    Page* page = &_pages.back();
    if (page->cursor_x + w > PAGE_SIZE) {
        page->shelf_y += page->shelf_height;
        page->shelf_height = 0;
        page->cursor_x = 0;
    }
    if (page->shelf_y + h > PAGE_SIZE) {
        _new_page();
        page = &_pages.back();
    }
    page_index = int(_pages.size()) - 1;
    x = page->cursor_x;
    y = page->shelf_y;
    page->cursor_x += w;
    page->shelf_height = std::max(page->shelf_height, h);
    return true;
}

const AtlasGlyph& FontAtlas::glyph(const FontFace* face, uint32_t glyph_index, int outline) {
    auto key = std::make_tuple(face, glyph_index, outline);
    auto it = _glyphs.find(key);
    if (it != _glyphs.end()) return it->second;
    AtlasGlyph entry;
    GlyphRaster raster = face ? face->render(glyph_index, outline) : GlyphRaster();
    int page_index = 0, x = 0, y = 0;
    if (raster.width > 0 && raster.height > 0 &&
        _place(raster.width + 2 * PADDING, raster.height + 2 * PADDING, page_index, x, y)) {
        Image& image = *_pages[size_t(page_index)].image;
        // The reserved block includes a clear border, which keeps filtering from picking up a
        // neighbour: a 10 x 12 raster takes 12 x 14.
        x += PADDING;
        y += PADDING;
        for (int row = 0; row < raster.height; ++row)
            for (int col = 0; col < raster.width; ++col)
                image.set_pixel(x + col, y + row,
                                glm::u8vec4(255, 255, 255, raster.alpha[size_t(row * raster.width + col)]));
        float inv = 1.0f / float(PAGE_SIZE);
        entry.page = page_index;
        entry.uv0 = glm::vec2(float(x), float(y)) * inv;
        entry.uv1 = glm::vec2(float(x + raster.width), float(y + raster.height)) * inv;
        entry.size = glm::vec2(float(raster.width), float(raster.height));
        entry.offset = glm::vec2(float(raster.left), float(-raster.top));
    }
    // Blanks and glyphs too big for a page are stored as well, with page -1, so they are not
    // rendered again. Later insertions leave the returned reference valid, as std::map does not
    // move its elements.
    return _glyphs.emplace(key, entry).first->second;
}

}  // namespace engine
