#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"
#include "engine/input/input_event.hpp"
#include "engine/ui/control.hpp"
#include "engine/ui/draw_list.hpp"

union SDL_Event;

namespace engine {

class App;
class SceneTree;
class Label;
class PanelContainer;

// The 2D interface of one scene tree: lays the controls out, routes input to
// them (top layer first; what they leave goes to `unhandled_input` for the
// game), owns keyboard focus, hover, tooltips and the cursor shape, and
// records the frame's drawing. One lives under the tree's services node,
// made on first use, so it needs no window: tests drive it with synthetic
// events.
class UiRoot : public Node {
public:
    static constexpr double TOOLTIP_DELAY = 0.5;  // seconds of hover before a tooltip shows
    static constexpr float AXIS_NAVIGATION = 0.5f;

    static UiRoot& of(SceneTree& tree);
    // Feeds the interface of the app's tree: the input layer's events (after
    // raw listeners) and the window's typed text. Drawing is CanvasRenderer's.
    static UiRoot& attach(App& app);

    UiRoot();
    ~UiRoot() override;

    // The size the controls are laid out in. With a design size set it is
    // the window divided by the content scale; without one, the window itself.
    glm::vec2 viewport_size() const { return _viewport; }
    // Lays out in `size` units drawn one to one (tests and tools without a window).
    void set_viewport_size(glm::vec2 size);

    // --- scaling to the window ------------------------------------------------------
    // The interface is laid out for `size` (e.g. 1280 x 720) and scaled
    // uniformly so that it fits the window: the content scale is the smaller
    // of width and height ratios, and the viewport grows along the other axis
    // (a 4:3 window gets a taller viewport, an ultrawide one a wider one).
    // A zero size turns scaling off.
    void set_design_size(glm::vec2 size);
    glm::vec2 design_size() const { return _design; }
    // The window in its own units (what mouse and touch positions are in)
    // and how many drawable pixels one of them covers (2 on a high-DPI screen).
    void set_window_size(glm::vec2 window, float pixel_ratio = 1.0f);
    glm::vec2 window_size() const { return _window; }
    // Window units per viewport unit.
    float content_scale() const { return _scale; }
    // Drawable pixels per viewport unit: the size glyphs and rendered views
    // are made at, so they stay sharp at any scale.
    float pixel_scale() const { return _scale * _pixel_ratio; }
    // An event of the input layer (window units) in viewport units, for
    // listeners that take input before or beside the interface.
    InputEvent to_viewport(const InputEvent& window_event) const;
    glm::vec2 to_viewport(glm::vec2 window_point) const { return window_point / _scale; }

    // Places every control of the tree in the viewport.
    void update_layout();
    // Lays out and records the frame's drawing, bottom layer first.
    void collect(DrawList& list);

    // --- input -----------------------------------------------------------------------
    // Events come in window units, as the input layer gives them; controls
    // and `unhandled_input` get them in viewport units. Returns true when the
    // interface used the event; false means it went on to `unhandled_input`.
    bool input(const InputEvent& event);
    // Typed text (UTF-8) for the focused control.
    void text_input(std::string_view utf8);
    // The SDL events the input layer does not translate (typed text).
    void feed_sdl_event(const SDL_Event& event);
    Signal<const InputEvent&> unhandled_input;
    // Called by a control inside gui_input: the event goes no further.
    void accept_event() { _accepted = true; }

    Control* focus_owner() const { return _focus.get(); }
    void set_focus(Control* control);
    Signal<Control*> focus_changed;
    // Moves focus as Tab / Shift+Tab and the arrows would.
    void focus_next_control(bool backwards = false);
    void focus_direction(glm::vec2 direction);

    Control* hovered() const { return _hover.get(); }
    // The topmost control at a viewport point that takes the mouse.
    Control* control_at(glm::vec2 point) const;
    Control::CursorShape cursor_shape() const;
    bool shift_held() const { return _shift; }
    bool ctrl_held() const { return _ctrl; }
    glm::vec2 mouse_position() const { return _mouse; }

    bool tooltip_visible() const;
    std::string tooltip_shown() const;

    // Every top control (one whose parent is no Control) in draw order.
    std::vector<Control*> top_controls() const;

    void process(double delta) override;

private:
    struct Top {
        int layer;
        size_t order;
        Control* control;
    };
    void _gather(Node* node, int layer, std::vector<Top>& out) const;
    Control* _find_at(Control* control, glm::vec2 point) const;
    bool _deliver_mouse(Control* target, const InputEvent& event);
    bool _deliver_key(Control* target, const InputEvent& event);
    bool _deliver_mouse_to_held(Control* held, const InputEvent& event);
    bool _navigate(const InputEvent& event);
    void _update_hover(glm::vec2 point);
    void _draw_tree(Control* control, DrawList& list, const glm::mat3& parent, const Color& modulate);
    Control* _top_of(Control* control) const;
    void _focusables(Control* control, std::vector<Control*>& out) const;
    void _track_modifiers(const InputEvent& event);
    void _show_tooltip();
    void _hide_tooltip();
    void _apply_cursor();

    void _rescale();

    glm::vec2 _viewport{1280.0f, 720.0f};
    glm::vec2 _window{1280.0f, 720.0f};
    glm::vec2 _design{0.0f};
    float _scale = 1.0f;
    float _pixel_ratio = 1.0f;
    Ref<Control> _focus;
    Ref<Control> _hover;
    Ref<Control> _mouse_focus;  // the control a held button went down on
    int _buttons_held = 0;
    bool _accepted = false;
    bool _shift = false;
    bool _ctrl = false;
    glm::vec2 _mouse{0.0f};
    std::map<std::pair<int, int>, int> _axis_state;  // (pad, axis) -> -1, 0, 1
    double _hover_time = 0.0;
    PanelContainer* _tooltip = nullptr;
    Label* _tooltip_label = nullptr;
    int _cursor_applied = -1;
};

}  // namespace engine
