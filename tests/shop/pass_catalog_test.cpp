/*
 * Checks the season pass rules by calling PassCatalog directly, with no store or account involved:
 * a time gives a season, XP gives a level, and season, track and level together give a reward.
 * Item picks are tested twice, by rule over thirty seasons and by exact id for the first two, so a
 * changed pick is noticed even when it still obeys the rules. The closing tests follow a match
 * report: clean_stats bounds the raw values first, and counters then turns the bounded values into
 * mission progress.
 */
#include "src/shop/pass_catalog.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>
#include <vector>

#include "engine/core/rng.hpp"
#include "src/shop/catalog.hpp"

namespace tarku {
namespace {

using Json = nlohmann::ordered_json;

// The two starts lie 3,628,800 seconds apart, which is 42 days of 86,400 seconds. Season 3 follows
// by the same step: 1794798000 + 3628800 = 1798426800.
constexpr int64_t SEASON_1_START = 1791169200;  // Monday 5 October 2026, 00:00 UTC-3
constexpr int64_t SEASON_2_START = 1794798000;  // Monday 16 November 2026, 00:00 UTC-3

// Reduces a reward to its item id. Coin rewards and levels that give nothing both lack the "item"
// key, so they look alike here; tests that must tell them apart call reward themselves.
std::string item_at(int64_t season, std::string_view track, int64_t level) {
    Json r = PassCatalog::reward(season, track, level);
    return r.contains("item") ? r["item"].get<std::string>() : "";
}

// ---- seasons and levels -------------------------------------------------------

TEST(PassSeasons, SeasonsAreSixEconomyWeeksFromOctober2026) {
    EXPECT_EQ(PassCatalog::season_start(1), SEASON_1_START);
    EXPECT_EQ(PassCatalog::season_end(1), SEASON_2_START);
    EXPECT_EQ(PassCatalog::season_start(3), 1798426800);  // Monday 28 December 2026
    struct Case {
        int64_t time;
        int64_t season;
    };
    // A season includes its first second and excludes its end: SEASON_2_START - 1 still belongs to
    // season 1, SEASON_2_START to season 2. Times before the first season, negative ones too, are
    // held at season 1. The row for season 40 checks that season_of undoes season_start far from
    // the first season.
    const Case cases[] = {
        {0, 1},
        {-1'000'000'000, 1},
        {SEASON_1_START - 1, 1},
        {SEASON_1_START, 1},
        {SEASON_2_START - 1, 1},
        {SEASON_2_START, 2},
        {PassCatalog::season_start(3) - 1, 2},
        {PassCatalog::season_start(3), 3},
        {PassCatalog::season_start(40), 40},
    };
    for (const Case& c : cases) EXPECT_EQ(PassCatalog::season_of(c.time), c.season) << c.time;
}

// Seasons without a name of their own fall back to "Temporada" followed by their number.
TEST(PassSeasons, OnlySeasonOneHasAName) {
    EXPECT_EQ(PassCatalog::season_name(1), "Campeões");
    EXPECT_EQ(PassCatalog::season_name(2), "Temporada 2");
    EXPECT_EQ(PassCatalog::season_name(17), "Temporada 17");
}

TEST(PassLevels, LevelOfIsWholeLevelsHeldBetweenZeroAndForty) {
    // A level takes 800 XP and the remainder is dropped: 1599 is one XP short of level 2 and stays
    // at 1, while 32000 / 800 reaches 40 exactly. More XP than that is accepted but raises
    // nothing.
    const std::pair<int64_t, int64_t> cases[] = {
        {0, 0},       {799, 0},    {800, 1},
        {1599, 1},    {32000, 40}, {32799, 40},
        {999999, 40}, {-5, 0},     {std::numeric_limits<int64_t>::max(), 40}};
    for (auto [xp, level] : cases) EXPECT_EQ(PassCatalog::level_of(xp), level) << xp;
}

// ---- rewards --------------------------------------------------------------------

TEST(PassRewards, LevelsOutsideTheTracksGiveNothing) {
    // Levels 1 and 39 lie inside the range of 1 to 40 and still give nothing on the free track, so
    // a level in range is no proof of a reward there. An unknown track name yields an empty
    // result, not an exception.
    for (int64_t season : {1, 2}) {
        EXPECT_TRUE(PassCatalog::reward(season, "gratis", 1).empty());
        EXPECT_TRUE(PassCatalog::reward(season, "gratis", 39).empty());
        EXPECT_TRUE(PassCatalog::reward(season, "gratis", 0).empty());
        EXPECT_TRUE(PassCatalog::reward(season, "premium", 0).empty());
        EXPECT_TRUE(PassCatalog::reward(season, "premium", 41).empty());
        EXPECT_TRUE(PassCatalog::reward(season, "premium", -3).empty());
        EXPECT_TRUE(PassCatalog::reward(season, "ouro", 2).empty());
        EXPECT_TRUE(PassCatalog::reward(season, "", 2).empty());
        EXPECT_TRUE(PassCatalog::track(season, "ouro").empty());
    }
}

TEST(PassRewards, CoinLevelsOfBothTracks) {
    struct Case {
        const char* track;
        int64_t level;
        int64_t coins;
    };
    const Case cases[] = {
        {"premium", 2, 40},   {"premium", 39, 40},  {"premium", 5, 100}, {"premium", 10, 150},
        {"premium", 30, 200}, {"premium", 35, 150}, {"gratis", 2, 50},   {"gratis", 6, 75},
        {"gratis", 22, 75},   {"gratis", 34, 125},  {"gratis", 38, 150}, {"gratis", 40, 250},
    };
    for (const Case& c : cases) {
        // The extra parentheses keep the preprocessor from splitting the macro argument at the
        // commas inside the braces.
        EXPECT_EQ(PassCatalog::reward(2, c.track, c.level), (Json{{"moedas", c.coins}}))
            << c.track << c.level;
    }
}

TEST(PassRewards, SeasonOneGivesItsExclusivesAtTheStarLevels) {
    EXPECT_EQ(item_at(1, "gratis", 10), "neck:toalha");
    EXPECT_EQ(item_at(1, "gratis", 30), "headAcc:louros");
    EXPECT_EQ(item_at(1, "premium", 20), "celebration:taca");
    EXPECT_EQ(item_at(1, "premium", 40), "outfit:campeao");
}

TEST(PassRewards, TracksListTwentyAndFortyLevelsAscending) {
    for (int64_t season : {1, 2, 9}) {
        for (auto [name, size] : {std::pair<const char*, size_t>{"gratis", 20}, {"premium", 40}}) {
            std::vector<Json> list = PassCatalog::track(season, name);
            ASSERT_EQ(list.size(), size) << name;
            // Starting from 0 with a strict comparison makes the first level at least 1 and also
            // rejects a level listed twice.
            int64_t last = 0;
            for (const Json& r : list) {
                int64_t level = r["nivel"].get<int64_t>();
                EXPECT_GT(level, last);
                last = level;
                // A track entry is the plain reward plus its "nivel" key. Objects of ordered_json
                // compare equal only when their keys come in the same order, so track has to keep
                // the order reward uses.
                Json bare = r;
                bare.erase("nivel");
                EXPECT_EQ(bare, PassCatalog::reward(season, name, level));
            }
        }
    }
}

// Every shop-pick slot of a season, then the slots the season's exclusives leave open.
std::vector<std::string> season_picks(int64_t season) {
    std::vector<std::string> picks;
    // Free slots come first, then premium ones, each by rising level. The pinned list for season 2
    // relies on this order, so changing it here means reordering that list as well.
    for (int64_t level : {10, 20, 30}) picks.push_back(item_at(season, "gratis", level));
    for (int64_t level : {1, 8, 15, 20, 25, 33, 40}) picks.push_back(item_at(season, "premium", level));
    return picks;
}

TEST(PassRewards, ShopPicksAreShopItemsThatNeverRepeatWithinASeason) {
    for (int64_t season = 1; season <= 30; ++season) {
        std::vector<std::string> picks = season_picks(season);
        // The set drops repeated ids, so it is smaller than the list as soon as two slots share
        // one. For season 1 the list also holds the four exclusives, which must differ from the
        // shop picks too.
        std::set<std::string> distinct(picks.begin(), picks.end());
        EXPECT_EQ(distinct.size(), picks.size()) << season;
        for (const std::string& id : picks) EXPECT_TRUE(Catalog::is_item(id)) << season << " " << id;
        // Season 1 breaks the outfit rule below: its level 40 outfit is an exclusive, and a shop
        // outfit sits at premium 33 instead. Its slots are checked after the loop.
        if (season == 1) continue;
        EXPECT_TRUE(item_at(season, "premium", 40).starts_with("outfit:")) << season;
        for (int64_t level : {10, 20, 30})
            EXPECT_FALSE(item_at(season, "gratis", level).starts_with("outfit:"));
        for (int64_t level : {1, 8, 15, 20, 25, 33})
            EXPECT_FALSE(item_at(season, "premium", level).starts_with("outfit:")) << level;
    }
    EXPECT_TRUE(item_at(1, "premium", 33).starts_with("outfit:"));
    EXPECT_FALSE(item_at(1, "gratis", 20).starts_with("outfit:"));
}

// The shop server stores claimed levels only, and every game build shows the
// items behind them: the picks must never drift between builds or restarts.
TEST(PassRewards, SeasonPicksArePinned) {
    // Only six of the ten slots are picks in season 1, because free 10 and 30 and premium 20 and
    // 40 hold exclusives. Those have their own test above.
    const std::vector<std::string> season_1 = {item_at(1, "gratis", 20),  item_at(1, "premium", 1),
                                               item_at(1, "premium", 8),  item_at(1, "premium", 15),
                                               item_at(1, "premium", 25), item_at(1, "premium", 33)};
    EXPECT_EQ(season_1, (std::vector<std::string>{"celebration:testa", "hairStyle:afro", "neck:medalha",
                                                  "celebration:mortalcompleto", "celebration:passinho",
                                                  "outfit:ninja"}));
    // Read in the order of season_picks: "neck:cordao" is free level 10, "hairStyle:superespetado"
    // premium level 1 and "outfit:heroi" premium level 40. An id may return in another season;
    // "celebration:testa" is at free level 20 in both.
    EXPECT_EQ(season_picks(2),
              (std::vector<std::string>{"neck:cordao", "celebration:testa", "celebration:robo",
                                        "hairStyle:superespetado", "celebration:mortal", "hairStyle:afro",
                                        "neck:medalha", "celebration:baseball", "celebration:zen",
                                        "outfit:heroi"}));
}

TEST(PassRewards, SeasonTwoHasShopPicksWhereSeasonOneHasExclusives) {
    for (auto [track, level] :
         {std::pair<const char*, int64_t>{"gratis", 10}, {"gratis", 30}, {"premium", 20}, {"premium", 40}}) {
        std::string id = item_at(2, track, level);
        EXPECT_TRUE(Catalog::is_item(id)) << track << level;
        EXPECT_FALSE(Catalog::item(id)["exclusivo"].get<bool>()) << id;
    }
}

TEST(PassRewards, DescribeMergesTheItemRecord) {
    // The item's record is added to the entry while "nivel" survives. A coin entry has no item to
    // look up and must come back unchanged, key order included.
    Json described = PassCatalog::describe({{"item", "outfit:campeao"}, {"nivel", 40}});
    EXPECT_EQ(described["nivel"], 40);
    EXPECT_EQ(described["preco"], 1500);
    EXPECT_EQ(described["nome"], "Campeão");
    EXPECT_EQ(described["exclusivo"], true);
    Json coins = {{"moedas", 40}, {"nivel", 2}};
    EXPECT_EQ(PassCatalog::describe(coins), coins);
}

// ---- missions and match XP --------------------------------------------------------

TEST(PassMissions, LookupFillsTheGoalIntoTheText) {
    const PassCatalog::Mission* daily = PassCatalog::mission("d_online");
    // mission returns a null pointer for an unknown id, so the test has to stop here before the
    // pointer is dereferenced.
    ASSERT_NE(daily, nullptr);
    EXPECT_EQ(PassCatalog::mission_text(*daily), "Jogue 1 partida online");
    const PassCatalog::Mission* weekly = PassCatalog::mission("s_confusao");
    ASSERT_NE(weekly, nullptr);
    EXPECT_EQ(PassCatalog::mission_text(*weekly), "Jogue 3 partidas da Confusão");
    EXPECT_EQ(weekly->counter, "confusao");
    EXPECT_EQ(weekly->xp, 600);
    EXPECT_EQ(PassCatalog::mission("x_nada"), nullptr);
    EXPECT_EQ(PassCatalog::mission(""), nullptr);
}

TEST(PassMissions, ADrawNeverRepeatsAndStopsWhenThePoolRunsOut) {
    // Many seeds are tried because a draw that can repeat an id might still look right for a
    // single seed.
    for (uint64_t seed = 1; seed <= 200; ++seed) {
        engine::Rng rng(seed);
        std::vector<std::string> drawn = PassCatalog::roll_missions(rng, PassCatalog::DAILY, 3);
        ASSERT_EQ(drawn.size(), 3u);
        EXPECT_EQ(std::set<std::string>(drawn.begin(), drawn.end()).size(), 3u);
        for (const std::string& id : drawn) EXPECT_TRUE(id.starts_with("d_")) << id;
    }
    engine::Rng rng(5);
    // The weekly pool holds eight missions, so asking for twenty returns eight instead of looping
    // or repeating.
    EXPECT_EQ(PassCatalog::roll_missions(rng, PassCatalog::WEEKLY, 20).size(), 8u);
}

TEST(PassMatch, MatchXp) {
    struct Case {
        bool won;
        int64_t points;
        int64_t xp;
    };
    // A match pays 100 XP, a win 50 more, and each point 3 up to 20 points: 100 + 50 + 19 * 3 =
    // 207, and 80 points pay the same 210 as 20. The largest int64_t shows that points must be
    // capped before they are multiplied, as tripling that value would overflow.
    const Case cases[] = {{false, 0, 100},
                          {true, 0, 150},
                          {true, 19, 207},
                          {true, 20, 210},
                          {true, 80, 210},
                          {false, 7, 121},
                          {true, std::numeric_limits<int64_t>::max(), 210}};
    for (const Case& c : cases) EXPECT_EQ(PassCatalog::match_xp(c.won, c.points), c.xp) << c.points;
}

TEST(PassMatch, CleanStatsKeepsWholeNumbersWithinTheirLimits) {
    // The result holds the same five keys in a fixed order whatever the report contains. Points
    // stop at 80, negatives rise to 0, and the text "12" counts as 0 because it is not converted.
    Json cleaned = PassCatalog::clean_stats({{"pontos", 500}, {"aces", -3}, {"toques", "12"}});
    EXPECT_EQ(cleaned, (Json{{"pontos", 80}, {"ataques", 0}, {"bloqueios", 0}, {"aces", 0}, {"toques", 0}}));

    // Fractions are cut, so 12.9 becomes 12. Doubles far beyond int64_t must be bounded before the
    // conversion, which is undefined in C++ for values that do not fit; 1e300 ends at the limit of
    // 60 for "ataques".
    Json reals = PassCatalog::clean_stats(
        {{"pontos", 12.9}, {"ataques", 1e300}, {"bloqueios", -1e300}, {"aces", true}, {"toques", nullptr}});
    EXPECT_EQ(reals, (Json{{"pontos", 12}, {"ataques", 60}, {"bloqueios", 0}, {"aces", 0}, {"toques", 0}}));

    // NaN compares false with every bound, so a plain minimum and maximum check may let it
    // through; it has to end as 0. A body that is an array instead of an object is read as a
    // report without values.
    Json nan_report = {{"pontos", std::numeric_limits<double>::quiet_NaN()}};
    EXPECT_EQ(PassCatalog::clean_stats(nan_report)["pontos"], 0);
    EXPECT_EQ(PassCatalog::clean_stats(Json::array({1, 2}))["toques"], 0);
}

TEST(PassMatch, CountersOfOneMatch) {
    // The 25 points stay below the limit of 80 and reach the counters in full, although match_xp
    // pays for no more than 20.
    Json stats = PassCatalog::clean_stats(
        {{"pontos", 25}, {"ataques", 4}, {"bloqueios", 2}, {"aces", 1}, {"toques", 30}});
    Json king = PassCatalog::counters(true, PassCatalog::MODE_KING, true, stats);
    EXPECT_EQ(king, (Json{{"partidas", 1},
                          {"vitorias", 1},
                          {"pontos", 25},
                          {"ataques", 4},
                          {"bloqueios", 2},
                          {"aces", 1},
                          {"toques", 30},
                          {"online", 1},
                          {"rei", 1},
                          {"confusao", 0}}));
    Json chaos = PassCatalog::counters(false, PassCatalog::MODE_CHAOS, false, stats);
    EXPECT_EQ(chaos["vitorias"], 0);
    EXPECT_EQ(chaos["online"], 0);
    EXPECT_EQ(chaos["rei"], 0);
    EXPECT_EQ(chaos["confusao"], 1);
}

}  // namespace
}  // namespace tarku
