/*
 * Runs InputSetup against the one process-wide Input, then reads the resulting action map or feeds
 * events through it to see which actions come out pressed. In the bind tables a positive number is
 * an SDL scancode, 0 is an empty slot and a negative number is a mouse button. The fixture wipes
 * the map and the held state around every test, so each test has to call setup itself before it
 * can expect an action.
 */
#include "src/game/input/input_setup.hpp"

#include <climits>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/input/input.hpp"
#include "engine/input/sdl_input_translation.hpp"

namespace tarku {
namespace {

using engine::Input;
using engine::InputBind;
using engine::InputEvent;

class InputSetupTest : public ::testing::Test {
protected:
    // Input outlives each test, so binds or held keys left by an earlier one would change the
    // results here.
    void SetUp() override {
        input.input_map().clear();
        input.release_all();
        input.end_frame();
    }
    void TearDown() override {
        input.release_all();
        input.input_map().clear();
    }

    // Returns a copy, and an empty list for an unknown action, so a missing action shows up as a
    // failed expectation instead of a null dereference.
    std::vector<InputBind> binds_of(std::string_view action) const {
        const auto* a = input.input_map().action(action);
        return a ? a->binds : std::vector<InputBind>{};
    }
    // Looks through the whole map, so a single mouse bind on any action is enough to fail the
    // callers.
    bool has_mouse_bind() const {
        for (const auto& [name, action] : input.input_map().actions())
            for (const InputBind& b : action.binds)
                if (b.kind == InputBind::Kind::MOUSE_BUTTON) return true;
        return false;
    }
    // Enters at parse_event with a finished engine event, skipping the SDL translation that the
    // mouse test goes through.
    void key(int scancode, bool pressed) { input.parse_event(InputEvent::key(scancode, pressed)); }
    // Which of these actions are pressed right now.
    std::vector<std::string> pressed(std::initializer_list<const char*> actions) const {
        // The result keeps the order of the arguments, so expected lists must be written in that
        // same order.
        std::vector<std::string> out;
        for (const char* a : actions)
            if (input.is_action_pressed(a)) out.push_back(a);
        return out;
    }

