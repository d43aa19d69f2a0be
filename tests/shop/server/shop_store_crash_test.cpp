// What a crash or a failing call at each step of a save leaves on disk, and
// what the next start makes of it. A crash is the folder as it stands when
// the step is reached: the test copies it aside and opens a store on the copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/io/atomic_file.hpp"
#include "engine/io/fault_point.hpp"
#include "src/shop/catalog.hpp"
#include "src/shop/server/shop_store.hpp"
#include "tests/shop/server/store_fixture.hpp"

namespace tarku {
namespace {

nlohmann::json parsed(const std::string& text) {
    return nlohmann::json::parse(text);
}

std::string file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class StoreCrash : public StoreFixture {
protected:
    void TearDown() override {
        engine::FaultPoint::arm("");
        StoreFixture::TearDown();
    }

    // The folder as a crash right now would leave it, opened as the next start would.
    std::unique_ptr<ShopStore> restart_from_copy(bool expect_start = true) {
        engine::FaultPoint::arm("");  // the next start runs without faults
        std::filesystem::path copy = dir() / "after-crash";
        std::filesystem::remove_all(copy);
        std::filesystem::create_directory(copy);
        for (const auto& entry : std::filesystem::directory_iterator(dir()))
            if (entry.is_regular_file())
                std::filesystem::copy_file(entry.path(), copy / entry.path().filename());
        auto store = open((copy / "loja.json").string());
        if (!expect_start) return store;
        EXPECT_EQ(store->load_error(), "");
        // The data file there loads on its own, whatever the journals beside it say.
        ShopStore alone("");
        EXPECT_EQ(alone.load_text(file_bytes(copy / "loja.json")), "");
        return store;
    }

    ShopStore::Sources folds_from(size_t bytes) {
        ShopStore::Sources s = sources();
        s.fold_bytes = bytes;
        return s;
    }

    std::string journal() const { return data_path() + std::string(ShopStore::JOURNAL_SUFFIX); }
    std::string sealed() const { return data_path() + std::string(ShopStore::SEALED_SUFFIX); }

    // A store whose file and journal both hold something, the journal
    // holding an older state of accounts that the next group changes again.
    void with_history(ShopStore& store, int accounts) {
        testing::internal::CaptureStdout();
        store.ensure_rotation();
        testing::internal::GetCapturedStdout();
        for (int i = 0; i < accounts; ++i) ids.push_back(new_player(store).id);
        for (const std::string& id : ids) {
            store.begin_changes();
            store.touch(*store.find_player(id));
            store.find_player(id)->moedas += 1000;
            store.save();
            ASSERT_EQ(store.commit_changes(), "");
        }
    }
    PlayerRecord& player(ShopStore& store, size_t i) { return *store.find_player(ids.at(i)); }

    std::vector<std::string> ids;
};

// One group per row, with one step made to fail until further notice.
// Before the new data file is in place a failure undoes the group; after it,
// the group is saved and the step is only tried again. Either way a crash at that moment reads
// back exactly the acknowledged store.
TEST_F(StoreCrash, AFailingStepLeavesExactlyTheAcknowledgedStore) {
    enum class Way { APPEND, WHOLE, FOLD };
    struct Case {
        const char* rules;
        Way way;
        bool saved;
    };
    const Case cases[] = {
        {"append@1+:fail", Way::APPEND, false},    {"append_sync@1+:fail", Way::APPEND, false},
        {"temp@1+:fail", Way::WHOLE, false},       {"temp_sync@1+:fail", Way::WHOLE, false},
        {"rename@1+:fail", Way::WHOLE, false},     {"folder_sync@1+:fail", Way::WHOLE, false},
        {"folder_sync@2+:fail", Way::WHOLE, true}, {"remove@1+:fail", Way::WHOLE, true},
        {"temp@1+:fail", Way::FOLD, true},         {"rename@1+:fail", Way::FOLD, true},
        {"folder_sync@1+:fail", Way::FOLD, true},  {"folder_sync@2+:fail", Way::FOLD, true},
        {"remove@1+:fail", Way::FOLD, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rules) + (c.way == Way::APPEND  ? " appending"
                                             : c.way == Way::WHOLE ? " writing whole"
                                                                   : " folding"));
        std::filesystem::remove_all(dir());
        std::filesystem::create_directories(dir());
        ids.clear();
        auto store = open(data_path());
        with_history(*store, 3);
        if (c.way == Way::WHOLE) std::filesystem::remove(data_path());
        auto folding = c.way == Way::FOLD ? std::make_unique<ShopStore>(data_path(), folds_from(1)) : nullptr;
        if (folding) store = std::move(folding);
        std::string before = store->file_text();

        engine::FaultPoint::arm(c.rules);
        testing::internal::CaptureStderr();
        store->begin_changes();
        EXPECT_EQ(store->claim_bonus(player(*store, 1))["sucesso"], true);
        EXPECT_EQ(store->reward_match(player(*store, 2), true)["sucesso"], true);
        bool acknowledged = store->commit_changes().empty();
        store->finish_fold();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(acknowledged, c.saved);
        std::string after = store->file_text();
        if (!acknowledged) {
            EXPECT_EQ(parsed(after), parsed(before));
        }

        if (c.way == Way::WHOLE && !acknowledged) {
            // The data file is still missing: only the journals hold the store, and they do not start alone.
            EXPECT_NE(restart_from_copy(false)->load_error(), "");
        } else {
            EXPECT_EQ(parsed(restart_from_copy()->file_text()), parsed(after));
        }

        // Once the step works again, the next save takes everything along.
        engine::FaultPoint::arm("");
        store->begin_changes();
        store->claim_bonus(player(*store, 0));
        ASSERT_EQ(store->commit_changes(), "");
        store->finish_fold();
        EXPECT_EQ(parsed(restart_from_copy()->file_text()), parsed(store->file_text()));
        EXPECT_EQ(store->fold_journal(), "");
        EXPECT_FALSE(std::filesystem::exists(journal()));
        EXPECT_FALSE(std::filesystem::exists(sealed()));
        EXPECT_EQ(parsed(read_data()), parsed(store->file_text()));
    }
}

// A group written whole (the data file went missing, or the journal grew
// past it), and the process dies after the new file is in place but before
// the old journal is gone: its older records must not be read over the new file.
TEST_F(StoreCrash, AGroupWrittenWholeIsNeverPartlyUndoneByTheOldJournal) {
    struct Case {
        const char* name;
        std::function<void(ShopStore&)> change;
        std::function<void(ShopStore&)> check_after_restart;
    };
    const Case cases[] = {
        {"a referral is paid once, also when the client retries the match",
         [this](ShopStore& s) { EXPECT_EQ(s.reward_match(player(s, 1), true)["sucesso"], true); },
         [this](ShopStore& s) {
             EXPECT_TRUE(player(s, 1).convite_pago);
             EXPECT_EQ(player(s, 0).amigos, 1);
             clock += Catalog::MATCH_MIN_GAP;
             s.reward_match(player(s, 1), true);
             EXPECT_EQ(player(s, 0).amigos, 1);
         }},
        {"a verified video keeps its credit with its ledger entry",
         [this](ShopStore& s) { EXPECT_TRUE(s.ad_verified(player(s, 1).id, "tx-1")); },
         [this](ShopStore& s) {
             EXPECT_EQ(s.ssv().count("tx-1"), 1u);
             EXPECT_EQ(player(s, 1).anuncios_ok, 1);
             EXPECT_EQ(s.watch_ad(player(s, 1))["sucesso"], true);
         }},
    };
    for (bool outgrown : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (outgrown ? ", journal outgrown" : ", data file missing"));
            std::filesystem::remove_all(dir());
            std::filesystem::create_directories(dir());
            ids.clear();
            // Outgrown: the bonus record (302 bytes) stays below the fold size, the change passes it.
            auto store = std::make_unique<ShopStore>(data_path(), outgrown ? folds_from(310) : sources());
            with_history(*store, 2);
            // Account 1 was invited by account 0; the journal holds account 1 from before.
            ASSERT_EQ(store->redeem_invite(player(*store, 1), player(*store, 0).codigo)["sucesso"], true);
            store->begin_changes();
            store->claim_bonus(player(*store, 1));
            ASSERT_EQ(store->commit_changes(), "");
            store->finish_fold();
            ASSERT_TRUE(std::filesystem::exists(journal()));
            ASSERT_FALSE(std::filesystem::exists(sealed()));
            if (!outgrown) std::filesystem::remove(data_path());
            engine::FaultPoint::arm("remove@1+:fail");
            testing::internal::CaptureStderr();
            store->begin_changes();
            c.change(*store);
            ASSERT_EQ(store->commit_changes(), "");
            EXPECT_TRUE(!outgrown || store->folding());
            store->finish_fold();
            testing::internal::GetCapturedStderr();
            ASSERT_TRUE(std::filesystem::exists(sealed()));

            auto restarted = restart_from_copy();
            EXPECT_EQ(parsed(restarted->file_text()), parsed(store->file_text()));
            c.check_after_restart(*restarted);
        }
    }
}

