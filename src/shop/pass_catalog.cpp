/*
 * Works out what a season pass pays from constant tables plus a seeded shuffle of the shop
 * catalog. A Unix time becomes an economy week and then a season number; season, track and level
 * then lead through the track tables to coins, a season exclusive or a shop item. Nothing is
 * stored between calls, so each shop pick is dealt again from the season number and must come out
 * the same. The mission tables and counters() are tied together by counter names, which have to
 * match exactly.
 */
#include "src/shop/pass_catalog.hpp"

#include <algorithm>

#include "engine/core/math_util.hpp"
#include "engine/core/rng.hpp"
#include "engine/io/json_util.hpp"
#include "src/shop/catalog.hpp"
#include "src/shop/shop_text.hpp"
#include "src/shop/whole_number.hpp"

namespace tarku {

using Slot = PassCatalog::Slot;

namespace {

// The order matters: the track's first exclusive slot gives the first id, the second slot the
// second.
constexpr std::string_view SEASON_1_FREE[] = {"neck:toalha", "headAcc:louros"};
constexpr std::string_view SEASON_1_PREMIUM[] = {"celebration:taca", "outfit:campeao"};
constexpr std::string_view UNNAMED_SEASON = "Temporada %d";
// Both constants feed the shuffle of the shop picks. Changing either one deals new items for every
// season, including one already running.
constexpr int64_t PICK_SEED_FACTOR = 7919;
constexpr int64_t PICK_SEED_OFFSET = 101;

}  // namespace

// A season without a row still works: it gets the numbered name, and its exclusive slots fall back
// to shop picks. The row count is part of the type in the header, so a new row needs a change
// there too.
const std::array<PassCatalog::Season, 1> PassCatalog::SEASONS = {{
    {1, "Campeões", SEASON_1_FREE, SEASON_1_PREMIUM},
}};

// The SHOP_PICK and EXCLUSIVE rows also steer _shop_pick, which deals free slots before premium
// ones. Adding or removing a pick slot here therefore shifts the items on the premium track as
// well.
const std::array<PassCatalog::TrackEntry, 20> PassCatalog::FREE_TRACK = {{
    {2, Slot::COINS, 50},     {4, Slot::COINS, 50},     {6, Slot::COINS, 75},     {8, Slot::COINS, 75},
    {10, Slot::EXCLUSIVE, 0}, {12, Slot::COINS, 75},    {14, Slot::COINS, 75},    {16, Slot::COINS, 100},
    {18, Slot::COINS, 100},   {20, Slot::SHOP_PICK, 0}, {22, Slot::COINS, 75},    {24, Slot::COINS, 100},
    {26, Slot::COINS, 100},   {28, Slot::COINS, 100},   {30, Slot::EXCLUSIVE, 0}, {32, Slot::COINS, 100},
    {34, Slot::COINS, 125},   {36, Slot::COINS, 125},   {38, Slot::COINS, 150},   {40, Slot::COINS, 250},
}};

// The 29 levels without a row are filled in by _entry with 40 coins each, so the track pays 600
// coins from its rows and 1160 from the rest.
const std::array<PassCatalog::TrackEntry, 11> PassCatalog::PREMIUM_TRACK = {{
    {1, Slot::SHOP_PICK, 0},
    {5, Slot::COINS, 100},
    {8, Slot::SHOP_PICK, 0},
    {10, Slot::COINS, 150},
    {15, Slot::SHOP_PICK, 0},
    {20, Slot::EXCLUSIVE, 0},
    {25, Slot::SHOP_PICK, 0},
    {30, Slot::COINS, 200},
    {33, Slot::SHOP_PICK, 0},
    {35, Slot::COINS, 150},
    {40, Slot::EXCLUSIVE, 0},
}};

// Each counter name must be one that counters() writes. Ids have to differ across both tables,
// because mission() searches them in turn and returns the first match.
const std::array<PassCatalog::Mission, 8> PassCatalog::DAILY = {{
    {"d_partidas", "Jogue %d partidas", "partidas", 3, 150},
    {"d_vitorias", "Vença %d partidas", "vitorias", 2, 200},
    {"d_pontos", "Faça %d pontos", "pontos", 15, 150},
    {"d_ataques", "Faça %d pontos de ataque", "ataques", 8, 150},
    {"d_bloqueios", "Faça %d bloqueios", "bloqueios", 3, 150},
    {"d_aces", "Faça %d aces", "aces", 2, 150},
    {"d_toques", "Toque na bola %d vezes", "toques", 40, 120},
    {"d_online", "Jogue %d partida online", "online", 1, 200},
}};

const std::array<PassCatalog::Mission, 8> PassCatalog::WEEKLY = {{
    {"s_partidas", "Jogue %d partidas", "partidas", 15, 600},
    {"s_vitorias", "Vença %d partidas", "vitorias", 8, 700},
    {"s_pontos", "Faça %d pontos", "pontos", 80, 600},
    {"s_bloqueios", "Faça %d bloqueios", "bloqueios", 20, 600},
    {"s_aces", "Faça %d aces", "aces", 10, 600},
    {"s_rei", "Jogue %d partidas do Rei da Quadra", "rei", 3, 600},
    {"s_confusao", "Jogue %d partidas da Confusão", "confusao", 3, 600},
    {"s_online", "Jogue %d partidas online", "online", 5, 700},
}};

// Weeks 2961 to 2966 give season 1 and week 2967 gives season 2. Rounding down gives 0 or less for
// earlier weeks, which the lower bound turns into season 1.
int64_t PassCatalog::season_of(int64_t unix_time) {
    int64_t weeks = Catalog::week_of(unix_time) - FIRST_SEASON_WEEK;
    return std::max<int64_t>(1, engine::floor_div(weeks, SEASON_WEEKS) + 1);
}

// The start is taken as the end of the week before: season 1 starts at the end of week 2960,
// season 2 at the end of week 2966.
int64_t PassCatalog::season_start(int64_t season) {
    return Catalog::week_end(FIRST_SEASON_WEEK + SEASON_WEEKS * (season - 1) - 1);
}

// Derived from the next start, so seasons join without a gap or an overlap.
int64_t PassCatalog::season_end(int64_t season) {
    return season_start(season + 1);
}

std::string PassCatalog::season_name(int64_t season) {
    if (const Season* known = _season(season)) return std::string(known->name);
    return ShopText::fill(UNNAMED_SEASON, season);
}

// 799 XP is still level 0, 800 XP is level 1, and from 32000 XP on the level stays at 40.
int64_t PassCatalog::level_of(int64_t xp) {
    return engine::clampv<int64_t>(xp / LEVEL_XP, 0, LEVELS);
}

const PassCatalog::Season* PassCatalog::_season(int64_t season) {
    for (const Season& s : SEASONS) {
        if (s.number == season) return &s;
    }
    return nullptr;
}

bool PassCatalog::is_track(std::string_view track_name) {
    return track_name == FREE || track_name == PREMIUM;
}

// The result points into a static table or at `scratch`, so it holds only until the caller reuses
// or drops `scratch`. Null means no prize: a level outside 1 to 40, an unknown track, or a free
// level without a row.
const PassCatalog::TrackEntry* PassCatalog::_entry(std::string_view track_name, int64_t level,
                                                   TrackEntry& scratch) {
    if (level < 1 || level > LEVELS) return nullptr;
    std::span<const TrackEntry> table;
    if (track_name == FREE) {
        table = FREE_TRACK;
    } else if (track_name == PREMIUM) {
        table = PREMIUM_TRACK;
    } else {
        return nullptr;
    }
    for (const TrackEntry& entry : table) {
        if (entry.level == level) return &entry;
    }
    if (track_name == FREE) return nullptr;
    scratch = {level, Slot::COINS, PREMIUM_COINS};
    return &scratch;
}

// Any name but FREE selects the premium list, so callers pass a checked track name. A season
// without a row gives an empty span.
std::span<const std::string_view> PassCatalog::_exclusives(int64_t season, std::string_view track_name) {
    const Season* known = _season(season);
    if (known == nullptr) return {};
    return track_name == FREE ? known->free_exclusives : known->premium_exclusives;
}

// Counts the exclusive slots below `level`, which is the index into the season's exclusives. On
// the premium track level 20 gives 0 and level 40 gives 1, so in season 1 level 40 pays
// "outfit:campeao".
int64_t PassCatalog::_star_index(std::string_view track_name, int64_t level) {
    int64_t below = 0;
    TrackEntry scratch{};
    for (int64_t lower = 1; lower < level; ++lower) {
        const TrackEntry* entry = _entry(track_name, lower, scratch);
        if (entry != nullptr && entry->slot == Slot::EXCLUSIVE) ++below;
    }
    return below;
}

PassCatalog::Record PassCatalog::reward(int64_t season, std::string_view track_name, int64_t level) {
    TrackEntry scratch{};
    const TrackEntry* entry = _entry(track_name, level, scratch);
    if (entry == nullptr) return Record::object();
    if (entry->slot == Slot::COINS) return Record{{"moedas", entry->coins}};
    if (entry->slot == Slot::EXCLUSIVE) {
        auto exclusives = _exclusives(season, track_name);
        auto index = static_cast<size_t>(_star_index(track_name, level));
        // An exclusive slot with no exclusive left falls through to a shop pick. _shop_pick
        // repeats this test when it lists its slots, and the two must agree or the slot would find
        // no pick.
        if (index < exclusives.size()) return Record{{"item", exclusives[index]}};
    }
    return Record{{"item", _shop_pick(season, track_name, level)}};
}

std::vector<PassCatalog::Record> PassCatalog::track(int64_t season, std::string_view track_name) {
    std::vector<Record> out;
    if (!is_track(track_name)) return out;
    for (int64_t level = 1; level <= LEVELS; ++level) {
        Record r = reward(season, track_name, level);
        if (r.empty()) continue;
        r["nivel"] = level;
        out.push_back(std::move(r));
    }
    return out;
}

// Item fields overwrite reward fields of the same name. A coin reward comes back unchanged.
PassCatalog::Record PassCatalog::describe(const Record& reward) {
    Record out = reward;
    const auto* id = engine::find_member(reward, "item");
    if (id == nullptr || !id->is_string()) return out;
    Record item = Catalog::item(id->get_ref<const std::string&>());
    for (const auto& [key, value] : item.items()) out[key] = value;
    return out;
}

// Deals items to all pick slots of the season and returns the one for the requested slot.
// Replaying the whole deal each time keeps the slots consistent with each other without storing
// anything. A track and level that is no pick slot gives an empty string.
std::string PassCatalog::_shop_pick(int64_t season, std::string_view track_name, int64_t level) {
    // Unsigned arithmetic: the seed wraps the same way on every build, never overflows.
    auto seed_source = static_cast<uint64_t>(season) * static_cast<uint64_t>(PICK_SEED_FACTOR) +
                       static_cast<uint64_t>(PICK_SEED_OFFSET);
    engine::Rng rng(engine::hash_int(static_cast<int64_t>(seed_source)));

    std::vector<std::string> ids;
    for (const Record& item : Catalog::all_items()) ids.push_back(item["id"].get<std::string>());
    // Sorting first makes the shuffle depend on the set of ids and the seed, not on the catalog's
    // order. Adding or removing a catalog item can still change the deal.
    std::sort(ids.begin(), ids.end());
    // A Fisher-Yates shuffle: each position from the end swaps with a random one at or below it.
    for (size_t i = ids.size() - 1; i >= 1; --i) {
        auto j = static_cast<size_t>(rng.randi_range(0, static_cast<int64_t>(i)));
        std::swap(ids[i], ids[j]);
    }
    std::vector<std::string> outfits;
    std::vector<std::string> others;
    for (std::string& id : ids) {
        (id.starts_with("outfit:") ? outfits : others).push_back(std::move(id));
    }

    struct SlotRef {
        std::string_view track;
        int64_t level;
    };
    std::vector<SlotRef> slots;
    // The slot order decides who gets which item: free levels ascending, then premium levels
    // ascending. Season 1 has free level 20, then premium levels 1, 8, 15, 25 and 33.
    for (std::string_view name : TRACKS) {
        auto exclusives = _exclusives(season, name);
        int64_t stars = 0;
        TrackEntry scratch{};
        for (int64_t l = 1; l <= LEVELS; ++l) {
            const TrackEntry* entry = _entry(name, l, scratch);
            if (entry == nullptr || entry->slot == Slot::COINS) continue;
            // `stars` advances only on exclusive slots, since the slot test comes first. Slots
            // still covered by a season exclusive take no pick.
            if (entry->slot == Slot::EXCLUSIVE && static_cast<size_t>(stars++) < exclusives.size()) continue;
            slots.push_back({name, l});
        }
    }
    size_t last_premium = slots.size();
    for (size_t k = 0; k < slots.size(); ++k) {
        if (slots[k].track == PREMIUM) last_premium = k;
    }
    size_t next_outfit = 0;
    size_t next_other = 0;
    for (size_t k = 0; k < slots.size(); ++k) {
        std::string pick;
        // The last premium pick slot gets an outfit, level 33 in season 1 and level 40 in a season
        // without exclusives. If the catalog has no outfit it takes another item like the rest.
        if (k == last_premium && next_outfit < outfits.size()) {
            pick = outfits[next_outfit++];
        } else if (!others.empty()) {
            // The index wraps around, so items repeat only once every non-outfit has been dealt.
            pick = others[next_other++ % others.size()];
        }
        if (slots[k].track == track_name && slots[k].level == level) return pick;
    }
    return "";
}

const PassCatalog::Mission* PassCatalog::mission(std::string_view id) {
    for (const auto* table : {&DAILY, &WEEKLY}) {
        for (const Mission& m : *table) {
            if (m.id == id) return &m;
        }
    }
    return nullptr;
}

std::string PassCatalog::mission_text(const Mission& mission) {
    return ShopText::fill(mission.text, mission.goal);
}

// Draws without replacement by removing each drawn id from the pool copy. A `count` above the pool
// size returns the whole pool in random order.
std::vector<std::string> PassCatalog::roll_missions(engine::Rng& rng, std::span<const Mission> pool,
                                                    int64_t count) {
    std::vector<std::string> left;
    for (const Mission& m : pool) left.emplace_back(m.id);
    std::vector<std::string> drawn;
    while (static_cast<int64_t>(drawn.size()) < count && !left.empty()) {
        auto at = static_cast<size_t>(rng.randi_range(0, static_cast<int64_t>(left.size()) - 1));
        drawn.push_back(std::move(left[at]));
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return drawn;
}

// Match facts count as 0 or 1 and the reported statistics are limited to STAT_MAX, so one match
// can add no more than 80 to "pontos".
PassCatalog::Record PassCatalog::counters(bool won, int64_t mode, bool online, const Record& stats) {
    Record out = Record::object();
    out["partidas"] = 1;
    out["vitorias"] = won ? 1 : 0;
    for (const StatMax& stat : STAT_MAX)
        out[std::string(stat.key)] = WholeNumber::member(stats, stat.key, 0, 0, stat.max);
    out["online"] = online ? 1 : 0;
    out["rei"] = mode == MODE_KING ? 1 : 0;
    out["confusao"] = mode == MODE_CHAOS ? 1 : 0;
    return out;
}

PassCatalog::Record PassCatalog::clean_stats(const Record& raw) {
    Record out = Record::object();
    for (const StatMax& stat : STAT_MAX)
        out[std::string(stat.key)] = WholeNumber::member(raw, stat.key, 0, 0, stat.max);
    return out;
}

// A win with 25 points gives 100 + 50 + 60 = 210, because points beyond the twentieth add nothing.
int64_t PassCatalog::match_xp(bool won, int64_t points) {
    // min(3 x points, 60) written so that no count of points can overflow.
    int64_t point_xp = POINT_XP * std::min(points, POINT_XP_MAX / POINT_XP);
    return MATCH_XP + (won ? WIN_XP : 0) + point_xp;
}

}  // namespace tarku
