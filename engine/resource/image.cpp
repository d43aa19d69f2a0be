/*
 * Stores an RGBA8 picture as one byte array and derives a chain of half-size levels from it on
 * request. Pixel writes go through _changed(), which drops the derived levels and moves the
 * revision, so a level never outlives the pixels it was averaged from. Level 0 is the picture
 * itself, and level n sits at _mips[n - 1]. Call generate_mipmaps() after the last write, because
 * the next write discards its result.
 */
#include "engine/resource/image.hpp"

#include <algorithm>

// The one place the PNG writer is compiled; its code is not ours, so its
// warnings are not held to our standard.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine {

namespace {

// level_data() returns a reference, so the out-of-range answer needs an object that outlives the
// call.
const std::vector<uint8_t> NO_BYTES;

// Expects sides of at least 1 and a src of w * h * 4 bytes. Colour sums are weighted by alpha and
// divided by the alpha sum: one opaque red texel beside three transparent ones gives red 255 * 255
// / 255 = 255, not 64, while alpha becomes 255 / 4, rounded to 64.
std::vector<uint8_t> half_level(const std::vector<uint8_t>& src, int w, int h, int nw, int nh) {
    std::vector<uint8_t> out(size_t(nw) * size_t(nh) * 4);
    for (int y = 0; y < nh; ++y) {
        for (int x = 0; x < nw; ++x) {
            float rgb[3] = {0, 0, 0};
            float alpha = 0.0f, plain[3] = {0, 0, 0};
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    // An odd side repeats its last row or column.
                    int sx = std::min(2 * x + dx, w - 1), sy = std::min(2 * y + dy, h - 1);
                    const uint8_t* p = &src[(size_t(sy) * size_t(w) + size_t(sx)) * 4];
                    float a = p[3];
                    for (int c = 0; c < 3; ++c) {
                        rgb[c] += p[c] * a;
                        plain[c] += p[c];
                    }
                    alpha += a;
                }
            }
            uint8_t* o = &out[(size_t(y) * size_t(nw) + size_t(x)) * 4];
            for (int c = 0; c < 3; ++c) {
                // A fully transparent block keeps its plain average.
                float v = alpha > 0.0f ? rgb[c] / alpha : plain[c] / 4.0f;
                // The cast truncates, so adding 0.5 first rounds to nearest; the clamp keeps 255.5
                // from leaving the byte range.
                o[c] = uint8_t(std::clamp(v + 0.5f, 0.0f, 255.0f));
            }
            o[3] = uint8_t(std::clamp(alpha / 4.0f + 0.5f, 0.0f, 255.0f));
        }
    }
    return out;
}

}  // namespace

Image::Image(int width, int height, glm::u8vec4 fill_color) {
    // Returning before any member is assigned leaves width and height at 0, which is what empty()
    // tests.
    if (width < 1 || height < 1 || width > MAX_SIDE || height > MAX_SIDE) return;
    _width = width;
    _height = height;
    _data.resize(size_t(width) * size_t(height) * 4);
    fill(fill_color);
}

glm::u8vec4 Image::get_pixel(int x, int y) const {
    if (!contains(x, y)) return glm::u8vec4(0);
    const uint8_t* p = &_data[(size_t(y) * size_t(_width) + size_t(x)) * 4];
    return glm::u8vec4(p[0], p[1], p[2], p[3]);
}

void Image::set_pixel(int x, int y, glm::u8vec4 color) {
    if (!contains(x, y)) return;
    uint8_t* p = &_data[(size_t(y) * size_t(_width) + size_t(x)) * 4];
    p[0] = color.x;
    p[1] = color.y;
    p[2] = color.z;
    p[3] = color.w;
    _changed();
}

void Image::fill(glm::u8vec4 color) {
    for (size_t i = 0; i < _data.size(); i += 4) {
        _data[i] = color.x;
        _data[i + 1] = color.y;
        _data[i + 2] = color.z;
        _data[i + 3] = color.w;
    }
    _changed();
}

void Image::_changed() {
    // Clears the levels, so after a write level_count() is back to 1 until they are generated
    // again.
    _mips.clear();
    ++_revision;
}

void Image::generate_mipmaps() {
    _mips.clear();
    // src is read before push_back and pointed at the new last level after it, because growing
    // _mips may move the vectors it holds. A 5x3 picture gives 2x1, then 1x1; an empty or 1x1 one
    // gives no levels.
    const std::vector<uint8_t>* src = &_data;
    int w = _width, h = _height;
    while (w > 1 || h > 1) {
        int nw = std::max(w / 2, 1), nh = std::max(h / 2, 1);
        _mips.push_back(half_level(*src, w, h, nw, nh));
        src = &_mips.back();
        w = nw;
        h = nh;
    }
    ++_revision;
}

int Image::level_count() const {
    if (empty()) return 0;
    return 1 + int(_mips.size());
}

glm::ivec2 Image::level_size(int level) const {
    if (level < 0 || level >= level_count()) return glm::ivec2(0);
    // Shifting matches the repeated halving in generate_mipmaps(): 5 >> 1 is 2, and the floor of 1
    // covers the shorter side running out first.
    return glm::ivec2(std::max(_width >> level, 1), std::max(_height >> level, 1));
}

const std::vector<uint8_t>& Image::level_data(int level) const {
    if (level < 0 || level >= level_count()) return NO_BYTES;
    return level == 0 ? _data : _mips[size_t(level - 1)];
}

std::string Image::save_png(const std::string& path) const {
    if (empty()) return "Não há imagem para salvar.";
    // The last argument is the row stride in bytes; rows are tightly packed, and MAX_SIDE keeps it
    // at 65536 or less.
    if (stbi_write_png(path.c_str(), _width, _height, 4, _data.data(), _width * 4) == 0)
        return "Não foi possível salvar a imagem em " + path + ".";
    return "";
}

}  // namespace engine
