/*
 * Gives shop store tests a ShopStore whose time, seeds and random bytes come from the fixture's
 * own members. SetUp makes a fresh temporary folder for each test and TearDown deletes it, so
 * nothing carries over between tests. The source callbacks read those members when they are
 * called, through the captured fixture, so a store must not outlive it.
 */
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/rng.hpp"
#include "engine/io/atomic_file.hpp"
#include "src/shop/server/player_record.hpp"
#include "src/shop/server/shop_store.hpp"

namespace tarku {

// Tuesday 6 October 2026, 13:00 UTC: 10:00 in UTC-3, the day's first video
// window, economy week 2961, the first day of the pass's season 1 plus one.
constexpr int64_t TUESDAY_10H = 1791255600 + 10 * 3600;
// In seconds, like the clock: adding 2 * HOUR to the starting time moves 13:00 UTC to 15:00 UTC.
constexpr int64_t HOUR = 3600;

// A store on a temporary folder with a clock, seeds and "secure" bytes the
// test controls.
class StoreFixture : public ::testing::Test {
protected:
    using Json = nlohmann::ordered_json;

    void SetUp() override {
        std::string pattern = (std::filesystem::path(::testing::TempDir()) / "loja-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so the folder's real name is known only after this
        // call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        _dir = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        // The error_code overload does not throw, so a failed deletion cannot fail the test.
        std::filesystem::remove_all(_dir, ignored);
    }

    ShopStore::Sources sources() {
        // Seeds run 1, 2, 3 and keep counting across stores opened in one test.
        return {[this] { return clock; }, [this] { return ++seeds; },
                [this](size_t size) -> std::optional<std::string> {
                    if (secure_broken) return std::nullopt;
                    std::string out(size, '\0');
                    // Keeps the low byte of each draw; the fixed generator seed makes the sequence
                    // repeat on every run.
                    for (char& c : out) c = static_cast<char>(secure.next_u32() & 0xff);
                    return out;
                }};
    }
    std::string data_path() const { return (_dir / "loja.json").string(); }
    const std::filesystem::path& dir() const { return _dir; }

    std::unique_ptr<ShopStore> open(const std::string& path) {
        return std::make_unique<ShopStore>(path, sources());
    }
    std::unique_ptr<ShopStore> open_file() { return open(data_path()); }
    std::unique_ptr<ShopStore> open_memory() { return open(""); }

    void write_data(const std::string& text) { ASSERT_EQ(engine::write_file_atomic(data_path(), text), ""); }
    std::string read_data() const {
        std::string text;
        EXPECT_EQ(engine::read_file(data_path(), size_t{1} << 30, text), "");
        return text;
    }

    // Registers an account and hands back its live record.
    PlayerRecord& new_player(ShopStore& store, std::string_view address = "") {
        Json reply = store.register_account(address);
        PlayerRecord* player = store.auth(reply["id"].get<std::string>(), reply["token"].get<std::string>());
        EXPECT_NE(player, nullptr);
        return *player;
    }

    int64_t clock = TUESDAY_10H;
    uint64_t seeds = 0;
    engine::Rng secure{12345};
    bool secure_broken = false;

private:
    std::filesystem::path _dir;
};

}  // namespace tarku
