/*
 * Checks the shop catalog in three parts: item records and ids, the calendar that cuts time into
 * weeks, days and video windows, and the weekly roll of five items. The first two parts compare
 * with literal values, so a change to the catalog data or to the UTC-3 boundaries shows up here.
 * The roll tests draw from seeded generators and pass the result to one shared helper, which
 * checks rules that hold whatever was drawn. A roll gets its generator, and any items to avoid,
 * from the test.
 */
#include "src/shop/catalog.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/core/rng.hpp"

namespace tarku {
namespace {

using Json = nlohmann::ordered_json;

constexpr int64_t HOUR = 3600;
// Tuesday 6 October 2026, 03:00:00 UTC: 00:00 on that day in UTC-3.
constexpr int64_t TUESDAY_0300_UTC = 1791255600;

std::vector<std::string> all_ids() {
    std::vector<std::string> ids;
    for (const Json& item : Catalog::all_items()) ids.push_back(item["id"].get<std::string>());
    return ids;
}

// The view points into `id`, so the string must outlive it. "outfit:robo" gives "outfit"; an id
// without a colon comes back whole, because find() then returns npos.
std::string_view kind_of(const std::string& id) {
    return std::string_view(id).substr(0, id.find(':'));
}

int outfits_in(const std::vector<std::string>& ids) {
    return static_cast<int>(
        std::count_if(ids.begin(), ids.end(), [](const std::string& id) { return kind_of(id) == "outfit"; }));
}

// ---- items ------------------------------------------------------------------

TEST(CatalogItems, AllItemsHoldTheThirtySevenShopItemsInCatalogOrder) {
    std::vector<std::string> ids = all_ids();
    // Stops the test on a wrong count, since the fixed indexes below could otherwise read past the
    // end.
    ASSERT_EQ(ids.size(), 37u);
    EXPECT_EQ(ids.front(), "outfit:pirata");
    EXPECT_EQ(ids[16], "outfit:streamer");
    EXPECT_EQ(ids[17], "face:piscadinha");
    EXPECT_EQ(ids[18], "hairStyle:superespetado");
    EXPECT_EQ(ids[25], "celebration:mortal");
    EXPECT_EQ(ids.back(), "neck:medalha");
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
    for (const Json& item : Catalog::all_items()) EXPECT_FALSE(item["exclusivo"].get<bool>()) << item["id"];
}

TEST(CatalogItems, RecordsCarryKindNameRarityAndPrice) {
    struct Case {
        const char* id;
        const char* nome;
        const char* tipo;
        int raridade;
        int64_t preco;
        bool exclusivo;
    };
    // The rows mix items that all_items() lists with exclusive ones it leaves out; item() must
    // find both. Price follows kind as well as rarity: at rarity 2 an outfit costs 1500, a headAcc
    // 1000. The value "robo" occurs under two kinds, so only the whole id names an item.
    const Case cases[] = {
        {"outfit:campeao", "Campeão", "Skin completa", 2, 1500, true},
        {"neck:toalha", "Toalha da quadra", "Pescoço", 0, 300, true},
        {"outfit:pirata", "Pirata", "Skin completa", 1, 1000, false},
        {"outfit:robo", "Robô", "Skin completa", 2, 1500, false},
        {"headAcc:coroa", "Coroa", "Cabeça", 2, 1000, false},
        {"headAcc:louros", "Coroa de louros", "Cabeça", 1, 600, true},
        {"hairStyle:afro", "Black power", "Cabelo", 1, 600, false},
        {"neck:cordao", "Cordão de ouro", "Pescoço", 1, 600, false},
        {"celebration:robo", "Dança do robô", "Comemoração", 1, 600, false},
        {"celebration:mortalcompleto", "Mortal completo", "Comemoração", 2, 1000, false},
        {"face:piscadinha", "Piscadinha", "Expressão", 0, 300, false},
        {"glasses:estrela", "Estrela", "Óculos", 0, 300, false},
    };
    for (const Case& c : cases) {
        Json item = Catalog::item(c.id);
        // ordered_json compares objects with their keys in order, so the record must hold these
        // fields in this sequence. `campo` and `valor` are the id cut at its first colon:
        // "neck:toalha" gives "neck" and "toalha".
        Json expected = {{"id", c.id},
                         {"campo", std::string(c.id).substr(0, std::string(c.id).find(':'))},
                         {"valor", std::string(c.id).substr(std::string(c.id).find(':') + 1)},
                         {"nome", c.nome},
                         {"tipo", c.tipo},
                         {"raridade", c.raridade},
                         {"preco", c.preco},
                         {"exclusivo", c.exclusivo}};
        EXPECT_EQ(item, expected) << c.id;
        EXPECT_EQ(Catalog::price_of(c.id), c.preco) << c.id;
    }
}

TEST(CatalogItems, AnythingButAShopOrPassOnlyOptionIsNoItem) {
    for (const char* id : {"outfit:nenhuma", "skin:2", "outfit", "outfit:ninja:x", "outfit:inexistente", "",
                           ":", "neck:", ":ninja", "OUTFIT:ninja", "pattern:listras"}) {
        EXPECT_TRUE(Catalog::item(id).empty()) << id;
        // empty() is also true for a JSON null, so this check is what tells an empty object from
        // null.
        EXPECT_TRUE(Catalog::item(id).is_object()) << id;
        EXPECT_FALSE(Catalog::is_item(id)) << id;
        EXPECT_EQ(Catalog::price_of(id), 0) << id;
    }
}

TEST(CatalogItems, IdOfJoinsAnyKeyAndValue) {
    EXPECT_EQ(Catalog::id_of("outfit", "ninja"), "outfit:ninja");
    EXPECT_EQ(Catalog::id_of("skin", 2), "skin:2");
    EXPECT_EQ(Catalog::id_of("topColor", -1), "topColor:-1");
}

// ---- calendar ---------------------------------------------------------------

TEST(CatalogCalendar, WeeksBeginOnMondayMidnightUtcMinus3) {
    // Four days and three hours after the epoch: Monday 5 January 1970, 03:00 UTC. Week 0 starts
    // there, and week_end(n) is the first second of week n + 1: 356400 + 604800 = 961200.
    EXPECT_EQ(Catalog::FIRST_MONDAY, 356400);
    EXPECT_EQ(Catalog::week_of(356399), -1);
    EXPECT_EQ(Catalog::week_of(356400), 0);
    EXPECT_EQ(Catalog::week_end(0), 961200);
    EXPECT_EQ(Catalog::week_end(-1), 356400);
    EXPECT_EQ(Catalog::week_of(356400 - Catalog::WEEK), -1);
    EXPECT_EQ(Catalog::week_of(356400 - Catalog::WEEK - 1), -2);
    // Division that rounds toward zero would put this time in week 0; it has to floor.
    EXPECT_EQ(Catalog::week_of(-1), -1);
    // Monday 5 October 2026, 00:00 UTC-3.
    EXPECT_EQ(Catalog::week_of(1791169200), 2961);
    EXPECT_EQ(Catalog::week_of(1791169199), 2960);
}

TEST(CatalogCalendar, DaysAndVideoWindowsTurnAt0300And1500Utc) {
    struct Case {
        int64_t time;
        int64_t day_shift;     // relative to the UTC-3 day that begins at TUESDAY_0300_UTC
        int64_t window_shift;  // relative to that day's first window
    };
    const Case cases[] = {
        {TUESDAY_0300_UTC - 1, -1, -1},            // 02:59:59 UTC: the previous day's second window
        {TUESDAY_0300_UTC, 0, 0},                  // 03:00:00 UTC: a new day and a new window
        {TUESDAY_0300_UTC + 12 * HOUR - 1, 0, 0},  // 14:59:59 UTC
        {TUESDAY_0300_UTC + 12 * HOUR, 0, 1},      // 15:00:00 UTC: the day's second window
        {TUESDAY_0300_UTC + 24 * HOUR - 1, 0, 1},
        {TUESDAY_0300_UTC + 24 * HOUR, 1, 2},
    };
    int64_t day = Catalog::day_of(TUESDAY_0300_UTC);
    int64_t window = Catalog::ad_period_of(TUESDAY_0300_UTC);
    // Two 12-hour windows fill a day and both counts start at the same instant, so day d has
    // windows 2d and 2d + 1. Here that is day 20732 and window 41464.
    EXPECT_EQ(window, 2 * day);
    for (const Case& c : cases) {
        EXPECT_EQ(Catalog::day_of(c.time), day + c.day_shift) << c.time;
        EXPECT_EQ(Catalog::ad_period_of(c.time), window + c.window_shift) << c.time;
    }
    // Ends are exclusive: the second returned already belongs to the next day or window.
    EXPECT_EQ(Catalog::day_end(day), TUESDAY_0300_UTC + 24 * HOUR);
    EXPECT_EQ(Catalog::ad_period_end(window), TUESDAY_0300_UTC + 12 * HOUR);
    EXPECT_EQ(Catalog::ad_period_end(window + 1), TUESDAY_0300_UTC + 24 * HOUR);
}

TEST(CatalogCalendar, TimesBefore1970FloorToTheRightDay) {
    EXPECT_EQ(Catalog::day_of(10800), 0);
    EXPECT_EQ(Catalog::day_of(10799), -1);
    // (0 - 10800) / 86400 lies between -1 and 0: flooring gives day -1, truncation would give 0.
    EXPECT_EQ(Catalog::day_of(0), -1);
    EXPECT_EQ(Catalog::day_of(10800 - Catalog::DAY), -1);
    EXPECT_EQ(Catalog::day_of(10799 - Catalog::DAY), -2);
    EXPECT_EQ(Catalog::day_end(-1), 10800);
    EXPECT_EQ(Catalog::ad_period_of(-1), -1);
    EXPECT_EQ(Catalog::ad_period_of(10800 - Catalog::AD_PERIOD - 1), -2);
}

// ---- weekly roll --------------------------------------------------------------

void expect_valid_shop(const std::vector<std::string>& shop, uint64_t seed) {
    // A failed ASSERT_ leaves this helper, not the calling test. It keeps shop[0] and shop[1]
    // within bounds.
    ASSERT_EQ(shop.size(), 5u) << seed;
    EXPECT_EQ(std::set<std::string>(shop.begin(), shop.end()).size(), 5u) << seed;
    for (const std::string& id : shop) {
        Json item = Catalog::item(id);
        ASSERT_FALSE(item.empty()) << id;
        EXPECT_FALSE(item["exclusivo"].get<bool>()) << id;
    }
    EXPECT_EQ(kind_of(shop[0]), "outfit") << seed;
    EXPECT_EQ(kind_of(shop[1]), "celebration") << seed;
    EXPECT_GE(outfits_in(shop), 1) << seed;
    // Slot 0 is an outfit and slot 1 a celebration, so at most one of the last three may be an
    // outfit too.
    EXPECT_LE(outfits_in(shop), 2) << seed;
}

TEST(CatalogRoll, DrawsFiveItemsWithAnOutfitFirstAndACelebrationSecond) {
    std::set<std::string> seen;
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        engine::Rng rng(seed);
        std::vector<std::string> shop = Catalog::roll(rng);
        expect_valid_shop(shop, seed);
        seen.insert(shop.begin(), shop.end());
    }
    // The draw reaches the whole catalog, not a fixed corner of it.
    EXPECT_EQ(seen.size(), 37u);
}

TEST(CatalogRoll, AvoidsTheLastWeekWhileEnoughOtherItemsRemain) {
    // One generator runs through all 201 draws; the week number goes to the helper merely as a
    // label for failures.
    engine::Rng rng(7);
    std::vector<std::string> previous = Catalog::roll(rng);
    for (int week = 0; week < 200; ++week) {
        std::vector<std::string> shop = Catalog::roll(rng, previous);
        expect_valid_shop(shop, static_cast<uint64_t>(week));
        for (const std::string& id : shop)
            EXPECT_EQ(std::count(previous.begin(), previous.end(), id), 0) << id;
        // Moves on after the comparison, so a shop is held against the one just before it. An item
        // may return after one week off.
        previous = shop;
    }
}

TEST(CatalogRoll, FallsBackToTheWholeCatalogWhenTooFewItemsRemain) {
    std::vector<std::string> ids = all_ids();
    std::vector<std::string> all_but_five(ids.begin(), ids.end() - 5);  // 5 left: fewer than 6
    // The first list leaves no item to draw from, the second leaves 5.
    for (const auto& avoid : {ids, all_but_five}) {
        std::set<std::string> seen;
        for (uint64_t seed = 1; seed <= 100; ++seed) {
            engine::Rng rng(seed);
            std::vector<std::string> shop = Catalog::roll(rng, avoid);
            expect_valid_shop(shop, seed);
            seen.insert(shop.begin(), shop.end());
        }
        // If the avoided items were still left out, the second list could yield 5 different ids at
        // most; more than 10 shows that they are back in the draw.
        EXPECT_GT(seen.size(), 10u);
    }
}

TEST(CatalogRoll, SameSeedSameShop) {
    // Two generators, since a second draw from the same one would go on from its advanced state.
    engine::Rng a(2961);
    engine::Rng b(2961);
    EXPECT_EQ(Catalog::roll(a), Catalog::roll(b));
}

}  // namespace
}  // namespace tarku
