/*
 * Builds the look shared by the UI: a theme with styles for buttons, labels, panels, fields,
 * sliders and scroll bars, plus small helpers that controls call directly. make() assembles the
 * theme from box() for the surfaces, _button() for each button colour and knob() for the slider
 * grabbers. segmented() and set_segmented() work as a pair on a row of toggle buttons and switch
 * them between two of the button variants that make() registers. The knob and coin pictures are
 * computed pixel by pixel.
 */
#include "src/ui/ui_theme.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/math_util.hpp"
#include "engine/resource/font_files.hpp"
#include "engine/ui/button.hpp"

namespace tarku {

using engine::Color;
using engine::StyleBoxFlat;

namespace {

constexpr float BOX_MARGIN_X = 20.0f;
constexpr float BOX_MARGIN_Y = 10.0f;
constexpr float BUTTON_RADIUS = 14.0f;
constexpr int BUTTON_LIP = 5;
constexpr int PRESSED_LIP = 1;
// Equals BUTTON_LIP minus PRESSED_LIP, the height the lip loses on a press. Change the three
// together, or buttons change height when pressed.
constexpr float PRESSED_SINK = 4.0f;
constexpr int KNOB_SIZE = 28;
const Color SHADOW_TINT(0.0f, 0.05f, 0.2f);

// Takes the opacity from alpha and ignores c.a, so callers can pass edge coverage. Clamping comes
// before the conversion because a value above 1 would not fit a byte; 0.5 becomes 128.
glm::u8vec4 to_bytes(const Color& c, float alpha) {
    auto byte = [](float v) { return uint8_t(std::lround(engine::clampv(v, 0.0f, 1.0f) * 255.0f)); };
    return glm::u8vec4(byte(c.r), byte(c.g), byte(c.b), byte(alpha));
}

std::shared_ptr<engine::Texture> texture_of(std::shared_ptr<engine::Image> image) {
    return engine::Texture::create(std::move(image), engine::Texture::Filter::LINEAR, false);
}

}  // namespace

engine::Font UiTheme::font(int weight) {
    return engine::Font(engine::FontFiles::ui_font(), weight);
}

// Without a visible border it returns early and lip has no effect. With one, a positive lip draws
// the border along the bottom edge alone, as a button's thickness, and a lip of 0 gives a 2 pixel
// outline all round.
std::shared_ptr<StyleBoxFlat> UiTheme::box(const Color& color, float radius, std::optional<Color> border,
                                           int lip) {
    auto s = StyleBoxFlat::create();
    s->bg_color = color;
    s->set_corner_radius_all(radius);
    s->content_margin = glm::vec4(BOX_MARGIN_X, BOX_MARGIN_Y, BOX_MARGIN_X, BOX_MARGIN_Y);
    if (!border || border->a <= 0.0f) {
        s->border_color = Color(0, 0, 0, 0);
        return s;
    }
    s->border_color = *border;
    if (lip > 0) {
        s->set_border_width(StyleBoxFlat::BOTTOM, float(lip));
        // Keeps the text clear of the lip: a lip of 5 makes the bottom margin 14, a lip of 1
        // leaves it at 10.
        s->content_margin[StyleBoxFlat::BOTTOM] += float(lip - 1);
    } else {
        s->set_border_width_all(2.0f);
    }
    return s;
}

// Registers the complete set of state styles for one variant, all derived from base, so a new
// button colour needs a single call in make().
void UiTheme::_button(engine::Theme& theme, std::string_view variant, const Color& base, const Color& text) {
    Color edge = base.darkened(0.28f);
    theme.set_stylebox("normal", variant, box(base, BUTTON_RADIUS, edge, BUTTON_LIP));
    theme.set_stylebox("hover", variant, box(base.lightened(0.12f), BUTTON_RADIUS, edge, BUTTON_LIP));
    // Pressed: the face sinks onto a thin lip.
    auto pressed = box(base.darkened(0.08f), BUTTON_RADIUS, edge, PRESSED_LIP);
    // Pressed margins become 14 above and 10 below, against 10 and 14 at rest. The sum stays 24,
    // so the text drops 4 pixels while the button keeps its height.
    pressed->content_margin[StyleBoxFlat::TOP] += PRESSED_SINK;
    theme.set_stylebox("pressed", variant, pressed);
    theme.set_stylebox("hover_pressed", variant, pressed->duplicate());
    // Alpha is scaled rather than set, so a base that is already translucent fades in proportion.
    theme.set_stylebox(
        "disabled", variant,
        box(base.with_alpha(base.a * 0.35f), BUTTON_RADIUS, edge.with_alpha(edge.a * 0.35f), BUTTON_LIP));
    auto focus = StyleBoxFlat::create();
    // The focus style is a ring without a centre, so the face under it stays visible; the expand
    // margin matches the border width to put the ring around the button.
    focus->draw_center = false;
    focus->set_corner_radius_all(16.0f);
    focus->set_border_width_all(3.0f);
    focus->border_color = INK.with_alpha(0.5f);
    focus->set_expand_margin_all(3.0f);
    theme.set_stylebox("focus", variant, focus);
    for (const char* name : {"font_color", "font_hover_color", "font_pressed_color", "font_focus_color",
                             "font_hover_pressed_color"})
        theme.set_color(name, variant, text);
    theme.set_color("font_disabled_color", variant, text.with_alpha(text.a * 0.5f));
    // "Button" is the base of the other variants and must not be registered as a variation of
    // itself.
    if (variant != "Button") theme.set_type_variation(variant, "Button");
}

std::shared_ptr<engine::Theme> UiTheme::make() {
    auto theme = engine::Theme::create();
    theme->set_default_font(font(DEFAULT_WEIGHT));
    theme->set_default_font_size(DEFAULT_FONT_SIZE);

    _button(*theme, "Button", SUN, INK);
    _button(*theme, "BlueButton", BLUE, Color(1, 1, 1));
    _button(*theme, "RedButton", RED, Color(1, 1, 1));
    _button(*theme, "GhostButton", GHOST, INK);
    // Set for the base type alone; the coloured variants get their font and size through the
    // variation link made in _button().
    theme->set_font("font", "Button", font(600));
    theme->set_font_size("font_size", "Button", DEFAULT_FONT_SIZE);

    auto panel = box(PAPER, 22.0f);
    panel->set_content_margin_all(PANEL_MARGIN);
    panel->shadow_color = SHADOW_TINT.with_alpha(0.25f);
    panel->shadow_size = 18;
    panel->shadow_offset = glm::vec2(0.0f, 6.0f);
    theme->set_stylebox("panel", "PanelContainer", panel);

    theme->set_color("font_color", "Label", INK);
    theme->set_type_variation("TitleLabel", "Label");
    theme->set_font("font", "TitleLabel", font(700));
    theme->set_font_size("font_size", "TitleLabel", 104);
    theme->set_color("font_color", "TitleLabel", Color(1, 1, 1));
    theme->set_color("font_outline_color", "TitleLabel", INK);
    theme->set_constant("outline_size", "TitleLabel", 22);
    theme->set_color("font_shadow_color", "TitleLabel", SHADOW_TINT.with_alpha(0.35f));
    theme->set_constant("shadow_offset_x", "TitleLabel", 0);
    theme->set_constant("shadow_offset_y", "TitleLabel", 10);
    theme->set_type_variation("HeaderLabel", "Label");
    theme->set_font("font", "HeaderLabel", font(650));
    theme->set_font_size("font_size", "HeaderLabel", 26);
    theme->set_color("font_color", "HeaderLabel", INK);
    theme->set_type_variation("MutedLabel", "Label");
    theme->set_font("font", "MutedLabel", font(500));
    theme->set_font_size("font_size", "MutedLabel", 17);
    theme->set_color("font_color", "MutedLabel", MUTED);

    auto field = box(Color(0.94f, 0.96f, 1.0f), 12.0f, Color(0.8f, 0.85f, 0.95f));
    field->set_content_margin_all(12.0f);
    theme->set_stylebox("normal", "LineEdit", field);
    // Works on a copy, so recolouring the border leaves the normal style untouched. Margins and
    // border width stay equal, and the text does not move on focus.
    auto field_focus = field->duplicate();
    field_focus->border_color = BLUE;
    theme->set_stylebox("focus", "LineEdit", field_focus);
    theme->set_color("font_color", "LineEdit", INK);
    theme->set_color("caret_color", "LineEdit", INK);
    theme->set_color("font_placeholder_color", "LineEdit", MUTED.with_alpha(0.7f));
    theme->set_color("selection_color", "LineEdit", BLUE.with_alpha(0.3f));

    // The track and its filled part share radius and margins, so that the two shapes match; change
    // both together.
    auto track = box(Color(0.88f, 0.91f, 0.98f), 8.0f);
    track->set_content_margin_all(5.0f);
    theme->set_stylebox("slider", "HSlider", track);
    auto filled = box(SUN, 8.0f);
    filled->set_content_margin_all(5.0f);
    theme->set_stylebox("grabber_area", "HSlider", filled);
    theme->set_stylebox("grabber_area_highlight", "HSlider", filled->duplicate());
    theme->set_icon("grabber", "HSlider", knob(Color(1, 1, 1)));
    theme->set_icon("grabber_highlight", "HSlider", knob(Color(1.0f, 0.97f, 0.85f)));

    auto line = StyleBoxFlat::create();
    line->bg_color = INK.with_alpha(0.12f);
    line->line_thickness = 2.0f;
    theme->set_stylebox("separator", "HSeparator", line);
    theme->set_constant("separation", "HSeparator", 18);

    // The scroll bar: a pale track and a grabber that reads on the white cards.
    theme->set_stylebox("scroll", "ScrollContainer", box(Color(0.88f, 0.91f, 0.98f), 4.0f));
    theme->set_stylebox("grabber", "ScrollContainer", box(MUTED.with_alpha(0.8f), 4.0f));
    theme->set_constant("scrollbar_width", "ScrollContainer", SCROLLBAR_WIDTH);

    theme->set_constant("separation", "VBoxContainer", 12);
    theme->set_constant("separation", "HBoxContainer", 10);
    return theme;
}

// Builds a row of toggle buttons in one group and reports the picked index through on_pick, which
// may be empty. A selected value outside the options leaves every button unpressed.
std::unique_ptr<engine::HBoxContainer> UiTheme::segmented(const std::vector<std::string>& options,
                                                          int selected, std::function<void(int)> on_pick) {
    auto row = std::make_unique<engine::HBoxContainer>("Segmented");
    auto group = engine::ButtonGroup::create();
    // One shared copy of the callback serves all the buttons and lives as long as their handlers,
    // after this function has returned.
    auto pick = std::make_shared<std::function<void(int)>>(std::move(on_pick));
    for (size_t i = 0; i < options.size(); ++i) {
        auto* button = row->make_child<engine::Button>("Option" + std::to_string(i), options[i]);
        button->set_toggle_mode(true);
        button->set_button_group(group);
        bool on = int(i) == selected;
        button->set_pressed_no_signal(on);
        button->set_theme_type_variation(on ? "Button" : "GhostButton");
        button->set_size_flags_horizontal(engine::Control::SIZE_EXPAND_FILL);
        int index = int(i);
        // Connected after the initial state is set, so building the row does not call on_pick. The
        // handler restyles on press and release, but reports just the press, giving one call per
        // change of choice.
        button->toggled.connect(button, [button, index, pick](bool pressed) {
            button->set_theme_type_variation(pressed ? "Button" : "GhostButton");
            if (pressed && *pick) (*pick)(index);
        });
    }
    return row;
}

// Moves the selection from code without calling on_pick. Because no signal is sent, the handler
// from segmented() does not run and the variation has to be set here too. An index that matches no
// button clears the selection.
void UiTheme::set_segmented(engine::Control* row, int index, bool enabled) {
    if (!row) return;
    int i = 0;
    for (const auto& child : row->children()) {
        auto* button = dynamic_cast<engine::Button*>(child.get());
        // Other children are skipped without being counted, so index refers to buttons, not to
        // child positions.
        if (!button) continue;
        bool on = i == index;
        button->set_pressed_no_signal(on);
        button->set_theme_type_variation(on ? "Button" : "GhostButton");
        button->set_disabled(!enabled);
        ++i;
    }
}

std::shared_ptr<engine::Texture> UiTheme::knob(const Color& fill) {
    auto image = std::make_shared<engine::Image>(KNOB_SIZE, KNOB_SIZE);
    // The centre of a 28 pixel square, (28 - 1) / 2; it must follow KNOB_SIZE.
    const float c = 13.5f;
    const Color rim = SUN.darkened(0.35f);
    for (int y = 0; y < KNOB_SIZE; ++y) {
        for (int x = 0; x < KNOB_SIZE; ++x) {
            float d = std::hypot(float(x) - c, float(y) - c);
            Color colour = d < c - 3.0f ? fill : rim;
            // Opacity falls over the last pixel of the radius to smooth the edge: a distance of
            // 12.5 is solid, 13 is half, 13.5 and beyond is clear.
            image->set_pixel(x, y, to_bytes(colour, colour.a * engine::clampv(c - d, 0.0f, 1.0f)));
        }
    }
    return texture_of(image);
}

// Proportions scale with size, with minimum widths that keep the rim and ring visible on small
// coins. At size 20 the centre is 9.5, the rim starts beyond 7.5 and the ring covers about 5.9 to
// 7.4.
std::shared_ptr<engine::Texture> UiTheme::coin(int size) {
    size = std::clamp(size, 1, engine::Image::MAX_SIDE);
    auto image = std::make_shared<engine::Image>(size, size);
    const float s = float(size);
    const float c = (s - 1.0f) * 0.5f;
    const float rim = std::max(2.0f, 0.09f * s);
    const float ring_from = 0.62f * c;
    const float ring_width = std::max(1.5f, 0.06f * s);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float d = std::hypot(float(x) - c, float(y) - c);
            Color colour = COIN_GOLD;
            // The order matters: the rim wins over the ring, and the highlight fills just the
            // upper left part inside the ring.
            if (d > c - rim)
                colour = INK;
            else if (d > ring_from && d < ring_from + ring_width)
                colour = COIN_GOLD.darkened(0.25f);
            else if (float(x + y) < 0.62f * s && d < ring_from)
                colour = COIN_GOLD.lightened(0.45f);
            image->set_pixel(x, y, to_bytes(colour, engine::clampv(c + 0.5f - d, 0.0f, 1.0f)));
        }
    }
    return texture_of(image);
}

// Groups digits with dots: -1234567 gives "-1.234.567".
std::string UiTheme::thousands(int64_t n) {
    // Negating as unsigned also handles the lowest int64_t, whose magnitude has no signed
    // counterpart.
    uint64_t magnitude = n < 0 ? uint64_t(0) - uint64_t(n) : uint64_t(n);
    std::string digits = std::to_string(magnitude);
    std::string out;
    // Stops at three digits or fewer, so 999 gets no dot and no result starts with one.
    while (digits.size() > 3) {
        out = "." + digits.substr(digits.size() - 3) + out;
        digits.resize(digits.size() - 3);
    }
    out = digits + out;
    return n < 0 ? "-" + out : out;
}

}  // namespace tarku
