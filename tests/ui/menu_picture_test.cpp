// The menu as the program shows it, drawn offscreen: the home page over the
// demo rally, the pause overlay over a court and the "Controles" tab during
// a capture. Checks a few facts (the column's card, the rally's court behind
// it) and writes the pictures to menu_pictures/ under the build folder for a
// human look; never an exact image.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/app.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/canvas_renderer.hpp"
#include "engine/render/renderer.hpp"
#include "engine/resource/image.hpp"
#include "engine/ui/ui_root.hpp"
#include "src/game/match/court.hpp"
#include "src/net/net.hpp"
#include "src/settings/settings.hpp"
#include "src/shop/client/passe.hpp"
#include "src/shop/client/shop.hpp"
#include "src/shop/pass_catalog.hpp"
#include "src/ui/locker_preview.hpp"
#include "src/ui/main_menu.hpp"
#include "src/ui/menu_background.hpp"
#include "src/ui/menu_icon.hpp"
#include "src/ui/pause_menu.hpp"
#include "src/ui/settings_panel.hpp"
#include "tests/support/gl_driver.hpp"

namespace tarku {
namespace {

using Json = nlohmann::ordered_json;

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;

class MenuPicture : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::keep_gl_driver_loaded();
        _home = std::filesystem::temp_directory_path() / ("tarku_menu_picture_" + std::to_string(::getpid()));
        std::filesystem::create_directories(_home);
        ::setenv("XDG_DATA_HOME", _home.c_str(), 1);
        Net::set_vps_host("127.0.0.1");
        _app = std::make_unique<engine::App>(engine::AppOptions{.width = WIDTH, .height = HEIGHT, .vsync = false});
        if (!_app->has_display()) GTEST_SKIP() << "no GL display on this machine";
        engine::Renderer::get().attach(*_app);
        engine::Renderer::get().set_msaa_samples(1);
        _canvas.attach(*_app);
        engine::UiRoot::attach(*_app);
        engine::Node* services = _app->tree().services();
        _net = services->make_child<Net>();
        _net->persist_settings = false;
        services->make_child<Settings>();
        services->make_child<Shop>()->api_url = "http://127.0.0.1:9";  // refused at once
        services->make_child<Passe>();
    }

    void TearDown() override {
        _app.reset();
        Court::setup(1);
        std::filesystem::remove_all(_home);
    }

    // Runs `frames` frames, then writes the next one (3D and interface) and reads it back.
    std::shared_ptr<engine::Image> shoot(const std::string& name, int frames) {
        for (int i = 0; i < frames; ++i) _app->run_frame(1.0 / 60.0);
        std::filesystem::create_directories("menu_pictures");
        const std::string path = "menu_pictures/" + name + ".png";
        std::string error = "not written";
        engine::Renderer::get().screenshot_done.connect_once(
            &_owner, [&error](const std::string&, const std::string& e) { error = e; });
        engine::Renderer::get().request_screenshot(path);
        _app->run_frame(1.0 / 60.0);
        EXPECT_EQ(error, "");
        std::string read_error;
        auto picture = MenuIcon::read_picture(path, read_error);
        EXPECT_NE(picture, nullptr) << read_error;
        return picture;
    }

    std::unique_ptr<engine::App> _app;
    engine::CanvasRenderer _canvas;
    Net* _net = nullptr;
    engine::Object _owner;
    std::filesystem::path _home;
};

TEST_F(MenuPicture, HomePageOverTheDemoRally) {
    auto menu = std::make_unique<MainMenu>();
    menu->background_seed = 4;
    menu->update_url = "http://127.0.0.1:1/latest.json";
    _app->tree().change_scene(std::move(menu));
    auto picture = shoot("menu_home", 90);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->width(), WIDTH);
    auto* shown = dynamic_cast<MainMenu*>(_app->tree().current_scene());
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->built());
    // The page card is pale paper; the right half shows the lit 3D rally, not a flat clear colour.
    engine::Control* card = shown->page("home")->parent_control()->parent_control();
    glm::vec2 inside = card->global_position() + glm::vec2(8.0f, card->size().y * 0.5f);
    glm::u8vec4 paper = picture->get_pixel(int(inside.x), int(inside.y));
    EXPECT_GT(int(paper.x) + int(paper.y) + int(paper.z), 3 * 200) << "card at " << inside.x << "," << inside.y;
    glm::u8vec4 a = picture->get_pixel(WIDTH * 3 / 4, HEIGHT / 2);
    glm::u8vec4 b = picture->get_pixel(WIDTH * 3 / 4, HEIGHT / 5);
    EXPECT_NE(a, b);
    EXPECT_TRUE(engine::Renderer::get().errors().empty());
}

