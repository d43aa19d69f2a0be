/*
 * Covers how King settings turn a JSON record or a file into a usable config: defaults, single
 * overrides, values out of range or of the wrong type, and files that cannot be read. Whole
 * configs are compared through to_json, so one equality covers each field written there. One test
 * writes its own files to a temporary folder; the others use records built in memory or the data
 * folder beside the program.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "engine/io/program.hpp"
#include "src/game/king/cards/king_cards.hpp"
#include "src/game/king/king_config.hpp"

namespace tarku {
namespace {

using Json = nlohmann::ordered_json;

TEST(KingConfig, ShippedRecordLoadsWithItsValues) {
    KingConfig shipped = KingConfig::load();
    // An unreadable file also gives the defaults, so this shows that the values agree; the next
    // test shows that the file is there.
    EXPECT_EQ(shipped.to_json(), KingConfig{}.to_json());
}

TEST(KingConfig, BothKingFilesAreLookedUpBesideTheRunningProgram) {
    // The build copies data/ next to its programs, as an install does, so a
    // copied or installed game finds the same files as one run from the build.
    const std::filesystem::path folder = std::filesystem::path(engine::executable_path()).parent_path() / "data";
    ASSERT_FALSE(engine::executable_path().empty());
    for (const std::string& path : {KingConfig::default_path(), KingCards::default_path()}) {
        EXPECT_EQ(std::filesystem::path(path).parent_path(), folder) << path;
        EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
    }
}

TEST(KingConfig, UnsetFieldsKeepTheirDefaults) {
    KingConfig c = KingConfig::from_json({{"half_minutes", 8}});
    EXPECT_EQ(c.half_minutes, 8);
    Json rest = c.to_json();
    // Undoing the single override, 8 back to the default 5, lets one comparison cover the
    // remaining fields.
    rest["half_minutes"] = 5;
    EXPECT_EQ(rest, KingConfig{}.to_json());
}

TEST(KingConfig, OutOfRangeAndWrongTypesArePulledBack) {
    // Numbers out of range move to the nearest limit, such as team_size 9 to 6, while an unknown
    // word or a wrong type falls back to the default.
    KingConfig c = KingConfig::from_json({{"half_minutes", 0},
                                          {"team_size", 9},
                                          {"start_size", 8},
                                          {"full_team_at", 3.0},
                                          {"tie_break", "sorteio"},
                                          {"card_window_1", {0.9, -2.0}},
                                          {"card_window_2", "cedo"},
                                          {"golden_minute", "sim"},
                                          {"vote_seconds", -4.0}});
    EXPECT_EQ(c.half_minutes, 1);
    EXPECT_EQ(c.team_size, 6);
    EXPECT_EQ(c.start_size, 6);
    EXPECT_DOUBLE_EQ(c.full_team_at, 1.0);
    EXPECT_EQ(c.tie_break, "ponto_de_ouro");
    // The -2.0 is raised to 0.0 and the pair comes out in ascending order, so x is 0.0 and y is
    // 0.9.
    EXPECT_DOUBLE_EQ(c.card_window_1.x, 0.0);
    EXPECT_DOUBLE_EQ(c.card_window_1.y, 0.9);
    EXPECT_DOUBLE_EQ(c.card_window_2.x, 0.2);
    EXPECT_TRUE(c.golden_minute);
    EXPECT_DOUBLE_EQ(c.vote_seconds, 0.0);

    KingConfig small = KingConfig::from_json({{"team_size", 3}, {"start_size", 0}});
    EXPECT_EQ(small.start_size, 1);
    EXPECT_EQ(KingConfig::from_json({{"tie_break", "duelo_de_saques"}}).tie_break, "duelo_de_saques");
}

TEST(KingConfig, MissingOrBrokenFileGivesTheDefaults) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    auto dir = std::filesystem::temp_directory_path() / ("king_config_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Cut off after a valid field: the 8 must not survive the failed parse. The list below parses,
    // but is not an object.
    std::ofstream(dir / "broken.json") << "{\"half_minutes\": 8,";
    std::ofstream(dir / "list.json") << "[1, 2]";
    EXPECT_EQ(KingConfig::load((dir / "none.json").string()).to_json(), KingConfig{}.to_json());
    EXPECT_EQ(KingConfig::load((dir / "broken.json").string()).to_json(), KingConfig{}.to_json());
    EXPECT_EQ(KingConfig::load((dir / "list.json").string()).to_json(), KingConfig{}.to_json());
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tarku