// What start-up makes of journals it finds: only a torn last line is cut
// off; any other line that does not read, or journals without their data
// file, stop the start and leave every file as it was.
TEST_F(StoreCrash, DamagedOrLoneJournalsStopTheStartAndTouchNothing) {
    struct Case {
        const char* name;
        std::function<void()> damage;
        std::string named;  // the file the message names; empty: the store starts
    };
    // A byte in the middle of the line that no JSON text may hold there.
    auto flip_byte_of_line = [](const std::string& path, int line) {
        std::string text = file_bytes(path);
        size_t at = 0;
        for (int i = 1; i < line; ++i) at = text.find('\n', at) + 1;
        text[at + (text.find('\n', at) - at) / 2] = '\x01';
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    };
    const Case cases[] = {
        {"a byte changed in the middle line", [&, this]() { flip_byte_of_line(journal(), 2); }, "journal"},
        {"a byte changed in the last whole line", [&, this]() { flip_byte_of_line(journal(), 3); },
         "journal"},
        {"a last line cut short",
         [this]() { engine::append_file_synced(journal(), "{\"players\":{\"00ff\":{\"moedas\":9"); }, ""},
        {"a whole file of garbage",
         [this]() { std::ofstream(journal(), std::ios::trunc) << "\x01\x02 lixo\nmais lixo\n"; }, "journal"},
        {"a sealed journal whose mark names another data file",
         [&, this]() {
             std::filesystem::rename(journal(), sealed());
             flip_byte_of_line(sealed(), 1);
             engine::append_file_synced(sealed(), StoreJournal::fold_mark(std::string(64, 'a')) + "\n");
         },
         "sealed"},
        {"the journal without its data file", [this]() { std::filesystem::remove(data_path()); }, "journal"},
        {"a sealed journal without its data file",
         [this]() {
             std::filesystem::rename(journal(), sealed());
             std::filesystem::remove(data_path());
         },
         "sealed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir());
        std::filesystem::create_directories(dir());
        ids.clear();
        std::string acknowledged;
        {
            auto store = open(data_path());
            with_history(*store, 3);
            acknowledged = store->file_text();
        }
        c.damage();
        std::vector<std::pair<std::string, std::string>> files;
        for (const auto& entry : std::filesystem::directory_iterator(dir()))
            files.emplace_back(entry.path().string(), file_bytes(entry.path()));

        auto store = open(data_path());
        if (c.named.empty()) {
            EXPECT_EQ(store->load_error(), "");
            EXPECT_EQ(parsed(store->file_text()), parsed(acknowledged));
            continue;
        }
        std::string path = c.named == "journal" ? journal() : sealed();
        EXPECT_NE(store->load_error().find("\"" + path + "\""), std::string::npos) << store->load_error();
        EXPECT_EQ(store->save(), store->load_error());
        for (const auto& [name, bytes] : files) EXPECT_EQ(file_bytes(name), bytes) << name;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir()), {}), ptrdiff_t(files.size()));
    }
}

