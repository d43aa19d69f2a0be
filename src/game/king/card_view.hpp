#pragma once

#include <string>

#include "engine/math/color.hpp"

namespace tarku {

// What the card overlay draws for one King of the Court card: the owner's
// team, the card's face and its rarity. An empty view (no title) stands for
// a team that drew nothing.
struct CardView {
    std::string team_name;
    engine::Color team_color{1.0f, 1.0f, 1.0f, 1.0f};
    std::string icon;
    engine::Color effect_color{1.0f, 1.0f, 1.0f, 1.0f};
    std::string title;
    std::string desc;
    std::string player;  // the target's line, empty without a target
    std::string rarity_name;
    engine::Color rarity_color{1.0f, 1.0f, 1.0f, 1.0f};
    bool legendary = false;

    bool empty() const { return title.empty(); }
};

}  // namespace tarku
