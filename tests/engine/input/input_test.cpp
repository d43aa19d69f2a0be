/*
 * Checks how Input turns keys, mouse buttons, pads and synthetic presses into named actions, and
 * how SDL events become InputEvents. The fixture binds a few actions on the shared Input instance,
 * feeds events through parse_event() and reads the action queries. Two views are tested: one per
 * frame, whose "just" answers end with end_frame(), and one per fixed step, open between
 * begin_step() and end_step(). The translation tests at the end call translate_sdl_event()
 * directly and need no fixture.
 */
#include "engine/input/input.hpp"

#include <cmath>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/core/node.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/input/input_codes.hpp"
#include "engine/input/sdl_input_translation.hpp"

namespace engine {
namespace {

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Input outlives each test, so old actions and presses are dropped first; end_frame() then
        // clears any "just" answers they left behind.
        input.input_map().clear();
        input.release_all();
        input.end_frame();
        map().add_action("jump", 0.5f);
        map().action_add_bind("jump", InputBind::key(SDL_SCANCODE_SPACE));
        map().action_add_bind("jump", InputBind::mouse_button(MOUSE_LEFT));
        map().action_add_bind("jump", InputBind::pad_button(PAD_A, 0));
        // The sign picks the half of the axis that drives the action. Up is -1 because SDL's stick
        // Y grows downwards.
        for (auto [name, dir] : {std::pair{"left", -1}, {"right", 1}, {"up", -1}, {"down", 1}}) {
            map().add_action(name, 0.25f);
            // The names are plain char pointers; comparing them as std::string compares the text
            // and not the addresses.
            int axis =
                (std::string(name) == "left" || std::string(name) == "right") ? PAD_LEFT_X : PAD_LEFT_Y;
            map().action_add_bind(name, InputBind::pad_axis(axis, dir, 0));
        }
    }
    void TearDown() override {
        input.release_all();
        input.input_map().clear();
    }
    InputMap& map() { return input.input_map(); }
    void key(int scancode, bool pressed, bool repeat = false) {
        input.parse_event(InputEvent::key(scancode, pressed, 0, repeat));
    }
    // A stick position takes two events, since an axis event carries one axis.
    void stick(float x, float y) {
        input.parse_event(InputEvent::pad_axis_event(0, PAD_LEFT_X, x));
        input.parse_event(InputEvent::pad_axis_event(0, PAD_LEFT_Y, y));
    }

    Input& input = Input::get();
};

TEST_F(InputTest, SyntheticPressCarriesItsStrengthUntilReleased) {
    input.action_press("right", 0.6f);
    EXPECT_TRUE(input.is_action_pressed("right"));
    // A synthetic strength is not rescaled by the dead zone: a stick at 0.6 would read (0.6 -
    // 0.25) / 0.75, about 0.47.
    EXPECT_FLOAT_EQ(input.get_action_strength("right"), 0.6f);
    EXPECT_FLOAT_EQ(input.get_action_raw_strength("right"), 0.6f);
    EXPECT_TRUE(input.is_action_just_pressed("right"));

    input.action_release("right");
    EXPECT_FALSE(input.is_action_pressed("right"));
    EXPECT_FLOAT_EQ(input.get_action_strength("right"), 0.0f);
    EXPECT_TRUE(input.is_action_just_released("right"));
}

TEST_F(InputTest, UnknownActionsReadAsReleasedAndIgnorePresses) {
    // Pressing an unknown name must not create the action, or the reads below would find it
    // pressed.
    input.action_press("nope");
    EXPECT_FALSE(input.is_action_pressed("nope"));
    EXPECT_FALSE(input.is_action_just_pressed("nope"));
    EXPECT_FLOAT_EQ(input.get_action_strength("nope"), 0.0f);
}

TEST_F(InputTest, JustPressedAndJustReleasedLastOneFrame) {
    key(SDL_SCANCODE_SPACE, true);
    EXPECT_TRUE(input.is_action_just_pressed("jump"));
    // Ends the "just" answer but not the press itself.
    input.end_frame();
    EXPECT_TRUE(input.is_action_pressed("jump"));
    EXPECT_FALSE(input.is_action_just_pressed("jump"));

    key(SDL_SCANCODE_SPACE, true, /*repeat=*/true);  // auto-repeat is no new press
    EXPECT_FALSE(input.is_action_just_pressed("jump"));

    key(SDL_SCANCODE_SPACE, false);
    EXPECT_FALSE(input.is_action_pressed("jump"));
    EXPECT_TRUE(input.is_action_just_released("jump"));
    input.end_frame();
    EXPECT_FALSE(input.is_action_just_released("jump"));
}

