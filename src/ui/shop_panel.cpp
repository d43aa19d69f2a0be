/*
 * Shows a rotating shop and lets the player try on, buy and wear its items. The constructor builds
 * the fixed controls, and ready() subscribes to the shop service: shop_changed rebuilds the cards,
 * while account_changed restyles them and completes a purchase. Presses run through press_card,
 * press_buy and equip, which share _trying, _confirm_id and _buying, each holding an item id or
 * empty. Looks go out through the try_on signal, and equip is the one place that writes them to
 * the settings. process() runs the countdowns while the page is visible, and focus() clears the
 * passing state at each showing.
 */
#include "src/ui/shop_panel.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

#include "engine/core/scene_tree.hpp"
#include "engine/core/tween.hpp"
#include "engine/io/json_util.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/grid_container.hpp"
#include "engine/ui/hbox_container.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/margin_container.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/style_box_flat.hpp"
#include "engine/ui/texture_rect.hpp"
#include "src/player/look.hpp"
#include "src/settings/settings.hpp"
#include "src/shop/catalog.hpp"
#include "src/shop/client/shop.hpp"
#include "src/shop/shop_text.hpp"
#include "src/ui/earn_panel.hpp"
#include "src/ui/stripes.hpp"
#include "src/ui/ui_theme.hpp"

