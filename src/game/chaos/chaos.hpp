#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/rng.hpp"
#include "engine/math/color.hpp"

namespace tarku {

// The state of a Chaos match ("Confusão"): every player's ki bar and the
// powers running right now. Plain data with its rules; the match node that
// owns it decides when ki is gained and powers fire.
class Chaos {
public:
    using Json = nlohmann::ordered_json;

    static constexpr int KI_MAX = 100;
    static constexpr int KI_ACE = 35;
    static constexpr int KI_BLOCK = 35;
    static constexpr int KI_KILL = 30;
    static constexpr int KI_ASSIST = 20;
    static constexpr int KI_DEFENSE = 15;
    static constexpr int KI_LOST = 5;
    static constexpr int TICKS_PER_SECOND = 60;
    static constexpr int ONCE_MAX_SECONDS = 25;
    // Snapshots come from the host; a match never has more bodies than this.
    static constexpr size_t MAX_PLAYERS = 12;

    enum Power : int {
        FIRE, GHOST, LEAD, BANANA, MULTI, TELEPORT, GIANT, TURBO, MAGNET,
        TRAMPOLINE, WALL, ANT, DIZZY, SOAP, BIGHEAD, QUAKE, CRAZY_CAM, POWER_COUNT
    };
    enum Who : int { BALL, SELF, TEAM, RIVALS };

    struct PowerInfo {
        std::string_view name;
        Who who;
        int seconds;  // 0: acts at once and leaves no effect
        uint32_t color;
        std::string_view desc;
        bool once = false;

        engine::Color colour() const { return engine::Color::from_rgb24(color); }
    };

    struct Effect {
        int power = 0;
        int pid = 0;
        int team = 0;
        int left = 0;  // match ticks; always above 0 while listed

        bool operator==(const Effect&) const = default;
    };

    struct KiRule {
        std::string_view label;
        int amount;
    };

    static const std::array<std::string_view, 4> WHO_NAMES;
    static const std::array<PowerInfo, POWER_COUNT> POWERS;
    static const std::array<KiRule, 6> KI_RULES;

    std::vector<int> ki;
    std::vector<Effect> effects;

    void reset(int count);
    // The ki actually added (0 for an id outside the list).
    int add_ki(int pid, int amount);
    bool is_full(int pid) const;
    bool team_has(int power, int team) const;
    bool player_has(int power, int pid) const;
    bool victim_of(int power, int team) const;
    // A power the team has not got running, or any power when it has them all.
    int pick(engine::Rng& rng, int team) const;
    void activate(int pid, int team, int power);
    // One match tick off every effect; true when one ran out.
    bool tick();
    // A client's countdown between the host's states: never removes an
    // effect, so only the host decides when one ends.
    void tick_mirror();
    // Removes the first running effect of that power cast by that team.
    bool consume(int power, int team);

    Json pack() const;
    // Replaces ki and effects with the snapshot. A malformed snapshot changes
    // nothing and returns false.
    bool unpack(const Json& snapshot);

    static std::string seconds_text(int power);
    static bool valid_power(int power) { return power >= 0 && power < POWER_COUNT; }
};

}  // namespace tarku
