// Draws a spike offscreen in the gym (ball, glowing trail, burst and landing
// marker), the match intro over the venue and the statistics card, and
// checks a few facts about each picture, never exact images. The pictures go
// to render_pictures/ under the build folder for a human look.
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/canvas_renderer.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/camera_3d.hpp"
#include "engine/ui/ui_root.hpp"
#include "src/ball/ball.hpp"
#include "src/ball/ball_trajectory.hpp"
#include "src/game/match/court.hpp"
#include "src/game/match/feel.hpp"
#include "src/game/match/game.hpp"
#include "src/game/presentation/intro.hpp"
#include "src/game/presentation/particles.hpp"
#include "src/game/presentation/play_guides.hpp"
#include "src/game/presentation/stats_panel.hpp"
#include "src/game/venue/court_builder.hpp"

namespace tarku {
namespace {

// The venue show's draws (gulls, balls, flags, confetti) are the same every run.
constexpr uint64_t SHOW_SEED = 20261231;

class GuidesPicture : public ::testing::Test {
protected:
    void SetUp() override {
        _app = std::make_unique<engine::App>(engine::AppOptions{.width = WIDTH, .height = HEIGHT, .vsync = false});
        if (!_app->has_display()) GTEST_SKIP() << "no GL display on this machine";
        renderer().attach(*_app);
        renderer().set_msaa_samples(1);
        _canvas.attach(*_app);
        renderer().overlay.connect(
            &_owner, [this] { _picture = renderer().capture_framebuffer(_app->drawable_size()); });
        engine::UiRoot::of(_app->tree()).set_viewport_size({float(WIDTH), float(HEIGHT)});
        Court::setup(4, Court::GYM);
        _stage = _app->tree().root()->make_child<engine::Node3D>("Stage");
        _arena = root()->make_child<engine::Node3D>("Arena");
        _camera = CourtBuilder::build(_arena, SHOW_SEED);
        if (auto* crowd = dynamic_cast<engine::Node3D*>(_arena->find_child("Crowd", true))) crowd->set_visible(false);
        _camera->make_current();
    }
    void TearDown() override {
        if (_app && _stage) _app->tree().root()->remove_child(_stage);
        _app.reset();
        Court::setup(1);
    }

    static engine::Renderer& renderer() { return engine::Renderer::get(); }
    // Everything a test adds goes under one node, removed before the app closes.
    engine::Node* root() { return _stage; }

    const engine::Image& frame(const std::string& name, double delta = 1.0 / 60.0) {
        _app->run_frame(delta);
        std::filesystem::create_directories("render_pictures");
        EXPECT_EQ(_picture.save_png("render_pictures/" + name + ".png"), "");
        EXPECT_TRUE(renderer().errors().empty()) << renderer().errors().front();
        return _picture;
    }

    glm::u8vec4 pixel_at(const glm::vec3& world) const {
        const glm::vec2 p = _camera->unproject_position(world, glm::vec2(WIDTH, HEIGHT));
        return _picture.get_pixel(std::clamp(int(p.x), 0, WIDTH - 1), std::clamp(int(p.y), 0, HEIGHT - 1));
    }

    // Pixels within `radius` of a world point's image that pass `test`.
    template <class Test>
    int count_near(const glm::vec3& world, int radius, Test test) const {
        const glm::vec2 c = _camera->unproject_position(world, glm::vec2(WIDTH, HEIGHT));
        int found = 0;
        for (int y = int(c.y) - radius; y <= int(c.y) + radius; ++y)
            for (int x = int(c.x) - radius; x <= int(c.x) + radius; ++x)
                if (x >= 0 && y >= 0 && x < WIDTH && y < HEIGHT && test(_picture.get_pixel(x, y))) ++found;
        return found;
    }

