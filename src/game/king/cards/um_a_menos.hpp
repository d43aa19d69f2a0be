#pragma once

#include <string>
#include <string_view>

#include "src/game/king/cards/card_effect.hpp"

namespace tarku {

// Card "um_a_menos": a rival player, chosen by his own team's vote, sits on the bench for a while.
class UmAMenos : public CardEffect {
public:
    static constexpr std::string_view LINE_COLOR = "#ff5a4a";

    void setup(CardGame& game, engine::Rng& rng) override;
    bool needs_vote() const override { return target_pid < 0; }
    void apply(CardGame& game) override;
    void remove(CardGame& game) override;
    HighlightMarking highlight(const CardGame& game) const override;
};

}  // namespace tarku
