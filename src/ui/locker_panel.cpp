/*
 * Builds the wardrobe screen and edits one JSON look, `_look`, with a tab and controls for each
 * category. A click or typed number goes through apply_change(), which replaces the look, saves
 * and announces it, then redraws. Redrawing runs closures in `_refreshers`, which the builders
 * register beside the controls they update, so no control keeps its own copy of the choice.
 * Ownership and sale data come from the Shop, and the saved look from Settings; either may be
 * absent. The constructor builds the controls, but ready() must run before they show the stored
 * look and follow shop signals.
 */
#include "src/ui/locker_panel.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "engine/core/rng.hpp"
#include "engine/io/json_util.hpp"
#include "engine/resource/image.hpp"
#include "engine/resource/texture.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/grid_container.hpp"
#include "engine/ui/h_separator.hpp"
#include "engine/ui/hbox_container.hpp"
#include "engine/ui/hflow_container.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/scroll_container.hpp"
#include "src/player/look.hpp"
#include "src/settings/settings.hpp"
#include "src/shop/catalog.hpp"
#include "src/shop/client/shop.hpp"
#include "src/shop/pass_catalog.hpp"
#include "src/ui/ui_theme.hpp"

namespace tarku {

namespace {

using Json = nlohmann::ordered_json;

// The extra 6 is 3 units on each side, matching the content margin of the swatch's style box and
// leaving a band where the 3-wide selection ring fits around the disc.
constexpr int SWATCH_BUTTON = LockerPanel::SWATCH_SIZE + 6;
constexpr float SWATCH_RIM = 3.0f;
constexpr float RING_WIDTH = 3.0f;
constexpr float HOVER_RING_ALPHA = 0.25f;
constexpr int TAG_FONT = 9;
constexpr float TAB_HEIGHT = 64.0f;
// Taken off CONTENT_HEIGHT for the scroll area, leaving room for the category's heading row above
// it.
constexpr float SCROLL_LESS = 56.0f;
constexpr int TAB_FONT = 24;
constexpr engine::Color NOTE_FILL = engine::Color::from_rgb24(0xfff4cc);
constexpr std::string_view PHRASE_NOTE = "Com frase, a camisa é sempre branca e lisa.";

// Clamps before scaling, so an out-of-range channel can't wrap round in a byte: 1.2 gives 255 and
// 0.5 gives 128. The alpha argument multiplies the colour's own alpha.
glm::u8vec4 to_bytes(const engine::Color& c, float alpha) {
    auto byte = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return glm::u8vec4(byte(c.r), byte(c.g), byte(c.b), byte(c.a * alpha));
}

// A disc of the colour with an ink rim and a soft edge; the team colour disc
// is split along the diagonal, blue on the upper left and red on the lower right.
std::shared_ptr<engine::Texture> swatch_disc(int value, std::span<const uint32_t> palette) {
    const int size = LockerPanel::SWATCH_SIZE;
    auto image = std::make_shared<engine::Image>(size, size);
    // Pixel indices run from 0 to size - 1, so the middle is half of that last index. A size of 4
    // gives 1.5, between pixels 1 and 2.
    const float c = (float(size) - 1.0f) * 0.5f;
    const float radius = float(size) * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float d = std::hypot(float(x) - c, float(y) - c);
            engine::Color colour;
            // The rim is tested first, so it also covers the split disc. TEAM_COLOR is handled
            // before the palette lookup because it isn't used as an index; any other value must be
            // a valid palette index.
            if (d > radius - SWATCH_RIM)
                colour = UiTheme::INK;
            else if (value == Look::TEAM_COLOR)
                colour = float(x + y) < 2.0f * c ? LockerPanel::TEAM_SWATCH_BLUE : LockerPanel::TEAM_SWATCH_RED;
            else
                colour = engine::Color::from_rgb24(palette[size_t(value)]);
            // Opacity falls from 1 to 0 over the last unit before the radius. With radius 10, a
            // pixel at distance 9.5 gets alpha 0.5, and one at 10 or beyond is transparent.
            image->set_pixel(x, y, to_bytes(colour, std::clamp(radius - d, 0.0f, 1.0f)));
        }
    }
    return engine::Texture::create(image);
}

