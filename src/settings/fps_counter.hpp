#pragma once

#include <functional>
#include <string>

#include "engine/ui/canvas_layer.hpp"

namespace engine {
class Label;
}

namespace tarku {

// The frame-rate readout in the top-right corner, above every other overlay.
// Its text changes twice a second of real time (slow motion does not slow
// it), not every frame, and it stops updating while the game is paused, so
// the label then keeps its last text.
class FpsCounter : public engine::CanvasLayer {
public:
    static constexpr int LAYER = 120;
    static constexpr double UPDATE_INTERVAL = 0.5;
    static constexpr int FONT_WEIGHT = 700;
    static constexpr int FONT_SIZE = 18;
    static constexpr int OUTLINE_SIZE = 4;
    static constexpr float MARGIN = 12.0f;
    static constexpr float WIDTH = 240.0f;
    static constexpr double MAX_SHOWN_FPS = 1e6;

    FpsCounter();

    // Where the frame rate is read; the running app's measured rate unless
    // replaced (0 without an app).
    std::function<double()> measured_fps;

    const std::string& text() const;
    engine::Label* label() const { return _label; }

    void process(double delta) override;

private:
    static double _app_fps();

    engine::Label* _label = nullptr;
    double _countdown = 0.0;  // 0 at start, so the first shown frame writes the text
};

}  // namespace tarku
