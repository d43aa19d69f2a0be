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

// The coin economy's rule table, shared by the shop server and the game:
// which look options are items and what they cost, every reward and limit,
// the UTC-3 calendar that all limits and the weekly shop turn on, and the
// weekly draw. Constants and pure functions only.
class Catalog {
public:
    using Record = nlohmann::ordered_json;

    enum Rarity : int { RARE = 0, EPIC = 1, LEGENDARY = 2 };

    struct Kind {
        std::string_view key;   // the look option key
        std::string_view name;  // "tipo" of its item records
        Rarity rarity;          // unless RARITY_OF names the item
    };
    struct RarityEntry {
        std::string_view id;
        Rarity rarity;
    };

    // In item order: the catalog lists items kind by kind in this order.
    static constexpr std::array<Kind, 7> KIND_NAMES = {{
        {"outfit", "Skin completa", EPIC},
        {"face", "Expressão", RARE},
        {"hairStyle", "Cabelo", RARE},
        {"glasses", "Óculos", RARE},
        {"headAcc", "Cabeça", RARE},
        {"celebration", "Comemoração", EPIC},
        {"neck", "Pescoço", RARE},
    }};
    static constexpr std::array<std::string_view, 3> RARITY_NAMES = {"Raro", "Épico", "Lendário"};
    static constexpr std::array<uint32_t, 3> RARITY_COLORS = {0x3373e6, 0x8a5cf6, 0xf2a20c};
    static constexpr std::array<RarityEntry, 13> RARITY_OF = {{
        {"outfit:astronauta", LEGENDARY},
        {"outfit:robo", LEGENDARY},
        {"outfit:dino", LEGENDARY},
        {"outfit:heroi", LEGENDARY},
        {"outfit:ninja", LEGENDARY},
        {"outfit:lutador", LEGENDARY},
        {"outfit:saci", LEGENDARY},
        {"outfit:campeao", LEGENDARY},
        {"celebration:mortalcompleto", LEGENDARY},
        {"headAcc:coroa", LEGENDARY},
        {"neck:cordao", EPIC},
        {"hairStyle:afro", EPIC},
        {"headAcc:louros", EPIC},
    }};
    // Coins by rarity.
    static constexpr std::array<int64_t, 3> OUTFIT_PRICES = {700, 1000, 1500};
    static constexpr std::array<int64_t, 3> PRICES = {300, 600, 1000};

    static constexpr int64_t WELCOME_COINS = 300;
    static constexpr int64_t DAILY_BONUS = 100;
    static constexpr int64_t MATCH_WIN_COINS = 50;
    static constexpr int64_t MATCH_LOSS_COINS = 20;
    static constexpr int64_t MATCH_REWARDS_PER_DAY = 8;
    static constexpr int64_t MATCH_MIN_GAP = 120;
    static constexpr int64_t AD_COINS = 5;
    static constexpr int64_t ADS_PER_PERIOD = 5;
    static constexpr int64_t AD_PERIOD = 43200;
    static constexpr int64_t AD_MIN_GAP = 15;
    static constexpr int64_t INVITED_COINS = 50;
    static constexpr int64_t REFERRAL_COINS = 50;
    static constexpr int64_t REFERRALS_PER_DAY = 5;
    static constexpr int64_t INVITE_CODE_DAYS = 7;
    static constexpr int64_t INVITE_CLICK_TTL = 172800;
    static constexpr int64_t INVITE_CODE_SIZE = 6;
    static constexpr std::string_view INVITE_ALPHABET = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
    static constexpr int64_t SHOP_SIZE = 5;
    static constexpr int64_t MAX_OUTFITS = 2;
    static constexpr int64_t WEEK = 604800;
    static constexpr int64_t DAY = 86400;
    // UTC-3 all year round: the economy's days never shift with daylight saving.
    static constexpr int64_t TZ_OFFSET = -10800;
    // Monday 5 January 1970, 00:00 UTC-3: the start of week 0.
    static constexpr int64_t FIRST_MONDAY = 4 * DAY - TZ_OFFSET;

    static constexpr std::string_view OUTFIT_KIND = "outfit";
    static constexpr std::string_view CELEBRATION_KIND = "celebration";

    // Every shop item (pass-only ones excluded), in catalog order.
    static const std::vector<Record>& all_items();
    // The record of a shop or pass-only item; an empty object for anything else.
    static Record item(std::string_view id);
    // True when `id` names a shop or pass-only item.
    static bool is_item(std::string_view id);
    static Rarity rarity_of(std::string_view id);
    // The price of an item id; 0 when it is no item.
    static int64_t price_of(std::string_view id);
    // "key:value" for any look key, so ownership of every option reads the same way.
    static std::string id_of(std::string_view key, const nlohmann::ordered_json& value);

    // The calendar. Unix seconds in, floor divisions throughout, so times
    // before 1970 land on the right day too.
    static int64_t day_of(int64_t unix_time);
    static int64_t day_end(int64_t day);
    static int64_t ad_period_of(int64_t unix_time);
    static int64_t ad_period_end(int64_t period);
    static int64_t week_of(int64_t unix_time);
    static int64_t week_end(int64_t week);

    // The weekly shop: SHOP_SIZE different shop items, an outfit first and a
    // celebration second, at most MAX_OUTFITS outfits, none of `avoid` while
    // enough other items exist. Every draw comes from `rng`.
    static std::vector<std::string> roll(engine::Rng& rng, std::span<const std::string> avoid = {});

private:
    struct ItemEntry {
        const Kind* kind;
        std::string_view value;
        std::string_view label;
        bool pass_only;
    };
    static bool _find(std::string_view id, ItemEntry& out);
    static int64_t _price(const Kind& kind, Rarity rarity);
    static Record _record(std::string_view id, const ItemEntry& entry);
};

}  // namespace tarku