TEST_F(InputTest, TapWithinOneFrameIsStillSeen) {
    key(SDL_SCANCODE_SPACE, true);
    key(SDL_SCANCODE_SPACE, false);
    // The key is already up, yet both edges are kept until the frame ends, so a tap shorter than a
    // frame is not lost.
    EXPECT_FALSE(input.is_action_pressed("jump"));
    EXPECT_TRUE(input.is_action_just_pressed("jump"));
    EXPECT_TRUE(input.is_action_just_released("jump"));
}

TEST_F(InputTest, ActionStaysPressedWhileAnyOfItsBindsIsHeld) {
    key(SDL_SCANCODE_SPACE, true);
    input.parse_event(InputEvent::mouse_button_event(MOUSE_LEFT, true));
    // The mouse button still holds the action, so letting go of one bind must not release it.
    key(SDL_SCANCODE_SPACE, false);
    EXPECT_TRUE(input.is_action_pressed("jump"));
    input.parse_event(InputEvent::mouse_button_event(MOUSE_LEFT, false));
    EXPECT_FALSE(input.is_action_pressed("jump"));
}

TEST_F(InputTest, ModifierBindAnswersBothSides) {
    map().add_action("sprint");
    // The bind names the left key only, while the first press comes from the right one. Each side
    // is tracked on its own, so releasing one leaves the other's hold.
    map().action_add_bind("sprint", InputBind::key(SDL_SCANCODE_LSHIFT));
    key(SDL_SCANCODE_RSHIFT, true);
    EXPECT_TRUE(input.is_action_pressed("sprint"));
    key(SDL_SCANCODE_LSHIFT, true);
    key(SDL_SCANCODE_RSHIFT, false);
    EXPECT_TRUE(input.is_action_pressed("sprint")) << "left Shift is still down";
    key(SDL_SCANCODE_LSHIFT, false);
    EXPECT_FALSE(input.is_action_pressed("sprint"));
}

TEST_F(InputTest, AxisStrengthFollowsTheDeadZone) {
    // A stick at 0.625 gives (0.625 - 0.25) / 0.75 = 0.5. Exactly 0.25 already counts as pressed,
    // with strength 0. The raw value skips the rescaling but keeps the bind's direction, so -0.8
    // reads as 0 for "right".
    struct Case {
        float value;
        bool pressed;
        float strength;
        float raw;
    };
    // "right" has a dead zone of 0.25: strength is rescaled from there to 1.
    for (const Case& c :
         {Case{0.2f, false, 0.0f, 0.2f}, Case{0.25f, true, 0.0f, 0.25f}, Case{0.625f, true, 0.5f, 0.625f},
          Case{1.0f, true, 1.0f, 1.0f}, Case{-0.8f, false, 0.0f, 0.0f}}) {
        SCOPED_TRACE(c.value);
        stick(c.value, 0.0f);
        EXPECT_EQ(input.is_action_pressed("right"), c.pressed);
        EXPECT_NEAR(input.get_action_strength("right"), c.strength, 1e-5);
        EXPECT_NEAR(input.get_action_raw_strength("right"), c.raw, 1e-5);
    }
}

TEST_F(InputTest, VectorHasACircularDeadZone) {
    struct Case {
        float x, y;
        float length;
    };
    // The dead zone applies to the length of the vector, not to each axis. (0.2, 0.2) has length
    // 0.283, so it gives (0.283 - 0.25) / 0.75, about 0.044, although each axis alone would read
    // as zero.
    const float dz = 0.25f;  // the four actions' dead zone
    for (const Case& c : {
             Case{0.15f, 0.0f, 0.0f},
             Case{0.2f, 0.2f, (std::sqrt(0.08f) - dz) / (1.0f - dz)},  // each axis inside, together outside
             Case{0.625f, 0.0f, 0.5f},
             Case{1.0f, 1.0f, 1.0f},  // the corner is clipped to the circle
             Case{-0.6f, 0.8f, 1.0f},
         }) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        stick(c.x, c.y);
        glm::vec2 v = input.get_vector("left", "right", "up", "down");
        EXPECT_NEAR(std::hypot(v.x, v.y), c.length, 1e-4);
        // A zero vector has no direction to compare. For the others the angle must survive the
        // rescaling, which changes the length alone.
        if (c.length > 0.0f) {
            EXPECT_NEAR(std::atan2(v.y, v.x), std::atan2(c.y, c.x), 1e-4);
        }
    }
}

