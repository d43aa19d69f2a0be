#pragma once

#include "engine/ui/control.hpp"

namespace tarku {

// The padlock over a locked reward cell of the pass page: ink body and
// shackle with a sun-yellow keyhole near the bottom right corner. It
// ignores the mouse, so the cell under it still takes the press.
class Padlock : public engine::Control {
public:
    static constexpr glm::vec2 CORNER_INSET{13.0f, 16.0f};
    static constexpr glm::vec2 BODY_SIZE{16.0f, 12.0f};
    static constexpr float SHACKLE_RADIUS = 5.5f;
    static constexpr float SHACKLE_WIDTH = 2.5f;
    static constexpr int SHACKLE_POINTS = 12;
    static constexpr float KEYHOLE_RADIUS = 1.8f;

    Padlock();

    // The reference point the parts are placed around.
    glm::vec2 centre() const { return size() - CORNER_INSET; }

    void draw_self(engine::DrawList& list) override;
};

}  // namespace tarku
