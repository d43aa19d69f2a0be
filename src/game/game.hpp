#pragma once

#include <nlohmann/json.hpp>

#include "engine/core/node.hpp"

namespace tarku {

// STAND-IN: the match controller replaces this class. It holds only what the
// session service needs from the match screen: the six match parameters, the
// roster read from the match record online, the loaded notice of a client and
// a way for the host to end the match, so that rooms can go from the lobby to
// a match and back.
class Game : public engine::Node {
public:
    enum Mode : int { NORMAL = 0, CHAOS = 1, KING = 2 };

    Game() : engine::Node("Game") {}

    int team_size = 2;
    int difficulty = 1;
    int arena = 1;
    int match_length = 1;
    int game_mode = NORMAL;
    int king_minutes = 0;
    bool online = false;
    bool authority = true;
    // Online: the match record's places, team 0 first.
    nlohmann::ordered_json roster = nlohmann::ordered_json::array();

    void ready() override;
    // On the authority of an online match: back to the lobby.
    void finish();

private:
    void _read_match(const nlohmann::ordered_json& match);
};

}  // namespace tarku