// The journal removed or replaced under the running store: the next group
// writes everything whole, so what the lost journal held comes back.
TEST_F(StoreCrash, AJournalLostUnderTheRunningStoreIsWrittenWholeAgain) {
    const std::vector<std::pair<const char*, std::function<void()>>> losses = {
        {"removed", [this]() { std::filesystem::remove(journal()); }},
        {"replaced by an empty file", [this]() { std::ofstream(journal(), std::ios::trunc); }},
        {"replaced by an older copy",
         [this]() {
             std::string text = file_bytes(journal());
             std::filesystem::remove(journal());
             std::ofstream(journal(), std::ios::binary) << text.substr(0, text.find('\n') + 1);
         }},
    };
    for (const auto& [name, lose] : losses) {
        SCOPED_TRACE(name);
        std::filesystem::remove_all(dir());
        std::filesystem::create_directories(dir());
        ids.clear();
        auto store = open(data_path());
        with_history(*store, 3);
        store->begin_changes();
        store->claim_bonus(player(*store, 0));
        ASSERT_EQ(store->commit_changes(), "");
        lose();
        store->begin_changes();
        store->claim_bonus(player(*store, 1));
        ASSERT_EQ(store->commit_changes(), "");
        EXPECT_EQ(parsed(read_data()), parsed(store->file_text()));
        EXPECT_EQ(parsed(restart_from_copy()->file_text()), parsed(store->file_text()));
    }
}

TEST_F(StoreCrash, StartUpRemovesOnlyItsOwnLeftoverTemporaries) {
    {
        auto store = open(data_path());
        with_history(*store, 1);
    }
    const std::vector<std::pair<std::string, bool>> files = {
        {".loja.json.tmp.4242.0.123456", false}, {".loja.json.tmp.1.17.9", false},
        {".loja.json.tmp.4242.0", true},         {".loja.json.tmp.x.0.1", true},
        {".outra.json.tmp.4242.0.1", true},      {"loja.json.tmp.4242.0.1", true},
    };
    for (const auto& [name, kept] : files) std::ofstream(dir() / name) << "{}";
    auto store = open(data_path());
    ASSERT_EQ(store->load_error(), "");
    for (const auto& [name, kept] : files) EXPECT_EQ(std::filesystem::exists(dir() / name), kept) << name;
}

// Groups keep committing while a fold writes on its thread; whenever the
// process dies, the files read back the acknowledged store.
TEST_F(StoreCrash, GroupsCommittedDuringAFoldAreKept) {
    {
        auto store = open(data_path());
        with_history(*store, 40);
    }
    auto store = std::make_unique<ShopStore>(data_path(), folds_from(1));
    bool folded_while_committing = false;
    for (size_t round = 0; round < 3; ++round) {
        for (size_t i = 0; i < ids.size(); ++i) {
            store->begin_changes();
            store->touch(*store->find_player(ids[i]));
            store->find_player(ids[i])->moedas += 1;
            store->save();
            ASSERT_EQ(store->commit_changes(), "");
            folded_while_committing |= store->folding();
        }
        store->finish_fold();
        EXPECT_EQ(parsed(restart_from_copy()->file_text()), parsed(store->file_text()));
    }
    EXPECT_TRUE(folded_while_committing);
}

}  // namespace
}  // namespace tarku
