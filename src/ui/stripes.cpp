/*
 * Draws slanted translucent bands and, when animated, a brighter one that crosses them. process()
 * advances a looping clock, shine_x() turns it into a position, and draw_self() paints both kinds
 * through _band() inside a clip.
 */
#include "src/ui/stripes.hpp"

#include <cmath>

namespace tarku {

Stripes::Stripes(bool animated) : engine::Control("Stripes"), _animated(animated) {
    set_mouse_filter(MouseFilter::IGNORE);
    set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
}

// Each band leans right by h on its way up, so the first starts at -h to reach the upper left
// corner: a height of 112 gives -152.
std::vector<float> Stripes::band_starts(glm::vec2 size) {
    std::vector<float> out;
    float h = size.y + 2.0f * OVERHANG;
    for (float x = -h; x < size.x + h; x += BAND_STEP) out.push_back(x);
    return out;
}

bool Stripes::shine_x(float& x) const {
    if (!_animated || _clock >= SHINE_TIME) return false;
    float h = size().y + 2.0f * OVERHANG;
    // The margin exceeds SHINE_WIDTH, so the sweep starts and ends fully outside the clip.
    float from = -h - SHINE_MARGIN;
    float to = size().x + SHINE_MARGIN;
    x = from + (to - from) * float(_clock / SHINE_TIME);
    return true;
}

void Stripes::process(double delta) {
    // The clock stands still while hidden, so the sweep resumes where it stopped.
    if (!_animated || !is_visible_in_tree()) return;
    _clock = std::fmod(_clock + delta, SHINE_EVERY);
}

// A parallelogram whose lower edge runs at y = H from x to x + width and
// whose upper edge runs at y = -OVERHANG from x + H to x + H + width.
void Stripes::_band(engine::DrawList& list, float x, float width, float height, const engine::Color& color) {
    float h = height + 2.0f * OVERHANG;
    glm::vec2 a(x, h), b(x + width, h), c(x + h + width, -OVERHANG), d(x + h, -OVERHANG);
    list.polygon({a, b, c, a, c, d}, color);
}

void Stripes::draw_self(engine::DrawList& list) {
    glm::vec2 s = size();
    list.push_clip(engine::Rect2(glm::vec2(0.0f), s));
    for (float x : band_starts(s)) _band(list, x, BAND_WIDTH, s.y, engine::Color(1.0f, 1.0f, 1.0f, BAND_ALPHA));
    float shine = 0.0f;
    if (shine_x(shine)) _band(list, shine, SHINE_WIDTH, s.y, engine::Color(1.0f, 1.0f, 1.0f, SHINE_ALPHA));
    list.pop_clip();
}

}  // namespace tarku
