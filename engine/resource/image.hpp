#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

// An RGBA8 picture in CPU memory, rows top to bottom, with optional mipmaps.
// Pixel access outside the picture reads transparent black and writes nothing.
class Image {
public:
    // Larger sides are refused: a painted texture never needs more, and the
    // byte count stays far from overflowing an int.
    static constexpr int MAX_SIDE = 16384;

    Image() = default;
    // A size outside 1..MAX_SIDE on either side gives an empty image.
    Image(int width, int height, glm::u8vec4 fill = glm::u8vec4(0));

    int width() const { return _width; }
    int height() const { return _height; }
    bool empty() const { return _width == 0 || _height == 0; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < _width && y < _height; }

    glm::u8vec4 get_pixel(int x, int y) const;
    void set_pixel(int x, int y, glm::u8vec4 color);
    void fill(glm::u8vec4 color);

    // Level 0, tightly packed RGBA bytes.
    const std::vector<uint8_t>& data() const { return _data; }

    // Builds every level down to 1x1, each pixel the average of the 2x2 block
    // above it; colours are weighted by their alpha, so transparent texels do
    // not bleed their (meaningless) colour into visible edges. Any later pixel
    // write drops the levels again.
    void generate_mipmaps();
    bool has_mipmaps() const { return !_mips.empty(); }
    // Levels including level 0 (1 without mipmaps, 0 for an empty image).
    int level_count() const;
    // Size and bytes of a level; an out-of-range level gives (0, 0) and no bytes.
    glm::ivec2 level_size(int level) const;
    const std::vector<uint8_t>& level_data(int level) const;

    // Bumped on every change of the pixels or the levels.
    uint64_t revision() const { return _revision; }

    // Writes level 0 as a PNG file; empty on success, else the message to show.
    std::string save_png(const std::string& path) const;

private:
    void _changed();

    int _width = 0;
    int _height = 0;
    std::vector<uint8_t> _data;
    std::vector<std::vector<uint8_t>> _mips;  // levels 1..n
    uint64_t _revision = 1;
};

}  // namespace engine
