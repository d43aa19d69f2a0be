/*
 * Asks for the largest child minimum on each axis and centres every visible child on the same
 * point, so several overlap.
 */
#include "engine/ui/center_container.hpp"

#include <cmath>

namespace engine {

glm::vec2 CenterContainer::get_minimum_size() const {
    glm::vec2 inner(0.0f);
    for (Control* c : _visible_controls()) inner = glm::max(inner, c->get_combined_minimum_size());
    return inner;
}

void CenterContainer::_layout_children() {
    for (Control* c : _visible_controls()) {
        glm::vec2 m = c->get_combined_minimum_size();
        // Negative for a child larger than the container, which then overhangs both sides.
        glm::vec2 at = glm::floor((size() - m) * 0.5f);
        c->set_rect_from_parent(Rect2(at, m));
    }
}

}  // namespace engine