    Input& input = Input::get();
};

TEST_F(InputSetupTest, EmptyTableBindsEveryActionToItsDefaults) {
    InputSetup::setup({});
    for (const auto& d : InputSetup::DEFAULT_BINDS) {
        SCOPED_TRACE(std::string(d.action));
        std::vector<InputBind> binds = binds_of(d.action);
        // Decodes the table by sign: 0 is skipped, a positive code becomes a key, and -2 becomes
        // mouse_button(2).
        for (int code : d.binds) {
            if (code == 0) continue;
            InputBind expected = code > 0 ? InputBind::key(code) : InputBind::mouse_button(-code);
            EXPECT_NE(std::find(binds.begin(), binds.end(), expected), binds.end()) << code;
        }
    }
}

TEST_F(InputSetupTest, EveryActionExistsWithItsDeadZone) {
    InputSetup::setup();
    const auto& map = input.input_map();
    for (int player = 0; player < 2; ++player)
        for (const auto& pad : InputSetup::PAD_BUTTONS) {
            std::string name = InputSetup::player_action(player, pad.name);
            // Must be an ASSERT, since the next line dereferences the action.
            ASSERT_NE(map.action(name), nullptr) << name;
            EXPECT_FLOAT_EQ(map.action(name)->deadzone, 0.25f) << name;
        }
    for (const char* name : {"serve_type", "toggle_camera", "cycle_mode", "release_mouse", "difficulty_1",
                             "difficulty_2", "difficulty_3"}) {
        ASSERT_NE(map.action(name), nullptr) << name;
        EXPECT_FLOAT_EQ(map.action(name)->deadzone, 0.2f) << name;
    }
    // The seven shared actions above leave 18 others, so adding or dropping an action in setup
    // means updating this total.
    EXPECT_EQ(map.actions().size(), 25u);
}

TEST_F(InputSetupTest, SetupTwiceGivesTheSameMap) {
    InputSetup::setup();
    // Copied on purpose: a reference would see the second setup too and compare the map with
    // itself.
    auto first = input.input_map().actions();
    InputSetup::setup();
    const auto& second = input.input_map().actions();
    ASSERT_EQ(first.size(), second.size());
    for (const auto& [name, action] : first) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(second.count(name));
        EXPECT_EQ(second.at(name).binds, action.binds);
        EXPECT_EQ(second.at(name).deadzone, action.deadzone);
    }
    // A bind doubled in both runs would still compare equal, so the count is checked inside one
    // action as well.
    auto camera = binds_of("toggle_camera");
    EXPECT_EQ(std::count(camera.begin(), camera.end(),
                         InputBind::pad_button(engine::PAD_BACK, InputBind::ALL_DEVICES)),
              1);
}

TEST_F(InputSetupTest, MouseBindsLeftOutWhenAskedOrWhenTheTableHasNone) {
    InputSetup::setup(InputSetup::default_binds(), /*mouse=*/false);
    EXPECT_FALSE(has_mouse_bind());
    // Dropping the mouse must not drop the keys that share an action with it.
    key(SDL_SCANCODE_F, true);
    key(SDL_SCANCODE_E, true);
    EXPECT_EQ(pressed({"p1_action", "p1_dive"}), (std::vector<std::string>{"p1_action", "p1_dive"}));

    // The other way round: the mouse is allowed, but both actions that use it have the slot
    // emptied with 0, so no mouse bind may appear.
    InputSetup::Binds binds = InputSetup::default_binds();
    binds["p1_action"] = {SDL_SCANCODE_F, 0};
    binds["p1_dive"] = {SDL_SCANCODE_E, 0};
    InputSetup::setup(binds, /*mouse=*/true);
    EXPECT_FALSE(has_mouse_bind());
}

TEST_F(InputSetupTest, BindMinusTwoIsTheRightMouseButton) {
    InputSetup::setup();
    // Goes through feed_sdl_event because SDL numbers the middle button 2 and the right one 3,
    // while bind -2 means right. If the raw SDL number got through, the middle click would trigger
    // the dive.
    auto click = [&](int sdl_button, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = Uint8(sdl_button);
        input.feed_sdl_event(e);
    };
    click(SDL_BUTTON_MIDDLE, true);
    EXPECT_TRUE(pressed({"p1_action", "p1_dive"}).empty());
    click(SDL_BUTTON_MIDDLE, false);
    click(SDL_BUTTON_RIGHT, true);
    EXPECT_EQ(pressed({"p1_action", "p1_dive"}), (std::vector<std::string>{"p1_dive"}));
    click(SDL_BUTTON_RIGHT, false);
    click(SDL_BUTTON_LEFT, true);
    EXPECT_EQ(pressed({"p1_action", "p1_dive"}), (std::vector<std::string>{"p1_action"}));
}

TEST_F(InputSetupTest, EachPlayerHasItsKeysAndItsPad) {
    InputSetup::setup();
    key(SDL_SCANCODE_LEFT, true);
    EXPECT_EQ(pressed({"p1_left", "p2_left"}), (std::vector<std::string>{"p2_left"}));
    // Each key is let go before the next check, otherwise it would still count as pressed there.
    key(SDL_SCANCODE_LEFT, false);
    key(SDL_SCANCODE_W, true);
    EXPECT_EQ(pressed({"p1_up", "p2_up"}), (std::vector<std::string>{"p1_up"}));
    key(SDL_SCANCODE_W, false);

    input.parse_event(InputEvent::pad_button_event(0, engine::PAD_A, true));
    EXPECT_EQ(pressed({"p1_jump", "p2_jump"}), (std::vector<std::string>{"p1_jump"}));
    input.parse_event(InputEvent::pad_button_event(0, engine::PAD_A, false));
    input.parse_event(InputEvent::pad_axis_event(1, engine::PAD_LEFT_X, 1.0f));
    EXPECT_EQ(pressed({"p1_right", "p2_right"}), (std::vector<std::string>{"p2_right"}));

    // The camera is shared, so Back on either pad has to reach it, unlike the jump button above.
    for (int device : {0, 1}) {
        input.parse_event(InputEvent::pad_button_event(device, engine::PAD_BACK, true));
        EXPECT_TRUE(input.is_action_pressed("toggle_camera")) << "pad " << device;
        input.parse_event(InputEvent::pad_button_event(device, engine::PAD_BACK, false));
    }
}

TEST_F(InputSetupTest, ReservedKeysAreTheFixedOnes) {
    for (int code :
         std::initializer_list<int>{SDL_SCANCODE_ESCAPE, SDL_SCANCODE_1, SDL_SCANCODE_2, SDL_SCANCODE_3,
                                    SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_3})
        EXPECT_TRUE(InputSetup::is_reserved(code)) << code;
    // Covers the neighbours of the reserved digits, the empty slot and the mouse binds, which must
    // all stay free.
    for (int code : std::initializer_list<int>{SDL_SCANCODE_4, SDL_SCANCODE_KP_4, SDL_SCANCODE_W,
                                               SDL_SCANCODE_SPACE, 0, -1, -2, -3})
        EXPECT_FALSE(InputSetup::is_reserved(code)) << code;
}

TEST_F(InputSetupTest, BindNames) {
    struct Case {
        int bind;
        const char* name;
    };
    // Mouse buttons past -3 are named by number, so -9 gives "Mouse 9". INT_MIN has no positive
    // int counterpart, so its name needs arithmetic wider than a plain int negation. 99999 lies
    // beyond SDL's scancodes and falls back to the raw number.
    for (const Case& c : {
             Case{0, "—"},
             Case{-1, "Clique"},
             Case{-2, "Botão direito"},
             Case{-3, "Botão do meio"},
             Case{-4, "Mouse 4"},
             Case{-5, "Mouse 5"},
             Case{-9, "Mouse 9"},
             Case{INT_MIN, "Mouse 2147483648"},
             Case{SDL_SCANCODE_SPACE, "Espaço"},
             Case{SDL_SCANCODE_KP_ENTER, "Enter (num.)"},
             Case{SDL_SCANCODE_RSHIFT, "Shift"},
             Case{SDL_SCANCODE_LEFT, "Seta esq."},
             Case{SDL_SCANCODE_W, "W"},
             Case{SDL_SCANCODE_1, "1"},
             Case{99999, "Tecla 99999"},
         }) {
        EXPECT_EQ(InputSetup::bind_name(c.bind), c.name) << c.bind;
    }
}

}  // namespace
}  // namespace tarku
