/*
 * Implements the base of the interface elements: placement, theme lookup, visibility, focus and
 * hover. Layout runs from parent to child through layout_in, which uses anchors and offsets, or
 * set_rect_from_parent, which takes an area chosen by a container; both enforce the minimum size,
 * store the rect in the parent's coordinates and then lay out the children. Theme getters look at
 * the control's own overrides, then the themes up the ancestor chain, then the fallback theme.
 * Focus and event acceptance live in the scene tree's UiRoot, so outside a tree those calls do
 * nothing.
 */
#include "engine/ui/control.hpp"

#include <cmath>

#include "engine/core/scene_tree.hpp"
#include "engine/ui/canvas_layer.hpp"
#include "engine/ui/ui_root.hpp"

namespace engine {

namespace {

glm::mat3 translation(glm::vec2 t) {
    glm::mat3 m(1.0f);
    // glm matrices are indexed by column, so this is the third column, which moves points given as
    // (x, y, 1).
    m[2] = glm::vec3(t, 1.0f);
    return m;
}

// Scales first, then rotates: 90 degrees with scale (2, 1) sends (1, 0) to (0, 2).
glm::mat3 rotation_scale(float radians, glm::vec2 scale) {
    float c = std::cos(radians), s = std::sin(radians);
    glm::mat3 m(1.0f);
    m[0] = glm::vec3(c * scale.x, s * scale.x, 0.0f);
    m[1] = glm::vec3(-s * scale.y, c * scale.y, 0.0f);
    return m;
}

}  // namespace

Control::Control(std::string name) : Node(std::move(name)) {}

Control::~Control() = default;

// --- placement -------------------------------------------------------------------

void Control::set_anchors_preset(LayoutPreset preset) {
    // Anchors are fractions of the parent in the order left, top, right, bottom, so index `axis`
    // is the near edge and `axis + 2` the far one. `_offset` uses the same order and is not
    // changed here.
    auto set = [&](float l, float t, float r, float b) { _anchor = {l, t, r, b}; };
    switch (preset) {
        case LayoutPreset::TOP_LEFT:
            set(0, 0, 0, 0);
            break;
        case LayoutPreset::TOP_RIGHT:
            set(1, 0, 1, 0);
            break;
        case LayoutPreset::BOTTOM_LEFT:
            set(0, 1, 0, 1);
            break;
        case LayoutPreset::BOTTOM_RIGHT:
            set(1, 1, 1, 1);
            break;
        case LayoutPreset::CENTER:
            set(0.5f, 0.5f, 0.5f, 0.5f);
            break;
        case LayoutPreset::FULL_RECT:
            set(0, 0, 1, 1);
            break;
        case LayoutPreset::TOP_WIDE:
            set(0, 0, 1, 0);
            break;
        case LayoutPreset::BOTTOM_WIDE:
            set(0, 1, 1, 1);
            break;
        case LayoutPreset::CENTER_TOP:
            set(0.5f, 0, 0.5f, 0);
            break;
        case LayoutPreset::CENTER_BOTTOM:
            set(0.5f, 1, 0.5f, 1);
            break;
        case LayoutPreset::LEFT_WIDE:
            set(0, 0, 0, 1);
            break;
        case LayoutPreset::RIGHT_WIDE:
            set(1, 0, 1, 1);
            break;
        case LayoutPreset::HCENTER_WIDE:
            set(0, 0.5f, 1, 0.5f);
            break;
    }
}

// Changes anchors, offsets and grow directions only; the rect itself follows at the next
// layout_in.
void Control::set_anchors_and_offsets_preset(LayoutPreset preset) {
    set_anchors_preset(preset);
    glm::vec2 s = glm::max(_rect.size, get_combined_minimum_size());
    for (int axis = 0; axis < 2; ++axis) {
        float a0 = _anchor[axis], a1 = _anchor[axis + 2];
        if (a0 != a1) {
            _offset[axis] = 0.0f;  // stretched: flush with the parent
            _offset[axis + 2] = 0.0f;
        } else if (a0 == 0.5f) {
            // A size of 101 gives offsets -50 and 51, so the full size is kept and the near offset
            // is a whole number.
            _offset[axis] = -std::floor(s[axis] * 0.5f);
            _offset[axis + 2] = _offset[axis] + s[axis];
            _grow[axis] = GrowDirection::BOTH;
        } else if (a0 == 1.0f) {
            _offset[axis] = -s[axis];
            _offset[axis + 2] = 0.0f;
            // Growing toward the start keeps the far edge on the parent's when the minimum later
            // exceeds the size.
            _grow[axis] = GrowDirection::BEGIN;
        } else {
            _offset[axis] = 0.0f;
            _offset[axis + 2] = s[axis];
        }
    }
}

// Each edge is anchor * parent size + offset: anchors 0 and 1 with offsets 10 and -10 in a parent
// 200 wide span 10 to 190. A span below the minimum is widened at the end, at the beginning or
// evenly, as the grow direction says.
void Control::layout_in(glm::vec2 parent_size) {
    glm::vec2 min = get_combined_minimum_size();
    Rect2 r;
    for (int axis = 0; axis < 2; ++axis) {
        float begin = _anchor[axis] * parent_size[axis] + _offset[axis];
        float end = _anchor[axis + 2] * parent_size[axis] + _offset[axis + 2];
        if (end - begin < min[axis]) {
            switch (_grow[axis]) {
                case GrowDirection::END:
                    end = begin + min[axis];
                    break;
                case GrowDirection::BEGIN:
                    begin = end - min[axis];
                    break;
                case GrowDirection::BOTH: {
                    float centre = (begin + end) * 0.5f;
                    begin = centre - min[axis] * 0.5f;
                    end = begin + min[axis];
                    break;
                }
            }
        }
        r.position[axis] = begin;
        r.size[axis] = end - begin;
    }
    // Stored before the children are laid out, since they measure against the new size. Listeners
    // to `resized` therefore run while the children still have their old rects.
    _apply_rect(r);
    _layout_children();
}

// Neither reads nor changes anchors and offsets. The minimum size wins over the given area, so the
// control may end up larger than asked.
void Control::set_rect_from_parent(const Rect2& rect) {
    Rect2 r = rect;
    r.size = glm::max(r.size, get_combined_minimum_size());
    _apply_rect(r);
    _layout_children();
}

void Control::_apply_rect(const Rect2& rect) {
    // Compared before the rect is overwritten; a move without a change of size emits nothing.
    bool size_changed = rect.size != _rect.size;
    _rect = rect;
    if (size_changed) resized.emit();
}

void Control::_layout_children() {
    // Hidden children and those queued for deletion are skipped and keep their last rect.
    for (Control* child : _visible_controls()) child->layout_in(_rect.size);
}

// The area that anchors are measured against; with neither a parent control nor a tree it is zero,
// and offsets alone decide the place.
static glm::vec2 parent_area(const Control& c) {
    if (Control* p = c.parent_control()) return p->size();
    if (UiRoot* ui = c.ui_root()) return ui->viewport_size();
    return glm::vec2(0.0f);
}

// Solves the layout_in formula for the offsets and leaves the anchors alone, so the control still
// follows later parent resizes. With anchor 0.5 in a parent 200 wide, position 120 gives a near
// offset of 20.
void Control::set_position(glm::vec2 p) {
    glm::vec2 area = parent_area(*this);
    glm::vec2 s = _rect.size;
    for (int axis = 0; axis < 2; ++axis) {
        _offset[axis] = p[axis] - _anchor[axis] * area[axis];
        _offset[axis + 2] = p[axis] + s[axis] - _anchor[axis + 2] * area[axis];
    }
    layout_in(area);
}

// Moves the far offsets only. A size below the minimum stays in the offsets, while layout_in
// widens the actual rect.
void Control::set_size(glm::vec2 s) {
    glm::vec2 area = parent_area(*this);
    for (int axis = 0; axis < 2; ++axis) {
        float begin = _anchor[axis] * area[axis] + _offset[axis];
        _offset[axis + 2] = begin + s[axis] - _anchor[axis + 2] * area[axis];
    }
    layout_in(area);
}

// Adds up positions and ignores rotation and scale, so it can differ from where global_transform
// puts the control.
glm::vec2 Control::global_position() const {
    glm::vec2 p = _rect.position;
    for (Control* c = parent_control(); c; c = c->parent_control()) p += c->_rect.position;
    return p;
}

glm::mat3 Control::global_transform() const {
    // Read from right to left: the pivot moves to the origin, scale and rotation apply, then the
    // pivot returns to its place in the parent. The pivot point thus stays put while the control
    // turns or scales.
    glm::mat3 local =
        translation(_rect.position + _pivot) * rotation_scale(_rotation, _scale) * translation(-_pivot);
    if (Control* p = parent_control()) return p->global_transform() * local;
    return local;
}

glm::vec2 Control::to_local(glm::vec2 point) const {
    // Needs an invertible transform, so no scale on the way up may be zero.
    glm::vec3 local = glm::inverse(global_transform()) * glm::vec3(point, 1.0f);
    return glm::vec2(local);
}

// Only the direct parent counts. A control under a CanvasLayer or another plain node gets null,
// and its anchors then refer to the viewport.
Control* Control::parent_control() const {
    return dynamic_cast<Control*>(parent());
}

std::vector<Control*> Control::_visible_controls() const {
    std::vector<Control*> out;
    for (const auto& child : children()) {
        auto* c = dynamic_cast<Control*>(child.get());
        if (c && c->visible() && !c->is_queued_for_deletion()) out.push_back(c);
    }
    return out;
}

void Control::fit_child_in_rect(Control* child, const Rect2& area) const {
    glm::vec2 min = child->get_combined_minimum_size();
    Rect2 r = area;
    int flags[2] = {child->size_flags_horizontal(), child->size_flags_vertical()};
    for (int axis = 0; axis < 2; ++axis) {
        if (flags[axis] & SIZE_FILL) continue;
        float room = area.size[axis];
        // Capped at the room so the shifts below are never negative. A minimum of 30 in a room of
        // 100 starts 35 in when centred; a minimum above the room starts at the area's start and
        // overhangs its end, because set_rect_from_parent restores the minimum.
        r.size[axis] = std::min(min[axis], room);
        if (flags[axis] & SIZE_SHRINK_CENTER)
            r.position[axis] += std::floor((room - r.size[axis]) * 0.5f);
        else if (flags[axis] & SIZE_SHRINK_END)
            r.position[axis] += room - r.size[axis];
    }
    child->set_rect_from_parent(r);
}

// --- look --------------------------------------------------------------------------

void Control::set_visible(bool visible) {
    if (_visible == visible) return;
    _visible = visible;
    visibility_changed.emit();
}

// Walks all ancestors, plain nodes included, so a hidden control or canvas layer anywhere above
// hides this one.
bool Control::is_visible_in_tree() const {
    for (const Node* n = this; n; n = n->parent()) {
        if (auto* c = dynamic_cast<const Control*>(n); c && !c->visible()) return false;
        if (auto* layer = dynamic_cast<const CanvasLayer*>(n); layer && !layer->visible()) return false;
    }
    return true;
}

// --- theme ----------------------------------------------------------------------------

void Control::add_theme_color_override(std::string_view name, const Color& c) {
    // Overrides sit in a Theme of the control's own under the empty type name, the key _lookup
    // asks for first.
    _overrides.set_color(name, "", c);
}
void Control::add_theme_constant_override(std::string_view name, int v) {
    _overrides.set_constant(name, "", v);
}
void Control::add_theme_font_override(std::string_view name, const Font& f) {
    _overrides.set_font(name, "", f);
}
void Control::add_theme_font_size_override(std::string_view name, int v) {
    _overrides.set_font_size(name, "", v);
}
void Control::add_theme_stylebox_override(std::string_view name, std::shared_ptr<StyleBoxFlat> s) {
    _overrides.set_stylebox(name, "", std::move(s));
}
void Control::add_theme_icon_override(std::string_view name, std::shared_ptr<Texture> t) {
    _overrides.set_icon(name, "", std::move(t));
}

// Within one theme the variation's type chain comes before theme_class(), but each theme is
// searched completely before the next. A plain class entry in a nearer theme therefore beats a
// variation entry in a farther one. An empty result from `get` means keep looking.
template <class T, class F>
std::optional<T> Control::_lookup(std::string_view name, F get) const {
    if (auto own = get(_overrides, name, std::string_view(""))) return own;
    auto search = [&](const Theme& theme) -> std::optional<T> {
        if (!_variation.empty()) {
            for (const std::string& type : theme.type_chain(_variation))
                if (auto v = get(theme, name, std::string_view(type))) return v;
        }
        return get(theme, name, theme_class());
    };
    for (const Node* n = this; n; n = n->parent()) {
        auto* c = dynamic_cast<const Control*>(n);
        if (c && c->_theme)
            if (auto v = search(*c->_theme)) return v;
    }
    return search(*Theme::fallback());
}

Color Control::get_theme_color(std::string_view name) const {
    return _lookup<Color>(name, [](const Theme& t, std::string_view n,
                                   std::string_view type) { return t.color(n, type); })
        .value_or(Color(1, 1, 1, 1));
}

int Control::get_theme_constant(std::string_view name) const {
    return _lookup<int>(name, [](const Theme& t, std::string_view n,
                                 std::string_view type) { return t.constant(n, type); })
        .value_or(0);
}

Font Control::get_theme_font(std::string_view name) const {
    if (auto f = _lookup<Font>(
            name, [](const Theme& t, std::string_view n, std::string_view type) { return t.font(n, type); }))
        return *f;
    // Reached only when no theme, the fallback included, names this font; a named entry far up
    // thus beats a nearer theme's default.
    for (const Node* n = this; n; n = n->parent()) {
        auto* c = dynamic_cast<const Control*>(n);
        if (c && c->_theme && c->_theme->default_font()) return *c->_theme->default_font();
    }
    return Font();
}

int Control::get_theme_font_size(std::string_view name) const {
    if (auto s = _lookup<int>(name, [](const Theme& t, std::string_view n, std::string_view type) {
            return t.font_size(n, type);
        }))
        return *s;
    for (const Node* n = this; n; n = n->parent()) {
        auto* c = dynamic_cast<const Control*>(n);
        if (c && c->_theme && c->_theme->default_font_size()) return *c->_theme->default_font_size();
    }
    return 16;
}

std::shared_ptr<StyleBoxFlat> Control::get_theme_stylebox(std::string_view name) const {
    auto found = _lookup<std::shared_ptr<StyleBoxFlat>>(
        name,
        [](const Theme& t, std::string_view n,
           std::string_view type) -> std::optional<std::shared_ptr<StyleBoxFlat>> {
            auto s = t.stylebox(n, type);
            // Null has to become an empty optional, or a filled one holding null would end the
            // search in _lookup.
            if (!s) return std::nullopt;
            return s;
        });
    if (found) return *found;
    // An empty style: no margins, draws nothing.
    static const std::shared_ptr<StyleBoxFlat> empty = [] {
        auto s = StyleBoxFlat::create();
        s->draw_center = false;
        s->border_color = Color(0, 0, 0, 0);
        return s;
    }();
    // One instance serves every lookup that finds nothing, so changing it through the pointer
    // would show in all of them. Callers such as Button::draw_self use the result without a null
    // check.
    return empty;
}

std::shared_ptr<Texture> Control::get_theme_icon(std::string_view name) const {
    auto found = _lookup<std::shared_ptr<Texture>>(
        name,
        [](const Theme& t, std::string_view n,
           std::string_view type) -> std::optional<std::shared_ptr<Texture>> {
            auto s = t.icon(n, type);
            if (!s) return std::nullopt;
            return s;
        });
    // Unlike a missing stylebox, a missing icon comes back as null.
    return found ? *found : nullptr;
}

// --- input ------------------------------------------------------------------------------

UiRoot* Control::ui_root() const {
    return _ui();
}

UiRoot* Control::_ui() const {
    return tree() ? &UiRoot::of(*tree()) : nullptr;
}

void Control::grab_focus() {
    if (UiRoot* ui = _ui()) ui->set_focus(this);
}

void Control::release_focus() {
    // Checks the owner first, so a control cannot clear focus held by another.
    if (UiRoot* ui = _ui(); ui && ui->focus_owner() == this) ui->set_focus(nullptr);
}

bool Control::has_focus() const {
    UiRoot* ui = _ui();
    return ui && ui->focus_owner() == this;
}

void Control::accept_event() {
    if (UiRoot* ui = _ui()) ui->accept_event();
}

void Control::gui_input(const InputEvent& event) {}

void Control::draw_self(DrawList& list) {}

// Repeated values return early, so mouse_entered and mouse_exited alternate. The flag is stored
// first, so hover_changed and the signal listeners already see the new state.
void Control::set_hovered(bool on) {
    if (_hovered == on) return;
    _hovered = on;
    hover_changed(on);
    if (on)
        mouse_entered.emit();
    else
        mouse_exited.emit();
}

}  // namespace engine
