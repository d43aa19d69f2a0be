#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/rng.hpp"
#include "engine/math/color.hpp"
#include "src/game/king/cards/card_effect.hpp"
#include "src/game/king/cards/card_game.hpp"

namespace tarku {

// The King of the Court card catalogue (data/king_cards.json) and the
// weighted draw. The catalogue is read on first use and kept for the whole
// process; a missing or broken file leaves it empty (no card is ever drawn)
// and it is read again at the next use.
class KingCards {
public:
    static constexpr int MAX_TRIES = 5;
    static constexpr std::string_view COMMON = "comum";
    static constexpr std::string_view RARE = "rara";
    static constexpr std::string_view LEGENDARY = "lendaria";
    static constexpr std::string_view FALLBACK_RARITY_COLOR = "#9aa0a6";
    static constexpr size_t MAX_FILE_BYTES = 256 * 1024;

    // The shipped file, in the data folder beside the executable.
    static std::string default_path();

    static const nlohmann::ordered_json& catalog();
    static nlohmann::ordered_json card(std::string_view id);
    static nlohmann::ordered_json rarity(std::string_view id);
    static engine::Color rarity_color(std::string_view id);

    static CardEffectPtr draw(CardGame& game, int team, engine::Rng& rng,
                              const std::vector<std::string>& rarities = {});
    static CardEffectPtr make(CardGame& game, int team, std::string_view id, engine::Rng& rng);
    // None for an array of the wrong shape or an id the catalogue lacks.
    static CardEffectPtr effect_from_array(const nlohmann::ordered_json& array);

    // The weighted pick over a given catalogue: a card record, or null when
    // no rarity in play has weight.
    static const nlohmann::ordered_json* pick(const nlohmann::ordered_json& catalog, engine::Rng& rng,
                                              const std::vector<std::string>& rarities = {});
    // A catalogue as read from its file: every card record that breaks the
    // layout is left out with a log line; `error` gets why nothing usable was found.
    static nlohmann::ordered_json parse(const nlohmann::ordered_json& raw, std::string* error = nullptr);
    // Replaces the process-wide catalogue with the file at `path`; the reason when it failed.
    static std::string load(const std::string& path);

private:
    static nlohmann::ordered_json& _holder();
};

}  // namespace tarku