TEST_F(InputTest, RebuildingTheMapReleasesHeldAndSyntheticPresses) {
    key(SDL_SCANCODE_SPACE, true);
    input.action_press("right");
    ASSERT_TRUE(input.is_action_pressed("jump"));

    // The new action has the old name and the same key, but the press belonged to the erased one,
    // so it must not carry over while the key is still down.
    map().erase_action("jump");
    map().add_action("jump", 0.5f);
    map().action_add_bind("jump", InputBind::key(SDL_SCANCODE_SPACE));
    map().erase_action("right");
    map().add_action("right", 0.25f);
    EXPECT_FALSE(input.is_action_pressed("jump"));
    EXPECT_FALSE(input.is_action_pressed("right"));

    key(SDL_SCANCODE_SPACE, false);  // the old press ends: nothing changes
    EXPECT_FALSE(input.is_action_pressed("jump"));
    input.end_frame();
    key(SDL_SCANCODE_SPACE, true);  // and a new one works through the new bind
    EXPECT_TRUE(input.is_action_just_pressed("jump"));
}

TEST_F(InputTest, PadBindsAnswerTheirDeviceOrEveryDevice) {
    map().add_action("back");
    map().action_add_bind("back", InputBind::pad_button(PAD_BACK, InputBind::ALL_DEVICES));

    input.parse_event(InputEvent::pad_button_event(1, PAD_A, true));
    EXPECT_FALSE(input.is_action_pressed("jump")) << "jump is bound to pad 0 only";
    input.parse_event(InputEvent::pad_button_event(0, PAD_A, true));
    EXPECT_TRUE(input.is_action_pressed("jump"));

    // Both pads press, then pad 1 lets go. Holds are kept per device, so that release must not end
    // the hold of pad 0.
    input.parse_event(InputEvent::pad_button_event(1, PAD_BACK, true));
    input.parse_event(InputEvent::pad_button_event(0, PAD_BACK, true));
    input.parse_event(InputEvent::pad_button_event(1, PAD_BACK, false));
    EXPECT_TRUE(input.is_action_pressed("back")) << "pad 0 still holds it";
}

TEST_F(InputTest, RawEventsComeBeforeTheInterfaceWhichAConsumerCanStop) {
    std::vector<std::string> order;
    Object owner;
    input.raw_event.connect(&owner, [&](const InputEvent& e) {
        order.push_back("raw");
        // Marking the event as handled in the raw handler keeps it from the event signal and from
        // back_requested, which come later.
        if (e.scancode == SDL_SCANCODE_AC_BACK) input.set_event_handled();
    });
    input.event.connect(&owner, [&](const InputEvent&) { order.push_back("ui"); });
    input.back_requested.connect(&owner, [&] { order.push_back("back"); });

    // An event that nobody consumes reaches both signals in this order, and a key other than Back
    // makes no back request.
    key(SDL_SCANCODE_Q, true);
    EXPECT_EQ(order, (std::vector<std::string>{"raw", "ui"}));
    order.clear();
    key(SDL_SCANCODE_AC_BACK, true);
    EXPECT_EQ(order, (std::vector<std::string>{"raw"})) << "a consumed back key asks for nothing";
}

TEST_F(InputTest, BackKeyIsTheBackRequest) {
    int requests = 0;
    Object owner;
    input.back_requested.connect(&owner, [&] { ++requests; });
    key(SDL_SCANCODE_AC_BACK, true);
    key(SDL_SCANCODE_AC_BACK, true, /*repeat=*/true);
    key(SDL_SCANCODE_AC_BACK, false);
    // Of the press, the repeat and the release, just the first press counts.
    EXPECT_EQ(requests, 1);
}

TEST_F(InputTest, KeyLabelNamesThePhysicalKey) {
    EXPECT_EQ(input.key_label(SDL_SCANCODE_W), "W");
    EXPECT_EQ(input.key_label(SDL_SCANCODE_1), "1");
    EXPECT_EQ(input.key_label(SDL_SCANCODE_ESCAPE), "Escape");
    // Zero, a number past SDL's table and a negative one have no key, so the label is empty.
    EXPECT_EQ(input.key_label(0), "");
    EXPECT_EQ(input.key_label(SDL_NUM_SCANCODES + 5), "");
    EXPECT_EQ(input.key_label(-3), "");
}

