// The controller's own match events as a client receives them: each entry
// checks the whole argument list before its handler runs, so a list of the
// wrong length or types changes nothing.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/net/wire_value.hpp"
#include "src/game/match/game.hpp"
#include "src/game/match/match_sync.hpp"

namespace tarku {

namespace {

using Json = nlohmann::ordered_json;

// Accepts JSON integers only: 3 passes and 3.0 is refused. out is written before the range test,
// so it may hold a rejected value; use it only after true.
bool int_arg(const Json& v, int64_t lo, int64_t hi, int64_t& out) {
    if (!v.is_number_integer()) return false;
    out = v.get<int64_t>();
    return out >= lo && out <= hi;
}

// The range is tested in 64 bits before narrowing, so 4294967297 is refused and does not wrap
// round to 1. lo and hi must themselves fit an int. On false, out keeps its old value.
bool int_arg(const Json& v, int64_t lo, int64_t hi, int& out) {
    int64_t wide = 0;
    if (!int_arg(v, lo, hi, wide)) return false;
    out = int(wide);
    return true;
}

bool float_arg(const Json& v, float& out) {
    if (!engine::WireValue::matches(v, engine::WireType::NUMBER)) return false;
    out = v.get<float>();
    // NaN fails here too, because a <= comparison with NaN is false; infinity fails as larger than
    // the limit.
    return std::fabs(out) <= MatchSync::VALUE_LIMIT;
}

bool vec_arg(const Json& v, glm::vec3& out) {
    if (!engine::WireValue::to_vec3(v, out)) return false;
    return std::fabs(out.x) <= MatchSync::VALUE_LIMIT && std::fabs(out.y) <= MatchSync::VALUE_LIMIT &&
           std::fabs(out.z) <= MatchSync::VALUE_LIMIT;
}

bool text_arg(const Json& v, std::string& out) {
    if (!v.is_string()) return false;
    out = v.get<std::string>();
    return true;
}

// Ticks and sequence numbers: anything a match can reach, and no more.
constexpr int64_t TICK_MAX = MatchSync::TICK_LIMIT;
// 2^30 is 1073741824, below the 32-bit int maximum, so sequence numbers can go through the int
// overload.
constexpr int64_t SEQ_MAX = int64_t(1) << 30;

// A player id of this match, or -1 for none.
int64_t last_player(const Game& g) {
    // The signed cast comes before the subtraction: with no players this gives -1, where size() -
    // 1 would wrap to a huge unsigned value. A range of 0 to -1 then accepts no id.
    return int64_t(g.players.size()) - 1;
}

}  // namespace

// The lambdas read the game they are given when an event runs, so player limits follow the match
// at that moment. A new entry must finish its checks before it calls an _ev_ method.
void MatchSync::_add_match_events() {
    add_event("start_serve", [](Game& g, const Json& a) {
        int server = 0, seq = 0;
        // The size test has to stay first: || stops there on a short list, before a[0] or a[1] is
        // read past its end. The id may be -1 here, for no player.
        if (a.size() != 2 || !int_arg(a[0], -1, last_player(g), server) || !int_arg(a[1], 0, SEQ_MAX, seq))
            return false;
        g._ev_start_serve(server, seq);
        return true;
    });
    add_event("toss", [](Game& g, const Json& a) {
        int pid = 0;
        glm::vec3 from{0.0f}, vel{0.0f};
        int64_t start = 0;
        if (a.size() != 4 || !int_arg(a[0], -1, last_player(g), pid) || !vec_arg(a[1], from) ||
            !vec_arg(a[2], vel) || !int_arg(a[3], -TICK_MAX, TICK_MAX, start))
            return false;
        g._ev_toss(pid, from, vel, start);
        return true;
    });
    add_event("launch", [](Game& g, const Json& a) {
        int pid = 0, anim = 0, timing = 0;
        glm::vec3 from{0.0f}, vel{0.0f};
        int64_t start = 0;
        std::string label;
        float shake = 0.0f, gravity = 0.0f, curve = 0.0f;
        if (a.size() != 10 || !int_arg(a[0], -1, last_player(g), pid) || !int_arg(a[1], 0, 7, anim) ||
            !vec_arg(a[2], from) || !vec_arg(a[3], vel) || !int_arg(a[4], -TICK_MAX, TICK_MAX, start) ||
            !text_arg(a[5], label) || !float_arg(a[6], shake) || !int_arg(a[7], -100000, 100000, timing) ||
            !float_arg(a[8], gravity) || !float_arg(a[9], curve))
            return false;
        g._ev_launch(pid, anim, from, vel, start, label, shake, timing, gravity, curve);
        return true;
    });
    add_event("kill_ball", [](Game& g, const Json& a) {
        if (!a.empty()) return false;
        g._ev_kill_ball();
        return true;
    });
    add_event("point", [](Game& g, const Json& a) {
        int winner = 0;
        std::string text;
        if (a.size() != 3 || !a[0].is_boolean() || !text_arg(a[1], text) || !int_arg(a[2], 0, 1, winner))
            return false;
        g._ev_point(a[0].get<bool>(), text, winner);
        return true;
    });
    add_event("message", [](Game& g, const Json& a) {
        std::string text;
        if (a.size() != 1 || !text_arg(a[0], text)) return false;
        g._ev_message(text);
        return true;
    });
    // Only the length is checked here: _ev_state gives the verdict itself, and && keeps it from
    // running on a list of another size.
    add_event("state", [](Game& g, const Json& a) { return a.size() == 1 && g._ev_state(a[0]); });
    // The rows are tried out on a temporary MatchStats built from g.stats; a non-empty answer
    // refuses the event before _ev_stats runs.
    add_event("stats", [](Game& g, const Json& a) {
        if (a.size() != 2 || !a[0].is_array() || !a[1].is_boolean()) return false;
        // The rows are read whole or not at all.
        if (!MatchStats(g.stats).set_players_from_json(a[0]).empty()) return false;
        g._ev_stats(a[0], a[1].get<bool>());
        return true;
    });
    add_event("full", [](Game& g, const Json& a) {
        int64_t host_tick = 0;
        int seq = 0;
        std::string message;
        if (a.size() != 5 || !int_arg(a[0], 0, TICK_MAX, host_tick) || !int_arg(a[2], 0, SEQ_MAX, seq) ||
            !a[3].is_array() || !text_arg(a[4], message))
            return false;
        // a[1] goes in without a type test here, so the result of _ev_full becomes the answer for
        // the whole event.
        return g._ev_full(host_tick, a[1], seq, a[3], message);
    });
    add_event("chaos", [](Game& g, const Json& a) {
        std::string kind;
        if (a.size() != 2 || !text_arg(a[0], kind) || !a[1].is_array()) return false;
        g._ev_chaos(kind, a[1]);
        return true;
    });
    add_event("plus", [](Game& g, const Json& a) {
        int pid = 0, points = 0;
        // The id starts at 0 here, so -1 is refused; points may be negative, down to -1000.
        if (a.size() != 2 || !int_arg(a[0], 0, last_player(g), pid) || !int_arg(a[1], -1000, 1000, points))
            return false;
        g._ev_plus(pid, points);
        return true;
    });
    _add_king_events();
}

// King of the Court: the halftime card, the announcements and the two lineups.
void MatchSync::_add_king_events() {
    add_event("halftime", [](Game& g, const Json& a) {
        if (a.size() != 1 || !a[0].is_boolean()) return false;
        g._ev_halftime(a[0].get<bool>());
        return true;
    });
    add_event("announce", [](Game& g, const Json& a) {
        std::string text;
        if (a.size() != 2 || !text_arg(a[0], text) || !a[1].is_boolean()) return false;
        g._ev_announce(text, a[1].get<bool>());
        return true;
    });
    add_event("lineup", [](Game& g, const Json& a) {
        int size = 0;
        // g.king is tested before its config is read. With a team_size of 3, sizes 1 to 3 pass and
        // 0 or 4 are refused.
        if (!g.king || a.size() != 3 || !int_arg(a[0], 1, g.king->config.team_size, size) || !a[1].is_array() ||
            !a[2].is_boolean())
            return false;
        std::vector<int> sent_off;
        // The ids gather in a local list, so one bad id drops the whole event. An empty list is
        // valid.
        for (const Json& v : a[1]) {
            int pid = 0;
            if (!int_arg(v, 0, last_player(g), pid)) return false;
            sent_off.push_back(pid);
        }
        g._ev_lineup(size, sent_off, a[2].get<bool>());
        return true;
    });
    add_event("duel_lineup", [](Game& g, const Json& a) {
        int server = 0, defender = 0;
        if (!g.king || a.size() != 2 || !int_arg(a[0], 0, last_player(g), server) ||
            !int_arg(a[1], 0, last_player(g), defender))
            return false;
        g._ev_duel_lineup(server, defender);
        return true;
    });
}

}  // namespace tarku
