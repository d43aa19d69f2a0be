/*
 * Plugs a virtual SDL controller in and out and checks that Input follows its buttons, its axes
 * and its connection. The helpers change the virtual device and then call pump(), because Input
 * sees a change only when the SDL events are fed to it. Input is a shared instance, so set-up and
 * teardown both clear its action map.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/input/input.hpp"
#include "engine/input/input_codes.hpp"

namespace engine {
namespace {

// SDL's virtual joysticks stand in for a pad plugged into the machine.
class GamepadHotplugTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(input.init_gamepads(), "");
        input.input_map().clear();
        input.release_all();
        input.input_map().add_action("jump");
        input.input_map().action_add_bind("jump", InputBind::pad_button(PAD_A, 0));
        input.input_map().add_action("right", 0.25f);
        input.input_map().action_add_bind("right", InputBind::pad_axis(PAD_LEFT_X, 1, 0));
    }
    void TearDown() override {
        // Both guards matter after a test that stopped halfway. The pump before the shutdown lets
        // Input see the removal, so that the event is not left for the next test.
        if (_joystick) SDL_JoystickClose(_joystick);
        if (_index >= 0) SDL_JoystickDetachVirtual(_index);
        pump();
        input.shutdown_gamepads();
        input.input_map().clear();
    }

    void plug() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        // With the full controller counts, the SDL_CONTROLLER_* numbers serve directly as joystick
        // button and axis indices.
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "test pad";
        _index = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(_index, 0) << SDL_GetError();
        pump();
        // The test needs a handle of its own to set the virtual buttons and axes.
        _joystick = SDL_JoystickOpen(_index);
        ASSERT_NE(_joystick, nullptr) << SDL_GetError();
    }
    void unplug() {
        SDL_JoystickClose(_joystick);
        // Clearing the handle, and the index below, keeps TearDown from closing or detaching a
        // second time.
        _joystick = nullptr;
        ASSERT_EQ(SDL_JoystickDetachVirtual(_index), 0) << SDL_GetError();
        _index = -1;
        pump();
    }
    void set_button(int button, bool down) {
        SDL_JoystickSetVirtualButton(_joystick, button, down ? 1 : 0);
        pump();
    }
    void set_axis(int axis, Sint16 value) {
        SDL_JoystickSetVirtualAxis(_joystick, axis, value);
        pump();
    }
    void pump() {
        // The update turns the values set on the virtual device into events, which the loop then
        // hands to Input.
        SDL_JoystickUpdate();
        SDL_Event e;
        while (SDL_PollEvent(&e)) input.feed_sdl_event(e);
    }

    Input& input = Input::get();
    SDL_Joystick* _joystick = nullptr;
    int _index = -1;
};

TEST_F(GamepadHotplugTest, PadDrivesItsActions) {
    plug();
    ASSERT_TRUE(input.is_pad_connected(0));
    set_button(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_TRUE(input.is_action_pressed("jump"));
    // 32767 is the largest Sint16, the stick fully to the right, so the strength is 1.
    set_axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    EXPECT_NEAR(input.get_action_strength("right"), 1.0f, 1e-4);
    set_button(SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_FALSE(input.is_action_pressed("jump"));
}

TEST_F(GamepadHotplugTest, UnpluggedPadReleasesAndWorksAgainWhenPluggedBack) {
    std::vector<std::pair<int, bool>> changes;
    Object owner;
    input.pad_connection_changed.connect(&owner, [&](int device, bool on) {
        changes.push_back({device, on});
    });

    plug();
    set_button(SDL_CONTROLLER_BUTTON_A, true);
    ASSERT_TRUE(input.is_action_pressed("jump"));

    // The button is still down here, so the release checked below has to come from the
    // disconnection.
    unplug();
    EXPECT_FALSE(input.is_pad_connected(0));
    EXPECT_FALSE(input.is_action_pressed("jump")) << "a pad that is gone holds nothing";

    plug();
    EXPECT_TRUE(input.is_pad_connected(0)) << "the pad gets its device number back";
    set_button(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_TRUE(input.is_action_pressed("jump"));
    // One report per change, with device 0 all three times.
    EXPECT_EQ(changes, (std::vector<std::pair<int, bool>>{{0, true}, {0, false}, {0, true}}));
}

}  // namespace
}  // namespace engine
