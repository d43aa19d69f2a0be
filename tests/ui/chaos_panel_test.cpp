/*
 * Checks the chaos page both through its static helpers, which turn braces into markup and darken
 * colours, and through a page built in a bare SceneTree whose texts are read back. The rebinding
 * test adds a Settings service before the page and then expects the intro to follow the bound key.
 * Sections are indexed by a power's `who` value, so the order of the sections and the
 * Chaos::POWERS table have to agree.
 */
#include "src/ui/chaos_panel.hpp"

#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>

#include "engine/core/scene_tree.hpp"
#include "engine/ui/rich_text_label.hpp"
#include "src/game/chaos/chaos.hpp"
#include "src/settings/settings.hpp"

namespace tarku {
namespace {

TEST(ChaosPanelTest, TheIntroNamesThePowerKeyInBoldAndFollowsRebinding) {
    engine::SceneTree tree;
    auto* settings = tree.services()->make_child<Settings>();
    auto* page = tree.root()->make_child<ChaosPanel>();
    EXPECT_NE(page->intro_text().find("Aperte R e sai um poder sorteado"), std::string::npos) << page->intro_text();
    settings->set_bind("p1_power", 0, SDL_SCANCODE_T);
    EXPECT_NE(page->intro_text().find("Aperte T e sai"), std::string::npos) << page->intro_text();
    EXPECT_EQ(page->intro_text().find('{'), std::string::npos);
    settings->reset_controls();
}

TEST(ChaosPanelTest, BracesBecomeBoldAccentAndOtherBracketsStayText) {
    const std::string markup = ChaosPanel::intro_markup("Aperte {R} [já]");
    const auto spans = engine::RichTextLabel::parse(markup);
    // At least two, because the bold R has to be split from the plain text; how the rest is split
    // is left open.
    ASSERT_GE(spans.size(), 2u);
    bool found = false;
    for (const auto& span : spans)
        if (span.text == U"R") {
            found = true;
            EXPECT_TRUE(span.bold);
            EXPECT_EQ(span.color, ChaosPanel::ACCENT);
        }
    EXPECT_TRUE(found);
    // Joined back, the spans give the whole sentence: the braces are gone, while [já] stays as
    // text instead of being taken for a tag.
    std::u32string all;
    for (const auto& span : spans) all += span.text;
    EXPECT_EQ(all, U"Aperte R [já]");
}

TEST(ChaosPanelTest, SectionsListEveryPowerOnceWithItsDuration) {
    engine::SceneTree tree;
    auto* page = tree.root()->make_child<ChaosPanel>();
    ASSERT_EQ(page->sections().size(), 4u);
    const std::string team = page->sections()[Chaos::TEAM]->parsed_text();
    EXPECT_NE(team.find("Cama Elástica  (uma vez (espera até 25 s))"), std::string::npos) << team;
    EXPECT_NE(team.find("Paredão  (uma vez (espera até 25 s))"), std::string::npos);
    EXPECT_NE(page->sections()[Chaos::RIVALS]->parsed_text().find("Terremoto  (na hora)"), std::string::npos);
    for (int power = 0; power < Chaos::POWER_COUNT; ++power) {
        const auto& info = Chaos::POWERS[size_t(power)];
        // The section comes from the power's own `who`, so a power listed under another group
        // fails here.
        const std::string own = page->sections()[size_t(info.who)]->parsed_text();
        EXPECT_NE(own.find(std::string(info.name)), std::string::npos) << info.name;
        EXPECT_NE(own.find(std::string(info.desc)), std::string::npos) << info.name;
    }
}

TEST(ChaosPanelTest, PowerColoursAreDarkenedUntilTheyRead) {
    for (const auto& info : Chaos::POWERS) {
        const engine::Color c = ChaosPanel::readable(info.colour());
        // Weighted brightness, where white gives 1.0. The dark colour below gives about 0.21,
        // already under 0.45, so it has to come back unchanged.
        EXPECT_LE(0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b, 0.45f) << info.name;
    }
    const engine::Color dark = engine::Color::from_rgb24(0x8a2010);
    EXPECT_EQ(ChaosPanel::readable(dark), dark) << "a dark colour is kept";
}

}  // namespace
}  // namespace tarku
