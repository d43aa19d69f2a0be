// A Chaos match screen drawn offscreen from the local player's camera: the ki
// panel full, powers running, an announcement, and the red team's brick wall
// up on the net. Checks facts about the picture, never an exact image; the
// picture goes to render_pictures/ under the build folder for a human look.
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/canvas_renderer.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/ui_root.hpp"
#include "src/game/chaos/chaos_play.hpp"
#include "src/game/cpu/cpu_brain.hpp"
#include "src/game/match/court.hpp"
#include "src/game/match/game.hpp"
#include "src/game/presentation/hud.hpp"

namespace tarku {
namespace {

using Json = nlohmann::ordered_json;

constexpr int WIDTH = 960;
constexpr int HEIGHT = 540;

// Pixels in the box whose colour passes `keep`.
template <class F>
int count_pixels(const engine::Image& picture, int x0, int y0, int x1, int y1, F keep) {
    int n = 0;
    for (int y = y0; y < y1; y += 2)
        for (int x = x0; x < x1; x += 2) n += keep(picture.get_pixel(x, y)) ? 1 : 0;
    return n;
}

TEST(ChaosPlayPicture, AMatchWithTheHudAndAWallUp) {
    auto app = std::make_unique<engine::App>(engine::AppOptions{.width = WIDTH, .height = HEIGHT, .vsync = false});
    if (!app->has_display()) GTEST_SKIP() << "no GL display on this machine";
    engine::Renderer::get().attach(*app);
    engine::Renderer::get().set_msaa_samples(1);
    engine::CanvasRenderer canvas;
    canvas.attach(*app);
    engine::Object owner;
    engine::Image picture;
    engine::Renderer::get().overlay.connect(
        &owner, [&] { picture = engine::Renderer::get().capture_framebuffer(app->drawable_size()); });
    engine::UiRoot::of(app->tree()).set_viewport_size({float(WIDTH), float(HEIGHT)});

    auto screen = std::make_unique<Game>();
    screen->team_size = 2;
    screen->game_mode = Game::CHAOS;
    screen->seed = 5;
    // No intro or sounds; the match is still drawn.
    screen->force_headless = true;
    Game* game = app->tree().root()->add_child(std::move(screen));
    ASSERT_NE(game->chaos, nullptr);
    game->_cpus.clear();  // everybody stands still for the picture
    ChaosPlay& chaos = *game->chaos;
    chaos.chaos.activate(2, 1, Chaos::WALL);
    chaos.chaos.activate(0, 0, Chaos::GIANT);
    chaos.chaos.activate(1, 0, Chaos::SOAP);
    chaos.chaos.ki = {100, 40, 70, 20};
    chaos._send_state(Json::array());
    chaos._emit("power", Json::array({1, int(Chaos::SOAP)}));

    for (int i = 0; i < 50; ++i) app->run_frame(1.0 / 60.0);
    std::filesystem::create_directories("render_pictures");
    EXPECT_EQ(picture.save_png("render_pictures/chaos_match.png"), "");
    EXPECT_TRUE(engine::Renderer::get().errors().empty());
    const engine::Image chase = picture;
    // The TV camera shows both halves: the soap under the red team.
    game->_set_chase_view(false);
    for (int i = 0; i < 5; ++i) app->run_frame(1.0 / 60.0);
    EXPECT_EQ(picture.save_png("render_pictures/chaos_match_tv.png"), "");
    picture = chase;

    // The ki bar's full fill, bottom left.
    const int orange = count_pixels(picture, 10, HEIGHT / 2, 360, HEIGHT - 4, [](glm::u8vec4 p) {
        return p.x > 230 && p.y > 80 && p.y < 140 && p.z < 40;
    });
    EXPECT_GT(orange, 20);
    // On this small screen the match HUD's lines span the whole width; the ki
    // panel and the list of running powers stay off every one of them.
    ASSERT_NE(game->hud, nullptr);
    for (const char* line : {"Info", "Message", "Hint", "Help", "Version"}) {
        const auto* label = dynamic_cast<const engine::Control*>(game->hud->find_child(line, true));
        ASSERT_NE(label, nullptr) << line;
        for (const engine::Control* mine : {chaos.hud->panel(), chaos.hud->effects_list()}) {
            EXPECT_TRUE(mine->global_rect().intersection(label->global_rect()).empty())
                << mine->name() << " lies on the HUD's " << line << " line";
        }
    }
    // Bricks in the middle of the picture: red-brown, darker than the tape.
    const int bricks = count_pixels(picture, WIDTH / 4, HEIGHT / 8, 3 * WIDTH / 4, 3 * HEIGHT / 4, [](glm::u8vec4 p) {
        return p.x > 90 && p.x > p.y * 1.6f && p.y > p.z && p.z < 90;
    });
    EXPECT_GT(bricks, 200);

    app->tree().root()->remove_child(game);
    app.reset();
    Court::setup(1);
}

}  // namespace
}  // namespace tarku
