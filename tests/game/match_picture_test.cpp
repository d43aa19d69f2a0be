// Whole match screens drawn offscreen: a real offline match in the gym and on
// the beach, seen through the wide, the follow and the TV view with the HUD,
// the guides, the particles and the boards; the intro over the venue and the
// statistics card at the end. Each picture is checked for a few facts, never
// exact images, and saved under render_pictures/ for a human look.
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/input/input.hpp"
#include "engine/render/canvas_renderer.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/camera_3d.hpp"
#include "engine/ui/ui_root.hpp"
#include "src/ball/ball.hpp"
#include "src/game/chase_camera.hpp"
#include "src/game/court.hpp"
#include "src/game/court_builder.hpp"
#include "src/game/game.hpp"
#include "src/game/hud.hpp"
#include "src/game/intro.hpp"
#include "src/game/particles.hpp"
#include "src/game/play_guides.hpp"
#include "src/game/scoreboard.hpp"
#include "src/game/stats_panel.hpp"
#include "src/ui/settings.hpp"
#include "tests/game/rendered_match_fixture.hpp"

namespace tarku {
namespace {

constexpr int WIDTH = 960;
constexpr int HEIGHT = 540;

class MatchPicture : public RenderedMatch {
protected:
    MatchPicture() : RenderedMatch(WIDTH, HEIGHT, "match_picture") {}

    // An offline match against the CPU, with every presentation piece of the screen.
    void start_match(int arena, int size) {
        auto screen = std::make_unique<Game>();
        screen->team_size = size;
        screen->arena = arena;
        screen->seed = 11;
        start(std::move(screen));
        ASSERT_NE(game->local_player, nullptr);
        game->_set_difficulty(game->difficulty);
    }
    void skip_intro() {
        if (game->_intro) game->_intro->skip();
        run(1);
    }

    // The local player serves when it is his turn, with a short press.
    void serve_if_mine() {
        if (!game->local_serving()) return;
        engine::Input::get().action_press("p1_action", 1.0f);
        for (int i = 0; i < 4; ++i) _app->run_frame(FRAME);
        engine::Input::get().action_release("p1_action");
    }

    const engine::Image& shot(const std::string& name) {
        save_shot(name);
        EXPECT_TRUE(renderer().errors().empty()) << renderer().errors().front();
        return _picture;
    }

    int brightness(int x, int y) const {
        const glm::u8vec4 p = _picture.get_pixel(x, y);
        return int(p.x) + int(p.y) + int(p.z);
    }

    // Pixels of the region [x0, x1) x [y0, y1) that pass `test`.
    template <class Test>
    int count_in(int x0, int y0, int x1, int y1, Test test) const {
        int found = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (test(_picture.get_pixel(x, y))) ++found;
        return found;
    }