// Falls back to the raw id when the key has no such option, so the lock note still has a name to
// show.
std::string option_label(std::string_view key, std::string_view id) {
    for (const Look::Option& o : Look::options(key))
        if (o.id == id) return std::string(o.label);
    return std::string(id);
}

// A small pill over the chip's top-right corner: 9-point bold ink text on
// a coloured background with an ink hairline.
engine::PanelContainer* make_tag(engine::Control* chip) {
    auto* tag = chip->make_child<engine::PanelContainer>("Tag");
    // The pill lies over the chip, so it must ignore the mouse or it would take clicks meant for
    // the button below.
    tag->set_mouse_filter(engine::Control::MouseFilter::IGNORE);
    auto* label = tag->make_child<engine::Label>("Text");
    label->set_font_size(TAG_FONT);
    label->set_weight(700);
    label->set_font_color(UiTheme::INK);
    // Both sides are anchored to one point, 6 units past the chip's right edge, so the pill has no
    // fixed width. It takes its width from the text and grows leftwards, which keeps the right end
    // in place when "SEU" becomes "PREMIUM".
    tag->set_anchor(engine::Control::SIDE_LEFT, 1.0f);
    tag->set_anchor(engine::Control::SIDE_RIGHT, 1.0f);
    tag->set_offset(engine::Control::SIDE_LEFT, 6.0f);
    tag->set_offset(engine::Control::SIDE_RIGHT, 6.0f);
    tag->set_offset(engine::Control::SIDE_TOP, -8.0f);
    tag->set_offset(engine::Control::SIDE_BOTTOM, -8.0f);
    tag->set_grow_horizontal(engine::Control::GrowDirection::BEGIN);
    return tag;
}

// Runs on every refresh of a tagged chip and replaces the earlier override with a new style. The
// unchecked cast relies on the "Text" label that make_tag() creates, so the name and type must
// stay in step.
void set_tag(engine::PanelContainer* tag, std::string_view text, const engine::Color& colour) {
    auto style = UiTheme::box(colour, 8.0f);
    style->border_color = UiTheme::INK;
    style->set_border_width_all(1.0f);
    style->content_margin = glm::vec4(5.0f, 1.0f, 5.0f, 1.0f);
    tag->add_theme_stylebox_override("panel", style);
    static_cast<engine::Label*>(tag->get_node("Text"))->set_text(std::string(text));
}

}  // namespace

LockerPanel::LockerPanel() : engine::VBoxContainer("LockerPanel") {
    _look = Look::defaults();
    _build();
}

LockerPanel::~LockerPanel() = default;

Shop* LockerPanel::_shop() const { return Shop::of(this); }
Settings* LockerPanel::_settings() const { return Settings::of(this); }

// Without a shop there is no account to ask, so only items that aren't premium count as owned.
bool LockerPanel::_owns(std::string_view key, const Json& value) const {
    Shop* shop = _shop();
    return shop ? shop->owns(key, value) : !Look::is_premium(key, value);
}

// The flag keeps a second call from connecting the signals twice, which would run each refresh
// twice. It is set only when a shop is found, so without one a later call tries again and reloads
// the saved look.
void LockerPanel::ready() {
    if (_connected) return;
    Shop* shop = _shop();
    if (shop) {
        _connected = true;
        shop->account_changed.connect(this, [this] { refresh(); });
        shop->shop_changed.connect(this, [this] { refresh(); });
    }
    if (Settings* settings = _settings()) _look = Look::sanitize(settings->look);
    refresh();
}

// --- building ---------------------------------------------------------------------

