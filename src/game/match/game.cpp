/*
 * Builds the match screen, creates both teams and answers who stands where. ready takes the
 * parameters, from the host's record when online, then builds the venue, ball, guides and
 * overlays, and last the bodies, which read the court, the authority flag and the roster settled
 * before them. Offline the first serve starts at once; online the screen enters WAITING. A body's
 * player_id is its index in players, _homes and the online roster, so those must keep the same
 * order. A non-empty refused ends ready before the venue exists and keeps both step callbacks
 * idle.
 */
#include "src/game/match/game.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/io/json_util.hpp"
#include "engine/scene/camera_3d.hpp"
#include "src/ball/ball.hpp"
#include "src/game/chaos/chaos_play.hpp"
#include "src/game/cpu/cpu_brain.hpp"
#include "src/game/input/input_setup.hpp"
#include "src/game/king/king_config.hpp"
#include "src/game/match/bench.hpp"
#include "src/game/match/court.hpp"
#include "src/game/presentation/hud.hpp"
#include "src/game/presentation/particles.hpp"
#include "src/game/presentation/play_guides.hpp"
#include "src/game/sound/sfx.hpp"
#include "src/game/venue/arena_fx.hpp"
#include "src/game/venue/court_builder.hpp"
#include "src/game/venue/scoreboard.hpp"
#include "src/net/net.hpp"
#include "src/player/look.hpp"
#include "src/settings/settings.hpp"
#include "src/ui/pause_menu.hpp"