    // The score pill's paper in the middle of the top bar.
    int pill_pixels() const {
        return count_in(WIDTH / 2 - 60, 14, WIDTH / 2 + 60, 62,
                        [](glm::u8vec4 p) { return p.x > 235 && p.y > 230 && p.z > 210; });
    }

};

TEST_F(MatchPicture, GymRallyInEachView) {
    start_match(Court::GYM, 3);
    skip_intro();
    ASSERT_TRUE(run_until([&] { return game->phase == Game::SERVING; }, 120));
    run(40);  // the serve's delay
    serve_if_mine();
    ASSERT_TRUE(run_until([&] { return game->phase == Game::RALLY && game->ball->is_flying(); }, 900));
    run_until([&] { return game->ball->time_to_land() < 0.6f; }, 120);

    struct View {
        const char* name;
        bool chase;
        bool proto;
    };
    const View views[] = {{"wide", true, true}, {"follow", true, false}, {"tv", false, true}};
    for (const View& v : views) {
        SCOPED_TRACE(v.name);
        game->proto_view = v.proto;
        game->_set_chase_view(v.chase);
        run(3);
        shot(std::string("match_gym_") + v.name);
        ASSERT_EQ(_picture.width(), WIDTH);
        EXPECT_GT(pill_pixels(), 1500) << "score pill";
        // The court fills the lower middle of the screen, not a void.
        EXPECT_GT(brightness(WIDTH / 2, HEIGHT * 2 / 3), 120);
    }
}

TEST_F(MatchPicture, BeachServeWithTheHint) {
    start_match(Court::BEACH, 2);
    skip_intro();
    ASSERT_TRUE(run_until([&] { return game->phase == Game::SERVING; }, 120));
    // Until the local player serves, the beach's own serve waits.
    run_until([&] { return game->local_serving() || game->phase == Game::RALLY; }, 900);
    shot("match_beach_wide");
    EXPECT_GT(pill_pixels(), 1500);
    // Sand, warm and light, inside the court's lines.
    const int sand = count_in(WIDTH / 2 - 80, HEIGHT / 2 + 20, WIDTH / 2 + 80, HEIGHT / 2 + 100,
                              [](glm::u8vec4 p) { return p.x > 150 && int(p.x) > int(p.z) + 15; });
    EXPECT_GT(sand, 160 * 80 / 2);
    if (game->local_serving()) {
        EXPECT_NE(game->hud->hint_text(), "");
    }
    game->proto_view = false;
    game->_set_chase_view(true);
    run(40);
    shot("match_beach_follow");
}

TEST_F(MatchPicture, IntroIntoTheMatchCameraThenTheStatisticsCard) {
    start_match(Court::GYM, 2);
    if (!game->_intro) game->_open_intro();
    ASSERT_NE(game->_intro, nullptr);
    // The intro's own camera flies; the title is on from 0.7 s.
    run(18, Intro::MAX_STEP);
    shot("match_intro_title");
    EXPECT_FALSE(game->hud->visible());
    EXPECT_LT(brightness(WIDTH / 2, 4), 15) << "letterbox bar";
    // Late in the last shot: nearly blended into the match camera, the bars leaving.
    const double left = game->_intro->duration() - game->_intro->time();
    run(int((left - 0.3) / Intro::MAX_STEP), Intro::MAX_STEP);
    shot("match_intro_blend");
    ASSERT_TRUE(run_until([&] { return game->_intro == nullptr; }, 40, Intro::MAX_STEP));
    EXPECT_TRUE(game->hud->visible());
    shot("match_intro_end");
    EXPECT_EQ(game->hud->popup_text(), "Valendo!");

    game->stats.players[0] = MatchStats::Row{6, 4, 1, 1, 2, 14};
    game->stats.players[2] = MatchStats::Row{3, 2, 0, 1, 4, 11};
    game->_open_stats_panel("", {2, 1});
    game->_on_pass_xp(nlohmann::ordered_json{{"ganhou_xp", 300}, {"xp", 900}, {"xp_nivel", 800}, {"niveis", 40}});
    run(40, 0.05);
    shot("match_stats_card");
    EXPECT_TRUE(game->_stats_panel_shown());
    const glm::u8vec4 paper = _picture.get_pixel(WIDTH / 2, 260);
    EXPECT_GT(int(paper.x) + int(paper.y) + int(paper.z), 500) << "the card";
}

TEST_F(MatchPicture, TouchOverlayOverTheServe) {
    settings->touch_controls = true;
    start_match(Court::GYM, 2);
    skip_intro();
    run_until([&] { return game->local_serving(); }, 900);
    run(2);
    shot("match_touch_serve");
    EXPECT_FALSE(game->hud->help_visible());
    // The yellow action button in its corner.
    const glm::u8vec4 action = _picture.get_pixel(WIDTH - 130, HEIGHT - 140);
    EXPECT_GT(int(action.x), 200);
    EXPECT_GT(int(action.y), 150);
    EXPECT_LT(int(action.z), 90);
}

}  // namespace
}  // namespace tarku