    int WIDTH = 480;
    int HEIGHT = 270;
    std::unique_ptr<engine::App> _app;
    engine::CanvasRenderer _canvas;
    engine::Object _owner;
    engine::Node3D* _stage = nullptr;
    engine::Node3D* _arena = nullptr;
    engine::Camera3D* _camera = nullptr;
    engine::Image _picture;
};

TEST_F(GuidesPicture, SpikeWithItsTrailBurstAndLandingMarker) {
    Game game;  // holds the match state the guides read; never enters the tree
    game.phase = Game::RALLY;
    auto* ball = root()->make_child<Ball>();
    game.ball = ball;
    auto* guides = root()->make_child<PlayGuides>();
    guides->game = &game;
    auto* particles = root()->make_child<Particles>();

    const glm::vec3 contact(-1.2f, 3.1f, 1.0f);
    ball->launch(contact, glm::vec3(11.0f, -1.5f, -1.2f), 0);
    ball->fire = Feel::FIRE_TIME;
    particles->burst(contact, Feel::FX_SPIKE.count, Feel::FX_SPIKE.color, Feel::FX_SPIKE.speed, Feel::FX_SPIKE.up);
    const glm::vec3 landing = ball->trajectory()->landing_point();

    auto orange = [](glm::u8vec4 p) { return p.x > 170 && p.y > 60 && p.y < 190 && p.z < 110; };
    auto marker_yellow = [](glm::u8vec4 p) { return p.x > 170 && p.y > 130 && p.z < 90; };
    const int shots[] = {4, 9, 14};
    int tick = 0;
    for (int shot = 0; shot < 3; ++shot) {
        while (tick < shots[shot]) {
            ball->advance(++tick);
            guides->fire = ball->fire / Feel::FIRE_TIME;
            guides->update(1.0 / 60.0);
            if (tick < shots[shot]) _app->run_frame(1.0 / 60.0);
        }
        frame("guides_spike_" + std::to_string(shot));
        ASSERT_EQ(_picture.width(), WIDTH);
        EXPECT_TRUE(guides->marker()->visible());
        EXPECT_GT(count_near(glm::vec3(landing.x, 0.0f, landing.z), 4, marker_yellow), 3) << "marker, shot " << shot;
        if (shot == 0) {
            EXPECT_GT(count_near(contact, 8, orange), 4) << "spike burst";
        }
        // Behind the ball, the hot trail.
        const glm::vec3 behind = ball->trajectory()->position_at_time((float(tick) - 3.0f) / 60.0f);
        EXPECT_GT(count_near(behind, 2, orange), 0) << "trail, shot " << shot;
    }
}

// The overlays are laid out for a real screen, so they are drawn larger.
class OverlayPicture : public GuidesPicture {
protected:
    OverlayPicture() {
        WIDTH = 960;
        HEIGHT = 540;
    }
};

TEST_F(OverlayPicture, IntroOverTheVenue) {
    auto* intro = root()->make_child<Intro>();
    intro->start(_camera, {}, "[color=#3373e6]AZUL[/color]  x  [color=#e8432e]VERMELHO[/color]",
                 "4x4  ·  Ginásio  ·  Melhor de 3");
    frame("guides_intro_0");
    // Black everywhere under the fade at the start.
    EXPECT_LT(int(_picture.get_pixel(WIDTH / 2, HEIGHT / 2).x), 10);
    // Frames of 1/20 s: the intro's longest step.
    for (int i = 0; i < 19; ++i) _app->tree().frame(Intro::MAX_STEP);
    frame("guides_intro_1");
    // The letterbox bars stay black at the top and bottom.
    const glm::u8vec4 top = _picture.get_pixel(WIDTH / 2, 3);
    const glm::u8vec4 bottom = _picture.get_pixel(WIDTH / 2, HEIGHT - 3);
    EXPECT_LT(int(top.x) + int(top.y) + int(top.z), 15);
    EXPECT_LT(int(bottom.x) + int(bottom.y) + int(bottom.z), 15);
    // The venue shows between them.
    const glm::u8vec4 mid = _picture.get_pixel(WIDTH / 4, HEIGHT * 3 / 4);
    EXPECT_GT(int(mid.x) + int(mid.y) + int(mid.z), 40);
    bool ended = false;
    intro->finished.connect([&ended] { ended = true; });
    // The intro frees itself when it ends.
    for (int i = 0; i < 25 && !ended; ++i) _app->tree().frame(Intro::MAX_STEP);
    frame("guides_intro_2");
    EXPECT_TRUE(ended);
    EXPECT_TRUE(_camera->current());
}

TEST_F(OverlayPicture, StatisticsCard) {
    _arena->set_visible(false);
    MatchStats stats;
    stats.reset(4);
    stats.players[0] = MatchStats::Row{6, 4, 1, 1, 2, 14};
    stats.players[2] = MatchStats::Row{3, 2, 0, 1, 4, 11};
    auto* panel = root()->make_child<StatsPanel>();
    panel->show_stats({"Azul", "Vermelho"}, {Game::TEAM_COLORS[0], Game::TEAM_COLORS[1]},
                      {"Ana", "CPU 2", "CPU 3", "CPU 4"}, {0, 0, 1, 1}, stats, {2, 1}, 0);
    panel->show_pass(nlohmann::ordered_json{
        {"ganhou_xp", 300}, {"xp", 900}, {"xp_nivel", 800}, {"niveis", 40},
        {"missoes_feitas", nlohmann::ordered_json::array({{{"texto", "Faça 3 aces"}, {"xp", 150}}})}});
    for (int i = 0; i < 20; ++i) _app->tree().frame(0.1);
    frame("guides_stats_card");
    // The card's paper starts 184 px down, centred; above it the dark backdrop.
    const engine::Rect2 card = panel->card()->global_rect();
    EXPECT_FLOAT_EQ(card.position.y, StatsPanel::CARD_TOP);
    const glm::u8vec4 paper = _picture.get_pixel(int(card.position.x) + 12, 300);
    EXPECT_GT(int(paper.x) + int(paper.y) + int(paper.z), 500);
    const glm::u8vec4 above = _picture.get_pixel(WIDTH / 2, 170);
    EXPECT_LT(int(above.x) + int(above.y) + int(above.z), 200);
    EXPECT_EQ(panel->level_text(), "PASSE · Nível 1");
}

}  // namespace
}  // namespace tarku
