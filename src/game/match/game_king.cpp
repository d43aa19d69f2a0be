// The King of the Court flow of the match controller: the clock of the two
// halves, time up, the halftime, the golden minute, the golden point, the
// serve shoot-out, the value of a point and the announcements. Without the
// mode each hook does nothing or answers the neutral value, so a normal match
// reads straight through them. The lineup and the bench live in
// game_king_lineup.cpp.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "engine/core/scene_tree.hpp"
#include "engine/io/json_util.hpp"
#include "engine/scene/camera_3d.hpp"
#include "engine/ui/ui_root.hpp"
#include "src/ball/ball.hpp"
#include "src/game/king/game_card_table.hpp"
#include "src/game/match/game.hpp"
#include "src/game/presentation/hud.hpp"

namespace tarku {

namespace {

// The clamp keeps the lookup inside TEAM_NAMES: -1 gives the first team's name and 5 the second's.
std::string team_name(int team) {
    return std::string(Game::TEAM_NAMES[size_t(std::clamp(team, 0, 1))]);
}

// Works byte by byte. The cast matters because toupper is undefined for negative values, which the
// bytes of accented UTF-8 letters can be where char is signed.
std::string upper_ascii(std::string text) {
    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The team ahead on the running score; team 1 unless team 0 leads.
int leading_team(const std::array<int, 2>& score) {
    return score[0] > score[1] ? 0 : 1;
}

std::vector<int> roster_ids(const Game& game, int team) {
    std::vector<int> ids;
    for (const Player* p : game.team_roster(team)) ids.push_back(p->player_id);
    return ids;
}

}  // namespace

// --- the clock -------------------------------------------------------------------------------

void Game::_king_clock() {
    if (!king) return;
    // The waits between rallies count only with running_clock set, and a serve wait during the
    // intro doesn't count at all. Toss and rally run the clock in either case; halftime and the
    // end of the match stop it.
    const bool between = (phase == SERVING && _intro == nullptr) || phase == POINT_PAUSE;
    const bool runs = phase == RALLY || phase == TOSS || (between && king->config.running_clock);
    if (!runs) return;
    GameCardTable table(*this);
    king->run_clock(table);
}

bool Game::_king_time_is_up() const {
    return king && king->time_up();
}

bool Game::_king_something_due() const {
    return king && (king->entry_due() || king->cards_due() || king->golden_minute_due());
}

void Game::_expire_effects() {
    if (!king) return;
    GameCardTable table(*this);
    const std::vector<CardEffectPtr> ended = king->expire_effects(table);
    // The ended effects come back as shared pointers, so their names can still be read here. A
    // card without a "nome" text falls back to its id.
    for (const CardEffectPtr& effect : ended)
        _flash("Acabou: " + engine::get_string(effect->card, "nome", effect->id(), 64));
    if (!ended.empty()) _update_hud();
}

// --- time up while a serve waits ----------------------------------------------------------------

void Game::_king_time_up() {
    if (!king) return;
    // The outcome is decided first, because the message, the whistle text and _king_outcome_text
    // below all depend on _king_next.
    _king_next = king->end_of_rally(rules.score);
    // Time up is handled like the end of a point: the match goes into the usual pause.
    phase = POINT_PAUSE;
    _pause_left = POINT_PAUSE_SECONDS;
    std::string message = "Acabou o tempo!";
    const bool over = _king_next == KingMode::MATCH_OVER;
    if (over) {
        rules.match_over = true;
        message += "\n" + team_name(leading_team(rules.score)) + " venceu a partida!";
    }
    message += _king_outcome_text();
    _announce(over ? "FIM DE JOGO" : "ACABOU O TEMPO", true);
    _message(message);
    _update_hud();
}

// --- points and outcome ---------------------------------------------------------------------------

int Game::_points_for(int winner, int scorer) {
    // Cleared even without the mode, so a note from an earlier point can't show up beside this
    // one.
    _shield_note.clear();
    if (!king) return 1;
    return king->points_for(winner, scorer, _shield_note);
}

// This does more than build text: it also sets who serves next. Call it once per outcome, after
// _king_next is set, as a second call at a golden point would hand the serve back.
std::string Game::_king_outcome_text() {
    if (!king) return "";
    switch (_king_next) {
        case KingMode::HALFTIME:
            return "\nFim do 1º tempo!";
        case KingMode::GOLDEN_POINT:
            // The serve changes sides for the golden point: if team 0 served last, team 1 serves
            // now.
            rules.serving_team = 1 - rules.serving_team;
            return "\nEmpate no fim! Ponto de ouro: quem fizer o próximo vence";
        case KingMode::SHOOTOUT: {
            // The team that didn't serve last opens the shoot-out; _duel_serve reads the turn from
            // here.
            king->shoot_turn = 1 - rules.serving_team;
            char line[96];
            std::snprintf(line, sizeof line, "\nEmpate no fim! Duelo de saques: %d de cada lado",
                          KingMode::SHOOTOUT_ROUNDS);
            return line;
        }
        case KingMode::CONTINUE:
        case KingMode::MATCH_OVER:
            break;
    }
    return "";
}

// --- halftime ----------------------------------------------------------------------------------------

void Game::_start_halftime() {
    if (!king) return;
    king->start_halftime();
    phase = HALFTIME;
    _kill_ball();
    _halftime(true);
    _update_hud();
}

void Game::_halftime_tick() {
    if (!king) return;
    if (!king->tick_halftime()) {
        const int left = king->halftime_left;
        // The text is refreshed only on whole seconds. With 3 * TICKS_PER_SECOND ticks left it
        // says 3 s, and it stays until 2 * TICKS_PER_SECOND are left. Zero is skipped.
        if (left > 0 && left % KingMode::TICKS_PER_SECOND == 0) {
            char text[64];
            std::snprintf(text, sizeof text, "Intervalo\nO 2º tempo começa em %d s",
                          left / KingMode::TICKS_PER_SECOND);
            _message(text);
        }
        return;
    }
    // The panel closes and the lineup is set before _start_serve, so the serve begins with the
    // players of the second half. Team 1 opens that half.
    _halftime(false);
    _lineup(false);
    rules.serving_team = 1;
    _start_serve();
    _announce("2º TEMPO");
}

// Runs the handler here and then sends the event, so this machine and the receivers go through the
// same _ev_halftime.
void Game::_halftime(bool on) {
    _ev_halftime(on);
    _send_event("halftime", Json::array({on}));
}

void Game::_ev_halftime(bool on) {
    if (!on) {
        _hide_stats_panel();
        return;
    }
    char heading[96];
    std::snprintf(heading, sizeof heading, "Intervalo  ·  %s %d x %d %s", team_name(0).c_str(),
                  rules.score[0], rules.score[1], team_name(1).c_str());
    _show_stats_panel(heading);
}

// --- golden minute ----------------------------------------------------------------------------------

void Game::_start_golden_minute() {
    if (!king) return;
    king->golden_minute = true;
    _announce("MINUTO DE OURO", true);
    _message("Minuto de ouro: todo ponto vale 2!");
    _update_hud();
}

// --- serve shoot-out -----------------------------------------------------------------------------------

void Game::_start_shootout() {
    if (!king) return;
    _announce("DUELO DE SAQUES", true);
    // Running cards and pending departures are dropped before the first duel, so neither carries
    // over into it.
    king->drop_effects();
    _leaving.clear();
    // A duel has one player a side. Without this, chaser_of would skip the last toucher and could
    // leave his team with nobody to play the ball.
    rules.allow_double_touch = true;
    _duel_serve();
}

void Game::_duel_serve() {
    if (!king) {
        _start_serve();
        return;
    }
    // Any turn other than 0 counts as team 1, which keeps the index valid. The pair has the
    // serving side first and the receiving side second.
    const int turn = king->shoot_turn == 0 ? 0 : 1;
    const std::array<int, 2> pair = king->duel_pair(roster_ids(*this, turn), roster_ids(*this, 1 - turn));
    // The pair takes the court here and on the other machines before _start_serve, which needs the
    // duel lineup and the serving team in place.
    _ev_duel_lineup(pair[0], pair[1]);
    _send_event("duel_lineup", Json::array({pair[0], pair[1]}));
    rules.serving_team = turn;
    _start_serve();
}

void Game::_end_duel_serve(int winner) {
    if (!king) return;
    // Only the serving side can score in a duel. If team 0 serves and team 1 wins the rally, that
    // is a defence and no point.
    const bool scored = winner == king->shoot_turn;
    // The result is recorded before the line below is written, so the line shows the new score. A
    // negative value means the shoot-out goes on; otherwise it is the winning team.
    const int decided = king->shootout_result(scored);
    char line[128];
    std::snprintf(line, sizeof line, "Duelo de saques: %s %d x %d %s", team_name(0).c_str(),
                  king->shoot_scores[0], king->shoot_scores[1], team_name(1).c_str());
    std::string message = line;
    std::string popup = scored ? "PONTO NO DUELO!" : "DEFENDEU!";
    if (decided >= 0) {
        // The winner gets one point on the match score, so a tied 10 x 10 ends as 11 x 10.
        ++rules.score[size_t(decided)];
        rules.match_over = true;
        message += "\n" + team_name(decided) + " venceu no duelo de saques!";
        popup = upper_ascii(team_name(decided)) + " VENCEU!";
    }
    _point(decided >= 0, popup, winner);
    _message(message);
    _update_hud();
}

// --- announcements and flying points ---------------------------------------------------------------

void Game::_announce(const std::string& text, bool long_whistle) {
    _ev_announce(text, long_whistle);
    _send_event("announce", Json::array({text, long_whistle}));
}

void Game::_ev_announce(const std::string& text, bool long_whistle) {
    _play_sound(long_whistle ? "whistle_long" : "whistle", glm::vec3(0.0f));
    _popup(text, true);
}

void Game::_ev_plus(int pid, int points) {
    // Purely visual, so each missing piece of the screen ends the call quietly.
    if (!hud || !_display || force_headless || !tree()) return;
    if (pid < 0 || size_t(pid) >= players.size()) return;
    const engine::Camera3D* camera = engine::Camera3D::current_of_world(this);
    if (!camera) return;
    const Player* p = players[size_t(pid)];
    // Two metres above the player's position, so the number starts over his head.
    const glm::vec3 above = p->position() + glm::vec3(0.0f, 2.0f, 0.0f);
    // A point behind the camera would still project to a place on the screen, so it has to be
    // ruled out first.
    if (camera->is_position_behind(above)) return;
    const glm::vec2 screen = engine::UiRoot::of(*tree()).viewport_size();
    if (screen.x <= 0.0f || screen.y <= 0.0f) return;
    hud->fly_points("+" + std::to_string(points), camera->unproject_position(above, screen), p->team);
}

}  // namespace tarku
