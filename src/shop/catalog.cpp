/*
 * Resolves "key:value" ids against the look options, prices them, counts days, ad periods and
 * weeks, and draws the shop. `_find` is the gate that item, is_item and price_of pass through,
 * while rarity_of answers for any text. all_items is built once through item() and is the pool
 * that roll draws from.
 */
#include "src/shop/catalog.hpp"

#include <algorithm>

#include "engine/core/math_util.hpp"
#include "engine/core/rng.hpp"
#include "src/player/look.hpp"

namespace tarku {

// `out` is written only on success. The id needs exactly one colon, a known kind key and an option
// that is not FREE, so "outfit", "outfit:a:b" and "hat:x" all fail.
bool Catalog::_find(std::string_view id, ItemEntry& out) {
    size_t colon = id.find(':');
    if (colon == std::string_view::npos || id.find(':', colon + 1) != std::string_view::npos) return false;
    std::string_view key = id.substr(0, colon);
    std::string_view value = id.substr(colon + 1);
    auto kind =
        std::find_if(KIND_NAMES.begin(), KIND_NAMES.end(), [&](const Kind& k) { return k.key == key; });
    if (kind == KIND_NAMES.end()) return false;
    for (const Look::Option& option : Look::options(key)) {
        if (option.id != value) continue;
        if (option.flag == Look::Flag::FREE) return false;
        out = {&*kind, option.id, option.label, option.flag == Look::Flag::PASS_ONLY};
        return true;
    }
    return false;
}

// The rarity is the array index: "outfit:ninja" is LEGENDARY (2) and costs 1500, "neck:cordao" is
// EPIC (1) and costs 600.
int64_t Catalog::_price(const Kind& kind, Rarity rarity) {
    return kind.key == OUTFIT_KIND ? OUTFIT_PRICES[rarity] : PRICES[rarity];
}

Catalog::Record Catalog::_record(std::string_view id, const ItemEntry& entry) {
    Rarity rarity = rarity_of(id);
    Record record = Record::object();
    record["id"] = id;
    record["campo"] = entry.kind->key;
    record["valor"] = entry.value;
    record["nome"] = entry.label;
    record["tipo"] = entry.kind->name;
    record["raridade"] = static_cast<int>(rarity);
    record["preco"] = _price(*entry.kind, rarity);
    record["exclusivo"] = entry.pass_only;
    return record;
}

const std::vector<Catalog::Record>& Catalog::all_items() {
    static const std::vector<Record> items = [] {
        std::vector<Record> out;
        for (const Kind& kind : KIND_NAMES) {
            for (const Look::Option& option : Look::options(kind.key)) {
                // Pass-only options are left out here although item() accepts them: they have a
                // record and a price but never enter the draw.
                if (option.flag != Look::Flag::PREMIUM) continue;
                out.push_back(item(id_of(kind.key, option.id)));
            }
        }
        return out;
    }();
    return items;
}

Catalog::Record Catalog::item(std::string_view id) {
    ItemEntry entry{};
    if (!_find(id, entry)) return Record::object();
    return _record(id, entry);
}

bool Catalog::is_item(std::string_view id) {
    ItemEntry entry{};
    return _find(id, entry);
}

// An item's own entry wins over its kind: "headAcc:louros" is EPIC although headAcc is RARE. An
// unknown kind gives RARE.
Catalog::Rarity Catalog::rarity_of(std::string_view id) {
    for (const RarityEntry& entry : RARITY_OF) {
        if (entry.id == id) return entry.rarity;
    }
    std::string_view key = id.substr(0, id.find(':'));
    for (const Kind& kind : KIND_NAMES) {
        if (kind.key == key) return kind.rarity;
    }
    return RARE;
}

int64_t Catalog::price_of(std::string_view id) {
    ItemEntry entry{};
    if (!_find(id, entry)) return 0;
    return _price(*entry.kind, rarity_of(id));
}

std::string Catalog::id_of(std::string_view key, const nlohmann::ordered_json& value) {
    std::string out(key);
    out += ':';
    if (value.is_string()) {
        out += value.get_ref<const std::string&>();
    } else {
        // Compact JSON, so 3 under "face" gives "face:3"; strings skip this path because dump
        // would quote them. The replace handler keeps invalid UTF-8 from throwing.
        out += value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    }
    return out;
}

// Time 0 is still 21:00 of the day before in UTC-3, so -10800 floors to day -1.
int64_t Catalog::day_of(int64_t unix_time) {
    return engine::floor_div(unix_time + TZ_OFFSET, DAY);
}

// The end is exclusive: day_end(-1) is 10800, which day_of already counts as day 0.
int64_t Catalog::day_end(int64_t day) {
    return (day + 1) * DAY - TZ_OFFSET;
}

int64_t Catalog::ad_period_of(int64_t unix_time) {
    return engine::floor_div(unix_time + TZ_OFFSET, AD_PERIOD);
}

int64_t Catalog::ad_period_end(int64_t period) {
    return (period + 1) * AD_PERIOD - TZ_OFFSET;
}

// FIRST_MONDAY (356400) already holds the offset, so TZ_OFFSET is not added again. Week 0 ends at
// 961200, exclusive.
int64_t Catalog::week_of(int64_t unix_time) {
    return engine::floor_div(unix_time - FIRST_MONDAY, WEEK);
}

int64_t Catalog::week_end(int64_t week) {
    return FIRST_MONDAY + (week + 1) * WEEK;
}

std::vector<std::string> Catalog::roll(engine::Rng& rng, std::span<const std::string> avoid) {
    std::vector<std::string> pool;
    for (const Record& record : all_items()) {
        const std::string& id = record["id"].get_ref<const std::string&>();
        if (std::find(avoid.begin(), avoid.end(), id) == avoid.end()) pool.push_back(id);
    }
    // With SHOP_SIZE 5, five or fewer remaining items make the whole `avoid` list void, not just
    // part of it.
    if (static_cast<int64_t>(pool.size()) < SHOP_SIZE + 1) {
        pool.clear();
        for (const Record& record : all_items()) pool.push_back(record["id"].get<std::string>());
    }
    auto kind_of = [](const std::string& id) { return std::string_view(id).substr(0, id.find(':')); };
    auto draw_below = [&rng](size_t n) {
        return static_cast<size_t>(rng.randi_range(0, static_cast<int64_t>(n) - 1));
    };

    std::vector<std::string> picked;
    for (std::string_view kind : {OUTFIT_KIND, CELEBRATION_KIND}) {
        std::vector<std::string> of_kind;
        for (const std::string& id : pool) {
            if (kind_of(id) == kind) of_kind.push_back(id);
        }
        // With no outfit left in the pool this slot is skipped, and the celebration comes first.
        if (!of_kind.empty()) picked.push_back(of_kind[draw_below(of_kind.size())]);
    }
    std::vector<std::string> rest;
    for (const std::string& id : pool) {
        if (std::find(picked.begin(), picked.end(), id) == picked.end()) rest.push_back(id);
    }
    // Each turn takes one item out of `rest`, so none repeats and the loop ends even when outfits
    // are dropped. A small catalog can yield fewer than SHOP_SIZE.
    while (static_cast<int64_t>(picked.size()) < SHOP_SIZE && !rest.empty()) {
        size_t at = draw_below(rest.size());
        std::string id = std::move(rest[at]);
        rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(at));
        int64_t outfits = std::count_if(picked.begin(), picked.end(),
                                        [&](const std::string& p) { return kind_of(p) == OUTFIT_KIND; });
        // An outfit over the limit is dropped, not put back: the draw goes on among the rest.
        if (kind_of(id) == OUTFIT_KIND && outfits >= MAX_OUTFITS) continue;
        picked.push_back(std::move(id));
    }
    return picked;
}

}  // namespace tarku
