/*
 * Drives keyboard, gamepad and mouse input through a test screen and checks which control holds
 * the focus afterwards. Most tests start from a laid-out 3 x 3 grid of buttons, where button i
 * sits in row i / 3 and column i % 3, so an arrow to the side changes the index by 1 and one up or
 * down by 3. The focus is placed with grab_focus() first, then events are sent and the focused
 * index is read back. The remaining tests build their own small trees for focus signals and for
 * scrolling to the focused row.
 */
#include <gtest/gtest.h>

#include "engine/ui/button.hpp"
#include "engine/ui/canvas_layer.hpp"
#include "engine/ui/grid_container.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/scroll_container.hpp"
#include "engine/ui/vbox_container.hpp"
#include "ui_test_util.hpp"

using namespace engine;

namespace {

// A 3 x 3 grid of buttons named B0..B8, row by row.
struct GridScreen : ui_test::Screen {
    // Borrowed pointers, indexed by button number; the grid holds the buttons themselves.
    std::vector<Button*> buttons;
    GridScreen() {
        auto* grid = root->make_child<GridContainer>("Grid", 3);
        grid->add_theme_constant_override("h_separation", 10);
        grid->add_theme_constant_override("v_separation", 10);
        for (int i = 0; i < 9; ++i) {
            auto* b = grid->make_child<Button>("B" + std::to_string(i), std::to_string(i));
            b->set_custom_minimum_size({80, 40});
            buttons.push_back(b);
        }
        // Arrow moves depend on where the buttons are, so the grid is laid out before a test sends
        // its first key.
        layout();
    }
    // Gives the index of the focused button, or -1 when none of the nine has the focus, which
    // includes the focus being on some other control.
    int focused() const {
        for (size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i]->has_focus()) return int(i);
        return -1;
    }
};

// A starting button, the keys pressed one after another, and the button that must have the focus
// at the end.
struct WalkCase {
    const char* name;
    int start;
    // Scancodes, with one convention of this table: a negated Tab stands for Shift+Tab. Real
    // scancodes aren't negative, so the two can't collide.
    std::vector<int> keys;
    int expected;
};

class FocusWalk : public testing::TestWithParam<WalkCase> {};

TEST_P(FocusWalk, ArrowsAndTabMoveFocus) {
    GridScreen screen;
    screen.buttons[size_t(GetParam().start)]->grab_focus();
    for (int k : GetParam().keys) {
        if (k == -SDL_SCANCODE_TAB) {
            // Shift is held just around this one Tab and released again, so later keys in the same
            // case arrive without it.
            screen.hold(SDL_SCANCODE_LSHIFT, true);
            screen.key(SDL_SCANCODE_TAB);
            screen.hold(SDL_SCANCODE_LSHIFT, false);
        } else {
            screen.key(k);
        }
    }
    EXPECT_EQ(screen.focused(), GetParam().expected);
}

