/*
 * Shows the battle pass from the JSON state held by Passe: level and XP, a sideways scrolling grid
 * with a column per level and a cell per track, the premium offer and the missions. _build() makes
 * the fixed widgets once and ready() subscribes to Passe and Shop. After that _refresh() rewrites
 * the texts and rebuilds the grid and mission rows whenever the state changes. Presses ask Passe
 * to claim or buy, or emit a look to try on, and results come back through Passe's signals.
 * process() runs the delayed scroll, the countdowns, the purchase confirmation and the toast's
 * fade.
 */
#include "src/ui/pass_panel.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/scene_tree.hpp"
#include "engine/core/tween.hpp"
#include "engine/io/json_util.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/hbox_container.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/margin_container.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/progress_bar.hpp"
#include "engine/ui/scroll_container.hpp"
#include "engine/ui/style_box_flat.hpp"
#include "engine/ui/texture_rect.hpp"
#include "src/player/look.hpp"
#include "src/settings/settings.hpp"
#include "src/shop/catalog.hpp"
#include "src/shop/client/passe.hpp"
#include "src/shop/client/shop.hpp"
#include "src/shop/pass_catalog.hpp"
#include "src/shop/shop_text.hpp"
#include "src/ui/padlock.hpp"
#include "src/ui/shop_panel.hpp"
#include "src/ui/ui_theme.hpp"

