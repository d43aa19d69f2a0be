/*
 * Builds the overlay's widget tree once and then changes it in place as text, numbers and colours
 * are pushed in. Building happens on entering the tree or on the first pushing call, whichever
 * comes first, so the HUD can be filled before it is shown. The nodes belong to their parents, and
 * the members point at them without owning them. The score bump, popup, flying points and gold
 * pulse run on tweens that ignore the time scale, while the flash line is counted down in
 * process(). A popup clears the flash line, so the two big texts do not compete, but a flash
 * leaves a running popup alone.
 */
#include "src/game/presentation/hud.hpp"

#include <algorithm>
#include <cstdio>

#include <glm/trigonometric.hpp>

#include "engine/core/math_util.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/tween.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/hbox_container.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/rich_text_label.hpp"
#include "engine/ui/style_box_flat.hpp"
#include "engine/ui/ui_root.hpp"
#include "src/game/match/feel.hpp"
#include "src/net/net.hpp"
#include "src/settings/settings.hpp"
#include "src/ui/ui_theme.hpp"

namespace tarku {

namespace {

using engine::Color;
using engine::Control;
using engine::Label;
using Trans = engine::Tween::Trans;
using Ease = engine::Tween::Ease;

constexpr float TOP_BAR_Y = 10.0f;
// The bar is 56 pixels high (10 to 66) and the info line starts at 72, so a taller bar means
// moving the strips placed in _build().
constexpr float TOP_BAR_BOTTOM = 66.0f;
constexpr int TOP_BAR_GAP = 10;
constexpr int CHIP_GAP = 6;
constexpr int PILL_GAP = 12;
constexpr float DOT_SIZE = 14.0f;
// A floor under the width of the points, so that narrow digits do not shrink the pill.
constexpr float POINTS_MIN_WIDTH = 40.0f;
constexpr float CLOCK_MIN_WIDTH = 84.0f;
constexpr float POPUP_HEIGHT = 170.0f;
// The turn constants are in degrees, as the tween runs in degrees; they become radians where
// set_rotation is called.
constexpr float POPUP_START_TURN = -8.0f;  // degrees
constexpr float POPUP_OVER_TURN = 2.0f;
constexpr float POPUP_RISE = 0.1f;  // share of the screen height
constexpr int PLAIN_WEIGHT = 600;
constexpr int BOLD = 700;
constexpr Color OUTLINE_BLACK{0.0f, 0.0f, 0.0f, 0.85f};
constexpr Color WHITE{1.0f, 1.0f, 1.0f, 1.0f};
constexpr std::string_view INFO_SEPARATOR = "   ·   ";

Color with_alpha(Color c, float a) {
    c.a = a;
    return c;
}

// Shared look of the pill and the chips. The shadow has the border's colour and is pushed straight
// down by `shadow_drop`, which reads as a thick lower edge.
std::shared_ptr<engine::StyleBoxFlat> ink_box(const Color& fill, float border, float radius, float shadow_drop,
                                              glm::vec4 margins) {
    auto box = engine::StyleBoxFlat::create();
    box->bg_color = fill;
    box->border_color = Feel::INK;
    box->set_border_width_all(border);
    box->set_corner_radius_all(radius);
    box->shadow_color = Feel::INK;
    box->shadow_size = 1;
    box->shadow_offset = glm::vec2(0.0f, shadow_drop);
    box->content_margin = margins;
    return box;
}

// Gone from sight now, freed at the end of the frame: HUD calls may come
// from inside another node's callbacks, where deleting a node is not safe.
void discard(engine::Node* node) {
    // Hidden first, because a queued node stays among its parent's children until the frame ends.
    if (auto* c = dynamic_cast<Control*>(node)) c->hide();
    if (node->is_inside_tree()) {
        node->queue_free();
    } else if (engine::Node* parent = node->parent()) {
        // Outside the tree the node leaves its parent at once, so a caller must not be iterating
        // over that parent's children.
        parent->remove_child(node);
    }
}

// Works down the tree so that the overlay does not take clicks meant for what lies under it. A
// child that is not a Control ends its branch. Widgets made after _build() need this call or their
// own filter.
void ignore_mouse(Control* control) {
    control->set_mouse_filter(Control::MouseFilter::IGNORE);
    for (const auto& child : control->children()) {
        if (auto* c = dynamic_cast<Control*>(child.get())) ignore_mouse(c);
    }
}

void set_font(Label* label, int weight, int size, const Color& color) {
    label->add_theme_font_override("font", UiTheme::font(weight));
    label->set_weight(weight);
    label->set_font_size(size);
    label->set_font_color(color);
}

std::string color_hex(const Color& c) {
    return c.to_hex(true);
}

}  // namespace

Hud::Hud(std::string name) : engine::CanvasLayer(std::move(name), LAYER) {}

Hud::~Hud() = default;

glm::vec2 Hud::_screen() const {
    // Outside a tree there is no viewport to ask, so a 1280 x 720 screen stands in and the popup
    // can still be laid out.
    if (!tree()) return glm::vec2(1280.0f, 720.0f);
    return engine::UiRoot::of(*tree()).viewport_size();
}

void Hud::enter_tree() {
    // A pushing call may already have built the widgets, and building again would add a second
    // set.
    if (!_built) _build();
    if (Settings* settings = Settings::of(this)) settings->controls_changed.connect(this, [this] { _refresh_help(); });
    // Done on entering because `online` and `mode_key` are read here; later changes to them show
    // up at the next refresh, for example when the controls change.
    _refresh_help();
}

// --- building --------------------------------------------------------------------------

Label* Hud::_plain_label(Control* parent, const std::string& name, int size, float anchor, float top,
                         float bottom) {
    // Makes a strip across the full width whose top and bottom hang from the same anchor line, so
    // its height is `bottom - top` on any screen. The help line, with anchor 1 and offsets -52 and
    // -6, is 46 pixels high and ends 6 above the screen's bottom.
    auto* label = parent->make_child<Label>(name);
    set_font(label, PLAIN_WEIGHT, size, WHITE);
    // A fifth of the font size, but at least 4: size 40 gets 8, while size 15 would get 3 and is
    // raised to 4.
    label->set_outline(std::max(4, static_cast<int>(0.2f * static_cast<float>(size))), OUTLINE_BLACK);
    label->set_horizontal_alignment(Label::HorizontalAlignment::CENTER);
    label->set_vertical_alignment(Label::VerticalAlignment::CENTER);
    label->set_anchor(Control::SIDE_LEFT, 0.0f);
    label->set_anchor(Control::SIDE_RIGHT, 1.0f);
    label->set_anchor(Control::SIDE_TOP, anchor);
    label->set_anchor(Control::SIDE_BOTTOM, anchor);
    label->set_offset(Control::SIDE_TOP, top);
    label->set_offset(Control::SIDE_BOTTOM, bottom);
    return label;
}

void Hud::_build() {
    _built = true;
    _root = make_child<Control>("Root");
    _root->set_anchors_and_offsets_preset(Control::LayoutPreset::FULL_RECT);

    _build_top_bar(_root);

    _popup = _root->make_child<Label>("Popup");
    set_font(_popup, BOLD, Feel::POPUP_BIG_SIZE, WHITE);
    _popup->set_outline(18, Feel::INK);
    _popup->set_shadow(with_alpha(Feel::INK, 0.9f), glm::vec2(0.0f, 7.0f));
    _popup->set_horizontal_alignment(Label::HorizontalAlignment::CENTER);
    _popup->set_vertical_alignment(Label::VerticalAlignment::CENTER);
    _popup->set_anchor(Control::SIDE_RIGHT, 1.0f);
    // Top and bottom share one anchor line; the height comes from the offsets that _place_popup()
    // sets.
    _popup->set_anchor(Control::SIDE_TOP, Feel::POPUP_Y);
    _popup->set_anchor(Control::SIDE_BOTTOM, Feel::POPUP_Y);
    _place_popup();
    _popup->hide();

    // The strips are stacked by hand: info from 72 to 100, then the message from 102 to
    // MESSAGE_BOTTOM.
    _info = _plain_label(_root, "Info", 18, 0.0f, 72.0f, 100.0f);
    _flash = _plain_label(_root, "Flash", 40, 0.22f, 0.0f, 60.0f);
    _flash->hide();
    _message = _plain_label(_root, "Message", 30, 0.0f, 102.0f, MESSAGE_BOTTOM);
    _help = _plain_label(_root, "Help", 15, 1.0f, -52.0f, -6.0f);

    // A rich text label, since the hint colours its key names inside the line; hint_markup()
    // produces the tags it reads.
    _hint_label = _root->make_child<engine::RichTextLabel>("Hint");
    _hint_label->add_theme_font_override("font", UiTheme::font(PLAIN_WEIGHT));
    _hint_label->set_weight(PLAIN_WEIGHT);
    _hint_label->set_font_size(22);
    _hint_label->add_theme_color_override("default_color", WHITE);
    _hint_label->set_outline(7, OUTLINE_BLACK);
    _hint_label->set_horizontal_alignment(engine::RichTextLabel::HorizontalAlignment::CENTER);
    _hint_label->set_autowrap(engine::RichTextLabel::Wrap::OFF);
    _hint_label->set_fit_content(true);
    _hint_label->set_anchor(Control::SIDE_RIGHT, 1.0f);
    _hint_label->set_anchor(Control::SIDE_TOP, 1.0f);
    _hint_label->set_anchor(Control::SIDE_BOTTOM, 1.0f);
    _hint_label->set_offset(Control::SIDE_TOP, -HINT_TOP_ABOVE_BOTTOM);
    // The hint ends 58 pixels above the bottom, just clear of the help line, which begins at 52.
    _hint_label->set_offset(Control::SIDE_BOTTOM, -58.0f);

    // Lies in the same bottom band as the help line, but aligned left with a 14 pixel inset.
    _version = _plain_label(_root, "Version", 14, 1.0f, -28.0f, -6.0f);
    _version->set_horizontal_alignment(Label::HorizontalAlignment::LEFT);
    _version->set_offset(Control::SIDE_LEFT, 14.0f);
    _version->set_text("v" + std::string(Net::VERSION_NAME));
    _version->set_modulate(Color(1.0f, 1.0f, 1.0f, 0.7f));

    // Must come last, so that it reaches the widgets made above.
    ignore_mouse(_root);
}

void Hud::_build_top_bar(Control* root) {
    auto* bar = root->make_child<engine::HBoxContainer>("TopBar");
    _top_bar = bar;
    bar->add_theme_constant_override("separation", TOP_BAR_GAP);
    bar->set_anchor(Control::SIDE_RIGHT, 1.0f);
    bar->set_offset(Control::SIDE_TOP, TOP_BAR_Y);
    bar->set_offset(Control::SIDE_BOTTOM, TOP_BAR_BOTTOM);
    for (int team = 0; team < 2; ++team) {
        auto row = std::make_unique<engine::HBoxContainer>(team == 0 ? "Chips0" : "Chips1");
        row->add_theme_constant_override("separation", CHIP_GAP);
        // Both chip rows take up the spare width around the shrunken pill. Team 0's chips are
        // packed to the end and team 1's to the beginning, so both sets sit against the pill.
        row->set_size_flags_horizontal(Control::SIZE_EXPAND_FILL);
        row->set_alignment(team == 0 ? engine::BoxContainer::Alignment::END : engine::BoxContainer::Alignment::BEGIN);
        _chip_rows[team] = row.get();
        if (team == 0) {
            bar->add_child(std::move(row));
            // The pill has to be added between the two rows, as the container lays out its
            // children in order. The unique_ptr takes over the bare pointer that _build_pill()
            // returns.
            bar->add_child(std::unique_ptr<Control>(_build_pill()));
        } else {
            bar->add_child(std::move(row));
        }
    }
}

// Returns a new panel that the caller must take ownership of. The pointers to its dots, names,
// points and middle label are stored on the way, so update_score() and set_clock() can write to
// them.
Control* Hud::_build_pill() {
    auto* pill = new engine::PanelContainer("Pill");
    pill->add_theme_stylebox_override("panel", ink_box(Feel::PAPER, 3.0f, 18.0f, 4.0f, glm::vec4(16, 2, 16, 2)));
    pill->set_size_flags_horizontal(Control::SIZE_SHRINK_CENTER);
    pill->set_size_flags_vertical(Control::SIZE_SHRINK_CENTER);
    auto* row = pill->make_child<engine::HBoxContainer>("Row");
    row->add_theme_constant_override("separation", PILL_GAP);

    auto add_dot = [&](int team) {
        auto* dot = row->make_child<Control>(team == 0 ? "Dot0" : "Dot1");
        dot->set_custom_minimum_size(glm::vec2(DOT_SIZE));
        dot->set_size_flags_vertical(Control::SIZE_SHRINK_CENTER);
        // The colour is read from `team_colors` while drawing, not copied here, so a colour pushed
        // after building is used by the next draw.
        dot->draw.connect(this, [this, team](engine::DrawList& list) {
            const glm::vec2 c(DOT_SIZE * 0.5f);
            list.circle(c, DOT_SIZE * 0.5f, Feel::INK);
            // Radius 5 over the ink disc of radius 7 leaves a ring 2 pixels wide.
            list.circle(c, DOT_SIZE * 0.5f - 2.0f, team_colors[team]);
        });
        _dots[team] = dot;
    };
    auto add_name = [&](int team) {
        auto* name = row->make_child<Label>(team == 0 ? "Name0" : "Name1");
        set_font(name, PLAIN_WEIGHT, 20, Feel::INK);
        name->set_vertical_alignment(Label::VerticalAlignment::CENTER);
        _names[team] = name;
    };
    auto add_points = [&](int team) {
        auto* points = row->make_child<Label>(team == 0 ? "Points0" : "Points1");
        set_font(points, BOLD, 42, Feel::INK);
        points->set_custom_minimum_size(glm::vec2(POINTS_MIN_WIDTH, 0.0f));
        points->set_horizontal_alignment(Label::HorizontalAlignment::CENTER);
        points->set_vertical_alignment(Label::VerticalAlignment::CENTER);
        points->set_text("0");
        _points[team] = points;
    };

    // The order of these calls is the order on screen: team 1's side mirrors team 0's around the
    // middle label, which shows "x" until set_clock() replaces it.
    add_dot(0);
    add_name(0);
    add_points(0);
    _middle = row->make_child<Label>("Middle", "x");
    set_font(_middle, PLAIN_WEIGHT, 20, with_alpha(Feel::INK, 0.5f));
    _middle->set_horizontal_alignment(Label::HorizontalAlignment::CENTER);
    _middle->set_vertical_alignment(Label::VerticalAlignment::CENTER);
    add_points(1);
    add_name(1);
    add_dot(1);
    return pill;
}

// --- score, clock, chips ---------------------------------------------------------------------

void Hud::update_score(const std::array<std::string, 2>& names, const std::array<int, 2>& score,
                       const std::array<int, 2>& sets, int touching_team, int touches, int serving_team) {
    if (!_built) _build();
    for (int i = 0; i < 2; ++i) {
        _names[i]->set_text(names[i]);
        // With the default `serving_team` of -1 neither name is marked.
        _names[i]->set_font_color(i == serving_team ? Feel::CORAL : Feel::INK);
        _points[i]->set_text(std::to_string(score[i]));
        // The bump needs an earlier score that was lower. The initial -1 keeps the first update
        // still, and a reset does not bump: -1 to 3 is still, 3 to 4 bumps, 4 to 0 is still.
        if (_shown_score[i] != -1 && score[i] > _shown_score[i]) _bump(i);
        _shown_score[i] = score[i];
    }
    // A period text takes the place of the set count; the touches and the extra text are appended
    // to either one.
    std::string info = period_text;
    if (info.empty()) {
        char sets_text[64];
        std::snprintf(sets_text, sizeof sets_text, "Sets %d x %d", sets[0], sets[1]);
        info = sets_text;
    }
    // Any other value means that no side is touching the ball, and it also keeps the index into
    // `names` in range.
    if (touching_team == 0 || touching_team == 1) {
        char touch_text[160];
        // snprintf cuts a long name to the buffer. With sets 1 and 0 and two touches by "A", the
        // line reads "Sets 1 x 0   ·   Toques do A: 2".
        std::snprintf(touch_text, sizeof touch_text, "Toques do %s: %d", names[touching_team].c_str(), touches);
        info += std::string(INFO_SEPARATOR) + touch_text;
    }
    if (!extra_info.empty()) info += std::string(INFO_SEPARATOR) + extra_info;
    _info->set_text(info);
}

void Hud::_bump(int team) {
    Label* label = _points[team];
    // Two points in quick succession would otherwise leave two tweens setting the same scale.
    if (auto* running = _bump_tweens[team].get()) running->kill();
    // Taken from the present size, which changes with the digits, so that the number grows around
    // its own centre.
    label->set_pivot_offset(label->size() * 0.5f);
    label->set_scale(glm::vec2(Feel::SCORE_BUMP));
    engine::Tween* tween = label->create_tween();
    // Without a tween nothing would bring the number back, so the normal size is restored at once.
    if (!tween) {
        label->set_scale(glm::vec2(1.0f));
        return;
    }
    tween->set_ignore_time_scale(true);
    tween->tween_value<glm::vec2>([label](const glm::vec2& s) { label->set_scale(s); }, glm::vec2(Feel::SCORE_BUMP),
                                  glm::vec2(1.0f), Feel::SCORE_BUMP_TIME)
        .trans(Trans::BACK)
        .ease(Ease::OUT);
    _bump_tweens[team] = tween;
}

void Hud::set_clock(const std::string& text) {
    if (!_built) _build();
    _middle->set_text(text);
    _middle->set_font_size(30);
    // An exact match on these two texts, so the caller's format for the clock matters here.
    _middle->set_font_color(text == "0:00" || text == "OURO" ? Feel::CORAL : Feel::INK);
    // The fixed minimum keeps the pill steady while the digits change.
    _middle->set_custom_minimum_size(glm::vec2(CLOCK_MIN_WIDTH, 0.0f));
}

std::string Hud::chips_key(const std::vector<Chip>& chips) {
    std::string key;
    for (const Chip& chip : chips) {
        key += chip.text;
        // Control characters mark the end of the text and of the chip, so the chips "A" and "B"
        // give another key than a single chip "AB". An empty list gives an empty key.
        key += '\x1f';
        key += color_hex(chip.color);
        key += '\x1e';
    }
    return key;
}

void Hud::set_chips(int team, const std::vector<Chip>& chips) {
    if (team < 0 || team > 1) return;
    if (!_built) _build();
    std::string key = chips_key(chips);
    // An unchanged list leaves the widgets alone, so repeated calls with the same chips are cheap.
    // An empty list as the first call also stops here, as the stored key starts empty.
    if (key == _chips_key[team]) return;
    _chips_key[team] = std::move(key);
    engine::HBoxContainer* row = _chip_rows[team];
    std::vector<engine::Node*> old;
    // Copied first, because discard() may take a child out of the row during the loop.
    for (const auto& child : row->children()) old.push_back(child.get());
    for (engine::Node* child : old) {
        // Discarded chips can remain in the row until the frame ends, next to the new ones named
        // "Chip"; the other name tells them apart.
        child->set_name("Discarded");
        discard(child);
    }
    for (const Chip& chip : chips) {
        auto* panel = row->make_child<engine::PanelContainer>("Chip");
        panel->add_theme_stylebox_override("panel", ink_box(chip.color, 3.0f, 12.0f, 3.0f, glm::vec4(10, 2, 10, 2)));
        panel->set_size_flags_vertical(Control::SIZE_SHRINK_CENTER);
        auto* text = panel->make_child<Label>("Text", chip.text);
        set_font(text, BOLD, 18, Feel::INK);
        // Chips are made after the pass at the end of _build(), so they need their own.
        ignore_mouse(panel);
    }
}

std::string Hud::chips_text(int team) const {
    if (team < 0 || team > 1 || !_chip_rows[team]) return "";
    std::string out;
    for (const auto& child : _chip_rows[team]->children()) {
        auto* label = child->get_node_as<Label>("Text");
        // Skips chips that were replaced in this frame and still wait for deletion, so the text
        // shows just the new set.
        if (!label || child->is_queued_for_deletion()) continue;
        if (!out.empty()) out += " | ";
        out += label->text();
    }
    return out;
}

Control* Hud::chip_row(int team) const {
    return team == 0 || team == 1 ? _chip_rows[team] : nullptr;
}

// --- golden frame ------------------------------------------------------------------------------

void Hud::set_gold_border(bool on) {
    if (!_built) _build();
    // Repeating the present state would restart the pulse or discard a frame that is not there.
    if (on == gold_border_on()) return;
    if (!on) {
        // The pointer is kept because the reference is cleared first. From then on
        // gold_border_on() is false, even though the node may live until the frame ends.
        Control* frame = _gold.get();
        _gold.reset();
        discard(frame);
        return;
    }
    auto* frame = _root->make_child<Control>("GoldFrame");
    frame->set_anchors_and_offsets_preset(Control::LayoutPreset::FULL_RECT);
    frame->set_mouse_filter(Control::MouseFilter::IGNORE);
    // Moved ahead of the bar and the labels, which were added to the root earlier.
    _root->move_child(frame, 0);
    // The size is read at each draw, so the border follows a resized screen; the fill is fully
    // transparent.
    frame->draw.connect(frame, [frame](engine::DrawList& list) {
        list.box(engine::Rect2(glm::vec2(0.0f), frame->size()), Color(0, 0, 0, 0), glm::vec4(0.0f),
                 glm::vec4(GOLD_WIDTH), GOLD, false);
    });
    _gold = frame;
    engine::Tween* pulse = frame->create_tween();
    // Without a tween the frame simply stays at full strength.
    if (!pulse) return;
    pulse->set_ignore_time_scale(true).set_loops(0);
    auto set_alpha = [frame](double a) { frame->set_modulate(Color(1.0f, 1.0f, 1.0f, static_cast<float>(a))); };
    // One round goes from 1 to 0.55 and back in 1.2 seconds. It ends where it began, so repeating
    // it shows no jump.
    pulse->tween_method(set_alpha, 1.0, GOLD_LOW, GOLD_HALF_PERIOD).trans(Trans::LINEAR);
    pulse->tween_method(set_alpha, GOLD_LOW, 1.0, GOLD_HALF_PERIOD).trans(Trans::LINEAR);
}

// --- flying points ------------------------------------------------------------------------------

void Hud::fly_points(const std::string& text, glm::vec2 from, int team) {
    if (team < 0 || team > 1) return;
    if (!_built) _build();
    // Made at the first flight. It fills the root, so positions inside it match the screen
    // positions that `from` and the target use.
    if (!_fly_layer) {
        _fly_layer = _root->make_child<Control>("Flying");
        _fly_layer->set_anchors_and_offsets_preset(Control::LayoutPreset::FULL_RECT);
        _fly_layer->set_mouse_filter(Control::MouseFilter::IGNORE);
    }
    auto* label = _fly_layer->make_child<Label>("Fly", text);
    set_font(label, BOLD, 64, GOLD);
    label->set_outline(16, Feel::INK);
    label->set_mouse_filter(Control::MouseFilter::IGNORE);
    // The new label has not been laid out yet, so its minimum size is used to centre it on `from`.
    const glm::vec2 size = label->get_combined_minimum_size();
    label->set_size(size);
    label->set_position(from - size * 0.5f);
    label->set_pivot_offset(size * 0.5f);

    const Label* points = _points[team];
    // Brings the label's centre onto the centre of the score. For points at (600, 20) sized 40 x
    // 46 and a label of 80 x 60, the target is (620 - 40, 43 - 30) = (580, 13). It is worked out
    // at launch and does not follow later layout changes.
    const glm::vec2 target = points->global_position() + points->size() * 0.5f - size * 0.5f;
    engine::Tween* tween = label->create_tween();
    if (!tween) {
        // With no tween to free it at the end, the label would stay on screen.
        discard(label);
        return;
    }
    tween->set_ignore_time_scale(true);
    auto set_scale = [label](const glm::vec2& s) { label->set_scale(s); };
    // The steps run in sequence: 0.18 s to grow, 0.25 s to rest, 0.55 s to fly and shrink
    // together, and 0.12 s to fade, 1.1 s in total.
    tween->tween_value<glm::vec2>(set_scale, glm::vec2(1.0f), glm::vec2(1.3f), 0.18).trans(Trans::BACK).ease(Ease::OUT);
    tween->tween_interval(0.25);
    tween->tween_value<glm::vec2>([label](const glm::vec2& p) { label->set_position(p); }, from - size * 0.5f, target,
                                  0.55)
        .trans(Trans::QUAD)
        .ease(Ease::IN);
    tween->parallel().tween_value<glm::vec2>(set_scale, glm::vec2(1.3f), glm::vec2(0.5f), 0.55).trans(Trans::LINEAR);
    tween->tween_method([label](double a) { label->set_modulate(Color(1, 1, 1, static_cast<float>(a))); }, 1.0, 0.0,
                        0.12);
    // The label removes itself, so several flights can overlap without being tracked.
    tween->tween_callback([label] { label->queue_free(); });
}

int Hud::flying_count() const {
    if (!_fly_layer) return 0;
    int n = 0;
    // Labels that have finished and wait for deletion are not counted.
    for (const auto& child : _fly_layer->children()) n += child->is_queued_for_deletion() ? 0 : 1;
    return n;
}

// --- message, hint, flash, popup -------------------------------------------------------------------

void Hud::show_message(const std::string& text) {
    if (!_built) _build();
    _message->set_text(text);
}

std::string Hud::message_text() const {
    // Empty before the widgets are built; the other text getters follow the same rule.
    return _message ? _message->text() : "";
}

std::string Hud::middle_text() const {
    return _middle ? _middle->text() : "";
}

std::string Hud::info_text() const {
    return _info ? _info->text() : "";
}

std::string Hud::hint_markup(std::string_view text) {
    std::string out;
    std::string plain;
    bool open = false;
    // Escapes the text gathered so far, so that square brackets in a hint are not read as tags. It
    // has to run before a tag is appended, both to keep the order and to leave the tag itself
    // unescaped.
    auto flush = [&] {
        out += engine::RichTextLabel::escape(plain);
        plain.clear();
    };
    for (char c : text) {
        // "{E} go" becomes "[color=#ffd23f]E[/color] go". A second "{" inside an open span, or a
        // "}" outside one, is kept as plain text.
        if (c == '{' && !open) {
            flush();
            // The same colour as HINT_KEY, written out as text; change the two together.
            out += "[color=#ffd23f]";
            open = true;
        } else if (c == '}' && open) {
            flush();
            out += "[/color]";
            open = false;
        } else {
            plain += c;
        }
    }
    flush();
    // A brace left open colours the rest of the line, and the tag is still closed.
    if (open) out += "[/color]";
    return out;
}

void Hud::set_hint(const std::string& text) {
    if (!_built) _build();
    // Compares the raw text before markup, so pushing the same hint again does not set the label
    // anew.
    if (text == _hint) return;
    _hint = text;
    _hint_label->set_text(hint_markup(text));
}

void Hud::flash(const std::string& text, bool show) {
    if (!_built) _build();
    _flash->set_text(text);
    if (show) {
        _flash_left = FLASH_TIME;
        _show_flash_now();
    } else {
        _flash_left = 0.0f;
        _flash->hide();
    }
}

void Hud::_show_flash_now() {
    // The alpha is the time left over FLASH_FADE, clamped to 1: with 0.9 s left it is full, with
    // 0.15 s left it is one half. The line is therefore steady for 0.6 s and fades during the last
    // 0.3 s.
    _flash->set_modulate(Color(1.0f, 1.0f, 1.0f, engine::clampv(_flash_left / FLASH_FADE, 0.0f, 1.0f)));
    _flash->set_visible(_flash_left > 0.0f);
}

std::string Hud::flash_text() const {
    return _flash && _flash->visible() ? _flash->text() : "";
}

// Puts the popup back on its anchor line, 85 pixels above and below it, undoing the lift of an
// earlier run. The pivot depends on the screen's width, so this is repeated for each popup.
void Hud::_place_popup() {
    const glm::vec2 screen = _screen();
    _popup->set_offset(Control::SIDE_LEFT, 0.0f);
    _popup->set_offset(Control::SIDE_RIGHT, 0.0f);
    _popup->set_offset(Control::SIDE_TOP, -POPUP_HEIGHT * 0.5f);
    _popup->set_offset(Control::SIDE_BOTTOM, POPUP_HEIGHT * 0.5f);
    _popup->set_pivot_offset(glm::vec2(screen.x * 0.5f, POPUP_HEIGHT * 0.5f));
}

void Hud::popup(const std::string& text, bool big) {
    if (!_built) _build();
    // The old tween's last step would otherwise hide the new word.
    if (auto* running = _popup_tween.get()) running->kill();
    _popup->set_text(text);
    _flash_left = 0.0f;
    _flash->set_modulate(Color(1.0f, 1.0f, 1.0f, 0.0f));
    _flash->hide();

    _popup->set_font_size(big ? Feel::POPUP_BIG_SIZE : Feel::POPUP_SMALL_SIZE);
    _place_popup();
    _popup->set_scale(glm::vec2(0.0f));
    _popup->set_rotation(glm::radians(POPUP_START_TURN));
    // The previous run faded the label to alpha 0, so full strength has to be restored.
    _popup->set_modulate(WHITE);
    _popup->show();
    _popup_running = true;

    Label* label = _popup;
    // A tenth of the screen's height, 72 pixels on a 720 pixel screen.
    const float rise = _screen().y * POPUP_RISE;
    auto set_scale = [label](const glm::vec2& s) { label->set_scale(s); };
    auto set_turn = [label](double degrees) { label->set_rotation(glm::radians(static_cast<float>(degrees))); };
    // Both offsets move by the same amount, so the label rises without changing its height.
    auto set_lift = [label](double up) {
        label->set_offset(Control::SIDE_TOP, -POPUP_HEIGHT * 0.5f - static_cast<float>(up));
        label->set_offset(Control::SIDE_BOTTOM, POPUP_HEIGHT * 0.5f - static_cast<float>(up));
    };
    engine::Tween* tween = label->create_tween();
    if (!tween) {
        // The word was shown at scale 0 and nothing would animate it, so it is hidden again and
        // popup_text() stays empty.
        _popup->hide();
        _popup_running = false;
        return;
    }
    tween->set_ignore_time_scale(true);
    // Grows past full size while turning from -8 to 2 degrees, settles in 0.12 s, holds for 0.4 s,
    // then rises and fades together for 0.36 s, 1.1 s in total. Each parallel() ties a step to the
    // one before it.
    tween->tween_value<glm::vec2>(set_scale, glm::vec2(0.0f), glm::vec2(1.1f), 0.22).trans(Trans::BACK).ease(Ease::OUT);
    tween->parallel().tween_method(set_turn, POPUP_START_TURN, POPUP_OVER_TURN, 0.22);
    tween->tween_value<glm::vec2>(set_scale, glm::vec2(1.1f), glm::vec2(1.0f), 0.12);
    tween->parallel().tween_method(set_turn, POPUP_OVER_TURN, 0.0, 0.12);
    tween->tween_interval(0.4);
    tween->tween_method(set_lift, 0.0, rise, 0.36).trans(Trans::LINEAR);
    tween->parallel()
        .tween_method([label](double a) { label->set_modulate(Color(1, 1, 1, static_cast<float>(a))); }, 1.0, 0.0, 0.36)
        .trans(Trans::LINEAR);
    tween->tween_callback([this] {
        _popup->hide();
        _popup_running = false;
    });
    _popup_tween = tween;
}

std::string Hud::popup_text() const {
    return _popup && _popup->visible() ? _popup->text() : "";
}

// --- help line ------------------------------------------------------------------------------------------

std::string Hud::help_source(bool is_online, bool with_mode_key) {
    std::string text(HELP);
    // An online match gets neither offline text; offline, `with_mode_key` decides whether the mode
    // key is named.
    if (!is_online) text += with_mode_key ? HELP_OFFLINE : HELP_OFFLINE_FIXED;
    return text;
}

void Hud::_refresh_help() {
    if (!_help) return;
    const Settings* settings = Settings::of(this);
    const std::string source = help_source(online, mode_key);
    // Without settings the <...> placeholders are shown as they stand. The closing part is added
    // afterwards and does not pass through with_keys().
    _help->set_text((settings ? settings->with_keys(source) : source) + std::string(HELP_CLOSING));
    // With touch controls on, the line about keys is hidden, but its text is still kept up to
    // date.
    _help->set_visible(!(settings && settings->touch_controls));
}

std::string Hud::help_text() const {
    return _help ? _help->text() : "";
}

bool Hud::help_visible() const {
    return _help && _help->visible();
}

// --- per frame -----------------------------------------------------------------------------------------------

void Hud::process(double delta) {
    // Nothing to do while no flash is running, as the tweens need no help from here.
    if (!_built || _flash_left <= 0.0f) return;
    const double scale = tree() ? tree()->time_scale() : 1.0;
    // The frame time is turned back into real time, so FLASH_TIME counts real seconds. Stopping at
    // 0 lets the call below hide the line on the last step, after which the early return takes
    // over.
    _flash_left = std::max(_flash_left - Feel::raw_delta(static_cast<float>(delta), scale), 0.0f);
    _show_flash_now();
}

}  // namespace tarku