// Arrows stop at the border while Tab goes round: right from 2 stays at 2, and three downs from 1
// go 4, 7, 7, but Tab from 8 leads to 0 and Shift+Tab from 0 to 8.
INSTANTIATE_TEST_SUITE_P(
    Cases, FocusWalk,
    testing::Values(WalkCase{"right", 4, {SDL_SCANCODE_RIGHT}, 5},
                    WalkCase{"left", 4, {SDL_SCANCODE_LEFT}, 3}, WalkCase{"up", 4, {SDL_SCANCODE_UP}, 1},
                    WalkCase{"down", 4, {SDL_SCANCODE_DOWN}, 7},
                    WalkCase{"edge_stays", 2, {SDL_SCANCODE_RIGHT}, 2},
                    WalkCase{"down_then_down_stops_at_bottom",
                             1,
                             {SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN},
                             7},
                    WalkCase{"tab_in_tree_order", 0, {SDL_SCANCODE_TAB, SDL_SCANCODE_TAB}, 2},
                    WalkCase{"tab_wraps", 8, {SDL_SCANCODE_TAB}, 0},
                    WalkCase{"shift_tab_back", 0, {-SDL_SCANCODE_TAB}, 8}),
    [](const testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

TEST(Focus, PadDpadAndStickNavigate) {
    GridScreen screen;
    screen.buttons[0]->grab_focus();
    screen.pad(PAD_DPAD_RIGHT);
    EXPECT_EQ(screen.focused(), 1);
    // The stick moves one step per push past the threshold, not per report.
    screen.ui.input(InputEvent::pad_axis_event(0, PAD_LEFT_Y, 0.8f));
    // The stick is still pushed, so this second report must not move again; if it did, the focus
    // would be at 7 here and not at 4.
    screen.ui.input(InputEvent::pad_axis_event(0, PAD_LEFT_Y, 0.9f));
    EXPECT_EQ(screen.focused(), 4);
    // Letting the stick fall back near the centre ends the push, so the next 0.7 counts as a new
    // one and moves from 4 to 7.
    screen.ui.input(InputEvent::pad_axis_event(0, PAD_LEFT_Y, 0.1f));
    screen.ui.input(InputEvent::pad_axis_event(0, PAD_LEFT_Y, 0.7f));
    EXPECT_EQ(screen.focused(), 7);
}

// Button 1 is out because it is hidden and button 2 because of its focus mode, so a single Tab
// from 0 has to pass both and land on 3.
TEST(Focus, SkipsHiddenAndUnfocusableControls) {
    GridScreen screen;
    screen.buttons[1]->hide();
    screen.buttons[2]->set_focus_mode(Control::FocusMode::NONE);
    screen.layout();
    screen.buttons[0]->grab_focus();
    screen.key(SDL_SCANCODE_TAB);
    EXPECT_EQ(screen.focused(), 3);
}

// By position the right arrow would lead from 0 to 1; the neighbour set by hand overrides that,
// however far away it is.
TEST(Focus, ExplicitNeighbourWins) {
    GridScreen screen;
    screen.buttons[0]->set_focus_neighbor(Control::SIDE_RIGHT, screen.buttons[8]);
    screen.buttons[0]->grab_focus();
    screen.key(SDL_SCANCODE_RIGHT);
    EXPECT_EQ(screen.focused(), 8);
}

TEST(Focus, StaysInsideItsOwnTopControl) {
    GridScreen screen;
    auto* layer = screen.tree.root()->make_child<CanvasLayer>("Overlay", 10);
    auto* other = layer->make_child<Button>("Other", "x");
    // Places the button in line with the grid's top row and to its right, where a search by
    // position alone would find it from button 2. It lives under another canvas layer, so the
    // focus must stay put.
    other->set_position({700, 0});
    other->set_custom_minimum_size({80, 40});
    screen.layout();
    screen.buttons[2]->grab_focus();
    screen.key(SDL_SCANCODE_RIGHT);
    EXPECT_EQ(screen.focused(), 2);
    EXPECT_FALSE(other->has_focus());
}

TEST(Focus, SignalsAndClickFocus) {
    ui_test::Screen screen;
    auto* box = screen.root->make_child<VBoxContainer>();
    auto* field = box->make_child<LineEdit>("Name");
    field->set_custom_minimum_size({200, 40});
    int entered = 0, exited = 0;
    field->focus_entered.connect([&] { ++entered; });
    field->focus_exited.connect([&] { ++exited; });
    screen.click(screen.centre_of(field));
    EXPECT_TRUE(field->has_focus());
    // A click on nothing takes the focus away (the name field saves on that).
    screen.click({700, 500});
    EXPECT_FALSE(field->has_focus());
    // Both counters cover the two clicks together, so a signal sent twice for one change would
    // show up here.
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(exited, 1);
}

TEST(Focus, HidingTheFocusedControlDropsFocus) {
    GridScreen screen;
    screen.buttons[4]->grab_focus();
    screen.buttons[4]->hide();
    // The checks run after one frame, so the test doesn't settle whether the focus goes in hide()
    // itself or during the frame.
    screen.tree.frame(1.0 / 60.0);
    EXPECT_EQ(screen.ui.focus_owner(), nullptr);
    // With no focus owner nothing takes the Return key, and key() reports it as unhandled; the
    // hidden button must not react.
    EXPECT_FALSE(screen.key(SDL_SCANCODE_RETURN));
}

TEST(Focus, ScrollFollowsTheFocusedControl) {
    ui_test::Screen screen;
    auto* scroll = screen.root->make_child<ScrollContainer>();
    scroll->set_custom_minimum_size({200, 100});
    auto* list = scroll->make_child<VBoxContainer>();
    // Without gaps row i spans i * 50 to i * 50 + 50, which makes the scroll positions below easy
    // to work out.
    list->add_theme_constant_override("separation", 0);
    std::vector<Button*> rows;
    for (int i = 0; i < 10; ++i) {
        rows.push_back(list->make_child<Button>("Row" + std::to_string(i), "row"));
        rows.back()->set_custom_minimum_size({100, 50});
    }
    screen.layout();
    EXPECT_FLOAT_EQ(scroll->scroll_vertical(), 0.0f);
    rows[5]->grab_focus();
    // Scrolls down just far enough to show the row's bottom edge: 300 - 100 = 200.
    EXPECT_FLOAT_EQ(scroll->scroll_vertical(), 200.0f);  // row 5 spans 250..300, the view 100 px
    rows[1]->grab_focus();
    // Row 1 spans 50..100 and lies above the current view of 200..300, so this time its top edge
    // is brought to the top of the view.
    EXPECT_FLOAT_EQ(scroll->scroll_vertical(), 50.0f);
}

}  // namespace
