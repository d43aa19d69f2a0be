#pragma once

#include <array>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

namespace tarku {

// The referee of one match: touch faults, who wins a rally, the score, the
// sets and the serving team. It knows players only by id and positions only by
// the sign of x. On clients every field is overwritten from the host's state.
class Rules {
public:
    enum Result : int { POINT = 0, SET = 1, MATCH = 2 };
    enum Length : int { SHORT = 0, MEDIUM = 1, LONG = 2 };

    struct LengthInfo {
        std::string_view name;
        int points;
        int tiebreak;
    };
    static constexpr std::array<LengthInfo, 3> LENGTHS{
        {{"Curto", 12, 8}, {"Médio", 15, 10}, {"Longo", 25, 15}}};
    static constexpr int MAX_TOUCHES = 3;
    static constexpr std::string_view FAULT_DOUBLE_TOUCH = "dois toques";
    static constexpr std::string_view FAULT_FOUR_TOUCHES = "4 toques";

    int points_per_set = 25;
    int tiebreak_points = 15;
    int sets_to_win = 2;
    // The same player may touch twice in a row (teams of one, the serve shoot-out).
    bool allow_double_touch = false;
    // Points only add up: no set is ever won (the mode decides the end).
    bool timed = false;
    std::array<int, 2> score{0, 0};
    std::array<int, 2> sets{0, 0};
    int serving_team = 0;
    int touches = 0;
    int touching_team = -1;
    int last_toucher_id = -1;
    bool match_over = false;

    // Out-of-range lengths are clamped to the nearest one.
    void set_length(int length);
    static std::string length_info(int length);
    void reset_match();
    void start_rally();
    // Empty when legal, else the fault.
    std::string register_touch(int team, int player_id);
    // A block does not count as a touch: the blocking team keeps its three and
    // the blocker may play the ball next.
    void register_block(int team);
    // Which team wins the rally when the ball comes down at pos.
    int resolve_landing(const glm::vec3& pos, bool in_court) const;
    // A set needs its target and a lead of two, with no cap. A team other than 0 or 1 scores nothing.
    Result award_point(int team, int amount = 1);
    bool is_deciding_set() const;

private:
    static const LengthInfo& _clamped_length(int length);
};

}  // namespace tarku
