#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/node.hpp"
#include "engine/core/rng.hpp"
#include "engine/math/color.hpp"
#include "src/game/cpu/cpu_plan.hpp"
#include "src/game/king/king_mode.hpp"
#include "src/game/match/feel.hpp"
#include "src/game/match/match_stats.hpp"
#include "src/game/match/rules.hpp"
#include "src/player/player.hpp"

namespace engine {
class Camera3D;
struct InputEvent;
class Node3D;
}  // namespace engine

namespace tarku {

class ArenaFx;
class Ball;
class BallTrajectory;
class ChaosPlay;
class ChaseCamera;
class CpuBrain;
class Hud;
class Intro;
class MatchSync;
class Particles;
class PauseMenu;
class PlayGuides;
class Scoreboard;
class Sfx;
class StatsPanel;

// The match screen's root: it owns the ball, the bodies and their brains, the
// rules, the statistics, the special-mode objects and every presentation
// object of the match for the life of the screen.
//
// Only the authority (offline, or the online host) decides anything: it runs
// the match ticks, draws the random numbers and sends every decision as an
// event whose handler (`_ev_*`) it also runs itself, so every machine applies
// the same thing the same way. Clients only step the ball between events.
//
// The class is defined across several files: game.cpp (assembly, teams and
// roster), game_tick.cpp (tick loop and phases), game_serve.cpp, game_touch.cpp,
// game_rally_end.cpp, game_king.cpp (the King of the Court hooks, neutral
// without the mode), and the blocks marked below for the CPU planning, the
// cameras and input, and the per-frame presentation.
class Game : public engine::Node {
public:
    using Json = nlohmann::ordered_json;

    enum Mode : int { NORMAL = 0, CHAOS = 1, KING = 2 };
    enum Phase : int {
        SERVING = 0,
        RALLY = 1,
        POINT_PAUSE = 2,
        MATCH_OVER = 3,
        WAITING = 4,
        TOSS = 5,
        HALFTIME = 6,
        ENTRY = 7,
        CARDS = 8,
    };

    static constexpr std::array<std::string_view, 2> TEAM_NAMES{"Azul", "Vermelho"};
    static constexpr std::array<engine::Color, 2> TEAM_COLORS{engine::Color::from_rgb24(0x3373e6),
                                                              engine::Color::from_rgb24(0xe8432e)};
    struct Spot {
        float depth;  // distance from the net on the base court
        float z;
    };
    static const std::array<std::vector<Spot>, 7> FORMATIONS;  // by team size, index 0 unused
    // Keyed by Player::Anim; NONE plays nothing.
    static std::string_view hit_sound(Player::Anim anim);

