// Every menu page and overlay drawn offscreen at each window size of the
// table: each visible control (and the error box with an error in it) must
// lie inside the window, and what belongs to the menu's column inside the
// column's margins. Rectangles are compared in the interface's own space
// against the interface's viewport. Pictures go to fit_pictures/ under the
// build folder for a human look.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/command_line.hpp"
#include "engine/render/canvas_renderer.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/control.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/scroll_container.hpp"
#include "engine/ui/ui_root.hpp"
#include "src/game/match/court.hpp"
#include "src/net/lobby_rules.hpp"
#include "src/net/net.hpp"
#include "src/settings/settings.hpp"
#include "src/shop/catalog.hpp"
#include "src/shop/client/passe.hpp"
#include "src/shop/client/shop.hpp"
#include "src/shop/pass_catalog.hpp"
#include "src/ui/locker_panel.hpp"
#include "src/ui/main_menu.hpp"
#include "src/ui/menu_cpu_page.hpp"
#include "src/ui/pause_menu.hpp"
#include "src/ui/settings_panel.hpp"
#include "src/ui/shop_panel.hpp"
#include "tests/net/session_fixture.hpp"
#include "tests/support/gl_driver.hpp"
#include "tests/support/socket_wait.hpp"
#include "tests/ui/season_state.hpp"

namespace tarku {
namespace {

using Json = nlohmann::ordered_json;
using engine::Control;
using engine::Rect2;
namespace fs = std::filesystem;

// The window sizes every screen is opened at; each line adds the whole table at one more size.
constexpr glm::ivec2 WINDOWS[] = {
    {1280, 720},
    {960, 540},
};

// Rounding of text and layout may leave a control a fraction over a line.
constexpr float SLACK = 0.5f;
// The lobby's frame keeps its own margins from the window's edges.
constexpr float LOBBY_MARGIN_X = 28.0f;
constexpr float LOBBY_MARGIN_Y = 20.0f;
// The pause card keeps its margin from the top and bottom.
constexpr float OVERLAY_MARGIN = PauseMenu::CARD_MARGIN_Y;

std::string describe(const Rect2& r) {
    std::ostringstream out;
    out << "(" << r.position.x << ", " << r.position.y << ") " << r.size.x << " x " << r.size.y;
    return out.str();
}

std::string path_of(const engine::Node* node) {
    std::string path;
    for (const engine::Node* n = node; n && dynamic_cast<const Control*>(n); n = n->parent()) {
        std::string name = n->name().empty() ? "?" : n->name();
        if (auto* button = dynamic_cast<const engine::Button*>(n)) name += "[" + button->text() + "]";
        path = path.empty() ? name : name + "/" + path;
    }
    return path;
}

bool inside(const Rect2& r, const Rect2& frame) {
    return r.position.x >= frame.position.x - SLACK && r.position.y >= frame.position.y - SLACK &&
           r.end().x <= frame.end().x + SLACK && r.end().y <= frame.end().y + SLACK;
}

class FitScene;

// One screen of the table and how to open it; `open` also names the control
// whose subtree keeps to a frame narrower than the window.
struct Screen {
    const char* name;
    std::function<void(FitScene&)> open;
};

// One window of the table: an app with its renderer, shared by the screens
// opened in it (the first drawing of the 3D rally is the slow part).
struct Window {
    explicit Window(glm::ivec2 size) {
        app = std::make_unique<engine::App>(
            engine::AppOptions{.width = size.x, .height = size.y, .vsync = false});
        if (!app->has_display()) {
            app.reset();
            return;
        }
        engine::Renderer::get().attach(*app);
        engine::Renderer::get().set_msaa_samples(1);
        canvas.attach(*app);
        // Laid out for the design window and scaled to this one, as in the game.
        engine::UiRoot::attach(*app).set_design_size(UiTheme::DESIGN_SIZE);
    }
    // The app goes first, as in the program.
    engine::CanvasRenderer canvas;
    std::unique_ptr<engine::App> app;
};

// One screen opened in a window with fresh services and its own user data folder.
class FitScene {
public:
    FitScene(engine::App& window_app, const std::string& name) : app(&window_app) {
        _home = fs::temp_directory_path() / ("tarku_fit_" + std::to_string(::getpid()) + "_" + name);
        fs::remove_all(_home);
        fs::create_directories(_home);
        ::setenv("XDG_DATA_HOME", _home.c_str(), 1);
        engine::Node* services = app->tree().services();
        net = services->make_child<Net>();
        net->persist_settings = false;
        settings = services->make_child<Settings>();
        shop = services->make_child<Shop>();
        passe = services->make_child<Passe>();
    }

