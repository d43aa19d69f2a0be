/*
 * Fits each visible child into the content rect of the "panel" stylebox, which is drawn over the
 * full rect; the minimum size adds the stylebox's own to the largest child's.
 */
#include "engine/ui/panel_container.hpp"

namespace engine {

glm::vec2 PanelContainer::get_minimum_size() const {
    glm::vec2 inner(0.0f);
    for (Control* c : _visible_controls()) inner = glm::max(inner, c->get_combined_minimum_size());
    return inner + get_theme_stylebox("panel")->minimum_size();
}

void PanelContainer::_layout_children() {
    Rect2 area = get_theme_stylebox("panel")->content_rect(Rect2(glm::vec2(0.0f), size()));
    // A container smaller than its content margins must not pass on a negative size.
    area.size = glm::max(area.size, glm::vec2(0.0f));
    for (Control* c : _visible_controls()) fit_child_in_rect(c, area);
}

void PanelContainer::draw_self(DrawList& list) {
    get_theme_stylebox("panel")->draw(list, Rect2(glm::vec2(0.0f), size()));
}

}  // namespace engine
