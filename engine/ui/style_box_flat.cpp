/*
 * Draws a flat style in one of two ways: as a centred horizontal line, or as an optional shadow
 * with a rounded, bordered box over it.
 */
#include "engine/ui/style_box_flat.hpp"

#include "engine/ui/draw_list.hpp"

namespace engine {

void StyleBoxFlat::draw(DrawList& list, const Rect2& rect) const {
    if (line_thickness > 0.0f) {
        float y = rect.position.y + (rect.size.y - line_thickness) * 0.5f;
        list.rect(Rect2(rect.position.x, y, rect.size.x, line_thickness), bg_color);
        return;
    }
    Rect2 r = draw_rect(rect);
    if (shadow_size > 0 && shadow_color.a > 0.0f) {
        Rect2 s(r.position + shadow_offset, r.size);
        list.shadow(s, shadow_color, corner_radius, float(shadow_size));
    }
    bool has_border = border_color.a > 0.0f &&
                      (border_width.x > 0 || border_width.y > 0 || border_width.z > 0 || border_width.w > 0);
    // The shadow is already in the list by now, so a style with neither centre nor border still
    // draws its shadow.
    if (!draw_center && !has_border) return;
    list.box(r, draw_center ? bg_color : Color(0, 0, 0, 0), corner_radius,
             has_border ? border_width : glm::vec4(0.0f), border_color, draw_center);
}

}  // namespace engine
