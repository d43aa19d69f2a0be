#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>

#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"
#include "engine/input/input_event.hpp"
#include "engine/math/color.hpp"
#include "engine/ui/draw_list.hpp"
#include "engine/ui/rect2.hpp"
#include "engine/ui/theme.hpp"

namespace engine {

class UiRoot;

// A rectangle of the 2D interface. Outside a container it is placed by
// anchors (fractions of the parent's size) plus offsets in pixels; inside a
// container the container places it. It is never smaller than its minimum
// size. Children draw over their parent, later siblings over earlier ones,
// and take the parent's modulate, transform and clipping.
class Control : public Node {
public:
    enum Side { SIDE_LEFT = 0, SIDE_TOP = 1, SIDE_RIGHT = 2, SIDE_BOTTOM = 3 };
    // Size flags: without FILL a child keeps its minimum size, placed at the
    // start, centre or end of the room it gets; EXPAND asks for a share of
    // the free room.
    enum SizeFlags : int {
        SIZE_SHRINK_BEGIN = 0,
        SIZE_FILL = 1,
        SIZE_EXPAND = 2,
        SIZE_EXPAND_FILL = 3,
        SIZE_SHRINK_CENTER = 4,
        SIZE_SHRINK_END = 8,
    };
    enum class MouseFilter { STOP, PASS, IGNORE };
    enum class FocusMode { NONE, CLICK, ALL };
    enum class CursorShape { ARROW, IBEAM, POINTING_HAND, CROSS, WAIT, MOVE, DRAG, FORBIDDEN, HSIZE, VSIZE };
    enum class GrowDirection { BEGIN, END, BOTH };
    enum class LayoutPreset {
        TOP_LEFT,
        TOP_RIGHT,
        BOTTOM_LEFT,
        BOTTOM_RIGHT,
        CENTER,
        FULL_RECT,
        TOP_WIDE,
        BOTTOM_WIDE,
        CENTER_TOP,
        CENTER_BOTTOM,
        LEFT_WIDE,
        RIGHT_WIDE,
        HCENTER_WIDE
    };

    explicit Control(std::string name = "");
    ~Control() override;

    // The class name the theme looks items up under.
    virtual std::string_view theme_class() const { return "Control"; }

    // --- placement -------------------------------------------------------------
    float anchor(Side side) const { return _anchor[side]; }
    void set_anchor(Side side, float value) { _anchor[side] = value; }
    float offset(Side side) const { return _offset[side]; }
    void set_offset(Side side, float value) { _offset[side] = value; }
    // Anchors and offsets of a preset, keeping the current size where the
    // preset does not stretch.
    void set_anchors_preset(LayoutPreset preset);
    void set_anchors_and_offsets_preset(LayoutPreset preset);
    void set_grow_horizontal(GrowDirection d) { _grow[0] = d; }
    void set_grow_vertical(GrowDirection d) { _grow[1] = d; }

    // Position relative to the parent and size, as last laid out; setting them
    // moves the offsets (anchors stay) and lays out at once.
    glm::vec2 position() const { return _rect.position; }
    glm::vec2 size() const { return _rect.size; }
    Rect2 rect() const { return _rect; }
    void set_position(glm::vec2 position);
    void set_size(glm::vec2 size);
    // Position in the viewport, ignoring scale and rotation.
    glm::vec2 global_position() const;
    Rect2 global_rect() const { return Rect2(global_position(), _rect.size); }
    // Local to viewport pixels, with every ancestor's pivot, scale and rotation.
    glm::mat3 global_transform() const;
    glm::vec2 to_local(glm::vec2 viewport_point) const;

    glm::vec2 custom_minimum_size() const { return _custom_min; }
    void set_custom_minimum_size(glm::vec2 size) { _custom_min = size; }
    // What the content needs (labels: their text; containers: their children).
    virtual glm::vec2 get_minimum_size() const { return glm::vec2(0.0f); }
    glm::vec2 get_combined_minimum_size() const { return glm::max(_custom_min, get_minimum_size()); }

