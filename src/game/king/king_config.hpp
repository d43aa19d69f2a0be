#pragma once

#include <string>
#include <string_view>

#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>

namespace tarku {

// How a King of the Court match runs: the halves, how the teams grow, how a
// level match ends and when the card rounds fall. Shipped as
// data/king_config.json; every machine of an online match reads its own copy.
//
// Reading never fails: a missing or unreadable file, a field that is absent or
// of the wrong type all take the defaults below, and values outside the ranges
// the match relies on are pulled back into them.
struct KingConfig {
    static constexpr std::string_view TIE_GOLDEN_POINT = "ponto_de_ouro";
    static constexpr std::string_view TIE_SERVE_SHOOTOUT = "duelo_de_saques";
    static constexpr int MIN_TEAM_SIZE = 2;
    static constexpr int MAX_TEAM_SIZE = 6;
    // The lobby offers halves of 1 to 30 minutes; the shipped default must be one of them.
    static constexpr int MAX_HALF_MINUTES = 30;
    static constexpr size_t MAX_FILE_BYTES = 64 * 1024;

    int half_minutes = 5;
    bool running_clock = false;
    double halftime_seconds = 10.0;
    int team_size = 6;
    int start_size = 2;
    double full_team_at = 0.8;
    double entry_run_seconds = 2.0;
    bool golden_minute = true;
    double golden_minute_seconds = 60.0;
    std::string tie_break{TIE_GOLDEN_POINT};
    bool cards_enabled = true;
    glm::dvec2 card_window_1{0.4, 0.7};
    glm::dvec2 card_window_2{0.2, 0.6};
    double vote_seconds = 10.0;

    // The shipped record, in the data folder beside the executable.
    static std::string default_path();
    static KingConfig load(const std::string& path = default_path());
    static KingConfig from_json(const nlohmann::ordered_json& record);
    nlohmann::ordered_json to_json() const;
};

}  // namespace tarku