TEST_F(MenuPicture, PauseOverlayAndTheControlsTabDuringACapture) {
    auto screen = std::make_unique<engine::Node>("Match");
    auto background = std::make_unique<MenuBackground>();
    background->seed = 4;
    screen->add_child(std::move(background));
    PauseMenu* pause = screen->make_child<PauseMenu>();
    _app->tree().change_scene(std::move(screen));
    _app->run_frame(1.0 / 60.0);
    pause->open();
    ASSERT_NE(shoot("pause_overlay", 10), nullptr);
    pause->main_page()->hide();
    pause->settings_page()->show();
    pause->settings_page()->focus();
    pause->settings_page()->show_tab(1);
    pause->settings_page()->start_capture("p1_jump", 0);
    ASSERT_NE(shoot("settings_capture", 5), nullptr);
    EXPECT_TRUE(pause->settings_page()->capturing());
    EXPECT_TRUE(engine::Renderer::get().errors().empty());
}

// Every page of the menu in its real frame: column width, banner, the preview
// beside the dressing pages. The pictures are for a human look; the checks
// catch a page drawn outside its column or a preview left on the wrong pages.
TEST_F(MenuPicture, EveryPageInTheMenuFrame) {
    auto menu = std::make_unique<MainMenu>();
    menu->background_seed = 4;
    menu->update_url = "http://127.0.0.1:1/latest.json";
    _app->tree().change_scene(std::move(menu));
    _app->run_frame(1.0 / 60.0);
    auto* shown = dynamic_cast<MainMenu*>(_app->tree().current_scene());
    ASSERT_NE(shown, nullptr);
    // A season in progress: the pass page at its fullest.
    Passe* passe = Passe::of(shown);
    Json s{{"moedas", 640}, {"inventario", Json::array()}, {"agora", Shop::now()}, {"temporada", 1},
           {"nome", "Campeões"}, {"fim", Shop::now() + 12 * 86400}, {"xp", 6 * PassCatalog::LEVEL_XP + 420},
           {"nivel", 6}, {"xp_nivel", PassCatalog::LEVEL_XP}, {"niveis", PassCatalog::LEVELS},
           {"premium", false}, {"preco_premium", PassCatalog::PREMIUM_PRICE}};
    Json tracks = Json::object();
    for (std::string_view t : PassCatalog::TRACKS) {
        Json list = Json::array();
        for (const Json& r : PassCatalog::track(1, t)) list.push_back(PassCatalog::describe(r));
        tracks[std::string(t)] = list;
    }
    s["trilhas"] = tracks;
    Json missions = Json::array();
    for (int i = 0; i < 3; ++i)
        missions.push_back(Json{{"id", "m" + std::to_string(i)}, {"texto", "Faça 20 pontos de ataque"}, {"meta", 20},
                                {"prog", 7 * i}, {"xp", 100 + 50 * i}, {"feita", i == 2}});
    s["diarias"] = missions;
    s["diarias_em"] = Shop::now() + 3725;
    passe->data = s;
    passe->changed.emit();
    for (std::string_view key : {"settings", "locker", "shop", "pass"}) {
        shown->show_page(key);
        ASSERT_NE(shoot("menu_" + std::string(key), 12), nullptr) << key;
        engine::Rect2 column = shown->column()->global_rect();
        engine::Rect2 card = shown->page(key)->parent_control()->parent_control()->global_rect();
        EXPECT_LE(card.end().x, column.end().x + 1.0f) << key << " overflows its column";
        EXPECT_LE(card.end().y, float(HEIGHT)) << key << " runs off the screen";
        const bool dressing = key == "locker" || key == "shop" || key == "pass";
        EXPECT_EQ(shown->preview()->is_visible_in_tree(), dressing) << key;
        if (dressing) {
            EXPECT_GE(shown->preview()->global_rect().position.x, column.end().x - 1.0f)
                << key << ": the preview covers the page";
            auto* caption = dynamic_cast<engine::Control*>(shown->preview()->get_node("Caption"));
            auto* poses = dynamic_cast<engine::Control*>(shown->preview()->get_node("PoseBar"));
            ASSERT_TRUE(caption && poses);
            EXPECT_GE(caption->global_rect().position.y, poses->global_rect().end().y)
                << key << ": the drag hint lies over the pose buttons";
        }
    }
    // The longest settings views: the key binds and the command list.
    shown->show_page("settings");
    shown->settings_panel()->show_tab(1);
    ASSERT_NE(shoot("menu_settings_controls", 12), nullptr);
    EXPECT_LE(shown->page("settings")->parent_control()->parent_control()->global_rect().end().y, float(HEIGHT));
    shown->settings_panel()->open_commands();
    ASSERT_NE(shoot("menu_settings_commands", 2), nullptr);
    EXPECT_LE(shown->page("settings")->parent_control()->parent_control()->global_rect().end().y, float(HEIGHT));
    EXPECT_TRUE(engine::Renderer::get().errors().empty());
}

}  // namespace
}  // namespace tarku
