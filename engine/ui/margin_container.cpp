/*
 * Insets children by four theme constants. The minimum size adds the margins to the largest child
 * minimum, and layout hands the same reduced rect to each visible child, so siblings share one
 * area instead of stacking.
 */
#include "engine/ui/margin_container.hpp"

#include <algorithm>

namespace engine {

void MarginContainer::set_margins(int left, int top, int right, int bottom) {
    add_theme_constant_override("margin_left", left);
    add_theme_constant_override("margin_top", top);
    add_theme_constant_override("margin_right", right);
    add_theme_constant_override("margin_bottom", bottom);
}

glm::vec4 MarginContainer::_margins() const {
    return glm::vec4(float(get_theme_constant("margin_left")), float(get_theme_constant("margin_top")),
                     float(get_theme_constant("margin_right")), float(get_theme_constant("margin_bottom")));
}

glm::vec2 MarginContainer::get_minimum_size() const {
    glm::vec4 m = _margins();
    glm::vec2 inner(0.0f);
    for (Control* c : _visible_controls()) inner = glm::max(inner, c->get_combined_minimum_size());
    return inner + glm::vec2(m.x + m.z, m.y + m.w);
}

void MarginContainer::_layout_children() {
    glm::vec4 m = _margins();
    // Margins wider than the container leave a zero size, never a negative one: width 10 with 8 on
    // both sides gives max(0, -6) = 0.
    Rect2 area(m.x, m.y, std::max(0.0f, size().x - m.x - m.z), std::max(0.0f, size().y - m.y - m.w));
    for (Control* c : _visible_controls()) fit_child_in_rect(c, area);
}

}  // namespace engine