void LockerPanel::_build() {
    add_theme_constant_override("separation", 10);
    auto* title_row = make_child<engine::HBoxContainer>("TitleRow");
    auto* title = title_row->make_child<engine::Label>("Title", "Vestiário");
    title->set_theme_type_variation("HeaderLabel");
    title->set_size_flags_horizontal(SIZE_EXPAND_FILL);
    _pill = title_row->make_child<engine::PanelContainer>("Pill");
    _pill->set_size_flags_vertical(SIZE_SHRINK_CENTER);
    _pill_label = _pill->make_child<engine::Label>("Text");
    _pill_label->set_weight(700);
    _pill_label->set_font_size(16);

    // The tab grid and the category view take turns in the same place: the grid shows first, and
    // open_category() and close_category() swap them.
    _tabs = make_child<engine::GridContainer>("Tabs", 2);
    _tabs->set_custom_minimum_size(glm::vec2(0.0f, CONTENT_HEIGHT));
    _tabs->add_theme_constant_override("h_separation", 10);
    _tabs->add_theme_constant_override("v_separation", 10);
    for (size_t i = 0; i < Look::TABS.size(); ++i) {
        auto* b = _tabs->make_child<engine::Button>("Tab_" + std::to_string(i), std::string(Look::TABS[i].title));
        b->set_theme_type_variation("GhostButton");
        b->set_font_size(TAB_FONT);
        b->set_custom_minimum_size(glm::vec2(0.0f, TAB_HEIGHT));
        b->set_size_flags_horizontal(SIZE_EXPAND_FILL);
        b->pressed.connect(this, [this, i] { open_category(int(i)); });
        _tab_buttons.push_back(b);
    }

    _category = make_child<engine::VBoxContainer>("Category");
    _category->hide();
    auto* head = _category->make_child<engine::HBoxContainer>("Head");
    _category_back = head->make_child<engine::Button>("Close", "‹");
    _category_back->set_theme_type_variation("GhostButton");
    _category_back->pressed.connect(this, [this] { close_category(); });
    _category_title = head->make_child<engine::Label>("Title");
    _category_title->set_theme_type_variation("HeaderLabel");
    _category_title->set_size_flags_vertical(SIZE_SHRINK_CENTER);
    _scroll = _category->make_child<engine::ScrollContainer>("Scroll");
    _scroll->set_horizontal_scroll_mode(engine::ScrollContainer::ScrollMode::DISABLED);
    // With no horizontal scrolling, the chips and swatches have to wrap within the panel's width,
    // which is why their rows are flow containers.
    _scroll->set_custom_minimum_size(glm::vec2(0.0f, CONTENT_HEIGHT - SCROLL_LESS));
    _scroll->set_size_flags_vertical(SIZE_EXPAND_FILL);
    auto* all_fields = _scroll->make_child<engine::VBoxContainer>("Fields");
    all_fields->set_size_flags_horizontal(SIZE_EXPAND_FILL);
    // The fields of all tabs are built once and stay hidden until chosen. Their refreshers run
    // even while hidden, so a category is already up to date when it opens. `_tab_fields` and
    // `_tab_buttons` share the index order of Look::TABS.
    for (size_t i = 0; i < Look::TABS.size(); ++i) {
        auto* fields = all_fields->make_child<engine::VBoxContainer>("Tab_" + std::to_string(i));
        fields->add_theme_constant_override("separation", 12);
        fields->hide();
        for (const Look::Field& f : Look::TABS[i].fields) _add_field(fields, f.key, f.title);
        _tab_fields.push_back(fields);
    }

    _note = make_child<engine::PanelContainer>("LockNote");
    _note->add_theme_stylebox_override("panel", UiTheme::box(NOTE_FILL, 12.0f, UiTheme::SUN));
    _note->hide();
    auto* note_row = _note->make_child<engine::HBoxContainer>("Row");
    _note_text = note_row->make_child<engine::Label>("Text");
    _note_text->set_autowrap(engine::Label::Wrap::WORD);
    _note_text->set_size_flags_horizontal(SIZE_EXPAND_FILL);
    _note_text->set_size_flags_vertical(SIZE_SHRINK_CENTER);
    _note_text->set_font_size(17);
    _note_button = note_row->make_child<engine::Button>("Go");
    _note_button->set_size_flags_vertical(SIZE_SHRINK_CENTER);
    _note_button->set_font_size(18);
    // One button serves both destinations. The flag is read at the click, so it follows whichever
    // note _show_lock_note() wrote last.
    _note_button->pressed.connect(this, [this] { _note_to_pass ? open_pass.emit() : open_shop.emit(); });

    make_child<engine::HSeparator>("Separator");
    auto* buttons = make_child<engine::HBoxContainer>("Buttons");
    auto* back_button = buttons->make_child<engine::Button>("Back", "Voltar");
    back_button->set_theme_type_variation("GhostButton");
    back_button->pressed.connect(this, [this] { _on_back(); });
    auto* random_button = buttons->make_child<engine::Button>("Random", "Sortear");
    random_button->set_theme_type_variation("BlueButton");
    random_button->set_size_flags_horizontal(SIZE_EXPAND_FILL);
    random_button->pressed.connect(this, [this] { randomize(); });
    auto* reset_button = buttons->make_child<engine::Button>("Reset", "Padrão");
    reset_button->set_theme_type_variation("GhostButton");
    reset_button->pressed.connect(this, [this] { reset(); });
}

