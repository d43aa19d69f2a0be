#pragma once

#include <optional>
#include <string>

#include "engine/math/color.hpp"

namespace tarku {

// What an effect asks to be shown over its target player: a ring on the
// floor with an outline, an icon above the head, sparks, a text line.
struct HighlightMarking {
    static constexpr const char* PARTICLES_FEET = "pes";
    static constexpr const char* PARTICLES_RISING = "sobe";

    bool ring = false;
    std::optional<engine::Color> color;
    std::string icon;
    std::string particles;  // "", PARTICLES_FEET or PARTICLES_RISING
    std::string line;
    std::optional<engine::Color> line_color;

    bool empty() const { return !ring && !color && icon.empty() && particles.empty() && line.empty(); }
};

}  // namespace tarku