    ~FitScene() {
        net->leave();
        settle();
        if (pause) app->tree().root()->remove_child(pause);
        app->tree().change_scene(std::make_unique<engine::Node>("Blank"));
        frames(1);
        engine::Node* services = app->tree().services();
        for (engine::Node* service : {static_cast<engine::Node*>(passe), static_cast<engine::Node*>(shop),
                                      static_cast<engine::Node*>(settings), static_cast<engine::Node*>(net)})
            services->remove_child(service);
        Court::setup(1);
        fs::remove_all(_home);
    }

    // --- opening screens ------------------------------------------------------------
    MainMenu* open_menu() {
        auto screen = std::make_unique<MainMenu>();
        screen->background_seed = 4;
        screen->update_url = "http://127.0.0.1:1/latest.json";
        screen->updater_supported = false;
        app->tree().change_scene(std::move(screen));
        frames(1);
        draw();
        menu = dynamic_cast<MainMenu*>(app->tree().current_scene());
        EXPECT_NE(menu, nullptr);
        settle();
        return menu;
    }
    void show(std::string_view page) {
        menu->show_page(page);
        settle();
    }
    PauseMenu* open_pause(bool chaos) {
        pause = app->tree().root()->make_child<PauseMenu>();
        frames(1);
        if (chaos) pause->enable_chaos();
        pause->open();
        frames(1);
        return pause;
    }
    void open_lobby() {
        net->player_name = "Dona";
        const int port = testing::free_room_port();
        ASSERT_GT(port, 0);
        ASSERT_EQ(net->host(port, false), "");
        _port = port;
        frames(4);
    }
    // Brings the open room to `size` a side and lets `names` join it over
    // loopback; each joiner takes the next free place, then the bench.
    void fill_room(int size, const std::vector<std::string>& names) {
        net->request_settings(size, 1);
        for (const std::string& name : names) {
            guests.push_back(std::make_unique<testing::ProtoClient>());
            testing::ProtoClient& guest = *guests.back();
            guest.connect(_port);
            ASSERT_TRUE(test_support::wait_until([&] { return guest.up(); }, [&] { frames(1); }));
            guest.hello(name);
        }
        const int everyone = int(names.size()) + 1;
        ASSERT_TRUE(test_support::wait_until(
            [&] { return LobbyRules::member_count(net->lobby()) == everyone; }, [&] { frames(1); }));
        frames(4);
    }

    // --- economy replies, fed as the clients apply them ---------------------------
    Json account(const Json& fields = Json::object()) const {
        Json r{{"moedas", 12500},           {"inventario", Json::array()},
               {"bonus_disponivel", true},  {"bonus_em", Shop::now()},
               {"anuncios_restantes", 5},   {"anuncios_em", Shop::now() + 3600},
               {"codigo", "ABC234"},        {"amigos", 2},
               {"pode_usar_convite", true}, {"agora", Shop::now()}};
        for (const auto& [k, v] : fields.items()) r[k] = v;
        return r;
    }
    void fill_shop(const Json& account_fields = Json::object()) {
        shop->items = {Catalog::item("outfit:robo"), Catalog::item("celebration:mortal"),
                       Catalog::item("glasses:coracao"), Catalog::item("hairStyle:afro"),
                       Catalog::item("headAcc:coroa")};
        shop->rotates_at = Shop::now() + 3 * 86400;
        shop->_apply_account(account(account_fields));
        shop->shop_changed.emit();
    }
    void fill_pass() {
        Json s = account({{"moedas", 640}});
        s = testing::season_state(s, Json::array({Json{{"id", "jogar"},
                                                       {"texto", "Jogue 3 partidas"},
                                                       {"meta", 3},
                                                       {"prog", 1},
                                                       {"xp", 100},
                                                       {"feita", false}},
                                                  Json{{"id", "vencer"},
                                                       {"texto", "Vença 1 partida"},
                                                       {"meta", 1},
                                                       {"prog", 1},
                                                       {"xp", 150},
                                                       {"feita", true}},
                                                  Json{{"id", "pontos"},
                                                       {"texto", "Faça 20 pontos de ataque"},
                                                       {"meta", 20},
                                                       {"prog", 7},
                                                       {"xp", 120},
                                                       {"feita", false}}}));
        passe->data = s;
        shop->_apply_account(s);
        passe->changed.emit();
    }

