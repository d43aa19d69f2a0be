/*
 * Drives a ChaosHud in a bare scene tree, with no match behind it, and reads back its texts,
 * colours and positions. The fixture gives the UI root its size before it adds the HUD, and a
 * frame of zero length follows before any check. After that the tests call the HUD's setters and
 * move time with tree.frame, so an animation check is a matter of how many frames ran and how long
 * they were.
 */
#include "src/game/chaos/chaos_hud.hpp"

#include <gtest/gtest.h>

#include "engine/core/scene_tree.hpp"
#include "engine/ui/ui_root.hpp"
#include "src/game/chaos/chaos.hpp"

namespace tarku {
namespace {

class ChaosHudTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::UiRoot::of(tree).set_viewport_size({1280, 720});
        hud = tree.root()->make_child<ChaosHud>();
        tree.frame(0.0);
    }
    void run(double seconds) {
        // The small margin absorbs rounding in the running sum of 1/60 steps, which could
        // otherwise end just below the target and add a frame: run(0.1) means 6 frames.
        for (double t = 0.0; t < seconds - 1e-9; t += 1.0 / 60.0) tree.frame(1.0 / 60.0);
    }
    engine::SceneTree tree;
    ChaosHud* hud = nullptr;
};

TEST_F(ChaosHudTest, ThePanelShowsTheLocalKiAndHidesWithoutAPlayer) {
    EXPECT_FALSE(hud->panel_visible());
    hud->set_ki(40);
    EXPECT_TRUE(hud->panel_visible());
    EXPECT_EQ(hud->value_text(), "40 / 100");
    EXPECT_EQ(hud->status_text(), "Encha com ponto, ace, bloqueio, assistência e defesa");
    hud->set_ki(100);
    EXPECT_EQ(hud->status_text(), "Ki cheio!  Aperte R para soltar o poder");
    hud->set_ki(-1);
    EXPECT_FALSE(hud->panel_visible());
    EXPECT_EQ(hud->value_text(), "100 / 100") << "a hidden panel keeps its last value";
}

TEST_F(ChaosHudTest, EffectRowsAreRebuiltOnlyWhenTheirTextChanges) {
    const ChaosHud::EffectLine giant{"Gigante", "Ana", 15, Chaos::POWERS[Chaos::GIANT].colour(),
                                     engine::Color::from_rgb24(0x3373e6)};
    hud->set_effects({giant});
    const std::string shown = hud->effects_markup();
    EXPECT_NE(shown.find("Gigante"), std::string::npos);
    EXPECT_NE(shown.find("Ana · 15s"), std::string::npos);
    hud->set_effects({giant});
    EXPECT_EQ(hud->effects_markup(), shown);
    hud->set_effects({});
    EXPECT_EQ(hud->effects_markup(), "");
}

TEST_F(ChaosHudTest, TheAnnouncementSpinsElevenNamesAndLandsOnThePower) {
    tree.set_time_scale(0.2);  // slow motion must not drag the announcement
    hud->announce("Ana", engine::Color::from_rgb24(0x3373e6), Chaos::TURBO);
    EXPECT_TRUE(hud->announcing());
    EXPECT_EQ(hud->caster_text(), "Ana soltou o poder!");
    EXPECT_NEAR(hud->flash_alpha(), 0.28f, 1e-3f);
    std::vector<std::string> names{hud->announced_name()};
    // 28 frames are about 0.467 s, so nine 50 ms steps have passed and, with the name shown at
    // once, ten are in the list. The run of 0.1 s below goes past 0.5 s, where the drawn power
    // itself appears.
    for (int i = 0; i < 28; ++i) {
        tree.frame(1.0 / 60.0);
        if (names.back() != hud->announced_name()) names.push_back(hud->announced_name());
    }
    // Steps of 50 ms from the power after the drawn one, five powers apart.
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(names[0], "ÍMÃ");
    EXPECT_EQ(names[1], "SABÃO");
    EXPECT_EQ(names[9], "BOLA DE CHUMBO");
    run(0.1);
    EXPECT_EQ(hud->announced_name(), "TURBO!");
    EXPECT_EQ(hud->announced_color(), Chaos::POWERS[Chaos::TURBO].colour());
    EXPECT_NEAR(hud->flash_alpha(), 0.0f, 0.02f);
    run(0.3);
    EXPECT_NEAR(hud->description_alpha(), 1.0f, 0.05f);
    run(2.8);
    EXPECT_FALSE(hud->announcing());
}

TEST_F(ChaosHudTest, ASecondPowerCutsTheFirstShort) {
    hud->announce("Ana", engine::Color::from_rgb24(0x3373e6), Chaos::FIRE);
    run(1.5);
    hud->announce("Bia", engine::Color::from_rgb24(0xe8432e), Chaos::SOAP);
    run(0.6);
    EXPECT_EQ(hud->announced_name(), "SABÃO!");
    // Now 2.8 s into the second sequence and 4.3 s after the first began. The first would have
    // ended by now if it had been left running, so an end of its own would already have hidden the
    // panel.
    run(2.2);
    EXPECT_TRUE(hud->announcing()) << "the first sequence's end must not hide the second";
    run(0.8);
    EXPECT_FALSE(hud->announcing());
}

TEST_F(ChaosHudTest, NopeShakesThePanelBackToWhereItWas) {
    hud->set_ki(10);
    tree.frame(1.0 / 60.0);
    engine::UiRoot::of(tree).update_layout();
    const float x = hud->panel()->position().x;
    hud->nope();
    tree.frame(1.0 / 60.0);
    hud->nope();  // again mid-shake
    // Fine frames: the panel slides 16 px per 40 ms move at most, so no frame
    // of 1/240 s may move it more than about 1.7 px.
    float far = 0.0f, step = 0.0f, last = hud->panel()->position().x;
    int between = 0;
    for (int i = 0; i < 120; ++i) {
        tree.frame(1.0 / 240.0);
        const float now = hud->panel()->position().x;
        far = std::max(far, std::abs(now - x));
        step = std::max(step, std::abs(now - last));
        between += std::abs(now - x) > 0.5f && std::abs(now - x) < 7.5f ? 1 : 0;
        last = now;
    }
    EXPECT_NEAR(far, 8.0f, 0.3f);
    EXPECT_LE(step, 2.0f) << "the shake moves, it does not jump";
    // Counts frames spent between rest and the far ends, which a panel that jumps from one end to
    // the other would not have. The last check shows that a second shake started off centre still
    // returns to the first position.
    EXPECT_GT(between, 20);
    EXPECT_FLOAT_EQ(hud->panel()->position().x, x);
}

}  // namespace
}  // namespace tarku