// Picks the control by key: the number row for NUMBER fields, swatches for keys listed in
// PALETTE_OF, and chips for the rest. The shirt colour field also gets the phrase warning placed
// above it.
void LockerPanel::_add_field(engine::Control* into, std::string_view key, std::string_view title) {
    if (key == "topColor") {
        _phrase_note = into->make_child<engine::Label>("PhraseNote", std::string(PHRASE_NOTE));
        _phrase_note->set_autowrap(engine::Label::Wrap::WORD);
        _phrase_note->set_font_color(UiTheme::ERROR);
        _phrase_note->set_font_size(16);
        // The note shows only while the look has a phrase, so it comes and goes as other fields
        // change.
        _refreshers.push_back({[this] { _phrase_note->set_visible(Look::has_phrase(_look)); }});
    }
    auto* field = into->make_child<engine::VBoxContainer>("Field_" + std::string(key));
    std::string heading(title);
    if (Look::kind_of(key) == Look::Kind::NUMBER) heading += " (0 = sem)";
    auto* label = field->make_child<engine::Label>("Title", heading);
    label->set_theme_type_variation("MutedLabel");
    label->set_uppercase(true);
    label->set_weight(600);
    if (Look::kind_of(key) == Look::Kind::NUMBER) {
        _add_number(field);
        return;
    }
    for (const Look::PaletteOf& link : Look::PALETTE_OF) {
        if (link.key == key) {
            _add_swatches(field, key, link.palette);
            return;
        }
    }
    _add_chips(field, key);
}

void LockerPanel::_add_chips(engine::Control* into, std::string_view key_view) {
    auto* row = into->make_child<engine::HFlowContainer>("Chips");
    row->add_theme_constant_override("h_separation", 8);
    row->add_theme_constant_override("v_separation", 10);
    // The closures below outlive this call, so they capture owned strings rather than the views
    // passed in.
    std::string key(key_view);
    for (const Look::Option& option : Look::options(key)) {
        std::string id(option.id);
        auto* chip = row->make_child<engine::Button>("Chip_" + id, std::string(option.label));
        chip->set_font_size(CHIP_FONT);
        // Chips go through _pick_chip() because an option may not be owned; swatches and the
        // number go straight to apply_change().
        chip->pressed.connect(this, [this, key, id] { _pick_chip(key, id); });
        // Free options get no tag, and the null pointer later tells the refresher to stop before
        // the ownership and sale checks.
        engine::PanelContainer* tag = option.flag != Look::Flag::FREE ? make_tag(chip) : nullptr;
        _refreshers.push_back({[this, chip, tag, key, id] {
            Json value = id;
            bool selected = _look.value(key, Json()) == value;
            chip->set_theme_type_variation(selected ? "Button" : "GhostButton");
            // Disabled means the rest of the look rules this option out. An option that is merely
            // not owned stays clickable, so that a click can explain how to get it.
            chip->set_disabled(Look::is_locked(_look, key, value));
            // Full opacity is restored first, since the fade at the end is only ever applied;
            // without this, a chip bought or selected later would stay faded.
            chip->set_modulate(engine::Color(1, 1, 1, 1));
            if (!tag) return;
            bool owned = _owns(key, value);
            Shop* shop = _shop();
            Json sale = shop ? shop->on_sale(key, value) : Json::object();
            // The order of the tests sets the priority: owned hides everything else, and a pass
            // item reads "PASSE" even if the shop also lists it. "PREMIUM" is left for items that
            // can't be had right now.
            if (owned)
                set_tag(tag, "SEU", OWNED_TAG);
            else if (Look::is_pass_only(key, value))
                set_tag(tag, "PASSE", PASS_TAG);
            else if (sale.is_object() && !sale.empty())
                set_tag(tag, "NA LOJA", UiTheme::SUN);
            else
                set_tag(tag, "PREMIUM", CORAL);
            // The selected chip keeps full opacity even when it isn't owned, so the current choice
            // stays readable.
            if (!owned && !selected) chip->set_modulate(engine::Color(1, 1, 1, UNOWNED_FADE));
        }});
    }
}

