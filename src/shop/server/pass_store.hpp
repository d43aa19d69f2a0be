#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "src/shop/server/pass_progress.hpp"

namespace tarku {

class ShopStore;
class PlayerRecord;

// The season pass on the shop server: the four pass routes, run over one
// player record of the economy store. No state of its own: each account's
// progress lives under "passe" in its record, and the items behind claimed
// levels are recomputed from the pass rules whenever they are needed.
class PassStore {
public:
    using Record = nlohmann::ordered_json;
    // [HTTP status, reply record].
    using Reply = std::pair<int, Record>;

    static constexpr std::string_view PATH = "/passe";
    static constexpr int64_t LEVEL_REFUSED = -1;

    // A request under "/passe" with the account its credentials authenticate (null: none) and
    // its body as a JSON object.
    static Reply route(ShopStore& store, std::string_view method, std::string_view path, PlayerRecord* player,
                       const Record& body);

    // The progress brought up to date: a new season closes the old one and
    // starts afresh; a new day or week draws new missions.
    static PassProgress& ensure(ShopStore& store, PlayerRecord& player);
    static Record state_json(ShopStore& store, PlayerRecord& player);
    static Record report_match(ShopStore& store, PlayerRecord& player, const Record& body);
    // Level 0 claims everything claimable.
    static Record claim(ShopStore& store, PlayerRecord& player, int64_t level, std::string_view track_name);
    static Record buy_premium(ShopStore& store, PlayerRecord& player);

    // "nivel" of a claim body: missing is 0, a number its integer part, anything else LEVEL_REFUSED.
    static int64_t claim_level(const Record& body);

private:
    static void _close_season(PlayerRecord& player, const PassProgress& old);
    static Record _grant(PlayerRecord& player, const Record& reward);
    static Record _missions_json(const std::vector<PassProgress::Mission>& missions);
    static Record _refusal(ShopStore& store, PlayerRecord& player, std::string_view message);
};

}  // namespace tarku
