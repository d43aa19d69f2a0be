// Groups of changes: written at once to the journal next to the data file,
// read back at the next start, and put back exactly when the write fails.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "src/shop/catalog.hpp"
#include "src/shop/server/pass_store.hpp"
#include "src/shop/server/shop_store.hpp"
#include "tests/shop/server/store_fixture.hpp"

namespace tarku {
namespace {

using Json = nlohmann::ordered_json;

nlohmann::json parsed(const std::string& text) {
    return nlohmann::json::parse(text);
}

// A store with history: an inviter and an invited account whose first paid
// match is still to come, a full ledger and a full click table whose entries
// are old enough to be swept, and a shop that is due to roll.
class StoreGroups : public StoreFixture {
protected:
    struct Case {
        std::string name;
        std::function<void(StoreGroups&, ShopStore&)> change;
    };

    void build_history(ShopStore& store) {
        testing::internal::CaptureStdout();
        store.ensure_rotation();
        store.begin_changes();  // one write for the whole history, not one per entry
        PlayerRecord& a = new_player(store);
        PlayerRecord& b = new_player(store, "10.0.0.1");
        inviter = a.id;
        invited = b.id;
        store.redeem_invite(b, a.codigo);
        b.moedas = 5000;
        clock -= Catalog::DAY + 1;
        for (int i = 0; i < 499; ++i) store.ad_verified(a.id, "old-" + std::to_string(i));
        for (int i = 0; i < 499; ++i) store.invite_click(a.codigo, "10.9.0." + std::to_string(i));
        clock += Catalog::DAY +
                 7 * Catalog::DAY;  // a new week's shop is due, the old entries are past their lifetime
        store.save();
        ASSERT_EQ(store.commit_changes(), "");
        ASSERT_EQ(store.fold_journal(), "");
        ASSERT_FALSE(std::filesystem::exists(journal_path()));
        testing::internal::GetCapturedStdout();
    }
    PlayerRecord& a(ShopStore& store) { return *store.find_player(inviter); }
    PlayerRecord& b(ShopStore& store) { return *store.find_player(invited); }

    // Every kind of change an operation makes: new accounts and codes, a
    // consumed click, a paid inviter, swept tables, a rolled shop, the pass.
    std::vector<Case> cases() {
        return {
            {"registration after a click",
             [](StoreGroups&, ShopStore& s) { s.register_account("10.9.0.7"); }},
            {"match that pays the inviter",
             [](StoreGroups& t, ShopStore& s) { EXPECT_EQ(s.reward_match(t.b(s), true)["sucesso"], true); }},
            {"bonus and purchase after the shop rolls",
             [](StoreGroups& t, ShopStore& s) {
                 s.claim_bonus(t.b(s));
                 EXPECT_EQ(s.buy(t.b(s), s.shop_items().at(1))["sucesso"], true);
             }},
            {"callback that sweeps the ledger",
             [](StoreGroups& t, ShopStore& s) { EXPECT_TRUE(s.ad_verified(t.b(s).id, "new")); }},
            {"click that sweeps the clicks",
             [](StoreGroups& t, ShopStore& s) { EXPECT_TRUE(s.invite_click(t.a(s).codigo, "10.8.0.1")); }},
            {"pass match and premium",
             [](StoreGroups& t, ShopStore& s) {
                 PassStore::report_match(s, t.b(s), Json{{"venceu", true}, {"pontos", 12}});
                 EXPECT_EQ(PassStore::buy_premium(s, t.b(s))["sucesso"], true);
             }},
            {"many requests in one group",
             [](StoreGroups& t, ShopStore& s) {
                 Json made = s.register_account("10.9.0.8");
                 PlayerRecord* fresh =
                     s.auth(made["id"].get<std::string>(), made["token"].get<std::string>());
                 s.claim_bonus(*fresh);
                 s.redeem_invite(*fresh, t.b(s).codigo);
                 s.reward_match(t.b(s), false);
                 s.ad_verified(t.a(s).id, "other");
             }},
        };
    }

    std::string journal_path() const { return data_path() + std::string(ShopStore::JOURNAL_SUFFIX); }

