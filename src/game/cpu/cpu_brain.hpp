#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include <glm/vec3.hpp>

#include "engine/core/rng.hpp"
#include "src/game/cpu/cpu_plan.hpp"
#include "src/game/match/feel.hpp"

namespace tarku {

class BallTrajectory;
class Game;
class Player;

// Drives one body whose place no human holds, on the machine with authority
// only. Every match tick it reads the phase, the flight, the touch count and
// its team's shared plan, and writes its body's intent record, aim target,
// tip and jump-serve flags; the controller resolves those presses exactly as
// a human's. The three levels differ only in the values of LEVELS.
//
// Each brain draws from its own generator, so a seeded brain plays the same
// way on every run whatever the others draw.
class CpuBrain {
public:
    enum Level : int { EASY = 0, MEDIUM = 1, HARD = 2 };
    static constexpr std::array<std::string_view, 3> LEVEL_NAMES{"Fácil", "Médio", "Difícil"};

    // One level's play. Ranges are drawn uniformly; distances are tuned on the
    // prototype court (x k) or on the bodies (x K_V) as marked.
    struct LevelInfo {
        Feel::Range react;         // s, after an opponent's touch
        float react_spike;         // s, extra after a spike or jump serve
        float read_err;            // x K_V, largest read error after another touch
        float read_err_spike;      // x K_V, largest after a spike, drawn from READ_ERR_SPIKE_MIN
        float speed;               // x k m/s, capped at the body's run speed
        Feel::Range spike_speed;   // x k m/s
        float pass_err;            // x k, per axis
        float spike;               // chance per flight that a third-touch chaser spikes
        float block;               // chance per flight to block a set
        Feel::Range serve;         // serve power 0..1
        float tip;                 // chance per flight that an air contact is a tip
        float dive;                // chance per flight to dive
        float jump_serve;          // chance per serve
        float toss_error;          // largest jump-timing error of a jump serve (+- s)
    };
    static constexpr std::array<LevelInfo, 3> LEVELS{{
        {{0.2f, 0.4f}, 0.25f, 0.7f, 1.4f, 3.8f, {10.0f, 12.5f}, 0.7f, 0.35f, 0.1f, {0.0f, 0.3f}, 0.1f, 0.2f, 0.1f, 0.35f},
        {{0.1f, 0.25f}, 0.18f, 0.5f, 1.1f, 4.3f, {11.5f, 14.5f}, 0.45f, 0.75f, 0.15f, {0.2f, 0.6f}, 0.15f, 0.5f, 0.35f, 0.15f},
        {{0.05f, 0.15f}, 0.1f, 0.3f, 0.7f, 4.8f, {13.0f, 16.0f}, 0.25f, 1.0f, 0.25f, {0.4f, 0.9f}, 0.2f, 0.85f, 0.6f, 0.05f},
    }};

