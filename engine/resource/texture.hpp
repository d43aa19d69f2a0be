#pragma once

#include <cstdint>
#include <memory>

#include "engine/resource/image.hpp"

namespace engine {

// What the renderer samples: a shared picture plus how to sample it. The
// picture stays on the CPU; the renderer uploads it on first use and again
// whenever `revision()` moves.
class Texture {
public:
    enum class Filter { NEAREST, LINEAR };

    Texture() = default;
    explicit Texture(std::shared_ptr<Image> image, Filter filter = Filter::LINEAR, bool mipmaps = true,
                     bool repeat = false);
    static std::shared_ptr<Texture> create(std::shared_ptr<Image> image, Filter filter = Filter::LINEAR,
                                           bool mipmaps = true, bool repeat = false);

    const std::shared_ptr<Image>& image() const { return _image; }
    void set_image(std::shared_ptr<Image> image);
    int width() const { return _image ? _image->width() : 0; }
    int height() const { return _image ? _image->height() : 0; }

    Filter filter() const { return _filter; }
    void set_filter(Filter filter);
    // Sample from mipmaps (the renderer builds them from the image when the
    // image has none of its own).
    bool mipmaps() const { return _mipmaps; }
    void set_mipmaps(bool on);
    // Texture coordinates outside 0..1 wrap around instead of clamping.
    bool repeat() const { return _repeat; }
    void set_repeat(bool on);

    // Moves on any change of the settings, of the image object or of the
    // image's own pixels (both counters only grow, so their sum does too).
    uint64_t revision() const { return _revision + (_image ? _image->revision() : 0); }

private:
    std::shared_ptr<Image> _image;
    Filter _filter = Filter::LINEAR;
    bool _mipmaps = true;
    bool _repeat = false;
    uint64_t _revision = 1;
};

}  // namespace engine