    int size_flags_horizontal() const { return _size_flags[0]; }
    int size_flags_vertical() const { return _size_flags[1]; }
    void set_size_flags_horizontal(int flags) { _size_flags[0] = flags; }
    void set_size_flags_vertical(int flags) { _size_flags[1] = flags; }
    float stretch_ratio() const { return _stretch_ratio; }
    void set_stretch_ratio(float ratio) { _stretch_ratio = ratio; }

    // --- pivot transform -----------------------------------------------------------
    glm::vec2 pivot_offset() const { return _pivot; }
    void set_pivot_offset(glm::vec2 pivot) { _pivot = pivot; }
    glm::vec2 scale() const { return _scale; }
    void set_scale(glm::vec2 scale) { _scale = scale; }
    float rotation() const { return _rotation; }
    void set_rotation(float radians) { _rotation = radians; }

    // --- look --------------------------------------------------------------------
    bool visible() const { return _visible; }
    void set_visible(bool visible);
    void show() { set_visible(true); }
    void hide() { set_visible(false); }
    // Visible itself and every Control and CanvasLayer above it.
    bool is_visible_in_tree() const;
    const Color& modulate() const { return _modulate; }
    void set_modulate(const Color& c) { _modulate = c; }
    const Color& self_modulate() const { return _self_modulate; }
    void set_self_modulate(const Color& c) { _self_modulate = c; }
    // Children (and hit tests) are cut to this control's rect.
    bool clip_contents() const { return _clip; }
    void set_clip_contents(bool clip) { _clip = clip; }

    // --- theme -----------------------------------------------------------------------
    const std::shared_ptr<Theme>& theme() const { return _theme; }
    void set_theme(std::shared_ptr<Theme> theme) { _theme = std::move(theme); }
    const std::string& theme_type_variation() const { return _variation; }
    void set_theme_type_variation(std::string variation) { _variation = std::move(variation); }

    void add_theme_color_override(std::string_view name, const Color& c);
    void add_theme_constant_override(std::string_view name, int v);
    void add_theme_font_override(std::string_view name, const Font& f);
    void add_theme_font_size_override(std::string_view name, int v);
    void add_theme_stylebox_override(std::string_view name, std::shared_ptr<StyleBoxFlat> s);
    void add_theme_icon_override(std::string_view name, std::shared_ptr<Texture> t);
    void remove_theme_overrides() { _overrides = Theme(); }

    // Lookups: own overrides, then the nearest themes up the tree, each by
    // variation chain and then by class, then the engine's fallback look.
    Color get_theme_color(std::string_view name) const;
    int get_theme_constant(std::string_view name) const;
    Font get_theme_font(std::string_view name = "font") const;
    int get_theme_font_size(std::string_view name = "font_size") const;
    std::shared_ptr<StyleBoxFlat> get_theme_stylebox(std::string_view name) const;
    std::shared_ptr<Texture> get_theme_icon(std::string_view name) const;

    // --- input ------------------------------------------------------------------------
    MouseFilter mouse_filter() const { return _mouse_filter; }
    void set_mouse_filter(MouseFilter f) { _mouse_filter = f; }
    FocusMode focus_mode() const { return _focus_mode; }
    void set_focus_mode(FocusMode m) { _focus_mode = m; }
    CursorShape cursor_shape() const { return _cursor; }
    void set_cursor_shape(CursorShape c) { _cursor = c; }
    const std::string& tooltip_text() const { return _tooltip; }
    void set_tooltip_text(std::string text) { _tooltip = std::move(text); }
    // Explicit focus neighbours override the geometric search.
    void set_focus_neighbor(Side side, Control* neighbor) { _neighbors[side] = Ref<Control>(neighbor); }
    Control* focus_neighbor(Side side) const { return _neighbors[side].get(); }
    void set_focus_next(Control* c) { _focus_next = Ref<Control>(c); }
    void set_focus_previous(Control* c) { _focus_previous = Ref<Control>(c); }
    Control* focus_next() const { return _focus_next.get(); }
    Control* focus_previous() const { return _focus_previous.get(); }

