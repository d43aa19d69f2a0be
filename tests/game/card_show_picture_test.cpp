// Draws the card round's overlay offscreen, both cards face up with a vote
// box under them, and checks where the cards' colours land. The picture goes
// to ui_pictures/ under the build folder for a human look.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <filesystem>
#include <memory>

#include "engine/app/app.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/canvas_renderer.hpp"
#include "engine/resource/image.hpp"
#include "engine/ui/ui_root.hpp"
#include "src/game/card_show.hpp"

namespace tarku {
namespace {

constexpr int WIDTH = 960;
// The expected card positions are worked out from this size, so the drawable has to match it pixel
// for pixel; the width check before sampling stops the test where it does not.
constexpr int HEIGHT = 640;

// Copies the current framebuffer into an image, so it needs the GL context that drew it. Alpha is
// written as 255 whatever was read, which keeps the saved picture opaque.
engine::Image read_back(glm::ivec2 size) {
    engine::Image image(size.x, size.y);
    std::vector<uint8_t> pixels(size_t(size.x) * size_t(size.y) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            // OpenGL hands over the bottom row first and the image starts at the top, so rows are
            // flipped: with 640 rows, y = 0 reads row 639.
            const uint8_t* p = pixels.data() + (size_t(size.y - 1 - y) * size_t(size.x) + size_t(x)) * 4;
            image.set_pixel(x, y, glm::u8vec4(p[0], p[1], p[2], 255));
        }
    return image;
}

// Colours come in as 24-bit numbers, so a team's number can be used again when its pixels are
// checked.
CardView view(const char* team, uint32_t team_rgb, const char* icon, uint32_t effect, const char* title,
              const char* desc, const char* player, const char* rarity, uint32_t rarity_rgb, bool legendary) {
    return CardView{team, engine::Color::from_rgb24(team_rgb), icon, engine::Color::from_rgb24(effect), title,
                    desc, player, rarity, engine::Color::from_rgb24(rarity_rgb), legendary};
}

TEST(CardShowPicture, TwoCardsFaceUpWithTheVoteBox) {
    auto app = std::make_unique<engine::App>(engine::AppOptions{.width = WIDTH, .height = HEIGHT, .vsync = false});
    if (!app->has_display()) GTEST_SKIP() << "no GL display on this machine";
    // Declared after the app, so it is destroyed before it, while the app still exists.
    engine::CanvasRenderer canvas;
    engine::Image picture;
    app->set_clear_color({0.25f, 0.48f, 0.29f, 1.0f});
    app->draw = [&] {
        canvas.draw(app->tree(), glm::vec2(app->window_size()), app->drawable_size());
        // Read inside the draw callback, right after drawing. Each frame overwrites the last, so
        // the checks see the final one.
        picture = read_back(app->drawable_size());
    };
    engine::UiRoot::of(app->tree()).set_viewport_size({float(WIDTH), float(HEIGHT)});
    auto* show = app->tree().root()->make_child<CardShow>();
    show->show_cards({view("Azul", 0x3373e6, "★", 0xffd23f, "Estrela", "Os pontos dele valem dobrado por 3 rallies.",
                           "Ana  ·  nº 7", "Rara", 0x4aa3ff, false),
                      view("Vermelho", 0xe8432e, "⛔", 0xff5470, "Um a menos",
                           "Um jogador do Azul vai para o banco por 2 pontos.", "", "Lendária", 0xffc928, true)});
    show->show_vote("Azul", engine::Color::from_rgb24(0x3373e6), {"Ana", "CPU 2"}, {0, 1}, true, 10);
    show->set_skippable(true);
    // 150 steps of 1/60 s are 2.5 s of show time before the picture is judged.
    for (int i = 0; i < 150; ++i) app->run_frame(1.0 / 60.0);
    ASSERT_EQ(picture.width(), WIDTH);
    std::filesystem::create_directories("ui_pictures");
    EXPECT_EQ(picture.save_png("ui_pictures/card_show.png"), "");

    // Each card's team band sits near the top of its card, in its colour.
    const float left = WIDTH / 2.0f - (230.0f + 48.0f) / 2.0f - 115.0f;
    // The left edge works out at 480 - 139 - 115 = 226 and the top at 268.8 - 153.5 = 115.3. The
    // second card starts 278 px further right, a card of 230 plus a gap of 48.
    const float top = 0.42f * HEIGHT - 307.0f / 2.0f;
    // Allows less than 40 of difference per channel. The two team colours, (51, 115, 230) and
    // (232, 67, 46), are much further apart than that, so swapped cards would fail.
    auto near = [](glm::u8vec4 p, uint32_t rgb) {
        const engine::Color c = engine::Color::from_rgb24(rgb);
        return std::abs(int(p.x) - int(c.r * 255)) < 40 && std::abs(int(p.y) - int(c.g * 255)) < 40 &&
               std::abs(int(p.z) - int(c.b * 255)) < 40;
    };
    EXPECT_TRUE(near(picture.get_pixel(int(left + 30), int(top + 16)), 0x3373e6));
    EXPECT_TRUE(near(picture.get_pixel(int(left + 278 + 30), int(top + 16)), 0xe8432e));
    // The card's paper under the title, dimmed nowhere.
    EXPECT_TRUE(near(picture.get_pixel(int(left + 12), int(top + 200)), 0xfffaf0));
    app->tree().root()->remove_child(show);
}

}  // namespace
}  // namespace tarku