namespace tarku {

namespace {

constexpr float SCOREBOARD_HEIGHT = 4.6f;

}  // namespace

// Each row holds exactly as many spots as its index, which home_of relies on when it limits the
// slot to size - 1. Depths are positive for both teams; home_of adds the side.
const std::array<std::vector<Game::Spot>, 7> Game::FORMATIONS{{
    {},
    {{5.0f, 0.0f}},
    {{4.5f, -2.2f}, {4.5f, 2.2f}},
    {{2.0f, 0.0f}, {6.0f, -2.5f}, {6.0f, 2.5f}},
    {{2.0f, -2.2f}, {2.0f, 2.2f}, {6.0f, -2.2f}, {6.0f, 2.2f}},
    {{2.0f, -2.4f}, {2.0f, 2.4f}, {5.8f, -3.0f}, {5.8f, 0.0f}, {5.8f, 3.0f}},
    {{2.0f, -2.8f}, {2.0f, 0.0f}, {2.0f, 2.8f}, {6.0f, -2.8f}, {6.0f, 0.0f}, {6.0f, 2.8f}},
}};

// TIP and DIVE share the sounds of SET and BUMP. NONE, or a value outside the enum, ends in the
// empty name below the switch.
std::string_view Game::hit_sound(Player::Anim anim) {
    switch (anim) {
        case Player::Anim::BUMP: return "bump";
        case Player::Anim::SET: return "set";
        case Player::Anim::SPIKE: return "spike";
        case Player::Anim::SERVE: return "serve";
        case Player::Anim::BLOCK: return "block";
        case Player::Anim::TIP: return "set";
        case Player::Anim::DIVE: return "bump";
        case Player::Anim::NONE: break;
    }
    return "";
}

Game::Game() : engine::Node("Game") {}

// Defined here, where CpuBrain's header is included, because destroying the unique_ptrs in _cpus
// needs the complete type and game.hpp only forward-declares it.
Game::~Game() = default;

// --- roster queries ---------------------------------------------------------------

std::vector<Player*> Game::team_players(int team) const {
    // Keeps the order of players, so the result is in slot order with absent bodies skipped: an
    // index into it is not a slot number once somebody is off court.
    std::vector<Player*> out;
    for (Player* p : players)
        if (p->team == team && !off_court(p)) out.push_back(p);
    return out;
}

// Unlike team_players, this also returns benched and leaving bodies.
std::vector<Player*> Game::team_roster(int team) const {
    std::vector<Player*> out;
    for (Player* p : players)
        if (p->team == team) out.push_back(p);
    return out;
}

bool Game::off_court(const Player* p) const {
    // A null player counts as off court, so callers need no check of their own. A body in _leaving
    // counts too, even while benched() is still false.
    if (p == nullptr) return true;
    if (p->benched()) return true;
    return std::find(_leaving.begin(), _leaving.end(), p) != _leaving.end();
}

Player* Game::player_of_peer(int peer) const {
    // Online, CPU places carry peer id 0, so asking for peer 0 can return a CPU body; the first
    // match in player order wins.
    for (Player* p : players)
        if (p->peer_id == peer) return p;
    return nullptr;
}

glm::vec3 Game::home_of(int team, int slot, int size) {
    // Clamped before it is used as an index, so a size of 0 or 9 uses row 1 or 6 and the unused
    // row 0 is never read.
    size = std::clamp(size, 1, 6);
    const auto& spots = FORMATIONS[size_t(size)];
    const Spot& spot = spots[size_t(std::clamp(slot, 0, size - 1))];
    glm::vec2 s = Court::scale();
    // Team 0, slot 1, two a side has the spot (4.5, 2.2); at a scale of 1 that becomes x = -4.5, z
    // = 2.2. Only x changes sign, so the teams mirror each other across the net.
    return {Court::side_sign(team) * spot.depth * s.x, 0.0f, spot.z * s.y};
}

std::string Game::_player_name(const Player* p) const {
    if (p == nullptr) return "";
    std::string name;
    if (online) {
        const size_t index = size_t(p->player_id);
        name = index < roster.size() ? engine::get_string(roster[index], "name", "CPU", 64) : "CPU";
    } else if (p->player_id == 0) {
        Net* net = Net::of(this);
        name = Net::clean_name(net ? net->player_name : "");
    } else if (p->player_id == 1 && team_size == 1 && !vs_cpu && !cpu_vs_cpu) {
        name = "Jogador 2";
    } else {
        name = "CPU";
    }
    // Ids run through both teams, so the numbers do not repeat within a match: three a side, the
    // first body of team 1 has id 3 and shows as CPU 4. One a side the plain name stays.
    if (name == "CPU" && team_size > 1) name = "CPU " + std::to_string(p->player_id + 1);
    return name;
}

void Game::_refresh_nametags() {
    Net* net = Net::of(this);
    if (online && net) {
        const Json& record = engine::get_object(net->lobby(), "match");
        const Json& slots = engine::get_array(record, "roster");
        // A lobby copy whose roster no longer fits the bodies keeps the old names.
        if (slots.size() == players.size()) roster = slots;
    }
    for (Player* p : players) p->set_nametag(_player_name(p), p == local_player);
}

// Bodies are written as ids, not pointers, because an id names the same place on every machine; -1
// stands for no server. The synchroniser functions check and apply this shape, so a key changed
// here must change there too.
Game::Json Game::_state() const {
    Json record = Json::object();
    record["phase"] = int(phase);
    record["score"] = Json::array({rules.score[0], rules.score[1]});
    record["sets"] = Json::array({rules.sets[0], rules.sets[1]});
    record["serving"] = rules.serving_team;
    record["touching"] = rules.touching_team;
    record["touches"] = rules.touches;
    record["last"] = rules.last_toucher_id;
    record["over"] = rules.match_over;
    record["serve_flight"] = _serve_in_flight;
    record["server"] = _server ? _server->player_id : -1;
    record["king"] = king ? king->to_array() : Json::array();
    return record;
}

// --- the online match record ---------------------------------------------------

namespace {

// A JSON number written as 2.0 is a float and does not count.
bool is_integer(const nlohmann::ordered_json& v) { return v.is_number_integer() || v.is_number_unsigned(); }

bool int_in(const nlohmann::ordered_json& record, std::string_view key, int64_t lo, int64_t hi, bool required) {
    auto it = record.find(key);
    // An absent key passes only when it is optional; a key that is present must always be an
    // integer in range. The type is tested before get, which throws on a string.
    if (it == record.end()) return !required;
    if (!is_integer(*it)) return false;
    int64_t v = it->get<int64_t>();
    return v >= lo && v <= hi;
}

}  // namespace

std::string Game::check_match_record(const Json& match) {
    if (!match.is_object()) return "A partida recebida do anfitrião não é válida.";
    if (!int_in(match, "team_size", Net::MIN_TEAM_SIZE, Net::MAX_TEAM_SIZE, true))
        return "A partida recebida do anfitrião tem um tamanho de time inválido.";
    if (!int_in(match, "difficulty", 0, 2, true) || !int_in(match, "game_mode", 0, 2, false) ||
        !int_in(match, "king_minutes", 0, KingConfig::MAX_HALF_MINUTES, false))
        return "A partida recebida do anfitrião tem regras inválidas.";
    // Readable without a default because int_in has just proved the key present, integral and in
    // range. Three a side needs exactly six roster entries.
    const int64_t size = match["team_size"].get<int64_t>();
    auto roster_it = match.find("roster");
    if (roster_it == match.end() || !roster_it->is_array() || int64_t(roster_it->size()) != 2 * size)
        return "A partida recebida do anfitrião tem uma escalação inválida.";
    for (const Json& slot : *roster_it) {
        // The order of the tests matters: operator[] on a const object requires the key to exist,
        // so contains has to come first, and is_object before both.
        bool ok = slot.is_object() && slot.contains("peer") && is_integer(slot["peer"]) &&
                  int_in(slot, "team", 0, 1, true) && slot.contains("name") && slot["name"].is_string();
        if (ok && slot.contains("look")) ok = slot["look"].is_object();
        if (!ok) return "A partida recebida do anfitrião tem uma escalação inválida.";
    }
    return "";
}

// Optional keys fall back to the defaults given here. The match length is not read here:
// _setup_teams takes it from the lobby each time it builds the teams.
void Game::_read_match(const Json& match) {
    team_size = int(engine::get_int(match, "team_size", 2, 1, 6));
    difficulty = int(engine::get_int(match, "difficulty", 1, 0, 2));
    arena = int(engine::get_int(match, "arena", Court::GYM, 0, 1));
    king_minutes = int(engine::get_int(match, "king_minutes", 0, 0, KingConfig::MAX_HALF_MINUTES));
    game_mode = int(engine::get_int(match, "game_mode", NORMAL, 0, 2));
    roster = engine::get_array(match, "roster");
}

// --- building the screen ---------------------------------------------------------

void Game::ready() {
    engine::App* app = engine::App::get();
    // Set before anything is built, since _make_effects decides from it whether to create the
    // sound bank.
    _display = app && app->has_display() && !force_headless;
    _rng = seed != 0 ? engine::Rng(seed) : engine::Rng::from_entropy();
    Net* net = Net::of(this);
    Settings* settings = Settings::of(this);
    // 1. The input map, mouse binds only without touch controls.
    if (settings)
        InputSetup::setup(settings->controls, !settings->touch_controls);
    else
        InputSetup::setup();
    // 2. Online, the parameters come from the host's record, checked first.
    online = net && net->is_online();
    if (online) {
        const Json& match = engine::get_object(net->lobby(), "match");
        refused = check_match_record(match);
        if (!refused.empty()) {
            engine::log_error("partida recusada: " + refused);
            if (net->is_client() && tree()) {
                std::string reason = refused;
                // The call runs later, so the lambda holds its own copy of the reason and does not
                // capture this; it works even if the screen is gone by then.
                tree()->call_deferred([net, reason] { net->leave(reason); });
            }
            return;
        }
        _read_match(match);
    }
    // 3. The King forces its own size and the gym.
    _apply_parameters();
    // 4.-6. The scoreboards, the venue (which places them), the sounds and the particles.
    _make_scoreboards();
    // Needs the final team size and arena, so it follows _apply_parameters, which may replace
    // both.
    _build_arena();
    _make_effects();
    // 7. The ball.
    ball = make_child<Ball>();
    ball->landed.connect(this, [this](glm::vec3 pos) {
        _on_ball_landed(pos);
        _on_ball_impact(pos);
    });
    ball->hit_net.connect(this, [this](glm::vec3 pos) {
        _on_ball_hit_net(pos);
        _play_sound("net", pos);
        _shake_camera(Feel::SHAKE_NET);
    });
    // 8. The guides.
    _make_guides();
    // 9. Only an online client gives up the decisions.
    authority = !(online && net->is_client());
    // 10.-11. The HUD and the pause overlay.
    _make_overlays();
    // Comes after _make_overlays because the pause menu must exist to be told about the mode.
    if (game_mode == CHAOS) {
        chaos = make_child<ChaosPlay>(this);
        if (_pause_menu) _pause_menu->enable_chaos();
    }
    if (online) _make_sync();
    // 14. The teams.
    _setup_teams();
    _king_test_flags();
    _set_chase_view(chase_view);
    _connect_input();
    if (!online) {
        _start_serve();
        _play_intro();
        return;
    }
    phase = WAITING;
    _message("Esperando os outros jogadores...");
    net->lobby_changed.connect(this, [this] { _refresh_nametags(); });
    if (authority) {
        // 600 ticks at 60 per second: ten seconds from the current tick.
        _wait_until = tick + WAIT_LOAD_TICKS;
        net->peer_left.connect(this, [this](int peer) { _on_peer_left(peer); });
        net->peer_entered_match.connect(this, [this](int peer) { _on_peer_entered(peer); });
    } else {
        // Sent last, when the ball, the bodies and the synchroniser exist to take whatever the
        // host sends in answer.
        net->notify_match_loaded();
    }
}

void Game::_apply_parameters() {
    // A positive king_minutes selects the King mode whatever game_mode said, so a record with
    // game_mode 0 and king_minutes 3 still plays it.
    if (king_minutes > 0) game_mode = KING;
    if (game_mode != KING) return;
    Net* net = Net::of(this);
    KingConfig config = KingConfig::load(net ? net->king_config_path : KingConfig::default_path());
    king = std::make_shared<KingMode>(config, king_minutes);
    // A seeded screen (tests, benchmarks) draws the same cards every run.
    king->match_seed = seed != 0 ? seed : uint64_t(engine::Rng::from_entropy().next_u32());
    // Overrides the size read from the host's record. If it exceeds the roster's, _make_body
    // treats the places past the end as CPU places.
    team_size = king->config.team_size;
    arena = Court::GYM;
}

void Game::_make_scoreboards() {
    for (size_t i = 0; i < _scoreboards.size(); ++i) {
        if (_scoreboards[i]) continue;
        Scoreboard* board = make_child<Scoreboard>("Scoreboard" + std::to_string(i));
        // Each faces the court from its own end.
        board->set_rotation_y(-Court::side_sign(int(i)) * std::numbers::pi_v<float> * 0.5f);
        _scoreboards[i] = board;
    }
}

void Game::_place_scoreboards() {
    for (size_t i = 0; i < _scoreboards.size(); ++i) {
        Scoreboard* board = _scoreboards[i];
        if (board == nullptr) continue;
        board->set_position({Court::side_sign(int(i)) * CourtBuilder::scoreboard_x(), SCOREBOARD_HEIGHT, 0.0f});
        // The boards are children of the screen, not of the arena root, so they outlive a venue
        // rebuild; hiding them on the beach lets a later gym show them again.
        board->set_visible(arena != Court::BEACH);
    }
}

void Game::_make_effects() {
    // Headless nothing is heard or seen: no sound bank, and the particle pool stays off.
    if (_display && _sfx == nullptr) _sfx = make_child<Sfx>();
    if (_particles == nullptr) {
        _particles = make_child<Particles>();
        _particles->set_enabled(_display);
    }
}

void Game::_make_guides() {
    if (_guides) return;
    // Not built through make_child, so that game is set before the node enters the tree. The Hud
    // is built the same way for its two flags.
    auto guides = std::make_unique<PlayGuides>();
    guides->game = this;
    _guides = add_child(std::move(guides));
}

void Game::_make_overlays() {
    if (hud == nullptr) {
        auto overlay = std::make_unique<Hud>();
        overlay->online = online;
        overlay->mode_key = king == nullptr;
        hud = add_child(std::move(overlay));
    }
    if (_pause_menu == nullptr) {
        _pause_menu = make_child<PauseMenu>();
        _pause_menu->closed.connect(this, [this] {
            // Looked up when the menu closes, not captured, because _setup_teams replaces the
            // bodies and may run after this connection is made.
            if (local_player) local_player->frozen = false;
        });
    }
}

void Game::_build_arena() {
    Court::setup(team_size, arena);
    // Read back because the court has the last word: the beach is only for two or three a side, so
    // asking for it with four gives the gym.
    arena = Court::arena();
    if (_arena_root) {
        // remove_child hands over ownership, so the old venue is destroyed at the end of this
        // block. The pointers into it are cleared here, before the new venue is built.
        std::unique_ptr<engine::Node> old = remove_child(_arena_root);
        _arena_root = nullptr;
        _arena_fx = nullptr;
        _tv_cam = nullptr;
    }
    _arena_root = add_child(std::make_unique<engine::Node3D>("Arena"));
    move_child(_arena_root, 0);
    // A seeded match shows the same venue show too.
    _tv_cam = CourtBuilder::build(_arena_root, seed != 0 ? std::optional<uint64_t>(seed) : std::nullopt);
    if (king) Bench::build(_arena_root, king->config.team_size, TEAM_COLORS);
    _arena_fx = dynamic_cast<ArenaFx*>(_arena_root->find_child(ArenaFx::NODE_NAME, false));
    _place_scoreboards();
    // Null on the first build, where ready sets the view itself; on a rebuild this applies the
    // view to the new venue.
    if (_chase_cam) _set_chase_view(chase_view);
}

void Game::_setup_teams() {
    // Each body is destroyed as its unique_ptr goes out of scope. Every container or field that
    // holds a Player pointer must therefore be emptied below before new bodies are made.
    for (Player* p : players) std::unique_ptr<engine::Node> gone = remove_child(p);
    players.clear();
    _cpus.clear();
    _homes.clear();
    _leaving.clear();
    _entering.clear();
    local_player = nullptr;
    _server = nullptr;
    _server_index = {0, 0};
    _chasers.clear();
    _chasers_for.clear();
    _plans.clear();
    _plan_tick = -1;

    // One a side there is no teammate to take the second touch.
    rules.allow_double_touch = team_size == 1;
    if (online) {
        Net* net = Net::of(this);
        const Json& match = net ? engine::get_object(net->lobby(), "match") : Json::object();
        match_length = int(engine::get_int(match, "match_length", Rules::LONG, 0, 2));
    }
    rules.set_length(match_length);
    rules.timed = king != nullptr;
    _reset_match();

    // Team by team, then slot by slot, which is the order of the online roster: three a side, team
    // 1 slot 0 gets id 3 and reads roster entry 3.
    for (int team = 0; team < 2; ++team)
        for (int slot = 0; slot < team_size; ++slot) _make_body(team, slot);

    if (king) _apply_lineup(false);
    _reset_stats();
    if (_chase_cam) _set_chase_view(chase_view);
    _refresh_nametags();
    _set_difficulty(difficulty);
}

Player* Game::_make_body(int team, int slot) {
    auto body = std::make_unique<Player>("Player" + std::to_string(players.size()));
    // Kept because add_child takes the unique_ptr below, while the raw pointer stays in use.
    Player* p = body.get();
    p->team = team;
    p->player_id = int(players.size());
    p->look = Look::for_cpu(p->player_id);
    bool mine = false;
    Net* net = Net::of(this);
    if (online) {
        // A place past the end of the roster reads as an empty object: owner 0, hence a CPU.
        // Binding the result to a const reference keeps a temporary alive to the end of the block.
        const Json& slot_record = size_t(p->player_id) < roster.size() ? roster[size_t(p->player_id)]
                                                                         : Json::object();
        const int owner = int(engine::get_int(slot_record, "peer", 0));
        if (slot_record.contains("look")) p->look = Look::sanitize(slot_record["look"]);
        mine = owner != 0 && net && owner == net->my_id();
        p->peer_id = owner;
        p->input_prefix = "p1_";
        // Owner 0 marks a CPU place: the host gives it a brain, and a client sees it as remote.
        // Another peer's place is remote on every other machine, and one's own is neither cpu nor
        // remote.
        p->cpu = authority && owner == 0;
        p->remote = !mine && (!authority || owner != 0);
    } else {
        p->input_prefix = "p" + std::to_string(p->player_id + 1) + "_";
        mine = p->player_id == 0;
        // Body 1 is a second human only one a side with vs_cpu off. Under cpu_vs_cpu body 0 is
        // still mine, so it becomes local_player with the saved look although a brain plays it.
        const bool human = (mine || (p->player_id == 1 && team_size == 1 && !vs_cpu)) && !cpu_vs_cpu;
        p->cpu = !human;
        if (mine) {
            Settings* settings = Settings::of(this);
            if (settings) p->look = Look::sanitize(settings->look);
        }
    }
    if (mine && local_player == nullptr) local_player = p;
    p->aimed = p->cpu || p->remote || p == local_player;
    p->face_aim = p == local_player;
    p->show_charge = p == local_player;
    p->color = TEAM_COLORS[size_t(team)];
    // Pushed before _add_brain runs, which looks the home up by player_id.
    _homes.push_back(home_of(team, slot, team_size));
    p->set_position(_homes.back());
    add_child(std::move(body));
    _connect_body(p);
    players.push_back(p);
    const bool human_offline = !online && !p->cpu;
    if (team_size > 1 && (p == local_player || human_offline)) p->add_marker();
    if (p->cpu) _add_brain(p);
    return p;
}

void Game::_connect_body(Player* p) {
    p->jumped.connect(this, [this, p] { _play_sound("jump", p->position()); });
    p->touched_down.connect(this, [this](glm::vec3 feet) { _burst(feet, Feel::FX_STEP); });
    p->action_pressed.connect(this, [this, p] { _on_action_pressed(p); });
}

void Game::_add_brain(Player* p) {
    if (p == nullptr) return;
    const size_t id = size_t(p->player_id);
    const glm::vec3 home = id < _homes.size() ? _homes[id] : p->position();
    // Each brain has its own generator, so one brain's draws do not shift another's: seed 7 gives
    // body 0 the value 218 and body 1 the value 219.
    engine::Rng generator = seed != 0 ? engine::Rng(seed * 31 + id + 1) : engine::Rng::from_entropy();
    // Only CPU bodies get an entry, so _cpus is not indexed by player_id.
    _cpus.push_back(std::make_unique<CpuBrain>(p, home, difficulty, generator));
}

void Game::_on_peer_left(int peer) {
    _hand_to_cpu(peer);
    _refresh_nametags();
}

void Game::_on_peer_entered(int peer) {
    if (!authority) return;
    // The places change hands first, so the state sent next describes the match with the peer back
    // in it.
    _reclaim_from_cpu(peer);
    _send_full_state(peer);
    _refresh_nametags();
}

// --- engine callbacks --------------------------------------------------------------

void Game::process(double delta) {
    // After a refusal ready built neither ball nor bodies, so no step may run.
    if (!refused.empty()) return;
    _frame_step(delta);
}

void Game::physics_process(double /*delta*/) {
    if (!refused.empty()) return;
    _fixed_step(tree() ? tree()->time_scale() : 1.0);
}

void Game::exit_tree() {
    // The hit stop and slow motion must not outlive the match screen.
    if (tree()) tree()->set_time_scale(1.0);
}

void Game::finish() {
    // Does nothing offline or on a client; only the online host ends the match for the lobby.
    Net* net = Net::of(this);
    if (net && online && authority) net->end_match();
}

}  // namespace tarku
