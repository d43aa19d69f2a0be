#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
class Rng;
}

namespace tarku {

// The season pass's rule table, shared by the shop server and the game:
// seasons of six economy weeks, 40 levels on a free and a premium track,
// the season exclusives and the per-season picks from the shop catalog,
// daily and weekly missions, and the XP of a match. Constants and pure
// functions only; the picks come from the program's one seeded generator
// and fixed hash, so every build hands out the same items.
class PassCatalog {
public:
    using Record = nlohmann::ordered_json;

    enum class Slot { COINS, SHOP_PICK, EXCLUSIVE };

    struct TrackEntry {
        int64_t level;
        Slot slot;
        int64_t coins;  // for COINS
    };
    struct Season {
        int64_t number;
        std::string_view name;
        std::span<const std::string_view>
            free_exclusives;  // in the order the track's exclusive slots give them
        std::span<const std::string_view> premium_exclusives;
    };
    struct Mission {
        std::string_view id;
        std::string_view text;  // one "%d", filled with the goal
        std::string_view counter;
        int64_t goal;
        int64_t xp;
    };
    struct StatMax {
        std::string_view key;
        int64_t max;
    };

    static constexpr int64_t LEVELS = 40;
    static constexpr int64_t LEVEL_XP = 800;
    static constexpr int64_t SEASON_WEEKS = 6;
    static constexpr int64_t PREMIUM_PRICE = 1000;
    static constexpr int64_t FIRST_SEASON_WEEK = 2961;
    static constexpr int64_t MATCH_XP = 100;
    static constexpr int64_t WIN_XP = 50;
    static constexpr int64_t POINT_XP = 3;
    static constexpr int64_t POINT_XP_MAX = 60;
    static constexpr int64_t MATCHES_PER_DAY = 15;
    static constexpr std::array<StatMax, 5> STAT_MAX = {{
        {"pontos", 80},
        {"ataques", 60},
        {"bloqueios", 40},
        {"aces", 30},
        {"toques", 300},
    }};
    static constexpr int64_t MODE_CHAOS = 1;
    static constexpr int64_t MODE_KING = 2;
    static constexpr int64_t PREMIUM_COINS = 40;
    static constexpr double OWNED_REFUND = 0.5;
    static constexpr int64_t DAILY_COUNT = 3;
    static constexpr int64_t WEEKLY_COUNT = 3;
    static constexpr std::string_view FREE = "gratis";
    static constexpr std::string_view PREMIUM = "premium";
    static constexpr std::array<std::string_view, 2> TRACKS = {FREE, PREMIUM};

    static const std::array<Season, 1> SEASONS;
    // Even levels only; odd levels give nothing.
    static const std::array<TrackEntry, 20> FREE_TRACK;
    // The named levels; every other level gives PREMIUM_COINS.
    static const std::array<TrackEntry, 11> PREMIUM_TRACK;
    static const std::array<Mission, 8> DAILY;
    static const std::array<Mission, 8> WEEKLY;

    static int64_t season_of(int64_t unix_time);
    static int64_t season_start(int64_t season);
    static int64_t season_end(int64_t season);
    static std::string season_name(int64_t season);
    static int64_t level_of(int64_t xp);

    // {"moedas": n} or {"item": id}; an empty object for a level or track without a prize.
    static Record reward(int64_t season, std::string_view track_name, int64_t level);
    // The rewards of a track with "nivel", levels ascending, empty levels left out.
    static std::vector<Record> track(int64_t season, std::string_view track_name);
    // The reward with its item record merged in when it names an item.
    static Record describe(const Record& reward);
    static bool is_track(std::string_view track_name);

    // The definition with that id among the daily, then the weekly missions; null when none.
    static const Mission* mission(std::string_view id);
    // The mission's text with its goal written in.
    static std::string mission_text(const Mission& mission);
    // `count` different ids of `pool`, in draw order.
    static std::vector<std::string> roll_missions(engine::Rng& rng, std::span<const Mission> pool,
                                                  int64_t count);

    // What one counted match adds to each mission counter.
    static Record counters(bool won, int64_t mode, bool online, const Record& stats);
    // The five statistics of a report, each a whole number in [0, STAT_MAX].
    static Record clean_stats(const Record& raw);
    static int64_t match_xp(bool won, int64_t points);

private:
    static const Season* _season(int64_t season);
    static const TrackEntry* _entry(std::string_view track_name, int64_t level, TrackEntry& scratch);
    static std::span<const std::string_view> _exclusives(int64_t season, std::string_view track_name);
    static int64_t _star_index(std::string_view track_name, int64_t level);
    static std::string _shop_pick(int64_t season, std::string_view track_name, int64_t level);
};

}  // namespace tarku
