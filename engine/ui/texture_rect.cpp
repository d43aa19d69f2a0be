/*
 * Sizes and places a texture inside a control: picture_rect turns the stretch mode into a local
 * rect, and draw_self draws the texture there, tinted by the colour.
 */
#include "engine/ui/texture_rect.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

TextureRect::TextureRect(std::string name, std::shared_ptr<Texture> texture)
    : Control(std::move(name)), _texture(std::move(texture)) {
    set_mouse_filter(MouseFilter::PASS);
}

glm::vec2 TextureRect::get_minimum_size() const {
    if (_expand || !_texture) return glm::vec2(0.0f);
    return glm::vec2(float(_texture->width()), float(_texture->height()));
}

Rect2 TextureRect::picture_rect() const {
    if (!_texture || _texture->width() == 0 || _texture->height() == 0) return Rect2();
    glm::vec2 pic(float(_texture->width()), float(_texture->height()));
    switch (_stretch) {
        case Stretch::SCALE:
            return Rect2(glm::vec2(0.0f), size());
        case Stretch::KEEP:
            return Rect2(glm::vec2(0.0f), pic);
        case Stretch::KEEP_CENTERED:
            // Flooring keeps the origin on whole local units when the spare space is odd: (101 -
            // 50) * 0.5 = 25.5 becomes 25.
            return Rect2(glm::floor((size() - pic) * 0.5f), pic);
        case Stretch::KEEP_ASPECT_CENTERED: {
            // The smaller ratio lets the whole picture fit: 200x100 in a 100x100 rect gives k =
            // 0.5, so it lands as 100x50 at (0, 25).
            float k = std::min(size().x / pic.x, size().y / pic.y);
            glm::vec2 s = pic * k;
            return Rect2((size() - s) * 0.5f, s);
        }
    }
    return Rect2(glm::vec2(0.0f), size());
}

void TextureRect::draw_self(DrawList& list) {
    if (_texture) list.texture(_texture, picture_rect(), _color);
}

}  // namespace engine
