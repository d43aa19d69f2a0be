/*
 * Drives a Hud inside a bare scene tree, with no app or picture, and checks what its accessors
 * read back. HudTest owns the tree and a Settings service; add_hud puts the HUD under the tree's
 * root, the tests feed it scores, texts and effects, and run moves time forward in frames of 1/60
 * s. Many checks come right after a call, with no frame between, so those results must be there at
 * once. Others need a frame or a stretch of time first. The two static text builders, for hints
 * and help, are checked without a tree.
 */
#include "src/game/presentation/hud.hpp"

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>

#include "engine/core/scene_tree.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/rich_text_label.hpp"
#include "engine/ui/ui_root.hpp"
#include "src/game/match/feel.hpp"
#include "src/settings/settings.hpp"

namespace tarku {
namespace {

namespace fs = std::filesystem;

const std::array<std::string, 2> NAMES{"Azul", "Vermelho"};

// A HUD in a tree with the settings service, its files in a fresh data folder.
class HudTest : public ::testing::Test {
protected:
    // The data folder and its environment variable come first, so that Settings is created with
    // its paths already pointing there and the user's own files stay out of the test. The process
    // id in the name keeps test processes running side by side apart.
    void SetUp() override {
        _home = fs::temp_directory_path() / ("hud_test_" + std::to_string(::getpid()));
        fs::create_directories(_home);
        ::setenv("XDG_DATA_HOME", _home.c_str(), 1);
        engine::UiRoot::of(tree).set_viewport_size({1280.0f, 720.0f});
        settings = tree.services()->make_child<Settings>();
    }
    void TearDown() override {
        fs::remove_all(_home);
    }
    // Both flags are set before the HUD joins the tree, so it enters with them in place. The tree
    // owns it from then on and the returned pointer is only borrowed. The frame of zero seconds
    // gives the new HUD one update without using up any time.
    Hud* add_hud(bool online = false, bool mode_key = true) {
        auto hud = std::make_unique<Hud>();
        hud->online = online;
        hud->mode_key = mode_key;
        Hud* raw = tree.root()->add_child(std::move(hud));
        tree.frame(0.0);
        return raw;
    }
    // Frames of real time; the tree scales each frame's delta by its time scale.
    void run(double seconds) {
        // The margin absorbs the rounding that builds up from adding 1/60 again and again:
        // run(0.5) gives 30 frames, not a stray 31st.
        for (double t = 0.0; t < seconds - 1e-9; t += 1.0 / 60.0) tree.frame(1.0 / 60.0);
    }

