#pragma once

#include <memory>
#include <string>

#include "engine/ui/control.hpp"

namespace engine {

// A picture. Its minimum size is the texture's unless `expand`; the stretch
// mode says how the picture fills the rect.
class TextureRect : public Control {
public:
    enum class Stretch { SCALE, KEEP, KEEP_CENTERED, KEEP_ASPECT_CENTERED };

    explicit TextureRect(std::string name = "", std::shared_ptr<Texture> texture = nullptr);
    std::string_view theme_class() const override { return "TextureRect"; }

    const std::shared_ptr<Texture>& texture() const { return _texture; }
    void set_texture(std::shared_ptr<Texture> t) { _texture = std::move(t); }
    bool expand() const { return _expand; }
    void set_expand(bool on) { _expand = on; }
    Stretch stretch_mode() const { return _stretch; }
    void set_stretch_mode(Stretch s) { _stretch = s; }
    const Color& color() const { return _color; }
    void set_color(const Color& c) { _color = c; }

    // Where the picture lands inside the rect.
    Rect2 picture_rect() const;
    glm::vec2 get_minimum_size() const override;
    void draw_self(DrawList& list) override;

private:
    std::shared_ptr<Texture> _texture;
    bool _expand = false;
    Stretch _stretch = Stretch::SCALE;
    Color _color{1.0f, 1.0f, 1.0f, 1.0f};
};

}  // namespace engine
