#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <string_view>
#include <vector>

#include "engine/math/color.hpp"

namespace tarku {

// A player's appearance: one flat record of 32 keys (option ids, palette
// indices and the shirt number), held as the same ordered JSON object that the
// settings file and the network carry. Everything here is static and pure, and
// nothing touches rendering: the shop server links this file too.
//
// Every look that comes from outside passes `sanitize`, which turns any value
// into a valid look key by key and never fails.
class Look {
public:
    using Record = nlohmann::ordered_json;

    enum class Kind { OPTION, COLOR, NUMBER };
    // Ownership of an option: free, sold in the weekly shop, or a season-pass reward only.
    enum class Flag { FREE, PREMIUM, PASS_ONLY };

    struct Option {
        std::string_view id;
        std::string_view label;
        Flag flag = Flag::FREE;
    };
    struct OptionTable {
        std::string_view key;
        std::span<const Option> entries;
    };
    // One key of the record with its default: an option id in `text`, or an integer in `number`.
    struct Value {
        std::string_view key;
        std::string_view text;
        int number = 0;
    };
    struct Field {
        std::string_view key;
        std::string_view title;
    };
    struct Tab {
        std::string_view title;
        std::span<const Field> fields;
    };
    struct PaletteOf {
        std::string_view key;
        std::string_view palette;
    };
    struct Palette {
        std::string_view name;
        std::span<const uint32_t> colors;  // 0xRRGGBB, display (sRGB) values
    };
    // The partial look an outfit lays over the current one.
    struct Preset {
        std::string_view outfit;
        std::span<const Value> values;
    };

    static constexpr int KEY_COUNT = 32;
    static constexpr int TEAM_COLOR = -1;
    static constexpr int NUMBER_MAX = 99;
    static constexpr int PHRASE_SHIRT = 4;  // cloth "Branco"
    static constexpr int HAIR_FUN = 6;      // hair indices from here on are the fun colours
    static constexpr std::string_view PASS = "passe";

    static constexpr std::array<std::string_view, 2> PHRASES = {"perdoe", "jesus"};
    static constexpr std::array<std::string_view, 2> PHRASE_LOCKED = {"topColor", "topColor2"};

    static constexpr std::array<uint32_t, 6> SKINS = {0xffdbc4, 0xf1c27d, 0xe0ac69,
                                                      0xc68642, 0x8d5524, 0x5c3a21};
    static constexpr std::array<uint32_t, 9> HAIR_COLORS = {0x1a1a1a, 0x4a2c17, 0x8b5a2b, 0xe6c35c, 0xd9481c,
                                                            0xf2f2f2, 0x3d7ad6, 0xe05aa0, 0x2fd17a};
    static constexpr std::array<uint32_t, 6> FRAMES = {0x1c1a24, 0xffffff, 0xf2bf1a,
                                                       0xe8432e, 0x3373e6, 0xe05aa0};
    static constexpr std::array<uint32_t, 16> CLOTH = {
        0xf2bf1a, 0x3373e6, 0xf2683c, 0x2fd17a, 0xffffff, 0x25232e, 0xe05aa0, 0x8a5cf6,
        0xd9381e, 0x7fd6f2, 0x8b5a2b, 0x9aa3ad, 0x3a8f4a, 0x1f6f78, 0xb3243b, 0x22305a};
    static constexpr std::array<std::string_view, 16> CLOTH_NAMES = {
        "Amarelo",  "Azul",       "Laranja", "Verde", "Branco",       "Preto",    "Rosa",  "Roxo",
        "Vermelho", "Azul-claro", "Marrom",  "Cinza", "Verde-escuro", "Petróleo", "Vinho", "Azul-marinho"};

    // Hairstyles a female body does not keep when the body is switched.
    static constexpr std::array<std::string_view, 8> SHORT_HAIRS = {
        "curto", "espetado", "raspado", "degrade", "moicano", "moicanoalto", "superespetado", "topete"};
    // CPU shirt numbers, indexed by player id modulo 8.
    static constexpr std::array<int, 8> CPU_NUMBERS = {1, 7, 10, 4, 12, 9, 3, 11};

    // The large tables; all constant-initialised, so they are safe to read from
    // other static initialisers.
    static const std::array<Value, KEY_COUNT> DEFAULTS;
    static const std::array<OptionTable, 20> OPTIONS;
    static const std::array<Tab, 10> TABS;
    static const std::array<PaletteOf, 11> PALETTE_OF;
    static const std::array<Palette, 4> PALETTES;
    static const std::array<Preset, 22> SKIN_PRESETS;

    // A fresh copy of the default record, keys in `DEFAULTS` order.
    static Record defaults();
    static Kind kind_of(std::string_view key);
    static bool is_look_key(std::string_view key);
    // The entries of an option key in display order; empty for any other key.
    static std::span<const Option> options(std::string_view key);
    static std::vector<std::string_view> ids(std::string_view key);
    // The colours of a colour key's palette; empty for any other key.
    static std::span<const uint32_t> palette(std::string_view key);
    // The preset of an outfit id; empty for `nenhuma` and unknown ids.
    static std::span<const Value> preset(std::string_view outfit);

    static Record sanitize(const nlohmann::ordered_json& raw);

    // True for premium and pass-only options alike: both must be owned.
    static bool is_premium(std::string_view key, const nlohmann::ordered_json& value);
    static bool is_pass_only(std::string_view key, const nlohmann::ordered_json& value);
    static bool has_phrase(const nlohmann::ordered_json& look);
    static bool is_locked(const nlohmann::ordered_json& look, std::string_view key,
                          const nlohmann::ordered_json& value);

    // The team colour stands in for cloth -1.
    static engine::Color cloth(int index, const engine::Color& team_color);
    // Shorts in the team colour are worn at half brightness so they read apart from the shirt.
    static engine::Color shorts_color(int index, const engine::Color& team_color);

    // A sanitized copy of `look` with one key changed; an outfit brings its preset along.
    static Record with(const nlohmann::ordered_json& look, std::string_view key,
                       const nlohmann::ordered_json& value);
    // A seed of 0 or more gives the same look on every machine; a negative seed draws unseeded.
    static Record random(int64_t seed_value = -1);
    // The look of a CPU player, derived from its player id alone (never sent).
    static Record for_cpu(int64_t player_id);
};

}  // namespace tarku
