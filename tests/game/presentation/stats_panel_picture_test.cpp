// Draws the statistics card over the match HUD at the interface's design size,
// offscreen, for the tallest cards there are: six a side with the pass box,
// and the halftime card. Checks that the card's paper ends above the HUD's
// bottom lines; the pictures go to render_pictures/ for a human look.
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
#include "src/game/match/game.hpp"
#include "src/game/presentation/hud.hpp"
#include "src/game/presentation/stats_panel.hpp"

namespace tarku {
namespace {

using Json = nlohmann::ordered_json;

// The window and the interface viewport share this size, so layout coordinates can be used
// directly as pixel coordinates in the picture.
constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;

// Owns a real window and renderer, with the HUD and the card in one scene. A test calls show() to
// fill the card and shoot() to draw it, then measures the picture that comes back.
class StatsPanelPicture : public ::testing::Test {
protected:
    void SetUp() override {
        _app = std::make_unique<engine::App>(
            engine::AppOptions{.width = WIDTH, .height = HEIGHT, .vsync = false});
        // A skip here leaves _screen null, and TearDown still runs, hence its checks.
        if (!_app->has_display()) GTEST_SKIP() << "no GL display on this machine";
        _app->set_clear_color({0.16f, 0.3f, 0.45f, 1.0f});
        engine::Renderer::get().attach(*_app);
        engine::Renderer::get().set_msaa_samples(1);
        _canvas.attach(*_app);
        // The picture is taken inside the frame, when the renderer signals its overlay, so
        // _picture only changes when a frame is run.
        engine::Renderer::get().overlay.connect(&_owner, [this] {
            _picture = engine::Renderer::get().capture_framebuffer(_app->drawable_size());
        });
        engine::UiRoot::of(_app->tree()).set_viewport_size({float(WIDTH), float(HEIGHT)});
        _screen = _app->tree().root()->make_child<engine::Node3D>("Match");
        _screen->make_child<engine::Camera3D>("Camera")->make_current();
        _hud = _screen->add_child(std::make_unique<Hud>());
        _hud->update_score({"Azul", "Vermelho"}, {25, 23}, {2, 1}, 0, 6, 1);
        _hud->set_hint("Aperte {Espaço} para jogar de novo");
        _panel = _screen->make_child<StatsPanel>();
    }
    void TearDown() override {
        // The screen lives in the app's tree, so it has to be removed before the app is destroyed.
        if (_app && _screen) _app->tree().root()->remove_child(_screen);
        _app.reset();
    }

    // Fills the card for two teams of team_size, with the first half of the ids in team 0. An
    // empty heading means a final card, which also gets the pass box; any other heading gives a
    // halftime card without it.
    void show(int team_size, const std::string& heading) {
        std::vector<std::string> names;
        std::vector<int> teams;
        MatchStats stats;
        stats.reset(2 * team_size);
        for (int pid = 0; pid < 2 * team_size; ++pid) {
            names.push_back("CPU " + std::to_string(pid + 1));
            teams.push_back(pid < team_size ? 0 : 1);
            // The first and last counters have two digits at every team size, up to 21 and 41 with
            // twelve players, so the columns are as full as in a long match.
            stats.players[size_t(pid)] = MatchStats::Row{10 + pid, 8, 3, 2, 4, 30 + pid};
        }
        _hud->show_message(heading.empty() ? "Fim de jogo!\nAperte a ação para jogar de novo"
                                           : "Intervalo\nO 2º tempo começa em 9 s");
        _panel->show_stats({"Azul", "Vermelho"}, {Game::TEAM_COLORS[0], Game::TEAM_COLORS[1]}, names, teams,
                           stats, {25, 23}, 0, heading);
        // The box is added to a card that exists already, so this has to follow show_stats().
        if (heading.empty())
            _panel->show_pass(
                Json{{"ganhou_xp", 140},
                     {"xp", 900},
                     {"missoes_feitas", Json::array({Json{{"texto", "Faça 3 aces"}, {"xp", 150}},
                                                     Json{{"texto", "Jogue 2 partidas"}, {"xp", 100}}})}});
    }

    const engine::Image& shoot(const std::string& name) {
        // Past the pass box's count-up.
        for (int i = 0; i < 30; ++i) _app->tree().frame(0.1);
        // The frames above only move the tree's time forward; this one draws, and so refreshes
        // _picture.
        _app->run_frame(1.0 / 60.0);
        std::filesystem::create_directories("render_pictures");
        // save_png() answers with an error text, so an empty string means the file was written.
        EXPECT_EQ(_picture.save_png("render_pictures/" + name + ".png"), "");
        return _picture;
    }

    // The lowest row whose middle (the card's span) is mostly the card's pale paper.
    static int lowest_paper_row(const engine::Image& picture, int left, int right) {
        int lowest = -1;
        for (int y = 0; y < HEIGHT; ++y) {
            int paper = 0, all = 0;
            for (int x = left; x < right; x += 2, ++all) {
                const glm::u8vec4 p = picture.get_pixel(x, y);
                paper += p.x > 225 && p.y > 225 && p.z > 225 ? 1 : 0;
            }
            // A row counts when more than 60% of its samples are pale, so lines of text do not
            // break the card up. With 200 samples it takes at least 121. An empty span compares 0
            // with 0 and never counts, which leaves the result at -1.
            if (paper * 10 > all * 6) lowest = y;
        }
        return lowest;
    }

    std::unique_ptr<engine::App> _app;
    engine::CanvasRenderer _canvas;
    engine::Object _owner;
    engine::Image _picture;
    engine::Node3D* _screen = nullptr;
    Hud* _hud = nullptr;
    StatsPanel* _panel = nullptr;
};

TEST_F(StatsPanelPicture, TallestCardsEndAboveTheHudLines) {
    struct Case {
        const char* name;
        int team_size;
        const char* heading;
    };
    const Case cases[] = {
        {"stats_card_2_final", 2, ""},
        {"stats_card_6_final", 6, ""},
        {"stats_card_6_halftime", 6, "Intervalo  ·  Azul 25 x 23 Vermelho"},
    };
    // One panel serves all the cases, and each show() replaces the card of the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(c.team_size, c.heading);
        const engine::Image& picture = shoot(c.name);
        const engine::Rect2 card = _panel->card()->global_rect();
        // Taking 40 pixels off each side keeps the card's edges and whatever lies beside it out of
        // the samples.
        const int left = int(card.position.x) + 40, right = int(card.position.x + card.size.x) - 40;
        const int lowest = lowest_paper_row(picture, left, right);
        // This keeps the next check honest: a card that was never drawn gives -1, which would pass
        // the upper limit.
        EXPECT_GT(lowest, int(StatsPanel::CARD_TOP) + 200) << "the card is drawn";
        EXPECT_LE(lowest, HEIGHT - int(Hud::HINT_TOP_ABOVE_BOTTOM));
    }
}

}  // namespace
}  // namespace tarku
