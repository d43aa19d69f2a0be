#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarku {

class CardEffect;

// What a card effect may ask of the match it plays in. The match controller
// answers it in a King of the Court match; keeping the effects behind this
// narrow view lets them be checked without building a whole match screen.
class CardGame {
public:
    virtual ~CardGame() = default;

    // The active, non-instant effects of the mode, in order of application.
    virtual const std::vector<std::shared_ptr<CardEffect>>& card_effects() const = 0;
    // Ids of the team's players on court (neither benched nor walking off), in id order.
    virtual std::vector<int> card_on_court(int team) const = 0;
    virtual bool card_is_on_court(int pid) const = 0;
    // The player's shown name; empty for an id that names nobody.
    virtual std::string card_player_name(int pid) const = 0;
    // The shirt number his look holds, none when the look has no number.
    virtual std::optional<int> card_player_number([[maybe_unused]] int pid) const { return std::nullopt; }

    // Actions of the instant cards and of the card that benches a rival.
    virtual void steal_point(int team) = 0;
    virtual void draw_extra_cards(int team, int count) = 0;
    virtual void card_send_off(int pid) = 0;
    virtual void card_bring_back(int pid) = 0;
};

}  // namespace tarku
