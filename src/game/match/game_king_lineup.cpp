// King of the Court lineup of the match controller: who plays and who sits,
// the walks onto the court and to the bench, the entries while the first
// half grows the teams, the one-against-one lineup of the serve shoot-out and
// the camera of a local player on the bench. The deciding machine chooses
// and sends each lineup; every machine applies it the same way.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "src/game/cpu/cpu_brain.hpp"
#include "src/game/king/king_lineup.hpp"
#include "src/game/match/bench.hpp"
#include "src/game/match/game.hpp"

namespace tarku {

namespace {

// Keeps roster order, since KingLineup::plan answers place by place and _apply_lineup pairs
// places[i] with roster[i].
std::vector<int> roster_ids(const std::vector<Player*>& roster) {
    std::vector<int> ids;
    ids.reserve(roster.size());
    for (const Player* p : roster) ids.push_back(p->player_id);
    return ids;
}

template <class T>
bool contains(const std::vector<T>& list, const T& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

template <class T>
void remove_from(std::vector<T>& list, const T& item) {
    std::erase(list, item);
}

// Straight onto a seat: no walk, no motion, no dive.
void sit_down(Player* p, const glm::vec3& seat) {
    p->set_benched(true);
    p->set_position(seat);
    p->velocity = glm::vec3(0.0f);
    p->cancel_dive();
}

}  // namespace

// --- lineup -------------------------------------------------------------------------------------------

void Game::_lineup(bool run) {
    if (!king) return;
    // A copy, so the event sent afterwards carries the same list that _ev_lineup was given while
    // it writes king's own.
    const std::vector<int> sent_off = king->sent_off;
    const int size = king->size;
    _ev_lineup(size, sent_off, run);
    _send_event("lineup", Json::array({size, sent_off, run}));
}

// Checks everything before writing anything: a size outside 1 to team_size, or one id that does
// not index players, leaves the current lineup untouched.
void Game::_ev_lineup(int size, const std::vector<int>& sent_off, bool run) {
    if (!king || size < 1 || size > king->config.team_size) return;
    for (int pid : sent_off)
        if (pid < 0 || size_t(pid) >= players.size()) return;
    king->size = size;
    king->sent_off = sent_off;
    _apply_lineup(run);
}

// Works the whole lineup out again from king->size and king->sent_off, so calling it twice with
// the same values gives the same homes. With run the players who change sides of the line walk;
// without it the benched ones are seated at once.
void Game::_apply_lineup(bool run) {
    if (!king) return;
    // Only _entering starts over. _leaving must survive, because it is how a player still on his
    // way to the bench is recognised below.
    _entering.clear();
    if (_homes.size() < players.size()) _homes.resize(players.size(), glm::vec3(0.0f));
    for (int team = 0; team < 2; ++team) {
        const std::vector<Player*> roster = team_roster(team);
        const std::vector<KingLineup::Place> places =
            KingLineup::plan(roster_ids(roster), king->size, king->sent_off);
        // home_of needs the number playing as well as the slot, so the count has to be complete
        // before the first home is set.
        const int on_court = int(std::count_if(
            places.begin(), places.end(), [](const KingLineup::Place& place) { return place.on_court; }));
        for (size_t i = 0; i < places.size(); ++i) {
            const KingLineup::Place& place = places[i];
            Player* p = roster[i];
            const bool walking_off = contains(_leaving, p);
            // A player still walking off is not benched yet. Counting him as off makes him walk
            // back in and be waited for when a new lineup recalls him halfway.
            const bool was_off = p->benched() || walking_off;
            p->walk_to = Player::no_target();
            glm::vec3& home = _homes[size_t(p->player_id)];
            if (place.on_court) {
                home = home_of(team, place.slot, on_court);
                remove_from(_leaving, p);
                p->set_benched(false);
                if (was_off && run) {
                    p->walk_to = home;
                    _entering.push_back(p);
                }
                continue;
            }
            home = Bench::seat(team, place.seat);
            // He stays unbenched during the walk, and _update_leaving benches him on arrival. If
            // he was already leaving, only his target changes, so he is not listed twice. A player
            // already on the bench moves straight to his new seat.
            if (run && !p->benched()) {
                p->walk_to = home;
                if (!walking_off) _leaving.push_back(p);
            } else {
                remove_from(_leaving, p);
                sit_down(p, home);
            }
        }
    }
    // Each brain holds its own copy of the home, so it has to be refreshed once both teams are
    // placed.
    for (const auto& brain : _cpus) {
        const size_t id = size_t(brain->player->player_id);
        if (id < _homes.size()) brain->home = _homes[id];
    }
    // The info line counts the players a side.
    _set_difficulty(difficulty);
}

// Leaves king->size and king->sent_off alone, so the next _apply_lineup brings the ordinary lineup
// back. Both ids are checked before any list or player changes.
void Game::_ev_duel_lineup(int server_pid, int defender_pid) {
    if (!king) return;
    const auto valid = [this](int pid) { return pid >= 0 && size_t(pid) < players.size(); };
    if (!valid(server_pid) || !valid(defender_pid)) return;
    _entering.clear();
    // A duelist left in this list would be benched by _update_leaving as soon as he stood at his
    // new home on the court.
    _leaving.clear();
    if (_homes.size() < players.size()) _homes.resize(players.size(), glm::vec3(0.0f));
    for (int team = 0; team < 2; ++team) {
        const std::vector<Player*> roster = team_roster(team);
        for (size_t i = 0; i < roster.size(); ++i) {
            Player* p = roster[i];
            p->walk_to = Player::no_target();
            glm::vec3& home = _homes[size_t(p->player_id)];
            if (p->player_id == server_pid || p->player_id == defender_pid) {
                home = home_of(team, 0, 1);
                p->set_benched(false);
            } else {
                // The seat is the roster index, not a planned seat: with three players and the
                // second one in the duel, seats 0 and 2 are taken.
                home = Bench::seat(team, int(i));
                sit_down(p, home);
            }
        }
    }
    for (const auto& brain : _cpus) {
        const size_t id = size_t(brain->player->player_id);
        if (id < _homes.size()) brain->home = _homes[id];
    }
    _set_difficulty(difficulty);
}

// --- walking off ---------------------------------------------------------------------------------------

void Game::_update_leaving() {
    if (!king || _leaving.empty()) return;
    // Walks a copy, because remove_from shrinks _leaving inside the loop.
    const std::vector<Player*> walking = _leaving;
    for (Player* p : walking) {
        if (!_arrived(p)) continue;
        remove_from(_leaving, p);
        p->walk_to = Player::no_target();
        p->set_benched(true);
        p->velocity = glm::vec3(0.0f);
    }
}

// A player with no home counts as arrived, so he cannot hold up an entry or stay in _leaving.
bool Game::_arrived(const Player* p) const {
    const size_t id = size_t(p->player_id);
    if (id >= _homes.size()) return true;
    return KingLineup::arrived(p->position(), _homes[id]);
}

// The id goes in once however often he is sent off, so a single bring_back is enough to clear it.
// The new lineup is then applied and sent with a run.
void Game::send_off(Player* p) {
    if (!king || p == nullptr) return;
    if (!contains(king->sent_off, p->player_id)) king->sent_off.push_back(p->player_id);
    _lineup(true);
}

void Game::bring_back(Player* p) {
    if (!king || p == nullptr) return;
    remove_from(king->sent_off, p->player_id);
    _lineup(true);
}

// --- entries -----------------------------------------------------------------------------------------------

namespace {

int64_t entry_wait_ticks(const KingMode& king) {
    return int64_t(std::lround(king.config.entry_run_seconds * KingMode::TICKS_PER_SECOND));
}

}  // namespace

// The player is added before _lineup, which sends king->size and fills _entering, the list that
// _entry_tick waits on. With n at 2 the announcement reads "2 x 2!".
void Game::_start_entry() {
    if (!king) return;
    const int n = king->add_player();
    phase = ENTRY;
    _kill_ball();
    _entry_until = tick + entry_wait_ticks(*king);
    _lineup(true);
    char text[32];
    std::snprintf(text, sizeof text, "%d x %d!", n, n);
    _announce(text);
    _message("Entra mais um de cada lado!");
    _update_hud();
}

// Sends no lineup itself: it waits for whoever an earlier _lineup(true), such as the one in
// bring_back, left in _entering.
void Game::_wait_entering() {
    if (!king) return;
    phase = ENTRY;
    _kill_ball();
    _entry_until = tick + entry_wait_ticks(*king);
    _announce("VOLTOU!");
    _update_hud();
}

// Play resumes when everybody has arrived or the deadline passes, so a player who gets stuck
// delays it only that long. An empty _entering counts as all in and ends the wait on the first
// tick.
void Game::_entry_tick() {
    const bool all_in =
        std::all_of(_entering.begin(), _entering.end(), [this](const Player* p) { return _arrived(p); });
    if (tick >= _entry_until || all_in) {
        _entering.clear();
        _between_rallies();
    }
}

// --- the bench camera
// ---------------------------------------------------------------------------------------

void Game::_bench_camera() {
    if (!king || !local_player) return;
    const bool off = off_court(local_player);
    // Acts only when the state changes. Running on while he sits would overwrite the remembered
    // view with the bench view, and his own choice would be lost on his return.
    if (off == _camera_benched) return;
    _camera_benched = off;
    if (off) {
        _camera_before_bench = chase_view;
        _set_chase_view(false);
    } else {
        _set_chase_view(_camera_before_bench);
    }
}

}  // namespace tarku
