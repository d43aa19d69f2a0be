#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/node.hpp"
#include "engine/core/object.hpp"
#include "engine/core/rng.hpp"
#include "engine/core/signal.hpp"
#include "src/game/chaos/chaos.hpp"
#include "src/game/chaos/chaos_hud.hpp"
#include "src/game/match/match_stats.hpp"

namespace tarku {

class Ball;
class ChaosFloor;
class ChaosMarkers;
class ChaosWall;
class Game;
class Player;

// The Chaos match node: it fills the ki bars from play, fires the powers and
// makes them act on balls, bodies, camera and court. Only the authority
// decides (ki gains, draws, CPU use, expiry, ball tricks); it sends each
// decision as a "chaos" event that it also applies itself, and clients apply
// what comes. Looks, props and decoy balls are computed on every machine from
// the replicated effect list and launches.
class ChaosPlay : public engine::Node {
public:
    using Json = nlohmann::ordered_json;

    static constexpr int CPU_USE_DELAY_MIN = 30;
    static constexpr int CPU_USE_DELAY_MAX = 240;
    static constexpr float FIRE_SPEED = 1.45f;
    static constexpr float FIRE_KNOCK = 5.5f;
    static constexpr int FIRE_STUN_TICKS = 20;
    static constexpr float FIRE_MISS = 0.45f;
    static constexpr float LEAD_GRAVITY = 3.0f;
    static constexpr float BANANA_ACCEL = 10.0f;
    static constexpr float GIANT_SIZE = 1.45f;
    static constexpr glm::vec2 GIANT_REACH{1.6f, 1.45f};
    static constexpr float ANT_SIZE = 0.55f;
    static constexpr glm::vec2 ANT_REACH{0.7f, 0.75f};
    static constexpr float ANT_JUMP = 0.72f;
    static constexpr float ANT_SPEED = 0.9f;
    static constexpr glm::vec2 MAGNET_REACH{1.9f, 1.25f};
    static constexpr float TURBO_SPEED = 1.85f;
    static constexpr float BIGHEAD = 2.4f;
    static constexpr int QUAKE_STUN_TICKS = 72;
    static constexpr float PUFF_EVERY = 0.035f;
    static constexpr std::string_view FULL_KI_SWITCH = "--chaos-full-ki";

    struct LaunchMod {
        glm::vec3 vel{0.0f};
        float curve = 0.0f;
    };

    explicit ChaosPlay(Game* game);
    ~ChaosPlay() override;

    Game* game = nullptr;
    Chaos chaos;
    ChaosHud* hud = nullptr;

    // --- hooks of the match controller -------------------------------------------------
    void reset();
    void server_tick();
    void request_use(Player* p);
    void use_power(Player* p);
    // A client's request to fire, on the host; `peer` is the sender.
    void on_power_request(int peer);
    float on_touch(Player* p);
    void on_rally_end(int winner, const MatchStats::Outcome& who);
    void send_full(int peer);
    LaunchMod modify_launch(Player* p, const glm::vec3& from, const glm::vec3& vel);
    void on_launch(int pid, const glm::vec3& from);
    void after_ball_advance();
    glm::vec2 reach_mul(const Player* p) const;
    bool trampoline(const glm::vec3& pos);
    void on_start_serve();
    // The "chaos" match event on any machine: [kind, args].
    void handle_event(const Json& event);

    // A client asks the host to fire (the synchroniser sends it).
    engine::Signal<> power_requested;

    // --- event handlers (every machine) ---------------------------------------------------
    void _ev_state(const Json& snapshot, const Json& gains);
    void _ev_power(int pid, int power);
    void _ev_push(int pid, const glm::vec3& impulse, int stun);
    void _ev_bounce(const glm::vec3& at);
    void _ev_wall_hit(int team, const glm::vec3& at);
    void _ev_teleport(const glm::vec3& from, const glm::vec3& to);
    void _ev_lead(const glm::vec3& at);

    // --- state, for the controller's presentation and the tests ----------------------------
    int launch_team() const { return _launch_team; }
    int fire_team() const { return _fire_team; }
    int pending_defense() const { return _pending_defense; }
    const std::map<int, int64_t>& cpu_use_at() const { return _cpu_use_at; }
    const std::vector<Ball*>& decoys() const { return _decoys; }
    bool has_wall(int team) const { return _walls[size_t(team)] != nullptr; }
    bool has_pad(int team) const { return _pads[size_t(team)] != nullptr; }
    bool has_soap(int team) const { return _soaps[size_t(team)] != nullptr; }
    double time() const { return _time; }
    ChaosMarkers* markers_of(const Player* p) const;
    // The running-power rows the HUD shows, built from the effect list.
    std::vector<ChaosHud::EffectLine> effect_lines() const;

    void ready() override;
    void process(double delta) override;
    void physics_process(double delta) override;

    // --- own operations ---------------------------------------------------------------------
    void _emit(std::string_view kind, const Json& args);
    void _send_state(const Json& gains);
    void _give_and_send(const std::vector<std::tuple<int, int, std::string>>& entries);
    bool _ball_in_play() const;
    void _apply();
    glm::vec3 _faster(const glm::vec3& from, const glm::vec3& vel, float mul) const;
    void _on_cross(int from_team);
    void _spawn_decoys(const glm::vec3& origin);
    void _clear_decoys(bool puff);
    void _poof(Ball* decoy);
    void _update_hud();
    void _build_player_fx(Player* p);
    void _update_player_fx(double delta);
    void _float_text(Player* p, int amount, const std::string& label);
    void _update_ball_looks();
    void _update_props();
    void _apply_props();
    void _quake(int caster_team);

private:
    struct Gain {
        int pid = -1;
        int amount = 0;
        std::string label;
    };
    // The ki gain entries of a "state" event; false (and `out` empty) when any is malformed.
    bool _read_gains(const Json& gains, std::vector<Gain>& out) const;
    Player* _player(int pid) const;
    void _relaunch(const glm::vec3& from, const glm::vec3& vel, const std::string& label, int timing,
                   float gravity, float curve);
    void _burst(const glm::vec3& at, int count, const engine::Color& color, float speed, float up);
    void _sound(std::string_view name, const glm::vec3& at, float gain_db = 0.0f);
    bool _display() const;

    engine::Rng _rng;
    std::map<int, int64_t> _cpu_use_at;
    int _pending_defense = -1;
    int _launch_team = -1;
    int _fire_team = -1;
    float _prev_ball_x = 0.0f;
    std::vector<Ball*> _decoys;
    std::array<ChaosWall*, 2> _walls{nullptr, nullptr};
    std::array<ChaosFloor*, 2> _pads{nullptr, nullptr};
    std::array<ChaosFloor*, 2> _soaps{nullptr, nullptr};
    // Weak: the markers die with their body when the teams are rebuilt.
    std::map<const Player*, engine::Ref<ChaosMarkers>> _markers;
    double _time = 0.0;
    double _puff_left = 0.0;
};

}  // namespace tarku
