/*
 * Keeps a room's state in one JSON lobby: the queries read it, and the change methods clamp or
 * refuse their input before writing. Members are keyed by peer id and carry a team and an order,
 * which decides who is trimmed, who fills which match place and who leads next. start() copies the
 * teams and settings into "match"; from then on departures and returns edit its roster by slot
 * index, until end() empties it. When a peer leaves, remove_member() has to come before
 * after_departure(), which looks at who remains.
 */
#include "src/net/lobby_rules.hpp"

#include <algorithm>

#include "engine/core/command_line.hpp"
#include "engine/io/json_util.hpp"
#include "src/game/match/court.hpp"
#include "src/player/look.hpp"

namespace tarku {

namespace {

using Json = LobbyRules::Json;

int member_team(const Json& m) {
    return int(engine::get_int(m, "team", LobbyRules::BENCH, -1, 1));
}
int64_t member_order(const Json& m) {
    return engine::get_int(m, "order", 0);
}

// UTF-8 bytes after the first of a character have the form 10xxxxxx: in "é" (c3 a9), a9 passes and
// c3 does not.
bool is_continuation(unsigned char c) {
    return (c & 0xc0) == 0x80;
}

}  // namespace

// Leader 0 means nobody leads yet, and an empty "match" means none is running.
Json LobbyRules::opening_lobby(int king_minutes) {
    return {
        {"members", Json::object()},
        {"leader", 0},
        {"team_size", 2},
        {"difficulty", 1},
        {"arena", ARENA_BEACH},
        {"match_length", MEDIUM_LENGTH},
        {"game_mode", 0},
        {"king_minutes", std::clamp(king_minutes, MIN_KING_MINUTES, MAX_KING_MINUTES)},
        {"match", Json::object()},
        {"password", ""},
    };
}

// Counts first bytes only and cuts where the first surplus character begins, so no character is
// split: "José!" cut to 4 stops before "!" and keeps all 5 bytes of "José".
std::string LobbyRules::cut_code_points(std::string_view text, size_t max_points) {
    size_t points = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (is_continuation(static_cast<unsigned char>(text[i]))) continue;
        if (points == max_points) return std::string(text.substr(0, i));
        ++points;
    }
    return std::string(text);
}

// --- queries -------------------------------------------------------------------

const Json* LobbyRules::member(const Json& lobby, int peer) {
    const Json& members = engine::get_object(lobby, "members");
    const Json* m = engine::find_member(members, key_of(peer));
    return m && m->is_object() ? m : nullptr;
}

int LobbyRules::member_count(const Json& lobby) {
    return int(member_ids(lobby).size());
}

// Skips records that are not objects and keys that are not positive ids. Other methods dereference
// member() for these ids without a check, so keys must be written through key_of().
std::vector<int> LobbyRules::member_ids(const Json& lobby) {
    std::vector<int> ids;
    for (const auto& [key, value] : engine::get_object(lobby, "members").items()) {
        if (!value.is_object()) continue;
        auto id = engine::parse_int(key);
        if (id && *id > 0 && *id <= INT32_MAX) ids.push_back(int(*id));
    }
    return ids;
}

std::vector<int> LobbyRules::members_of(const Json& lobby, int team) {
    std::vector<std::pair<int64_t, int>> found;
    for (int id : member_ids(lobby)) {
        const Json& m = *member(lobby, id);
        if (member_team(m) == team) found.push_back({member_order(m), id});
    }
    // Lowest order first: the position in this list decides both the match slot and who is benched
    // when a team is too big.
    std::stable_sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<int> ids;
    for (auto& f : found) ids.push_back(f.second);
    return ids;
}

bool LobbyRules::in_match(const Json& lobby) {
    const Json* match = engine::find_member(lobby, "match");
    return match && match->is_object() && !match->empty();
}

int LobbyRules::leader(const Json& lobby) {
    return int(engine::get_int(lobby, "leader", 0, 0, INT32_MAX));
}

