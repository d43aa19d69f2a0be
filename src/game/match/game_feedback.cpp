// Feedback of the match on this machine: sounds, popups, flashes, the centre
// message and the statistics card, through whichever presentation objects
// this screen built (none headless).
#include "src/game/match/game.hpp"
#include "src/game/presentation/hud.hpp"
#include "src/game/presentation/stats_panel.hpp"
#include "src/game/sound/sfx.hpp"
#include "src/ui/pause_menu.hpp"

namespace tarku {

// An empty name means no sound, so callers can pass one without checking. Without a sound object
// the call does nothing.
void Game::_play_sound(std::string_view sound, const glm::vec3& pos, float gain_db) {
    if (_sfx && !sound.empty()) _sfx->play(sound, pos, gain_db);
}

void Game::_point_sound(bool big) {
    if (_sfx) _sfx->point(big);
}

// Returns whether there was a HUD to show the text on, so a caller can tell a popup from silence.
bool Game::_popup(const std::string& text, bool big) {
    if (hud == nullptr) return false;
    hud->popup(text, big);
    return true;
}

void Game::_flash(const std::string& text, bool show) {
    if (hud) hud->flash(text, show);
}

void Game::_show_message(const std::string& text) {
    if (hud) hud->show_message(text);
}

void Game::_open_stats_panel(const std::string& title, const std::array<int, 2>& result) {
    // Built on first use and then kept; _hide_stats_panel only hides it, so later calls refill the
    // same panel.
    if (_stats_panel == nullptr) _stats_panel = make_child<StatsPanel>();
    // Names and teams are filled in the order of `players`, so index i means the same player in
    // both lists.
    std::vector<std::string> names;
    std::vector<int> teams;
    for (const Player* p : players) {
        names.push_back(_player_name(p));
        teams.push_back(p->team);
    }
    const std::array<std::string, 2> team_names{std::string(TEAM_NAMES[0]), std::string(TEAM_NAMES[1])};
    const std::array<engine::Color, 2> team_colors{TEAM_COLORS[0], TEAM_COLORS[1]};
    // -1 matches no player, for a screen without a local one.
    const int local_id = local_player ? local_player->player_id : -1;
    _stats_panel->show_stats(team_names, team_colors, names, teams, stats, result, local_id, title);
}

void Game::_hide_stats_panel() {
    if (_stats_panel) _stats_panel->hide();
}

// A missing menu counts as closed, so _ev_cards_fly can still unfreeze the player there.
bool Game::_pause_open() const { return _pause_menu && _pause_menu->is_open(); }

}  // namespace tarku
