#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/resource/font_face.hpp"
#include "engine/resource/texture.hpp"

namespace engine {

// Where a glyph raster sits in the atlas. `offset` places the bitmap's top
// left relative to the pen on the baseline, +y down.
struct AtlasGlyph {
    int page = -1;  // -1: nothing to draw (a blank)
    glm::vec2 uv0{0.0f};
    glm::vec2 uv1{0.0f};
    glm::vec2 size{0.0f};
    glm::vec2 offset{0.0f};
};

// Process-wide glyph atlas: pages of white pixels whose alpha is the glyph's
// coverage, filled on demand, shelf by shelf. Outlined glyphs are stored
// apart from plain ones. Pages are textures the renderers upload as their
// revision moves; they are never freed.
class FontAtlas {
public:
    static constexpr int PAGE_SIZE = 1024;
    static constexpr int PADDING = 1;

    static FontAtlas& get();

    const AtlasGlyph& glyph(const FontFace* face, uint32_t glyph, int outline = 0);
    const std::shared_ptr<Texture>& page(int index) const { return _pages[size_t(index)].texture; }
    int page_count() const { return int(_pages.size()); }

private:
    FontAtlas() = default;
    struct Page {
        std::shared_ptr<Image> image;
        std::shared_ptr<Texture> texture;
        int shelf_y = 0;
        int shelf_height = 0;
        int cursor_x = 0;
    };
    // Finds room for a w x h block, opening a new page when the last is full.
    bool _place(int w, int h, int& page, int& x, int& y);
    void _new_page();

    std::map<std::tuple<const FontFace*, uint32_t, int>, AtlasGlyph> _glyphs;
    std::vector<Page> _pages;
};

}  // namespace engine