    static constexpr float REACH = 1.2f;
    static constexpr float REACH_UP_GROUND = 2.4f;
    static constexpr float REACH_UP_AIR = 3.0f;
    static constexpr float HIGH_BALL = 1.35f;
    static constexpr float DIVE_REACH_AHEAD = 0.9f;
    static constexpr float DIVE_REACH = 1.3f;
    static constexpr float DIVE_REACH_UP = 1.2f;
    static constexpr float DIVE_REACH_LOW = -0.4f;
    static constexpr int HIT_COOLDOWN_TICKS = 12;
    static constexpr float BLOCK_ZONE = 1.3f;
    static constexpr float BLOCK_DEPTH = 0.7f;
    static constexpr float BLOCK_HALF_WIDTH = 0.85f;
    static constexpr float BLOCK_LOW = 1.4f;
    static constexpr float BLOCK_HIGH = 2.9f;
    static constexpr float BLOCK_STUFF = 0.55f;
    static constexpr int SERVE_DELAY_TICKS = 30;
    static constexpr float SERVE_APEX_SOFT = 5.5f;
    static constexpr float SERVE_APEX_HARD = 3.0f;
    static constexpr float SERVE_ERROR_MIN = 0.5f;
    static constexpr float SERVE_ERROR_MAX = 1.4f;
    static constexpr float SERVE_STRONG = 0.75f;
    static constexpr float TOSS_SLOW = 0.45f;
    static constexpr float TOSS_HEIGHT_MIN = 2.2f;
    static constexpr float TOSS_HEIGHT_MAX = 4.5f;
    static constexpr float TOSS_REACH_LOW = 1.0f;
    static constexpr float TOSS_GRAVITY = 12.0f * TOSS_SLOW * TOSS_SLOW;
    static constexpr float JUMP_SERVE_ERROR_MIN = 0.6f;
    static constexpr float JUMP_SERVE_ERROR_MAX = 1.8f;
    static constexpr float BOMB_SERVE_HEIGHT = 0.8f;
    static constexpr float BOMB_SERVE_SPEED = 15.0f;  // x k
    static constexpr float SET_APEX_QUICK = 3.6f;
    static constexpr float SET_APEX_HIGH = 6.2f;
    static constexpr float BUMP_APEX_LOW = 4.0f;
    static constexpr float BUMP_APEX_HIGH = 7.0f;
    static constexpr float OVER_APEX_LOW = 4.0f;
    static constexpr float OVER_APEX_HIGH = 6.5f;
    static constexpr float DIVE_OVER_APEX = 5.5f;
    static constexpr float DIVE_APEX = 6.0f;
    static constexpr float TIP_LIFT = 0.4f;
    static constexpr float TIP_MIN_DEPTH = 0.6f;
    static constexpr float TIP_MAX_DEPTH = 3.0f;
    static constexpr float NET_ARC_CLEAR = 0.4f;
    static constexpr float ARC_APEX_STEP = 0.3f;
    static constexpr float ARC_APEX_MAX = 9.0f;
    static constexpr float PERFECT_QUALITY = 0.8f;
    static constexpr double POINT_PAUSE_SECONDS = 1.8;
    static constexpr int WAIT_LOAD_TICKS = 600;
    static constexpr int BACK_TO_LOBBY_TICKS = 900;
    static constexpr int PRESS_LOG_TICKS = 90;
    static constexpr int NO_TIMING = 999;
    static constexpr int64_t INTRO_HOLD_TICK = int64_t(1) << 40;
    static constexpr int TICK_RATE = 60;

    Game();
    ~Game() override;

    // --- match parameters (set before the screen enters the tree) -------------------
    int team_size = 1;
    int difficulty = 1;
    int arena = 0;
    int match_length = Rules::LONG;
    int game_mode = NORMAL;
    int king_minutes = 0;
    bool vs_cpu = true;
    bool cpu_vs_cpu = false;
    // Seeds `_rng` before the screen is built (tests, benchmarks); 0 draws a fresh seed.
    uint64_t seed = 0;
    // Forces the headless rules (no time effects, intro, sounds, overlays)
    // even where a display exists; tests and benchmarks set it.
    bool force_headless = false;

    // --- match state -----------------------------------------------------------------
    int64_t tick = 0;
    Phase phase = SERVING;
    std::vector<Player*> players;
    Ball* ball = nullptr;
    Rules rules;
    MatchStats stats;
    std::shared_ptr<KingMode> king;
    ChaosPlay* chaos = nullptr;
    Player* local_player = nullptr;
    bool online = false;
    bool authority = true;
    MatchSync* sync = nullptr;
    int spawn_seq = 0;
    int last_touch_team = -1;
    bool last_touch_spike = false;
    // Online: the match record's places, team 0 first (read when the screen is built).
    Json roster = Json::array();
    // Sees every event this machine sends to the peers, in order (the
    // synchroniser's feed; also how a test reads what a point told everybody).
    std::function<void(std::string_view event, const Json& args)> event_tap;
    // Why an online client refused the host's match record (empty when it was fine).
    std::string refused;

    // --- presentation ----------------------------------------------------------------
    Hud* hud = nullptr;
    bool chase_view = true;
    bool proto_view = true;

    // --- roster queries ----------------------------------------------------------------
    std::vector<Player*> team_players(int team) const;
    std::vector<Player*> team_roster(int team) const;
    bool off_court(const Player* p) const;
    Player* player_of_peer(int peer) const;
    Player* server() const { return _server; }
    const std::vector<glm::vec3>& homes() const { return _homes; }
    const std::vector<std::unique_ptr<CpuBrain>>& cpus() const { return _cpus; }
    int64_t serve_ready_tick() const { return _serve_ready_at; }
    bool serve_in_flight() const { return _serve_in_flight; }
    double pause_left() const { return _pause_left; }
    double tick_acc() const { return _tick_acc; }
    const std::array<int, 2>& server_index() const { return _server_index; }
    const std::string& message() const { return _message_text; }
    // The last big point text and its winner (what the popup showed).
    const std::string& point_text() const { return _last_point_text; }
    engine::Rng& rng() { return _rng; }
    bool match_reported() const { return _match_reported; }

