#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/math/color.hpp"
#include "src/game/king/card_view.hpp"
#include "src/game/king/cards/card_effect.hpp"
#include "src/game/king/cards/card_game.hpp"
#include "src/game/king/cards/highlight_marking.hpp"

namespace tarku {

// How the active cards show: the chips of each team on the HUD, the marks
// over targeted players (several cards on one player merged into one mark)
// and the face of a card on the card overlay.
class CardMarks {
public:
    struct Chip {
        std::string text;
        engine::Color color;
    };

    // One chip per active effect owned by `team`, in list order.
    static std::vector<Chip> chips(const std::vector<CardEffectPtr>& effects, const CardGame& game, int team);
    // The merged mark of every targeted player that has one.
    static std::map<int, HighlightMarking> highlights(const std::vector<CardEffectPtr>& effects,
                                                   const CardGame& game);
    static CardView view(const CardEffect& effect, const CardGame& game);
};

}  // namespace tarku
