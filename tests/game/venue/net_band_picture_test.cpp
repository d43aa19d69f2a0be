// A raised net drawn in a rendered King of the Court match: the band of the
// team whose balls face the higher net shows in its colour above the net's
// top, and goes once the card ends. The shots are saved under
// render_pictures/ for a human look.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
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
#include "src/game/king/card_show.hpp"
#include "src/game/match/court.hpp"
#include "src/game/match/game.hpp"
#include "src/game/venue/net_band.hpp"
#include "src/settings/settings.hpp"
#include "tests/game/match/rendered_match_fixture.hpp"

namespace tarku {
namespace {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 360;

class NetBandPicture : public RenderedMatch {
protected:
    NetBandPicture() : RenderedMatch(WIDTH, HEIGHT, "net_band_picture") {}
    void SetUp() override {
        RenderedMatch::SetUp();
        if (settings) settings->show_intro = false;
    }

    void shot(const std::string& name) { save_shot(name); }
    // How much redder than green a pixel is.
    static int redness(glm::u8vec4 p) { return int(p.x) - int(p.y); }

    // A King match from behind the blue end, with the first round's cards forced.
    void start_king(const std::string& cards) {
        auto screen = std::make_unique<Game>();
        screen->game_mode = Game::KING;
        screen->king_minutes = 3;
        screen->seed = 5;
        start(std::move(screen));
        game->_read_king_cards_switch({std::string(Game::KING_CARDS_SWITCH) + cards});
        game->_set_chase_view(false);
        ASSERT_TRUE(run_until([&] { return game->phase == Game::CARDS; }, 120));
        // The match cameras follow the ball, which the round has taken away.
        camera = game->make_child<engine::Camera3D>("BandCamera");
        camera->set_position({-Court::half_length() - 3.0f, 4.0f, 0.0f});
        camera->look_at({0.0f, Court::NET_HEIGHT, 0.0f});
        camera->make_current();
    }

    engine::Camera3D* camera = nullptr;
};

TEST_F(NetBandPicture, ARaisedNetForTheRedTeamShowsARedBandOverTheNet) {
    start_king("rede_alta,nada");
    game->_free_card_show();  // the cards would cover the net
    ASSERT_TRUE(
        run_until([&] { return game->tick - game->_cards_from > Game::CARDS_REVEAL_TICKS + 30; }, 400));

    ASSERT_NE(game->_net_bands[1], nullptr);
    EXPECT_EQ(game->_net_bands[0], nullptr);
    EXPECT_FLOAT_EQ(game->_net_bands[1]->height(), 0.3f);
    EXPECT_GT(game->_net_bands[1]->position().x, 0.0f) << "on team 1's side of the net plane";
    shot("king_net_band_red");
    const engine::Image with_band = _picture;

    // The card runs out: the band goes with it.
    for (const CardEffectPtr& e : game->king->effects) e->remaining = 0.0;
    game->_expire_effects();
    for (int i = 0; i < 2; ++i) _app->tree().frame(FRAME);
    EXPECT_EQ(game->_net_bands[1], nullptr);
    shot("king_net_band_gone");

    // Inside the band's middle part on screen, the picture with the band is redder.
    ASSERT_TRUE(camera->current());
    const glm::vec2 view{float(WIDTH), float(HEIGHT)};
    const float side = Court::net_half_width() * 0.8f;
    const glm::vec3 low_left{0.05f, Court::NET_HEIGHT + 0.05f, -side};
    const glm::vec3 high_right{0.05f, Court::NET_HEIGHT + 0.25f, side};
    ASSERT_FALSE(camera->is_position_behind(low_left));
    ASSERT_FALSE(camera->is_position_behind(high_right));
    const glm::vec2 a = camera->unproject_position(low_left, view);
    const glm::vec2 b = camera->unproject_position(high_right, view);
    const int x0 = std::clamp(int(std::min(a.x, b.x)), 0, WIDTH),
              x1 = std::clamp(int(std::max(a.x, b.x)), 0, WIDTH);
    const int y0 = std::clamp(int(std::min(a.y, b.y)), 0, HEIGHT),
              y1 = std::clamp(int(std::max(a.y, b.y)), 0, HEIGHT);
    ASSERT_GT((x1 - x0) * (y1 - y0), 100) << "the band's box on screen";
    int redder = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (redness(with_band.get_pixel(x, y)) > redness(_picture.get_pixel(x, y)) + 30) ++redder;
    EXPECT_GT(redder, (x1 - x0) * (y1 - y0) / 2) << x0 << "," << y0 << " - " << x1 << "," << y1;
}

TEST_F(NetBandPicture, TheRoundsCardsShowOverTheMatch) {
    start_king("estrela,rede_alta");
    ASSERT_NE(game->_card_show.get(), nullptr);
    ASSERT_TRUE(
        run_until([&] { return game->tick - game->_cards_from > Game::CARDS_REVEAL_TICKS + 10; }, 400));
    ASSERT_EQ(game->king->effects.size(), 2u);
    shot("king_cards_over_match");
    EXPECT_TRUE(game->_card_show->card_face_up(0));
    EXPECT_TRUE(game->_card_show->card_face_up(1));
    // The card's paper in the middle of team 0's card.
    const glm::u8vec4 paper = _picture.get_pixel(WIDTH / 2 - 139, int(0.42f * HEIGHT) + 60);
    EXPECT_GT(int(paper.x) + int(paper.y) + int(paper.z), 600);
}

}  // namespace
}  // namespace tarku