    // The home of slot `slot` of `team` on the current court, for `size` a side.
    static glm::vec3 home_of(int team, int slot, int size);
    // Checks an online match record before anything indexes with it: empty
    // when it can be played, else the reason it cannot.
    static std::string check_match_record(const Json& match);

    // --- engine callbacks ---------------------------------------------------------------
    void ready() override;
    void process(double delta) override;
    void physics_process(double delta) override;
    void exit_tree() override;

    // On the authority of an online match: back to the lobby.
    void finish();

    // ===== CPU planning (defined in game_cpu_plan.cpp) =====================================
    // Valid until the next match tick.
    const TeamPlan& team_plan(int team);
    Intercept intercept(int team);
    Player* chaser_of(int team);
    bool team_may_touch(int team) const;
    Player* blocker_of(int team, const glm::vec3& set_point) const;
    TeamPlan _make_plan(int team);
    // ===== end of CPU planning ==============================================================

    // ===== cameras and input glue (defined in game_views.cpp and game_input.cpp) ============
    void touch_aim(const glm::vec2& delta);
    bool local_serving() const;
    bool touch_ui_visible() const;
    void open_pause();
    // ===== end of cameras and input glue (public) ===========================================

    // ===== per-frame presentation (defined in game_presentation.cpp) =========================
    // Empty, or [origin, velocity] of the shot the local player would make now.
    std::vector<glm::vec3> attack_preview();
    // ===== end of per-frame presentation (public) ============================================

    // King of the Court queries (game_king.cpp; neutral without the mode).
    float net_bonus_for(int team) const;
    Player* king_x2_player(int team) const;
    void cast_vote(int voter_id, int choice_id);

    // --- the operations below are the controller's own; public so the brains,
    // the special modes, the presentation objects and the tests can reach them.

    // Assembly, teams and roster (game.cpp).
    void _build_arena();
    void _setup_teams();
    void _add_brain(Player* p);
    std::string _player_name(const Player* p) const;
    void _refresh_nametags();
    void _on_peer_left(int peer);
    void _on_peer_entered(int peer);
    Json _state() const;

    // Tick loop and phases (game_tick.cpp).
    void _fixed_step(double time_scale);
    // Adds `add` to the accumulator and takes out the whole ticks now due.
    static int _ticks_due(double& accumulator, double add);
    void _game_tick();
    void _client_tick();
    void _phase_step();
    void _between_rallies();
    void _start_serve();
    void _ev_start_serve(int server_id, int seq);
    bool _everyone_loaded() const;
    void _play_intro();
    void _end_intro();
    void _reset_match();
    void _end_match();
    void _restart_offline();

    // Serve and toss, shot maths (game_serve.cpp).
    void _serve();
    void _toss(Player* p);
    void _try_serve_hit();
    int _serve_timing(const Player* p, const glm::vec3& from) const;
    void _ev_toss(int pid, const glm::vec3& from, const glm::vec3& vel, int64_t start_tick);
    void _end_toss();
    glm::vec3 _serve_hand() const;
    glm::vec3 _default_target(const Player* p) const;
    glm::vec3 _aimed_target(const Player* p, bool opponent_side) const;
    glm::vec3 _random_offset(float amount);
    glm::vec3 _arc_over_net(const glm::vec3& from, const glm::vec3& target, float apex) const;
    glm::vec3 _spike(const glm::vec3& from, const glm::vec3& target, float speed) const;
    static float _spike_speed(float quality);