namespace tarku {

namespace {

using Json = nlohmann::ordered_json;

constexpr float CARD_RADIUS = 16.0f;
constexpr float CARD_LIP = 5.0f;
constexpr float TRY_BORDER = 4.0f;
constexpr float TRY_BORDER_BOTTOM = 6.0f;
// Upper limit for a served price. clean_item ignores anything above it and keeps the catalog's
// price.
constexpr int64_t MAX_PRICE = 1000000000;
// Delay between one card's entrance and the next: the third card, index 2, starts at 0.14 s and
// has finished growing at 0.49 s.
constexpr double POP_STEP = 0.07;
constexpr double FADE_IN = 0.2;
constexpr double GROW_IN = 0.35;
constexpr float POP_FROM = 0.9f;
constexpr float BUY_POP = 1.06f;
constexpr float PILL_PULSE = 1.15f;
constexpr double SHAKE_STEP = 0.05;
// Sideways offsets from the card's resting place, taken in order for SHAKE_STEP each, 0.25 s in
// all. The last must stay 0 or the card would end up displaced.
constexpr std::array<float, 5> SHAKE = {10.0f, -8.0f, 6.0f, -4.0f, 0.0f};
constexpr size_t MAX_TEXT = 200;
// Tight enough that the featured card, two rows of the grid and the bottom
// row stand in the menu's column.
constexpr int TITLE_GAP = 2;
constexpr int CARD_PAD_TOP = 10;
constexpr int CARD_PAD_BOTTOM = 12;
constexpr int GRID_TEXT_GAP = 2;
constexpr int BONUS_FONT = 18;

// Returns the tag itself, so that a caller can show or hide it later, as is done with the "SEU"
// tag. The inner label must keep the name "Text", because _make_card looks it up by that name.
engine::PanelContainer* small_tag(engine::Control* into, std::string name, std::string text,
                                  const engine::Color& fill, const engine::Color& ink) {
    auto* tag = into->make_child<engine::PanelContainer>(std::move(name));
    // Clicks on a tag are meant for the card beneath it, which listens for them itself.
    tag->set_mouse_filter(engine::Control::MouseFilter::IGNORE);
    auto style = UiTheme::box(fill, 8.0f);
    style->content_margin = glm::vec4(8.0f, 2.0f, 8.0f, 2.0f);
    tag->add_theme_stylebox_override("panel", style);
    tag->set_size_flags_horizontal(engine::Control::SIZE_SHRINK_BEGIN);
    auto* label = tag->make_child<engine::Label>("Text", std::move(text));
    label->set_font_size(13);
    label->set_weight(700);
    label->set_font_color(ink);
    return tag;
}

// The pivot is an absolute point computed from the current size, so it goes stale when the control
// is resized. That is why the pill and the cards call this again from their resized signal;
// otherwise they would scale around an old centre.
void center_pivot(engine::Control* c) {
    c->set_pivot_offset(c->size() * 0.5f);
}

}  // namespace

ShopPanel::ShopPanel() : engine::VBoxContainer("ShopPanel") {
    _build();
}

ShopPanel::~ShopPanel() = default;

// Looked up at each use and not stored. The result can be null, so callers check it before
// touching the service.
Shop* ShopPanel::_shop() const { return Shop::of(this); }

// --- building ---------------------------------------------------------------------

void ShopPanel::_build() {
    add_theme_constant_override("separation", 10);
    auto* header = make_child<engine::HBoxContainer>("Header");
    auto* titles = header->make_child<engine::VBoxContainer>("Titles");
    titles->set_size_flags_horizontal(SIZE_EXPAND_FILL);
    titles->add_theme_constant_override("separation", TITLE_GAP);
    titles->make_child<engine::Label>("Title", "Loja da semana")->set_theme_type_variation("HeaderLabel");
    _rotation = titles->make_child<engine::Label>("Rotation");
    _rotation->set_theme_type_variation("MutedLabel");
    _coin_pill = header->make_child<engine::PanelContainer>("Coins");
    _coin_pill->set_size_flags_vertical(SIZE_SHRINK_CENTER);
    auto pill_style = UiTheme::box(engine::Color::from_rgb24(0xfff4cc), 16.0f, UiTheme::INK);
    pill_style->content_margin = glm::vec4(10.0f, 4.0f, 14.0f, 4.0f);
    _coin_pill->add_theme_stylebox_override("panel", pill_style);
    _coin_pill->resized.connect(this, [this] { center_pivot(_coin_pill); });
    auto* pill_row = _coin_pill->make_child<engine::HBoxContainer>("Row");
    pill_row->make_child<engine::TextureRect>("Icon", UiTheme::coin(24))->set_size_flags_vertical(SIZE_SHRINK_CENTER);
    _coins_label = pill_row->make_child<engine::Label>("Amount", "0");
    _coins_label->set_weight(700);

    _status_box = make_child<engine::VBoxContainer>("Status");
    // The earn panel below gets the same minimum height, so swapping one for the other does not
    // make the page collapse.
    _status_box->set_custom_minimum_size(glm::vec2(0.0f, STATUS_HEIGHT));
    _status_box->set_alignment(engine::BoxContainer::Alignment::CENTER);
    _status = _status_box->make_child<engine::Label>("Text");
    _status->set_theme_type_variation("MutedLabel");
    _status->set_horizontal_alignment(engine::Label::HorizontalAlignment::CENTER);
    _status->set_autowrap(engine::Label::Wrap::WORD);
    _retry = _status_box->make_child<engine::Button>("Retry", "Tentar de novo");
    _retry->set_theme_type_variation("GhostButton");
    _retry->set_size_flags_horizontal(SIZE_SHRINK_CENTER);
    _retry->pressed.connect(this, [this] { retry(); });
    _retry->hide();

    _featured = make_child<engine::VBoxContainer>("Featured");
    _grid = make_child<engine::GridContainer>("Grid", 2);
    _grid->add_theme_constant_override("h_separation", 10);
    _grid->add_theme_constant_override("v_separation", 10);

    // Ownership goes to the panel's child list, and _earn is only a pointer for later calls.
    _earn = add_child(std::make_unique<EarnPanel>());
    _earn->set_custom_minimum_size(glm::vec2(0.0f, STATUS_HEIGHT));
    _earn->hide();
    _earn->notice.connect(this, [this](const std::string& text) { _show_toast(text, GREEN); });

    _toast = make_child<engine::Label>("Toast");
    _toast->set_horizontal_alignment(engine::Label::HorizontalAlignment::CENTER);
    _toast->set_weight(650);
    // Hidden through its alpha and not with hide(), so the line keeps its place in the layout and
    // a message does not push the bottom row down.
    _toast->set_modulate(engine::Color(1, 1, 1, 0));

    auto* bottom = make_child<engine::HBoxContainer>("Bottom");
    auto* back_button = bottom->make_child<engine::Button>("Back", "Voltar");
    back_button->set_theme_type_variation("GhostButton");
    back_button->pressed.connect(this, [this] { back.emit(); });
    _earn_toggle = bottom->make_child<engine::Button>("Earn", "Ganhar moedas");
    _earn_toggle->pressed.connect(this, [this] { toggle_earn(); });
    _bonus = bottom->make_child<engine::Button>("Bonus");
    _bonus->set_theme_type_variation("BlueButton");
    _bonus->set_icon(UiTheme::coin(24));
    _bonus->set_size_flags_horizontal(SIZE_EXPAND_FILL);
    // Its countdown is the row's longest text: it wraps rather than widen the page.
    _bonus->set_autowrap(true);
    _bonus->set_font_size(BONUS_FONT);
    _bonus->hide();
    _bonus->pressed.connect(this, [this] {
        if (Shop* shop = _shop()) shop->claim_bonus();
    });
}

void ShopPanel::ready() {
    // Guards against connecting twice, which would run each handler twice for one signal. The flag
    // is set only once a shop was found, so a ready() without one leaves a later call free to try
    // again.
    if (_connected) return;
    Shop* shop = _shop();
    if (!shop) return;
    _connected = true;
    shop->shop_changed.connect(this, [this] { _rebuild(); });
    shop->account_changed.connect(this, [this] { _on_account_changed(); });
    shop->failed.connect(this, [this](const std::string& reason) { _on_failed(reason); });
    shop->earned.connect(this, [this](int64_t amount, const std::string& reason) {
        _show_toast(reason + ": +" + UiTheme::thousands(amount) + " moedas!", GREEN);
    });
    // Set before _rebuild so that the first refresh finds the shown and real balances equal and
    // does not count up from zero.
    _shown_coins = shop->coins;
    _coins_label->set_text(UiTheme::thousands(_shown_coins));
    _rebuild();
}

// --- status and blocks ------------------------------------------------------------------

void ShopPanel::_set_status(std::string text, bool can_retry) {
    // The text doubles as state: an empty one means there are cards to show, and _update_blocks
    // reads it back from the label. It therefore has to be set before that call.
    _status->set_text(std::move(text));
    _retry->set_visible(can_retry);
    _update_blocks();
}

void ShopPanel::_update_blocks() {
    // The earn panel wins over everything else. With it closed, a non-empty status hides both card
    // areas, and an empty status shows them and hides the status box.
    bool status = !_status->text().empty();
    _status_box->set_visible(status && !_earn_shown);
    _featured->set_visible(!status && !_earn_shown);
    _grid->set_visible(!status && !_earn_shown);
    _earn->set_visible(_earn_shown);
    _earn_toggle->set_text(_earn_shown ? "Ver a loja" : "Ganhar moedas");
}

void ShopPanel::toggle_earn() {
    _earn_shown = !_earn_shown;
    if (_earn_shown) {
        _earn->update_video();
        _earn->update_invite();
    }
    _update_blocks();
}

void ShopPanel::retry() {
    // The opening text goes up first, which also hides the retry button while the request runs.
    // _rebuild recognises this text as one it may replace.
    _set_status(std::string(OPENING), false);
    if (Shop* shop = _shop()) shop->refresh();
}

void ShopPanel::_on_failed(const std::string& reason) {
    // With nothing on sale the reason takes over the page and offers a retry. When items are
    // already there, it is only a toast, so the cards stay usable.
    Shop* shop = _shop();
    if (shop && shop->items.empty())
        _set_status(reason, true);
    else
        _show_toast(reason, UiTheme::ERROR);
}

// --- cards ------------------------------------------------------------------------------

// A whole number of the record within lo..hi, or nothing.
static std::optional<int64_t> whole_in(const Json& v, int64_t lo, int64_t hi) {
    // Booleans are refused by name, so that true cannot pass for 1.
    if (!engine::is_finite_number(v) || v.is_boolean()) return std::nullopt;
    double d = v.get<double>();
    // A fraction fails the floor test: 2.0 is accepted as 2, while 2.5 is not. The range is
    // checked on the double before the conversion below, so a huge value is turned away and never
    // cast.
    if (d != std::floor(d) || d < double(lo) || d > double(hi)) return std::nullopt;
    return v.is_number_integer() ? v.get<int64_t>() : int64_t(d);
}

// Starts from the catalog's entry for the id and lets the served entry overwrite only keys the
// catalog already has. Extra keys are dropped, and a value of the wrong type or range leaves the
// catalog's own: a price of -1 or "50" changes nothing. An id without a catalog entry gives an
// empty object, which _rebuild skips.
Json ShopPanel::clean_item(const Json& entry) {
    std::string id = engine::get_string(entry, "id", "", Shop::MAX_ID);
    Json out = Catalog::item(id);
    if (!out.is_object() || out.empty()) return Json::object();
    for (auto& [key, fallback] : out.items()) {
        const Json* given = engine::find_member(entry, key);
        if (!given || key == "id") continue;
        if (key == "raridade") {
            // The limit follows the colour table, because the number is later used as an index
            // into it.
            if (auto n = whole_in(*given, 0, int64_t(Catalog::RARITY_COLORS.size()) - 1)) fallback = *n;
        } else if (key == "preco") {
            if (auto n = whole_in(*given, 0, MAX_PRICE)) fallback = *n;
        } else if (fallback.is_string() && given->is_string()) {
            fallback = engine::as_string(*given, fallback.get<std::string>(), MAX_TEXT);
        } else if (fallback.is_boolean() && given->is_boolean()) {
            fallback = given->get<bool>();
        }
    }
    return out;
}

void ShopPanel::_rebuild() {
    // Old cards remain in the tree until their queued deletion, so each gives up its name first. A
    // new card for the same item can then be called "Card_" plus the id again.
    for (auto& [id, card] : _cards) {
        // Freed at the end of the frame; hidden now so the new cards take its place at once.
        card.card->set_name("Discarded");
        card.card->hide();
        card.card->queue_free();
    }
    _cards.clear();
    Shop* shop = _shop();
    std::vector<Json> list;
    std::set<std::string> seen;
    if (shop) {
        for (const Json& entry : shop->items) {
            Json item = clean_item(entry);
            // The first entry with a given id wins. A duplicate would get a second card on screen,
            // but _cards has room for one per id, so the other would no longer be restyled or
            // removed.
            if (!item.empty() && seen.insert(item["id"].get<std::string>()).second) list.push_back(item);
        }
    }
    // An empty list means either still loading or no answer. A specific reason already put up by
    // _on_failed is kept: only an empty status or the opening text gives way to the connection
    // message.
    if (list.empty()) {
        std::string status = _status->text();
        if (shop && shop->loading_shop)
            _set_status(std::string(OPENING), false);
        else if (status.empty() || status == OPENING)
            _set_status(std::string(NO_CONNECTION), true);
        return;
    }
    _set_status("", false);
    // The first item becomes the featured card and the others fill the grid. The index also sets
    // how long each card waits before appearing.
    for (size_t i = 0; i < list.size(); ++i) {
        Card card = _make_card(list[i], i == 0, int(i));
        _cards[list[i]["id"].get<std::string>()] = card;
    }
    _refresh();
}

// Creates the parts first and then arranges them in one of two ways. The featured card has tags,
// name and kind in a column with the button beside it; a grid card puts kind and button together
// in a row under the name. The returned Card holds plain pointers, valid as long as the card stays
// in its container.
ShopPanel::Card ShopPanel::_make_card(const Json& item, bool featured, int index) {
    Card out;
    out.item = item;
    std::string id = item["id"].get<std::string>();
    int rarity = int(engine::get_int(item, "raridade", 0, 0, 2));
    engine::Color colour = engine::Color::from_rgb24(Catalog::RARITY_COLORS[size_t(rarity)]);

    auto card_owner = std::make_unique<engine::PanelContainer>("Card_" + id);
    engine::PanelContainer* card = card_owner.get();
    if (featured)
        _featured->add_child(std::move(card_owner));
    else
        _grid->add_child(std::move(card_owner));
    card->set_custom_minimum_size(glm::vec2(0.0f, featured ? FEATURED_HEIGHT : CARD_HEIGHT));
    card->set_size_flags_horizontal(SIZE_EXPAND_FILL);
    // Each card needs a style of its own, because _style_button changes the border of one card
    // without touching its neighbours.
    out.style = engine::StyleBoxFlat::create();
    out.style->bg_color = colour;
    out.style->set_corner_radius_all(CARD_RADIUS);
    card->add_theme_stylebox_override("panel", out.style);
    card->set_clip_contents(false);
    out.card = card;

    card->make_child<Stripes>(featured);
    auto* margin = card->make_child<engine::MarginContainer>("Content");
    margin->set_margins(16, CARD_PAD_TOP, 16, CARD_PAD_BOTTOM);
    margin->set_mouse_filter(MouseFilter::IGNORE);

    // The plain pointer is used to fill the row, while the unique_ptr on the next line owns it
    // until one of the two layouts takes it over.
    auto* tags = std::make_unique<engine::HBoxContainer>("Tags").release();
    std::unique_ptr<engine::HBoxContainer> tags_owner(tags);
    tags->set_mouse_filter(MouseFilter::IGNORE);
    if (featured) small_tag(tags, "Featured", "DESTAQUE", UiTheme::SUN, UiTheme::INK);
    std::string rarity_name(Catalog::RARITY_NAMES[size_t(rarity)]);
    auto* rarity_tag = small_tag(tags, "Rarity", rarity_name, engine::Color(1, 1, 1), colour.darkened(0.3f));
    static_cast<engine::Label*>(rarity_tag->get_node("Text"))->set_uppercase(true);
    out.owned_tag = small_tag(tags, "Owned", "SEU", GREEN, engine::Color(1, 1, 1));

    auto name_owner = std::make_unique<engine::Label>("Name", engine::get_string(item, "nome", "", MAX_TEXT));
    engine::Label* name = name_owner.get();
    name->set_weight(700);
    name->set_font_size(featured ? 36 : 23);
    name->set_font_color(engine::Color(1, 1, 1));
    name->set_outline(featured ? 8 : 6, UiTheme::INK);
    // Ellipsis, clipping and the tiny minimum width work together: a long name is shortened to fit
    // the card and does not widen the column.
    name->set_text_overrun(engine::Label::Overrun::ELLIPSIS);
    name->set_clip_contents(true);
    name->set_custom_minimum_size(glm::vec2(10.0f, 0.0f));
    name->set_mouse_filter(MouseFilter::IGNORE);

    auto kind_owner = std::make_unique<engine::Label>("Kind", engine::get_string(item, "tipo", "", MAX_TEXT));
    engine::Label* kind = kind_owner.get();
    kind->set_uppercase(true);
    kind->set_font_size(14);
    kind->set_font_color(engine::Color(1, 1, 1));
    kind->set_mouse_filter(MouseFilter::IGNORE);

    auto button_owner = std::make_unique<engine::Button>("Buy");
    out.button = button_owner.get();
    out.button->set_font_size(featured ? 22 : 18);
    out.button->set_size_flags_vertical(SIZE_SHRINK_CENTER);
    // The id is captured by value, since the button outlives this function. The press then looks
    // the card up again by id.
    out.button->pressed.connect(this, [this, id] { press_buy(id); });

    if (featured) {
        auto* row = margin->make_child<engine::HBoxContainer>("Row");
        row->set_mouse_filter(MouseFilter::IGNORE);
        auto* texts = row->make_child<engine::VBoxContainer>("Texts");
        texts->set_size_flags_horizontal(SIZE_EXPAND_FILL);
        texts->set_mouse_filter(MouseFilter::IGNORE);
        texts->add_child(std::move(tags_owner));
        texts->add_child(std::move(name_owner));
        texts->add_child(std::move(kind_owner));
        row->add_child(std::move(button_owner));
    } else {
        auto* column = margin->make_child<engine::VBoxContainer>("Texts");
        column->set_mouse_filter(MouseFilter::IGNORE);
        column->add_theme_constant_override("separation", GRID_TEXT_GAP);
        column->add_child(std::move(tags_owner));
        column->add_child(std::move(name_owner));
        auto* row = column->make_child<engine::HBoxContainer>("Row");
        row->set_mouse_filter(MouseFilter::IGNORE);
        // Letting the kind take the spare width pushes the button to the end of the row.
        kind->set_size_flags_horizontal(SIZE_EXPAND_FILL);
        kind->set_size_flags_vertical(SIZE_SHRINK_CENTER);
        row->add_child(std::move(kind_owner));
        row->add_child(std::move(button_owner));
    }

    card->gui_input_signal.connect(this, [this, id](const engine::InputEvent& e) {
        if (e.kind == engine::InputEvent::Kind::MOUSE_BUTTON && e.pressed && e.mouse_button == 1) press_card(id);
    });
    card->resized.connect(this, [card] { center_pivot(card); });

    // Pop-in: transparent at 90 %, fading in and growing with a slight overshoot.
    card->set_modulate(engine::Color(1, 1, 1, 0));
    card->set_scale(glm::vec2(POP_FROM));
    engine::Tween* tween = card->create_tween();
    // Without a tween nothing would ever raise the alpha from 0, so the card is put straight into
    // its final state.
    if (!tween) {
        card->set_modulate(engine::Color(1, 1, 1, 1));
        card->set_scale(glm::vec2(1.0f));
        return out;
    }
    // Fade and growth have to run side by side; in sequence the card would fade in small and only
    // then grow.
    tween->set_parallel(true);
    tween->tween_method([card](double a) { card->set_modulate(engine::Color(1, 1, 1, float(a))); }, 0.0, 1.0, FADE_IN)
        .delay(POP_STEP * index);
    tween->tween_method([card](double s) { card->set_scale(glm::vec2(float(s))); }, POP_FROM, 1.0, GROW_IN)
        .delay(POP_STEP * index)
        .trans(engine::Tween::Trans::BACK)
        .ease(engine::Tween::Ease::OUT);
    return out;
}

// --- refresh ------------------------------------------------------------------------------

bool ShopPanel::_worn(const Json& item) const {
    // An item counts as worn when the saved look holds the item's "valor" under the key named by
    // its "campo". A key missing from the look reads as null and so does not match a real value.
    // This compares with the saved look, not with one being tried on.
    Settings* settings = Settings::of(this);
    if (!settings) return false;
    std::string key = engine::get_string(item, "campo", "", MAX_TEXT);
    const Json* value = engine::find_member(item, "valor");
    return value && settings->look.is_object() && settings->look.value(key, Json()) == *value;
}

void ShopPanel::_style_button(Card& card) {
    Shop* shop = _shop();
    std::string id = card.item["id"].get<std::string>();
    bool owned = shop && shop->owns_item(id);
    engine::Button* b = card.button;
    // The same button is restyled again and again, so the icon and the disabled state of its
    // previous role are cleared before the new one is chosen.
    b->set_icon(nullptr);
    b->set_disabled(false);
    // The order of the tests matters: ownership comes before the pending confirmation, so an item
    // that has just become owned offers "Equipar" even if its id were still waiting for a
    // confirmation.
    if (owned && _worn(card.item)) {
        b->set_text("Equipado");
        b->set_theme_type_variation("GhostButton");
        b->set_disabled(true);
    } else if (owned) {
        b->set_text("Equipar");
        b->set_theme_type_variation("BlueButton");
    } else if (_confirm_id == id) {
        b->set_text("Confirmar?");
        b->set_theme_type_variation("RedButton");
    } else {
        b->set_text(UiTheme::thousands(engine::get_int(card.item, "preco", 0, 0, MAX_PRICE)));
        b->set_icon(UiTheme::coin(22));
        b->set_theme_type_variation("Button");
    }
    card.owned_tag->set_visible(owned);
    int rarity = int(engine::get_int(card.item, "raridade", 0, 0, 2));
    engine::Color colour = engine::Color::from_rgb24(Catalog::RARITY_COLORS[size_t(rarity)]);
    // The card being tried on gets a border all round, 4 wide and 6 at the bottom. The others have
    // just a darker lip of 5 at the bottom.
    if (_trying == id) {
        card.style->border_color = UiTheme::INK;
        card.style->border_width = glm::vec4(TRY_BORDER, TRY_BORDER, TRY_BORDER, TRY_BORDER_BOTTOM);
    } else {
        card.style->border_color = colour.darkened(0.35f);
        card.style->border_width = glm::vec4(0.0f, 0.0f, 0.0f, CARD_LIP);
    }
}

// Brings the existing cards up to date without creating or removing any, so it can follow every
// change of state without replaying the entrance animation.
void ShopPanel::_refresh() {
    _count_pill();
    for (auto& [id, card] : _cards) _style_button(card);
    _update_timers();
}

void ShopPanel::_on_account_changed() {
    _refresh();
    _earn->update_video();
    _earn->update_invite();
    Shop* shop = _shop();
    // The reply of a confirmed buy is the first account change with the shop idle again.
    if (_buying.empty() || !shop || shop->busy) return;
    // The pending id is taken and cleared in one step, before the outcome is known, so a later
    // account change cannot announce the same purchase again.
    std::string id = std::exchange(_buying, "");
    // Owning the item is not enough: the number of owned items must also have grown since the
    // request was sent. Otherwise the purchase did not go through and nothing is announced.
    if (!shop->owns_item(id) || shop->owned.size() <= _owned_before) return;
    auto it = _cards.find(id);
    // The card may have gone if the shop changed in the meantime. The name then comes from the
    // catalog, with the id as a last resort.
    std::string name = it != _cards.end() ? engine::get_string(it->second.item, "nome", id, MAX_TEXT)
                                          : engine::get_string(Catalog::item(id), "nome", id, MAX_TEXT);
    _show_toast(ShopText::fill("%s é seu! Equipado no vestiário.", name), GREEN);
    equip(id);
    // The iterator was found before equip ran, so equip must not lead to a rebuild of _cards,
    // which would invalidate it.
    if (it != _cards.end()) _pop(it->second.card);
}

void ShopPanel::_update_timers() {
    Shop* shop = _shop();
    if (!shop) return;
    int64_t now = Shop::now();
    if (shop->rotates_at > now)
        _rotation->set_text("Nova loja em " + duration(shop->rotates_at - now));
    else
        _rotation->set_text("Loja nova chegando...");
    // Until the account has synced it is not known whether the bonus is due, so the button stays
    // out of sight.
    _bonus->set_visible(shop->synced);
    if (shop->bonus_ready) {
        _bonus->set_text(ShopText::fill("Pegar bônus diário: +%d", Catalog::DAILY_BONUS));
        _bonus->set_disabled(shop->busy);
    } else {
        _bonus->set_disabled(true);
        _bonus->set_text(shop->bonus_at > now ? "Próximo bônus em " + duration(shop->bonus_at - now)
                                              : std::string("Bônus diário pego"));
    }
}

std::string ShopPanel::duration(int64_t seconds) {
    // A time already past counts as zero and reads "0min 00s". The two largest useful units are
    // shown: 93784 s gives "1d 2h", 7500 s gives "2h 05min" and 125 s gives "2min 05s".
    int64_t s = std::max<int64_t>(0, seconds);
    int64_t d = s / 86400, h = (s % 86400) / 3600, m = (s % 3600) / 60;
    char buffer[64];
    if (d > 0)
        std::snprintf(buffer, sizeof buffer, "%lldd %lldh", (long long)d, (long long)h);
    else if (h > 0)
        std::snprintf(buffer, sizeof buffer, "%lldh %02lldmin", (long long)h, (long long)m);
    else
        std::snprintf(buffer, sizeof buffer, "%lldmin %02llds", (long long)m, (long long)(s % 60));
    return buffer;
}

// --- presses ------------------------------------------------------------------------------

void ShopPanel::press_card(const std::string& id) {
    auto it = _cards.find(id);
    Settings* settings = Settings::of(this);
    if (it == _cards.end() || !settings) return;
    // Pressing the card already being tried on takes the item off again by sending out the saved
    // look.
    if (_trying == id) {
        _trying.clear();
        try_on.emit(settings->look);
    } else {
        _trying = id;
        std::string key = engine::get_string(it->second.item, "campo", "", MAX_TEXT);
        const Json* value = engine::find_member(it->second.item, "valor");
        // The trial is built on the saved look and not on the previous trial, so items tried one
        // after another do not pile up. Nothing is saved here.
        try_on.emit(Look::with(settings->look, key, value ? *value : Json()));
        if (key == Catalog::OUTFIT_KIND || key == Catalog::CELEBRATION_KIND) cheer.emit();
    }
    _refresh();
}

// An owned item is simply equipped. Otherwise the first press asks for confirmation and the
// second, while that is still pending, sends the purchase. The balance is checked on both presses,
// since it can change between them.
void ShopPanel::press_buy(const std::string& id) {
    auto it = _cards.find(id);
    Shop* shop = _shop();
    if (it == _cards.end() || !shop) return;
    const Json& item = it->second.item;
    if (shop->owns_item(id)) return equip(id);
    int64_t price = engine::get_int(item, "preco", 0, 0, MAX_PRICE);
    if (shop->coins < price) {
        // Filled in two passes, first the amount and then the name. With 120 coins and a price of
        // 500, the message says 380 are missing.
        std::string text = ShopText::fill("Faltam %s moedas para o %s.", UiTheme::thousands(price - shop->coins));
        _show_toast(ShopText::fill(text, engine::get_string(item, "nome", id, MAX_TEXT)), UiTheme::ERROR);
        _shake(it->second.card);
        return;
    }
    if (_confirm_id != id) {
        _confirm_id = id;
        _confirm_left = CONFIRM_TIME;
        // press_card is a toggle, so it is called only when this item is not being tried on yet;
        // otherwise asking to buy would take it off.
        if (_trying != id) press_card(id);
        _refresh();
        return;
    }
    _confirm_id.clear();
    _confirm_left = 0.0;
    // The count and the id have to be noted before buy() is called, because _on_account_changed
    // compares against them when the reply arrives.
    _owned_before = shop->owned.size();
    _buying = id;
    shop->buy(id);
    _refresh();
}

void ShopPanel::equip(const std::string& id) {
    Settings* settings = Settings::of(this);
    if (!settings) return;
    auto it = _cards.find(id);
    // Falls back to the catalog so that an item whose card is no longer on the page can still be
    // equipped.
    Json item = it != _cards.end() ? it->second.item : Catalog::item(id);
    std::string key = engine::get_string(item, "campo", "", MAX_TEXT);
    const Json* value = engine::find_member(item, "valor");
    if (key.empty() || !value) return;
    settings->look = Look::with(settings->look, key, *value);
    settings->save();
    // The item is now part of the saved look, so it stops being a trial. The look is stored before
    // the signals go out, and listeners get the new one.
    _trying.clear();
    try_on.emit(settings->look);
    cheer.emit();
    _refresh();
}

// --- motion -------------------------------------------------------------------------------

void ShopPanel::_shake(engine::Control* card) {
    // Offsets are measured from the position at the start. The vertical position is read afresh at
    // each step, so the shake does not undo a move made by the layout.
    float home = card->position().x;
    engine::Tween* tween = card->create_tween();
    if (!tween) return;
    for (float dx : SHAKE)
        tween->tween_method([card, home, dx](double) { card->set_position(glm::vec2(home + dx, card->position().y)); },
                            0.0, 1.0, SHAKE_STEP);
}

void ShopPanel::_pop(engine::Control* card) {
    center_pivot(card);
    engine::Tween* tween = card->create_tween();
    if (!tween) return;
    // The two tweens run one after the other: up to 1.06 in 0.12 s, then back to 1.0 in 0.4 s with
    // an elastic finish.
    tween->tween_method([card](double s) { card->set_scale(glm::vec2(float(s))); }, 1.0, BUY_POP, 0.12);
    tween->tween_method([card](double s) { card->set_scale(glm::vec2(float(s))); }, BUY_POP, 1.0, 0.4)
        .trans(engine::Tween::Trans::ELASTIC)
        .ease(engine::Tween::Ease::OUT);
}

void ShopPanel::_count_pill() {
    Shop* shop = _shop();
    if (!shop) return;
    if (shop->coins == _shown_coins) {
        _coins_label->set_text(UiTheme::thousands(_shown_coins));
        return;
    }
    int64_t from = _shown_coins, to = shop->coins;
    // The target is recorded before the animation starts, so another refresh with the same balance
    // does not start a second count.
    _shown_coins = to;
    engine::Tween* count = _coins_label->create_tween();
    engine::Tween* pulse = _coin_pill->create_tween();
    if (!count || !pulse) {
        _coins_label->set_text(UiTheme::thousands(to));
        return;
    }
    // The tween works in doubles, so each step is rounded to a whole number of coins before it is
    // shown.
    count->tween_method(
             [this](double v) { _coins_label->set_text(UiTheme::thousands(int64_t(std::llround(v)))); },
             double(from), double(to), COUNT_TIME)
        .trans(engine::Tween::Trans::CUBIC)
        .ease(engine::Tween::Ease::OUT);
    center_pivot(_coin_pill);
    pulse->tween_method([this](double s) { _coin_pill->set_scale(glm::vec2(float(s))); }, 1.0, PILL_PULSE, 0.1);
    pulse->tween_method([this](double s) { _coin_pill->set_scale(glm::vec2(float(s))); }, PILL_PULSE, 1.0, 0.25)
        .trans(engine::Tween::Trans::BACK);
}

void ShopPanel::_show_toast(const std::string& text, const engine::Color& color) {
    // There is one toast line: a new message replaces the current one, returns to full opacity and
    // starts the full time again.
    _toast->set_text(text);
    _toast->set_font_color(color.darkened(0.15f));
    _toast->set_modulate(engine::Color(1, 1, 1, 1));
    _toast_left = TOAST_TIME;
}

// --- showing and ticking ------------------------------------------------------------------

void ShopPanel::focus() {
    // Trial, confirmation and earn view are cleared before the refresh below, so the cards come
    // back without a leftover border or "Confirmar?".
    _trying.clear();
    _confirm_id.clear();
    _confirm_left = 0.0;
    _earn_shown = false;
    _update_blocks();
    Shop* shop = _shop();
    if (shop && shop->items.empty()) _set_status(std::string(OPENING), false);
    if (shop) shop->refresh();
    _refresh();
    // Sends out the saved look, so that whoever displays it drops anything left from an earlier
    // trial.
    if (Settings* settings = Settings::of(this)) try_on.emit(settings->look);
    // Focus is taken in a deferred call, and the bonus button's state is checked at that later
    // moment and not now.
    if (tree())
        tree()->call_deferred(this, [this] {
            if (_bonus->visible() && !_bonus->disabled()) _bonus->grab_focus();
        });
}

void ShopPanel::process(double delta) {
    // While the page is hidden the clocks stand still, so neither a pending confirmation nor a
    // toast runs out unseen.
    if (!is_visible_in_tree()) return;
    _clock += delta;
    // Countdown texts are refreshed about once a second, as they show nothing finer than seconds.
    if (_clock >= 1.0) {
        _clock = 0.0;
        _update_timers();
    }
    if (!_confirm_id.empty()) {
        _confirm_left -= delta;
        // An unanswered confirmation lapses, and the refresh puts the price back on the button.
        if (_confirm_left <= 0.0) {
            _confirm_left = 0.0;
            _confirm_id.clear();
            _refresh();
        }
    }
    if (_toast_left > 0.0) {
        _toast_left = std::max(0.0, _toast_left - delta);
        // Dividing by TOAST_FADE and clamping keeps the toast fully opaque until that much time is
        // left, after which it fades evenly: with half of it left the alpha is 0.5.
        _toast->set_modulate(engine::Color(1, 1, 1, float(std::clamp(_toast_left / TOAST_FADE, 0.0, 1.0))));
    }
}

}  // namespace tarku