void LockerPanel::_add_swatches(engine::Control* into, std::string_view key_view, std::string_view palette_name) {
    auto* row = into->make_child<engine::HFlowContainer>("Swatches");
    row->add_theme_constant_override("h_separation", 4);
    row->add_theme_constant_override("v_separation", 4);
    std::string key(key_view);
    // The colours come from the key; the palette name only decides whether this is cloth, which
    // adds the team colour and named tooltips.
    std::span<const uint32_t> palette = Look::palette(key);
    bool cloth = palette_name == "cloth";
    std::vector<int> values;
    // The team colour goes first, ahead of the palette entries, whose values are their indices.
    if (cloth) values.push_back(Look::TEAM_COLOR);
    for (size_t i = 0; i < palette.size(); ++i) values.push_back(int(i));
    // One empty style is shared by all states of all swatches, so the button draws no background
    // and its size doesn't shift between states. The margin of 3 keeps the disc clear of the ring.
    auto flat = engine::StyleBoxFlat::create();
    flat->draw_center = false;
    flat->set_content_margin_all(3.0f);
    for (int value : values) {
        auto* swatch = row->make_child<engine::Button>("Swatch_" + std::to_string(value));
        swatch->set_custom_minimum_size(glm::vec2(float(SWATCH_BUTTON)));
        for (std::string_view s : {"normal", "hover", "pressed", "hover_pressed", "disabled", "focus"})
            swatch->add_theme_stylebox_override(s, flat);
        swatch->set_icon(swatch_disc(value, palette));
        if (value == Look::TEAM_COLOR)
            swatch->set_tooltip_text("Do time");
        else if (cloth)
            swatch->set_tooltip_text(std::string(Look::CLOTH_NAMES[size_t(value)]));
        else
            swatch->set_tooltip_text("Cor " + std::to_string(value + 1));
        swatch->pressed.connect(this, [this, key, value] { apply_change(key, Json(value)); });
        // Selection is read from the look at draw time, with a missing key counting as 0. The
        // selected swatch gets a solid ring, a hovered one a faint ring, and the others none.
        swatch->draw.connect(this, [this, swatch, key, value](engine::DrawList& list) {
            bool selected = engine::get_int(_look, key, 0) == value;
            if (!selected && !swatch->is_hovered()) return;
            engine::Color ring = selected ? UiTheme::INK : UiTheme::INK.with_alpha(HOVER_RING_ALPHA);
            glm::vec2 centre = swatch->size() * 0.5f;
            // An arc's stroke is centred on its radius, so half the width is taken off to keep the
            // outer edge within the button. For a half-size of 20 and a width of 3, the radius is
            // 18.5 and the ring covers 17 to 20.
            float r = float(SWATCH_BUTTON) * 0.5f - RING_WIDTH * 0.5f;
            list.arc(centre, r, 0.0f, 2.0f * std::numbers::pi_v<float>, 32, ring, RING_WIDTH);
        });
        _refreshers.push_back({[this, swatch, key, value] {
            bool selected = engine::get_int(_look, key, 0) == value;
            bool locked = Look::is_locked(_look, key, Json(value));
            swatch->set_disabled(locked);
            // A locked colour fades unless it is the current one, which stays at full strength
            // though its button is disabled.
            swatch->set_modulate(engine::Color(1, 1, 1, locked && !selected ? DISABLED_FADE : 1.0f));
        }});
    }
}