    // --- frames ----------------------------------------------------------------------
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            app->tree().frame(1.0 / 60.0);
            for (const auto& guest : guests) guest->rpc.poll();
        }
    }
    void layout() { engine::UiRoot::of(app->tree()).update_layout(); }
    // One frame through the renderer: the interface takes its viewport from it.
    void draw() { app->run_frame(1.0 / 60.0); }
    // Lets the economy's requests fail against the closed port, so that no
    // late reply changes a page after it was filled.
    void settle() {
        test_support::wait_until([this] { return shop->requests_in_flight() == 0; }, [this] { frames(1); });
        frames(2);
    }

    // --- the check ---------------------------------------------------------------------
    Rect2 viewport() const { return Rect2({0.0f, 0.0f}, engine::UiRoot::of(app->tree()).viewport_size()); }
    Rect2 inset(float x, float y) const { return viewport().grow_sides(-x, -y, -x, -y); }
    // Where the menu's column keeps to on the page shown: its left edge and
    // width, and its margin from the top and bottom of the viewport.
    Rect2 column_frame(float width) const {
        return Rect2({MainMenu::COLUMN_LEFT, MainMenu::COLUMN_MARGIN_Y},
                     {width, viewport().size.y - 2.0f * MainMenu::COLUMN_MARGIN_Y});
    }

    // Controls under `framed` keep to `frame`, every control to the window. A
    // clipping control is checked, its contents only as far as they show.
    void expect_fits() {
        engine::UiRoot& ui = engine::UiRoot::of(app->tree());
        ui.update_layout();
        for (Control* top : ui.top_controls()) _walk(top, nullptr);
    }

    engine::App* app = nullptr;
    Net* net = nullptr;
    Settings* settings = nullptr;
    Shop* shop = nullptr;
    Passe* passe = nullptr;
    MainMenu* menu = nullptr;
    PauseMenu* pause = nullptr;
    // Controls whose subtree keeps to a frame inside the window.
    std::vector<std::pair<Control*, Rect2>> framed;
    // Other members of the room, kept connected while the screen is checked.
    std::vector<std::unique_ptr<testing::ProtoClient>> guests;

private:
    void _walk(Control* c, const Rect2* frame) {
        if (!c->is_visible_in_tree()) return;
        for (const auto& [root, rect] : framed)
            if (c == root) frame = &rect;
        const Rect2 r = c->global_rect();
        if (!r.empty()) {
            EXPECT_TRUE(inside(r, viewport()))
                << path_of(c) << " at " << describe(r) << " leaves the window " << describe(viewport());
            if (frame) {
                EXPECT_TRUE(inside(r, *frame))
                    << path_of(c) << " at " << describe(r) << " leaves its frame " << describe(*frame);
            }
        }
        if (c->clip_contents() || dynamic_cast<engine::ScrollContainer*>(c)) return;
        // The banner keeps its place in the column; its icon bounces above it
        // and its title's line box reaches past it by design.
        if (menu && c == menu->banner()) return;
        for (const auto& child : c->children())
            if (auto* kid = dynamic_cast<Control*>(child.get())) _walk(kid, frame);
    }

    fs::path _home;
    int _port = 0;
};

// --- the screens ------------------------------------------------------------------------

// A menu page in the column at `width`, brought up by `prepare` once the menu is built.
Screen menu_page(const char* name, float width, std::function<void(FitScene&)> prepare) {
    return {name, [width, prepare](FitScene& s) {
                s.open_menu();
                if (!s.menu) return;
                prepare(s);
                // The card and the error box keep to the column; the banner
                // keeps to its top and bottom margins and may reach past its
                // right edge, over the rally.
                const Rect2 column = s.column_frame(width);
                Rect2 band = column;
                band.size.x = s.viewport().end().x - band.position.x;
                Control* card = s.menu->page(s.menu->current_page())->parent_control()->parent_control();
                s.framed.emplace_back(s.menu->banner(), band);
                s.framed.emplace_back(s.menu->tagline(), band);
                s.framed.emplace_back(card, column);
                s.framed.emplace_back(s.menu->error_box(), column);
            }};
}

