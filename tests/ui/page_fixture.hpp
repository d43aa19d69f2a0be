#pragma once

// The services the menu pages live with (Net, Settings, Shop, Passe), each
// test in its own user data folder, the shop pointed at a loopback port
// where nothing listens. Replies are fed by hand through the clients' own
// apply paths, so no test depends on a server's timing.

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
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/ui_root.hpp"
#include "src/net/net.hpp"
#include "src/settings/settings.hpp"
#include "src/shop/catalog.hpp"
#include "src/shop/client/ad_plugin.hpp"
#include "src/shop/client/passe.hpp"
#include "src/shop/client/shop.hpp"
#include "src/ui/ui_theme.hpp"
#include "tests/support/socket_wait.hpp"

namespace tarku::testing {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

class PageFixture : public ::testing::Test {
protected:
    // Port 9 (discard) on loopback: connections are refused at once.
    static constexpr const char* SHOP_URL = "--shop-url=http://127.0.0.1:9";

    void SetUp() override {
        const char* old = std::getenv("XDG_DATA_HOME");
        if (old) _old_home = old;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        _home = fs::temp_directory_path() / ("tarku_pages_" + std::to_string(::getpid()) + "_" +
                                             info->test_suite_name() + "_" + info->name());
        fs::remove_all(_home);
        fs::create_directories(_home);
        ::setenv("XDG_DATA_HOME", _home.c_str(), 1);
    }

    void TearDown() override {
        tree.reset();
        engine::CommandLine::set(std::vector<std::string>{});
        if (_old_home)
            ::setenv("XDG_DATA_HOME", _old_home->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        fs::remove_all(_home);
    }

    void start(std::unique_ptr<AdPlugin> plugin = nullptr, std::vector<std::string> args = {}) {
        args.insert(args.begin(), SHOP_URL);
        engine::CommandLine::set(args);
        tree = std::make_unique<engine::SceneTree>();
        net = tree->services()->make_child<Net>();
        settings = tree->services()->make_child<Settings>();
        shop = tree->services()->make_child<Shop>(std::move(plugin));
        passe = tree->services()->make_child<Passe>();
        engine::UiRoot::of(*tree).set_viewport_size(glm::vec2(1280.0f, 720.0f));
    }

    // Frames until `done` holds; the shop's requests run on a worker, so
    // the bound is the generous socket wait.
    bool pump(const std::function<bool()>& done, double step = 1.0 / 60.0) {
        if (done()) return true;
        return test_support::wait_until(done, [&] { tree->frame(step); });
    }
    // Lets every request of the shop fail against the closed port.
    bool settle() {
        return pump([this] { return shop->requests_in_flight() == 0; });
    }
    void frames(int n, double step = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) tree->frame(step);
    }
    void layout() { engine::UiRoot::of(*tree).update_layout(); }

    static int64_t now() { return Shop::now(); }

    // An account reply as the server sends it; `fields` override.
    Json account(const Json& fields = Json::object()) const {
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
        for (const auto& [k, v] : fields.items()) r[k] = v;
        return r;
    }
    void apply_account(const Json& fields = Json::object()) { shop->_apply_account(account(fields)); }
    // This week's shop as Shop keeps it after a list reply.
    void set_shop_list(const std::vector<Json>& list, int64_t rotates_in = 1000) {
        shop->items = list;
        shop->rotates_at = now() + rotates_in;
        shop->shop_changed.emit();
    }

    static std::string text_of(const engine::Label* label) { return label ? label->text() : "<none>"; }
    static std::string text_of(const engine::Button* button) { return button ? button->text() : "<none>"; }
    static void click(engine::Button* b) {
        ASSERT_NE(b, nullptr);
        b->press();
    }

    std::unique_ptr<engine::SceneTree> tree;
    Net* net = nullptr;
    Settings* settings = nullptr;
    Shop* shop = nullptr;
    Passe* passe = nullptr;

private:
    fs::path _home;
    std::optional<std::string> _old_home;
};

}  // namespace tarku::testing
