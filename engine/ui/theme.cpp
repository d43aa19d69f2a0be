/*
 * Resolves chains of type variations and builds the built-in theme. A chain is found by following
 * each type to its base until there is none or a type repeats. The built-in theme is filled in
 * once, on the first call of fallback(), and that one shared object is returned from then on.
 */
#include "engine/ui/theme.hpp"

#include <set>

namespace engine {

// The empty string for a type without a base is also what ends the loop in type_chain.
std::string Theme::type_variation_base(std::string_view variation) const {
    auto it = _variations.find(std::string(variation));
    return it == _variations.end() ? std::string() : it->second;
}

std::vector<std::string> Theme::type_chain(std::string_view type) const {
    std::vector<std::string> chain;
    std::set<std::string> seen;
    std::string current(type);
    // The insert fails on a type already seen, which cuts a cycle: with A based on B and B based
    // on A, the chain of A is A, B. An empty type gives an empty chain.
    while (!current.empty() && seen.insert(current).second) {
        chain.push_back(current);
        current = type_variation_base(current);
    }
    return chain;
}

namespace {

// The margins go in the order left, top, right, bottom. The box starts without border or shadow,
// and callers add what they need to the returned object.
std::shared_ptr<StyleBoxFlat> flat(Color bg, float radius, glm::vec4 margins) {
    auto s = StyleBoxFlat::create();
    s->bg_color = bg;
    s->set_corner_radius_all(radius);
    s->content_margin = margins;
    return s;
}

// The engine's neutral look: light text on dark boxes. Games set their own
// theme on their root controls; this only keeps an unthemed control legible.
std::shared_ptr<Theme> build_fallback() {
    auto t = Theme::create();
    Color text(0.88f, 0.88f, 0.9f, 1.0f);
    Color dark(0.16f, 0.17f, 0.2f, 1.0f);
    t->set_default_font_size(16);

    t->set_color("font_color", "Label", text);
    t->set_color("font_outline_color", "Label", Color(0, 0, 0, 1));
    t->set_color("font_shadow_color", "Label", Color(0, 0, 0, 0));
    t->set_color("default_color", "RichTextLabel", text);
    t->set_color("font_outline_color", "RichTextLabel", Color(0, 0, 0, 1));
    t->set_color("font_shadow_color", "RichTextLabel", Color(0, 0, 0, 0));

    // The five button states share these margins, so a button keeps its least size of 20 by 10
    // plus content when its state changes.
    glm::vec4 button_margins(10, 5, 10, 5);
    t->set_stylebox("normal", "Button", flat(Color(0.24f, 0.26f, 0.32f, 1), 4, button_margins));
    t->set_stylebox("hover", "Button", flat(Color(0.3f, 0.32f, 0.4f, 1), 4, button_margins));
    t->set_stylebox("pressed", "Button", flat(Color(0.18f, 0.19f, 0.24f, 1), 4, button_margins));
    t->set_stylebox("hover_pressed", "Button", flat(Color(0.2f, 0.21f, 0.27f, 1), 4, button_margins));
    t->set_stylebox("disabled", "Button", flat(Color(0.24f, 0.26f, 0.32f, 0.5f), 4, button_margins));
    // A ring with no fill, so the button's own box shows through. The expand margin of 2 draws it
    // around the control: a 100x30 button gets a 104x34 ring, and its layout is not affected.
    auto focus = flat(Color(0, 0, 0, 0), 5, glm::vec4(0));
    focus->draw_center = false;
    focus->set_border_width_all(2);
    focus->border_color = Color(0.9f, 0.92f, 1.0f, 0.7f);
    focus->set_expand_margin_all(2);
    t->set_stylebox("focus", "Button", focus);
    for (const char* name : {"font_color", "font_hover_color", "font_pressed_color",
                             "font_hover_pressed_color", "font_focus_color"})
        t->set_color(name, "Button", text);
    t->set_color("font_disabled_color", "Button", text.with_alpha(0.5f));
    t->set_color("font_outline_color", "Button", Color(0, 0, 0, 1));
    t->set_constant("h_separation", "Button", 6);

    auto field = flat(Color(0.1f, 0.11f, 0.13f, 1), 3, glm::vec4(6, 4, 6, 4));
    t->set_stylebox("normal", "LineEdit", field);
    // A copy is needed because the theme holds styles by shared pointer: a border set on `field`
    // itself would show in the normal state too.
    auto field_focus = field->duplicate();
    field_focus->set_border_width_all(1);
    field_focus->border_color = Color(0.5f, 0.6f, 1.0f, 1);
    t->set_stylebox("focus", "LineEdit", field_focus);
    t->set_color("font_color", "LineEdit", text);
    t->set_color("font_placeholder_color", "LineEdit", text.with_alpha(0.5f));
    t->set_color("caret_color", "LineEdit", text);
    t->set_color("selection_color", "LineEdit", Color(0.5f, 0.6f, 1.0f, 0.35f));
    t->set_constant("caret_width", "LineEdit", 2);

    t->set_stylebox("panel", "Panel", flat(dark, 6, glm::vec4(0)));
    t->set_stylebox("panel", "PanelContainer", flat(dark, 6, glm::vec4(8)));
    t->set_stylebox("panel", "TooltipPanel",
                    flat(Color(0.08f, 0.08f, 0.1f, 0.92f), 4, glm::vec4(8, 4, 8, 4)));
    t->set_color("font_color", "TooltipLabel", text);
    t->set_font_size("font_size", "TooltipLabel", 14);

    t->set_constant("separation", "VBoxContainer", 4);
    t->set_constant("separation", "HBoxContainer", 4);
    for (const char* type : {"GridContainer", "HFlowContainer"}) {
        t->set_constant("h_separation", type, 4);
        t->set_constant("v_separation", type, 4);
    }

    // With no text to give them height, these bars get it from their margins: 3 above and 3 below
    // make a least height of 6. The filled part uses the same margins to match the track.
    t->set_stylebox("slider", "HSlider", flat(Color(0.1f, 0.11f, 0.13f, 1), 3, glm::vec4(0, 3, 0, 3)));
    t->set_stylebox("grabber_area", "HSlider", flat(Color(0.5f, 0.6f, 1.0f, 1), 3, glm::vec4(0, 3, 0, 3)));
    t->set_stylebox("grabber_area_highlight", "HSlider",
                    flat(Color(0.6f, 0.7f, 1.0f, 1), 3, glm::vec4(0, 3, 0, 3)));

    t->set_stylebox("background", "ProgressBar",
                    flat(Color(0.1f, 0.11f, 0.13f, 1), 3, glm::vec4(0, 4, 0, 4)));
    t->set_stylebox("fill", "ProgressBar", flat(Color(0.5f, 0.6f, 1.0f, 1), 3, glm::vec4(0, 4, 0, 4)));
    t->set_color("font_color", "ProgressBar", text);

    auto line = flat(text.with_alpha(0.25f), 0, glm::vec4(0));
    // A thickness above zero switches the style to line drawing, where bg_color is the line's
    // colour and the radius and borders are not used.
    line->line_thickness = 1;
    t->set_stylebox("separator", "HSeparator", line);
    t->set_constant("separation", "HSeparator", 4);

    auto track = flat(Color(0, 0, 0, 0.15f), 4, glm::vec4(0));
    t->set_stylebox("scroll", "ScrollContainer", track);
    t->set_stylebox("grabber", "ScrollContainer", flat(text.with_alpha(0.45f), 4, glm::vec4(0)));
    t->set_constant("scrollbar_width", "ScrollContainer", 8);
    t->set_constant("scroll_step", "ScrollContainer", 48);
    return t;
}

}  // namespace

const std::shared_ptr<Theme>& Theme::fallback() {
    // The pointer is held through a heap object that is not deleted, so the theme outlives the
    // destructors of static objects that may still use it at exit. The static makes the build run
    // once, even with several threads calling.
    static const std::shared_ptr<Theme>* theme = new std::shared_ptr<Theme>(build_fallback());
    return *theme;
}

}  // namespace engine
