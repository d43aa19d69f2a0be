/*
 * Gives shop client tests a private world: a temporary data folder, an HTTP responder in the same
 * process and a scene tree holding the real services. SetUp() prepares the folder and the default
 * routes but builds no service, so a test can still change routes or write settings before it
 * calls start(). After that pump() moves server and client forward in turn on one thread, and
 * signals from the shop collect in the fixture's lists and counters. TearDown() ends the services
 * first, then restores the environment.
 */
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/command_line.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/io/config_file.hpp"
#include "engine/io/user_data.hpp"
#include "src/net/net.hpp"
#include "src/settings/settings.hpp"
#include "src/shop/catalog.hpp"
#include "src/shop/client/ad_plugin.hpp"
#include "src/shop/client/passe.hpp"
#include "src/shop/client/shop.hpp"
#include "tests/shop/client/loopback_responder.hpp"

namespace tarku::testing {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// Every test gets its own user data folder, a loopback responder standing
// in for the shop server and the four services the shop client lives with.
class ShopFixture : public ::testing::Test {
protected:
    static constexpr const char* ID = "0123456789abcdef";
    static constexpr const char* TOKEN = "00112233445566778899aabbccddeeff0011223344556677";

    void SetUp() override {
        const char* old = std::getenv("XDG_DATA_HOME");
        // Stays empty if the variable was not set, so that TearDown() can unset it instead of
        // leaving an empty value.
        if (old) _old_home = old;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id, suite and test name together keep tests that run in parallel out of each
        // other's folders.
        _home = fs::temp_directory_path() / ("tarku_shop_" + std::to_string(::getpid()) + "_" +
                                             info->test_suite_name() + "_" + info->name());
        // An earlier run that broke off may have left a folder of the same name.
        fs::remove_all(_home);
        fs::create_directories(_home);
        ::setenv("XDG_DATA_HOME", _home.c_str(), 1);
        // Asked for after XDG_DATA_HOME has changed, so the path can follow the new folder.
        settings_path = Net::settings_path();
        // The handlers build their reply per request, so changes to `account_fields` during a test
        // show in the next one.
        server.on("GET /loja", [this](const LoopbackResponder::Request&) { return ok(shop_list()); });
        server.on("POST /registrar", [this](const LoopbackResponder::Request&) {
            Json reply = account();
            reply["id"] = ID;
            reply["token"] = TOKEN;
            return ok(reply);
        });
        server.on("GET /conta", [this](const LoopbackResponder::Request&) { return ok(account()); });
    }

    void TearDown() override {
        // The services go while the folder and the variable are still in place, so anything they
        // write at the end lands in the test's folder. From here on the service pointers dangle.
        tree.reset();
        engine::CommandLine::set(std::vector<std::string>{});
        if (_old_home)
            ::setenv("XDG_DATA_HOME", _old_home->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        fs::remove_all(_home);
    }

    // Builds the services, as the game does at start. `persist` false is a
    // test run that must leave the settings file alone.
    void start(std::unique_ptr<AdPlugin> plugin = nullptr, std::vector<std::string> args = {},
               bool persist = true) {
        args.insert(args.begin(), "--shop-url=" + server.url());
        // The command line must be complete before the first service is made.
        engine::CommandLine::set(args);
        tree = std::make_unique<engine::SceneTree>();
        net = tree->services()->make_child<Net>();
        // Set before Settings and Shop exist, so that they start out under the chosen mode.
        net->persist_settings = persist;
        settings = tree->services()->make_child<Settings>();
        shop = tree->services()->make_child<Shop>(std::move(plugin));
        passe = tree->services()->make_child<Passe>();
        shop->failed.connect([this](const std::string& r) { failures.push_back(r); });
        shop->earned.connect([this](int64_t n, const std::string& r) { earnings.push_back({n, r}); });
        shop->account_changed.connect([this] { ++account_changes; });
        shop->shop_changed.connect([this] { ++shop_changes; });
    }

    // Frames (of `step` seconds each) until `done` holds; false after 5 s of wall time.
    bool pump(const std::function<bool()>& done, double step = 1.0 / 60.0) {
        // Wall time, not the tree's time: a large `step` makes game time pass quickly without
        // shortening the limit.
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Asked before the first frame, so a condition that already holds runs no frame at all.
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            // Server and client share this thread; without this call no request would ever be
            // answered.
            server.poll();
            tree->frame(step);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Runs frames until no request of the shop is in flight any more.
    bool settle() {
        // The pass client's requests are counted here as well.
        return pump([this] { return shop->requests_in_flight() == 0; });
    }

    static LoopbackResponder::Answer ok(const Json& body) { return {200, body.dump()}; }

    static int64_t now() { return Shop::now(); }

    // The account record the responder answers with; tests change it.
    Json account_fields = Json::object();
    Json account() const {
        Json r{{"moedas", 300},
               {"inventario", Json::array()},
               {"bonus_disponivel", false},
               {"bonus_em", now() + 600},
               {"anuncios_restantes", 5},
               {"anuncios_em", now() + 3600},
               {"codigo", "ABC234"},
               {"amigos", 0},
               {"pode_usar_convite", true},
               {"agora", now()}};
        // Applied last, so a test's value wins: account_fields["moedas"] = 50 replaces the 300.
        for (const auto& [k, v] : account_fields.items()) r[k] = v;
        return r;
    }
    static Json shop_list() {
        Json items = Json::array();
        for (const Json& item : Catalog::all_items()) {
            // Three real items, then an unknown id and a bare number, so the client always meets
            // entries it cannot use.
            if (items.size() == 3) break;
            items.push_back(item);
        }
        items.push_back(Json{{"id", "outfit:nao_existe"}});
        items.push_back(7);
        return Json{{"semana", 1}, {"agora", now()}, {"troca_em", now() + 1000}, {"itens", items}};
    }

    engine::ConfigFile read_settings() const {
        // Read from disk on each call, so it shows what was saved and not what the services hold
        // in memory.
        engine::ConfigFile file;
        file.load(settings_path);
        return file;
    }
    void write_settings(const std::string& text) const {
        engine::ConfigFile file;
        // An empty string means success for both parse() and save().
        EXPECT_EQ(file.parse(text), "");
        EXPECT_EQ(file.save(settings_path), "");
    }

    LoopbackResponder server;
    std::unique_ptr<engine::SceneTree> tree;
    // The tree owns the four services; these pointers are null before start() and valid until
    // TearDown().
    Net* net = nullptr;
    Settings* settings = nullptr;
    Shop* shop = nullptr;
    Passe* passe = nullptr;
    std::string settings_path;
    std::vector<std::string> failures;
    std::vector<std::pair<int64_t, std::string>> earnings;
    int account_changes = 0;
    int shop_changes = 0;

private:
    fs::path _home;
    std::optional<std::string> _old_home;
};

}  // namespace tarku::testing
