/*
 * Drives an interface by hand for tests, with no window and no event pump. The screen owns a scene
 * tree, and its helpers build input events and pass them straight to the interface, which answers
 * whether it used them. Hit tests depend on control rectangles, so a layout has to run after
 * controls are placed; click does that itself, while press, release, move and wheel leave it to
 * the caller.
 */
#pragma once

#include <SDL2/SDL_scancode.h>

#include "engine/core/scene_tree.hpp"
#include "engine/input/input_codes.hpp"
#include "engine/input/input_event.hpp"
#include "engine/ui/control.hpp"
#include "engine/ui/ui_root.hpp"

namespace ui_test {

// A scene tree with a 800 x 600 interface and a full-screen root control
// that lets the mouse through, as screens build them.
struct Screen {
    engine::SceneTree tree;
    // Taken from the tree, so it must stay declared after it: members are initialised in order of
    // declaration.
    engine::UiRoot& ui = engine::UiRoot::of(tree);
    engine::Control* root = nullptr;

    Screen() {
        ui.set_viewport_size(glm::vec2(800.0f, 600.0f));
        root = tree.root()->make_child<engine::Control>("Screen");
        root->set_anchors_and_offsets_preset(engine::Control::LayoutPreset::FULL_RECT);
        root->set_mouse_filter(engine::Control::MouseFilter::IGNORE);
    }
    void layout() { ui.update_layout(); }
    bool press(glm::vec2 at, int button = engine::MOUSE_LEFT) {
        return ui.input(engine::InputEvent::mouse_button_event(button, true, at));
    }
    bool release(glm::vec2 at, int button = engine::MOUSE_LEFT) {
        return ui.input(engine::InputEvent::mouse_button_event(button, false, at));
    }
    bool click(glm::vec2 at) {
        layout();
        bool a = press(at);
        bool b = release(at);
        // Both events were sent beforehand, because a short-circuit here would skip the release
        // once the press was used.
        return a || b;
    }
    bool move(glm::vec2 to) { return ui.input(engine::InputEvent::mouse_motion(to, glm::vec2(0.0f))); }
    bool wheel(glm::vec2 at, float steps) {
        engine::InputEvent e;
        e.kind = engine::InputEvent::Kind::MOUSE_WHEEL;
        e.position = at;
        e.wheel = glm::vec2(0.0f, steps);
        return ui.input(e);
    }
    // The answer is that of the press alone; the release follows so the key does not stay down for
    // later events.
    bool key(int scancode) {
        bool used = ui.input(engine::InputEvent::key(scancode, true));
        ui.input(engine::InputEvent::key(scancode, false));
        return used;
    }
    void hold(int scancode, bool down) { ui.input(engine::InputEvent::key(scancode, down)); }
    bool pad(int button) {
        bool used = ui.input(engine::InputEvent::pad_button_event(0, button, true));
        ui.input(engine::InputEvent::pad_button_event(0, button, false));
        return used;
    }
    glm::vec2 centre_of(const engine::Control* c) const { return c->global_rect().center(); }
};

}  // namespace ui_test
