/*
 * Builds the match-end statistics card out of engine UI nodes and, on request, adds a season pass
 * box whose XP counts up. show_stats replaces the whole card; show_pass then hangs its box under
 * the same body, so it does nothing until a card exists. Both end in _fit, which works on the
 * labels recorded by _text and tries ever tighter scales until the card's minimum height fits
 * above the HUD lines. After show_pass, process drives the count from _count_t, which is negative
 * whenever nothing is counting.
 */
#include "src/game/presentation/stats_panel.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/scene_tree.hpp"
#include "engine/io/json_util.hpp"
#include "engine/resource/font_utf8.hpp"
#include "engine/ui/grid_container.hpp"
#include "engine/ui/h_separator.hpp"
#include "engine/ui/hbox_container.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/progress_bar.hpp"
#include "engine/ui/style_box_flat.hpp"
#include "engine/ui/text_layout.hpp"
#include "engine/ui/ui_root.hpp"
#include "engine/ui/vbox_container.hpp"
#include "src/game/presentation/hud.hpp"
#include "src/ui/ui_theme.hpp"

namespace tarku {

namespace {

// Sizes at scale 1. _apply_scale shrinks only the vertical gaps, since the card is fitted by
// height; the column and pass row gaps keep their width.
constexpr int BODY_SEPARATION = 8;
constexpr int TABLE_COLUMN_GAP = 22;
constexpr int TABLE_ROW_GAP = 4;
constexpr int PASS_ROW_GAP = 12;
constexpr glm::vec2 BAR_MIN_SIZE{240.0f, 14.0f};
constexpr engine::Color BAR_TRACK{0.88f, 0.9f, 0.96f};
constexpr int MISSION_TEXT_LIMIT = 200;

// Goes through UTF-32 so that accented letters in team names are handled as whole characters and
// not as single bytes.
std::string upper(std::string_view text) {
    return engine::u32_to_utf8(engine::TextLayout::upper(engine::utf8_to_u32(text)));
}

// The pattern must take exactly one int. The result is limited to 63 bytes, pattern text included.
std::string format_int(const char* pattern, int value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// A null color leaves the theme's text color in place. The mouse is ignored, so a label does not
// catch clicks meant for what lies under the card.
engine::Label* label(engine::Control* parent, const std::string& name, const std::string& text, int weight,
                     int size, const engine::Color* color = nullptr, bool centred = false) {
    auto* l = parent->make_child<engine::Label>(name);
    l->add_theme_font_override("font", UiTheme::font(weight));
    l->set_weight(weight);
    l->set_font_size(size);
    if (color) l->set_font_color(*color);
    if (centred) l->set_horizontal_alignment(engine::Label::HorizontalAlignment::CENTER);
    l->set_mouse_filter(engine::Control::MouseFilter::IGNORE);
    l->set_text(text);
    return l;
}

// The upper bound of 1e9 lies under the 2147483647 of a 32-bit int, so a value within the bounds
// survives the cast.
int clamped_int(const nlohmann::ordered_json& report, std::string_view key, int fallback) {
    return int(engine::get_real(report, key, double(fallback), 0.0, StatsPanel::XP_LIMIT));
}

}  // namespace

StatsPanel::StatsPanel(std::string name) : engine::CanvasLayer(std::move(name), LAYER) {
    _build_root();
}

void StatsPanel::_build_root() {
    _root = make_child<engine::Control>("Root");
    _root->set_anchors_and_offsets_preset(engine::Control::LayoutPreset::FULL_RECT);
    _root->set_mouse_filter(engine::Control::MouseFilter::IGNORE);
    _root->set_theme(UiTheme::make());
}

// The winner's result comes first whichever side won: results of 1 and 3 give "B venceu  3 x 1"
// when B is the second team.
std::string StatsPanel::title_line(const std::string& winner, int winner_result, int other_result) {
    char text[160];
    std::snprintf(text, sizeof text, "%s venceu  %d x %d", winner.c_str(), winner_result, other_result);
    return text;
}

// Only exactly one point takes the singular; 0 gives "0 pontos".
std::string StatsPanel::best_line(const std::string& name, int points) {
    return "★ Destaque: " + name + " (" + std::to_string(points) + " ponto" + (points == 1 ? "" : "s") + ")";
}

// Starts from nothing on every call, so a second call replaces the card and drops its pass box.
// names, teams and the stats rows are all indexed by player id; teams holds 0 or 1, and a player
// with another value gets no row.
void StatsPanel::show_stats(const std::array<std::string, 2>& team_names,
                            const std::array<engine::Color, 2>& team_colors,
                            const std::vector<std::string>& names, const std::vector<int>& teams,
                            const MatchStats& stats, const std::array<int, 2>& result, int local_id,
                            const std::string& heading) {
    // queue_free removes the old card later, so it is hidden first and does not show together with
    // the new one.
    if (_card) {
        _card->hide();
        _card->queue_free();
    }
    // These pointers lead into the card being freed. _apply_scale tests or walks them, so they
    // must be cleared before _fit runs for the new card.
    _card = nullptr;
    _card_style = nullptr;
    _table = nullptr;
    _pass = nullptr;
    _pass_column = nullptr;
    _texts.clear();
    _level_label = nullptr;
    _bar = nullptr;
    // Stops a count still running for the old pass box.
    _count_t = -1.0;

    auto* card = _root->make_child<engine::PanelContainer>("Card");
    card->set_mouse_filter(engine::Control::MouseFilter::IGNORE);
    // Both side anchors sit at the middle and both vertical offsets at CARD_TOP, so the box has no
    // size of its own: it widens evenly to both sides and grows downward with its content.
    card->set_anchor(engine::Control::SIDE_LEFT, 0.5f);
    card->set_anchor(engine::Control::SIDE_RIGHT, 0.5f);
    card->set_anchor(engine::Control::SIDE_TOP, 0.0f);
    card->set_anchor(engine::Control::SIDE_BOTTOM, 0.0f);
    card->set_offset(engine::Control::SIDE_TOP, CARD_TOP);
    card->set_offset(engine::Control::SIDE_BOTTOM, CARD_TOP);
    card->set_grow_horizontal(engine::Control::GrowDirection::BOTH);
    card->set_grow_vertical(engine::Control::GrowDirection::END);
    _card = card;
    // Taken before _apply_scale puts its override on this card, so scaling starts from the theme's
    // own margins.
    _card_style = card->get_theme_stylebox("panel");
    _body = card->make_child<engine::VBoxContainer>("Body");
    _body->add_theme_constant_override("separation", BODY_SEPARATION);

    // Equal results fall to team 1. The winner is used only for the title, and a given heading
    // replaces that title.
    const int winner = result[0] > result[1] ? 0 : 1;
    if (heading.empty()) {
        const engine::Color color = team_colors[size_t(winner)].darkened(0.2f);
        _text(_body, "Title",
              title_line(team_names[size_t(winner)], result[size_t(winner)], result[size_t(1 - winner)]), 700,
              30, &color, true);
    } else {
        _text(_body, "Title", heading, 700, 30, nullptr, true);
    }

    const int best = stats.best_player();
    // A player id without a statistics row reads as an empty row, so everyone listed in names
    // still gets a line.
    auto row_of = [&stats](int pid) {
        return pid >= 0 && size_t(pid) < stats.players.size() ? stats.players[size_t(pid)]
                                                              : MatchStats::Row{};
    };
    // The shorter list decides, which keeps the indexing of names and teams in range.
    const int players = int(std::min(names.size(), teams.size()));
    if (best >= 0 && best < players)
        _text(_body, "Best", best_line(names[size_t(best)], row_of(best).points), 650, 20, nullptr, true);
    _body->make_child<engine::HSeparator>("Line");

    auto* table = _body->make_child<engine::GridContainer>("Table");
    _table = table;
    // One column for the name and one per field. The grid fills by child order, so each row below
    // must add exactly this many children, and FIELD_NAMES must match FIELDS in length and order.
    table->set_columns(1 + int(MatchStats::FIELDS.size()));
    table->add_theme_constant_override("h_separation", TABLE_COLUMN_GAP);
    table->add_theme_constant_override("v_separation", TABLE_ROW_GAP);
    _text(table, "Corner", "", 500, 16);
    for (std::string_view field : MatchStats::FIELD_NAMES)
        _text(table, "Head", std::string(field), 600, 16, &UiTheme::MUTED, true);
    for (int team = 0; team < 2; ++team) {
        const engine::Color color = team_colors[size_t(team)].darkened(0.15f);
        _text(table, "Team", upper(team_names[size_t(team)]), 700, 17, &color);
        // Empty cells fill up the team's row; without them the first player's name would land
        // beside the team name.
        for (size_t i = 0; i < MatchStats::FIELDS.size(); ++i) _text(table, "Blank", "", 500, 17);
        for (int pid = 0; pid < players; ++pid) {
            if (teams[size_t(pid)] != team) continue;
            std::string name = names[size_t(pid)];
            if (pid == local_id) name += " (você)";
            if (pid == best) name += "  ★";
            _text(table, "Name", name, pid == local_id ? 650 : 500, 18);
            const MatchStats::Row row = row_of(pid);
            for (size_t i = 0; i < MatchStats::FIELDS.size(); ++i)
                _text(table, "Cell", std::to_string(row.value(MatchStats::FIELDS[i])), i == 0 ? 600 : 500, 18,
                      nullptr, true);
        }
    }
    // Marks where the card's own texts end. show_pass cuts _texts back to this count before it
    // adds a new pass box.
    _card_text_count = _texts.size();
    _fit();
    show();
}

// Reads defensively: a mission that is no object, has no string text or has no finite XP is
// skipped, and the others are kept.
StatsPanel::PassReport StatsPanel::read_pass_report(const nlohmann::ordered_json& report) {
    PassReport out;
    out.gained = clamped_int(report, "ganhou_xp", 0);
    // At least 1, because level_of divides by it and the bar uses it as its maximum.
    out.per_level = std::max(1, clamped_int(report, "xp_nivel", DEFAULT_XP_PER_LEVEL));
    out.levels = clamped_int(report, "niveis", DEFAULT_LEVELS);
    out.total = clamped_int(report, "xp", 0);
    for (const auto& entry : engine::get_array(report, "missoes_feitas")) {
        if (!entry.is_object()) continue;
        const auto* text = engine::find_member(entry, "texto");
        const auto* xp = engine::find_member(entry, "xp");
        if (!text || !text->is_string() || !xp || !engine::is_finite_number(*xp)) continue;
        out.missions.push_back({engine::as_string(*text, "", MISSION_TEXT_LIMIT),
                                int(engine::as_real(*xp, 0.0, 0.0, XP_LIMIT))});
    }
    return out;
}

// With 800 XP per level and 40 levels, a total of 2000 is level 2 with the bar at 400. From 32000
// on the level stays at 40 and the bar stays full at 800 instead of starting again. A negative
// total counts as 0.
StatsPanel::PassLevel StatsPanel::level_of(int total, int per_level, int levels) {
    per_level = std::max(per_level, 1);
    total = std::max(total, 0);
    PassLevel out;
    out.level = std::min(total / per_level, levels);
    out.bar = out.level >= levels ? per_level : total - out.level * per_level;
    return out;
}

// May be called again for the same card: the earlier pass box is replaced and the count starts
// over.
void StatsPanel::show_pass(const nlohmann::ordered_json& report) {
    if (!_card || !_body) return;
    if (_pass) {
        // Out of the layout at once, so the fit below measures the new box only.
        _pass->hide();
        _pass->queue_free();
    }
    // Forgets the labels of the old pass box, which are about to be freed, so that _fit does not
    // resize them.
    _texts.resize(std::min(_texts.size(), _card_text_count));
    _report = read_pass_report(report);

    auto* box = _body->make_child<engine::VBoxContainer>("Pass");
    _pass = box;
    _pass_column = box;
    box->make_child<engine::HSeparator>("Line");
    auto* row = box->make_child<engine::HBoxContainer>("Row");
    row->add_theme_constant_override("separation", PASS_ROW_GAP);
    // The pass and mission colors are darkened for text; the bar's fill uses the plain pass color.
    const engine::Color ink = PASS_COLOR.darkened(0.3f);
    _level_label = _text(row, "Level", "", 700, 18, &ink);
    _bar = row->make_child<engine::ProgressBar>("Bar");
    _bar->set_show_percentage(false);
    _bar->set_size_flags_horizontal(engine::Control::SIZE_EXPAND_FILL);
    _bar->set_size_flags_vertical(engine::Control::SIZE_SHRINK_CENTER);
    _bar->add_theme_stylebox_override("background", UiTheme::box(BAR_TRACK, BAR_MIN_SIZE.y * 0.5f));
    _bar->add_theme_stylebox_override("fill", UiTheme::box(PASS_COLOR, BAR_MIN_SIZE.y * 0.5f));
    _text(row, "Gain", format_int("+%d XP", _report.gained), 700, 18, &ink);
    const engine::Color mission_ink = MISSION_COLOR.darkened(0.25f);
    for (const PassReport::Mission& m : _report.missions) {
        char xp[32];
        std::snprintf(xp, sizeof xp, "  (+%d XP)", m.xp);
        _text(box, "Mission", "Missão completa: " + m.text + xp, 600, 16, &mission_ink);
    }

    _fit();
    // The count starts at the total before this match and never below zero: a total of 100 with
    // 250 gained starts at 0.
    _count_from = std::max(0, _report.total - _report.gained);
    // Shows the starting total at once, so the label and bar are filled during the delay before
    // the count moves.
    _show_xp(_count_from);
    _count_t = 0.0;
}

// Sets the label and the bar from one total, so a count that crosses a level boundary raises the
// level and empties the bar in the same frame.
void StatsPanel::_show_xp(int total) {
    _shown_xp = total;
    if (!_level_label || !_bar) return;
    const PassLevel level = level_of(total, _report.per_level, _report.levels);
    _level_label->set_text(format_int("PASSE · Nível %d", level.level));
    _bar->set_min(0.0);
    _bar->set_max(double(_report.per_level));
    _bar->set_value(double(level.bar));
}

// Creates a label and records its designed size. The card's texts must come through here, or they
// would keep their size while the rest tightens.
engine::Label* StatsPanel::_text(engine::Control* parent, const std::string& name, const std::string& text,
                                 int weight, int size, const engine::Color* color, bool centred) {
    engine::Label* l = label(parent, name, text, weight, size, color, centred);
    _texts.push_back({l, size});
    return l;
}

// Uses the real viewport height when the panel is in a tree and that height is positive, otherwise
// the design height.
float StatsPanel::bottom_limit() const {
    float height = DESIGN_HEIGHT;
    if (engine::SceneTree* t = tree()) {
        const float viewport = engine::UiRoot::of(*t).viewport_size().y;
        if (viewport > 0.0f) height = viewport;
    }
    return height - Hud::HINT_TOP_ABOVE_BOTTOM - BOTTOM_GAP;
}

// Each call begins again at full size, so a card that had tightened can open up when there is more
// room. If even the smallest scales do not fit, they stay applied and the card runs past the
// limit.
void StatsPanel::_fit() {
    if (!_card) return;
    const float room = bottom_limit() - CARD_TOP;
    auto fits = [&] { return _card->get_combined_minimum_size().y <= room; };
    // The gaps give way first, then the texts, a step at a time.
    for (float gaps = 1.0f; gaps > MIN_GAP_SCALE - 1e-4f; gaps -= GAP_STEP) {
        _apply_scale(1.0f, std::max(gaps, MIN_GAP_SCALE));
        if (fits()) return;
    }
    // Six steps, from 0.95 down to 0.7. Repeated subtraction of 0.05 is inexact in binary, so the
    // small tolerance keeps the last step and std::max stops it from ending below the minimum.
    for (float texts = 1.0f - TEXT_STEP; texts > MIN_TEXT_SCALE - 1e-4f; texts -= TEXT_STEP) {
        _apply_scale(std::max(texts, MIN_TEXT_SCALE), MIN_GAP_SCALE);
        if (fits()) return;
    }
}

// Scales from the designed sizes and not from the current ones, so repeated calls do not add up.
// At 0.7 a text of 30 becomes 21 and one of 16 becomes 11; at a gap scale of 0.25 the body gap of
// 8 becomes 2.
void StatsPanel::_apply_scale(float texts, float gaps) {
    _text_scale = texts;
    _gap_scale = gaps;
    auto gap = [gaps](float value) { return int(std::lround(value * gaps)); };
    for (const ScaledText& t : _texts)
        t.label->set_font_size(std::max(MIN_FONT_SIZE, int(std::lround(float(t.size) * texts))));
    if (_body) _body->add_theme_constant_override("separation", gap(BODY_SEPARATION));
    if (_table) _table->add_theme_constant_override("v_separation", gap(TABLE_ROW_GAP));
    if (_pass_column) _pass_column->add_theme_constant_override("separation", gap(BODY_SEPARATION));
    if (_card_style) {
        // Changes a copy: _card_style must keep its original margins for the next step.
        auto style = std::make_shared<engine::StyleBoxFlat>(*_card_style);
        for (auto side : {engine::StyleBoxFlat::TOP, engine::StyleBoxFlat::BOTTOM})
            style->set_content_margin(side, float(gap(_card_style->margin(side))));
        _card->add_theme_stylebox_override("panel", style);
    }
    if (_bar) {
        // The bar stays a pill: its track and fill round to half its height.
        const glm::vec2 size(BAR_MIN_SIZE.x, std::max(6.0f, std::round(BAR_MIN_SIZE.y * texts)));
        _bar->set_custom_minimum_size(size);
        _bar->add_theme_stylebox_override("background", UiTheme::box(BAR_TRACK, size.y * 0.5f));
        _bar->add_theme_stylebox_override("fill", UiTheme::box(PASS_COLOR, size.y * 0.5f));
    }
}

std::string StatsPanel::level_text() const {
    return _level_label && _pass ? _level_label->text() : std::string();
}

double StatsPanel::bar_value() const {
    return _bar && _pass ? _bar->value() : -1.0;
}

// Waits COUNT_DELAY, then runs for COUNT_TIME with a cubic ease-out, fast at first and slow at the
// end. One second in, p is 0.5 and eased is 0.875, so a count from 0 to 800 shows 700.
void StatsPanel::process(double delta) {
    if (_count_t < 0.0 || !_pass) return;
    _count_t += delta;
    const double p = std::clamp((_count_t - COUNT_DELAY) / COUNT_TIME, 0.0, 1.0);
    const double eased = 1.0 - std::pow(1.0 - p, 3.0);
    // Computed from the two end values each frame, so no rounding builds up, and p of 1 lands
    // exactly on the total.
    _show_xp(_count_from + int(std::lround(double(_report.total - _count_from) * eased)));
    if (p >= 1.0) _count_t = -1.0;
}

}  // namespace tarku
