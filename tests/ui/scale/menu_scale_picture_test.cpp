// The menu in windows of other sizes than its 1280 x 720 design, drawn
// offscreen as the program draws it: laid out for the design size and scaled
// to the window, so every control lies inside the window, clicks land on
// what the player sees, and the dressing room's 3D view is rendered at the
// pixels its box covers. At 1280 x 720 the scaled interface is the unscaled
// one, pixel for pixel. Pictures go to scale_pictures/ for a human look.
// A program of its own: the scaled glyph sizes it adds to the process-wide
// atlas would change the draw-call counts other picture tests measure.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/app.hpp"
#include "engine/input/input.hpp"
#include "engine/render/canvas_renderer.hpp"
#include "engine/resource/image.hpp"
#include "engine/scene/sub_viewport.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/ui_root.hpp"
#include "src/game/match/court.hpp"
#include "src/net/net.hpp"
#include "src/settings/settings.hpp"
#include "src/shop/client/passe.hpp"
#include "src/shop/client/shop.hpp"
#include "src/ui/locker_preview.hpp"
#include "src/ui/main_menu.hpp"
#include "src/ui/ui_theme.hpp"
#include "tests/support/canvas_picture.hpp"
#include "tests/support/gl_driver.hpp"

namespace tarku {
namespace {

// The program's window, its interface only (no 3D behind the menu, so two
// pictures of the same state are the same picture), with the menu on.
class MenuWindow {
public:
    MenuWindow(glm::ivec2 size, bool scaled) {
        test_support::keep_gl_driver_loaded();
        app = std::make_unique<engine::App>(engine::AppOptions{.width = size.x, .height = size.y, .vsync = false});
        if (!app->has_display()) {
            app.reset();
            return;
        }
        app->set_clear_color({0.16f, 0.3f, 0.55f, 1.0f});
        app->draw = [this] {
            canvas.draw(app->tree(), glm::vec2(app->window_size()), app->drawable_size());
            picture = testing::read_back(app->drawable_size());
        };
        ui = &engine::UiRoot::attach(*app);
        if (scaled) ui->set_design_size(UiTheme::DESIGN_SIZE);
        engine::Node* services = app->tree().services();
        services->make_child<Net>()->persist_settings = false;
        services->make_child<Settings>();
        services->make_child<Shop>()->api_url = "http://127.0.0.1:9";  // refused at once
        services->make_child<Passe>();
        auto built = std::make_unique<MainMenu>();
        built->background_seed = 4;
        built->update_url = "http://127.0.0.1:1/latest.json";
        menu = built.get();
        app->tree().change_scene(std::move(built));
    }
    ~MenuWindow() {
        app.reset();
        Court::setup(1);
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) app->run_frame(1.0 / 60.0);
    }
    // A click where the player's pointer is, in window pixels, through the input layer.
    void click_window(glm::vec2 at) {
        engine::Input& input = engine::Input::get();
        input.parse_event(engine::InputEvent::mouse_motion(at, glm::vec2(0.0f)));
        input.parse_event(engine::InputEvent::mouse_button_event(engine::MOUSE_LEFT, true, at));
        input.parse_event(engine::InputEvent::mouse_button_event(engine::MOUSE_LEFT, false, at));
    }
    std::string save(const std::string& name) {
        std::filesystem::create_directories("scale_pictures");
        return picture.save_png("scale_pictures/" + name + ".png");
    }

