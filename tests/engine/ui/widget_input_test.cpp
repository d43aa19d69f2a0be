/*
 * Sends mouse, keyboard, gamepad and text events through the interface and checks how widgets
 * react: buttons, text fields, sliders and scroll areas, plus which control gets the mouse at all.
 * A test places its widgets with offsets or minimum sizes, connects recorders to their signals,
 * lays out the screen and then compares the recorded signals and the widget state with exact
 * values. Text fields and sliders have screens of their own that connect the recorders and lay out
 * in the constructor. One scroll test starts a step earlier, with SDL events fed to the input
 * layer. The clipboard and the input layer are reached through static calls, so they are not part
 * of a test's own screen.
 */
#include <gtest/gtest.h>

#include "engine/input/input.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas_layer.hpp"
#include "engine/ui/clipboard.hpp"
#include "engine/ui/color_rect.hpp"
#include "engine/ui/h_slider.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/panel.hpp"
#include "engine/ui/progress_bar.hpp"
#include "engine/ui/scroll_container.hpp"
#include "engine/ui/vbox_container.hpp"
#include "tests/support/sdl_events.hpp"
#include "ui_test_util.hpp"

using namespace engine;

namespace {

// The right and bottom offsets take the rectangle's end and not its size: Rect2(100, 100, 120, 40)
// gives 100, 100, 220 and 140, so a click at (150, 120) lands inside.
Button* button_at(Node* parent, Rect2 r, std::string name = "Button") {
    auto* b = parent->make_child<Button>(name, name);
    b->set_offset(Control::SIDE_LEFT, r.position.x);
    b->set_offset(Control::SIDE_TOP, r.position.y);
    b->set_offset(Control::SIDE_RIGHT, r.end().x);
    b->set_offset(Control::SIDE_BOTTOM, r.end().y);
    return b;
}

// The callbacks keep the address of this object, so after watch it must stay where it is, neither
// copied nor moved, for as long as the button can signal.
struct Counts {
    int pressed = 0, down = 0, up = 0;
    std::vector<bool> toggled;
    void watch(Button* b) {
        b->pressed.connect([this] { ++pressed; });
        b->button_down.connect([this] { ++down; });
        b->button_up.connect([this] { ++up; });
        b->toggled.connect([this](bool on) { toggled.push_back(on); });
    }
};

TEST(ButtonInput, ClickReleasedInsidePresses) {
    ui_test::Screen screen;
    Button* b = button_at(screen.root, Rect2(100, 100, 120, 40));
    Counts c;
    c.watch(b);
    EXPECT_TRUE(screen.click({150, 120}));
    EXPECT_EQ(c.pressed, 1);
    EXPECT_EQ(c.down, 1);
    EXPECT_EQ(c.up, 1);
    // Nothing here asks for the focus: the click itself gave it to the button.
    EXPECT_TRUE(b->has_focus());
}

TEST(ButtonInput, ReleasedOutsideCancels) {
    ui_test::Screen screen;
    Button* b = button_at(screen.root, Rect2(100, 100, 120, 40));
    Counts c;
    c.watch(b);
    // A bare press does not lay out the screen as click does, so the button needs its rectangle
    // before the press.
    screen.layout();
    screen.press({150, 120});
    EXPECT_TRUE(b->is_held());
    screen.move({500, 500});
    // The pointer has left while the mouse button is still down, and the look falls back to normal
    // at once, before the release.
    EXPECT_EQ(b->draw_mode(), Button::DrawMode::NORMAL);
    screen.release({500, 500});
    EXPECT_EQ(c.pressed, 0);
    // A cancelled press still reports the button going up, so down and up stay paired even when
    // pressed is not sent.
    EXPECT_EQ(c.up, 1);
}

TEST(ButtonInput, DisabledIgnoresEverything) {
    ui_test::Screen screen;
    Button* b = button_at(screen.root, Rect2(100, 100, 120, 40));
    b->set_disabled(true);
    Counts c;
    c.watch(b);
    // Three ways in are tried one after another: the mouse, a key after asking for the focus, and
    // a direct call to press. None may count.
    screen.click({150, 120});
    b->grab_focus();
    screen.key(SDL_SCANCODE_RETURN);
    b->press();
    EXPECT_EQ(c.pressed, 0);
    EXPECT_EQ(b->draw_mode(), Button::DrawMode::DISABLED);
}

TEST(ButtonInput, KeysAndPadPressTheFocusedButton) {
    ui_test::Screen screen;
    Button* b = button_at(screen.root, Rect2(100, 100, 120, 40));
    Counts c;
    c.watch(b);
    screen.layout();
    EXPECT_FALSE(screen.key(SDL_SCANCODE_RETURN));  // nothing focused yet
    b->grab_focus();
    EXPECT_TRUE(screen.key(SDL_SCANCODE_RETURN));
    EXPECT_TRUE(screen.key(SDL_SCANCODE_SPACE));
    EXPECT_TRUE(screen.pad(PAD_A));
    // One each for Return, Space and the pad button; the key and pad helpers send a down and an
    // up, and that pair makes a single press.
    EXPECT_EQ(c.pressed, 3);
    EXPECT_FALSE(screen.key(SDL_SCANCODE_F5));  // not the button's: goes on to the game
}

TEST(ButtonInput, ToggleFlipsAndReports) {
    ui_test::Screen screen;
    Button* b = button_at(screen.root, Rect2(100, 100, 120, 40));
    b->set_toggle_mode(true);
    Counts c;
    c.watch(b);
    screen.click({150, 120});
    screen.click({150, 120});
    // The first click turns the button on and the second turns it off, while pressed counts both
    // clicks whatever the new state is.
    EXPECT_EQ(c.toggled, (std::vector<bool>{true, false}));
    EXPECT_EQ(c.pressed, 2);
    b->set_pressed_no_signal(true);
    EXPECT_TRUE(b->is_pressed());
    // Still the two entries from the clicks: setting the state this way changes it without a
    // report.
    EXPECT_EQ(c.toggled.size(), 2u);
}

TEST(ButtonInput, GroupKeepsOnePressed) {
    ui_test::Screen screen;
    auto group = ButtonGroup::create();
    Button* a = button_at(screen.root, Rect2(0, 0, 100, 40), "A");
    Button* b = button_at(screen.root, Rect2(0, 50, 100, 40), "B");
    a->set_button_group(group);
    b->set_button_group(group);
    // Done before the recorders are connected, so A's first switch to on does not show up in the
    // counts below.
    a->set_pressed(true);
    Counts ca, cb;
    ca.watch(a);
    cb.watch(b);
    std::vector<Button*> group_pressed;
    group->pressed.connect([&](Button* x) { group_pressed.push_back(x); });

    screen.click({50, 70});
    EXPECT_TRUE(b->is_pressed());
    EXPECT_FALSE(a->is_pressed());
    // One click on B gives two reports: A is switched off by the group and B is switched on.
    EXPECT_EQ(ca.toggled, std::vector<bool>{false});
    EXPECT_EQ(cb.toggled, std::vector<bool>{true});
    // Pressing the pressed one keeps it pressed.
    screen.click({50, 70});
    EXPECT_TRUE(b->is_pressed());
    EXPECT_EQ(cb.toggled.size(), 1u);
    EXPECT_EQ(group->pressed_button(), b);
    // The group reports the second click too, although B's state did not change and its own
    // toggled signal stayed quiet. Listeners of the group must expect the same button twice in a
    // row.
    EXPECT_EQ(group_pressed, (std::vector<Button*>{b, b}));
}

TEST(MouseRouting, FiltersDecideWhoGetsTheClick) {
    ui_test::Screen screen;
    Button* under = button_at(screen.root, Rect2(100, 100, 200, 100), "Under");
    auto* label = screen.root->make_child<Label>("Caption", "texto");  // ignores the mouse
    label->set_offset(Control::SIDE_LEFT, 100);
    label->set_offset(Control::SIDE_TOP, 100);
    label->set_offset(Control::SIDE_RIGHT, 300);
    label->set_offset(Control::SIDE_BOTTOM, 200);
    Counts c;
    c.watch(under);
    std::vector<InputEvent::Kind> unhandled;
    // Collects what the interface leaves over, which is how an event would reach the game.
    screen.ui.unhandled_input.connect([&](const InputEvent& e) { unhandled.push_back(e.kind); });

    screen.click({150, 150});
    EXPECT_EQ(c.pressed, 1);

    auto* blocker = screen.root->make_child<Panel>("Blocker");  // stops the mouse
    blocker->set_offset(Control::SIDE_LEFT, 100);
    blocker->set_offset(Control::SIDE_TOP, 100);
    blocker->set_offset(Control::SIDE_RIGHT, 300);
    blocker->set_offset(Control::SIDE_BOTTOM, 200);
    EXPECT_TRUE(screen.click({150, 150}));
    EXPECT_EQ(c.pressed, 1);
    // The panel does nothing with the click, yet it uses up both the press and the release;
    // stopping the mouse is enough to keep them from the game.
    EXPECT_TRUE(unhandled.empty());

    EXPECT_FALSE(screen.click({600, 500}));  // nothing there: the game gets it
    // The press and the release arrive as separate events, hence two for one click.
    EXPECT_EQ(unhandled.size(), 2u);
}

TEST(MouseRouting, TopLayerFirstAndHiddenLayersSkipped) {
    ui_test::Screen screen;
    auto* low = screen.tree.root()->make_child<CanvasLayer>("Hud", 1);
    auto* high = screen.tree.root()->make_child<CanvasLayer>("Pause", 10);
    // Built high first, so tree order alone would put the low one on top.
    Button* top = button_at(high, Rect2(0, 0, 200, 200), "Top");
    Button* bottom = button_at(low, Rect2(0, 0, 200, 200), "Bottom");
    Counts ct, cb;
    ct.watch(top);
    cb.watch(bottom);
    // Both buttons cover the same 200 x 200 area, so the position cannot decide between them; the
    // layers 10 and 1 do.
    screen.click({50, 50});
    EXPECT_EQ(ct.pressed, 1);
    EXPECT_EQ(cb.pressed, 0);
    high->hide();
    screen.click({50, 50});
    EXPECT_EQ(cb.pressed, 1);
    // The last entry is the control on top, and with the high layer hidden that is the low layer's
    // button.
    EXPECT_EQ(screen.ui.top_controls().back(), bottom);
}

TEST(MouseRouting, PassLetsTheParentSeeUnusedEvents) {
    ui_test::Screen screen;
    auto* outer = screen.root->make_child<Control>("Outer");
    outer->set_anchors_preset(Control::LayoutPreset::FULL_RECT);
    auto* inner = outer->make_child<Control>("Inner");
    inner->set_custom_minimum_size({100, 100});
    // With PASS the inner control is hit first and the event then climbs to its parent, so both
    // handlers see it, in that order.
    inner->set_mouse_filter(Control::MouseFilter::PASS);
    std::vector<std::string> seen;
    outer->gui_input_signal.connect([&](const InputEvent& e) {
        // A click is a press and a release; without the test for pressed each name would be
        // recorded twice.
        if (e.kind == InputEvent::Kind::MOUSE_BUTTON && e.pressed) seen.push_back("outer");
    });
    inner->gui_input_signal.connect([&](const InputEvent& e) {
        if (e.kind == InputEvent::Kind::MOUSE_BUTTON && e.pressed) seen.push_back("inner");
    });
    screen.click({50, 50});
    EXPECT_EQ(seen, (std::vector<std::string>{"inner", "outer"}));
}

TEST(MouseRouting, HoverTooltipAndCursor) {
    ui_test::Screen screen;
    Button* b = button_at(screen.root, Rect2(100, 100, 100, 40));
    b->set_tooltip_text("Do time");
    auto* field = screen.root->make_child<LineEdit>("Field");
    // The right and bottom are not set here, so the pointer is later put near this corner, at 20
    // px across and 10 px down.
    field->set_offset(Control::SIDE_LEFT, 400);
    field->set_offset(Control::SIDE_TOP, 100);
    int entered = 0, exited = 0;
    b->mouse_entered.connect([&] { ++entered; });
    b->mouse_exited.connect([&] { ++exited; });
    screen.layout();
    screen.move({150, 120});
    EXPECT_EQ(screen.ui.hovered(), b);
    EXPECT_EQ(b->draw_mode(), Button::DrawMode::HOVER);
    // The tooltip waits for the pointer to rest: 0.3 s is too short, and 0.6 s in total is enough.
    // The delay has to stay between the two for this test to hold.
    screen.tree.frame(0.3);
    EXPECT_FALSE(screen.ui.tooltip_visible());
    screen.tree.frame(0.3);
    EXPECT_EQ(screen.ui.tooltip_shown(), "Do time");
    // A single move does it all: it leaves the button, hides the tooltip and takes the cursor
    // shape from the field now under the pointer.
    screen.move({420, 110});
    EXPECT_FALSE(screen.ui.tooltip_visible());
    EXPECT_EQ(screen.ui.cursor_shape(), Control::CursorShape::IBEAM);
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(exited, 1);
}

// --- text fields -----------------------------------------------------------------

struct FieldScreen : ui_test::Screen {
    LineEdit* field;
    std::vector<std::string> changes;
    std::vector<std::string> submitted;
    FieldScreen() {
        field = root->make_child<LineEdit>("Field");
        field->set_custom_minimum_size({300, 40});
        field->text_changed.connect([this](const std::string& t) { changes.push_back(t); });
        field->text_submitted.connect([this](const std::string& t) { submitted.push_back(t); });
        // The recorders are connected before this point, so they see all the edits a test makes.
        // The field ends up focused, which typing relies on.
        layout();
        field->grab_focus();
    }
    // Text takes a path of its own, apart from key events, and arrives as one string; a call that
    // changes the field makes one entry in changes, however many characters it holds.
    void type(std::string_view text) { ui.text_input(text); }
    // The modifier goes down before the key and up after it, so the key is read as a shortcut and
    // the next one is plain again.
    void chord(int modifier, int key_code) {
        hold(modifier, true);
        key(key_code);
        hold(modifier, false);
    }
};

TEST(LineEditInput, MaxLengthCountsCodePoints) {
    FieldScreen s;
    s.field->set_max_length(5);
    s.type("ação");
    s.type("ãé!");
    // The first text is 4 code points but 6 bytes in UTF-8, so a limit counted in bytes would
    // already have cut it. With a limit of 5 there is room for one more, and of the second text
    // just its first letter goes in.
    EXPECT_EQ(s.field->text(), "açãoã");
    EXPECT_EQ(s.field->caret_column(), 5);
    s.type("x");
    // The rejected "x" leaves no entry: a full field reports no change.
    EXPECT_EQ(s.changes, (std::vector<std::string>{"ação", "açãoã"}));
    s.field->set_text("Jogador muito comprido");
    // The limit holds for text set from code as well, which is cut to its first 5 characters.
    EXPECT_EQ(s.field->text(), "Jogad");
}

TEST(LineEditInput, FilterDropsRejectedCharacters) {
    FieldScreen s;
    s.field->set_character_filter([](char32_t c) { return c >= U'0' && c <= U'9'; });
    s.type("1a2\n3");
    EXPECT_EQ(s.field->text(), "123");
    s.type("abc");
    // The one entry comes from the first call. Text that the filter rejects entirely changes
    // nothing and is not reported.
    EXPECT_EQ(s.changes.size(), 1u);
}

TEST(LineEditInput, ControlCharactersNeverEnter) {
    FieldScreen s;
    // No filter is set: the field itself drops the tab, 0x01 and 0x7f and keeps the letters around
    // them.
    s.type("a\tb\x01\x7f");
    EXPECT_EQ(s.field->text(), "ab");
}

TEST(LineEditInput, EditingKeysAndSubmit) {
    FieldScreen s;
    s.type("sala");
    s.key(SDL_SCANCODE_BACKSPACE);
    EXPECT_EQ(s.field->text(), "sal");
    // The caret goes to the front, so Delete takes the "s" of "sal" and leaves "al"; End then
    // brings it back so the next letter is appended, giving "ala".
    s.key(SDL_SCANCODE_HOME);
    s.key(SDL_SCANCODE_DELETE);
    EXPECT_EQ(s.field->text(), "al");
    s.key(SDL_SCANCODE_END);
    s.type("a");
    s.key(SDL_SCANCODE_RETURN);
    EXPECT_EQ(s.submitted, std::vector<std::string>{"ala"});
    // Up and down are not the field's: focus navigation and the game get them.
    EXPECT_FALSE(s.key(SDL_SCANCODE_UP));
}

TEST(LineEditInput, SelectionCopyCutPaste) {
    FieldScreen s;
    s.type("192.168.0.1");
    s.hold(SDL_SCANCODE_LSHIFT, true);
    // The caret stands at the end after typing, so three steps left with Shift down select the
    // last three characters.
    for (int i = 0; i < 3; ++i) s.key(SDL_SCANCODE_LEFT);
    s.hold(SDL_SCANCODE_LSHIFT, false);
    EXPECT_EQ(s.field->selected_text(), "0.1");
    s.chord(SDL_SCANCODE_LCTRL, SDL_SCANCODE_C);
    EXPECT_EQ(Clipboard::get(), "0.1");
    s.type("9");  // typing replaces the selection
    EXPECT_EQ(s.field->text(), "192.168.9");
    s.chord(SDL_SCANCODE_LCTRL, SDL_SCANCODE_V);
    EXPECT_EQ(s.field->text(), "192.168.90.1");
    s.chord(SDL_SCANCODE_LCTRL, SDL_SCANCODE_A);
    s.chord(SDL_SCANCODE_LCTRL, SDL_SCANCODE_X);
    EXPECT_EQ(s.field->text(), "");
    // The cut replaced the earlier "0.1" on the clipboard with the whole text.
    EXPECT_EQ(Clipboard::get(), "192.168.90.1");
}

TEST(LineEditInput, PasteObeysLengthAndFilter) {
    FieldScreen s;
    s.field->set_max_length(3);
    s.field->set_character_filter([](char32_t c) { return c != U' '; });
    Clipboard::set("a b c d\ne");
    s.chord(SDL_SCANCODE_LCTRL, SDL_SCANCODE_V);
    // Rejected characters do not use up the limit: spaces and the line break go first and then
    // three characters are kept. Cutting to three first would leave "a b", and so "ab".
    EXPECT_EQ(s.field->text(), "abc");
}

TEST(LineEditInput, TypingNeedsFocus) {
    FieldScreen s;
    s.field->release_focus();
    s.type("x");
    EXPECT_EQ(s.field->text(), "");
}

// --- sliders -------------------------------------------------------------------------

struct SliderScreen : ui_test::Screen {
    HSlider* slider;
    std::vector<double> values;
    int starts = 0;
    std::vector<bool> ends;
    SliderScreen() {
        slider = root->make_child<HSlider>("Volume");
        slider->set_offset(Control::SIDE_LEFT, 100);
        slider->set_offset(Control::SIDE_RIGHT, 316);  // 216 wide: 200 px of travel for a 16 px knob
        slider->set_min(0);
        slider->set_max(100);
        slider->set_step(5);
        slider->value_changed.connect([this](double v) { values.push_back(v); });
        slider->drag_started.connect([this] { ++starts; });
        slider->drag_ended.connect([this](bool changed) { ends.push_back(changed); });
        // The at helper reads the slider's rectangle, so the layout has to be done before a test
        // asks for a point.
        layout();
    }
    // Gives the point where the knob's centre stands for a ratio. The centre starts half a knob
    // in, at 100 + 8 = 108, and ends at 308, so 0.5 is x = 208. Ratios above 1 give points past
    // the end on purpose.
    glm::vec2 at(double ratio) const {
        return {108.0f + 200.0f * float(ratio), slider->global_rect().center().y};
    }
};

TEST(SliderInput, DragReportsStartStepsAndEnd) {
    SliderScreen s;
    s.press(s.at(0.5));
    EXPECT_EQ(s.starts, 1);
    EXPECT_TRUE(s.slider->dragging());
    s.move(s.at(0.62));
    s.move(s.at(0.9));
    s.move(s.at(2.0));  // past the end: clamped
    s.release(s.at(2.0));
    // The press itself jumps to 50. The move to 0.62 means 62, which snaps to the nearest step of
    // 5, 60; the point past the end is held at 100.
    EXPECT_EQ(s.values, (std::vector<double>{50, 60, 90, 100}));
    EXPECT_EQ(s.ends, std::vector<bool>{true});
    EXPECT_FALSE(s.slider->dragging());
}

TEST(SliderInput, DragBackToTheStartReportsNoChange) {
    SliderScreen s;
    s.slider->set_value(50);
    // Setting the value also reports it, so the record is emptied before the drag.
    s.values.clear();
    s.press(s.at(0.5));
    s.move(s.at(0.7));
    s.move(s.at(0.5));
    s.release(s.at(0.5));
    // The flag compares the value at the end with the one at the start: 50 went to 70 and back to
    // 50, so nothing changed overall.
    EXPECT_EQ(s.ends, std::vector<bool>{false});
}

TEST(SliderInput, KeysPadAndWheelStepWithoutDragging) {
    SliderScreen s;
    s.slider->grab_focus();
    s.key(SDL_SCANCODE_RIGHT);
    s.pad(PAD_DPAD_RIGHT);
    s.key(SDL_SCANCODE_LEFT);
    s.wheel(s.at(0.0), 1.0f);
    // Right and the pad add a step of 5, Left takes one away and a wheel turn up adds one. The
    // wheel's position over the slider does not set the value as a press would.
    EXPECT_EQ(s.values, (std::vector<double>{5, 10, 5, 10}));
    EXPECT_EQ(s.starts, 0);
    EXPECT_TRUE(s.ends.empty());
    // Down may go unused or may move the focus away; what fails is the slider using the key and
    // keeping the focus.
    EXPECT_FALSE(s.key(SDL_SCANCODE_DOWN) && s.slider->has_focus());
}

TEST(RangeValues, ClampAndSnap) {
    ProgressBar bar;
    bar.set_max(200);
    bar.set_value(150);
    EXPECT_DOUBLE_EQ(bar.ratio(), 0.75);
    bar.set_value(1e9);
    EXPECT_DOUBLE_EQ(bar.value(), 200);
    // NaN compares false with everything, so plain comparisons against the limits would let it
    // through; it has to end up as 0 here.
    bar.set_value(std::nan(""));
    EXPECT_DOUBLE_EQ(bar.value(), 0);
    HSlider slider;
    slider.set_step(10);
    slider.set_value(44);
    EXPECT_DOUBLE_EQ(slider.value(), 40);
}

// --- scrolling --------------------------------------------------------------------------

TEST(ScrollInput, WheelScrollsOverButtonsAndClipsHits) {
    ui_test::Screen screen;
    auto* scroll = screen.root->make_child<ScrollContainer>("List");
    scroll->set_custom_minimum_size({200, 100});
    auto* list = scroll->make_child<VBoxContainer>();
    // With no gaps the rows sit at multiples of 50: six make 300 px in a 100 px view, which leaves
    // 200 px to scroll.
    list->add_theme_constant_override("separation", 0);
    std::vector<Button*> rows;
    for (int i = 0; i < 6; ++i) {
        rows.push_back(list->make_child<Button>("Row" + std::to_string(i), "row"));
        rows.back()->set_custom_minimum_size({100, 50});
    }
    screen.layout();
    EXPECT_EQ(scroll->max_scroll().y, 200.0f);
    // Row 3 (150..200) lies under the view's bottom: hidden, so not hit.
    EXPECT_EQ(screen.ui.control_at({50, 160}), nullptr);
    EXPECT_TRUE(screen.wheel({50, 50}, -1.0f));
    // One wheel step down is 48 px; ten more would reach 528 and stop at the limit of 200.
    EXPECT_EQ(scroll->scroll_vertical(), 48.0f);
    screen.wheel({50, 50}, -10.0f);
    EXPECT_EQ(scroll->scroll_vertical(), 200.0f);
    // Scrolled by 200, the point at y = 10 is 210 in the content, inside row 4 (200 to 250).
    EXPECT_EQ(screen.ui.control_at({50, 10}), rows[4]);
    screen.wheel({50, 50}, -1.0f);
    EXPECT_EQ(scroll->scroll_vertical(), 200.0f);
}

// The wheel as SDL sends it: a turn with no position of its own, after the
// pointer moved. It goes through the input layer's translation to the
// interface, which scrolls the area under the pointer and not the one at the
// window's corner.
TEST(ScrollInput, AWheelTurnFromTheSystemScrollsTheAreaUnderThePointer) {
    ui_test::Screen screen;
    Input& input = Input::get();
    // Passes the input layer's events on to this screen, so the SDL events below end in the same
    // call that the other tests make directly.
    input.event.connect(&screen.ui, [&screen](const InputEvent& e) { screen.ui.input(e); });
    std::vector<ScrollContainer*> areas;
    // Two areas side by side, at x 0 to 200 and 400 to 600, so the pointer's place decides which
    // one scrolls.
    for (float left : {0.0f, 400.0f}) {
        auto* scroll = screen.root->make_child<ScrollContainer>();
        scroll->set_offset(Control::SIDE_LEFT, left);
        scroll->set_offset(Control::SIDE_RIGHT, left + 200.0f);
        scroll->set_offset(Control::SIDE_BOTTOM, 100.0f);
        auto* list = scroll->make_child<VBoxContainer>();
        for (int i = 0; i < 6; ++i) list->make_child<Button>("", "row")->set_custom_minimum_size({100, 50});
        areas.push_back(scroll);
    }
    screen.layout();
    auto move_to = [&](int x, int y) { input.feed_sdl_event(test_support::sdl_motion(x, y)); };
    auto turn = [&](float steps) { input.feed_sdl_event(test_support::sdl_wheel(steps)); };
    move_to(450, 60);
    turn(-1.0f);
    EXPECT_EQ(areas[0]->scroll_vertical(), 0.0f);
    EXPECT_EQ(areas[1]->scroll_vertical(), 48.0f);
    move_to(120, 30);
    turn(-2.0f);
    turn(1.0f);
    // Two steps down reach 96 and one up returns to 48; the other area keeps its own 48 from
    // before.
    EXPECT_EQ(areas[0]->scroll_vertical(), 48.0f);
    EXPECT_EQ(areas[1]->scroll_vertical(), 48.0f);
    move_to(700, 300);  // over nothing that scrolls
    turn(-1.0f);
    EXPECT_EQ(areas[0]->scroll_vertical(), 48.0f);
    EXPECT_EQ(areas[1]->scroll_vertical(), 48.0f);
}

// Content wider than the view may not cover the bar: the bar keeps its room
// beside the content and takes the mouse even where a child reaches under it.
TEST(ScrollInput, TheBarHasItsRoomAndCanBeDragged) {
    ui_test::Screen screen;
    auto* frame = screen.root->make_child<VBoxContainer>();
    frame->set_offset(Control::SIDE_RIGHT, 10.0f);  // narrower than anything inside
    auto* scroll = frame->make_child<ScrollContainer>();
    scroll->set_horizontal_scroll_mode(ScrollContainer::ScrollMode::DISABLED);
    scroll->set_custom_minimum_size({0, 100});
    auto* list = scroll->make_child<VBoxContainer>();
    list->add_theme_constant_override("separation", 0);
    std::vector<Button*> rows;
    for (int i = 0; i < 5; ++i) {
        rows.push_back(list->make_child<Button>("", "row"));
        rows.back()->set_custom_minimum_size({200, 50});
    }
    screen.layout();
    const float bar_width = 8.0f;  // the theme's
    // The frame is 10 px wide and the area asks for no width, so its size comes from inside: the
    // 200 px rows plus the bar.
    EXPECT_EQ(scroll->size().x, 200.0f + bar_width);
    const Rect2 bar = scroll->bar_rect();
    EXPECT_EQ(bar.size.x, bar_width);
    EXPECT_EQ(bar.position.x, 200.0f);
    for (Button* row : rows) EXPECT_LE(row->global_rect().end().x, 200.0f);

    // A child that still reaches under the bar does not take its clicks.
    auto* overhang = rows[0]->make_child<ColorRect>();
    overhang->set_offset(Control::SIDE_RIGHT, 300.0f);
    overhang->set_offset(Control::SIDE_BOTTOM, 50.0f);
    screen.layout();
    // Shows that the overhang does take the mouse where there is no bar; without this the next
    // check could pass for the wrong reason.
    ASSERT_EQ(screen.ui.control_at(glm::vec2(150.0f, 25.0f)), overhang);
    // The bar's rectangle is relative to the scroll area, so the area's position is added to get a
    // point on the screen.
    const glm::vec2 grab = scroll->global_position() + scroll->bar_rect().center();
    EXPECT_EQ(screen.ui.control_at(grab), scroll);

    // 250 px of content in a 100 px view: the bar is 40 px long on a 100 px
    // track, so 30 px of drag is half the way.
    screen.press(grab);
    screen.move(grab + glm::vec2(0.0f, 30.0f));
    // The knob has 60 px to move for 150 px of scrolling, so 30 px of drag gives 75.
    EXPECT_EQ(scroll->scroll_vertical(), 75.0f);
    screen.move(grab + glm::vec2(0.0f, 500.0f));
    EXPECT_EQ(scroll->scroll_vertical(), scroll->max_scroll().y);
    screen.release(grab + glm::vec2(0.0f, 500.0f));
    screen.move(grab);
    EXPECT_EQ(scroll->scroll_vertical(), scroll->max_scroll().y) << "the drag ended with the release";
}

}  // namespace