    // Touches, blocks and launches (game_touch.cpp).
    void _try_blocks();
    void _try_hits();
    void _auto_spike_jump();
    void _hit(Player* p, const glm::vec3& rel, float horiz, const glm::vec3& from, int64_t hit_tick);
    void _block(Player* p, float offset);
    void _launch(Player* p, Player::Anim anim, const glm::vec3& from, const glm::vec3& vel, int64_t start_tick,
                 const std::string& label, float shake, int timing = NO_TIMING,
                 float gravity = 12.0f, float curve = 0.0f);
    void _ev_launch(int pid, int anim, const glm::vec3& from, const glm::vec3& vel, int64_t start_tick,
                    const std::string& label, float shake, int timing, float gravity, float curve);
    void _on_action_pressed(Player* p);
    int _spike_timing(const Player* p, int64_t hit_tick) const;
    void _show_timing(Player* p, int timing);
    glm::vec3 _tip_target(const Player* p, float error);
    bool _can_receive_serve(const Player* p, const glm::vec3& ball_pos) const;
    glm::vec2 _reach(const Player* p) const;
    int64_t _hit_tick_for(const Player* p) const;
    glm::vec3 _ball_at(int64_t at_tick) const;
    bool _closer_next_tick(const Player* p, int64_t hit_tick, float horiz, float max_up) const;

    // Rally end, points and match end (game_rally_end.cpp).
    void _on_ball_landed(const glm::vec3& pos);
    void _on_ball_hit_net(const glm::vec3& pos);
    void _end_rally(int winner, const std::string& reason, const glm::vec3* landing = nullptr, int fault_by = -1);
    std::string _point_text(int winner, const std::string& reason, const glm::vec3* landing, int scorer_kind) const;
    void _point(bool big, const std::string& text, int winner);
    void _ev_point(bool big, const std::string& text, int winner);
    void _message(const std::string& text);
    void _ev_message(const std::string& text);
    void _kill_ball();
    void _ev_kill_ball();
    void _send_stats(bool final_rows);
    void _ev_stats(const Json& rows, bool final_rows);
    void _mark_toucher(int pid);
    void _reset_stats();
    void _show_stats_panel(const std::string& title = "");
    // Sends an event to the peers; nothing offline (no synchroniser).
    void _send_event(std::string_view event, const Json& args = Json::array());
    // The same to one peer (a late joiner's catch-up).
    void _send_event_to(int peer, std::string_view event, const Json& args = Json::array());

    // ===== match sync (game_sync.cpp) =======================================================
    // The synchroniser of an online match, wired to the Chaos power request.
    void _make_sync();
    // A state record as `_state()` builds it, every value in range for this match.
    bool _state_record_ok(const Json& record) const;
    // Client: takes over the host's record; false (nothing changed) when it does not fit.
    bool _ev_state(const Json& record);
    // Client, on loading the screen: the host's whole match state; false when malformed.
    bool _ev_full(int64_t host_tick, const Json& record, int seq, const Json& flight, const std::string& message);
    void _ev_chaos(const std::string& kind, const Json& args);
    // [origin, velocity, start tick, gravity, curve] of the flying ball, else empty.
    Json _flight_record() const;
    // Host: what a peer that has just loaded the screen needs to catch up.
    void _send_full_state(int peer);
    // Host: gives `peer` back the places the match record names him for.
    void _reclaim_from_cpu(int peer);
    // Host: a departed peer's body is played by a CPU brain from the next tick.
    void _hand_to_cpu(int peer);
    // ===== end of match sync ================================================================

    // King of the Court hooks (game_king.cpp; each does nothing, or gives the
    // neutral value, while `king` is null).
    void _king_clock();
    void _update_leaving();
    void _apply_card_mods();
    void _king_test_flags();
    void _king_time_up();
    void _start_halftime();
    void _halftime_tick();
    void _start_shootout();
    void _duel_serve();
    void _end_duel_serve(int winner);
    void _announce(const std::string& text, bool long_whistle = false);
    void _start_cards();
    void _cards_tick();
    void _close_cards();
    void _start_entry();
    void _wait_entering();
    void _entry_tick();
    bool _arrived(const Player* p) const;
    void _start_golden_minute();
    void _expire_effects();
    void _lineup(bool run);
    void _apply_lineup(bool run);
    int _points_for(int winner, int scorer);
    std::string _king_outcome_text();
    float _card_spike_speed(int pid) const;
    CardEffect* _bomb_card(int team) const;
    bool _king_time_is_up() const;
    bool _king_something_due() const;
    std::string _shield_note;
    KingMode::Outcome _king_next = KingMode::CONTINUE;
    std::vector<Player*> _leaving;
    std::vector<Player*> _entering;
    int64_t _entry_until = 0;