void LockerPanel::_add_number(engine::Control* into) {
    auto* row = into->make_child<engine::HBoxContainer>("NumberRow");
    _minus = row->make_child<engine::Button>("Minus", "−");
    _minus->set_theme_type_variation("GhostButton");
    _number_box = row->make_child<engine::LineEdit>("Number");
    // Two characters at most also keeps the typed value small enough for std::stoi.
    _number_box->set_max_length(2);
    _number_box->set_custom_minimum_size(glm::vec2(72.0f, 0.0f));
    _plus = row->make_child<engine::Button>("Plus", "+");
    _plus->set_theme_type_variation("GhostButton");
    // The count of valid numbers, 0 included. Adding it before the remainder keeps the minus step
    // from going negative: 0 becomes NUMBER_MAX, and plus takes NUMBER_MAX back to 0.
    const int wrap = Look::NUMBER_MAX + 1;
    _minus->pressed.connect(this, [this, wrap] {
        int n = int(engine::get_int(_look, "number", 0));
        apply_change("number", Json((n - 1 + wrap) % wrap));
    });
    _plus->pressed.connect(this, [this, wrap] {
        int n = int(engine::get_int(_look, "number", 0));
        apply_change("number", Json((n + 1) % wrap));
    });
    _number_box->text_changed.connect(this, [this](const std::string& text) { _on_number_typed(text); });
    // Leaving the box writes the stored number back, so a box left empty or holding "07" ends up
    // showing the real value.
    _number_box->focus_exited.connect(
        this, [this] { _number_box->set_text(std::to_string(engine::get_int(_look, "number", 0))); });
    // Skipped while the box has focus, because each keystroke triggers a refresh and rewriting the
    // text would disturb the typing.
    _refreshers.push_back({[this] {
        if (!_number_box->has_focus()) _number_box->set_text(std::to_string(engine::get_int(_look, "number", 0)));
    }});
}

// Drops everything but digits, so "1a" becomes "1". An empty result changes nothing: the player
// may be about to type a new number, and std::stoi throws on an empty string.
void LockerPanel::_on_number_typed(const std::string& text) {
    std::string digits;
    for (char ch : text)
        if (ch >= '0' && ch <= '9') digits += ch;
    if (digits != text) _number_box->set_text(digits);  // the caret goes to the end
    if (digits.empty()) return;
    apply_change("number", Json(std::stoi(digits)));
}

// --- actions ----------------------------------------------------------------------

void LockerPanel::focus() {
    // Rereads the saved look each time the panel is entered, since ready() does nothing more once
    // it has connected to a shop.
    if (Settings* settings = _settings()) _look = Look::sanitize(settings->look);
    _note->hide();
    refresh();
    // Returns to the tab grid and gives a tab button keyboard focus, even if no category was open.
    close_category();
    if (Shop* shop = _shop()) shop->refresh();
}

// Goes back one level at a time: an open category closes first, and only from the tab grid does
// the panel ask to be left.
void LockerPanel::_on_back() {
    if (_open_tab >= 0)
        close_category();
    else
        back.emit();
}

// Every control is redrawn after any change, because one choice can lock or unlock options in
// other fields.
void LockerPanel::refresh() {
    for (const FieldRefresh& r : _refreshers) r.run();
    _recount_pill();
}

// Ignores a value that is already set or locked by the rest of the look, so neither causes a save
// or a signal. It doesn't check ownership, which the caller must do first. The commit comes before
// the refresh, so the controls show the look as sanitized.
void LockerPanel::apply_change(std::string_view key, const Json& value) {
    if (_look.value(std::string(key), Json()) == value || Look::is_locked(_look, key, value)) return;
    _look = Look::with(_look, key, value);
    _commit();
    refresh();
    // Taking the outfit off, with "nenhuma", is no reason to cheer; putting one on or picking a
    // celebration is.
    bool outfit = key == "outfit" && value != "nenhuma";
    if (outfit || key == "celebration") cheer.emit();
}