int LobbyRules::team_size(const Json& lobby) {
    return int(engine::get_int(lobby, "team_size", MIN_TEAM_SIZE, MIN_TEAM_SIZE, MAX_TEAM_SIZE));
}

// --- changes ---------------------------------------------------------------------

Json& LobbyRules::_members() {
    // Indexing creates a missing entry, and one of another type is replaced, so callers can write
    // to the result directly.
    Json& members = _lobby["members"];
    if (!members.is_object()) members = Json::object();
    return members;
}

// With "Ana" and "Ana 2" taken the result is "Ana 3". The stem is shortened first to leave room
// for the number, and the search ends because the members are finite.
std::string LobbyRules::unique_name(const std::string& cleaned) const {
    auto taken = [&](const std::string& name) {
        for (int id : member_ids(_lobby))
            if (engine::get_string(*member(_lobby, id), "name", "", SIZE_MAX) == name) return true;
        return false;
    };
    if (!taken(cleaned)) return cleaned;
    std::string stem = cut_code_points(cleaned, NUMBERED_NAME_CUT);
    for (int n = 2;; ++n) {
        std::string candidate = stem + " " + std::to_string(n);
        if (!taken(candidate)) return candidate;
    }
}

std::string LobbyRules::admit(int peer, const std::string& cleaned, const Json& look) {
    std::string name = unique_name(cleaned);
    size_t blue = members_of(_lobby, 0).size();
    size_t red = members_of(_lobby, 1).size();
    int team = BENCH;
    // If the smaller team has room the newcomer joins it, a tie going to team 0. With a team size
    // of 2, teams of 2 and 1 give team 1, 1 and 1 give team 0, and 2 and 2 give the bench.
    if (std::min(blue, red) < size_t(team_size(_lobby))) team = red < blue ? 1 : 0;
    _members()[key_of(peer)] = {
        {"name", name}, {"team", team}, {"order", take_order()}, {"look", Look::sanitize(look)}};
    // Only a room without a leader takes the newcomer as one.
    if (leader(_lobby) == 0) _lobby["leader"] = peer;
    return name;
}

bool LobbyRules::request_team(int peer, int64_t team) {
    const Json* m = member(_lobby, peer);
    // Asking for the team one is already on is refused, so it cannot renew the member's order. A
    // request for -1 skips the room check below.
    if (!m || team < -1 || team > 1 || member_team(*m) == team) return false;
    if (team >= 0 && members_of(_lobby, int(team)).size() >= size_t(team_size(_lobby))) return false;
    Json& record = _members()[key_of(peer)];
    record["team"] = team;
    record["order"] = take_order();
    return true;
}

// Benches the members with the highest orders. The list is a copy, so changing teams inside the
// loop does not disturb it.
void LobbyRules::_trim_team(int team) {
    std::vector<int> list = members_of(_lobby, team);
    for (size_t i = size_t(team_size(_lobby)); i < list.size(); ++i)
        _members()[key_of(list[i])]["team"] = BENCH;
}

void LobbyRules::request_settings(int64_t size, int64_t difficulty, int64_t arena, int64_t length) {
    _lobby["difficulty"] = std::clamp<int64_t>(difficulty, 0, 2);
    // King mode sets its own team size and arena in request_game_mode(), so here only the
    // difficulty and the length change.
    if (engine::get_int(_lobby, "game_mode", 0) != MODE_KING) {
        int new_size = int(std::clamp<int64_t>(size, MIN_TEAM_SIZE, MAX_TEAM_SIZE));
        _lobby["team_size"] = new_size;
        _lobby["arena"] = Court::valid_arena(new_size, int(std::clamp<int64_t>(arena, -1, 2)));
    }
    _lobby["match_length"] = std::clamp<int64_t>(length, 0, 2);
    // Trimming reads the team size from the lobby, so it has to follow the write above.
    _trim_team(0);
    _trim_team(1);
}