    engine::SceneTree tree;
    Settings* settings = nullptr;

private:
    fs::path _home;
};

TEST_F(HudTest, PointsBumpOnlyWhenTheirScoreRises) {
    Hud* hud = add_hud();
    hud->update_score(NAMES, {3, 2}, {0, 0}, -1, 0);
    EXPECT_EQ(hud->points_label(0)->scale(), glm::vec2(1.0f)) << "the first update never bumps";
    EXPECT_EQ(hud->points_label(1)->scale(), glm::vec2(1.0f));
    EXPECT_EQ(hud->points_label(0)->text(), "3");

    // Only side 1 rises, from 2 to 3, so only its label jumps to the bump scale, within the call
    // itself and before any frame.
    hud->update_score(NAMES, {3, 3}, {0, 0}, -1, 0);
    EXPECT_EQ(hud->points_label(0)->scale(), glm::vec2(1.0f));
    EXPECT_FLOAT_EQ(hud->points_label(1)->scale().x, Feel::SCORE_BUMP);
    run(0.5);
    EXPECT_NEAR(hud->points_label(1)->scale().x, 1.0f, 1e-4f) << "settles within 0.45 s";

    // Here both scores change, from 3 to 0, but a fall must not count as a point.
    hud->update_score(NAMES, {0, 0}, {1, 0}, -1, 0);
    EXPECT_EQ(hud->points_label(0)->scale(), glm::vec2(1.0f)) << "a new set does not bump";
    EXPECT_EQ(hud->points_label(1)->scale(), glm::vec2(1.0f));
}

TEST_F(HudTest, ServingTeamsNameIsCoral) {
    Hud* hud = add_hud();
    // The last argument, 1, is the serving side. The other side must keep the plain ink colour.
    hud->update_score(NAMES, {0, 0}, {0, 0}, -1, 0, 1);
    EXPECT_EQ(hud->name_label(1)->get_theme_color("font_color"), Feel::CORAL);
    EXPECT_EQ(hud->name_label(0)->get_theme_color("font_color"), Feel::INK);
    EXPECT_EQ(hud->name_label(0)->text(), "Azul");
}

// One info line to build: touching is the index of the side that has touched the ball, or -1 for
// none, and touches is its count.
struct InfoCase {
    std::string period;
    std::string extra;
    int touching;
    int touches;
    std::string expected;
};

class HudInfoTest : public HudTest, public ::testing::WithParamInterface<InfoCase> {};

TEST_P(HudInfoTest, InfoLineJoinsSetsTouchesAndExtras) {
    const InfoCase& c = GetParam();
    Hud* hud = add_hud();
    hud->period_text = c.period;
    hud->extra_info = c.extra;
    hud->update_score(NAMES, {4, 5}, {0, 1}, c.touching, c.touches);
    EXPECT_EQ(hud->info_text(), c.expected);
}

// The cases cover each part present and absent. A period text takes the place of the sets, the
// touches appear only when a side is touching, and the extra text comes last. Empty parts leave no
// separator behind, so the first case is just the sets.
INSTANTIATE_TEST_SUITE_P(
    Lines, HudInfoTest,
    ::testing::Values(InfoCase{"", "", -1, 0, "Sets 0 x 1"},
                      InfoCase{"", "3x3   ·   Ginásio   ·   CPU: Médio", 0, 2,
                               "Sets 0 x 1   ·   Toques do Azul: 2   ·   3x3   ·   Ginásio   ·   CPU: Médio"},
                      InfoCase{"1º tempo", "", 1, 1, "1º tempo   ·   Toques do Vermelho: 1"},
                      InfoCase{"1º tempo", "x", -1, 0, "1º tempo   ·   x"}));

TEST_F(HudTest, ChipsRebuildOnlyWhenTheListChanges) {
    Hud* hud = add_hud();
    const engine::Color gold = engine::Color::from_rgb24(0xffc928);
    hud->set_chips(0, {{"x2", gold}, {"Muralha", gold}});
    engine::Control* row = hud->chip_row(0);
    ASSERT_EQ(row->child_count(), 2);
    // Kept for its address: finding the same node here after more calls shows that the row was not
    // rebuilt.
    engine::Node* first = row->child(0);
    EXPECT_EQ(hud->chips_text(0), "x2 | Muralha");

    for (int i = 0; i < 5; ++i) {
        hud->set_chips(0, {{"x2", gold}, {"Muralha", gold}});
        tree.frame(1.0 / 60.0);
    }
    ASSERT_EQ(row->child_count(), 2);
    EXPECT_EQ(row->child(0), first) << "an equal list never rebuilds the row";

    // Same texts, but the second colour differs, so the comparison has to cover colours as well as
    // texts.
    hud->set_chips(0, {{"x2", gold}, {"Muralha", engine::Color::from_rgb24(0x3373e6)}});
    tree.frame(1.0 / 60.0);
    ASSERT_EQ(row->child_count(), 2);
    EXPECT_NE(row->child(0), first) << "a colour change rebuilds it";

    hud->set_chips(0, {});
    // The text is empty at once, while the row's nodes are only counted after the next frame.
    EXPECT_EQ(hud->chips_text(0), "");
    tree.frame(1.0 / 60.0);
    EXPECT_EQ(row->child_count(), 0);
    EXPECT_EQ(hud->chips_text(1), "") << "the other side is untouched";
}

TEST_F(HudTest, GoldenFrameIsIdempotentAndBeneathEverything) {
    Hud* hud = add_hud();
    hud->set_gold_border(true);
    // The repeated call must not add a second frame node, which the loop below counts by name.
    hud->set_gold_border(true);
    engine::Node* root = hud->child(0);
    int frames = 0;
    for (const auto& child : root->children()) frames += child->name() == "GoldFrame" ? 1 : 0;
    EXPECT_EQ(frames, 1);
    // The first child comes before its siblings in drawing order, so the frame stays under the
    // rest of the HUD.
    EXPECT_EQ(root->child(0)->name(), "GoldFrame");
    EXPECT_TRUE(hud->gold_border_on());
    // After 0.6 s the pulse is at the low end of its opacity, 0.55.
    run(0.6);
    EXPECT_NEAR(static_cast<engine::Control*>(root->child(0))->modulate().a, 0.55f, 0.03f) << "it pulses";
    hud->set_gold_border(false);
    hud->set_gold_border(false);
    EXPECT_FALSE(hud->gold_border_on());
    tree.frame(1.0 / 60.0);
    for (const auto& child : root->children()) EXPECT_NE(child->name(), "GoldFrame");
}

TEST_F(HudTest, ClockIsCoralOnlyAtItsEnd) {
    Hud* hud = add_hud();
    // The colour depends on the exact text, not on how little time is left: 0:01 is still ink,
    // 0:00 and OURO are coral.
    const std::array<std::pair<std::string, bool>, 4> cases{{{"0:00", true}, {"OURO", true}, {"1:30", false},
                                                              {"0:01", false}}};
    for (const auto& [text, coral] : cases) {
        hud->set_clock(text);
        EXPECT_EQ(hud->middle_text(), text);
        EXPECT_EQ(hud->child(0)->find_child("Middle")->name(), "Middle");
        auto* middle = static_cast<engine::Label*>(hud->child(0)->find_child("Middle"));
        EXPECT_EQ(middle->get_theme_color("font_color"), coral ? Feel::CORAL : Feel::INK) << text;
        EXPECT_EQ(middle->font_size(), 30);
    }
}

// The HUD runs on real time: at hit stop's time scale a flash lasts 0.9 real
// seconds and a popup 1.1.
TEST_F(HudTest, FlashAndPopupIgnoreTheTimeScale) {
    Hud* hud = add_hud();
    tree.set_time_scale(Feel::HIT_STOP_SCALE);
    hud->flash("Manchete");
    // At 0.75 s a flash of 0.9 s has 0.15 s left of its 0.3 s fade, so its opacity is 0.15 / 0.3 =
    // 0.5. The next 0.2 s carry it past the end.
    run(0.75);
    EXPECT_EQ(hud->flash_text(), "Manchete");
    EXPECT_NEAR(hud->flash_label()->modulate().a, 0.5f, 0.06f) << "fading over its last 0.3 s";
    run(0.2);
    EXPECT_EQ(hud->flash_text(), "");

    hud->popup("PONTO!");
    run(1.0);
    EXPECT_EQ(hud->popup_text(), "PONTO!");
    run(0.15);
    EXPECT_EQ(hud->popup_text(), "");
}

TEST_F(HudTest, PopupRestartsAndHidesTheFlashOnlyAtItsStart) {
    Hud* hud = add_hud();
    hud->flash("Saque viagem");
    // The false argument picks the small font; the later popup without it gets the big one.
    hud->popup("CORTADA!", false);
    EXPECT_EQ(hud->flash_text(), "") << "the popup hides the flash present at its start";
    EXPECT_EQ(hud->popup_label()->font_size(), Feel::POPUP_SMALL_SIZE);
    run(0.5);
    EXPECT_NEAR(hud->popup_label()->scale().x, 1.0f, 1e-3f);

    hud->popup("PONTO!");
    EXPECT_EQ(hud->popup_text(), "PONTO!");
    EXPECT_EQ(hud->popup_label()->scale(), glm::vec2(0.0f)) << "restarts from scale 0";
    EXPECT_EQ(hud->popup_label()->font_size(), Feel::POPUP_BIG_SIZE);
    hud->flash("+10 moedas!");
    EXPECT_EQ(hud->flash_text(), "+10 moedas!") << "a flash after the popup shows";
    // By now 1.4 s have passed since the first popup, longer than one lasts, so the text can only
    // still be there if the second call restarted the clock. Another 0.3 s makes 1.2 s, past its
    // own end.
    run(0.9);
    EXPECT_EQ(hud->popup_text(), "PONTO!") << "the restarted popup runs its full 1.1 s";
    run(0.3);
    EXPECT_EQ(hud->popup_text(), "");
}

TEST_F(HudTest, FlashWithoutShowReplacesTheTextSilently) {
    Hud* hud = add_hud();
    hud->flash("Toque");
    // The label takes the new text, but nothing shows and no time is left, so the flash that was
    // running is cut short too.
    hud->flash("Outro", false);
    EXPECT_EQ(hud->flash_text(), "");
    EXPECT_EQ(hud->flash_label()->text(), "Outro");
    EXPECT_FLOAT_EQ(hud->flash_time_left(), 0.0f);
}

TEST(HudHint, BracesBecomeYellowSpans) {
    EXPECT_EQ(Hud::hint_markup("{Segure}: saque mais forte"), "[color=#ffd23f]Segure[/color]: saque mais forte");
    EXPECT_EQ(Hud::hint_markup("sem chaves"), "sem chaves");
    // An opening bracket in the hint becomes [lb], which shows as a plain bracket, so hint text
    // can't start a tag of its own. Only the braces produce colour.
    EXPECT_EQ(Hud::hint_markup("[b]{F}"), "[lb]b][color=#ffd23f]F[/color]") << "no markup from outside";
    const auto spans = engine::RichTextLabel::parse(Hud::hint_markup("a {b} c"));
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(spans[1].color, Hud::HINT_KEY);
}

TEST_F(HudTest, HintChangesOnlyWithItsText) {
    Hud* hud = add_hud();
    hud->set_hint("{Clique}: tocar");
    EXPECT_EQ(hud->hint_label()->parsed_text(), "Clique: tocar");
    // Changing the label directly leaves a mark: if an equal hint were applied again, it would
    // overwrite this text.
    hud->hint_label()->set_text("changed behind its back");
    hud->set_hint("{Clique}: tocar");
    EXPECT_EQ(hud->hint_label()->text(), "changed behind its back") << "an equal hint is left alone";
    hud->set_hint("");
    EXPECT_EQ(hud->hint_label()->parsed_text(), "");
    EXPECT_EQ(hud->hint_text(), "");
}

TEST_F(HudTest, HelpLineNamesTheKeysAndFollowsTheSettings) {
    Hud* hud = add_hud();
    // Action names stand in angle brackets until they are replaced by keys, so a leftover bracket
    // means a key was not filled in.
    std::string help = hud->help_text();
    EXPECT_EQ(help.find('<'), std::string::npos) << help;
    EXPECT_NE(help.find(settings->with_keys("<p1_action+> tocar")), std::string::npos) << help;
    EXPECT_NE(help.find("modo (2x2 a 6x6) · 1/2/3 dificuldade · Esc menu"), std::string::npos) << help;
    EXPECT_NE(help.find('\n'), std::string::npos) << "two lines";
    EXPECT_TRUE(hud->help_visible());

    settings->set_touch_controls(true);
    EXPECT_FALSE(hud->help_visible());
    settings->set_touch_controls(false);
    EXPECT_TRUE(hud->help_visible());

    // The line already on screen must pick up the new key. It is checked against with_keys and
    // then against the literal letter, so an error shared by both sides of the first check would
    // still show.
    settings->set_bind("toggle_camera", 0, SDL_SCANCODE_V);
    EXPECT_NE(hud->help_text().find(settings->with_keys("<toggle_camera> câmera")), std::string::npos);
    EXPECT_NE(hud->help_text().find("V câmera"), std::string::npos) << hud->help_text();
}

// Being online leaves out the whole offline part, even with the mode key allowed. Offline, the
// second flag chooses between the two endings.
TEST(HudHelp, OnlineAndKingLeaveOutTheirKeys) {
    EXPECT_EQ(Hud::help_source(true, true), std::string(Hud::HELP));
    EXPECT_EQ(Hud::help_source(false, false), std::string(Hud::HELP) + std::string(Hud::HELP_OFFLINE_FIXED));
    EXPECT_EQ(Hud::help_source(false, true), std::string(Hud::HELP) + std::string(Hud::HELP_OFFLINE));
}

TEST_F(HudTest, FlyingPointsReachTheirTeamAndGo) {
    Hud* hud = add_hud();
    hud->update_score(NAMES, {0, 0}, {0, 0}, -1, 0);
    tree.frame(1.0 / 60.0);
    hud->fly_points("+2", {300.0f, 400.0f}, 1);
    hud->fly_points("+1", {900.0f, 400.0f}, 0);
    EXPECT_EQ(hud->flying_count(), 2);
    // Both flights are still going after 1.0 s and both are over by 1.3 s, though they start at
    // different points.
    run(1.0);
    EXPECT_EQ(hud->flying_count(), 2);
    run(0.3);
    EXPECT_EQ(hud->flying_count(), 0);
}

TEST_F(HudTest, MessageAndVersionReadBack) {
    Hud* hud = add_hud();
    hud->show_message("Saque do Azul");
    EXPECT_EQ(hud->message_text(), "Saque do Azul");
    auto* version = static_cast<engine::Label*>(hud->child(0)->find_child("Version"));
    ASSERT_NE(version, nullptr);
    // The version is written out here, so this line has to change together with the label.
    EXPECT_EQ(version->text(), "v1.10.0");
}

}  // namespace
}  // namespace tarku
