#pragma once

#include <memory>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/math/color.hpp"
#include "engine/ui/rect2.hpp"

namespace engine {

class DrawList;

// A flat style: a filled rounded rectangle with per-side borders, content
// margins, an optional soft shadow and expand margins that draw it beyond
// the control's rect (a focus ring around a button). With a line thickness
// it is drawn as a horizontal line centred in the rect instead (separators).
class StyleBoxFlat {
public:
    enum Side { LEFT = 0, TOP = 1, RIGHT = 2, BOTTOM = 3 };

    static std::shared_ptr<StyleBoxFlat> create() { return std::make_shared<StyleBoxFlat>(); }
    std::shared_ptr<StyleBoxFlat> duplicate() const { return std::make_shared<StyleBoxFlat>(*this); }

    Color bg_color{0.6f, 0.6f, 0.6f, 1.0f};
    bool draw_center = true;
    Color border_color{0.8f, 0.8f, 0.8f, 1.0f};
    glm::vec4 border_width{0.0f};    // left, top, right, bottom
    glm::vec4 corner_radius{0.0f};   // top-left, top-right, bottom-right, bottom-left
    glm::vec4 content_margin{0.0f};  // left, top, right, bottom
    glm::vec4 expand_margin{0.0f};   // left, top, right, bottom
    Color shadow_color{0.0f, 0.0f, 0.0f, 0.6f};
    int shadow_size = 0;
    glm::vec2 shadow_offset{0.0f};
    float line_thickness = 0.0f;

    void set_border_width_all(float w) { border_width = glm::vec4(w); }
    void set_border_width(Side side, float w) { border_width[side] = w; }
    void set_corner_radius_all(float r) { corner_radius = glm::vec4(r); }
    void set_content_margin_all(float m) { content_margin = glm::vec4(m); }
    void set_content_margin(Side side, float m) { content_margin[side] = m; }
    void set_expand_margin_all(float m) { expand_margin = glm::vec4(m); }

    float margin(Side side) const { return content_margin[side]; }
    // The content margins added up: the least size of a control in this style.
    glm::vec2 minimum_size() const {
        return glm::vec2(content_margin[LEFT] + content_margin[RIGHT],
                         content_margin[TOP] + content_margin[BOTTOM]);
    }
    // Where content goes inside `rect`.
    Rect2 content_rect(const Rect2& rect) const {
        return rect.grow_sides(-content_margin[LEFT], -content_margin[TOP], -content_margin[RIGHT],
                               -content_margin[BOTTOM]);
    }
    // The rect the box is drawn in, with the expand margins.
    Rect2 draw_rect(const Rect2& rect) const {
        return rect.grow_sides(expand_margin[LEFT], expand_margin[TOP], expand_margin[RIGHT],
                               expand_margin[BOTTOM]);
    }

    void draw(DrawList& list, const Rect2& rect) const;
};

}  // namespace engine
