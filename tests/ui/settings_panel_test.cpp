// The settings page through the interface: sliders and their commit rule
// (counted in file replacements and preview sounds), the key capture with
// its refusals, mouse binds, Delete, swaps and reset, the touch row and the
// command list following the binds.
#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>
#include <sys/stat.h>

#include <memory>
#include <string>

#include "engine/app/app.hpp"
#include "engine/audio/audio_player.hpp"
#include "engine/audio/audio_server.hpp"
#include "engine/input/input_codes.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/h_slider.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/scroll_container.hpp"
#include "src/game/input/input_setup.hpp"
#include "src/ui/settings_panel.hpp"
#include "src/ui/ui_theme.hpp"
#include "tests/support/sdl_events.hpp"
#include "tests/ui/menu_test_support.hpp"

namespace tarku {
namespace {

// The settings file's inode: every save renames a new file into place.
ino_t file_inode() {
    // The struct keyword is needed: POSIX gives a function and a type the same name stat, and
    // without the keyword the function would hide the type.
    struct stat info {};
    // A file that can't be read yields 0, which the tests take to mean that nothing has been saved
    // yet.
    if (::stat(Settings::path().c_str(), &info) != 0) return 0;
    return info.st_ino;
}

// Tests call make_panel() first, since the other helpers go through the panel pointer it fills.
// saves() then reports on the settings file and capture() opens a key capture by real clicks, so a
// test can follow one action from input to the stored bind.
class SettingsPanelTest : public test::MenuScreenTest {
protected:
    // The panel sits in a full-size themed screen that becomes the current scene. Anything the
    // page should read while it builds, such as settings->volume or a mobile tree, has to be set
    // before this call.
    SettingsPanel* make_panel() {
        auto screen = std::make_unique<engine::Control>("Screen");
        screen->set_anchors_and_offsets_preset(engine::Control::LayoutPreset::FULL_RECT);
        screen->set_theme(UiTheme::make());
        panel = screen->make_child<SettingsPanel>();
        panel->set_custom_minimum_size(glm::vec2(560.0f, 0.0f));
        // The tree owns the screen from here on, so panel is a plain pointer that is good only
        // while this scene lives.
        tree->change_scene(std::move(screen));
        frame(0.0);
        frame();
        // Focus comes after the frames and lands on the volume slider, which the arrow key test
        // relies on.
        panel->focus();
        return panel;
    }

    // Counts file replacements since the last call.
    int saves() {
        // Gives 0 or 1, however many replacements took place, so a test has to ask after each step
        // it wants to tell apart. _inode starts at 0, so the first call after a file exists gives
        // 1; tests make one call after make_panel() and drop the result to set the baseline.
        ino_t now = file_inode();
        int changed = now != _inode ? 1 : 0;
        _inode = now;
        return changed;
    }

    // Goes the way a player would: controls tab, scroll to the button, click. The ASSERT leaves
    // only this helper when it fails, not the test that called it.
    void capture(std::string_view action, int slot) {
        panel->show_tab(1);
        frame();
        engine::Button* button = reveal(panel->bind_button(action, slot));
        click(button);
        ASSERT_TRUE(panel->capturing());
    }

    // Scrolls the grid to the button, as the wheel would, so a click lands on it.
    engine::Button* reveal(engine::Button* button) {
        // Climbs through all the ancestors, so a button inside nested scroll containers is brought
        // into view in each of them.
        for (engine::Node* up = button->parent(); up; up = up->parent())
            if (auto* scroll = dynamic_cast<engine::ScrollContainer*>(up)) scroll->ensure_control_visible(button);
        // The frame lets the new scroll position reach the layout before a caller clicks at the
        // button's place.
        frame();
        return button;
    }

    std::string bind_text(std::string_view action, int slot) const { return panel->bind_button(action, slot)->text(); }

