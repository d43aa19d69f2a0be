// Feedback of the match on this machine: sounds, popups, flashes, the centre
// message and the statistics card, through whichever presentation objects
// this screen built (none headless).
#include "src/game/game.hpp"
#include "src/game/sfx.hpp"

namespace tarku {

void Game::_play_sound(std::string_view sound, const glm::vec3& pos, float gain_db) {
    if (_sfx && !sound.empty()) _sfx->play(sound, pos, gain_db);
}

void Game::_point_sound(bool big) {
    if (_sfx) _sfx->point(big);
}

bool Game::_popup(const std::string& /*text*/, bool /*big*/) { return hud != nullptr; }

void Game::_flash(const std::string& /*text*/, bool /*show*/) {}

void Game::_show_message(const std::string& /*text*/) {}

void Game::_open_stats_panel(const std::string& /*title*/, const std::array<int, 2>& /*result*/) {}

void Game::_hide_stats_panel() {}

bool Game::_pause_open() const { return false; }

}  // namespace tarku
