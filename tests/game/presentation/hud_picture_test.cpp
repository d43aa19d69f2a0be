// Draws a rally on the gym court with the match HUD over it, once from each
// camera view (wide, follow, TV), offscreen. Checks facts about the pictures
// (the score pill is on top, the court fills the lower part), never exact
// images; the pictures go to render_pictures/ under the build folder for a
// human look.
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
#include "src/game/match/court.hpp"
#include "src/game/match/feel.hpp"
#include "src/game/presentation/chase_camera.hpp"
#include "src/game/presentation/hud.hpp"
#include "src/game/venue/court_builder.hpp"
#include "src/player/player.hpp"

namespace tarku {
namespace {

constexpr int WIDTH = 960;
constexpr int HEIGHT = 540;
// The venue show's draws (gulls, balls, flags, confetti) are the same every run.
constexpr uint64_t SHOW_SEED = 20261231;

struct Spot {
    int team;
    glm::vec3 at;
};

const Spot SPOTS[] = {
    {0, {-4.0f, 0.0f, 1.5f}},
    {0, {-1.2f, 0.0f, -1.8f}},
    {1, {1.5f, 0.0f, 1.2f}},
    {1, {5.5f, 0.0f, -1.0f}},
};

class HudPicture : public ::testing::Test {
protected:
    void SetUp() override {
        _app = std::make_unique<engine::App>(engine::AppOptions{.width = WIDTH, .height = HEIGHT, .vsync = false});
        if (!_app->has_display()) GTEST_SKIP() << "no GL display on this machine";
        engine::Renderer::get().attach(*_app);
        engine::Renderer::get().set_msaa_samples(1);
        _canvas.attach(*_app);
        engine::Renderer::get().overlay.connect(
            &_owner, [this] { _picture = engine::Renderer::get().capture_framebuffer(_app->drawable_size()); });
        engine::UiRoot::of(_app->tree()).set_viewport_size({float(WIDTH), float(HEIGHT)});
        Court::setup(4, Court::GYM);
        _build_match();
    }
    void TearDown() override {
        if (_app && _screen) _app->tree().root()->remove_child(_screen);
        _app.reset();
        Court::setup(1);
    }

    void _build_match() {
        _screen = _app->tree().root()->make_child<engine::Node3D>("Match");
        _tv = CourtBuilder::build(_screen->make_child<engine::Node3D>("Arena"), SHOW_SEED);
        for (const Spot& s : SPOTS) {
            auto body = std::make_unique<Player>();
            body->remote = true;  // stays where it is placed
            body->team = s.team;
            body->color = team_color(s.team);
            body->set_position(s.at);
            body->look_ball = true;
            Player* p = _screen->add_child(std::move(body));
            if (!_me) _me = p;
        }
        _me->add_marker();
        _ball = _screen->make_child<Ball>();
        _ball->hold({0.8f, 3.4f, 0.6f});
        for (auto& child : _screen->children())
            if (auto* p = dynamic_cast<Player*>(child.get())) p->look_target = _ball->position();

        auto cam = std::make_unique<ChaseCamera>();
        cam->target = _me;
        cam->ball = _ball;
        _cam = _screen->add_child(std::move(cam));

        _hud = _screen->add_child(std::make_unique<Hud>());
        _hud->extra_info = "2x2   ·   Ginásio   ·   CPU: Médio";
        _hud->update_score({"Azul", "Vermelho"}, {12, 14}, {1, 0}, 0, 2, 1);
        _hud->show_message("");
        _hud->set_hint("{Segure} o clique: mais força");
        _hud->flash("Manchete");
        _hud->set_chips(0, {{"x2 Ana", engine::Color::from_rgb24(0xffd23f)}});
        _hud->set_chips(1, {{"Muralha", engine::Color::from_rgb24(0x7fd1ff)}, {"Gelo", engine::Color::from_rgb24(0xbfe3ff)}});
    }

    static engine::Color team_color(int team) {
        return engine::Color::from_rgb24(team == 0 ? 0x3373e6 : 0xe8432e);
    }