    SettingsPanel* panel = nullptr;
    ino_t _inode = 0;
};

TEST_F(SettingsPanelTest, BuildingShowsTheValuesWithoutSaving) {
    // Set before the page is built, so 0.35 has to come out as slider value 35 and text "35%".
    settings->volume = 0.35;
    make_panel();
    // An inode of 0 means the file doesn't exist at all, a stronger check than an unchanged one.
    EXPECT_EQ(file_inode(), ino_t(0)) << "building the page writes nothing";
    EXPECT_DOUBLE_EQ(panel->volume_slider()->value(), 35.0);
    EXPECT_EQ(panel->volume_text()->text(), "35%");
    EXPECT_EQ(panel->sensitivity_text()->text(), "100%");
    EXPECT_EQ(panel->view(), SettingsPanel::View::GENERAL);
    EXPECT_EQ(ui->focus_owner(), panel->volume_slider());
    EXPECT_EQ(panel->touch_row(), nullptr) << "no touch row on the desktop";
}

TEST_F(SettingsPanelTest, TouchRowExistsOnAMobilePlatform) {
    // Has to come before make_panel(), because the page is put into the tree that exists at that
    // moment.
    make_tree(true);
    make_panel();
    ASSERT_NE(panel->touch_row(), nullptr);
}

TEST_F(SettingsPanelTest, VolumeAtZeroReadsMudoAndMutesTheBus) {
    make_panel();
    panel->volume_slider()->set_value(0.0);
    EXPECT_EQ(panel->volume_text()->text(), "Mudo");
    EXPECT_DOUBLE_EQ(settings->volume, 0.0);
    EXPECT_TRUE(engine::AudioServer::get().master_mute());
    // Leaving zero has to lift the mute again, not just change the text.
    panel->volume_slider()->set_value(55.0);
    EXPECT_EQ(panel->volume_text()->text(), "55%");
    EXPECT_FALSE(engine::AudioServer::get().master_mute());
}

TEST_F(SettingsPanelTest, DragChangesLiveAndSavesOnceAtRelease) {
    make_panel();
    // Sets the baseline; without it a file left by building would be counted as a save of the
    // drag.
    saves();
    engine::HSlider* slider = panel->volume_slider();
    // The points below are fractions of the slider's global rectangle, so the layout has to be
    // current before it is read.
    ui->update_layout();
    const engine::Rect2 r = slider->global_rect();
    const float y = r.center().y;
    send(engine::InputEvent::mouse_motion(glm::vec2(r.position.x + r.size.x * 0.9f, y), glm::vec2(0.0f)));
    send(engine::InputEvent::mouse_button_event(engine::MOUSE_LEFT, true, glm::vec2(r.position.x + r.size.x * 0.9f, y)));
    EXPECT_EQ(saves(), 0);
    // Read after the press, which may already have moved the value to the 90% point, so the later
    // comparison measures the drag alone.
    double first = settings->volume;
    for (float f : {0.7f, 0.5f, 0.3f}) {
        send(engine::InputEvent::mouse_motion(glm::vec2(r.position.x + r.size.x * f, y), glm::vec2(-10.0f, 0.0f)));
        EXPECT_EQ(saves(), 0) << "no write while dragging";
    }
    // The drag ends at 30% of the width after a press at 90%, so the volume must have dropped.
    EXPECT_LT(settings->volume, first) << "the volume follows the drag live";
    // Released at the x of the last motion, so the release adds a save but no further change of
    // value.
    send(engine::InputEvent::mouse_button_event(engine::MOUSE_LEFT, false, glm::vec2(r.position.x + r.size.x * 0.3f, y)));
    EXPECT_EQ(saves(), 1);
    EXPECT_DOUBLE_EQ(settings->volume, panel->volume_slider()->value() / 100.0);
}

TEST_F(SettingsPanelTest, EachArrowStepSaves) {
    make_panel();
    saves();
    // Arrow keys go to the focus owner; with the focus elsewhere the save counts below would say
    // nothing about the slider.
    ASSERT_EQ(ui->focus_owner(), panel->volume_slider());
    const double start = panel->volume_slider()->value();
    press_key(SDL_SCANCODE_LEFT);
    EXPECT_EQ(saves(), 1);
    press_key(SDL_SCANCODE_LEFT);
    EXPECT_EQ(saves(), 1);
    // The two presses together take off 10, so a start of 80 would end at 70.
    EXPECT_DOUBLE_EQ(panel->volume_slider()->value(), start - 10.0);
}

TEST_F(SettingsPanelTest, FixedDigitIsRefusedAndTheCaptureGoesOn) {
    make_panel();
    capture("p1_jump", 0);
    EXPECT_EQ(bind_text("p1_jump", 0), "Aperte...");
    EXPECT_EQ(panel->note()->text(),
              "Aperte a nova tecla para \"Pular / bloquear\" (clique no próprio botão = Clique)  ·  Esc cancela  ·  "
              "Delete apaga");
    // A refused key leaves the capture open and only replaces the note, so the G pressed further
    // down still lands in the same slot.
    press_key(SDL_SCANCODE_2);
    EXPECT_TRUE(panel->capturing());
    EXPECT_EQ(panel->note()->text(), "2 é fixa (Esc e 1 2 3); escolha outra.");
    // The wheel is consumed and ignored.
    engine::InputEvent wheel;
    // Built by hand with just a kind and a wheel step; it must neither become a bind nor end the
    // capture.
    wheel.kind = engine::InputEvent::Kind::MOUSE_WHEEL;
    wheel.wheel = glm::vec2(0.0f, 1.0f);
    send(wheel);
    EXPECT_TRUE(panel->capturing());
    press_key(SDL_SCANCODE_G);
    EXPECT_FALSE(panel->capturing());
    EXPECT_EQ(settings->controls.at("p1_jump")[0], int(SDL_SCANCODE_G));
    EXPECT_EQ(bind_text("p1_jump", 0), "G");
    EXPECT_EQ(panel->bind_button("p1_jump", 0)->theme_type_variation(), "BlueButton");
    EXPECT_EQ(panel->note()->text(), SettingsPanel::CONTROLS_HELP);
}

TEST_F(SettingsPanelTest, MouseButtonsBecomeBinds) {
    make_panel();
    capture("p1_sprint", 1);
    // The second left click on the button being captured is itself the bind. The same click on
    // another button cancels instead, as the next test shows.
    click(panel->bind_button("p1_sprint", 1));
    EXPECT_FALSE(panel->capturing());
    EXPECT_EQ(bind_text("p1_sprint", 1), "Clique");
    EXPECT_EQ(settings->controls.at("p1_sprint")[1], InputSetup::MOUSE_LEFT_BIND);

    // Slot 1 is the alternative; slot 0 is the primary.
    capture("p1_power", 1);
    // A right click anywhere, far from the button.
    click_at(glm::vec2(5.0f, 5.0f), engine::MOUSE_RIGHT);
    EXPECT_FALSE(panel->capturing());
    EXPECT_EQ(bind_text("p1_power", 1), "Botão direito");
}

TEST_F(SettingsPanelTest, LeftClickElsewhereCancelsAndActsOnWhatItHit) {
    make_panel();
    capture("p1_jump", 0);
    // One click does two things: it ends the p1_jump capture with nothing bound, then opens one
    // for p1_dive. That is why capturing() is still true afterwards.
    click(reveal(panel->bind_button("p1_dive", 0)));
    ASSERT_TRUE(panel->capturing());
    EXPECT_EQ(panel->capture()->first, "p1_dive");
    EXPECT_EQ(bind_text("p1_jump", 0), "Espaço");
    // Escape closes the capture and p1_dive keeps its E.
    press_key(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(panel->capturing());
    EXPECT_EQ(bind_text("p1_dive", 0), "E");
}

TEST_F(SettingsPanelTest, DeleteOnAPrimaryPromotesTheAlternative) {
    make_panel();
    // p1_action has F as its alternative. Deleting the primary moves F from slot 1 to slot 0 and
    // leaves slot 1 empty, shown as a dash in the ghost style.
    capture("p1_action", 0);
    press_key(SDL_SCANCODE_DELETE);
    EXPECT_EQ(bind_text("p1_action", 0), "F");
    EXPECT_EQ(panel->bind_button("p1_action", 0)->theme_type_variation(), "BlueButton");
    EXPECT_EQ(bind_text("p1_action", 1), "—");
    EXPECT_EQ(panel->bind_button("p1_action", 1)->theme_type_variation(), "GhostButton");
}

TEST_F(SettingsPanelTest, TakingABindFromAnotherActionSwapsIt) {
    make_panel();
    capture("p1_jump", 0);
    press_key(SDL_SCANCODE_F);
    EXPECT_EQ(bind_text("p1_jump", 0), "F");
    // F sat in slot 1 of p1_action, so that very slot receives the Espaço that p1_jump gave up;
    // neither action loses a bind.
    EXPECT_EQ(bind_text("p1_action", 1), "Espaço");
}

TEST_F(SettingsPanelTest, ResetDuringACaptureRestoresTheDefaults) {
    make_panel();
    // Changes a bind directly so the reset has something to undo; the capture below is on another
    // action.
    settings->set_bind("p1_jump", 0, SDL_SCANCODE_G);
    capture("p1_dive", 0);
    // A left click outside the captured button, so it cancels the capture and then presses reset;
    // it must not be bound to p1_dive.
    click(panel->reset_button());
    EXPECT_FALSE(panel->capturing());
    EXPECT_EQ(settings->controls, InputSetup::default_binds());
    EXPECT_EQ(bind_text("p1_jump", 0), "Espaço");
    EXPECT_EQ(panel->note()->text(), "Teclas de volta ao padrão.");
}

TEST_F(SettingsPanelTest, CommandListFollowsTheBinds) {
    make_panel();
    // Rows are addressed by position: 9 is the jump, 0 the four movement keys, 17 the fixed
    // digits. Moving a command in the list means changing these numbers.
    EXPECT_EQ(panel->command_row(9).first, "Espaço");
    EXPECT_EQ(panel->command_row(0).first, "W A S D");
    EXPECT_EQ(panel->command_row(17).first, "1  2  3");
    settings->set_bind("p1_jump", 0, SDL_SCANCODE_G);
    // No frame runs after set_bind(), so the row has to be up to date at once.
    EXPECT_EQ(panel->command_row(9).first, "G");
    click(panel->commands_button());
    EXPECT_EQ(panel->view(), SettingsPanel::View::COMMANDS);
    EXPECT_FALSE(panel->tabs()->visible());
    // focus() also leaves the command list and goes back to the general view.
    panel->focus();
    EXPECT_EQ(panel->view(), SettingsPanel::View::GENERAL);
}

// The bind grid with a mouse, as the system delivers it: the wheel over the
// buttons scrolls it, and its bar lies beside the buttons, as wide as the
// theme's, and drags the grid without pressing the buttons it is beside.
TEST_F(SettingsPanelTest, TheBindGridScrollsByTheWheelAndByItsBar) {
    make_panel();
    panel->set_custom_minimum_size(glm::vec2(0.0f));  // as narrow as its content, as in the menu's column
    panel->show_tab(1);
    frame();
    engine::ScrollContainer* grid = nullptr;
    // Stops at the nearest scroll container above the button, the one that holds the grid.
    for (engine::Node* up = panel->bind_button("p1_up", 0); up && !grid; up = up->parent())
        grid = dynamic_cast<engine::ScrollContainer*>(up);
    ASSERT_NE(grid, nullptr);
    // If everything fitted there would be nothing to scroll, and the checks below would prove
    // nothing.
    ASSERT_GT(grid->max_scroll().y, 0.0f);
    // bar_rect() is relative to the grid, so the grid's global position is added before it is
    // compared with the buttons.
    const engine::Rect2 bar(grid->global_position() + grid->bar_rect().position, grid->bar_rect().size);
    EXPECT_EQ(bar.size.x, float(UiTheme::SCROLLBAR_WIDTH));
    for (const auto& entry : InputSetup::DEFAULT_BINDS)
        for (int slot = 0; slot < Settings::BIND_SLOTS; ++slot)
            EXPECT_LE(panel->bind_button(entry.action, slot)->global_rect().end().x, bar.position.x)
                << entry.action;

    engine::Input& input = engine::Input::get();
    const glm::vec2 over = panel->bind_button("p1_up", 1)->global_rect().center();
    // The pointer is moved first because the wheel acts on what lies under it.
    input.feed_sdl_event(test_support::sdl_motion(int(over.x), int(over.y)));
    input.feed_sdl_event(test_support::sdl_wheel(-1.0f));
    EXPECT_GT(grid->scroll_vertical(), 0.0f) << "the wheel over the buttons scrolls the grid";
    input.feed_sdl_event(test_support::sdl_wheel(1.0f));
    EXPECT_EQ(grid->scroll_vertical(), 0.0f);

    // The grabber dragged down by the whole view's height goes to the end.
    const glm::vec2 grab = bar.center();
    input.feed_sdl_event(test_support::sdl_motion(int(grab.x), int(grab.y)));
    input.feed_sdl_event(test_support::sdl_button(true, int(grab.x), int(grab.y)));
    // The bar is no longer than the view, so this distance overshoots the end and the scroll must
    // stop exactly at max_scroll().
    const int below = int(grab.y + grid->size().y);
    input.feed_sdl_event(test_support::sdl_motion(int(grab.x), below));
    input.feed_sdl_event(test_support::sdl_button(false, int(grab.x), below));
    EXPECT_EQ(grid->scroll_vertical(), grid->max_scroll().y);
    EXPECT_FALSE(panel->capturing()) << "grabbing the bar pressed no bind button";
}

TEST_F(SettingsPanelTest, HidingThePageCancelsTheCapture) {
    make_panel();
    capture("p1_jump", 0);
    panel->hide();
    EXPECT_FALSE(panel->capturing());
    EXPECT_EQ(bind_text("p1_jump", 0), "Espaço");
}

// With a display (offscreen) and SDL's dummy audio driver, a commit plays
// the preview sound on the mixer; without one there is no preview at all.
TEST_F(SettingsPanelTest, VolumeCommitsSoundThePreviewOnce) {
    // Created before the panel, since the preview exists only when there is a display.
    auto app = std::make_unique<engine::App>(engine::AppOptions{.width = 320, .height = 240, .vsync = false});
    if (!app->has_display()) GTEST_SKIP() << "no display on this machine";
    make_panel();
    ASSERT_NE(panel->preview(), nullptr);
    engine::AudioServer& mixer = engine::AudioServer::get();
    EXPECT_EQ(mixer.playing_voice_count(), 0) << "building sounds nothing";
    panel->volume_slider()->set_value(50.0);
    EXPECT_EQ(mixer.playing_voice_count(), 1);
    // Stopped so that the voice count is back at 0 and a sound from the aim slider would show.
    panel->preview()->stop();
    panel->sensitivity_slider()->set_value(150.0);
    EXPECT_EQ(mixer.playing_voice_count(), 0) << "the aim slider has no sound";
    // The app is a local and dies when the test body ends, before the fixture's members. The tree
    // is therefore torn down here, while the app still exists, and panel is cleared because it
    // would dangle.
    panel = nullptr;
    tree.reset();
}

}  // namespace
}  // namespace tarku