// The lobby, its content clear of the window's edges by its own margins.
void frame_lobby(FitScene& s, const std::function<void(FitScene&)>& prepare) {
    s.open_lobby();
    if (::testing::Test::HasFatalFailure()) return;
    if (prepare) prepare(s);
    if (::testing::Test::HasFatalFailure()) return;
    Control* root = engine::UiRoot::of(s.app->tree()).top_controls().front();
    auto* margin = dynamic_cast<Control*>(root->get_node("Margin"));
    ASSERT_NE(margin, nullptr);
    for (const auto& child : margin->children())
        if (auto* content = dynamic_cast<Control*>(child.get()))
            s.framed.emplace_back(content, s.inset(LOBBY_MARGIN_X, LOBBY_MARGIN_Y));
}

// Everyone the room takes besides its host "Dona", names as long as the room allows.
const std::vector<std::string> JOINERS{
    "Bia",   "Caio Henrique Sá", "Duda", "Edu", "Fernanda Lima Sá", "Gui",   "Helô",
    "Iara",  "João Pedro",       "Kauã", "Lu",  "Mari Albuquerque", "Nando", "Olga",
    "Pipoca"};

// A full room at `size` a side: both teams full, the rest on the bench.
Screen lobby_full_room(const char* name, int size) {
    return {name, [size](FitScene& s) {
                frame_lobby(s, [size](FitScene& room) {
                    room.fill_room(size, JOINERS);
                    EXPECT_EQ(room.net->members_of(0).size(), size_t(size));
                    EXPECT_EQ(room.net->members_of(1).size(), size_t(size));
                    EXPECT_EQ(LobbyRules::member_count(room.net->lobby()), Net::MAX_MEMBERS);
                });
            }};
}

// The pause overlay's card, clear of the window's top and bottom by the column's margin.
void frame_pause_card(FitScene& s) {
    Control* card = s.pause->main_page()->parent_control()->parent_control();
    s.framed.emplace_back(card, s.inset(0.0f, OVERLAY_MARGIN));
}

Screen menu_page(const char* name, float width, std::string_view key) {
    return menu_page(name, width, [key](FitScene& s) { s.show(key); });
}

const std::string TIME_OUT = "Não foi possível conectar em 203.0.113.7:7777 (tempo esgotado).";