namespace tarku {

namespace {

using Json = nlohmann::ordered_json;

constexpr engine::Color PALE_YELLOW = engine::Color::from_rgb24(0xfff4cc);
constexpr engine::Color COIN_BORDER = engine::Color::from_rgb24(0xe0b84a);
constexpr engine::Color PREMIUM_BOX = engine::Color::from_rgb24(0xfff1d6);
constexpr engine::Color EMPTY_CELL{0.9f, 0.92f, 0.97f, 0.5f};
constexpr float PULSE_BRIGHT = 1.15f;
// Duration of each half of the pulse. The two halves follow each other, so a full cycle takes 1.0.
constexpr double PULSE_HALF = 0.5;
// Share of the strip's width kept free to the left of the level scrolled to, so that some earlier
// levels stay in view. In a strip 500 px wide the column starts 150 px from the left edge.
constexpr float SCROLL_AT = 0.3f;
constexpr size_t MAX_TEXT = 200;
constexpr int MISSION_BAR_W = 120;
constexpr int MISSION_BAR_H = 12;
constexpr float REWARD_W = 112.0f;
// The page is the tallest of the menu: its rows sit closer than elsewhere so
// that the whole card fits a 720-px-high window inside the menu's column.
constexpr int PAGE_GAP = 5;
constexpr int MISSION_GAP = 4;
constexpr int SMALL_TEXT = 15;
constexpr int TAB_FONT = 16;
constexpr int MISSION_FONT = 16;
constexpr int TOAST_FONT = 18;

// The side width goes to the left, top and right borders, and the separate bottom width gives
// cells their thicker lower edge. _make_cell changes the returned box afterwards, so one box must
// not be shared between cells.
std::shared_ptr<engine::StyleBoxFlat> flat(const engine::Color& fill, const engine::Color& border, float side,
                                           float bottom, float radius = 10.0f) {
    auto s = engine::StyleBoxFlat::create();
    s->bg_color = fill;
    s->border_color = border;
    s->border_width = glm::vec4(side, side, side, bottom);
    s->set_corner_radius_all(radius);
    s->set_content_margin_all(4.0f);
    return s;
}

// The label ignores the mouse, so a press on a cell's text reaches the cell underneath instead of
// ending at the label.
engine::Label* plain_label(engine::Control* into, std::string name, std::string text, int size, int weight,
                           const engine::Color& colour) {
    auto* label = into->make_child<engine::Label>(std::move(name), std::move(text));
    label->set_font_size(size);
    label->set_weight(weight);
    label->set_font_color(colour);
    label->set_mouse_filter(engine::Control::MouseFilter::IGNORE);
    return label;
}

// Darkened by p: each channel times 1 - p.
engine::Color dark(const engine::Color& c, float p) {
    // Alpha is left as it is. With p = 0.25 a channel of 0.8 becomes 0.6.
    return engine::Color(c.r * (1.0f - p), c.g * (1.0f - p), c.b * (1.0f - p), c.a);
}

}  // namespace

// Only widgets are made here. Passe and Shop are looked up through this node, so connecting to
// them waits for ready().
PassPanel::PassPanel() : engine::VBoxContainer("PassPanel") {
    _build();
}

PassPanel::~PassPanel() = default;

// Both are looked up on each call instead of being stored, and the callers test for null, so the
// page can be built and drawn while either is absent.
Passe* PassPanel::_passe() const { return Passe::of(this); }
Shop* PassPanel::_shop() const { return Shop::of(this); }

// Without a Passe, or with data that is not an object, readers get one shared empty object and
// fall back to their defaults. Otherwise the reference points into Passe's own data, so pointers
// taken from it must not be kept once that data may have been replaced.
const PassPanel::Json& PassPanel::_state() const {
    static const Json empty = Json::object();
    Passe* passe = _passe();
    return passe && passe->data.is_object() ? passe->data : empty;
}

int64_t PassPanel::count_of(const Json& record, std::string_view key, int64_t at_least) {
    const Json* v = engine::find_member(record, key);
    int64_t n = 0;
    if (v && engine::is_finite_number(*v) && !v->is_boolean()) {
        // The clamp comes before the cast because converting a double outside the range of int64_t
        // is undefined. Integers are read a second time as int64_t, so the value returned has not
        // been rounded by a double.
        double d = std::clamp(v->get<double>(), 0.0, double(COUNT_MAX));
        n = v->is_number_integer() ? std::clamp<int64_t>(v->get<int64_t>(), 0, COUNT_MAX) : int64_t(d);
    }
    return std::max(n, at_least);
}

// A missing or zero "niveis" gives one level, and the catalogue's LEVELS is the upper limit, so
// the state cannot make _build_track create an unbounded number of columns.
int64_t PassPanel::levels() const {
    return std::min<int64_t>(count_of(_state(), "niveis", 1), PassCatalog::LEVELS);
}

int PassPanel::column_count() const {
    int n = 0;
    // Discarded columns remain children until the end of the frame. Right after a rebuild of 30
    // levels the track can hold 60 children, of which the 30 not queued for deletion are counted.
    for (const auto& child : _track->children()) n += child->is_queued_for_deletion() ? 0 : 1;
    return n;
}

// A press on a cell can rebuild the grid from inside the cell's own handler,
// so old rows are hidden, renamed out of the way and freed at the frame's end.
void PassPanel::_discard_children(engine::Control* box) {
    for (const auto& child : box->children()) {
        // Two rebuilds within one frame meet the same old children again. Those already queued
        // need no second pass.
        if (child->is_queued_for_deletion()) continue;
        // With the old name given up, a new "Level_5" can take it while the old column is still a
        // child, and the lookup in _apply_scroll finds the new one.
        child->set_name("Discarded");
        if (auto* c = dynamic_cast<engine::Control*>(child.get())) c->hide();
        child->queue_free();
    }
}

engine::Control* PassPanel::control(std::string_view name) const {
    // The cast gives null for a node that is not a Control. Names such as "Row" and "Text" occur
    // in several places on the page, so they do not identify a single widget.
    return dynamic_cast<engine::Control*>(find_child(name, true));
}

// --- building ---------------------------------------------------------------------

void PassPanel::_build() {
    // The column stacks its children in the order they are made: header, status area, body, toast
    // and bottom row. Status area and body take turns, as _set_status shows one and hides the
    // other.
    add_theme_constant_override("separation", PAGE_GAP);
    auto* header = make_child<engine::HBoxContainer>("Header");
    auto* titles = header->make_child<engine::VBoxContainer>("Titles");
    titles->set_size_flags_horizontal(SIZE_EXPAND_FILL);
    _title = titles->make_child<engine::Label>("Title", "Passe de Batalha");
    _title->set_theme_type_variation("HeaderLabel");
    auto* season_row = titles->make_child<engine::HBoxContainer>("SeasonRow");
    season_row->add_theme_constant_override("separation", 0);
    _season = season_row->make_child<engine::Label>("Season");
    _season->set_font_color(dark(PREMIUM_COLOR, 0.25f));
    _season->set_weight(650);
    _season->set_font_size(17);
    _ends = season_row->make_child<engine::Label>("Ends");
    _ends->set_theme_type_variation("MutedLabel");
    auto* pill = header->make_child<engine::PanelContainer>("CoinPill");
    pill->set_size_flags_vertical(SIZE_SHRINK_CENTER);
    auto pill_style = UiTheme::box(PALE_YELLOW, 16.0f, UiTheme::INK);
    pill_style->content_margin = glm::vec4(10.0f, 4.0f, 14.0f, 4.0f);
    pill->add_theme_stylebox_override("panel", pill_style);
    auto* pill_row = pill->make_child<engine::HBoxContainer>("Row");
    pill_row->make_child<engine::TextureRect>("Icon", UiTheme::coin(24))->set_size_flags_vertical(SIZE_SHRINK_CENTER);
    _coins = pill_row->make_child<engine::Label>("Coins", "0");
    _coins->set_weight(700);

    _status_box = make_child<engine::VBoxContainer>("StatusArea");
    // The minimum height keeps the card from shrinking to a line of text while the body is hidden.
    _status_box->set_custom_minimum_size(glm::vec2(0.0f, STATUS_HEIGHT));
    _status_box->set_alignment(engine::BoxContainer::Alignment::CENTER);
    _status = _status_box->make_child<engine::Label>("Status");
    _status->set_theme_type_variation("MutedLabel");
    _status->set_font_size(22);
    _status->set_autowrap(engine::Label::Wrap::WORD);
    _status->set_horizontal_alignment(engine::Label::HorizontalAlignment::CENTER);
    _retry = _status_box->make_child<engine::Button>("Retry", "Tentar de novo");
    _retry->set_theme_type_variation("GhostButton");
    _retry->set_size_flags_horizontal(SIZE_SHRINK_CENTER);
    _retry->pressed.connect(this, [this] {
        // Passing false hides the retry button, so it cannot be pressed again while the request
        // runs. The text is set before refresh(), because a failure reported from inside that call
        // would otherwise be overwritten.
        _set_status(std::string(OPENING), false);
        if (Passe* passe = _passe()) passe->refresh();
    });
    _status_box->hide();

    _body = make_child<engine::VBoxContainer>("Body");
    _body->add_theme_constant_override("separation", PAGE_GAP);
    auto* xp_row = _body->make_child<engine::HBoxContainer>("XpRow");
    xp_row->add_theme_constant_override("separation", 12);
    auto* badge = xp_row->make_child<engine::Control>("Badge");
    badge->set_custom_minimum_size(glm::vec2(48.0f, 48.0f));
    // An ink disc of radius 24 under a violet or otherwise coloured one of radius 21 leaves a ring
    // 3 px wide, and the outer disc just fills the 48 px square. The raw badge pointer is fine
    // here because the signal belongs to the badge itself.
    badge->draw.connect(this, [badge](engine::DrawList& list) {
        glm::vec2 c = badge->size() * 0.5f;
        list.circle(c, 24.0f, UiTheme::INK);
        list.circle(c, 21.0f, PREMIUM_COLOR);
    });
    _level = badge->make_child<engine::Label>("Level", "0");
    _level->set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
    _level->set_horizontal_alignment(engine::Label::HorizontalAlignment::CENTER);
    _level->set_vertical_alignment(engine::Label::VerticalAlignment::CENTER);
    _level->set_font_color(engine::Color(1, 1, 1));
    _level->set_weight(800);
    _level->set_font_size(22);
    auto* xp_column = xp_row->make_child<engine::VBoxContainer>("XpColumn");
    xp_column->set_size_flags_horizontal(SIZE_EXPAND_FILL);
    xp_column->set_size_flags_vertical(SIZE_SHRINK_CENTER);
    _xp = xp_column->make_child<engine::Label>("Xp");
    _xp->set_weight(600);
    _xp->set_font_size(18);
    _xp_bar = xp_column->make_child<engine::ProgressBar>("XpBar");
    _xp_bar->set_custom_minimum_size(glm::vec2(0.0f, 14.0f));
    _xp_bar->set_show_percentage(false);
    _xp_bar->add_theme_stylebox_override("fill", flat(PREMIUM_COLOR, PREMIUM_COLOR, 0.0f, 0.0f, 7.0f));
    _xp_bar->add_theme_stylebox_override("background", flat(engine::Color(0.88f, 0.9f, 0.95f), UiTheme::INK, 0.0f, 0.0f, 7.0f));

    auto* grid = _body->make_child<engine::HBoxContainer>("Grid");
    grid->add_theme_constant_override("separation", 6);
    auto* tags = grid->make_child<engine::VBoxContainer>("TrackTags");
    tags->add_theme_constant_override("separation", int(COLUMN_GAP));
    // An empty box as high as the column headers pushes the tags down to the cells. The tags then
    // use the same CELL_H, COLUMN_GAP and order of TRACKS as _build_track, and changing one side
    // alone would put them out of line with their rows.
    tags->make_child<engine::Control>("Gap")->set_custom_minimum_size(glm::vec2(24.0f, HEADER_H));
    for (std::string_view track : PassCatalog::TRACKS) {
        bool free = track == PassCatalog::FREE;
        auto* tag = tags->make_child<engine::Control>(free ? "FreeTag" : "PremiumTag");
        tag->set_custom_minimum_size(glm::vec2(24.0f, CELL_H));
        engine::Color fill = free ? FREE_COLOR : PREMIUM_COLOR;
        tag->draw.connect(this, [tag, fill](engine::DrawList& list) {
            list.box(engine::Rect2(glm::vec2(0.0f), tag->size()), fill, glm::vec4(8.0f));
        });
        // Turned a quarter anticlockwise, reading upwards, centred on the tag.
        auto* text = plain_label(tag, "Text", free ? "GRÁTIS" : "PREMIUM", 12, 800, engine::Color(1, 1, 1));
        text->set_horizontal_alignment(engine::Label::HorizontalAlignment::CENTER);
        text->set_vertical_alignment(engine::Label::VerticalAlignment::CENTER);
        // The label is laid out lying down, CELL_H wide and 24 high, and then turned about its top
        // left corner. A point (x, y) of it lands at (y, CELL_H - x), so the text starts at the
        // bottom of the tag and the turned label covers the tag's 24 by CELL_H area.
        text->set_size(glm::vec2(CELL_H, 24.0f));
        text->set_position(glm::vec2(0.0f, CELL_H));
        text->set_pivot_offset(glm::vec2(0.0f, 0.0f));
        text->set_rotation(-std::numbers::pi_v<float> * 0.5f);
    }
    _strip = grid->make_child<engine::ScrollContainer>("Strip");
    _strip->set_vertical_scroll_mode(engine::ScrollContainer::ScrollMode::DISABLED);
    // With vertical scrolling off, a header and one cell per track must fit at once, so
    // STRIP_HEIGHT has to change together with HEADER_H, CELL_H and COLUMN_GAP.
    _strip->set_custom_minimum_size(glm::vec2(0.0f, STRIP_HEIGHT));
    _strip->set_size_flags_horizontal(SIZE_EXPAND_FILL);
    _strip->set_follow_focus(false);
    _track = _strip->make_child<engine::HBoxContainer>("Track");
    _track->add_theme_constant_override("separation", int(COLUMN_GAP));

    auto* premium = _body->make_child<engine::PanelContainer>("PremiumBox");
    premium->add_theme_stylebox_override("panel", UiTheme::box(PREMIUM_BOX, 12.0f, PREMIUM_COLOR));
    auto* premium_row = premium->make_child<engine::HBoxContainer>("Row");
    _premium_text = premium_row->make_child<engine::Label>("Premium");
    _premium_text->set_autowrap(engine::Label::Wrap::WORD);
    _premium_text->set_size_flags_horizontal(SIZE_EXPAND_FILL);
    _premium_text->set_size_flags_vertical(SIZE_SHRINK_CENTER);
    _premium_text->set_font_size(SMALL_TEXT);
    _buy_premium = premium_row->make_child<engine::Button>("BuyPremium", "Liberar");
    _buy_premium->set_size_flags_vertical(SIZE_SHRINK_CENTER);
    _buy_premium->set_font_size(TAB_FONT + 1);
    _buy_premium->pressed.connect(this, [this] { _on_premium(); });

    auto* mission_head = _body->make_child<engine::HBoxContainer>("MissionHead");
    // Index 1 is the weekly tab, and other indexes mean the daily one. The name is set before the
    // pointer is moved into the row, as tabs is empty after that.
    auto tabs = UiTheme::segmented({"Diárias", "Semanais"}, 0, [this](int i) { _choose_tab(i == 1); });
    tabs->set_name("MissionTabs");
    _mission_tabs = mission_head->add_child(std::move(tabs));
    for (const auto& child : _mission_tabs->children())
        if (auto* tab = dynamic_cast<engine::Button*>(child.get())) tab->set_font_size(TAB_FONT);
    _mission_tabs->set_custom_minimum_size(glm::vec2(300.0f, 0.0f));
    _mission_timer = mission_head->make_child<engine::Label>("MissionTimer");
    _mission_timer->set_theme_type_variation("MutedLabel");
    _mission_timer->set_horizontal_alignment(engine::Label::HorizontalAlignment::RIGHT);
    _mission_timer->set_size_flags_horizontal(SIZE_EXPAND_FILL);
    _mission_timer->set_size_flags_vertical(SIZE_SHRINK_CENTER);
    // The rows scroll when the menu's column has no room for all of them.
    auto* missions_area = _body->make_child<engine::ScrollContainer>("MissionArea");
    missions_area->set_horizontal_scroll_mode(engine::ScrollContainer::ScrollMode::DISABLED);
    _missions = missions_area->make_child<engine::VBoxContainer>("Missions");
    _missions->set_size_flags_horizontal(SIZE_EXPAND_FILL);
    _missions->add_theme_constant_override("separation", MISSION_GAP);

    _toast = make_child<engine::Label>("Toast");
    _toast->set_horizontal_alignment(engine::Label::HorizontalAlignment::CENTER);
    // The ellipsis, the clipping and the small minimum width below let the label be narrower than
    // its text, so a long message is cut instead of widening the card.
    _toast->set_text_overrun(engine::Label::Overrun::ELLIPSIS);
    _toast->set_clip_contents(true);
    _toast->set_custom_minimum_size(glm::vec2(10.0f, 0.0f));
    _toast->set_weight(650);
    _toast->set_font_size(TOAST_FONT);
    // The toast is made invisible through its alpha and not with hide(), so it keeps its place in
    // the column and the bottom row does not jump when a message appears.
    _toast->set_modulate(engine::Color(1, 1, 1, 0));

    auto* bottom = make_child<engine::HBoxContainer>("Bottom");
    auto* back_button = bottom->make_child<engine::Button>("Back", "Voltar");
    back_button->set_theme_type_variation("GhostButton");
    back_button->pressed.connect(this, [this] { back.emit(); });
    _claim_all = bottom->make_child<engine::Button>("ClaimAll", "Pegar tudo");
    _claim_all->set_size_flags_horizontal(SIZE_EXPAND_FILL);
    _claim_all->pressed.connect(this, [this] {
        if (Passe* passe = _passe()) passe->claim_all();
    });
}

void PassPanel::ready() {
    // The handlers are connected once, even if ready() runs again. When Passe or Shop is absent
    // the flag stays false, so a later call can still connect.
    if (_connected) return;
    Passe* passe = _passe();
    Shop* shop = _shop();
    if (!passe || !shop) return;
    _connected = true;
    // The page is redrawn before the purchase is looked at, so the unlock message appears over an
    // up-to-date grid. _waiting_premium, set in _on_premium, ties the message to a purchase made
    // here. Without it each change on a premium account would bring the toast and the cheer again.
    passe->changed.connect(this, [this] {
        _refresh();
        if (!_waiting_premium) return;
        _waiting_premium = false;
        Passe* p = _passe();
        if (p && p->is_premium()) {
            _show_toast("Passe Premium liberado! Pegue os prêmios que você já alcançou.", GREEN);
            cheer.emit();
        }
    });
    shop->account_changed.connect(this, [this] {
        if (Shop* s = _shop()) _coins->set_text(UiTheme::thousands(s->coins));
    });
    // When there is a state to show, the page stays up and the reason is only a toast. Otherwise
    // the reason takes the body's place, together with the retry button.
    passe->failed.connect(this, [this](const std::string& reason) {
        Passe* p = _passe();
        if (p && p->ready_now())
            _show_toast(reason, UiTheme::ERROR);
        else
            _set_status(reason, true);
    });
    passe->claimed.connect(this, [this](const Json& given) { _on_claimed(given); });
    _refresh();
}

// --- status and refresh -------------------------------------------------------------------

void PassPanel::_set_status(const std::string& text, bool can_retry) {
    _status->set_text(text);
    // An empty text means that the content can be shown. The claim button goes with the body,
    // while "Voltar" stays visible in both cases.
    bool shown = !text.empty();
    _status_box->set_visible(shown);
    _retry->set_visible(shown && can_retry);
    _body->set_visible(!shown);
    _claim_all->set_visible(!shown);
}

void PassPanel::_fill_header() {
    const Json& s = _state();
    // The two spaces at the end are the gap before the remaining time, which stands in the next
    // label of a row with separation 0.
    _season->set_text("Temporada " + std::to_string(count_of(s, "temporada")) + " · " +
                      engine::get_string(s, "nome", "", MAX_TEXT) + "  ");
    if (Shop* shop = _shop()) _coins->set_text(UiTheme::thousands(shop->coins));
}

void PassPanel::_refresh() {
    Passe* passe = _passe();
    if (!passe || !passe->ready_now()) {
        // A text already on display, such as a failure with its retry button, is not replaced by
        // the opening text, and nothing is touched while a load is running.
        if ((!passe || !passe->loading) && _status->text().empty()) _set_status(std::string(OPENING), false);
        return;
    }
    _set_status("", false);
    _fill_header();
    const Json& s = _state();
    int64_t level = count_of(s, "nivel");
    int64_t total = levels();
    // At least 1, because it becomes the maximum of the XP bar.
    int64_t per = count_of(s, "xp_nivel", 1);
    int64_t xp = count_of(s, "xp");
    _level->set_text(std::to_string(level));
    if (level >= total) {
        _xp->set_text(ShopText::fill("Nível máximo! %s XP na temporada", UiTheme::thousands(xp)));
        _xp_bar->set_max(1.0);
        _xp_bar->set_value(1.0);
    } else {
        // "xp" is the total for the season, so the part used up by full levels is taken off. At
        // level 3 with 1000 XP per level, a total of 3400 shows 400 of 1000 towards level 4. A
        // total too small for the level gives 0 instead of a negative number.
        int64_t into = std::max<int64_t>(0, xp - level * per);
        // Each fill() call sets one value, so the text passes through it three times, in the order
        // of its placeholders.
        std::string text = ShopText::fill("%s / %s XP para o nível %d", UiTheme::thousands(into));
        text = ShopText::fill(text, UiTheme::thousands(per));
        _xp->set_text(ShopText::fill(text, level + 1));
        _xp_bar->set_max(double(per));
        _xp_bar->set_value(double(std::min(into, per)));
    }
    _build_track();
    _update_premium();
    _refresh_missions();
    int64_t n = passe->claimable();
    if (n > 0) {
        _claim_all->set_text(ShopText::fill("Pegar tudo (%d)", n));
        _claim_all->set_disabled(false);
    } else {
        _claim_all->set_text("Nada para pegar");
        _claim_all->set_disabled(true);
    }
    _update_timers();
    // The strip moves only when the level differs from the one last scrolled to, so a claim or a
    // plain refresh leaves it where the player put it. focus() stores -1, which no level equals,
    // to force a scroll. Level 0 has no column of its own and uses the first.
    if (level != _scrolled_to) {
        _scrolled_to = level;
        _scroll_to_level(std::max<int64_t>(level, 1));
    }
}

// --- the grid -------------------------------------------------------------------------------

void PassPanel::_build_track() {
    _discard_children(_track);
    const Json& s = _state();
    const Json& tracks = engine::get_object(s, "trilhas");
    // Rewards are indexed by track and level, so their order in the state does not matter. The
    // pointers refer to records inside the state and are used only during this call.
    std::map<std::string, std::map<int64_t, const Json*>> by_level;
    for (std::string_view track : PassCatalog::TRACKS) {
        auto& index = by_level[std::string(track)];
        for (const Json& reward : engine::get_array(tracks, track)) {
            if (!reward.is_object()) continue;
            int64_t n = count_of(reward, "nivel");
            // Records without a level of at least 1 are dropped, and the first record for a level
            // wins. _on_cell also stops at the first match, so the prize drawn is the one a press
            // acts on.
            if (n >= 1 && !index.count(n)) index[n] = &reward;
        }
    }
    int64_t level = count_of(s, "nivel");
    for (int64_t n = 1; n <= levels(); ++n) {
        auto* column = _track->make_child<engine::VBoxContainer>("Level_" + std::to_string(n));
        column->add_theme_constant_override("separation", int(COLUMN_GAP));
        column->set_mouse_filter(MouseFilter::PASS);
        engine::Label* header;
        if (n == level)
            header = plain_label(column, "Header", ShopText::fill("Nível %d", n), 14, 800, dark(PREMIUM_COLOR, 0.3f));
        else
            header = plain_label(column, "Header", ShopText::fill("Nível %d", n), 14, 600,
                                 n < level ? UiTheme::INK : UiTheme::MUTED);
        header->set_custom_minimum_size(glm::vec2(CELL_W, HEADER_H));
        header->set_horizontal_alignment(engine::Label::HorizontalAlignment::CENTER);
        for (std::string_view track : PassCatalog::TRACKS) {
            auto& index = by_level[std::string(track)];
            auto it = index.find(n);
            auto* cell = column->add_child(std::unique_ptr<engine::Control>(
                _make_cell(std::string(track), n, it == index.end() ? nullptr : it->second)));
            // _make_cell only marks a ready cell. The pulse starts here, after add_child, because
            // its tween is obtained from the cell and the cell has no parent before that.
            if (cell->has_mark("pulse")) _pulse(cell);
        }
    }
}

// Returns a cell without a parent, which the caller must take over. A null reward gives a pale
// cell that ignores the mouse, so the tracks stay lined up at levels where one of them has no
// prize. Otherwise the look follows from whether the prize is claimed, reached and locked.
engine::Control* PassPanel::_make_cell(const std::string& track, int64_t level, const Json* reward) {
    auto* cell = new engine::PanelContainer(track + "_" + std::to_string(level));
    cell->set_custom_minimum_size(glm::vec2(CELL_W, CELL_H));
    cell->set_focus_mode(FocusMode::NONE);
    if (!reward) {
        cell->add_theme_stylebox_override("panel", flat(EMPTY_CELL, EMPTY_CELL, 0.0f, 0.0f));
        cell->set_mouse_filter(MouseFilter::IGNORE);
        return cell;
    }
    Passe* passe = _passe();
    bool locked = track == PassCatalog::PREMIUM && !(passe && passe->is_premium());
    bool claimed = engine::get_bool(*reward, "pego", false);
    bool reached = level <= count_of(_state(), "nivel");
    // _on_cell makes the same test when the cell is pressed. The two have to agree, or a cell
    // tagged "PEGAR" would do something other than claim.
    bool ready = reached && !claimed && !locked;
    bool is_item = engine::find_member(*reward, "item") != nullptr;
    Json item;
    std::shared_ptr<engine::StyleBoxFlat> style;
    if (is_item) {
        // The record is copied because a missing "id" is filled in from "item" before clean_item
        // sees it, and the state itself must stay as it is.
        Json entry = *reward;
        if (!engine::find_member(entry, "id")) entry["id"] = engine::get_string(*reward, "item", "", Shop::MAX_ID);
        item = ShopPanel::clean_item(entry);
        if (item.empty()) {
            // An id the catalogue does not know: shown by what the record itself says.
            item = Json{{"id", engine::get_string(entry, "id", "", Shop::MAX_ID)},
                        {"nome", engine::get_string(entry, "nome", "", MAX_TEXT)},
                        {"tipo", engine::get_string(entry, "tipo", "", MAX_TEXT)},
                        {"raridade", engine::get_int(entry, "raridade", 0, 0, 2)},
                        {"exclusivo", engine::get_bool(entry, "exclusivo", false)}};
        }
        // The rarity becomes an array index, so it is read with the limits 0 and 2, and a missing
        // one counts as 0.
        engine::Color colour =
            engine::Color::from_rgb24(Catalog::RARITY_COLORS[size_t(engine::get_int(item, "raridade", 0, 0, 2))]);
        style = flat(colour, dark(colour, 0.35f), 2.0f, 4.0f);
    } else {
        style = flat(PALE_YELLOW, COIN_BORDER, 2.0f, 4.0f);
    }
    // The borders are applied in rising priority: the normal one, then the ready one, then the one
    // for the item being tried on. A cell that is both ready and tried on therefore ends with the
    // even 4 px border.
    if (ready) {
        style->border_color = UiTheme::INK;
        style->border_width = glm::vec4(3.0f, 3.0f, 3.0f, 5.0f);
    }
    std::string item_id = is_item ? engine::get_string(item, "id", "", Shop::MAX_ID) : "";
    // The test for an empty id matters because _trying is empty while nothing is tried on, and an
    // item without an id would otherwise match it.
    if (is_item && !item_id.empty() && item_id == _trying) {
        style->border_color = UiTheme::INK;
        style->border_width = glm::vec4(4.0f);
    }
    cell->add_theme_stylebox_override("panel", style);

    auto* content = cell->make_child<engine::VBoxContainer>("Content");
    content->set_alignment(engine::BoxContainer::Alignment::CENTER);
    // The content, like the labels and the tag inside the cell, ignores the mouse so that the
    // press arrives at the cell's own input signal.
    content->set_mouse_filter(MouseFilter::IGNORE);
    content->add_theme_constant_override("separation", 0);
    if (is_item) {
        bool exclusive = engine::get_bool(item, "exclusivo", false);
        auto* kind = plain_label(content, "Kind", exclusive ? "★ EXCLUSIVO" : engine::get_string(item, "tipo", "", MAX_TEXT),
                                 10, 700, exclusive ? UiTheme::SUN : engine::Color(1, 1, 1, 0.9f));
        kind->set_uppercase(true);
        kind->set_horizontal_alignment(engine::Label::HorizontalAlignment::CENTER);
        auto* name = plain_label(content, "Name", engine::get_string(item, "nome", "", MAX_TEXT), 14, 800,
                                 engine::Color(1, 1, 1));
        name->set_outline(4, UiTheme::INK);
        name->set_autowrap(engine::Label::Wrap::WORD);
        name->set_horizontal_alignment(engine::Label::HorizontalAlignment::CENTER);
        name->set_custom_minimum_size(glm::vec2(CELL_W - 10.0f, 0.0f));
        name->set_text_overrun(engine::Label::Overrun::ELLIPSIS);
        name->set_clip_contents(true);
        // Reserves two lines of 19 px, so one-line and two-line names take the same 38 px and the
        // kind above them stays at the same height from cell to cell.
        name->set_custom_minimum_size(glm::vec2(CELL_W - 10.0f, 2.0f * 19.0f));
    } else {
        auto* row = content->make_child<engine::HBoxContainer>("Coins");
        row->set_alignment(engine::BoxContainer::Alignment::CENTER);
        row->set_mouse_filter(MouseFilter::IGNORE);
        auto* icon = row->make_child<engine::TextureRect>("Icon", UiTheme::coin(20));
        icon->set_mouse_filter(MouseFilter::IGNORE);
        icon->set_size_flags_vertical(SIZE_SHRINK_CENTER);
        plain_label(row, "Amount", UiTheme::thousands(count_of(*reward, "moedas")), 18, 800, UiTheme::INK);
    }

    // The state tag sits over the top-left corner of the content.
    auto add_tag = [cell](std::string text, const engine::Color& fill, const engine::Color& ink) {
        auto* tag = cell->make_child<engine::PanelContainer>("Tag");
        tag->set_mouse_filter(MouseFilter::IGNORE);
        auto s = UiTheme::box(fill, 6.0f);
        s->content_margin = glm::vec4(5.0f, 0.0f, 5.0f, 0.0f);
        tag->add_theme_stylebox_override("panel", s);
        // SHRINK_END across and SHRINK_BEGIN down keep the tag at its own size in the upper right
        // corner, instead of stretching it over the whole cell.
        tag->set_size_flags_horizontal(SIZE_SHRINK_END);
        tag->set_size_flags_vertical(SIZE_SHRINK_BEGIN);
        plain_label(tag, "Text", std::move(text), 10, 800, ink);
    };
    if (claimed) {
        cell->set_modulate(engine::Color(1, 1, 1, 0.55f));
        // The tag's fill is fully transparent, so only the word shows: white on an item's rarity
        // colour, dark green on the pale yellow of a coin cell.
        add_tag("PEGO", is_item ? engine::Color(1, 1, 1, 0) : engine::Color(1, 1, 1, 0),
                is_item ? engine::Color(1, 1, 1) : dark(GREEN, 0.2f));
    } else if (ready) {
        add_tag("PEGAR", UiTheme::SUN, UiTheme::INK);
        cell->set_mark("pulse");
    } else {
        // Claimed and ready cells are dealt with above, so a reached prize here is a locked
        // premium one. It is only faded, while levels not yet reached are greyed as well. The
        // padlock goes on locked cells of both sorts.
        if (reached)
            cell->set_modulate(engine::Color(1, 1, 1, 0.7f));
        else
            cell->set_modulate(engine::Color(0.85f, 0.85f, 0.85f, 0.75f));
        if (locked) cell->make_child<Padlock>();
    }
    cell->set_cursor_shape(CursorShape::POINTING_HAND);
    // Claimed and locked cells listen too, since _on_cell decides what a press means. Track and
    // level are captured by value, and the reward pointer is left out because the state may have
    // been replaced before the press comes. _on_cell looks the record up again.
    cell->gui_input_signal.connect(this, [this, track, level](const engine::InputEvent& e) {
        if (e.kind == engine::InputEvent::Kind::MOUSE_BUTTON && e.pressed && e.mouse_button == 1) {
            accept_event();
            _on_cell(track, level);
        }
    });
    return cell;
}

// A ready cell's own background and border brighten to 1.15 and back, without end.
void PassPanel::_pulse(engine::Control* cell) {
    engine::Tween* pulse = cell->create_tween();
    if (!pulse) return;
    // Self modulate tints the cell without its children, so text and icon keep their brightness.
    // It is also separate from the modulate that _make_cell uses to fade cells.
    auto set = [cell](double b) { cell->set_self_modulate(engine::Color(float(b), float(b), float(b), 1)); };
    pulse->set_loops(0);
    pulse->tween_method(set, 1.0, PULSE_BRIGHT, PULSE_HALF);
    pulse->tween_method(set, PULSE_BRIGHT, 1.0, PULSE_HALF);
}

// Works out the meaning of a press from the current state, and the first case that fits wins:
// claim a ready prize, try on an item, explain the premium lock, or name the level still to be
// reached. A coin prize already claimed on the free track does nothing.
void PassPanel::_on_cell(const std::string& track, int64_t level) {
    Passe* passe = _passe();
    if (!passe) return;
    const Json* reward = nullptr;
    for (const Json& r : engine::get_array(engine::get_object(_state(), "trilhas"), track))
        if (r.is_object() && count_of(r, "nivel") == level) {
            reward = &r;
            break;
        }
    if (!reward) return;
    bool locked = track == PassCatalog::PREMIUM && !passe->is_premium();
    bool claimed = engine::get_bool(*reward, "pego", false);
    bool reached = level <= count_of(_state(), "nivel");
    if (reached && !claimed && !locked) return passe->claim(level, track);
    // This comes before the lock and level messages, so an item can be tried on while it is still
    // locked or far away, and also after it has been claimed.
    if (engine::find_member(*reward, "item")) return _try(*reward);
    if (locked) return _show_toast("Esse prêmio é do Passe Premium.", PREMIUM_COLOR);
    if (!claimed) return _show_toast(ShopText::fill("Chegue no nível %d para pegar.", level), UiTheme::MUTED);
}

void PassPanel::_try(const Json& reward) {
    Settings* settings = Settings::of(this);
    if (!settings) return;
    Json entry = reward;
    if (!engine::find_member(entry, "id")) entry["id"] = engine::get_string(reward, "item", "", Shop::MAX_ID);
    std::string id = engine::get_string(entry, "id", "", Shop::MAX_ID);
    // A second press on the same item ends the try-on by emitting the player's own look again.
    // Pressing a different item replaces the current one directly, since each look is made from
    // settings->look and not from the last one tried.
    if (id == _trying) {
        _trying.clear();
        try_on.emit(settings->look);
    } else {
        _trying = id;
        Json item = ShopPanel::clean_item(entry);
        // When clean_item returns nothing for the record, the field and value come from the
        // reward's own data.
        std::string key = engine::get_string(item.empty() ? entry : item, "campo", "", MAX_TEXT);
        const Json* value = engine::find_member(item.empty() ? entry : item, "valor");
        try_on.emit(Look::with(settings->look, key, value ? *value : Json()));
        if (key == Catalog::OUTFIT_KIND || key == Catalog::CELEBRATION_KIND) cheer.emit();
    }
    // The grid is built again so that the try-on border leaves the old cell and appears on the new
    // one.
    _build_track();
}

// Handles one prize and a whole batch alike: coins are added up and items collected, then joined
// into one toast. Entries of 50 coins, one item and 20 coins give the item's name followed by "+70
// moedas". A value that is not an array adds nothing to the toast.
void PassPanel::_on_claimed(const Json& given) {
    int64_t coins = 0;
    std::vector<const Json*> items;
    if (given.is_array()) {
        for (const Json& entry : given) {
            if (!entry.is_object()) continue;
            coins += count_of(entry, "moedas");
            if (engine::find_member(entry, "item")) items.push_back(&entry);
        }
    }
    // count_of limits each entry, but the sum of several entries can still exceed COUNT_MAX.
    coins = std::min(coins, COUNT_MAX);
    std::vector<std::string> parts;
    if (items.size() == 1)
        parts.push_back(ShopText::fill("%s é seu!", engine::get_string(*items[0], "nome", "", MAX_TEXT)));
    else if (items.size() > 1)
        parts.push_back(ShopText::fill("%d itens novos no vestiário!", int64_t(items.size())));
    if (coins > 0) parts.push_back(ShopText::fill("+%s moedas", UiTheme::thousands(coins)));
    if (!parts.empty()) _show_toast(ShopText::join(parts, "  "), GREEN);
    // A single new item is tried on at once and stored in _trying, so pressing its cell afterwards
    // takes it off as in _try. With several items none is put on, and the toast gives only their
    // number.
    if (items.size() == 1) {
        Settings* settings = Settings::of(this);
        Json entry = *items[0];
        if (!engine::find_member(entry, "id")) entry["id"] = engine::get_string(entry, "item", "", Shop::MAX_ID);
        _trying = engine::get_string(entry, "id", "", Shop::MAX_ID);
        Json item = ShopPanel::clean_item(entry);
        const Json& source = item.empty() ? entry : item;
        const Json* value = engine::find_member(source, "valor");
        if (settings)
            try_on.emit(Look::with(settings->look, engine::get_string(source, "campo", "", MAX_TEXT),
                                   value ? *value : Json()));
    }
    // This runs for each claim reported, including one that brought only coins.
    cheer.emit();
}

// --- premium ----------------------------------------------------------------------------

void PassPanel::_update_premium() {
    Passe* passe = _passe();
    if (!passe || !passe->ready_now()) return;
    // The button has three forms: switched off once premium is active, "Confirmar?" while
    // _confirm_left runs, and otherwise the price. _refresh(), the first press and the end of the
    // countdown all come here, so the form always follows from the present values.
    if (passe->is_premium()) {
        _premium_text->set_text(
            "Passe Premium ativo: todos os prêmios da fileira de baixo são seus ao subir de nível.");
        _buy_premium->set_text("Ativo");
        _buy_premium->set_icon(nullptr);
        _buy_premium->set_theme_type_variation("GhostButton");
        _buy_premium->set_disabled(true);
        return;
    }
    const Json& track = engine::get_array(engine::get_object(_state(), "trilhas"), PassCatalog::PREMIUM);
    const Json* last = nullptr;
    // The prize advertised is the last object in the premium list, whatever its level, so the
    // offer depends on the order of that array. With no such record the text says "uma skin" and
    // level 0.
    for (const Json& r : track)
        if (r.is_object()) last = &r;
    std::string name = last ? engine::get_string(*last, "nome", "uma skin", MAX_TEXT) : "uma skin";
    int64_t at = last ? count_of(*last, "nivel") : 0;
    std::string text =
        ShopText::fill("Passe Premium: um prêmio por nível, mais moedas do que custa e %s no nível %d.", name);
    _premium_text->set_text(ShopText::fill(text, at));
    _buy_premium->set_disabled(passe->busy);
    if (_confirm_left > 0.0) {
        _buy_premium->set_text("Confirmar?");
        _buy_premium->set_icon(nullptr);
        _buy_premium->set_theme_type_variation("RedButton");
    } else {
        _buy_premium->set_text(
            ShopText::fill("Liberar · %s", UiTheme::thousands(count_of(_state(), "preco_premium"))));
        _buy_premium->set_icon(UiTheme::coin(22));
        _buy_premium->set_theme_type_variation("Button");
    }
}

// Buying takes two presses. The first starts _confirm_left and turns the button into "Confirmar?",
// and a second one before it runs out sends the purchase. Coins are checked on both presses: with
// 700 coins and a price of 950, the toast says that 250 are missing and no confirmation starts.
void PassPanel::_on_premium() {
    Passe* passe = _passe();
    Shop* shop = _shop();
    if (!passe || !shop) return;
    int64_t price = count_of(_state(), "preco_premium");
    if (shop->coins < price) {
        _show_toast(ShopText::fill("Faltam %s moedas para o Passe Premium.", UiTheme::thousands(price - shop->coins)),
                    UiTheme::ERROR);
        return;
    }
    if (_confirm_left <= 0.0) {
        _confirm_left = CONFIRM_TIME;
        _update_premium();
        return;
    }
    _confirm_left = 0.0;
    // Set before the call, so that a change signalled from inside buy_premium() already finds it.
    _waiting_premium = true;
    passe->buy_premium();
}

// --- missions and timers ------------------------------------------------------------------

void PassPanel::_choose_tab(bool weekly) {
    // The flag selects both the list and its timer. _refresh_missions() updates the two together,
    // so no full refresh is needed.
    _weekly = weekly;
    _refresh_missions();
}

// Returns a row without a parent, which the caller must take over. The description is the only
// part that expands, and it is cut with an ellipsis when space runs short, while the bar, count
// and reward have minimum widths.
engine::Control* PassPanel::_make_mission(const Json& mission) {
    auto* row = new engine::HBoxContainer("Mission_" + engine::get_string(mission, "id", "", Shop::MAX_ID));
    row->add_theme_constant_override("separation", 12);
    // Whether a mission counts as done comes from the record's own flag and not from comparing
    // progress with the goal.
    bool done = engine::get_bool(mission, "feita", false);
    int64_t goal = count_of(mission, "meta", 1);
    int64_t progress = count_of(mission, "prog");
    auto* text = row->make_child<engine::Label>("Text", engine::get_string(mission, "texto", "", MAX_TEXT));
    text->set_size_flags_horizontal(SIZE_EXPAND_FILL);
    text->set_text_overrun(engine::Label::Overrun::ELLIPSIS);
    text->set_clip_contents(true);
    text->set_custom_minimum_size(glm::vec2(10.0f, 0.0f));
    text->set_font_size(MISSION_FONT);
    text->set_weight(done ? 400 : 600);
    if (done) text->set_font_color(dark(GREEN, 0.2f));
    auto* bar = row->make_child<engine::ProgressBar>("Bar");
    bar->set_custom_minimum_size(glm::vec2(float(MISSION_BAR_W), float(MISSION_BAR_H)));
    bar->set_size_flags_vertical(SIZE_SHRINK_CENTER);
    bar->set_max(double(goal));
    // The bar stops at the goal while the count beside it shows the real progress: 7 of 5 fills
    // the bar and reads "7/5".
    bar->set_value(double(std::min(progress, goal)));
    bar->add_theme_stylebox_override("fill", flat(done ? GREEN : FREE_COLOR, UiTheme::INK, 0.0f, 0.0f, 6.0f));
    bar->add_theme_stylebox_override("background", flat(engine::Color(0.88f, 0.9f, 0.95f), UiTheme::INK, 0.0f, 0.0f, 6.0f));
    auto* count = row->make_child<engine::Label>("Count", std::to_string(progress) + "/" + std::to_string(goal));
    count->set_theme_type_variation("MutedLabel");
    count->set_horizontal_alignment(engine::Label::HorizontalAlignment::RIGHT);
    count->set_custom_minimum_size(glm::vec2(64.0f, 0.0f));
    count->set_size_flags_vertical(SIZE_SHRINK_CENTER);
    auto* reward = row->make_child<engine::Label>(
        "Reward", done ? std::string("FEITA") : ShopText::fill("+%d XP", count_of(mission, "xp")));
    reward->set_weight(750);
    reward->set_font_size(MISSION_FONT + 2);
    reward->set_horizontal_alignment(engine::Label::HorizontalAlignment::RIGHT);
    // Wide enough for "+%d XP" and "FEITA" alike, so the bars of all rows line up.
    reward->set_custom_minimum_size(glm::vec2(REWARD_W, 0.0f));
    reward->set_size_flags_vertical(SIZE_SHRINK_CENTER);
    reward->set_font_color(done ? dark(GREEN, 0.2f) : dark(PREMIUM_COLOR, 0.25f));
    return row;
}

void PassPanel::_refresh_missions() {
    _discard_children(_missions);
    const Json& list = engine::get_array(_state(), _weekly ? "semanais" : "diarias");
    // Entries that are not objects are skipped. add_child takes over each row that _make_mission
    // returns.
    for (const Json& mission : list)
        if (mission.is_object()) _missions->add_child(std::unique_ptr<engine::Control>(_make_mission(mission)));
    _update_timers();
}

// The pass counts down in the shop's own words.
std::string PassPanel::_duration(int64_t seconds) { return ShopPanel::duration(seconds); }

// Both end times are converted by local_time() and compared with Shop::now(). A time that has been
// reached or passed gives a fixed closing text, so _duration() is only called with a positive
// number of seconds.
void PassPanel::_update_timers() {
    Passe* passe = _passe();
    if (!passe || !passe->ready_now()) return;
    int64_t now = Shop::now();
    int64_t end = passe->local_time("fim");
    _ends->set_text(end > now ? "· termina em " + _duration(end - now) : std::string("· acabando..."));
    int64_t next = passe->local_time(_weekly ? "semanais_em" : "diarias_em");
    _mission_timer->set_text(next > now ? "Novas em " + _duration(next - now) : std::string("Novas chegando..."));
}

// A new message replaces the current one at once, at full alpha and with the whole TOAST_TIME
// ahead of it. There is no queue, and process() does the fading.
void PassPanel::_show_toast(const std::string& text, const engine::Color& color) {
    _toast->set_text(text);
    _toast->set_font_color(dark(color, 0.15f));
    _toast->set_modulate(engine::Color(1, 1, 1, 1));
    _toast_left = TOAST_TIME;
}

void PassPanel::_scroll_to_level(int64_t level) {
    // Columns just added have no final position until the containers have laid them out, so the
    // level is only noted here. process() carries out the scroll on its second call from now.
    _scroll_level = level;
    _scroll_wait = 2;
}

void PassPanel::_apply_scroll() {
    // A level beyond the last column finds nothing, and the strip stays where it is.
    auto* column = dynamic_cast<engine::Control*>(_track->find_child("Level_" + std::to_string(_scroll_level), false));
    if (!column) return;
    // A column at x = 1000 in a strip 500 px wide scrolls to 850. For the first levels the result
    // would be negative, so it is held at 0.
    _strip->set_scroll_horizontal(std::max(0.0f, column->position().x - SCROLL_AT * _strip->size().x));
}

// --- showing and ticking --------------------------------------------------------------------

void PassPanel::focus() {
    // Starts each visit afresh: no try-on, no half-finished purchase, and a forced scroll to the
    // current level.
    _trying.clear();
    _scrolled_to = -1;
    _confirm_left = 0.0;
    Passe* passe = _passe();
    // The opening text goes up before the request is made. The _refresh() below then draws a state
    // that is already loaded without waiting for the reply, which arrives later through the
    // changed signal.
    if (!passe || !passe->ready_now()) _set_status(std::string(OPENING), false);
    if (passe) passe->refresh();
    _refresh();
    if (Settings* settings = Settings::of(this)) try_on.emit(settings->look);
    if (tree())
        tree()->call_deferred(this, [this] {
            // The call is deferred, so visibility and the disabled flag are read when it runs. A
            // button that is hidden or has nothing to claim does not take the focus.
            if (_claim_all->visible() && !_claim_all->disabled()) _claim_all->grab_focus();
        });
}

void PassPanel::process(double delta) {
    // The pending scroll counts down before the visibility test, so it is also carried out while
    // the page is hidden.
    if (_scroll_wait > 0 && --_scroll_wait == 0) _apply_scroll();
    // Everything below stands still on a hidden page. A toast keeps its remaining time until the
    // page is shown again, whereas focus() clears a pending confirmation.
    if (!is_visible_in_tree()) return;
    _clock += delta;
    if (_clock >= 1.0) {
        // Dropping the excess over 1.0 causes no drift, because _update_timers() works from
        // absolute times and not from this clock.
        _clock = 0.0;
        _update_timers();
    }
    if (_confirm_left > 0.0) {
        _confirm_left -= delta;
        // When the time for confirming has run out, the button goes back to the price. This
        // happens once, as the outer test fails from then on.
        if (_confirm_left <= 0.0) {
            _confirm_left = 0.0;
            _update_premium();
        }
    }
    if (_toast_left > 0.0) {
        _toast_left = std::max(0.0, _toast_left - delta);
        // Alpha stays at 1 until TOAST_FADE is left and then falls evenly to 0. With a fade of
        // 0.5, a remaining time of 0.25 gives an alpha of 0.5.
        _toast->set_modulate(engine::Color(1, 1, 1, float(std::min(1.0, _toast_left / TOAST_FADE))));
    }
}

}  // namespace tarku
