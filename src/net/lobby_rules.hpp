#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/rng.hpp"

namespace tarku {

// The room host's rules over the lobby record: who becomes a member under
// which name and on which team, what the leader's requests change, the match
// record at the start, and what a drop or a return does to the roster.
// It only edits the record; the session service logs, broadcasts and talks to
// the transport around it. The static queries read any copy of the record
// (a client's too) and never trust its shape.
class LobbyRules {
public:
    using Json = nlohmann::ordered_json;

    static constexpr int BENCH = -1;
    static constexpr int MIN_TEAM_SIZE = 2;
    static constexpr int MAX_TEAM_SIZE = 6;
    static constexpr int MIN_KING_MINUTES = 1;
    static constexpr int MAX_KING_MINUTES = 30;
    static constexpr int MODE_KING = 2;
    static constexpr int ARENA_GYM = 0;
    static constexpr int ARENA_BEACH = 1;
    static constexpr int MEDIUM_LENGTH = 1;
    static constexpr size_t PLAYER_NAME_MAX = 16;
    // A numbered duplicate keeps this much of the name before " 2", " 3"...
    static constexpr size_t NUMBERED_NAME_CUT = 14;
    static constexpr size_t PASSWORD_MAX = 16;
    static constexpr std::string_view CPU_NAME = "CPU";
    static constexpr std::string_view CPU_SUFFIX = " (CPU)";

    explicit LobbyRules(Json& lobby) : _lobby(lobby) {}

    static Json opening_lobby(int king_minutes);

    // --- queries on any copy of the record -----------------------------------
    static std::string key_of(int peer) { return std::to_string(peer); }
    static const Json* member(const Json& lobby, int peer);
    static int member_count(const Json& lobby);
    // Peer ids on `team` (-1 the bench) by ascending order number.
    static std::vector<int> members_of(const Json& lobby, int team);
    // In the order they were admitted.
    static std::vector<int> member_ids(const Json& lobby);
    static bool in_match(const Json& lobby);
    static int leader(const Json& lobby);
    static int team_size(const Json& lobby);
    // The first `max_points` code points of valid UTF-8 text.
    static std::string cut_code_points(std::string_view text, size_t max_points);

    // --- the host's changes -----------------------------------------------------
    void reset_order() { _order = 0; }
    int take_order() { return ++_order; }

    // `cleaned` made unique among the current members' names.
    std::string unique_name(const std::string& cleaned) const;
    // Records the member and makes it leader of a leaderless room; returns its name.
    std::string admit(int peer, const std::string& cleaned, const Json& look);
    bool request_team(int peer, int64_t team);
    void request_settings(int64_t size, int64_t difficulty, int64_t arena, int64_t length);
    void request_game_mode(int64_t mode, int king_team_size);
    void request_king_minutes(int64_t minutes);
    // Stores the stripped, cut password and returns it.
    std::string request_password(std::string_view password);
    void shuffle(engine::Rng& rng);
    bool can_start() const;
    void start();
    void end();

    // Removes the member; its name, or nothing when `peer` is no member.
    std::optional<std::string> remove_member(int peer);
    // Turns every roster place of `peer` into a CPU place; the slot indices.
    std::vector<int> hand_places_to_cpu(int peer);
    // After a removal: an empty room opens, a lost leader is replaced.
    void after_departure(int departed);

    // Roster places a returning player named `cleaned` may take back.
    std::vector<int> places_left_by(const std::string& cleaned) const;
    // Roster places held by a peer other than `joiner` under the name `cleaned`.
    std::vector<int> places_held_as(const std::string& cleaned, int joiner) const;
    // Gives the place to the member; returns the place's new name.
    std::string reclaim(int slot, int peer);

private:
    Json& _members();
    void _trim_team(int team);
    int _next_leader() const;

    Json& _lobby;
    int _order = 0;
};

}  // namespace tarku