// Cleans the look before it is stored or sent out. Without Settings nothing is saved, but
// listeners still get the change. The pill is recounted here because randomize() and reset()
// refresh before they commit.
void LockerPanel::_commit() {
    _look = Look::sanitize(_look);
    if (Settings* settings = _settings()) {
        settings->look = _look;
        settings->save();
    }
    changed.emit(_look);
    _recount_pill();
}

// An owned option clears any earlier note and is applied. One that isn't owned leaves the look
// alone and only brings up the note saying where to get it.
void LockerPanel::_pick_chip(std::string_view key, std::string_view id) {
    Json value = std::string(id);
    if (_owns(key, value)) {
        _note->hide();
        apply_change(key, value);
        return;
    }
    _show_lock_note(key, id);
    refresh();
}

// Searches the reward tracks of the season that contains `now` and returns the first match. Level
// 7 on the free track gives " (nível 7 da trilha grátis)", with a leading space so it can follow a
// name. An empty string means this season doesn't offer the item.
std::string LockerPanel::pass_level_text(std::string_view key, std::string_view id, int64_t now) {
    int64_t season = PassCatalog::season_of(now);
    std::string item = Catalog::id_of(key, Json(std::string(id)));
    for (std::string_view track : PassCatalog::TRACKS) {
        for (const Json& reward : PassCatalog::track(season, track)) {
            if (engine::get_string(reward, "item", "", Shop::MAX_ID) != item) continue;
            std::string word = track == PassCatalog::FREE ? "grátis" : "premium";
            return " (nível " + std::to_string(engine::get_int(reward, "nivel", 0)) + " da trilha " + word + ")";
        }
    }
    return "";
}

void LockerPanel::_show_lock_note(std::string_view key, std::string_view id) {
    std::string name = option_label(key, id);
    Json value = std::string(id);
    if (Look::is_pass_only(key, value)) {
        std::string level = pass_level_text(key, id, Shop::now());
        _note_to_pass = true;
        _note_text->set_text(name + " é exclusivo do Passe de Batalha" + level + ".");
        _note_button->set_text("Ver no Passe");
        // An empty level text means the item isn't in the current pass, so the button would lead
        // to a page without it and stays hidden.
        _note_button->set_visible(!level.empty());
    } else {
        _note_to_pass = false;
        _note_button->set_text("Ver na Loja");
        Shop* shop = _shop();
        Json sale = shop ? shop->on_sale(key, value) : Json::object();
        if (sale.is_object() && !sale.empty()) {
            std::string item = Catalog::id_of(key, value);
            // The sale's own price wins, and the catalogue price stands in when the sale record
            // has none.
            int64_t price = engine::get_int(sale, "preco", Catalog::price_of(item), 0, 1000000000);
            _note_text->set_text(name + " está na Loja desta semana por " + UiTheme::thousands(price) + " moedas!");
            _note_button->show();
        } else {
            _note_text->set_text(name + " é premium. Fica à venda na Loja em alguma semana.");
            _note_button->hide();
        }
    }
    _note->show();
}

void LockerPanel::randomize() {
    // The shirt number is set aside here and put back after the draw, so shuffling changes the
    // clothes but not the number.
    Json number = _look.value("number", Json(0));
    Json drawn = Look::random(-1);
    engine::Rng rng = engine::Rng::from_entropy();
    // The draw ignores ownership, so each item the player lacks is swapped for a random free
    // option of the same key. Keys without free options keep what was drawn.
    for (auto& [key, value] : drawn.items()) {
        if (_owns(key, value)) continue;
        std::vector<std::string_view> free;
        for (const Look::Option& o : Look::options(key))
            if (o.flag == Look::Flag::FREE) free.push_back(o.id);
        if (free.empty()) continue;
        // The upper bound is the last index: three free options draw from 0 to 2.
        value = std::string(free[size_t(rng.randi_range(0, int64_t(free.size()) - 1))]);
    }
    _look = Look::sanitize(drawn);
    _look["number"] = number;
    refresh();
    _commit();
    cheer.emit();
}

