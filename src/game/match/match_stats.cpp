/*
 * Keeps one row of counters per player plus a log of the touches in the current rally. touch()
 * appends to that log and raises the touch and block counters at once, while points, kills, aces
 * and errors wait until end_rally() reads the log back and settles on a scorer or a culprit.
 * end_rally() leaves the log in place, so assist_of() can still read it afterwards; start_rally()
 * has to clear it before the next rally or old touches would be judged again. The JSON functions
 * carry the rows and not the log.
 */
#include "src/game/match/match_stats.hpp"

#include <algorithm>

namespace tarku {

namespace {

// The counters in FIELDS order, so every walk over a row follows one list.
std::array<int*, 6> counters(MatchStats::Row& row) {
    // The pointers lead into `row`, so it must outlive the array. Their order has to match FIELDS:
    // swapping two entries would read and store counters under the wrong keys without any error.
    return {&row.points, &row.kills, &row.blocks, &row.aces, &row.errors, &row.touches};
}
std::array<const int*, 6> counters(const MatchStats::Row& row) {
    return {&row.points, &row.kills, &row.blocks, &row.aces, &row.errors, &row.touches};
}

}  // namespace

int MatchStats::Row::value(std::string_view field) const {
    auto values = counters(*this);
    for (size_t i = 0; i < FIELDS.size(); ++i)
        if (FIELDS[i] == field) return *values[i];
    return 0;
}

nlohmann::ordered_json MatchStats::Row::to_json() const {
    nlohmann::ordered_json record = nlohmann::ordered_json::object();
    auto values = counters(*this);
    for (size_t i = 0; i < FIELDS.size(); ++i) record[std::string(FIELDS[i])] = *values[i];
    return record;
}

// Keys outside FIELDS are ignored. Values go into a local row first, so a bad last key cannot
// leave `out` half filled.
std::string MatchStats::Row::from_json(const nlohmann::ordered_json& record, Row& out) {
    if (!record.is_object()) return "linha de estatísticas inválida";
    Row row;
    auto values = counters(row);
    for (size_t i = 0; i < FIELDS.size(); ++i) {
        auto it = record.find(std::string(FIELDS[i]));
        if (it == record.end() || !it->is_number_integer()) return "linha de estatísticas inválida";
        int64_t v = it->get<int64_t>();
        // An unsigned number too large for int64_t turns negative in get() and is refused here as
        // well. The upper bound keeps the cast to int exact.
        if (v < 0 || v > INT32_MAX) return "linha de estatísticas inválida";
        *values[i] = static_cast<int>(v);
    }
    out = row;
    return "";
}

void MatchStats::reset(int count) {
    // A negative count gives an empty list.
    players.assign(static_cast<size_t>(std::max(count, 0)), Row{});
    _log.clear();
}

void MatchStats::start_rally() {
    _log.clear();
}

// Null for an id without a row, -1 included. Callers then skip the counting, though the touch is
// still logged or the id still named in the outcome.
MatchStats::Row* MatchStats::_row(int pid) {
    if (pid < 0 || pid >= int(players.size())) return nullptr;
    return &players[static_cast<size_t>(pid)];
}

void MatchStats::touch(int pid, int team, Kind kind) {
    _log.push_back(Touch{pid, team, kind});
    if (Row* row = _row(pid)) {
        row->touches += 1;
        if (kind == BLOCK) row->blocks += 1;
    }
}

template <class Pred>
int MatchStats::_latest(Pred pred) const {
    for (int i = int(_log.size()) - 1; i >= 0; --i)
        if (pred(_log[static_cast<size_t>(i)])) return i;
    return -1;
}

void MatchStats::_give_error(Outcome& outcome, int pid) {
    outcome.error_by = pid;
    if (Row* row = _row(pid)) row->errors += 1;
}

void MatchStats::_give_point(Outcome& outcome, const Touch& scoring) {
    outcome.scorer = scoring.pid;
    outcome.kind = scoring.kind;
    Row* row = _row(scoring.pid);
    if (!row) return;
    row->points += 1;
    if (scoring.kind == SERVE)
        row->aces += 1;
    else if (scoring.kind != BLOCK)  // a block was counted when it was made
        row->kills += 1;
}

MatchStats::Outcome MatchStats::end_rally(int winner, std::optional<glm::vec3> landing, int fault_by) {
    Outcome outcome;
    // With an empty log this is -1, and _give_error() then names nobody and changes no row.
    int last = _log.empty() ? -1 : _log.back().pid;
    if (fault_by >= 0) {
        _give_error(outcome, fault_by);
        return outcome;
    }
    // A ball that comes down on the winners' own half went out off the losers.
    if (landing && ((winner == 0 && landing->x < 0.0f) || (winner == 1 && landing->x > 0.0f))) {
        _give_error(outcome, last);
        return outcome;
    }
    int scoring = _latest([winner](const Touch& t) { return t.team == winner; });
    // One losing touch after the scoring one (a failed dig, a touch off a
    // block) does not take the point away; a second means the losers had the
    // ball under control and dropped it.
    auto losing_after = std::count_if(_log.begin() + std::max(scoring + 1, 0), _log.end(),
                                      [winner](const Touch& t) { return t.team != winner; });
    // With winner 0, touches by teams 0, 1 leave one losing touch, so team 0's touch scores; teams
    // 0, 1, 1 leave two, and the last player to touch the ball takes the error. A negative index
    // means the winners never touched the ball.
    if (scoring < 0 || losing_after >= 2) {
        _give_error(outcome, last);
        return outcome;
    }
    _give_point(outcome, _log[static_cast<size_t>(scoring)]);
    return outcome;
}

int MatchStats::assist_of(int scorer) const {
    int at = _latest([scorer](const Touch& t) { return t.pid == scorer; });
    // Covers both a scorer who is not in the log and one whose latest touch opened the rally,
    // where no earlier entry exists.
    if (at <= 0) return -1;
    const Touch& own = _log[static_cast<size_t>(at)];
    const Touch& before = _log[static_cast<size_t>(at - 1)];
    if (before.team != own.team || before.pid == scorer) return -1;
    return before.pid;
}

int MatchStats::best_player() const {
    int best = -1;
    for (int id = 0; id < int(players.size()); ++id) {
        const Row& row = players[static_cast<size_t>(id)];
        if (row.points == 0) continue;
        if (best < 0) {
            best = id;
            continue;
        }
        const Row& top = players[static_cast<size_t>(best)];
        // Strict comparisons keep the earlier id on a full tie: ids 2 and 4 with 5 points and 1
        // error each leave 2 as best.
        if (row.points > top.points || (row.points == top.points && row.errors < top.errors)) best = id;
    }
    return best;
}

nlohmann::ordered_json MatchStats::players_to_json() const {
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (const Row& row : players) rows.push_back(row.to_json());
    return rows;
}

std::string MatchStats::set_players_from_json(const nlohmann::ordered_json& rows) {
    if (!rows.is_array()) return "estatísticas inválidas";
    std::vector<Row> parsed;
    parsed.reserve(rows.size());
    for (const auto& record : rows) {
        Row row;
        std::string error = Row::from_json(record, row);
        if (!error.empty()) return error;
        parsed.push_back(row);
    }
    players = std::move(parsed);
    return "";
}

}  // namespace tarku