    // --- card round (game_cards*.cpp; the deciding machine runs the round,
    // every machine shows it from its events) ---
    static constexpr int CARDS_REVEAL_TICKS = 120;
    static constexpr int CARDS_READ_TICKS = 300;
    static constexpr int CARDS_FLY_TICKS = 36;
    static constexpr int VOTE_RESULT_TICKS = 90;
    static constexpr int VOTE_CPU_TICKS = 90;
    static constexpr std::string_view KING_CARDS_SWITCH = "--king-cards=";
    // Reads the test switch out of a list of user arguments.
    void _read_king_cards_switch(const std::vector<std::string>& args);
    void _apply_card(const CardEffectPtr& effect);
    void steal_point(int team);
    void draw_extra_cards(int team, int count);
    bool _can_skip() const;
    void request_skip();
    void _open_vote(const CardEffectPtr& effect);
    void request_vote(int choice);
    void _vote_changed();
    void _close_vote();
    // Ticks left in the open vote, 0 with none.
    int64_t _vote_ticks_left() const;
    struct CardView _card_view(const CardEffect* effect);
    void _update_chips();
    void _update_highlights();
    void _update_net_bands();
    void _ev_cards(const Json& arrays);
    void _ev_vote_open(int team, const std::vector<int>& candidates, const std::vector<int>& voters, int seconds);
    void _ev_vote_update(int seconds, const std::string& status);
    void _ev_card_target(int team, int pid);
    void _ev_card_text(int team, const std::string& text);
    void _ev_cards_fly();
    // A client's dispatch of one card round event: false (and nothing
    // changes) for a name that is not one of them or arguments of the wrong shape.
    bool _card_event(std::string_view name, const Json& args);
    // Hands the synchroniser the checked client handlers of the events above.
    void _register_card_events();
    void _make_card_show();
    void _free_card_show();
    std::array<CardEffectPtr, 2> _cards{};
    int64_t _cards_from = 0;
    int64_t _cards_end = -1;
    bool _cards_flying = false;
    std::shared_ptr<class BenchVote> _vote;  // null while no vote is open
    std::vector<CardEffectPtr> _vote_queue;
    int64_t _last_vote_at = -1000;
    engine::Ref<class CardShow> _card_show;
    std::array<CardEffectPtr, 2> _cards_view{};
    std::vector<std::string> force_cards;
    std::array<class NetBand*, 2> _net_bands{nullptr, nullptr};
    // King flow: halftime, announcements, flying points (game_king.cpp); the
    // lineup, the bench, entries and the bench camera (game_king_lineup.cpp).
    void _halftime(bool on);
    void _ev_halftime(bool on);
    void _ev_announce(const std::string& text, bool long_whistle);
    void _ev_plus(int pid, int points);
    // A lineup event that names an impossible size or player changes nothing.
    void _ev_lineup(int size, const std::vector<int>& sent_off, bool run);
    void _ev_duel_lineup(int server_pid, int defender_pid);
    void send_off(Player* p);
    void bring_back(Player* p);
    void _bench_camera();
    bool _camera_benched = false;
    bool _camera_before_bench = true;

    // ===== cameras and input glue (private helpers; defined in game_views.cpp and game_input.cpp)
    void _set_chase_view(bool on);
    void _cycle_camera();
    void _update_serve_view();
    void _set_difficulty(int level);
    void _toggle_serve_type(Player* p);
    void _on_coins_earned(int amount, const std::string& reason);
    void _on_pass_xp(const Json& report);
    // Hooks the match input handler to the input events (called once while building).
    void _connect_input();
    void _on_input_event(const engine::InputEvent& event);
    void _on_back_request();
    void _make_chase_camera();
    // The overlay, the reward listeners, the cursor and the mouse capture of a
    // screen with a local player and a display (part of _connect_input).
    void _build_local_controls();
    void _cycle_team_size();
    bool _stats_panel_shown() const;
    void _chaos_power_request();
    class TouchControls* _touch_controls = nullptr;
    // ===== end of cameras and input glue =====================================================

