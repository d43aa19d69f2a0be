#pragma once

// A season in progress as the pass route sends it: level 6 of season 1, the
// first two levels of every track taken, and the given daily missions.

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "src/shop/client/shop.hpp"
#include "src/shop/pass_catalog.hpp"

namespace tarku::testing {

inline nlohmann::ordered_json season_state(nlohmann::ordered_json s, const nlohmann::ordered_json& dailies) {
    using Json = nlohmann::ordered_json;
    s["temporada"] = 1;
    s["nome"] = "Campeões";
    s["fim"] = Shop::now() + 12 * 86400;
    s["xp"] = 6 * PassCatalog::LEVEL_XP + 420;
    s["nivel"] = 6;
    s["xp_nivel"] = PassCatalog::LEVEL_XP;
    s["niveis"] = PassCatalog::LEVELS;
    s["premium"] = false;
    s["preco_premium"] = PassCatalog::PREMIUM_PRICE;
    Json tracks = Json::object();
    for (std::string_view t : PassCatalog::TRACKS) {
        Json list = Json::array();
        for (const Json& r : PassCatalog::track(1, t)) {
            Json d = PassCatalog::describe(r);
            d["pego"] = r["nivel"].get<int64_t>() <= 2;
            list.push_back(d);
        }
        tracks[std::string(t)] = list;
    }
    s["trilhas"] = tracks;
    s["diarias"] = dailies;
    s["diarias_em"] = Shop::now() + 3725;
    return s;
}

}  // namespace tarku::testing
