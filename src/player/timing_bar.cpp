/*
 * Four flat quads, stacked by priority, show one timed hit, and the constructor settles their
 * shapes and base colours for good. After that process() only ages the bar, derives one shared
 * alpha from the age, and queues the node for removal when the fade ends.
 */
#include "src/player/timing_bar.hpp"

#include <algorithm>

#include "engine/scene/mesh_instance_3d.hpp"
#include "src/game/match/feel.hpp"
#include "src/player/charge_bar.hpp"

namespace tarku {

TimingBar::TimingBar(int offset) : engine::Node3D("TimingBar") {
    set_position(glm::vec3(0.0f, HEIGHT, 0.0f));
    struct Piece {
        float width, height, x;
        engine::Color color;
    };
    const std::array<Piece, 4> pieces{{{0.96f, 0.16f, 0.0f, Feel::INK},
                                       {0.9f, 0.1f, 0.0f, grade_color(offset)},
                                       {0.025f, 0.14f, 0.0f, Feel::INK},
                                       {0.05f, 0.18f, marker_x(offset), engine::Color(1.0f, 1.0f, 1.0f)}}};
    for (int i = 0; i < 4; ++i) {
        auto* quad = make_child<engine::MeshInstance3D>();
        quad->set_cast_shadow(false);
        quad->set_mesh(ChargeBar::overlay_quad(pieces[i].width, pieces[i].height, pieces[i].x));
        _colors[i] = pieces[i].color;
        _materials[i] = ChargeBar::overlay_material(pieces[i].color, FIRST_PRIORITY + i);
        quad->set_material_override(_materials[i]);
    }
}

float TimingBar::marker_x(int offset) {
    // Offsets past the window stop at the end of the bar: half a window late gives 0.5 * 0.45 =
    // 0.225.
    return std::clamp(float(offset) / Feel::TIMED_WINDOW, -1.0f, 1.0f) * MARKER_RANGE;
}

engine::Color TimingBar::grade_color(int offset) {
    return Feel::timing_grade(offset) == Feel::OFF ? Feel::TIMED_LATE_COLOR : Feel::TIMED_GOOD_COLOR;
}

void TimingBar::process(double delta) {
    _age += float(delta);
    float hold = HOLD_SHARE * Feel::TIMED_BAR_TIME;
    float fade = FADE_SHARE * Feel::TIMED_BAR_TIME;
    // The clamp keeps alpha at 1 through the hold; at 85% of the bar time it is 1 - 0.15 / 0.3 =
    // 0.5.
    _alpha = std::clamp(1.0f - (_age - hold) / fade, 0.0f, 1.0f);
    for (int i = 0; i < 4; ++i) {
        // Starting from the stored colour keeps the fade from compounding over frames.
        engine::Color c = _colors[i];
        c.a *= _alpha;
        _materials[i]->set_albedo(c);
    }
    if (_age >= hold + fade) queue_free();
}

}  // namespace tarku
