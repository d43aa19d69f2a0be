/*
 * Reads the match settings from a JSON record and writes them back. load reads the file, parses
 * the text and hands the record to from_json, which starts from a default-constructed KingConfig
 * and replaces it field by field, so the initialisers in the struct are the fallback of each key.
 * A read or parse error ends in a log warning and a full set of defaults instead of reaching the
 * caller. to_json writes the same keys that from_json reads, so a new setting has to be added to
 * both.
 */
#include "src/game/king/king_config.hpp"

#include <algorithm>
#include <cfloat>

#include "engine/core/log.hpp"
#include "engine/io/atomic_file.hpp"
#include "engine/io/json_util.hpp"
#include "engine/io/program.hpp"

namespace tarku {

namespace {

constexpr int MAX_DEPTH = 8;
constexpr double MAX_SECONDS = 3600.0;

// A window is a range inside the half: both ends in 0..1, the start first.
glm::dvec2 read_window(const engine::Json& record, std::string_view key, glm::dvec2 fallback) {
    const engine::Json* value = engine::find_member(record, key);
    // A value of the wrong shape drops the whole window, while a bad element inside a pair falls
    // back on its own. Sorting comes last, after both ends are settled: [0.9, 0.3] is read as 0.3
    // to 0.9.
    if (!value || !value->is_array() || value->size() != 2) return fallback;
    double a = engine::as_real((*value)[0], fallback.x, 0.0, 1.0);
    double b = engine::as_real((*value)[1], fallback.y, 0.0, 1.0);
    return {std::min(a, b), std::max(a, b)};
}

}  // namespace

std::string KingConfig::default_path() {
    return engine::beside_executable("data/king_config.json");
}

KingConfig KingConfig::load(const std::string& path) {
    std::string text;
    std::string error = engine::read_file(path, MAX_FILE_BYTES, text);
    engine::Json record;
    // Parsing is skipped when the read already failed, so the read error is the one that gets
    // logged.
    if (error.empty() && !engine::parse_json_limited(text, MAX_FILE_BYTES, MAX_DEPTH, record, &error))
        error = "JSON inválido: " + error;
    if (!error.empty()) {
        engine::log_warn("Rei da Quadra: usando os valores padrão (" + path + ": " + error + ")");
        return KingConfig{};
    }
    return from_json(record);
}

KingConfig KingConfig::from_json(const nlohmann::ordered_json& record) {
    KingConfig c;
    c.half_minutes = int(engine::get_int(record, "half_minutes", c.half_minutes, 1, MAX_HALF_MINUTES));
    c.running_clock = engine::get_bool(record, "running_clock", c.running_clock);
    c.halftime_seconds = engine::get_real(record, "halftime_seconds", c.halftime_seconds, 0.0, MAX_SECONDS);
    c.team_size = int(engine::get_int(record, "team_size", c.team_size, MIN_TEAM_SIZE, MAX_TEAM_SIZE));
    // Read after team_size, which is its upper limit: a record with team_size 4 and start_size 6
    // starts with 4. The std::min keeps the default inside that limit too.
    c.start_size =
        int(engine::get_int(record, "start_size", std::min(c.start_size, c.team_size), 1, c.team_size));
    c.full_team_at = engine::get_real(record, "full_team_at", c.full_team_at, 0.0, 1.0);
    c.entry_run_seconds =
        engine::get_real(record, "entry_run_seconds", c.entry_run_seconds, 0.0, MAX_SECONDS);
    c.golden_minute = engine::get_bool(record, "golden_minute", c.golden_minute);
    c.golden_minute_seconds =
        engine::get_real(record, "golden_minute_seconds", c.golden_minute_seconds, 0.0, MAX_SECONDS);
    std::string tie = engine::get_string(record, "tie_break", c.tie_break, 32);
    // The match is exact. An unknown name leaves the default, so the rest of the game meets just
    // these two values.
    if (tie == TIE_GOLDEN_POINT || tie == TIE_SERVE_SHOOTOUT) c.tie_break = tie;
    c.cards_enabled = engine::get_bool(record, "cards_enabled", c.cards_enabled);
    c.card_window_1 = read_window(record, "card_window_1", c.card_window_1);
    c.card_window_2 = read_window(record, "card_window_2", c.card_window_2);
    c.vote_seconds = engine::get_real(record, "vote_seconds", c.vote_seconds, 0.0, MAX_SECONDS);
    return c;
}

nlohmann::ordered_json KingConfig::to_json() const {
    return {
        {"half_minutes", half_minutes},
        {"running_clock", running_clock},
        {"halftime_seconds", halftime_seconds},
        {"team_size", team_size},
        {"start_size", start_size},
        {"full_team_at", full_team_at},
        {"entry_run_seconds", entry_run_seconds},
        {"golden_minute", golden_minute},
        {"golden_minute_seconds", golden_minute_seconds},
        {"tie_break", tie_break},
        {"cards_enabled", cards_enabled},
        {"card_window_1", {card_window_1.x, card_window_1.y}},
        {"card_window_2", {card_window_2.x, card_window_2.y}},
        {"vote_seconds", vote_seconds},
    };
}

}  // namespace tarku