// Choosing another mode than king leaves the team size and arena as they stand.
void LobbyRules::request_game_mode(int64_t mode, int king_team_size) {
    int64_t m = std::clamp<int64_t>(mode, 0, 2);
    _lobby["game_mode"] = m;
    if (m == MODE_KING) {
        _lobby["team_size"] = std::clamp(king_team_size, MIN_TEAM_SIZE, MAX_TEAM_SIZE);
        _lobby["arena"] = ARENA_GYM;
    }
}

void LobbyRules::request_king_minutes(int64_t minutes) {
    _lobby["king_minutes"] = std::clamp<int64_t>(minutes, MIN_KING_MINUTES, MAX_KING_MINUTES);
}

// Blanks are trimmed before the cut, so leading ones do not use up the limit: in "  abc  " first
// is 2 and last is 4, which keeps 3 characters. A password of blanks only is stored as empty.
std::string LobbyRules::request_password(std::string_view password) {
    constexpr std::string_view blanks = " \t\r\n\v\f";
    size_t first = password.find_first_not_of(blanks);
    std::string stored;
    if (first != std::string_view::npos) {
        size_t last = password.find_last_not_of(blanks);
        stored = cut_code_points(password.substr(first, last - first + 1), PASSWORD_MAX);
    }
    _lobby["password"] = stored;
    return stored;
}

void LobbyRules::shuffle(engine::Rng& rng) {
    std::vector<int> players = members_of(_lobby, 0);
    for (int id : members_of(_lobby, 1)) players.push_back(id);
    // Walks down from the end, swapping each place with a random one at or before it. Benched
    // members are not in the list and stay where they are.
    for (size_t i = players.size(); i > 1; --i)
        std::swap(players[i - 1], players[size_t(rng.randi_range(0, int64_t(i) - 1))]);
    for (size_t i = 0; i < players.size(); ++i) {
        Json& record = _members()[key_of(players[i])];
        // Dealt out in turn, so the teams differ by one at most: 5 players become 3 and 2.
        record["team"] = int(i % 2);
        record["order"] = take_order();
    }
}

// One player on either team is enough, since start() fills the empty places with CPU players.
bool LobbyRules::can_start() const {
    return !in_match(_lobby) && (!members_of(_lobby, 0).empty() || !members_of(_lobby, 1).empty());
}

// The roster has exactly two slots per unit of team size, team 0 first, so slot = team * size + i:
// with size 2, slot 2 is team 1's first.
void LobbyRules::start() {
    int size = team_size(_lobby);
    Json roster = Json::array();
    for (int team = 0; team < 2; ++team) {
        std::vector<int> list = members_of(_lobby, team);
        for (int i = 0; i < size; ++i) {
            if (size_t(i) < list.size()) {
                // Reading a const record cannot add a missing key, so "name" and "look" must
                // exist; admit() writes both.
                const Json& m = *member(_lobby, list[i]);
                roster.push_back(
                    {{"peer", list[i]}, {"name", m["name"]}, {"team", team}, {"look", m["look"]}});
            } else {
                // No "left" entry here, so places_left_by() does not offer a slot that was a CPU's
                // from the start.
                roster.push_back({{"peer", 0}, {"name", CPU_NAME}, {"team", team}});
            }
        }
    }
    int64_t mode = engine::get_int(_lobby, "game_mode", 0, 0, 2);
    // The settings are copied, so changing the lobby's during a match does not alter the one being
    // played.
    _lobby["match"] = {
        {"roster", roster},
        {"team_size", size},
        {"difficulty", engine::get_int(_lobby, "difficulty", 1, 0, 2)},
        {"arena", engine::get_int(_lobby, "arena", ARENA_BEACH, 0, 1)},
        {"match_length", engine::get_int(_lobby, "match_length", MEDIUM_LENGTH, 0, 2)},
        {"game_mode", mode},
        {"king_minutes", mode == MODE_KING ? engine::get_int(_lobby, "king_minutes", 5) : 0},
    };
}

void LobbyRules::end() {
    _lobby["match"] = Json::object();
}

std::optional<std::string> LobbyRules::remove_member(int peer) {
    const Json* m = member(_lobby, peer);
    if (!m) return std::nullopt;
    // Copied out before the erase, because m points into the record being removed.
    std::string name = engine::get_string(*m, "name", "", SIZE_MAX);
    _members().erase(key_of(peer));
    return name;
}

