/*
 * Turns play into ki, a full bar into a power, and both into "chaos" events. The match hooks
 * change the model first and then go through _emit, which applies the event on this machine with
 * handle_event before it sends the same event out. handle_event checks the arguments and calls the
 * matching _ev_ handler; the state handler ends in _apply, which carries the running effects over
 * to bodies and props. reset() has to run once the player list is filled, because it sizes the
 * model from that list and builds the markers.
 */
#include "src/game/chaos/chaos_play.hpp"

#include <algorithm>
#include <cmath>

#include "engine/app/app.hpp"
#include "engine/core/command_line.hpp"
#include "engine/net/wire_value.hpp"
#include "src/ball/ball.hpp"
#include "src/game/chaos/chaos_markers.hpp"
#include "src/game/match/game.hpp"
#include "src/game/presentation/intro.hpp"
#include "src/game/presentation/particles.hpp"
#include "src/player/player.hpp"

namespace tarku {

using engine::WireType;
using engine::WireValue;

namespace {

// A seeded match screen (tests, benchmarks) draws its powers from its seed too.
engine::Rng draws_for(const Game* game) {
    // Seed 0 means unseeded, so it draws from entropy, as does a missing game. The multiply and
    // add keep this stream apart from one seeded with the plain match seed: seed 1 gives 7936
    // here.
    return game && game->seed != 0 ? engine::Rng(game->seed * 7919 + 17) : engine::Rng::from_entropy();
}

}  // namespace

ChaosPlay::ChaosPlay(Game* owner) : engine::Node("ChaosPlay"), game(owner), _rng(draws_for(owner)) {
    // Made in the constructor because process() and the ki handlers use hud without a null check.
    hud = make_child<ChaosHud>();
}

ChaosPlay::~ChaosPlay() = default;

void ChaosPlay::ready() {}

bool ChaosPlay::_display() const {
    const engine::App* app = engine::App::get();
    return app && app->has_display() && game && !game->force_headless;
}

// A pid is an index into game->players and may come from an event, so a missing game and an index
// outside the list both give null. Callers test that one result before they touch the body or the
// game.
Player* ChaosPlay::_player(int pid) const {
    if (!game || pid < 0 || size_t(pid) >= game->players.size()) return nullptr;
    return game->players[size_t(pid)];
}

// --- the event layer ---------------------------------------------------------------

void ChaosPlay::_emit(std::string_view kind, const Json& args) {
    // The local copy takes the same path as one from the network, so an event that handle_event
    // would refuse has no effect here either. It is applied before the send, so local handlers
    // have finished when the message leaves.
    handle_event(Json::array({std::string(kind), args}));
    if (game) game->_send_event("chaos", Json::array({std::string(kind), args}));
}

// pack() reads the model at this moment, so a caller must make its changes to chaos first.
void ChaosPlay::_send_state(const Json& gains) { _emit("state", Json::array({chaos.pack(), gains})); }

void ChaosPlay::_give_and_send(const std::vector<std::tuple<int, int, std::string>>& entries) {
    Json sent = Json::array();
    for (const auto& [pid, amount, label] : entries) {
        const int added = chaos.add_ki(pid, amount);
        // Lists what the bar really took, not what was offered. A zero must stay out: _read_gains
        // refuses an amount of 0, and one refused entry would drop the whole state event.
        if (added > 0) sent.push_back(Json::array({pid, added, label}));
    }
    // Sent even when no gain was listed.
    _send_state(sent);
}

namespace {

bool vec3_of(const nlohmann::ordered_json& v, glm::vec3& out) { return WireValue::to_vec3(v, out); }

bool int_of(const nlohmann::ordered_json& v, int& out) {
    // Tests the JSON type, not the value: 3 passes, 3.0 is refused.
    if (!v.is_number_integer()) return false;
    const int64_t n = v.get<int64_t>();
    // The range is checked at 64 bits, before the cast. 4294967297 would be cut down to 1 by a
    // 32-bit int and look like a real pid; here it is refused.
    if (n < -1000000 || n > 1000000) return false;
    out = int(n);
    return true;
}

}  // namespace

void ChaosPlay::handle_event(const Json& event) {
    // What arrives here on a client came over the network: every shape is
    // checked before anything is indexed with it, and a malformed event is dropped.
    if (!event.is_array() || event.size() != 2 || !event[0].is_string() || !event[1].is_array()) return;
    // From here the kind picks both the argument count and their types, and the count is tested
    // first so that no index runs past the array. An unknown kind matches no branch and is
    // ignored.
    const std::string kind = event[0].get<std::string>();
    const Json& a = event[1];
    int i0 = 0, i1 = 0;
    glm::vec3 v0{0.0f}, v1{0.0f};
    if (kind == "state") {
        if (a.size() == 2 && a[1].is_array()) _ev_state(a[0], a[1]);
    } else if (kind == "power") {
        if (a.size() == 2 && int_of(a[0], i0) && int_of(a[1], i1)) _ev_power(i0, i1);
    } else if (kind == "push") {
        if (a.size() == 3 && int_of(a[0], i0) && vec3_of(a[1], v0) && int_of(a[2], i1)) _ev_push(i0, v0, i1);
    } else if (kind == "bounce") {
        if (a.size() == 1 && vec3_of(a[0], v0)) _ev_bounce(v0);
    } else if (kind == "wall_hit") {
        // The team is held to 0 or 1 because the handler uses it as an index into the two wall
        // slots.
        if (a.size() == 2 && int_of(a[0], i0) && (i0 == 0 || i0 == 1) && vec3_of(a[1], v0)) _ev_wall_hit(i0, v0);
    } else if (kind == "teleport") {
        if (a.size() == 2 && vec3_of(a[0], v0) && vec3_of(a[1], v1)) _ev_teleport(v0, v1);
    } else if (kind == "lead") {
        if (a.size() == 1 && vec3_of(a[0], v0)) _ev_lead(v0);
    }
}

// --- life cycle ---------------------------------------------------------------------

void ChaosPlay::reset() {
    chaos.reset(game ? int(game->players.size()) : 0);
    _cpu_use_at.clear();
    _pending_defense = -1;
    _fire_team = -1;
    _clear_decoys(false);
    // The map holds weak references, so get() gives null for markers that already went with their
    // body; the ones still alive are freed here before new ones are built.
    for (auto& [body, markers] : _markers)
        if (ChaosMarkers* m = markers.get()) m->queue_free();
    _markers.clear();
    if (game)
        for (Player* p : game->players) _build_player_fx(p);
    // Comes after the model's reset, which gives the ki list its size for this roster.
    if (engine::CommandLine::has(FULL_KI_SWITCH))
        for (int& k : chaos.ki) k = Chaos::KI_MAX;
    // Brings size, speed, props and camera in line with the reset effect list, so nothing is
    // carried over from the match before.
    _apply();
}

bool ChaosPlay::_ball_in_play() const {
    // The gate for effect timers, CPU use and firing: outside these three phases the timers stand
    // still and use_power refuses.
    return game && (game->phase == Game::SERVING || game->phase == Game::RALLY || game->phase == Game::TOSS);
}

void ChaosPlay::server_tick() {
    if (!game || !_ball_in_play()) return;
    // tick() answers true when the clients need a new snapshot; on other ticks they count down by
    // themselves with tick_mirror().
    if (chaos.tick()) _send_state(Json::array());
    for (Player* p : game->players) {
        if (!p || !p->cpu || !chaos.is_full(p->player_id)) continue;
        const auto at = _cpu_use_at.find(p->player_id);
        if (at == _cpu_use_at.end()) {
            // The first tick that sees a full CPU bar just draws a moment. Full at tick 1000 with
            // a draw of 90, it fires on the first in-play tick from 1090 on.
            _cpu_use_at[p->player_id] = game->tick + _rng.randi_range(CPU_USE_DELAY_MIN, CPU_USE_DELAY_MAX);
        } else if (game->tick >= at->second) {
            // Erased before firing, so the next full bar draws a fresh delay.
            _cpu_use_at.erase(at);
            use_power(p);
            // Refused (an intro playing): the next in-play tick schedules it again.
        }
    }
}

void ChaosPlay::physics_process(double) {
    if (!game) return;
    // The authority counts in server_tick(); ticking the mirror there too would run its timers
    // twice.
    if (!game->authority && _ball_in_play()) chaos.tick_mirror();
    // Walks a copy because a decoy can land inside advance(), and _poof() then erases it from
    // _decoys if there is no tree to defer to.
    for (Ball* decoy : std::vector<Ball*>(_decoys)) decoy->advance(game->tick);
}

// --- firing -------------------------------------------------------------------------

void ChaosPlay::request_use(Player* p) {
    if (!p || !game) return;
    // Checked here to answer the player at once. use_power() checks again on the authority, whose
    // ki is the one that counts.
    if (!chaos.is_full(p->player_id)) {
        hud->nope();
        return;
    }
    if (game->authority)
        use_power(p);
    else
        power_requested.emit();
}

void ChaosPlay::on_power_request(int peer) {
    if (!game || !game->online || !game->authority) return;
    // The body is looked up from the sending peer, so a request fires that peer's own bar and
    // carries no player id.
    Player* p = game->player_of_peer(peer);
    if (!p || !p->remote) return;
    use_power(p);
}

void ChaosPlay::use_power(Player* p) {
    // CPU, local and remote use meet here, so the conditions for firing live in this one place. A
    // refusal changes nothing: the bar stays full and the player can ask again.
    if (!p || !game || !chaos.is_full(p->player_id) || !_ball_in_play() || game->_intro) return;
    const int power = chaos.pick(_rng, p->team);
    // Activated before the events go out, so the snapshot sent below already holds the new effect.
    // The "power" event itself carries the announcement and the quake.
    chaos.activate(p->player_id, p->team, power);
    _emit("power", Json::array({p->player_id, power}));
    _send_state(Json::array());
}

void ChaosPlay::send_full(int peer) {
    // Goes to a single peer and is not applied here, unlike _emit; the empty gain list means no
    // floating texts appear for ki earned earlier.
    if (game) game->_send_event_to(peer, "chaos", Json::array({"state", Json::array({chaos.pack(), Json::array()})}));
}

// --- ki from play -----------------------------------------------------------------------

void ChaosPlay::on_rally_end(int winner, const MatchStats::Outcome& who) {
    // A defence that the team did not play on before the rally ended is not paid.
    _pending_defense = -1;
    std::vector<std::tuple<int, int, std::string>> entries;
    if (who.scorer >= 0) {
        if (who.kind == MatchStats::SERVE)
            entries.emplace_back(who.scorer, Chaos::KI_ACE, "ACE");
        else if (who.kind == MatchStats::BLOCK)
            entries.emplace_back(who.scorer, Chaos::KI_BLOCK, "BLOQUEIO");
        else
            entries.emplace_back(who.scorer, Chaos::KI_KILL, "PONTO");
        const int assist = game->stats.assist_of(who.scorer);
        if (assist >= 0) entries.emplace_back(assist, Chaos::KI_ASSIST, "ASSISTÊNCIA");
    }
    // Each player of the losing team gets the consolation ki. The entries are sent together, so
    // one rally end makes one state event.
    for (Player* p : game->team_players(1 - winner)) entries.emplace_back(p->player_id, Chaos::KI_LOST, "");
    _give_and_send(entries);
}

float ChaosPlay::on_touch(Player* p) {
    if (!p || !game) return 0.0f;
    float miss = 0.0f;
    // _fire_team is set by modify_launch() for a burning ball bound for the rivals, so the knock
    // hits the first rival to touch it and not the hitter's own team.
    if (_fire_team >= 0 && _fire_team != p->team && game->ball && game->ball->trajectory()) {
        glm::vec3 d = game->ball->trajectory()->velocity;
        d.y = 0.0f;
        // A ball launched straight up has no flat direction, and normalising a zero vector would
        // give NaN; the push is then just the upward 3.
        d = glm::length(d) > 1e-6f ? glm::normalize(d) : glm::vec3(0.0f);
        const glm::vec3 impulse = d * FIRE_KNOCK * Feel::k() + glm::vec3(0.0f, 3.0f, 0.0f);
        _emit("push", Json::array({p->player_id, WireValue::from_vec3(impulse), FIRE_STUN_TICKS}));
        miss = FIRE_MISS;
    }
    // Cleared on any touch, so the second touch of the same ball is not knocked as well.
    _fire_team = -1;
    // A defence: the first touch of a ball that came from the rivals, paid once
    // the team plays it on.
    if (game->rules.touches == 1 && game->last_touch_team == 1 - p->team) {
        _pending_defense = p->player_id;
    } else if (game->rules.touches >= 2 && _pending_defense >= 0) {
        const Player* pending = _player(_pending_defense);
        if (pending && pending->team == p->team) {
            const int pid = _pending_defense;
            // Cleared before paying, so a third touch does not pay the same defence again.
            _pending_defense = -1;
            _give_and_send({{pid, Chaos::KI_DEFENSE, "DEFESA"}});
        }
    }
    return miss;
}

// --- handlers -------------------------------------------------------------------------------

bool ChaosPlay::_read_gains(const Json& gains, std::vector<Gain>& out) const {
    out.clear();
    // Bounds the list before it is walked, at three entries per possible player.
    if (!gains.is_array() || gains.size() > Chaos::MAX_PLAYERS * 3) return false;
    for (const Json& gain : gains) {
        Gain g;
        // int_of has to come before _player in this chain, since it fills g.pid. An accepted entry
        // names an existing player and an amount from 1 to KI_MAX, so _ev_state uses both without
        // further tests.
        if (!gain.is_array() || gain.size() != 3 || !int_of(gain[0], g.pid) || !int_of(gain[1], g.amount) ||
            !gain[2].is_string() || !_player(g.pid) || g.amount <= 0 || g.amount > Chaos::KI_MAX)
            return false;
        g.label = gain[2].get<std::string>();
        out.push_back(std::move(g));
    }
    return true;
}

void ChaosPlay::_ev_state(const Json& snapshot, const Json& gains) {
    if (!game) return;
    // The whole state is checked before any of it is taken: a bad gain entry
    // refuses the snapshot too.
    std::vector<Gain> entries;
    if (!_read_gains(gains, entries)) return;
    // The authority owns the model and skips the unpack of its own snapshot; it still goes on to
    // _apply() and the texts.
    if (!game->authority && !chaos.unpack(snapshot)) return;
    _apply();
    for (const Gain& g : entries) {
        Player* p = _player(g.pid);
        _float_text(p, g.amount, g.label);
        // Asked after the snapshot is in, so is_full sees the ki with this gain included.
        if (game->local_player == p && chaos.is_full(g.pid)) hud->ki_full();
    }
}

void ChaosPlay::_ev_power(int pid, int power) {
    Player* p = _player(pid);
    // power indexes POWERS below, so it is checked first. A player that was found also proves that
    // game is set.
    if (!p || !Chaos::valid_power(power)) return;
    const auto& info = Chaos::POWERS[size_t(power)];
    hud->announce(game->_player_name(p), Game::TEAM_COLORS[size_t(p->team)], power);
    _sound("power", glm::vec3(0.0f), 0.0f);
    p->play_glow();
    _burst(p->position() + glm::vec3(0.0f, 0.8f, 0.0f), 26, info.colour(), 4.0f, 3.5f);
    // The quake strikes here, at the event, on each machine that gets it; its stun is not read
    // from the effect list in _apply().
    if (power == Chaos::QUAKE) _quake(p->team);
}

void ChaosPlay::_sound(std::string_view name, const glm::vec3& at, float gain_db) {
    if (game) game->_play_sound(name, at, gain_db);
}

void ChaosPlay::_burst(const glm::vec3& at, int count, const engine::Color& color, float speed, float up) {
    if (game && game->_particles) game->_particles->burst(at, count, color, speed, up);
}

}  // namespace tarku
