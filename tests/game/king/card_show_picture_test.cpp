// Draws the card round's overlay offscreen, both cards face up with a vote
// box under them, and checks where the cards' colours land. The picture goes
// to ui_pictures/ under the build folder for a human look.
#include <gtest/gtest.h>

#include "src/game/king/card_show.hpp"
#include "tests/support/canvas_picture.hpp"

namespace tarku {
namespace {

constexpr int WIDTH = 960;
constexpr int HEIGHT = 640;

CardView view(const char* team, uint32_t team_rgb, const char* icon, uint32_t effect, const char* title,
              const char* desc, const char* player, const char* rarity, uint32_t rarity_rgb, bool legendary) {
    return CardView{team, engine::Color::from_rgb24(team_rgb), icon, engine::Color::from_rgb24(effect), title,
                    desc, player, rarity, engine::Color::from_rgb24(rarity_rgb), legendary};
}

TEST(CardShowPicture, TwoCardsFaceUpWithTheVoteBox) {
    testing::CanvasPicture shot(WIDTH, HEIGHT);
    if (!shot.app) GTEST_SKIP() << "no GL display on this machine";
    auto* show = shot.tree().root()->make_child<CardShow>();
    show->show_cards({view("Azul", 0x3373e6, "★", 0xffd23f, "Estrela", "Os pontos dele valem dobrado por 3 rallies.",
                           "Ana  ·  nº 7", "Rara", 0x4aa3ff, false),
                      view("Vermelho", 0xe8432e, "⛔", 0xff5470, "Um a menos",
                           "Um jogador do Azul vai para o banco por 2 pontos.", "", "Lendária", 0xffc928, true)});
    show->show_vote("Azul", engine::Color::from_rgb24(0x3373e6), {"Ana", "CPU 2"}, {0, 1}, true, 10);
    show->set_skippable(true);
    shot.run(150);
    const engine::Image& picture = shot.picture;
    ASSERT_EQ(picture.width(), WIDTH);
    EXPECT_EQ(shot.save("card_show"), "");

    // Each card's team band sits near the top of its card, in its colour.
    const float left = WIDTH / 2.0f - (230.0f + 48.0f) / 2.0f - 115.0f;
    const float top = 0.42f * HEIGHT - 307.0f / 2.0f;
    auto near = [](glm::u8vec4 p, uint32_t rgb) {
        const engine::Color c = engine::Color::from_rgb24(rgb);
        return std::abs(int(p.x) - int(c.r * 255)) < 40 && std::abs(int(p.y) - int(c.g * 255)) < 40 &&
               std::abs(int(p.z) - int(c.b * 255)) < 40;
    };
    EXPECT_TRUE(near(picture.get_pixel(int(left + 30), int(top + 16)), 0x3373e6));
    EXPECT_TRUE(near(picture.get_pixel(int(left + 278 + 30), int(top + 16)), 0xe8432e));
    // The card's paper under the title, dimmed nowhere.
    EXPECT_TRUE(near(picture.get_pixel(int(left + 12), int(top + 200)), 0xfffaf0));
    shot.tree().root()->remove_child(show);
}

}  // namespace
}  // namespace tarku
