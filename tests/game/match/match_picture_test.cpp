// Whole match screens drawn offscreen: a real offline match in the gym and on
// the beach, seen through the wide, the follow and the TV view with the HUD,
// the guides, the particles and the boards; every view in every venue and team
// size while the local player serves; the intro over the venue and the
// statistics card at the end. Each picture is checked for a few facts, never
// exact images, and saved under render_pictures/ for a human look.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/input/input.hpp"
#include "engine/render/canvas_renderer.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/camera_3d.hpp"
#include "engine/scene/label_3d.hpp"
#include "engine/scene/mesh_instance_3d.hpp"
#include "engine/ui/ui_root.hpp"
#include "src/ball/ball.hpp"
#include "src/game/match/court.hpp"
#include "src/game/match/game.hpp"
#include "src/game/presentation/chase_camera.hpp"
#include "src/game/presentation/hud.hpp"
#include "src/game/presentation/intro.hpp"
#include "src/game/presentation/particles.hpp"
#include "src/game/presentation/play_guides.hpp"
#include "src/game/presentation/stats_panel.hpp"
#include "src/game/venue/court_builder.hpp"
#include "src/game/venue/scoreboard.hpp"
#include "src/player/player.hpp"
#include "src/settings/settings.hpp"
#include "tests/game/match/rendered_match_fixture.hpp"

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
    // The three match views.
    struct View {
        const char* name;
        bool chase;
        bool proto;
    };
    static constexpr View VIEWS[] = {{"wide", true, true}, {"follow", true, false}, {"tv", false, true}};
    void use_view(const View& v) {
        game->proto_view = v.proto;
        game->_set_chase_view(v.chase);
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

    for (const View& v : VIEWS) {
        SCOPED_TRACE(v.name);
        use_view(v);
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

// --- every view shows the court, in every venue and team size ------------------------------------

struct VenueCase {
    int arena;
    int size;
};

std::string venue_label(const VenueCase& c) {
    return std::string(c.arena == Court::BEACH ? "Beach" : "Gym") + std::to_string(c.size);
}
void PrintTo(const VenueCase& c, std::ostream* out) {
    *out << venue_label(c);
}
std::string venue_case_name(const ::testing::TestParamInfo<VenueCase>& info) {
    return venue_label(info.param);
}

// Each view is drawn three times from the same frozen instant (the clocks
// pinned, no time passing): as it is, without the players' bodies and without
// the net. Where the players and the net stand on screen, the pictures differ
// only if they are really seen, so a wall or a roof between the camera and the
// court fails here, nametags or not.
class MatchViews : public MatchPicture, public ::testing::WithParamInterface<VenueCase> {
protected:
    static constexpr int CHANGED = 60;  // summed colour change of a pixel that shows the part

    void SetUp() override {
        MatchPicture::SetUp();
        if (settings) settings->show_intro = false;
        renderer().pin_clock(1.0);
    }
    void TearDown() override {
        renderer().unpin_clock();
        MatchPicture::TearDown();
    }

    engine::Camera3D* camera() const { return engine::Camera3D::current_of_world(game); }

    // Draws the frozen instant again; saved for a human look when named.
    const engine::Image& still(const std::string& name = "") {
        _app->run_frame(0.0);
        EXPECT_TRUE(renderer().errors().empty()) << renderer().errors().front();
        if (name.empty()) return _picture;
        std::filesystem::create_directories("render_pictures");
        EXPECT_EQ(_picture.save_png("render_pictures/" + name + ".png"), "");
        return _picture;
    }

    // The screen box of a world box, clipped to the screen; empty when any
    // corner is behind the camera or nothing of it is on screen.
    struct ScreenBox {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        int area() const { return std::max(x1 - x0, 0) * std::max(y1 - y0, 0); }
    };
    ScreenBox on_screen(const glm::vec3& lo, const glm::vec3& hi) const {
        engine::Camera3D* cam = camera();
        const glm::vec2 view{float(WIDTH), float(HEIGHT)};
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (int i = 0; i < 8; ++i) {
            const glm::vec3 c{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
            if (cam->is_position_behind(c)) return {};
            const glm::vec2 p = cam->unproject_position(c, view);
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
        return {std::clamp(int(x0), 0, WIDTH), std::clamp(int(y0), 0, HEIGHT), std::clamp(int(x1), 0, WIDTH),
                std::clamp(int(y1), 0, HEIGHT)};
    }

    static int changed_in(const engine::Image& a, const engine::Image& b, const ScreenBox& box) {
        int changed = 0;
        for (int y = box.y0; y < box.y1; ++y)
            for (int x = box.x0; x < box.x1; ++x) {
                const glm::ivec4 d = glm::ivec4(a.get_pixel(x, y)) - glm::ivec4(b.get_pixel(x, y));
                if (std::abs(d.x) + std::abs(d.y) + std::abs(d.z) > CHANGED) ++changed;
            }
        return changed;
    }

    // Points of the floor inside both halves that land on screen, and how
    // many of them show the court's warm floor or sand.
    std::pair<int, int> court_points_seen() const {
        engine::Camera3D* cam = camera();
        const glm::vec2 view{float(WIDTH), float(HEIGHT)};
        int on = 0, warm = 0;
        for (float side : {-1.0f, 1.0f})
            for (float along : {0.3f, 0.55f, 0.8f})
                for (float across : {-0.5f, 0.0f, 0.5f}) {
                    const glm::vec3 p{side * along * Court::half_length(), 0.0f,
                                      across * Court::half_width()};
                    if (cam->is_position_behind(p)) continue;
                    const glm::vec2 s = cam->unproject_position(p, view);
                    if (s.x < 0 || s.y < 0 || s.x >= WIDTH || s.y >= HEIGHT) continue;
                    ++on;
                    // A patch, so that a line, a nametag or a hint over the point
                    // does not hide the floor around it.
                    const int x = std::clamp(int(s.x), 4, WIDTH - 5), y = std::clamp(int(s.y), 4, HEIGHT - 5);
                    const int floor_pixels = count_in(x - 4, y - 4, x + 5, y + 5, [](glm::u8vec4 c) {
                        return int(c.x) > int(c.z) + 25 && c.x > 50;
                    });
                    if (floor_pixels * 3 >= 81) ++warm;
                }
        return {on, warm};
    }

    // The venue's parts that stand in the net plane above the floor: posts, net, band.
    std::vector<engine::Node3D*> net_parts() const {
        std::vector<engine::Node3D*> parts;
        for (const std::unique_ptr<engine::Node>& child : game->_arena_root->children()) {
            auto* part = dynamic_cast<engine::MeshInstance3D*>(child.get());
            if (!part) continue;
            const glm::vec3 p = part->global_position();
            if (std::fabs(p.x) < 0.05f && p.y > 0.5f && std::fabs(p.z) <= Court::net_half_width() + 0.05f)
                parts.push_back(part);
        }
        return parts;
    }

    // The world alone: the HUD's texts and the nametags float over whatever
    // stands behind them.
    void show_overlays(bool on) {
        game->hud->set_visible(on);
        for (Player* p : game->players)
            if (p->nametag()) p->nametag()->set_visible(on);
    }

    void check_view(const std::string& name) {
        show_overlays(false);
        check_world(name);
        show_overlays(true);
    }

    void check_world(const std::string& name) {
        const engine::Image full = still(name);
        const auto [on, warm] = court_points_seen();
        EXPECT_GE(on, 12) << "court points on screen";
        EXPECT_GE(warm * 4, on * 3) << "court points showing the floor: " << warm << " of " << on;

        for (Player* p : game->players) p->visual()->set_visible(false);
        const engine::Image no_players = still();
        for (Player* p : game->players) p->visual()->set_visible(true);
        int players_seen = 0;
        for (Player* p : game->players) {
            const glm::vec3 at = p->position();
            const ScreenBox box =
                on_screen(at - glm::vec3(0.4f, 0.0f, 0.4f), at + glm::vec3(0.4f, 1.6f, 0.4f));
            if (box.area() > 0 && changed_in(full, no_players, box) * 5 > box.area()) ++players_seen;
        }
        EXPECT_GE(players_seen * 2, int(game->players.size())) << "players seen: " << players_seen;

        const std::vector<engine::Node3D*> net = net_parts();
        ASSERT_GE(net.size(), 3u) << "posts and net";
        for (engine::Node3D* part : net) part->set_visible(false);
        const engine::Image no_net = still();
        for (engine::Node3D* part : net) part->set_visible(true);
        const float w = Court::net_half_width();
        const ScreenBox box =
            on_screen({-0.05f, Court::NET_HEIGHT - 0.9f, -w}, {0.05f, Court::NET_HEIGHT, w});
        ASSERT_GT(box.area(), 0) << "the net is on screen";
        EXPECT_GT(changed_in(full, no_net, box) * 20, box.area()) << "the net is seen";
    }
};

TEST_P(MatchViews, EachViewShowsCourtPlayersAndNetWhileTheLocalPlayerServes) {
    const VenueCase& c = GetParam();
    start_match(c.arena, c.size);
    skip_intro();
    ASSERT_TRUE(run_until([&] { return game->local_serving(); }, 900));
    for (const View& v : VIEWS) {
        SCOPED_TRACE(v.name);
        use_view(v);
        run(150);  // the follow view eases into place
        ASSERT_TRUE(game->local_serving());
        check_view("views_" + venue_label(c) + "_" + v.name);
    }
}

INSTANTIATE_TEST_SUITE_P(Venues, MatchViews,
                         ::testing::Values(VenueCase{Court::GYM, 2}, VenueCase{Court::GYM, 3},
                                           VenueCase{Court::GYM, 4}, VenueCase{Court::GYM, 5},
                                           VenueCase{Court::GYM, 6}, VenueCase{Court::BEACH, 2},
                                           VenueCase{Court::BEACH, 3}),
                         venue_case_name);

}  // namespace
}  // namespace tarku
