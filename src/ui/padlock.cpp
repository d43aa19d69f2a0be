#include "src/ui/padlock.hpp"

#include <cmath>
#include <numbers>

#include "src/ui/ui_theme.hpp"

namespace tarku {

Padlock::Padlock() : engine::Control("Padlock") {
    set_mouse_filter(MouseFilter::IGNORE);
    set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
}

void Padlock::draw_self(engine::DrawList& list) {
    glm::vec2 c = centre();
    list.rect(engine::Rect2(c + glm::vec2(-8.0f, -2.0f), BODY_SIZE), UiTheme::INK);
    // The upper half of the shackle's circle: from the left (pi) over the top to the right (2 pi).
    list.arc(c + glm::vec2(0.0f, -2.0f), SHACKLE_RADIUS, std::numbers::pi_v<float>,
             2.0f * std::numbers::pi_v<float>, SHACKLE_POINTS - 1, UiTheme::INK, SHACKLE_WIDTH);
    list.circle(c + glm::vec2(0.0f, 4.0f), KEYHOLE_RADIUS, UiTheme::SUN);
}

}  // namespace tarku
