// A player marked by a King of the Court card, drawn close up in a rendered
// match: the ring at his feet and the sparks round it, every spark a visible
// dot at any moment of its life. The shot is saved under render_pictures/
// for a human look.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/scene/camera_3d.hpp"
#include "src/game/king/card_highlight.hpp"
#include "src/game/king/card_sparks.hpp"
#include "src/game/match/court.hpp"
#include "src/game/match/game.hpp"
#include "src/player/player.hpp"
#include "src/settings/settings.hpp"
#include "tests/game/match/rendered_match_fixture.hpp"

namespace tarku {
namespace {

constexpr int WIDTH = 960;
constexpr int HEIGHT = 540;

class CardMarkPicture : public RenderedMatch {
protected:
    CardMarkPicture() : RenderedMatch(WIDTH, HEIGHT, "card_mark_picture") {}
    void SetUp() override {
        RenderedMatch::SetUp();
        if (settings) settings->show_intro = false;
    }

    CardHighlight* marked_player_mark() const {
        for (Player* p : game->players) {
            if (auto* mark = dynamic_cast<CardHighlight*>(p->find_child("CardHighlight", false)); mark && mark->sparks())
                return mark;
        }
        return nullptr;
    }
};

TEST_F(CardMarkPicture, AStarredPlayerShowsHisSparksAtEveryAge) {
    auto screen = std::make_unique<Game>();
    screen->game_mode = Game::KING;
    screen->king_minutes = 3;
    screen->seed = 5;
    start(std::move(screen));
    game->_read_king_cards_switch({std::string(Game::KING_CARDS_SWITCH) + "estrela,nada"});
    ASSERT_TRUE(run_until([&] { return game->phase == Game::CARDS; }, 120));
    game->_free_card_show();  // the cards would cover the player
    ASSERT_TRUE(run_until([&] { return marked_player_mark() != nullptr; }, 900));
    CardHighlight* mark = marked_player_mark();
    auto* body = dynamic_cast<engine::Node3D*>(mark->parent());
    ASSERT_NE(body, nullptr);

    // Close on his feet, from the side and a little above.
    auto* camera = game->make_child<engine::Camera3D>("MarkCamera");
    const glm::vec3 feet = body->global_position();
    camera->set_position(feet + glm::vec3(0.0f, 1.4f, 2.6f));
    camera->look_at(feet + glm::vec3(0.0f, 0.3f, 0.0f));
    camera->make_current();
    run(30);  // well over a spark's life: every spark has been born again
    const engine::Image& picture = save_shot("king_card_mark_sparks");

    // Spark-coloured dots (the card colour lightened) round the feet, in the
    // lower middle of the picture.
    const engine::Color spark = mark->shown().color.value_or(engine::Color(1, 1, 1, 1)).lightened(0.2f);
    const glm::u8vec4 want(uint8_t(spark.r * 255.0f), uint8_t(spark.g * 255.0f), uint8_t(spark.b * 255.0f), 255);
    int dots = 0;
    for (int y = HEIGHT / 3; y < HEIGHT; y += 2)
        for (int x = WIDTH / 4; x < 3 * WIDTH / 4; x += 2) {
            const glm::u8vec4 p = picture.get_pixel(x, y);
            dots += std::abs(int(p.x) - int(want.x)) + std::abs(int(p.y) - int(want.y)) +
                            std::abs(int(p.z) - int(want.z)) <
                    40;
        }
    EXPECT_GT(dots, 30);
    for (float scale : mark->sparks()->drawn_scales()) EXPECT_GE(scale, 0.5f - 1e-4f);
}

}  // namespace
}  // namespace tarku
