#pragma once

#include "engine/ui/control.hpp"

namespace tarku {

// The diagonal band decoration of a shop card, drawn under its texts and
// clipped to the card: translucent white parallelograms, and on the
// featured card a brighter band that sweeps across now and then.
class Stripes : public engine::Control {
public:
    static constexpr float BAND_WIDTH = 14.0f;
    static constexpr float BAND_STEP = 46.0f;
    static constexpr float BAND_ALPHA = 0.07f;
    static constexpr float SHINE_WIDTH = 50.0f;
    static constexpr float SHINE_ALPHA = 0.22f;
    static constexpr double SHINE_TIME = 1.1;
    static constexpr double SHINE_EVERY = 3.5;
    static constexpr float OVERHANG = 20.0f;
    static constexpr float SHINE_MARGIN = 60.0f;

    explicit Stripes(bool animated = false);

    bool animated() const { return _animated; }
    // Seconds into the shine cycle.
    double clock() const { return _clock; }
    // The shine band's left x now, or nothing while it rests.
    bool shine_x(float& x) const;
    // The x of every band's lower left corner, for a card of `size`.
    static std::vector<float> band_starts(glm::vec2 size);

    void process(double delta) override;
    void draw_self(engine::DrawList& list) override;

private:
    static void _band(engine::DrawList& list, float x, float width, float height, const engine::Color& color);

    bool _animated = false;
    double _clock = 0.0;
};

}  // namespace tarku