    std::unique_ptr<engine::App> app;
    engine::CanvasRenderer canvas;
    engine::UiRoot* ui = nullptr;
    MainMenu* menu = nullptr;
    engine::Image picture;
};

// Every visible button of the control's tree, depth first.
void visible_buttons(engine::Node* node, std::vector<engine::Button*>& out) {
    auto* control = dynamic_cast<engine::Control*>(node);
    if (control && !control->is_visible_in_tree()) return;
    if (auto* b = dynamic_cast<engine::Button*>(node)) out.push_back(b);
    for (const auto& child : node->children()) visible_buttons(child.get(), out);
}

class MenuScale : public ::testing::Test {
protected:
    void SetUp() override {
        _home = std::filesystem::temp_directory_path() / ("tarku_menu_scale_" + std::to_string(::getpid()));
        std::filesystem::create_directories(_home);
        ::setenv("XDG_DATA_HOME", _home.c_str(), 1);
        Net::set_vps_host("127.0.0.1");
        engine::Input::get().release_all();
    }
    void TearDown() override {
        engine::Input::get().release_all();
        std::filesystem::remove_all(_home);
    }
    std::filesystem::path _home;
};

struct WindowCase {
    const char* name;
    glm::ivec2 size;
};

// Where the window is smaller, taller or larger than the design, the home
// page and the dressing room still lie wholly inside it and take clicks
// where they are drawn.
TEST_F(MenuScale, HomeAndDressingRoomFitTheWindow) {
    const WindowCase cases[] = {{"small_960x540", {960, 540}}, {"square_4x3_800x600", {800, 600}}};
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        MenuWindow window(c.size, true);
        if (!window.app) GTEST_SKIP() << "no GL display on this machine";
        window.run(12);
        ASSERT_TRUE(window.menu->built());
        ASSERT_EQ(window.picture.width(), c.size.x);
        EXPECT_EQ(window.save("menu_home_" + std::string(c.name)), "");
        const float scale = window.ui->content_scale();
        EXPECT_LT(scale, 1.0f);
        const glm::vec2 window_size(c.size);

        std::vector<engine::Button*> buttons;
        visible_buttons(window.menu, buttons);
        ASSERT_GE(buttons.size(), 5u);
        for (engine::Button* b : buttons) {
            const engine::Rect2 on_window(b->global_rect().position * scale, b->global_rect().size * scale);
            EXPECT_GE(on_window.position.x, 0.0f) << b->text();
            EXPECT_GE(on_window.position.y, 0.0f) << b->text();
            EXPECT_LE(on_window.end().x, window_size.x + 0.5f) << b->text();
            EXPECT_LE(on_window.end().y, window_size.y + 0.5f) << b->text();
        }
        // The home page's paper card is drawn where the layout put it, scaled.
        engine::Control* card = window.menu->page("home")->parent_control()->parent_control();
        const glm::vec2 inside = (card->global_position() + glm::vec2(8.0f, card->size().y * 0.5f)) * scale;
        const glm::u8vec4 paper = window.picture.get_pixel(int(inside.x), int(inside.y));
        EXPECT_GT(int(paper.x) + int(paper.y) + int(paper.z), 3 * 200) << "card at " << inside.x << "," << inside.y;

        // "Vestiário", clicked where it shows on the window, opens the dressing room.
        engine::Button* locker = nullptr;
        for (engine::Button* b : buttons)
            if (b->text() == "Vestiário") locker = b;
        ASSERT_NE(locker, nullptr);
        window.click_window(locker->global_rect().center() * scale);
        window.run(12);
        EXPECT_EQ(window.menu->current_page(), "locker");
        EXPECT_EQ(window.save("menu_locker_" + std::string(c.name)), "");
        LockerPreview* preview = window.menu->preview();
        ASSERT_TRUE(preview->is_visible_in_tree());
        const glm::vec2 box = preview->size() * window.ui->pixel_scale();
        EXPECT_NEAR(float(preview->viewport()->size().x), box.x, 1.0f);
        EXPECT_NEAR(float(preview->viewport()->size().y), box.y, 1.0f);
        EXPECT_LE((preview->global_rect().end().x) * scale, window_size.x + 0.5f);
        EXPECT_LE((preview->global_rect().end().y) * scale, window_size.y + 0.5f);
    }
}

// At the design size the scaled interface is exactly the old one.
TEST_F(MenuScale, DesignSizeWindowIsUnchangedPixelForPixel) {
    engine::Image pictures[2];
    for (int scaled = 0; scaled < 2; ++scaled) {
        MenuWindow window({1280, 720}, scaled == 1);
        if (!window.app) GTEST_SKIP() << "no GL display on this machine";
        window.run(12);
        EXPECT_EQ(window.ui->content_scale(), 1.0f);
        pictures[scaled] = window.picture;
    }
    ASSERT_EQ(pictures[0].width(), 1280);
    ASSERT_EQ(pictures[1].width(), 1280);
    int differing = 0;
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x) differing += pictures[0].get_pixel(x, y) != pictures[1].get_pixel(x, y);
    EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace tarku