    // ===== per-frame presentation (private helpers; defined in game_presentation.cpp) =========
    void _frame_step(double delta);
    bool _time_effects() const;
    void _update_time_scale(double real_delta);
    void _update_hud();
    void _update_score();
    void _update_clock();
    void _update_ready_poses();
    void _shake(const Player* p, float amount);
    void _shake_camera(float amount);
    void _burst(const glm::vec3& at, const Feel::FxPreset& fx);
    void _on_ball_impact(const glm::vec3& pos);
    std::string _command_hint() const;
    std::string _command_hint_template() const;
    void _update_aim_point();
    // The match intro: its title and subtitle, building it (what `_play_intro`
    // runs once its checks pass) and what its end shows before `_end_intro`.
    std::string _intro_title() const;
    std::string _intro_subtitle() const;
    void _open_intro();
    void _on_intro_finished();
    // ===== end of per-frame presentation =======================================================

    // --- fields (public for the helpers' files and the tests) ----------------------------
    // Roster.
    std::vector<glm::vec3> _homes;
    std::vector<std::unique_ptr<CpuBrain>> _cpus;
    std::array<int, 2> _server_index{0, 0};
    // Tick loop.
    double _tick_acc = 0.0;
    int64_t _serve_ready_at = 0;
    double _pause_left = 0.0;
    int64_t _wait_until = 0;
    int64_t _lobby_at = 0;
    // Serve, touches and rally end.
    Player* _server = nullptr;
    int64_t _swing_tick = -1;
    bool _serve_in_flight = false;
    int64_t _last_block_tick = -1000;
    std::map<int, std::vector<int64_t>> _presses;
    int64_t _local_attack_tick = -1000;
    bool _last_touch_over = false;
    bool _net_touched = false;
    bool _match_reported = false;
    engine::Rng _rng;
    std::string _message_text;
    std::string _last_point_text;
    bool _display = false;
    // CPU planning caches (game_cpu_plan.cpp).
    std::map<int, Player*> _chasers;
    std::map<int, std::shared_ptr<const BallTrajectory>> _chasers_for;
    std::map<int, TeamPlan> _plans;
    int64_t _plan_tick = -1;
    // Presentation.
    Sfx* _sfx = nullptr;
    Particles* _particles = nullptr;
    PlayGuides* _guides = nullptr;
    std::array<Scoreboard*, 2> _scoreboards{nullptr, nullptr};
    StatsPanel* _stats_panel = nullptr;
    PauseMenu* _pause_menu = nullptr;
    Intro* _intro = nullptr;
    engine::Node3D* _arena_root = nullptr;
    ArenaFx* _arena_fx = nullptr;
    ChaseCamera* _chase_cam = nullptr;
    engine::Camera3D* _tv_cam = nullptr;
    glm::vec2 _cursor{0.0f};
    glm::vec3 _aim_point{4.5f, 0.0f, 0.0f};
    double _ping_left = 0.0;
    double _hit_stop = 0.0;
    double _slow_t = 0.0;
    std::string _shown_clock;

    // Feedback on this machine through whichever presentation objects exist
    // (game_feedback.cpp): nothing headless or before they are built.
    void _play_sound(std::string_view sound, const glm::vec3& pos, float gain_db = 0.0f);
    void _point_sound(bool big);
    // True when the popup showed.
    bool _popup(const std::string& text, bool big);
    void _flash(const std::string& text, bool show = true);
    void _show_message(const std::string& text);
    void _open_stats_panel(const std::string& title, const std::array<int, 2>& result);
    void _hide_stats_panel();
    bool _pause_open() const;

private:
    void _read_match(const Json& match);
    void _apply_parameters();
    // The presentation pieces of the screen, in the order the build needs them.
    void _make_scoreboards();
    void _place_scoreboards();
    void _make_effects();
    void _make_guides();
    void _make_overlays();
    Player* _make_body(int team, int slot);
    void _connect_body(Player* p);
    void _hold_ball_at_server();
    std::string _serve_message(const Player* p) const;
};

}  // namespace tarku