    static constexpr float MATE_REACT = 0.05f;            // s
    static constexpr float MATE_READ_ERR = 0.15f;         // x K_V
    static constexpr float READ_ERR_SPIKE_MIN = 0.2f;     // x K_V
    static constexpr float BLOCK_X = 0.6f;                // m from the net
    static constexpr float BLOCK_SET_MAX_X = 3.5f;        // x sx
    static constexpr float SET_CHARGE = 0.45f;
    static constexpr float BUMP_CHARGE = 0.5f;
    static constexpr float OVER_CHARGE = 0.4f;
    static constexpr float SET_X2_CHANCE = 0.7f;
    static constexpr float SET_X2_RANGE = 1.1f;           // x k, beyond SET_TARGET_DEPTH
    static constexpr float HIGH_NET_SPIKE = 0.35f;
    static constexpr float DIVE_CONTACT_HEIGHT = 0.6f;    // m
    static constexpr float DIVE_MAX_LEAD = 0.5f;          // s
    static constexpr float DIVE_FIT = 0.9f;               // m
    static constexpr int SERVE_WAIT_MIN = 40;             // ticks
    static constexpr int SERVE_WAIT_MAX = 90;             // ticks
    static constexpr float TOSS_CONTACT_ABOVE = 2.0f;     // m above the top of a full jump
    static constexpr Feel::Range JUMP_SERVE_TOSS{0.3f, 0.8f};
    // The chaser never stands closer to the net than this, nor across it.
    static constexpr float NET_KEEP_OFF = 0.4f;           // m
    static constexpr float ARRIVED = 0.08f;               // m
    static constexpr float SLOW_DOWN = 0.5f;              // m
    static constexpr float SPIKE_MIN_HEIGHT = 2.0f;       // x K_V, an entry's h above this is an attack
    static constexpr float SERVE_REACH_LOW = 1.0f;        // m, relative
    static constexpr float SERVE_REACH_HIGH = 3.0f;       // m, relative
    static constexpr float SERVE_REACH = 0.8f;            // share of the controller's reach
    static constexpr float BUMP_Z_SPREAD = 2.0f;          // x k
    static constexpr float SET_Z_SPREAD = 2.2f;           // x k
    static constexpr float SET_Z_ERROR = 0.6f;            // share of the x error on a set
    static constexpr float SET_DEPTH_ERROR = 0.5f;        // share of the z error on a set's depth
    static constexpr float LANE_MARGIN = 0.8f;            // x k
    static constexpr float OPEN_SPOT_SIDE_MARGIN = 0.5f;  // x k
    static constexpr float OPEN_SPOT_MIN_BAND = 0.1f;     // m
    static constexpr float TIP_NEAR = 1.0f;               // x sx
    static constexpr float TIP_FAR = 2.5f;                // x sx
    static constexpr float TIP_SIDE_MARGIN = 0.6f;        // m

    // The body, its home spot, its level and its own generator; by default
    // seeded at random, a test or a seeded match passes a seeded one.
    CpuBrain(Player* body, const glm::vec3& home_spot, int start_level = MEDIUM,
             engine::Rng generator = engine::Rng::from_entropy());

    Player* player = nullptr;
    int level = MEDIUM;
    // Set by the controller from the formation, rewritten by line-ups.
    glm::vec3 home{0.0f};

    // Out-of-range levels are clamped to the nearest one.
    void set_level(int new_level);
    const LevelInfo& level_info() const { return LEVELS[level]; }

    // Once per match tick while its body is on court, before the phase
    // machine and the ball's step.
    void update(Game& game);

    // The distance a dive covers in t seconds (hop, then the slide).
    static float dive_travel(float t);

    // The reading of the current flight and the serve state, for the tests
    // and the debug views.
    float reaction_left() const { return _reaction_left; }
    const glm::vec3& read_error() const { return _read_error; }
    bool will_spike() const { return _will_spike; }
    bool will_block() const { return _will_block; }
    bool will_tip() const { return _will_tip; }
    bool will_dive() const { return _will_dive; }
    int64_t serve_tick() const { return _serve_tick; }
    float jump_time() const { return _jump_time; }
    bool has_jumped() const { return _jumped; }
    engine::Rng& rng() { return _rng; }

private:
    void _serve(Game& game);
    void _jump_serve(Game& game);
    void _rally(Game& game);
    void _read_touch(Game& game);
    bool _can_hit(Game& game, int team_touches) const;
    void _aim_touch(Game& game, int team_touches);
    Player* _mate_near_net(Game& game) const;
    glm::vec3 _open_spot(Game& game, bool deep);
    glm::vec3 _random_attack_point(float near_x, float far_x);
    void _try_dive(Game& game);
    void _block(Game& game, const glm::vec3& set_point);
    bool _in_reach(Game& game, float low, float high) const;
    void _walk_to(Game& game, const glm::vec3& target);
    void _walk_home(Game& game) { _walk_to(game, home); }
    float _now(const Game& game) const;
    float _draw(float from, float to);
    float _draw(const Feel::Range& range) { return _draw(range.min, range.max); }
    bool _chance(float chance);

    engine::Rng _rng;
    // Flights are compared as objects; holding them keeps an address from being reused.
    std::shared_ptr<const BallTrajectory> _flight_read;
    float _reaction_left = 0.0f;
    glm::vec3 _read_error{0.0f};
    bool _will_spike = false;
    bool _will_block = false;
    bool _will_tip = false;
    bool _will_dive = false;
    int64_t _serve_tick = -1;
    std::shared_ptr<const BallTrajectory> _toss_read;
    float _jump_time = 0.0f;
    bool _jumped = false;
};

}  // namespace tarku
