#include "engine/resource/texture.hpp"

namespace engine {

Texture::Texture(std::shared_ptr<Image> image, Filter filter, bool mipmaps, bool repeat)
    : _image(std::move(image)), _filter(filter), _mipmaps(mipmaps), _repeat(repeat) {}

std::shared_ptr<Texture> Texture::create(std::shared_ptr<Image> image, Filter filter, bool mipmaps,
                                         bool repeat) {
    return std::make_shared<Texture>(std::move(image), filter, mipmaps, repeat);
}

void Texture::set_image(std::shared_ptr<Image> image) {
    // The old and new image counters are unrelated: pick our own share so
    // that the sum still moves past its value before the swap.
    uint64_t before = revision();
    _image = std::move(image);
    uint64_t image_revision = _image ? _image->revision() : 0;
    _revision = image_revision <= before ? before + 1 - image_revision : 1;
}

void Texture::set_filter(Filter filter) {
    _filter = filter;
    ++_revision;
}

void Texture::set_mipmaps(bool on) {
    _mipmaps = on;
    ++_revision;
}

void Texture::set_repeat(bool on) {
    _repeat = on;
    ++_revision;
}

}  // namespace engine
