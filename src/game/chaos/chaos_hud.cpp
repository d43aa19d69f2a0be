/*
 * Draws the on-screen side of the power-up mode and animates it with tweens that ignore the time
 * scale. The constructor builds a full-screen root, then the flash, effect list, ki panel and
 * announcement under it. Setters push new values into those controls, while process keeps a clock
 * for the full-bar pulse. announce runs the longest path: a flash and a roulette of names, the
 * final name, its description, a hold and a fade. Three tween references let a new animation
 * cancel the one it replaces.
 */
#include "src/game/chaos/chaos_hud.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_tree.hpp"
#include "engine/core/tween.hpp"
#include "engine/resource/font_utf8.hpp"
#include "engine/ui/color_rect.hpp"
#include "engine/ui/hbox_container.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/rich_text_label.hpp"
#include "engine/ui/vbox_container.hpp"
#include "src/game/chaos/chaos.hpp"
#include "src/game/presentation/hud.hpp"
#include "src/settings/settings.hpp"
#include "src/ui/ui_theme.hpp"

namespace tarku {

using engine::Color;
using engine::Control;
using engine::Label;
using engine::RichTextLabel;
using Trans = engine::Tween::Trans;
using Ease = engine::Tween::Ease;

namespace {

const Color FULL_TEXT = Color::from_rgb24(0xff8a2a);
const Color PULSE_TINT(1.0f, 0.9f, 0.6f, 1.0f);
const Color LIST_GREY = Color::from_rgb24(0xdddddd);
constexpr glm::vec2 BAR_SIZE{220.0f, 18.0f};
constexpr float SHAKE = 8.0f;
constexpr double SHAKE_STEP = 0.04;
// A share of the screen height, used as an anchor: on a 540 high screen the announcement starts
// about 157 down.
constexpr float ANNOUNCE_TOP = 0.29f;
// The match HUD's full-width lines run under both corners on a small screen
// (at 960 x 540 the centred message and the hint reach the sides), so the
// list starts under the message and the panel sits over the hint line.
constexpr float HUD_GAP = 8.0f;
constexpr float EFFECTS_TOP = Hud::MESSAGE_BOTTOM + HUD_GAP;
// Negative because offsets from the bottom anchor count downwards.
constexpr float PANEL_BOTTOM = -(Hud::HINT_TOP_ABOVE_BOTTOM + HUD_GAP);
constexpr const char* POWER_KEY_TAG = "<p1_power>";

std::string hex(const Color& c) { return c.to_hex(false); }

// Mixes all four channels in a straight line, alpha included: k = 0 gives a and k = 1 gives b. k
// is not clamped, so callers keep it in that range.
Color blend(const Color& a, const Color& b, float k) {
    return Color(a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, a.a + (b.a - a.a) * k);
}

// Goes through UTF-32 because accented letters, as in "Ímã", take several bytes in UTF-8 and
// cannot be upper-cased byte by byte.
std::string upper(std::string_view text) {
    std::u32string u = engine::TextLayout::upper(engine::utf8_to_u32(text));
    return engine::u32_to_utf8(u);
}

}  // namespace

// _root has to exist before the two builders run, as both attach their controls to it. The flash
// covers the whole screen, so it starts at alpha 0 and ignores the mouse.
ChaosHud::ChaosHud() : engine::CanvasLayer("ChaosHud", LAYER) {
    _root = make_child<Control>("Root");
    _root->set_anchors_and_offsets_preset(Control::LayoutPreset::FULL_RECT);
    _root->set_mouse_filter(Control::MouseFilter::IGNORE);
    _root->set_theme(UiTheme::make());

    _flash = _root->make_child<engine::ColorRect>("Flash", Color(1, 1, 1, 0));
    _flash->set_anchors_and_offsets_preset(Control::LayoutPreset::FULL_RECT);
    _flash->set_mouse_filter(Control::MouseFilter::IGNORE);

    _effects = _root->make_child<RichTextLabel>("Effects");
    _effects->set_anchors_preset(Control::LayoutPreset::TOP_RIGHT);
    // Both offsets count from the right edge, giving a list 500 wide that ends 20 short of it.
    _effects->set_offset(Control::SIDE_LEFT, -520.0f);
    _effects->set_offset(Control::SIDE_RIGHT, -20.0f);
    _effects->set_offset(Control::SIDE_TOP, EFFECTS_TOP);
    _effects->set_horizontal_alignment(RichTextLabel::HorizontalAlignment::RIGHT);
    _effects->set_fit_content(true);
    _effects->set_outline(6, UiTheme::INK);
    _effects->set_font_size(19);
    _effects->set_mouse_filter(Control::MouseFilter::IGNORE);

    _build_panel();
    _build_announcement();
}

ChaosHud::~ChaosHud() = default;

void ChaosHud::_build_panel() {
    _panel = _root->make_child<engine::PanelContainer>("KiPanel");
    auto box = UiTheme::box(UiTheme::INK.with_alpha(0.78f), 14.0f, KI_COLOR);
    box->content_margin = glm::vec4(16.0f, 10.0f, 16.0f, 10.0f);
    _panel->add_theme_stylebox_override("panel", box);
    _panel->set_anchors_preset(Control::LayoutPreset::BOTTOM_LEFT);
    // The panel is pinned at its bottom edge, so taller content pushes its top upwards instead of
    // running down over the hint line.
    _panel->set_grow_vertical(Control::GrowDirection::BEGIN);
    _panel->set_offset(Control::SIDE_LEFT, 20.0f);
    _panel->set_offset(Control::SIDE_BOTTOM, PANEL_BOTTOM);
    _panel->set_mouse_filter(Control::MouseFilter::IGNORE);
    auto* column = _panel->make_child<engine::VBoxContainer>("Column");
    auto* row = column->make_child<engine::HBoxContainer>("Row");
    row->add_theme_constant_override("separation", 10);
    auto* title = row->make_child<Label>("Title", "KI");
    title->set_weight(700);
    title->set_font_color(KI_COLOR);
    _bar = row->make_child<Control>("Bar");
    _bar->set_custom_minimum_size(BAR_SIZE);
    _bar->set_size_flags_vertical(Control::SIZE_SHRINK_CENTER);
    _bar->draw.connect(this, [this](engine::DrawList& list) { _draw_bar(list); });
    _value = row->make_child<Label>("Value", "0 / 100");
    _value->set_font_color(Color(1, 1, 1, 1));
    _status = column->make_child<RichTextLabel>("Status");
    _status->set_fit_content(true);
    _status->set_font_size(16);
    _status->add_theme_color_override("default_color", Color(1, 1, 1, 0.9f));
    // Stays hidden until set_ki reports a value of 0 or more.
    _panel->hide();
}

// Paints background, fill, marks and frame in that order, each over the one before. With _shown at
// 40 and a bar 220 wide the fill is 88 wide; the clamp keeps it inside the frame for values beyond
// the maximum.
void ChaosHud::_draw_bar(engine::DrawList& list) const {
    const glm::vec2 size = _bar->size();
    const bool full = _shown >= KI_MAX;
    list.rect(engine::Rect2({0.0f, 0.0f}, size), Color(1, 1, 1, 0.15f));
    const float k = std::clamp(float(_shown) / float(KI_MAX), 0.0f, 1.0f);
    list.rect(engine::Rect2({0.0f, 0.0f}, {size.x * k, size.y}), full ? KI_FULL_COLOR : KI_COLOR);
    // Marks at each quarter, moved left by 1 so that the 2 wide line is centred on it.
    for (float f : {0.25f, 0.5f, 0.75f})
        list.rect(engine::Rect2({size.x * f - 1.0f, 0.0f}, {2.0f, size.y}), Color(0, 0, 0, 0.35f));
    list.rect(engine::Rect2({0.0f, 0.0f}, size), Color(1, 1, 1, 1), false, 2.0f);
}

void ChaosHud::_build_announcement() {
    _announce = _root->make_child<engine::VBoxContainer>("Announcement");
    _announce->set_anchor(Control::SIDE_LEFT, 0.0f);
    _announce->set_anchor(Control::SIDE_RIGHT, 1.0f);
    _announce->set_anchor(Control::SIDE_TOP, ANNOUNCE_TOP);
    // Top and bottom share one anchor, so the height comes from the labels and not from the
    // screen.
    _announce->set_anchor(Control::SIDE_BOTTOM, ANNOUNCE_TOP);
    _announce->set_offset(Control::SIDE_LEFT, 80.0f);
    _announce->set_offset(Control::SIDE_RIGHT, -80.0f);
    _announce->set_mouse_filter(Control::MouseFilter::IGNORE);
    auto centred = [this](const std::string& name, int size, int weight) {
        auto* l = _announce->make_child<Label>(name);
        l->set_font_size(size);
        l->set_weight(weight);
        l->set_horizontal_alignment(Label::HorizontalAlignment::CENTER);
        l->set_mouse_filter(Control::MouseFilter::IGNORE);
        return l;
    };
    _caster = centred("Caster", 26, 700);
    _caster->set_outline(8, UiTheme::INK);
    _name = centred("Name", 64, 800);
    _name->set_outline(16, UiTheme::INK);
    _name->set_shadow(UiTheme::INK.with_alpha(0.45f), {0.0f, 6.0f});
    _desc = centred("Desc", 22, 600);
    _desc->set_outline(8, UiTheme::INK);
    _desc->set_autowrap(Label::Wrap::WORD);
    _desc->set_font_color(Color(1, 1, 1, 1));
    _announce->hide();
}

// Falls back to "R" when no Settings can be reached from this node.
std::string ChaosHud::_power_key() const {
    if (const Settings* settings = Settings::of(this)) return settings->with_keys(POWER_KEY_TAG);
    return "R";
}

void ChaosHud::set_ki(int value) {
    _panel->set_visible(value >= 0);
    // _shown starts at 0, so without _status_set a first set_ki(0) would look unchanged and leave
    // the status line empty. A negative value hides the panel but keeps the last one shown.
    if (value < 0 || (value == _shown && _status_set)) return;
    _shown = value;
    _value->set_text(std::to_string(value) + " / " + std::to_string(KI_MAX));
    if (value >= KI_MAX)
        _status->set_text("[color=" + hex(FULL_TEXT) + "]Ki cheio![/color]  Aperte [color=" + hex(KI_COLOR) + "]" +
                          RichTextLabel::escape(_power_key()) + "[/color] para soltar o poder");
    else
        _status->set_text("Encha com ponto, ace, bloqueio, assistência e defesa");
    _status_set = true;
}

// A small bounce from 1.15 back to normal size. _pop is shared with _show_final, so whichever
// starts later cancels the other.
void ChaosHud::ki_full() {
    if (!is_inside_tree()) return;
    // Taken at each call because the panel's size follows its text; the scaling then happens
    // around the centre and not a corner.
    _panel->set_pivot_offset(_panel->size() / 2.0f);
    if (_pop) _pop->kill();
    _pop = create_tween();
    _pop->set_ignore_time_scale(true);
    Control* panel = _panel;
    _pop->tween_method([panel](double s) { panel->set_scale(glm::vec2(float(s))); }, 1.15, 1.0, 0.35)
        .trans(Trans::BACK)
        .ease(Ease::OUT);
}

// Shakes the panel sideways as a refusal. The resting x is recorded only when no shake is running;
// read in the middle of one, it would be an offset place and the panel would drift with repeated
// calls.
void ChaosHud::nope() {
    if (!is_inside_tree()) return;
    // A shake during a shake starts again from the panel's resting place.
    if (_shake && _shake->is_running())
        _shake->kill();
    else
        _panel_x = _panel->position().x;
    const float x = _panel_x;
    Control* panel = _panel;
    _shake = create_tween();
    _shake->set_ignore_time_scale(true);
    // Changes x alone and reads y afresh, so a panel that moves vertically during the shake is not
    // pulled back.
    auto slide = [panel](double to) { panel->set_position({float(to), panel->position().y}); };
    float from = panel->position().x;
    // For a resting x of 20 the stops are 28, 12, 28, 12, 28, 12 and 20, at 0.04 s each, about
    // 0.28 s in all. Starting from the current position avoids a jump when an earlier shake was
    // cut short.
    for (float to : {x + SHAKE, x - SHAKE, x + SHAKE, x - SHAKE, x + SHAKE, x - SHAKE, x}) {
        _shake->tween_method(slide, from, to, SHAKE_STEP);
        from = to;
    }
}

// Builds one markup line per effect: a square in the team's colour, the name in the power's
// colour, then target and seconds in grey. Name and target are escaped, so brackets in them show
// as text. An empty list clears the control.
void ChaosHud::set_effects(const std::vector<EffectLine>& lines) {
    std::string markup;
    for (const EffectLine& line : lines) {
        if (!markup.empty()) markup += "\n";
        markup += "[color=" + hex(line.team_color) + "]■[/color] [color=" + hex(line.color) + "]" +
                  RichTextLabel::escape(line.name) + "[/color]  [color=" + hex(LIST_GREY) + "]" +
                  RichTextLabel::escape(line.target) + " · " + std::to_string(line.seconds) + "s[/color]";
    }
    // Seconds are whole numbers, so frequent calls usually yield the same markup and can skip
    // setting the text again.
    if (markup != _effects->text()) _effects->set_text(markup);
}

// Indexes POWERS unchecked; announce validates the power and wraps the others with the modulo. The
// scale goes back to 1 because a previous final pop may have been cancelled while enlarged.
void ChaosHud::_show_roulette(int power) {
    const auto& info = Chaos::POWERS[size_t(power)];
    _name->set_text(upper(info.name));
    _name->set_font_color(Color(1, 1, 1, 0.6f));
    _name->set_scale(glm::vec2(1.0f));
}

void ChaosHud::_show_final(int power) {
    const auto& info = Chaos::POWERS[size_t(power)];
    _name->set_text(upper(info.name) + "!");
    _name->set_font_color(info.colour());
    _name->set_pivot_offset(_name->size() / 2.0f);
    if (_pop) _pop->kill();
    // Text and colour are already set here, so outside the tree the name still appears, just
    // without the pop.
    if (!is_inside_tree()) return;
    _pop = create_tween();
    _pop->set_ignore_time_scale(true);
    Label* name = _name;
    _pop->tween_method([name](double s) { name->set_scale(glm::vec2(float(s))); }, 1.4, 1.0, 0.3)
        .trans(Trans::BACK)
        .ease(Ease::OUT);
}

// Replaces any announcement still on screen. In the tree the timeline is 0.5 s of flash and
// roulette in parallel, then 0.2 s for the description to appear, the 2.2 s hold and a 0.4 s fade,
// about 3.3 s in total.
void ChaosHud::announce(const std::string& caster, const Color& team_color, int power) {
    if (!Chaos::valid_power(power)) return;
    // Must come first: callbacks left from the old sequence would overwrite the new name or hide
    // the box early.
    if (_sequence) _sequence->kill();
    const auto& info = Chaos::POWERS[size_t(power)];
    _caster->set_text(caster + " soltou o poder!");
    _caster->set_font_color(team_color.lightened(0.35f));
    _desc->set_text(std::string(info.desc));
    _desc->set_modulate(Color(1, 1, 1, 0));
    // An earlier run may have left the box partly or fully faded, so show alone would not bring it
    // back.
    _announce->set_modulate(Color(1, 1, 1, 1));
    _announce->show();
    _show_roulette((power + 1) % Chaos::POWER_COUNT);
    _flash->set_color(info.colour().with_alpha(0.28f));
    if (!is_inside_tree()) {
        _show_final(power);
        return;
    }

    _sequence = create_tween();
    _sequence->set_ignore_time_scale(true);
    _sequence->set_parallel(true);
    engine::ColorRect* flash = _flash;
    const Color flash_colour = info.colour();
    _sequence->tween_method([flash, flash_colour](double a) { flash->set_color(flash_colour.with_alpha(float(a))); },
                            0.28, 0.0, 0.5);
    // 0.55 / 0.05 gives 11 steps, with delays from 0 to 0.5.
    const int steps = int(ROULETTE_TIME / ROULETTE_STEP);
    for (int i = 0; i < steps; ++i) {
        // Steps of 5 through 17 powers do not repeat within the 11 shown. The last, i = 10, adds
        // 51, three full rounds, and so lands on the fired power itself. Another power count,
        // stride or step count changes where the roulette ends.
        const int shown = (power + 1 + 5 * i) % Chaos::POWER_COUNT;
        _sequence->tween_callback([this, shown] { _show_roulette(shown); }).delay(i * ROULETTE_STEP);
    }
    _sequence->tween_callback([this, power] { _show_final(power); }).delay(0.5);
    // From here the steps run one after another, beginning once the parallel group has finished.
    _sequence->set_parallel(false);
    Label* desc = _desc;
    _sequence->tween_method([desc](double a) { desc->set_modulate(Color(1, 1, 1, float(a))); }, 0.0, 1.0, 0.2);
    _sequence->tween_interval(ANNOUNCE_HOLD);
    Control* box = _announce;
    _sequence->tween_method([box](double a) { box->set_modulate(Color(1, 1, 1, float(a))); }, 1.0, 0.0, 0.4);
    _sequence->tween_callback([this] {
        _announce->hide();
        _sequence = nullptr;
    });
}

void ChaosHud::process(double) {
    // Uses the tree's real delta instead of the argument, so the pulse keeps its pace in slow
    // motion.
    _clock += tree() ? tree()->real_delta() : 0.0;
    if (_shown >= KI_MAX)
        _panel->set_modulate(blend(Color(1, 1, 1, 1), PULSE_TINT, float(0.5 + 0.5 * std::sin(8.0 * _clock))));
    else
        _panel->set_modulate(Color(1, 1, 1, 1));
}

bool ChaosHud::panel_visible() const { return _panel->visible(); }
std::string ChaosHud::value_text() const { return _value->text(); }
// Gives the text with its markup removed, while effects_markup returns the tags as well.
std::string ChaosHud::status_text() const { return _status->parsed_text(); }
std::string ChaosHud::effects_markup() const { return _effects->text(); }
bool ChaosHud::announcing() const { return _announce->visible(); }
std::string ChaosHud::caster_text() const { return _caster->text(); }
std::string ChaosHud::announced_name() const { return _name->text(); }
Color ChaosHud::announced_color() const { return _name->get_theme_color("font_color"); }
float ChaosHud::description_alpha() const { return _desc->modulate().a; }
float ChaosHud::flash_alpha() const { return _flash->color().a; }
Control* ChaosHud::panel() const { return _panel; }
Control* ChaosHud::effects_list() const { return _effects; }

}  // namespace tarku