    void grab_focus();
    void release_focus();
    bool has_focus() const;
    // Whether a point in local coordinates is inside (round buttons may narrow it).
    virtual bool has_point(glm::vec2 local) const {
        return Rect2(glm::vec2(0.0f), _rect.size).has_point(local);
    }
    // Whether the control's own part drawn over its children (a scroll bar)
    // lies at this local point: the mouse goes to it there, not to them.
    virtual bool claims_point_over_children(glm::vec2 local) const { return false; }

    // Marks the event being delivered as used: it goes no further.
    void accept_event();

    // The event in this control's local coordinates (positions moved).
    Signal<const InputEvent&> gui_input_signal;
    Signal<> resized;
    Signal<> mouse_entered;
    Signal<> mouse_exited;
    Signal<> focus_entered;
    Signal<> focus_exited;
    Signal<> visibility_changed;
    // Custom drawing, after the control's own, in local coordinates.
    Signal<DrawList&> draw;

    // The interface this control belongs to (null outside a tree).
    UiRoot* ui_root() const;
    // The nearest Control above, skipping nothing: null when the parent is
    // not a Control (the control is then placed against the viewport).
    Control* parent_control() const;

    // --- called by UiRoot and containers ------------------------------------------------
    // Lays this control out in a parent area of `parent_size` (anchors), then its children.
    void layout_in(glm::vec2 parent_size);
    // Sets the rect directly (containers) and lays out the children.
    void set_rect_from_parent(const Rect2& rect);
    virtual void gui_input(const InputEvent& event);
    // Typed text while focused (UTF-8 already decoded).
    virtual void text_input(std::u32string_view text) {}
    // Draws itself; children are drawn by the caller, and then draw_over
    // (scroll bars), outside this control's clipping.
    virtual void draw_self(DrawList& list);
    virtual void draw_over(DrawList& list) {}
    // Called when the focus moves in or out, and when the pointer enters or leaves.
    virtual void focus_changed(bool focused) {}
    virtual void hover_changed(bool hovered) {}
    bool is_hovered() const { return _hovered; }
    void set_hovered(bool on);
    // Accepts keyboard focus now.
    virtual bool can_take_focus() const { return _focus_mode != FocusMode::NONE; }

protected:
    // Containers place their children here, after their own rect is known.
    virtual void _layout_children();
    // Places a child in `area` following its size flags.
    void fit_child_in_rect(Control* child, const Rect2& area) const;
    // The Control children that take part in layout (visible ones).
    std::vector<Control*> _visible_controls() const;
    UiRoot* _ui() const;

private:
    friend class UiRoot;
    Theme* _theme_lookup_start() const;
    template <class T, class F>
    std::optional<T> _lookup(std::string_view name, F get) const;
    void _apply_rect(const Rect2& rect);

    std::array<float, 4> _anchor{0.0f, 0.0f, 0.0f, 0.0f};
    std::array<float, 4> _offset{0.0f, 0.0f, 0.0f, 0.0f};
    std::array<GrowDirection, 2> _grow{GrowDirection::END, GrowDirection::END};
    Rect2 _rect;
    glm::vec2 _custom_min{0.0f};
    std::array<int, 2> _size_flags{SIZE_FILL, SIZE_FILL};
    float _stretch_ratio = 1.0f;
    glm::vec2 _pivot{0.0f};
    glm::vec2 _scale{1.0f};
    float _rotation = 0.0f;
    bool _visible = true;
    Color _modulate{1.0f, 1.0f, 1.0f, 1.0f};
    Color _self_modulate{1.0f, 1.0f, 1.0f, 1.0f};
    bool _clip = false;
    std::shared_ptr<Theme> _theme;
    std::string _variation;
    Theme _overrides;
    MouseFilter _mouse_filter = MouseFilter::STOP;
    FocusMode _focus_mode = FocusMode::NONE;
    CursorShape _cursor = CursorShape::ARROW;
    std::string _tooltip;
    std::array<Ref<Control>, 4> _neighbors;
    Ref<Control> _focus_next;
    Ref<Control> _focus_previous;
    bool _hovered = false;
};

}  // namespace engine
