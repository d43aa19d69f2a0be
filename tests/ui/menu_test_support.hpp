#pragma once
// A headless menu screen for the menu's tests: its own user data folder, the
// four services the program creates, and input delivered as the app does it
// (raw listeners first, then the interface).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/scene_tree.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/ui_root.hpp"
#include "src/game/match/court.hpp"
#include "src/net/net.hpp"
#include "src/settings/settings.hpp"
#include "src/shop/client/passe.hpp"
#include "src/shop/client/shop.hpp"

namespace tarku::test {

class MenuScreenTest : public ::testing::Test {
protected:
    // Port 9 (discard) on loopback: connections are refused at once.
    static constexpr const char* LOOPBACK_SHOP_URL = "http://127.0.0.1:9";

    void SetUp() override {
        const char* old = std::getenv("XDG_DATA_HOME");
        if (old) _old_home = old;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        _home = std::filesystem::temp_directory_path() /
                ("tarku_menu_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(_home);
        std::filesystem::create_directories(_home);
        ::setenv("XDG_DATA_HOME", _home.c_str(), 1);
        // The room list and the shop stay on this machine.
        Net::set_vps_host("127.0.0.1");
        engine::Input::get().release_all();
        make_tree();
    }

    void TearDown() override {
        tree.reset();
        engine::Input::get().release_all();
        engine::Input::get().set_mouse_captured(false);
        Court::setup(1);
        if (_old_home)
            ::setenv("XDG_DATA_HOME", _old_home->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        std::filesystem::remove_all(_home);
    }

    void make_tree(bool mobile = false) {
        tree.reset();
        tree = std::make_unique<engine::SceneTree>();
        net = tree->services()->make_child<Net>();
        settings = tree->services()->make_child<Settings>(mobile);
        shop = tree->services()->make_child<Shop>();
        shop->api_url = LOOPBACK_SHOP_URL;
        passe = tree->services()->make_child<Passe>();
        ui = &engine::UiRoot::of(*tree);
        ui->set_viewport_size(glm::vec2(1280.0f, 720.0f));
        engine::Input::get().event.connect(tree.get(), [this](const engine::InputEvent& e) { ui->input(e); });
    }

    void frame(double delta = 1.0 / 60.0) {
        tree->frame(delta);
        ui->update_layout();
    }

    // As the app delivers it: raw listeners, then (unless one took it) the interface.
    void send(const engine::InputEvent& event) { engine::Input::get().parse_event(event); }
    void press_key(int scancode) {
        send(engine::InputEvent::key(scancode, true));
        send(engine::InputEvent::key(scancode, false));
    }
    void click_at(glm::vec2 point, int button = 1) {
        send(engine::InputEvent::mouse_motion(point, glm::vec2(0.0f)));
        send(engine::InputEvent::mouse_button_event(button, true, point));
        send(engine::InputEvent::mouse_button_event(button, false, point));
    }
    void click(engine::Control* control, int button = 1) {
        ui->update_layout();
        click_at(control->global_rect().center(), button);
    }

    std::filesystem::path home() const { return _home; }

    std::unique_ptr<engine::SceneTree> tree;
    Net* net = nullptr;
    Settings* settings = nullptr;
    Shop* shop = nullptr;
    Passe* passe = nullptr;
    engine::UiRoot* ui = nullptr;

private:
    std::filesystem::path _home;
    std::optional<std::string> _old_home;
};

}  // namespace tarku::test
