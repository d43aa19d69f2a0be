/*
 * Runs the user interface of a scene tree: it finds the topmost controls, lays them out, draws
 * them, and routes input to them. Window events are first scaled to viewport units; mouse events
 * then go to the control that holds the mouse or lies under it, keys to the focused one, and what
 * nobody handles goes out through unhandled_input. Layout, drawing and hit testing share the order
 * given by top_controls, so what is drawn last is hit first. Hover, focus and held control are
 * kept between events, and process() drops focus and hover when their control is no longer
 * visible.
 */
#include "engine/ui/ui_root.hpp"

#include <algorithm>
#include <cmath>

#include <SDL2/SDL.h>

#include "engine/app/app.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/input/input.hpp"
#include "engine/input/input_codes.hpp"
#include "engine/resource/font_utf8.hpp"
#include "engine/ui/canvas_layer.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/scroll_container.hpp"

namespace engine {

namespace {

constexpr const char* NODE_NAME = "UiRoot";
constexpr int LAYOUT_PASSES = 2;  // the second settles text that wraps at its new width

bool is_mouse(const InputEvent& e) {
    using K = InputEvent::Kind;
    return e.kind == K::MOUSE_BUTTON || e.kind == K::MOUSE_MOTION || e.kind == K::MOUSE_WHEEL;
}

}  // namespace

// One instance per tree: the constructor names the node NODE_NAME, and that name is how later
// calls find it among the services.
UiRoot& UiRoot::of(SceneTree& tree) {
    Node* services = tree.services();
    if (auto* found = dynamic_cast<UiRoot*>(services->find_child(NODE_NAME, false))) return *found;
    return *services->make_child<UiRoot>();
}

UiRoot& UiRoot::attach(App& app) {
    UiRoot& ui = of(app.tree());
    Input::get().event.connect(&ui, [&ui](const InputEvent& e) { ui.input(e); });
    // Typed text takes this second path because the raw SDL event carries it; feed_sdl_event
    // ignores the other event types, so keys are not handled twice.
    app.sdl_event.connect(&ui, [&ui](const SDL_Event& e) { ui.feed_sdl_event(e); });
    return ui;
}

UiRoot::UiRoot() : Node(NODE_NAME) {
    set_pause_mode(PauseMode::ALWAYS);
    // The tooltip is a child of this node, which _gather skips. It therefore cannot be hit or laid
    // out as an ordinary top control, and collect() handles it separately.
    _tooltip = make_child<PanelContainer>("Tooltip");
    _tooltip->set_theme_type_variation("TooltipPanel");
    _tooltip->set_mouse_filter(Control::MouseFilter::IGNORE);
    _tooltip->hide();
    _tooltip_label = _tooltip->make_child<Label>("Text");
    _tooltip_label->set_theme_type_variation("TooltipLabel");
}

UiRoot::~UiRoot() = default;

// --- scaling to the window ---------------------------------------------------------------

void UiRoot::set_viewport_size(glm::vec2 size) {
    _window = size;
    // A zero design size turns scaling off: _rescale then keeps the scale at 1 and the viewport
    // equal to the window.
    _design = glm::vec2(0.0f);
    _pixel_ratio = 1.0f;
    _rescale();
}

void UiRoot::set_design_size(glm::vec2 size) {
    _design = glm::max(size, glm::vec2(0.0f));
    _rescale();
}

void UiRoot::set_window_size(glm::vec2 window, float pixel_ratio) {
    _window = window;
    // Zero, negative, infinite and NaN ratios are replaced by 1.
    _pixel_ratio = pixel_ratio > 0.0f && std::isfinite(pixel_ratio) ? pixel_ratio : 1.0f;
    _rescale();
}

void UiRoot::_rescale() {
    // The smaller ratio is used, so the whole design fits and the other axis gets extra room. With
    // a 1280x720 design, a 2560x1080 window gives min(2, 1.5) = 1.5 and a viewport of about
    // 1707x720. A missing design or window size leaves the scale at 1.
    _scale = 1.0f;
    if (_design.x > 0.0f && _design.y > 0.0f && _window.x > 0.0f && _window.y > 0.0f)
        _scale = std::min(_window.x / _design.x, _window.y / _design.y);
    // Exactly the design size at scale 1: a window of that size shows what it always did.
    _viewport = _scale == 1.0f ? _window : _window / _scale;
}

InputEvent UiRoot::to_viewport(const InputEvent& window_event) const {
    InputEvent e = window_event;
    if (_scale == 1.0f) return e;
    // The motion is scaled like the position, so a drag keeps pace with the pointer: at scale 1.5,
    // a move of 30 window units is 20 here.
    e.position /= _scale;
    e.relative /= _scale;
    return e;
}

// --- the controls ---------------------------------------------------------------------

void UiRoot::_gather(Node* node, int layer, std::vector<Top>& out) const {
    for (const auto& child : node->children()) {
        Node* n = child.get();
        if (n == this) continue;  // the tooltip is drawn apart, over everything
        // The layer applies to the whole subtree. A nested layer replaces the number of the outer
        // one; the two are not added.
        if (auto* layer_node = dynamic_cast<CanvasLayer*>(n)) {
            _gather(n, layer_node->layer(), out);
            continue;
        }
        // Only the direct parent counts, so a control below a plain node is a top control even
        // when a control lies further up. The walk goes on below controls to find such cases.
        if (auto* c = dynamic_cast<Control*>(n); c && !dynamic_cast<Control*>(node)) {
            out.push_back(Top{layer, out.size(), c});
        }
        _gather(n, layer, out);
    }
}

std::vector<Control*> UiRoot::top_controls() const {
    std::vector<Top> tops;
    if (tree()) _gather(tree()->root(), 0, tops);
    // The sort must be stable: controls on the same layer keep their tree order, which decides who
    // is drawn over whom and who gets the mouse.
    std::stable_sort(tops.begin(), tops.end(), [](const Top& a, const Top& b) { return a.layer < b.layer; });
    std::vector<Control*> out;
    for (const Top& t : tops)
        if (t.control->is_visible_in_tree()) out.push_back(t.control);
    return out;
}

void UiRoot::update_layout() {
    for (int pass = 0; pass < LAYOUT_PASSES; ++pass)
        for (Control* top : top_controls()) top->layout_in(_viewport);
}

// --- drawing ------------------------------------------------------------------------------

void UiRoot::collect(DrawList& list) {
    update_layout();
    for (Control* top : top_controls()) _draw_tree(top, list, glm::mat3(1.0f), Color(1, 1, 1, 1));
    // Drawn after the top controls of all layers, so that it covers them.
    if (_tooltip->visible()) {
        _tooltip->layout_in(_viewport);
        _draw_tree(_tooltip, list, glm::mat3(1.0f), Color(1, 1, 1, 1));
    }
    // Leaves the list in a neutral state, so later drawing does not inherit the last control's
    // transform or tint.
    list.set_transform(glm::mat3(1.0f));
    list.set_modulate(Color(1, 1, 1, 1));
}

void UiRoot::_draw_tree(Control* c, DrawList& list, const glm::mat3& parent, const Color& modulate) {
    if (!c->visible()) return;
    glm::mat3 local(1.0f);
    {
        float cs = std::cos(c->rotation()), sn = std::sin(c->rotation());
        glm::vec2 pivot = c->pivot_offset();
        glm::mat3 to_pivot(1.0f), from_pivot(1.0f), rs(1.0f);
        to_pivot[2] = glm::vec3(c->position() + pivot, 1.0f);
        from_pivot[2] = glm::vec3(-pivot, 1.0f);
        rs[0] = glm::vec3(cs * c->scale().x, sn * c->scale().x, 0.0f);
        rs[1] = glm::vec3(-sn * c->scale().y, cs * c->scale().y, 0.0f);
        // Read from right to left: move the pivot to the origin, scale and rotate, then move it to
        // its place in the parent. At position (10, 20) with pivot (50, 25) and scale 2, the pivot
        // lands on (60, 45) as it would unscaled, and the corner (0, 0) lands on (-40, -5).
        local = to_pivot * rs * from_pivot;
    }
    glm::mat3 transform = parent * local;
    // The modulate colour passes down to the children, while self_modulate tints just this
    // control's own drawing.
    Color inherited = modulate * c->modulate();
    list.set_transform(transform);
    list.set_modulate(inherited * c->self_modulate());
    c->draw_self(list);
    c->draw.emit(list);
    if (c->clip_contents()) {
        // Set again because draw_self or a draw handler may have changed it, and the clip rect is
        // given in this control's coordinates.
        list.set_transform(transform);
        list.push_clip(Rect2(glm::vec2(0.0f), c->size()));
    }
    for (const auto& child : c->children()) {
        auto* kid = dynamic_cast<Control*>(child.get());
        if (kid) _draw_tree(kid, list, transform, inherited);
    }
    // The children left their own transform and tint in the list. The clip is popped before
    // draw_over, so the overlay is not cut by this control's own clip.
    list.set_transform(transform);
    if (c->clip_contents()) list.pop_clip();
    list.set_modulate(inherited * c->self_modulate());
    c->draw_over(list);
}

// --- hit testing -------------------------------------------------------------------------

Control* UiRoot::_find_at(Control* c, glm::vec2 point) const {
    if (!c->visible()) return nullptr;
    glm::vec2 local = c->to_local(point);
    bool inside = c->has_point(local);
    // Children cut off by the clip are not visible there, so they must not be hit there either.
    if (c->clip_contents() && !inside) return nullptr;
    bool takes_mouse = c->mouse_filter() != Control::MouseFilter::IGNORE;
    // Lets a control take a point ahead of its children, as for a scroll bar lying over the
    // content. Ignoring the mouse rules out the control itself, but its children are still
    // searched below.
    if (inside && takes_mouse && c->claims_point_over_children(local)) return c;
    const auto& kids = c->children();
    // Backwards, because later children are drawn over earlier ones. Testing before the decrement
    // keeps the unsigned index from wrapping, also with no children.
    for (size_t i = kids.size(); i-- > 0;) {
        auto* kid = dynamic_cast<Control*>(kids[i].get());
        if (!kid) continue;
        if (Control* hit = _find_at(kid, point)) return hit;
    }
    if (inside && takes_mouse) return c;
    return nullptr;
}

Control* UiRoot::control_at(glm::vec2 point) const {
    std::vector<Control*> tops = top_controls();
    for (size_t i = tops.size(); i-- > 0;)
        if (Control* hit = _find_at(tops[i], point)) return hit;
    return nullptr;
}

Control::CursorShape UiRoot::cursor_shape() const {
    // The held control goes first, so the cursor keeps its shape while a drag leaves the control.
    if (Control* held = _mouse_focus.get()) return held->cursor_shape();
    if (Control* over = _hover.get()) return over->cursor_shape();
    return Control::CursorShape::ARROW;
}

// --- input ---------------------------------------------------------------------------------

void UiRoot::_track_modifiers(const InputEvent& e) {
    if (e.kind != InputEvent::Kind::KEY) return;
    if (e.scancode == SDL_SCANCODE_LSHIFT || e.scancode == SDL_SCANCODE_RSHIFT) _shift = e.pressed;
    if (e.scancode == SDL_SCANCODE_LCTRL || e.scancode == SDL_SCANCODE_RCTRL ||
        e.scancode == SDL_SCANCODE_LGUI || e.scancode == SDL_SCANCODE_RGUI)
        _ctrl = e.pressed;
}

void UiRoot::_update_hover(glm::vec2 point) {
    Control* over = control_at(point);
    Control* before = _hover.get();
    if (over == before) return;
    // The new state is stored before the two controls are told, so code that runs from set_hovered
    // already finds the new hover.
    _hover = Ref<Control>(over);
    _hover_time = 0.0;
    _hide_tooltip();
    if (before) before->set_hovered(false);
    if (over) over->set_hovered(true);
}

// Mouse events: to the target, then up through parents that let the mouse
// pass; a control that stops the mouse ends the trip even when it does not
// use the event. Wheel turns go on past stopping controls, so a list of
// buttons still scrolls.
bool UiRoot::_deliver_mouse(Control* target, const InputEvent& e) {
    bool wheel = e.kind == InputEvent::Kind::MOUSE_WHEEL;
    bool stopped = false;
    for (Control* c = target; c; c = c->parent_control()) {
        if (c->mouse_filter() == Control::MouseFilter::IGNORE) continue;
        InputEvent local = e;
        // Converted afresh from the viewport position for each control; reusing the child's local
        // position would shift it at every step up.
        local.position = c->to_local(e.position);
        // A handler may free the control, so it is checked before each further use. Listeners of
        // the signal run first and can accept the event to keep gui_input from seeing it.
        Ref<Control> alive(c);
        _accepted = false;
        c->gui_input_signal.emit(local);
        if (!_accepted && alive) c->gui_input(local);
        if (_accepted) return true;
        // With the control gone its parent can no longer be reached, so the event counts as
        // handled.
        if (!alive) return true;
        if (c->mouse_filter() == Control::MouseFilter::STOP) {
            // A wheel turn that passed a stopping control is reported as handled even if nobody
            // used it, so it does not reach unhandled_input.
            stopped = true;
            if (!wheel) return true;
        }
    }
    return stopped;
}

// Keys and pad buttons: to the focused control, then up through every parent.
bool UiRoot::_deliver_key(Control* target, const InputEvent& e) {
    for (Control* c = target; c; c = c->parent_control()) {
        Ref<Control> alive(c);
        _accepted = false;
        c->gui_input_signal.emit(e);
        if (!_accepted && alive) c->gui_input(e);
        // Unlike the mouse, keys take no notice of the mouse filter: just acceptance or a freed
        // control ends the trip.
        if (_accepted || !alive) return true;
    }
    return false;
}

bool UiRoot::_navigate(const InputEvent& e) {
    using K = InputEvent::Kind;
    glm::vec2 dir(0.0f);
    if (e.kind == K::KEY && e.pressed) {
        switch (e.scancode) {
            case SDL_SCANCODE_TAB:
                // A press of Tab counts as handled even when nothing has the focus and nothing
                // moves.
                focus_next_control(_shift);
                return true;
            case SDL_SCANCODE_UP:
                dir = {0, -1};
                break;
            case SDL_SCANCODE_DOWN:
                dir = {0, 1};
                break;
            case SDL_SCANCODE_LEFT:
                dir = {-1, 0};
                break;
            case SDL_SCANCODE_RIGHT:
                dir = {1, 0};
                break;
            default:
                return false;
        }
    } else if (e.kind == K::PAD_BUTTON && e.pressed) {
        switch (e.pad_button) {
            case PAD_DPAD_UP:
                dir = {0, -1};
                break;
            case PAD_DPAD_DOWN:
                dir = {0, 1};
                break;
            case PAD_DPAD_LEFT:
                dir = {-1, 0};
                break;
            case PAD_DPAD_RIGHT:
                dir = {1, 0};
                break;
            default:
                return false;
        }
    } else if (e.kind == K::PAD_AXIS && (e.pad_axis == PAD_LEFT_X || e.pad_axis == PAD_LEFT_Y)) {
        // One step per push of the stick past the threshold.
        int side = e.axis_value > AXIS_NAVIGATION ? 1 : (e.axis_value < -AXIS_NAVIGATION ? -1 : 0);
        // The last side is kept per device and axis, so holding the stick does not repeat: the
        // sides 0, 1, 1, 0, 1 make two steps. A jump from -1 straight to 1 is also a new push.
        int& state = _axis_state[{e.device, e.pad_axis}];
        bool fresh = side != 0 && side != state;
        state = side;
        if (!fresh) return false;
        dir = e.pad_axis == PAD_LEFT_X ? glm::vec2(float(side), 0.0f) : glm::vec2(0.0f, float(side));
    } else {
        return false;
    }
    // Without a focused control the event stays unhandled, so arrows and pad remain free for
    // listeners of unhandled_input.
    if (!_focus) return false;
    Control* before = _focus.get();
    focus_direction(dir);
    // When no control lies that way, the event is passed on as unhandled.
    return _focus.get() != before;
}

bool UiRoot::input(const InputEvent& window_event) {
    const InputEvent e = to_viewport(window_event);
    _track_modifiers(e);
    using K = InputEvent::Kind;
    bool handled = false;
    if (is_mouse(e)) {
        _mouse = e.position;
        if (e.kind == K::MOUSE_MOTION) {
            _update_hover(e.position);
            if (Control* held = _mouse_focus.get())
                handled = _deliver_mouse_to_held(held, e);
            else if (Control* over = _hover.get())
                handled = _deliver_mouse(over, e);
        } else if (e.kind == K::MOUSE_BUTTON) {
            _update_hover(e.position);
            _hide_tooltip();
            if (e.pressed) {
                Control* target = control_at(e.position);
                // The first button pressed picks the control that holds the mouse. Further buttons
                // go to whatever is under the pointer and do not change the holder.
                if (_buttons_held == 0) _mouse_focus = Ref<Control>(target);
                ++_buttons_held;
                // Focus moves before the press is delivered, so the control already has it in its
                // handler. A press elsewhere clears the focus, unless it lands on something inside
                // the focused control.
                if (target && target->focus_mode() != Control::FocusMode::NONE)
                    set_focus(target);
                else if (_focus && (!target || !_focus->is_ancestor_of(target)))
                    set_focus(nullptr);
                if (target) handled = _deliver_mouse(target, e);
            } else {
                // Stays at zero for a release whose press was not seen here.
                _buttons_held = std::max(0, _buttons_held - 1);
                Control* held = _mouse_focus.get();
                // The holder gets the release even when the pointer has left it, so it can end its
                // press or drag. It lets go after the last button is up: left down, right down,
                // left up still leaves it held.
                if (held)
                    handled = _deliver_mouse_to_held(held, e);
                else if (Control* over = _hover.get())
                    handled = _deliver_mouse(over, e);
                if (_buttons_held == 0) _mouse_focus.reset();
            }
        } else {
            // The wheel goes to what is under the pointer now, even while another control holds
            // the mouse.
            if (Control* over = control_at(e.position)) handled = _deliver_mouse(over, e);
        }
    } else if (e.kind == K::KEY || e.kind == K::PAD_BUTTON || e.kind == K::PAD_AXIS) {
        // The focused control and its parents see the key first, so a text field can use the
        // arrows itself; navigation gets what they leave.
        if (Control* f = _focus.get(); f && f->is_visible_in_tree()) handled = _deliver_key(f, e);
        if (!handled) handled = _navigate(e);
    }
    _accepted = false;
    if (!handled) unhandled_input.emit(e);
    return handled;
}

// Skips the mouse filter and does not go up to the parents. It always reports the event as
// handled, so a drag outside the control does not leak into unhandled_input.
bool UiRoot::_deliver_mouse_to_held(Control* held, const InputEvent& e) {
    InputEvent local = e;
    local.position = held->to_local(e.position);
    Ref<Control> alive(held);
    _accepted = false;
    held->gui_input_signal.emit(local);
    if (!_accepted && alive) held->gui_input(local);
    return true;
}

void UiRoot::text_input(std::string_view utf8) {
    Control* f = _focus.get();
    if (!f || !f->is_visible_in_tree()) return;
    f->text_input(utf8_to_u32(utf8));
}

void UiRoot::feed_sdl_event(const SDL_Event& event) {
    if (event.type == SDL_TEXTINPUT) text_input(event.text.text);
}

// --- focus ---------------------------------------------------------------------------------

void UiRoot::set_focus(Control* control) {
    Control* before = _focus.get();
    if (control == before) return;
    // Stored before the notifications, so handlers that ask for the focus get the new control. The
    // old control is told first, then the new one, and the general signal comes last, with null
    // when the focus was cleared.
    _focus = Ref<Control>(control);
    if (before) {
        before->focus_changed(false);
        before->focus_exited.emit();
    }
    if (control) {
        control->focus_changed(true);
        control->focus_entered.emit();
        // Goes from the innermost scroll container outwards, so a control inside nested ones is
        // brought into sight in each that follows the focus.
        for (Control* p = control->parent_control(); p; p = p->parent_control())
            if (auto* scroll = dynamic_cast<ScrollContainer*>(p); scroll && scroll->follow_focus())
                scroll->ensure_control_visible(control);
    }
    focus_changed.emit(control);
}

Control* UiRoot::_top_of(Control* c) const {
    while (c && c->parent_control()) c = c->parent_control();
    return c;
}

void UiRoot::_focusables(Control* c, std::vector<Control*>& out) const {
    if (!c->visible()) return;
    // Depth first with parents before children, which makes tree order the Tab order. A hidden
    // control leaves out its whole subtree.
    if (c->focus_mode() == Control::FocusMode::ALL) out.push_back(c);
    for (const auto& child : c->children())
        if (auto* kid = dynamic_cast<Control*>(child.get())) _focusables(kid, out);
}

void UiRoot::focus_next_control(bool backwards) {
    Control* current = _focus.get();
    if (!current) return;
    if (Control* explicit_next = backwards ? current->focus_previous() : current->focus_next()) {
        set_focus(explicit_next);
        return;
    }
    std::vector<Control*> order;
    _focusables(_top_of(current), order);
    if (order.empty()) return;
    auto it = std::find(order.begin(), order.end(), current);
    size_t index = it == order.end() ? 0 : size_t(it - order.begin());
    size_t n = order.size();
    // Wraps at both ends. Adding n first keeps the unsigned index from going below zero: with 3
    // controls, back from index 0 is (0 + 3 - 1) % 3 = 2.
    set_focus(order[backwards ? (index + n - 1) % n : (index + 1) % n]);
}

// The nearest focusable control whose centre lies that way, preferring ones
// in line with the current control over ones off to the side.
void UiRoot::focus_direction(glm::vec2 dir) {
    Control* current = _focus.get();
    if (!current) return;
    Control::Side side = dir.x < 0   ? Control::SIDE_LEFT
                         : dir.x > 0 ? Control::SIDE_RIGHT
                         : dir.y < 0 ? Control::SIDE_TOP
                                     : Control::SIDE_BOTTOM;
    if (Control* neighbor = current->focus_neighbor(side)) {
        set_focus(neighbor);
        return;
    }
    std::vector<Control*> candidates;
    _focusables(_top_of(current), candidates);
    Rect2 from = current->global_rect();
    Control* best = nullptr;
    float best_score = 0.0f;
    for (Control* c : candidates) {
        if (c == current) continue;
        Rect2 to = c->global_rect();
        // Gap between facing edges along the direction; overlapping rows count as in line.
        glm::vec2 delta = to.center() - from.center();
        float along = glm::dot(delta, dir);
        // Drops controls that lie behind or level with the current one; `along` is the distance
        // between the centres in the given direction.
        if (along <= 0.5f) continue;
        glm::vec2 perpendicular(dir.y, -dir.x);
        float across_center = std::fabs(glm::dot(delta, perpendicular));
        // The product with the perpendicular picks the height for sideways moves and the width for
        // vertical ones. Half of both sizes is how far apart the centres can be while the rects
        // still overlap.
        float half_span = std::fabs(glm::dot(from.size, perpendicular)) * 0.5f +
                          std::fabs(glm::dot(to.size, perpendicular)) * 0.5f;
        float across = std::max(0.0f, across_center - half_span);
        // Moving right from a 100x40 control centred at (50, 20): one of that size at (170, 20)
        // scores 120. One at (160, 70) is nearer, but lies 10 outside the row and scores 110 + 40
        // + 2.5 = 152.5, so the first wins. On equal scores the earlier in tree order stays.
        float score = along + across * 4.0f + across_center * 0.05f;
        if (!best || score < best_score) {
            best = c;
            best_score = score;
        }
    }
    if (best) set_focus(best);
}

// --- per frame -----------------------------------------------------------------------------

void UiRoot::process(double delta) {
    double real = tree() ? tree()->real_delta() : delta;
    // A hidden or removed control must not go on receiving keys. Going through set_focus also
    // tells the listeners.
    if (Control* f = _focus.get(); f && (!f->is_inside_tree() || !f->is_visible_in_tree()))
        set_focus(nullptr);
    Control* over = _hover.get();
    // Hiding a control causes no mouse motion, so its hover has to be ended here.
    if (over && !over->is_visible_in_tree()) {
        over->set_hovered(false);
        _hover.reset();
        _hide_tooltip();
        over = nullptr;
    }
    if (over && !over->tooltip_text().empty() && !_tooltip->visible()) {
        // Time counts while a control with a tooltip text stays hovered. A mouse press resets it,
        // so the tooltip can return after another full delay.
        _hover_time += real;
        if (_hover_time >= TOOLTIP_DELAY) _show_tooltip();
    }
    _apply_cursor();
}

bool UiRoot::tooltip_visible() const {
    return _tooltip->visible();
}

std::string UiRoot::tooltip_shown() const {
    return _tooltip->visible() ? _tooltip_label->text() : std::string();
}

void UiRoot::_show_tooltip() {
    Control* over = _hover.get();
    if (!over) return;
    // The tooltip is not a child of the hovered control and would not get its theme, so the
    // nearest one up the tree is handed over; it is null when there is none.
    std::shared_ptr<Theme> theme;
    for (Node* n = over; n && !theme; n = n->parent())
        if (auto* c = dynamic_cast<Control*>(n)) theme = c->theme();
    _tooltip->set_theme(theme);
    _tooltip_label->set_text(over->tooltip_text());
    _tooltip->show();
    _tooltip->layout_in(_viewport);
    glm::vec2 s = _tooltip->get_combined_minimum_size();
    glm::vec2 at = _mouse + glm::vec2(12.0f, 18.0f);
    // Keeps the tooltip inside the viewport: in 1280x720, a 100x30 tooltip wanted at (1282, 718)
    // goes to (1180, 690). The inner max stops the upper limit from going negative, so an
    // oversized tooltip starts at 0.
    at = glm::clamp(at, glm::vec2(0.0f), glm::max(glm::vec2(0.0f), _viewport - s));
    _tooltip->set_anchors_preset(Control::LayoutPreset::TOP_LEFT);
    // Opposite sides get the same offset, so the offsets ask for an empty rect and the size is
    // left to the tooltip's minimum.
    for (int side = 0; side < 4; ++side)
        _tooltip->set_offset(Control::Side(side), side < 2 ? at[side] : at[side - 2]);
}

void UiRoot::_hide_tooltip() {
    _tooltip->hide();
    _hover_time = 0.0;
}

void UiRoot::_apply_cursor() {
    // Without SDL video there is no cursor to set, so the rest of the class also works with no
    // window.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    int shape = int(cursor_shape());
    if (shape == _cursor_applied) return;
    static SDL_Cursor* cursors[10] = {};
    // Indexed by the number of the cursor shape, so the order here must follow that enum. Cursors
    // are created on first use and kept for reuse.
    static const SDL_SystemCursor system[10] = {SDL_SYSTEM_CURSOR_ARROW,   SDL_SYSTEM_CURSOR_IBEAM,
                                                SDL_SYSTEM_CURSOR_HAND,    SDL_SYSTEM_CURSOR_CROSSHAIR,
                                                SDL_SYSTEM_CURSOR_WAIT,    SDL_SYSTEM_CURSOR_SIZEALL,
                                                SDL_SYSTEM_CURSOR_SIZEALL, SDL_SYSTEM_CURSOR_NO,
                                                SDL_SYSTEM_CURSOR_SIZEWE,  SDL_SYSTEM_CURSOR_SIZENS};
    if (shape < 0 || shape >= 10) return;
    if (!cursors[shape]) cursors[shape] = SDL_CreateSystemCursor(system[shape]);
    if (cursors[shape]) SDL_SetCursor(cursors[shape]);
    // Recorded even when SDL could not create the cursor, so a failure is not retried each frame
    // while the shape stays the same.
    _cursor_applied = shape;
}

}  // namespace engine
