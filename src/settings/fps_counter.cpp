#include "src/settings/fps_counter.hpp"

#include <cmath>

#include "engine/app/app.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/ui/label.hpp"
#include "src/ui/ui_theme.hpp"

namespace tarku {

FpsCounter::FpsCounter() : engine::CanvasLayer("FpsCounter", LAYER), measured_fps(&FpsCounter::_app_fps) {
    // It sits among the process-wide services, which run while paused; the
    // readout must not.
    set_pause_mode(PauseMode::PAUSABLE);
    _label = make_child<engine::Label>("Label");
    _label->set_mouse_filter(engine::Control::MouseFilter::IGNORE);
    _label->set_anchor(engine::Control::SIDE_LEFT, 1.0f);
    _label->set_anchor(engine::Control::SIDE_RIGHT, 1.0f);
    _label->set_offset(engine::Control::SIDE_LEFT, -MARGIN - WIDTH);
    _label->set_offset(engine::Control::SIDE_RIGHT, -MARGIN);
    _label->set_offset(engine::Control::SIDE_TOP, MARGIN);
    _label->set_offset(engine::Control::SIDE_BOTTOM, MARGIN);
    _label->set_horizontal_alignment(engine::Label::HorizontalAlignment::RIGHT);
    _label->add_theme_font_override("font", UiTheme::font(FONT_WEIGHT));
    _label->set_font_size(FONT_SIZE);
    _label->set_font_color(engine::Color(1.0f, 1.0f, 1.0f));
    _label->set_outline(OUTLINE_SIZE, engine::Color(0.0f, 0.0f, 0.0f, 0.85f));
}

const std::string& FpsCounter::text() const {
    return _label->text();
}

void FpsCounter::process(double delta) {
    if (!visible() || !tree()) return;
    // The tree's real frame time: the scaled delta would stall the readout in
    // slow motion (and freeze it outright at a time scale of 0).
    _countdown -= tree()->real_delta();
    if (_countdown > 0.0) return;
    _countdown = UPDATE_INTERVAL;
    double fps = measured_fps ? measured_fps() : 0.0;
    if (!std::isfinite(fps) || fps < 0.0) fps = 0.0;
    if (fps > MAX_SHOWN_FPS) fps = MAX_SHOWN_FPS;
    _label->set_text(std::to_string(static_cast<long long>(fps)) + " FPS");
}

double FpsCounter::_app_fps() {
    engine::App* app = engine::App::get();
    return app ? app->loop().measured_fps() : 0.0;
}

}  // namespace tarku
