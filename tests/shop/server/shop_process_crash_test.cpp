// The real server killed, or one of its calls failing, at each step of a
// save, then started again: every acknowledged change is there, no group is
// there by half, and the data file on its own always loads.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/io/atomic_file.hpp"
#include "src/shop/server/shop_store.hpp"
#include "tests/shop/server/shop_server_support.hpp"

namespace shop_test {
namespace {

constexpr int ACCOUNTS = 24;
constexpr int ROUNDS = 36;

struct Account {
    Json credentials;
    bool bonus_acknowledged = false;
};

std::vector<Account> make_accounts(const std::string& path) {
    std::vector<Account> accounts;
    ShopProcess shop(path);
    EXPECT_TRUE(shop.wait_listening());
    for (int i = 0; i < ACCOUNTS; ++i) {
        Json made =
            shop.send(request_text("POST", "/registrar", "", {"X-Real-IP: 10.1.0." + std::to_string(i)}))
                .json();
        EXPECT_TRUE(made.contains("token"));
        accounts.push_back({made});
    }
    EXPECT_EQ(shop.stop(SIGTERM), 0);
    return accounts;
}

Json account_of(ShopProcess& shop, const Account& account) {
    return shop.send(request_text("GET", "/conta", "", {bearer(account.credentials)})).json();
}

// Every account's invite code belongs to it and to no other: a registration
// is an account and its code, and neither may be there without the other.
void expect_whole_registrations(const std::string& path) {
    Json data;
    ASSERT_TRUE(engine::parse_json_limited(read_text(path), 1 << 24, 64, data));
    for (const auto& [id, player] : data["players"].items())
        EXPECT_EQ(data["codes"].value(player.value("codigo", std::string()), std::string()), id) << id;
    for (const auto& [code, owner] : data["codes"].items())
        EXPECT_TRUE(data["players"].contains(owner)) << code;
}

std::vector<std::string> leftover_temporaries(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(".loja.json.tmp."))
            found.push_back(entry.path().string());
    return found;
}

// Each row arms one step of the server's writes; the server folds its
// journal every few groups, so the fold's steps come up during the run.
TEST(ShopProcessCrash, EveryStepOfASaveKeepsWhatWasAcknowledged) {
    struct Case {
        const char* fault;
        bool kills;
    };
    const Case cases[] = {
        {"append@6:kill", true},        {"append_sync@6:kill", true}, {"temp@1:kill", true},
        {"temp_sync@1:kill", true},     {"rename@1:kill", true},      {"folder_sync@2:kill", true},
        {"remove@1:kill", true},        {"temp@2:kill", true},        {"remove@2:kill", true},
        {"append@6:fail", false},       {"temp@1+:fail", false},      {"rename@1+:fail", false},
        {"folder_sync@2+:fail", false}, {"remove@1+:fail", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        TempDir dir;
        std::string path = dir.file("loja.json");
        std::vector<Account> accounts = make_accounts(path);
        std::vector<Json> registered;
        bool died = false;
        {
            ShopProcess shop(path, {{"TARKU_FAULT_AT", c.fault}, {"TARKU_SHOP_FOLD_BYTES", "2000"}});
            ASSERT_TRUE(shop.wait_listening());
            for (int round = 0; round < ROUNDS && !died; ++round) {
                // Bonuses (one account each) and registrations (an account and its code) in turn.
                HttpReply reply;
                if (round % 3 == 2) {
                    reply = shop.send(request_text("POST", "/registrar", "",
                                                   {"X-Real-IP: 10.2.0." + std::to_string(round)}));
                    if (reply.status == 200) registered.push_back(reply.json());
                } else {
                    Account& account = accounts[size_t(round / 3 * 2 + round % 3) % accounts.size()];
                    reply = shop.send(request_text("POST", "/bonus", "", {bearer(account.credentials)}));
                    if (reply.status == 200 && reply.json().value("sucesso", false))
                        account.bonus_acknowledged = true;
                }
                died = reply.status == 0;
            }
            EXPECT_EQ(died, c.kills);
            if (!c.kills) {
                // A failure after the new data file is in place is no failed save.
                bool after_rename = std::string(c.fault).starts_with("folder_sync") ||
                                    std::string(c.fault).starts_with("remove");
                if (after_rename) {
                    EXPECT_EQ(registered.size(), size_t(ROUNDS / 3));
                }
            }
            shop.stop(SIGKILL);
        }
        tarku::ShopStore alone("");
        EXPECT_EQ(alone.load_text(read_text(path)), "");

        ShopProcess shop(path);
        ASSERT_TRUE(shop.wait_listening()) << shop.error_output();
        for (const Account& account : accounts) {
            Json now = account_of(shop, account);
            if (account.bonus_acknowledged) {
                EXPECT_EQ(now["moedas"], 400) << now.dump();
                EXPECT_EQ(now["bonus_disponivel"], false);
            }
        }
        for (const Json& made : registered) EXPECT_EQ(account_of(shop, {made})["moedas"], 300) << made.dump();
        EXPECT_EQ(leftover_temporaries(dir.path()), std::vector<std::string>());
        EXPECT_EQ(shop.stop(SIGTERM), 0);
        expect_whole_registrations(path);
    }
}

void flip_byte_in_line(const std::string& path, int line) {
    std::string text = read_text(path);
    size_t at = 0;
    for (int i = 1; i < line; ++i) at = text.find('\n', at) + 1;
    text[at + (text.find('\n', at) - at) / 2] = '\x01';
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Three bonuses acknowledged, the server killed, then the files tampered
// with: the server refuses to start, names the file, and touches nothing.
TEST(ShopProcessCrash, ADamagedOrLoneJournalStopsTheStart) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> tamper;
    };
    const Case cases[] = {
        {"a byte of the journal's second line replaced",
         [](const std::string& path) { flip_byte_in_line(path + ".journal", 2); }},
        {"the data file moved away",
         [](const std::string& path) { std::filesystem::rename(path, path + ".guardado"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string path = dir.file("loja.json");
        std::vector<Account> accounts = make_accounts(path);
        {
            ShopProcess shop(path);
            ASSERT_TRUE(shop.wait_listening());
            for (int i = 0; i < 3; ++i) {
                HttpReply reply =
                    shop.send(request_text("POST", "/bonus", "", {bearer(accounts[size_t(i)].credentials)}));
                EXPECT_EQ(reply.status, 200);
            }
            shop.stop(SIGKILL);
        }
        c.tamper(path);
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            files[entry.path().string()] = read_text(entry.path().string());

        ShopProcess shop(path);
        EXPECT_EQ(shop.stop(0), 1);
        EXPECT_NE(shop.error_output().find("\"" + path + ".journal\""), std::string::npos);
        std::map<std::string, std::string> after;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            after[entry.path().string()] = read_text(entry.path().string());
        EXPECT_EQ(after, files);
    }
}

// The journal removed under the running server takes the first bonus with
// it unless the server notices before its next append.
TEST(ShopProcessCrash, AJournalRemovedWhileRunningLosesNothing) {
    TempDir dir;
    std::string path = dir.file("loja.json");
    std::vector<Account> accounts = make_accounts(path);
    {
        ShopProcess shop(path);
        ASSERT_TRUE(shop.wait_listening());
        EXPECT_EQ(shop.send(request_text("POST", "/bonus", "", {bearer(accounts[0].credentials)})).status,
                  200);
        ASSERT_TRUE(std::filesystem::remove(path + ".journal"));
        EXPECT_EQ(shop.send(request_text("POST", "/bonus", "", {bearer(accounts[1].credentials)})).status,
                  200);
        shop.stop(SIGKILL);
    }
    ShopProcess shop(path);
    ASSERT_TRUE(shop.wait_listening());
    for (int i = 0; i < 2; ++i) EXPECT_EQ(account_of(shop, accounts[size_t(i)])["moedas"], 400) << i;
}

}  // namespace
}  // namespace shop_test