    const engine::Image& shoot(const std::string& name) {
        _hud->flash("Manchete");
        for (int i = 0; i < 20; ++i) _app->tree().physics_step();
        // Half a second for the cameras to settle, drawn only at its end.
        for (int i = 0; i < 29; ++i) _app->tree().frame(1.0 / 60.0);
        _app->run_frame(1.0 / 60.0);
        std::filesystem::create_directories("render_pictures");
        EXPECT_EQ(_picture.save_png("render_pictures/" + name + ".png"), "");
        EXPECT_TRUE(engine::Renderer::get().errors().empty());
        return _picture;
    }

    // Pixels near the pill's paper colour in the middle of the top bar.
    static int paper_pixels(const engine::Image& picture) {
        const glm::vec4 paper = Feel::PAPER.to_vec4() * 255.0f;
        int n = 0;
        for (int y = 12; y < 64; y += 2)
            for (int x = WIDTH / 2 - 150; x < WIDTH / 2 + 150; x += 2) {
                const glm::u8vec4 p = picture.get_pixel(x, y);
                n += std::abs(p.x - paper.x) + std::abs(p.y - paper.y) + std::abs(p.z - paper.z) < 30;
            }
        return n;
    }

    // Distinct colours in the lower half: the court, lines and bodies, not one flat fill.
    static int varied_rows(const engine::Image& picture) {
        int rows = 0;
        for (int y = HEIGHT / 2; y < HEIGHT - 100; y += 10) {
            const glm::u8vec4 a = picture.get_pixel(WIDTH / 4, y);
            const glm::u8vec4 b = picture.get_pixel(WIDTH / 2, y);
            rows += (a != b) ? 1 : 0;
        }
        return rows;
    }

    std::unique_ptr<engine::App> _app;
    engine::CanvasRenderer _canvas;
    engine::Object _owner;
    engine::Image _picture;
    engine::Node3D* _screen = nullptr;
    engine::Camera3D* _tv = nullptr;
    ChaseCamera* _cam = nullptr;
    Player* _me = nullptr;
    Ball* _ball = nullptr;
    Hud* _hud = nullptr;
};

TEST_F(HudPicture, RallyWithTheHudFromEveryView) {
    struct View {
        const char* name;
        bool chase;
        bool proto;
    };
    for (const View& view : {View{"hud_wide", true, true}, View{"hud_follow", true, false}, View{"hud_tv", false, true}}) {
        SCOPED_TRACE(view.name);
        _cam->proto = view.proto;
        if (view.chase)
            _cam->make_current();
        else
            _tv->make_current();
        const engine::Image& picture = shoot(view.name);
        EXPECT_GT(paper_pixels(picture), 400) << "the score pill sits on top";
        EXPECT_GT(varied_rows(picture), 3) << "the court shows under the HUD";
    }
}

TEST_F(HudPicture, GoldenMinuteWithItsFrameClockAndFlyingPoints) {
    _tv->make_current();
    _hud->period_text = "2º tempo";
    _hud->set_clock("OURO");
    _hud->set_gold_border(true);
    _hud->update_score({"Azul", "Vermelho"}, {12, 14}, {0, 0}, -1, 0, 0);
    _hud->fly_points("+2", glm::vec2(WIDTH * 0.3f, HEIGHT * 0.6f), 0);
    const engine::Image& picture = shoot("hud_golden_minute");
    // The gold frame hugs every edge, pulsing between 0.55 and 1 opacity over the court.
    for (const glm::ivec2 at : {glm::ivec2(WIDTH / 2, 4), glm::ivec2(4, HEIGHT / 2), glm::ivec2(WIDTH - 5, HEIGHT / 2)}) {
        const glm::u8vec4 p = picture.get_pixel(at.x, at.y);
        EXPECT_GT(int(p.x), 150) << at.x << "," << at.y;
        EXPECT_GT(int(p.x), int(p.z) + 60) << at.x << "," << at.y;
    }
    EXPECT_EQ(_hud->middle_text(), "OURO");
    EXPECT_EQ(_hud->flying_count(), 1) << "still on its way after half a second";
}

}  // namespace
}  // namespace tarku