TEST_F(InputTest, KeyLabelFollowsTheLayoutOnceVideoRuns) {
    // SDL takes its key layout from the video driver, so labels are checked again with video
    // running. The matching quit below leaves the subsystem as it was for the tests after this
    // one.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    EXPECT_EQ(input.key_label(SDL_SCANCODE_W), "W");
    EXPECT_EQ(input.key_label(SDL_SCANCODE_SEMICOLON), ";");
    EXPECT_EQ(input.key_label(SDL_SCANCODE_F5), "F5");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(InputTest, MouseCaptureIsRemembered) {
    input.set_mouse_captured(true);
    EXPECT_TRUE(input.mouse_captured());
    input.set_mouse_captured(false);
    EXPECT_FALSE(input.mouse_captured());
}

// --- fixed steps ------------------------------------------------------------------

// What one fixed step reads of "jump": P pressed, J just pressed, R just
// released, a dot for each that is false.
std::string step_view(Input& input) {
    // Between these two calls the action queries answer for the fixed step; outside them the same
    // queries answer for the frame.
    input.begin_step();
    std::string seen;
    seen += input.is_action_pressed("jump") ? 'P' : '.';
    seen += input.is_action_just_pressed("jump") ? 'J' : '.';
    seen += input.is_action_just_released("jump") ? 'R' : '.';
    input.end_step();
    return seen;
}

TEST_F(InputTest, StepsSeeEveryPressOnceWhateverFallsBetweenThem) {
    struct Case {
        const char* name;
        // d / u: Space down / up, f: a frame ends, s: a fixed step runs.
        const char* script;
        std::vector<std::string> steps;
    };
    // A press that comes and goes between two steps still reads as held in the next one, and its
    // release waits for the step after. In "dus s s" the key is up before the first step, which
    // reads PJ.; the second reads ..R and the third nothing. In the last case the action was
    // already held, yet the new press in the gap gives a second PJ.
    const Case cases[] = {
        {"a tap between two steps", "dus s s", {"PJ.", "..R", "..."}},
        {"a tap in a frame that runs no step", "duf f s s", {"PJ.", "..R"}},
        {"a hold over several steps", "ds s u s s", {"PJ.", "P..", "..R", "..."}},
        {"a press held on", "d s s", {"PJ.", "P.."}},
        {"two taps in one gap are one press", "dudu s s", {"PJ.", "..R"}},
        {"let go and tapped again within one gap", "ds udu s s", {"PJ.", "PJ.", "..R"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        input.release_all();
        // The first call takes up a release still waiting from the case before, and the second
        // shows it as past.
        step_view(input);
        step_view(input);  // nothing left over from the case before
        std::vector<std::string> seen;
        // Spaces in the script match no operation and merely set the groups apart.
        for (const char* op = c.script; *op; ++op) {
            if (*op == 'd') key(SDL_SCANCODE_SPACE, true);
            if (*op == 'u') key(SDL_SCANCODE_SPACE, false);
            if (*op == 'f') input.end_frame();
            if (*op == 's') seen.push_back(step_view(input));
        }
        EXPECT_EQ(seen, c.steps);
    }
}

TEST_F(InputTest, ATapKeepsItsStrengthForItsStepAndTheFrameViewIsUnchanged) {
    // The stick goes out and back before a step runs: 0.625 is a strength of (0.625 - 0.25) / 0.75
    // = 0.5, and then 0.
    stick(0.625f, 0.0f);
    stick(0.0f, 0.0f);
    EXPECT_FALSE(input.is_action_pressed("right")) << "between steps the tap is over";
    EXPECT_FLOAT_EQ(input.get_action_strength("right"), 0.0f);
    EXPECT_TRUE(input.is_action_just_pressed("right"));

    // Within the step the tap counts as held, with the strength it had when it was pressed and not
    // the current 0.
    input.begin_step();
    EXPECT_TRUE(input.is_action_pressed("right"));
    EXPECT_NEAR(input.get_action_strength("right"), 0.5f, 1e-5);
    EXPECT_NEAR(input.get_action_raw_strength("right"), 0.625f, 1e-5);
    // The vector is built from the same step view, so movement code sees the tap as well.
    EXPECT_NEAR(input.get_vector("left", "right", "up", "down").x, 0.5f, 1e-4);
    input.end_step();

    input.begin_step();
    EXPECT_FALSE(input.is_action_pressed("right"));
    EXPECT_FLOAT_EQ(input.get_action_strength("right"), 0.0f);
    input.end_step();
}

TEST_F(InputTest, ReleasingEverythingIsNoTap) {
    key(SDL_SCANCODE_SPACE, true);
    input.release_all();  // the window lost the focus
    // An ordinary release would leave a tap and read PJ. here. release_all() also drops the press
    // that no step has seen yet, and leaves no release behind.
    EXPECT_EQ(step_view(input), "...");
}

// A tree stepped through its frames, as the app runs it: what each fixed step
// of a body read, frame by frame.
TEST_F(InputTest, ATreeThatIsFollowedBracketsEachOfItsSteps) {
    // Records what a node reads from Input inside its own physics step, one entry per step.
    struct Probe : Node {
        std::vector<std::string>* seen = nullptr;
        void physics_process(double) override {
            Input& in = Input::get();
            seen->push_back(std::string(in.is_action_pressed("jump") ? "P" : ".") +
                            (in.is_action_just_pressed("jump") ? "J" : "."));
        }
    };
    SceneTree tree;
    // From here on the tree opens and closes the step view around its steps, so the test makes no
    // begin_step() or end_step() calls.
    input.follow_steps(tree);
    std::vector<std::string> seen;
    tree.root()->make_child<Probe>()->seen = &seen;

    // At ten frames a second every frame runs six steps; the tap came before one.
    key(SDL_SCANCODE_SPACE, true);
    key(SDL_SCANCODE_SPACE, false);
    // The extra 0.1 keeps rounding from turning six steps into five, and it stays in the tree as
    // time left over.
    EXPECT_EQ(tree.frame(SceneTree::STEP * 6.1), 6);
    input.end_frame();
    EXPECT_EQ(seen, (std::vector<std::string>{"PJ", "..", "..", "..", "..", ".."}));

    // Faster than the steps: the frame of the tap runs none, the next one gets it.
    seen.clear();
    key(SDL_SCANCODE_SPACE, true);
    key(SDL_SCANCODE_SPACE, false);
    // With the 0.1 left over this makes 0.4 of a step, so none runs. The 0.7 below brings it to
    // 1.1, which runs one.
    ASSERT_EQ(tree.frame(SceneTree::STEP * 0.3), 0);
    input.end_frame();
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(tree.frame(SceneTree::STEP * 0.7), 1);
    EXPECT_EQ(seen, (std::vector<std::string>{"PJ"}));
    // The step view must be closed again once the frame is done, or later reads would still answer
    // for the step.
    EXPECT_FALSE(input.in_step());
}

// --- SDL translation ------------------------------------------------------------

TEST(SdlInputTranslation, MouseButtonsUseTheGameNumbering) {
    struct Case {
        int sdl;
        int game;
    };
    for (const Case& c : {Case{SDL_BUTTON_LEFT, MOUSE_LEFT}, Case{SDL_BUTTON_MIDDLE, MOUSE_MIDDLE},
                          Case{SDL_BUTTON_RIGHT, MOUSE_RIGHT}, Case{SDL_BUTTON_X1, MOUSE_SIDE_1},
                          Case{SDL_BUTTON_X2, MOUSE_SIDE_2}}) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = Uint8(c.sdl);
        // Two different values, so that swapped coordinates would show.
        e.button.x = 12;
        e.button.y = 34;
        auto t = translate_sdl_event(e);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->kind, InputEvent::Kind::MOUSE_BUTTON);
        EXPECT_EQ(t->mouse_button, c.game) << "SDL button " << c.sdl;
        EXPECT_TRUE(t->pressed);
        EXPECT_EQ(t->position, glm::vec2(12, 34));
    }
}

TEST(SdlInputTranslation, KeysKeepPhysicalAndLogicalCodesAndRepeat) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    // The scancode is the key's place on the keyboard and the sym is what the layout puts there;
    // both must come through separately.
    e.key.keysym.scancode = SDL_SCANCODE_Q;
    e.key.keysym.sym = SDLK_a;  // a French layout puts A where a US one has Q
    e.key.repeat = 1;
    auto t = translate_sdl_event(e);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->scancode, SDL_SCANCODE_Q);
    EXPECT_EQ(t->keycode, SDLK_a);
    EXPECT_TRUE(t->pressed);
    EXPECT_TRUE(t->repeat);
}

TEST(SdlInputTranslation, TouchAndTouchEmulatedMouse) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    // SDL gives this id to the mouse events it makes from touches. from_touch passes that on, so a
    // reader can tell them from a real mouse.
    motion.motion.which = SDL_TOUCH_MOUSEID;
    motion.motion.xrel = 3;
    auto m = translate_sdl_event(motion);
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->from_touch);
    EXPECT_EQ(m->relative.x, 3.0f);

    SDL_Event finger{};
    finger.type = SDL_FINGERUP;
    finger.tfinger.fingerId = 7;
    finger.tfinger.x = 0.5f;
    auto f = translate_sdl_event(finger);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->kind, InputEvent::Kind::TOUCH_UP);
    EXPECT_EQ(f->finger, 7);
    EXPECT_FALSE(f->pressed);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // An event kind with no input meaning gives an empty result instead of a default InputEvent.
    EXPECT_FALSE(translate_sdl_event(quit));
}

}  // namespace
}  // namespace engine
