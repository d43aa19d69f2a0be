/*
 * Reads the match parameters from the lobby's record when online, keeps the defaults otherwise,
 * and lets a King match replace team size and arena. A client then reports that it has loaded.
 * finish() ends the match only for the authority of an online one.
 */
#include "src/game/game.hpp"

#include <algorithm>

#include "engine/io/json_util.hpp"
#include "src/game/court.hpp"
#include "src/game/king_config.hpp"
#include "src/game/rules.hpp"
#include "src/net/net.hpp"

namespace tarku {

void Game::ready() {
    Net* net = Net::of(this);
    online = net && net->is_online();
    authority = !online || net->is_server();
    if (online) _read_match(engine::get_object(net->lobby(), "match"));
    // Has to follow _read_match(), which may set king_minutes: a record with game_mode 0 and
    // king_minutes 10 still becomes KING here.
    if (king_minutes > 0) game_mode = KING;
    if (game_mode == KING) {
        team_size = KingConfig::load(net ? net->king_config_path : KingConfig::default_path()).team_size;
        arena = Court::GYM;
    }
    if (online && !authority) net->notify_match_loaded();
}

void Game::_read_match(const nlohmann::ordered_json& match) {
    team_size = int(engine::get_int(match, "team_size", 2, 2, 6));
    difficulty = int(engine::get_int(match, "difficulty", 1, 0, 2));
    arena = int(engine::get_int(match, "arena", Court::GYM, 0, 1));
    match_length = int(engine::get_int(match, "match_length", Rules::LONG, 0, 2));
    game_mode = int(engine::get_int(match, "game_mode", NORMAL, 0, 2));
    king_minutes = int(engine::get_int(match, "king_minutes", 0, 0, 30));
    roster = engine::get_array(match, "roster");
}

void Game::finish() {
    Net* net = Net::of(this);
    if (net && online && authority) net->end_match();
}

}  // namespace tarku
