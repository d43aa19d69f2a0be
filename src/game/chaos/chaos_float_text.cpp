/*
 * Shows a short gain message in the 3D world that rises, fades and removes itself. The constructor
 * fixes the look and the starting point; process then derives height and opacity from the age
 * alone, so the motion does not depend on the frame rate.
 */
#include "src/game/chaos/chaos_float_text.hpp"

#include <algorithm>

#include "src/ui/ui_theme.hpp"

namespace tarku {

ChaosFloatText::ChaosFloatText(const glm::vec3& at, int amount, const std::string& label)
    : engine::Label3D("KiText"), _start(at) {
    set_text(text_for(amount, label));
    set_font(UiTheme::font(800));
    set_font_size(label.empty() ? 30 : 36);
    set_outline_size(12);
    set_modulate(engine::Color::from_rgb24(0xffd23f));
    set_outline_modulate(UiTheme::INK);
    set_billboard(true);
    set_fixed_size(true);
    set_pixel_size(PIXEL);
    set_no_depth_test(true);
    // The outline sits one priority below the text so that it is drawn behind the letters.
    set_render_priority(20);
    set_outline_render_priority(19);
    // It stays where it began, whatever the body does.
    set_top_level(true);
    set_position(at);
}

std::string ChaosFloatText::text_for(int amount, const std::string& label) {
    const std::string ki = "+" + std::to_string(amount) + " KI";
    return label.empty() ? ki : label + " " + ki;
}

void ChaosFloatText::process(double delta) {
    _age += delta;
    const float t = float(std::min(_age / LIFE, 1.0));
    set_position(_start + glm::vec3(0.0f, RISE * t, 0.0f));
    // Stays 0 until FADE_FROM, then climbs to 1 at LIFE: at age 1.05 it is 0.25 / 0.5, so text and
    // outline are half transparent.
    const float fade = float(std::clamp((_age - FADE_FROM) / (LIFE - FADE_FROM), 0.0, 1.0));
    set_modulate(engine::Color::from_rgb24(0xffd23f).with_alpha(1.0f - fade));
    set_outline_modulate(UiTheme::INK.with_alpha(1.0f - fade));
    if (_age >= LIFE) queue_free();
}

}  // namespace tarku
