// The King of the Court hooks of the match controller. Without the mode each
// one does nothing or answers the neutral value, so a normal match reads
// straight through them; the mode's own flow fills them in.
#include "src/ball/ball.hpp"
#include "src/game/game.hpp"

namespace tarku {

void Game::_king_clock() {}
void Game::_update_leaving() {}

bool Game::_king_time_is_up() const { return king && king->time_up(); }

bool Game::_king_something_due() const {
    return king && (king->entry_due() || king->cards_due() || king->golden_minute_due());
}

void Game::_king_time_up() {
    if (!king) return;
    // Until the mode's flow lands, a half that runs out plays on.
}

void Game::_start_halftime() { _between_rallies(); }
void Game::_halftime_tick() { _between_rallies(); }
void Game::_start_shootout() { _between_rallies(); }
void Game::_duel_serve() { _start_serve(); }
void Game::_end_duel_serve(int /*winner*/) { _update_hud(); }
void Game::_announce(const std::string& text, bool long_whistle) {
    _play_sound(long_whistle ? "whistle_long" : "whistle", glm::vec3(0.0f));
    _popup(text, true);
}

void Game::_start_entry() { _start_serve(); }
void Game::_wait_entering() { phase = ENTRY; }

void Game::_entry_tick() {
    bool all_in = true;
    for (const Player* p : _entering)
        if (!_arrived(p)) all_in = false;
    if (tick >= _entry_until || all_in) {
        _entering.clear();
        _between_rallies();
    }
}

bool Game::_arrived(const Player* p) const {
    const size_t id = size_t(p->player_id);
    if (id >= _homes.size()) return true;
    const glm::vec3 d = p->position() - _homes[id];
    return d.x * d.x + d.z * d.z <= 0.4f * 0.4f;
}

void Game::_start_golden_minute() {}
void Game::_expire_effects() {}
void Game::_lineup(bool run) { _apply_lineup(run); }
void Game::_apply_lineup(bool /*run*/) {}

int Game::_points_for(int /*winner*/, int /*scorer*/) {
    _shield_note.clear();
    return 1;
}

std::string Game::_king_outcome_text() { return ""; }

}  // namespace tarku