const std::vector<Screen>& screens() {
    static const std::vector<Screen> all{
        menu_page("home", MainMenu::MENU_WIDTH, "home"),
        menu_page("home_error", MainMenu::MENU_WIDTH,
                  [](FitScene& s) { s.menu->show_error(std::string(Net::MSG_LOST)); }),
        menu_page("cpu_normal", MainMenu::MENU_WIDTH, "cpu"),
        menu_page("cpu_chaos", MainMenu::MENU_WIDTH,
                  [](FitScene& s) {
                      s.show("cpu");
                      dynamic_cast<engine::Button*>(s.menu->cpu_page()->mode_row()->child(Net::MODE_CHAOS))
                          ->press();
                  }),
        menu_page(
            "cpu_king", MainMenu::MENU_WIDTH,
            [](FitScene& s) {
                s.show("cpu");
                dynamic_cast<engine::Button*>(s.menu->cpu_page()->mode_row()->child(Net::MODE_KING))->press();
            }),
        menu_page("online", MainMenu::ONLINE_WIDTH, "online"),
        // A join that ran out of time comes back to the room list with its reason.
        menu_page("online_time_out", MainMenu::ONLINE_WIDTH, [](FitScene& s) { s.net->leave(TIME_OUT); }),
        menu_page("custom", MainMenu::MENU_WIDTH, "custom"),
        menu_page("custom_join_error", MainMenu::MENU_WIDTH,
                  [](FitScene& s) {
                      s.show("custom");
                      s.menu->show_error("Não foi possível conectar em abc.");
                  }),
        menu_page("custom_port_error", MainMenu::MENU_WIDTH,
                  [](FitScene& s) {
                      s.show("custom");
                      s.menu->show_error("Não foi possível abrir a porta 7777 (ela já está em uso?).");
                  }),
        menu_page("password_refused", MainMenu::MENU_WIDTH,
                  [](FitScene& s) { s.net->leave(std::string(Net::MSG_WRONG_PASSWORD)); }),
        menu_page("connecting", MainMenu::MENU_WIDTH, "connecting"),
        menu_page("settings", MainMenu::SETTINGS_WIDTH, "settings"),
        menu_page("locker", MainMenu::MENU_WIDTH, "locker"),
        // An open category with a locked pass option: the note runs to three lines.
        menu_page("locker_lock_note", MainMenu::MENU_WIDTH,
                  [](FitScene& s) {
                      s.show("locker");
                      s.fill_shop();
                      auto* locker = dynamic_cast<LockerPanel*>(s.menu->page("locker"));
                      locker->open_category(0);
                      locker->chip("outfit", "robo")->press();
                      s.frames(2);
                      s.layout();
                      EXPECT_GE(locker->lock_text()->line_count(), 3) << locker->lock_text()->text();
                  }),
        menu_page("shop_loading", MainMenu::SHOP_WIDTH, "shop"),
        menu_page("shop_items", MainMenu::SHOP_WIDTH,
                  [](FitScene& s) {
                      s.show("shop");
                      s.fill_shop();
                      s.frames(40);
                  }),
        // Once the bonus is taken its button counts down to the next one.
        menu_page("shop_bonus_taken", MainMenu::SHOP_WIDTH,
                  [](FitScene& s) {
                      s.show("shop");
                      s.fill_shop(
                          {{"bonus_disponivel", false}, {"bonus_em", Shop::now() + 7 * 3600 + 48 * 60 + 30}});
                      s.frames(40);
                  }),
        menu_page("earn", MainMenu::SHOP_WIDTH,
                  [](FitScene& s) {
                      s.show("shop");
                      s.fill_shop();
                      dynamic_cast<ShopPanel*>(s.menu->page("shop"))->toggle_earn();
                      s.frames(2);
                  }),
        menu_page("pass_loading", MainMenu::SHOP_WIDTH, "pass"),
        menu_page("pass", MainMenu::SHOP_WIDTH,
                  [](FitScene& s) {
                      s.show("pass");
                      s.fill_pass();
                      s.frames(4);
                  }),
        menu_page("chaos_rules", MainMenu::CHAOS_WIDTH, "chaos"),
        // As a room opens: the leader alone, 2 a side.
        {"lobby", [](FitScene& s) { frame_lobby(s, {}); }},
        // Full rooms: at 6 a side the team cards are at their tallest, at 3
        // a side (the largest without the compact rows) ten wait on the bench.
        lobby_full_room("lobby_6x6_full", LobbyRules::MAX_TEAM_SIZE),
        lobby_full_room("lobby_3x3_full", 3),
        {"pause",
         [](FitScene& s) {
             s.open_pause(false);
             frame_pause_card(s);
         }},
        {"pause_settings",
         [](FitScene& s) {
             s.open_pause(false);
             s.pause->main_page()->hide();
             s.pause->settings_page()->show();
             s.pause->settings_page()->focus();
             frame_pause_card(s);
         }},
        {"pause_chaos_rules",
         [](FitScene& s) {
             s.open_pause(true);
             s.pause->chaos_button()->press();
             frame_pause_card(s);
         }},
    };
    return all;
}

TEST(ScreenFit, EveryControlInsideTheWindowAndItsMargins) {
    test_support::keep_gl_driver_loaded();
    Net::set_vps_host("127.0.0.1");
    engine::CommandLine::set(std::vector<std::string>{"--shop-url=http://127.0.0.1:9"});
    const char* old_home = std::getenv("XDG_DATA_HOME");
    const std::string saved_home = old_home ? old_home : "";
    fs::create_directories("fit_pictures");
    for (glm::ivec2 size : WINDOWS) {
        Window window(size);
        if (!window.app) GTEST_SKIP() << "no GL display on this machine";
        for (const Screen& screen : screens()) {
            const std::string name =
                std::string(screen.name) + "_" + std::to_string(size.x) + "x" + std::to_string(size.y);
            SCOPED_TRACE(name);
            FitScene scene(*window.app, name);
            screen.open(scene);
            if (::testing::Test::HasFatalFailure()) return;
            ASSERT_FALSE(scene.framed.empty()) << "the screen names what keeps to its frame";
            // Past the page's fade-in and the cards' pop-in.
            scene.frames(30);
            scene.draw();
            // The picture of the frame that is checked, for a human look.
            engine::Renderer::get().request_screenshot("fit_pictures/" + name + ".png");
            scene.draw();
            scene.expect_fits();
        }
    }
    engine::CommandLine::set(std::vector<std::string>{});
    if (old_home)
        ::setenv("XDG_DATA_HOME", saved_home.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace tarku
