// Draws the Chaos layer offscreen mid-announcement, with a full ki bar and
// two running powers, and the rules page on its own. The pictures go to
// ui_pictures/ under the build folder for a human look.
#include <gtest/gtest.h>

#include "engine/ui/center_container.hpp"
#include "engine/ui/panel_container.hpp"
#include "src/game/chaos/chaos.hpp"
#include "src/game/chaos/chaos_hud.hpp"
#include "src/ui/chaos_panel.hpp"
#include "src/ui/ui_theme.hpp"
#include "tests/support/canvas_picture.hpp"

namespace tarku {
namespace {

TEST(ChaosPicture, TheHudAnnouncingAPower) {
    testing::CanvasPicture shot(1280, 720);
    if (!shot.app) GTEST_SKIP() << "no GL display on this machine";
    auto* hud = shot.tree().root()->make_child<ChaosHud>();
    hud->set_ki(100);
    hud->set_effects({{"Gigante", "Ana", 12, Chaos::POWERS[Chaos::GIANT].colour(), engine::Color::from_rgb24(0x3373e6)},
                      {"Sabão", "contra o Azul", 7, Chaos::POWERS[Chaos::SOAP].colour(),
                       engine::Color::from_rgb24(0xe8432e)}});
    hud->announce("Bia", engine::Color::from_rgb24(0xe8432e), Chaos::SOAP);
    shot.run(50);
    EXPECT_EQ(shot.save("chaos_hud"), "");
    // The ki bar's fill, bottom left, in the full colour.
    bool orange = false;
    for (int x = 40; x < 400 && !orange; ++x)
        for (int y = 600; y < 712 && !orange; ++y) {
            const glm::u8vec4 p = shot.picture.get_pixel(x, y);
            orange = p.x > 230 && p.y > 80 && p.y < 140 && p.z < 40;
        }
    EXPECT_TRUE(orange);
    shot.tree().root()->remove_child(hud);
}

TEST(ChaosPicture, TheRulesPage) {
    testing::CanvasPicture shot(1280, 720, {0.16f, 0.3f, 0.55f, 1.0f});
    if (!shot.app) GTEST_SKIP() << "no GL display on this machine";
    auto* screen = shot.tree().root()->make_child<engine::CenterContainer>("Screen");
    screen->set_anchors_and_offsets_preset(engine::Control::LayoutPreset::FULL_RECT);
    screen->set_theme(UiTheme::make());
    auto* card = screen->make_child<engine::PanelContainer>("Card");
    card->set_custom_minimum_size({720.0f, 660.0f});
    card->make_child<ChaosPanel>();
    shot.run(2);
    EXPECT_EQ(shot.save("chaos_rules"), "");
    shot.tree().root()->remove_child(screen);
}

}  // namespace
}  // namespace tarku
