#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

namespace tarku {

// Per-player counters of a match, and the judgement at the end of each rally
// of who earned the point or who gave it away. Counted on the authority only;
// clients take the rows the host sends.
class MatchStats {
public:
    enum Kind : int { SERVE = 0, ATTACK = 1, BLOCK = 2, OTHER = 3 };

    // Keys of a row in display order, and the column titles shown for them.
    static constexpr std::array<std::string_view, 6> FIELDS{"points", "kills",  "blocks",
                                                            "aces",   "errors", "touches"};
    static constexpr std::array<std::string_view, 6> FIELD_NAMES{"Pontos", "Ataques", "Bloqueios",
                                                                 "Aces",   "Erros",   "Toques"};

    struct Row {
        int points = 0;   // rallies the player scored
        int kills = 0;    // scored rallies whose scoring touch was neither a serve nor a block
        int blocks = 0;   // blocks made, scoring or not
        int aces = 0;     // scored rallies whose scoring touch was a serve
        int errors = 0;   // rallies lost by the player's fault
        int touches = 0;  // every logged touch, serves and blocks included

        // The counter of a FIELDS key; 0 for any other key.
        int value(std::string_view field) const;
        // An object keyed by FIELDS, in that order.
        nlohmann::ordered_json to_json() const;
        // Empty on success; a record that is not an object of the six keys
        // holding non-negative integers is refused and `out` stays as it was.
        static std::string from_json(const nlohmann::ordered_json& record, Row& out);
        bool operator==(const Row&) const = default;
    };

    struct Touch {
        int pid;
        int team;
        Kind kind;
    };

    struct Outcome {
        int scorer = -1;
        Kind kind = OTHER;
        int error_by = -1;
        bool operator==(const Outcome&) const = default;
    };

    // Index = player id.
    std::vector<Row> players;

    void reset(int count);
    void start_rally();
    void touch(int pid, int team, Kind kind);
    // Judges the rally and counts it. `landing` is where the ball came down,
    // none when the rally ended without a landing; fault_by names the player of
    // a called fault (a double or fourth touch, a missed jump serve).
    Outcome end_rally(int winner, std::optional<glm::vec3> landing, int fault_by = -1);
    // The scorer's team-mate who played the ball just before the scorer's last touch, or -1.
    int assist_of(int scorer) const;
    // Most points, then fewest errors, then the lowest id; -1 when nobody scored.
    int best_player() const;

    const std::vector<Touch>& rally_log() const { return _log; }

    // The whole list as the network carries it, and back. Empty on success; a
    // malformed list changes nothing.
    nlohmann::ordered_json players_to_json() const;
    std::string set_players_from_json(const nlohmann::ordered_json& rows);

private:
    Row* _row(int pid);
    void _give_error(Outcome& outcome, int pid);
    void _give_point(Outcome& outcome, const Touch& scoring);
    // Index in the log of the latest touch matching the predicate, or -1.
    template <class Pred>
    int _latest(Pred pred) const;

    std::vector<Touch> _log;
};

}  // namespace tarku