// Slots are changed in place and never removed, so indices stay valid for the whole match. The
// bare name is kept in "left" for places_left_by(), while the displayed one gains the suffix. Peer
// 0 would match the CPU's own slots.
std::vector<int> LobbyRules::hand_places_to_cpu(int peer) {
    std::vector<int> slots;
    if (!in_match(_lobby)) return slots;
    Json& roster = _lobby["match"]["roster"];
    for (size_t i = 0; i < roster.size(); ++i) {
        Json& slot = roster[i];
        if (engine::get_int(slot, "peer", 0) != peer) continue;
        std::string name = engine::get_string(slot, "name", "", SIZE_MAX);
        slot["peer"] = 0;
        slot["left"] = name;
        slot["name"] = name + std::string(CPU_SUFFIX);
        slots.push_back(int(i));
    }
    return slots;
}

// Picks the lowest order among all members, the bench included: orders 7, 4 and 9 give the second.
// An empty room gives 0, and admit() then makes the next arrival leader.
int LobbyRules::_next_leader() const {
    int best = 0;
    int64_t best_order = 0;
    for (int id : member_ids(_lobby)) {
        int64_t order = member_order(*member(_lobby, id));
        if (best == 0 || order < best_order) {
            best = id;
            best_order = order;
        }
    }
    return best;
}

void LobbyRules::after_departure(int departed) {
    // A password does not outlast the last member.
    if (member_count(_lobby) == 0) _lobby["password"] = "";
    if (leader(_lobby) == departed) _lobby["leader"] = _next_leader();
}

std::vector<int> LobbyRules::places_left_by(const std::string& cleaned) const {
    std::vector<int> slots;
    if (!in_match(_lobby)) return slots;
    const Json& roster = engine::get_array(_lobby["match"], "roster");
    for (size_t i = 0; i < roster.size(); ++i) {
        const Json* left = engine::find_member(roster[i], "left");
        // The default of -1 keeps a slot with no "peer" from passing as a CPU's.
        if (engine::get_int(roster[i], "peer", -1) == 0 && left && left->is_string() && *left == cleaned)
            slots.push_back(int(i));
    }
    return slots;
}

// Finds slots another connected id still holds under this name; CPU slots and the joiner's own are
// passed over.
std::vector<int> LobbyRules::places_held_as(const std::string& cleaned, int joiner) const {
    std::vector<int> slots;
    if (!in_match(_lobby)) return slots;
    const Json& roster = engine::get_array(_lobby["match"], "roster");
    for (size_t i = 0; i < roster.size(); ++i) {
        int64_t peer = engine::get_int(roster[i], "peer", 0);
        if (peer != 0 && peer != joiner && engine::get_string(roster[i], "name", "", SIZE_MAX) == cleaned)
            slots.push_back(int(i));
    }
    return slots;
}

// Needs a running match, a valid slot index and a peer that is already a member; none of these is
// checked here.
std::string LobbyRules::reclaim(int slot_index, int peer) {
    Json& slot = _lobby["match"]["roster"][size_t(slot_index)];
    const Json& m = *member(_lobby, peer);
    std::string name = engine::get_string(m, "name", "", SIZE_MAX);
    slot["peer"] = peer;
    slot["name"] = name;
    slot["look"] = m["look"];
    // Without this the slot would still count as left once its peer is 0 again under another name.
    slot.erase("left");
    int slot_team = int(engine::get_int(slot, "team", 0, 0, 1));
    if (member_team(m) != slot_team) {
        std::vector<int> list = members_of(_lobby, slot_team);
        // A full team gives up its last member by order first, so the move below keeps it within
        // size: 2 of 2 becomes 1, then 2 again.
        if (list.size() >= size_t(team_size(_lobby))) _members()[key_of(list.back())]["team"] = BENCH;
        _members()[key_of(peer)]["team"] = slot_team;
    }
    return name;
}

}  // namespace tarku