    std::string inviter, invited;
};

// The write fails either before it starts (no folder) or halfway through the
// group's record (the process may not grow files past a few bytes).
TEST_F(StoreGroups, AFailedWritePutsBackEveryChangeOfTheGroupExactly) {
    for (bool halfway : {false, true}) {
        for (const Case& c : cases()) {
            SCOPED_TRACE(c.name + (halfway ? ", cut halfway" : ", no folder"));
            std::filesystem::remove_all(dir());
            std::filesystem::create_directories(dir());
            auto store = open_file();
            build_history(*store);
            std::string before = store->file_text();
            size_t accounts = store->player_count();
            uint64_t failures = store->failed_saves();

            if (!halfway) std::filesystem::remove_all(dir());
            store->begin_changes();
            c.change(*this, *store);
            EXPECT_TRUE(store->changes_pending());
            rlimit saved{};
            ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
            auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit tiny = saved;
            tiny.rlim_cur = 64;
            if (halfway) {
                ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
            }
            testing::internal::CaptureStderr();
            std::string error = store->commit_changes();
            std::string log = testing::internal::GetCapturedStderr();
            ::setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, old_handler);
            EXPECT_NE(error, "");
            EXPECT_NE(log.find("Loja: não deu para gravar " + data_path()), std::string::npos) << log;

            EXPECT_EQ(parsed(store->file_text()), parsed(before));
            EXPECT_EQ(store->player_count(), accounts);
            EXPECT_EQ(store->failed_saves(), failures + 1);
            if (halfway) {
                // Nothing of the undone group is left to be read back at the next start.
                EXPECT_EQ(parsed(open_file()->file_text()), parsed(before));
            }
        }
    }
}

TEST_F(StoreGroups, ACommittedGroupIsInTheJournalAndLoadsBack) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir());
        std::filesystem::create_directories(dir());
        std::string expected, file_alone;
        {
            auto store = open_file();
            build_history(*store);
            file_alone = read_data();
            testing::internal::CaptureStdout();
            store->begin_changes();
            c.change(*this, *store);
            EXPECT_EQ(store->commit_changes(), "");
            testing::internal::GetCapturedStdout();
            expected = store->file_text();
            // The group went to the journal; the data file was not rewritten.
            EXPECT_TRUE(std::filesystem::exists(journal_path()));
            EXPECT_EQ(read_data(), file_alone);
        }
        auto reopened = open_file();
        ASSERT_EQ(reopened->load_error(), "");
        EXPECT_EQ(parsed(reopened->file_text()), parsed(expected));
        // Start-up folded the journal into the data file.
        EXPECT_FALSE(std::filesystem::exists(journal_path()));
        EXPECT_EQ(parsed(read_data()), parsed(expected));
    }
}

TEST_F(StoreGroups, AGroupThatChangesNothingWritesNothing) {
    auto store = open_file();
    build_history(*store);
    store->claim_bonus(b(*store));
    std::string file = read_data();
    ASSERT_FALSE(std::filesystem::exists(journal_path()));

    store->begin_changes();
    EXPECT_EQ(store->claim_bonus(b(*store))["sucesso"], false);
    // A refusal that only resets the video window's count saves nothing either.
    EXPECT_EQ(store->watch_ad(b(*store))["pendente"], true);
    PlayerRecord* player = store->auth(invited, "wrong token");
    EXPECT_EQ(player, nullptr);
    store->account_json(a(*store));
    EXPECT_FALSE(store->changes_pending());
    EXPECT_EQ(store->commit_changes(), "");
    EXPECT_FALSE(std::filesystem::exists(journal_path()));
    EXPECT_EQ(read_data(), file);
}

TEST_F(StoreGroups, ADataFileThatWentMissingIsWrittenWholeAtTheNextCommit) {
    auto store = open_file();
    build_history(*store);
    std::filesystem::remove(data_path());
    store->begin_changes();
    store->claim_bonus(b(*store));
    ASSERT_EQ(store->commit_changes(), "");
    EXPECT_FALSE(std::filesystem::exists(journal_path()));
    EXPECT_EQ(parsed(read_data()), parsed(store->file_text()));
}

TEST_F(StoreGroups, ARecordCutShortByACrashIsDroppedAndTheRestLoads) {
    std::string expected;
    {
        auto store = open_file();
        build_history(*store);
        for (int i = 0; i < 2; ++i) {
            store->begin_changes();
            store->register_account("");
            ASSERT_EQ(store->commit_changes(), "");
        }
        expected = store->file_text();
    }
    ASSERT_EQ(engine::append_file_synced(journal_path(), "{\"players\":{\"00000000000000ff\":{\"moedas\":9"),
              "");
    auto reopened = open_file();
    ASSERT_EQ(reopened->load_error(), "");
    EXPECT_EQ(parsed(reopened->file_text()), parsed(expected));
    EXPECT_EQ(reopened->find_player("00000000000000ff"), nullptr);
}

TEST_F(StoreGroups, AJournalThatCannotBeReadKeepsTheStoreFromStarting) {
    {
        auto store = open_file();
        build_history(*store);
    }
    std::string file = read_data();
    std::filesystem::create_directory(journal_path());
    auto store = open_file();
    EXPECT_NE(store->load_error(), "");
    EXPECT_EQ(store->save(), store->load_error());
    EXPECT_EQ(read_data(), file);
    EXPECT_TRUE(std::filesystem::is_directory(journal_path()));
}

}  // namespace
}  // namespace tarku