// Replaces the whole look, the shirt number included, and unlike randomize() sends no cheer.
void LockerPanel::reset() {
    _look = Look::defaults();
    refresh();
    _commit();
}

void LockerPanel::open_category(int tab) {
    // An index outside the built tabs is ignored, leaving the current view as it is.
    if (tab < 0 || tab >= int(_tab_fields.size())) return;
    _open_tab = tab;
    _tabs->hide();
    for (size_t i = 0; i < _tab_fields.size(); ++i) _tab_fields[i]->set_visible(int(i) == tab);
    _category_title->set_text(std::string(Look::TABS[size_t(tab)].title));
    _category->show();
    // All categories share one scroll container, so without this a new one would open at the
    // position where the last was left.
    _scroll->set_scroll_vertical(0.0f);
    _category_back->grab_focus();
}

void LockerPanel::close_category() {
    // The tab is remembered before it is cleared, so focus returns to the button that opened it:
    // closing tab 2 focuses button 2. With nothing open it falls to the first button.
    int was = _open_tab;
    _open_tab = -1;
    _category->hide();
    _tabs->show();
    _tab_buttons[size_t(was >= 0 ? was : 0)]->grab_focus();
}

// --- the premium pill ---------------------------------------------------------------

int LockerPanel::premium_count(const Json& look) {
    // Counts premium items in the look whether or not the player owns them; a look that isn't an
    // object counts as 0.
    int n = 0;
    if (!look.is_object()) return 0;
    for (const auto& [key, value] : look.items())
        if (Look::is_premium(key, value)) ++n;
    return n;
}

// Gives "Tudo grátis" for 0, "1 item premium" for 1 and "3 itens premium" for 3, with yellow
// behind any count above 0.
void LockerPanel::_recount_pill() {
    int n = premium_count(_look);
    if (n == 0)
        _pill_label->set_text("Tudo grátis");
    else
        _pill_label->set_text(std::to_string(n) + (n == 1 ? " item premium" : " itens premium"));
    auto style = UiTheme::box(n > 0 ? PILL_YELLOW : UiTheme::GHOST, 14.0f);
    style->content_margin = glm::vec4(12.0f, 4.0f, 12.0f, 4.0f);
    _pill->add_theme_stylebox_override("panel", style);
}

// --- lookups for the tests ------------------------------------------------------------

engine::Button* LockerPanel::chip(std::string_view key, std::string_view id) const {
    // The path and the "Field_" and "Chip_" prefixes must match the names given while building. A
    // missing field or chip gives null, and hidden categories are searched too since they stay in
    // the tree.
    Node* n = get_node("Category/Scroll/Fields");
    if (!n) return nullptr;
    Node* field = n->find_child("Field_" + std::string(key), true);
    if (!field) return nullptr;
    return dynamic_cast<engine::Button*>(field->find_child("Chip_" + std::string(id), true));
}

// The value is the palette index or TEAM_COLOR, written into the name just as _add_swatches()
// does.
engine::Button* LockerPanel::swatch(std::string_view key, int value) const {
    Node* n = get_node("Category/Scroll/Fields");
    if (!n) return nullptr;
    Node* field = n->find_child("Field_" + std::string(key), true);
    if (!field) return nullptr;
    return dynamic_cast<engine::Button*>(field->find_child("Swatch_" + std::to_string(value), true));
}

engine::Button* LockerPanel::tab_button(int tab) const {
    return tab >= 0 && tab < int(_tab_buttons.size()) ? _tab_buttons[size_t(tab)] : nullptr;
}

// A chip for a free option has no tag, so it gives an empty string, as a null chip does.
std::string LockerPanel::tag_of(const engine::Button* chip) {
    if (!chip) return "";
    auto* label = dynamic_cast<engine::Label*>(chip->get_node("Tag/Text"));
    return label ? label->text() : "";
}

}  // namespace tarku
