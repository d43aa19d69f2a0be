/*
 * Builds the menu as one tree of widgets and moves the player between its pages. Pages are
 * registered hidden under a key; _show_page makes one visible, sets the column's width, the
 * preview and the focus, and starts the fade that process finishes. Pages and panels report
 * through signals wired up here, which lead to another page or to a call on Net, whose own signals
 * bring the menu back with a reason. The services looked up from the tree may be absent, so their
 * pointers are tested before use. Nothing is built for a dedicated server.
 */
#include "src/ui/main_menu.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/app/app.hpp"
#include "engine/core/command_line.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas_layer.hpp"
#include "engine/ui/h_separator.hpp"
#include "engine/ui/hbox_container.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/texture_rect.hpp"
#include "engine/ui/vbox_container.hpp"
#include "src/game/king/king_mode.hpp"
#include "src/net/net.hpp"
#include "src/net/room_browser.hpp"
#include "src/net/update_manifest.hpp"
#include "src/net/updater.hpp"
#include "src/settings/settings.hpp"
#include "src/shop/client/passe.hpp"
#include "src/shop/client/shop.hpp"
#include "src/ui/chaos_panel.hpp"
#include "src/ui/column_fit.hpp"
#include "src/ui/locker_panel.hpp"
#include "src/ui/locker_preview.hpp"
#include "src/ui/menu_background.hpp"
#include "src/ui/menu_connecting_page.hpp"
#include "src/ui/menu_cpu_page.hpp"
#include "src/ui/menu_custom_page.hpp"
#include "src/ui/menu_icon.hpp"
#include "src/ui/menu_online_page.hpp"
#include "src/ui/menu_page.hpp"
#include "src/ui/menu_password_page.hpp"
#include "src/ui/pass_panel.hpp"
#include "src/ui/settings_panel.hpp"
#include "src/ui/shop_panel.hpp"
#include "src/ui/ui_theme.hpp"

namespace tarku {

namespace {

using engine::Control;

constexpr engine::Color FADE_COLOR(0.05f, 0.08f, 0.2f);
constexpr engine::Color WHITE(1.0f, 1.0f, 1.0f);
constexpr int TAGLINE_OUTLINE = 8;
constexpr int HINT_OUTLINE = 6;
constexpr int PASS_BUTTON_FONT = 17;
constexpr float EDGE_MARGIN = 16.0f;
constexpr float CAPTION_GAP = 2.0f;

// Strips blanks, tabs and line ends from both sides; text of nothing else gives an empty string.
// For "  Ana " the ends are 2 and 4, so three characters are copied.
std::string trimmed(std::string_view text) {
    size_t from = text.find_first_not_of(" \t\r\n");
    if (from == std::string_view::npos) return "";
    size_t to = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(from, to - from + 1));
}

// Fills in just the first %d and leaves a pattern without one as it is, so 7 in "Nível %d" gives
// "Nível 7".
std::string format_int(std::string_view pattern, int64_t value) {
    std::string out(pattern);
    size_t at = out.find("%d");
    if (at != std::string::npos) out.replace(at, 2, std::to_string(value));
    return out;
}

// White text over the moving picture: an outline keeps it readable anywhere.
void outlined(engine::Label* label, float alpha, const engine::Color& outline, int size) {
    label->add_theme_color_override("font_color", WHITE.with_alpha(alpha));
    label->add_theme_color_override("font_outline_color", outline);
    label->add_theme_constant_override("outline_size", size);
}

engine::Button* add_button(Control* parent, std::string text, std::string variant) {
    auto* button = parent->make_child<engine::Button>("", std::move(text));
    button->set_theme_type_variation(std::move(variant));
    button->set_focus_mode(Control::FocusMode::ALL);
    return button;
}

}  // namespace

MainMenu::MainMenu() : engine::Node("MainMenu"), update_url(Updater::UPDATE_URL) {}

MainMenu::~MainMenu() = default;

void MainMenu::ready() {
    // A dedicated room host has no screens; the session service runs it.
    if (engine::CommandLine::has("--server")) return;
    // Sets `_built`, which process and back_request test first; on a room host it stays false and
    // they leave the unbuilt widgets alone.
    _build();
}

bool MainMenu::_is_tall(std::string_view key) const {
    return std::find(TALL_PAGES.begin(), TALL_PAGES.end(), key) != TALL_PAGES.end();
}

engine::Control* MainMenu::page(std::string_view key) const {
    auto it = _pages.find(key);
    return it == _pages.end() ? nullptr : it->second;
}

void MainMenu::_build() {
    _built = true;
    Net* net = Net::of(this);
    engine::Input::get().set_mouse_captured(false);

    auto background = std::make_unique<MenuBackground>();
    if (background_seed) background->seed = background_seed;
    _background = add_child(std::move(background));

    _layer = make_child<engine::CanvasLayer>("MenuLayer", 1);
    _root = _layer->make_child<Control>("Root");
    _root->set_anchors_and_offsets_preset(Control::LayoutPreset::FULL_RECT);
    _root->set_theme(UiTheme::make());
    _root->set_mouse_filter(Control::MouseFilter::IGNORE);

    _browser = make_child<RoomBrowser>();

    // The pages have to exist before the lines below use `_online` and `_cpu`, and _show_page also
    // needs the browser made above.
    _build_frame(_root);

    _browser->changed.connect(this, [this] { _online->refresh_rooms(*_browser); });
    // Fills the list once by hand, as the signal reports later changes only.
    _online->refresh_rooms(*_browser);
    if (net) _cpu->load(*net);
    _show_page("home");

    // An error kept by Net from before this menu was built is shown now. It comes after
    // _show_page, which hides the error box, and is cleared so the next menu does not repeat it.
    if (net && !net->last_error.empty()) {
        show_error(net->last_error);
        net->last_error.clear();
    }
    _start_update_check();

    engine::App* app = engine::App::get();
    if (app && app->has_display()) {
        if (Shop* shop = Shop::of(this)) shop->refresh();
        if (Passe* passe = Passe::of(this)) passe->refresh(false);
    }
    if (net) {
        net->left.connect(this, [this](const std::string& reason) { _on_left(reason); });
        net->join_failed.connect(this, [this](const std::string& reason) { _on_join_failed(reason); });
    }
    engine::Input::get().back_requested.connect(this, [this] { back_request(); });
}

void MainMenu::_build_frame(Control* root) {
    auto* fade = root->make_child<engine::TextureRect>("Fade", MenuIcon::fade(FADE_COLOR.r, FADE_COLOR.g,
                                                                              FADE_COLOR.b, FADE_ALPHA));
    fade->set_anchor(Control::SIDE_BOTTOM, 1.0f);
    fade->set_offset(Control::SIDE_RIGHT, FADE_WIDTH);
    fade->set_expand(true);
    fade->set_stretch_mode(engine::TextureRect::Stretch::SCALE);
    fade->set_mouse_filter(Control::MouseFilter::IGNORE);

    _column = root->make_child<engine::VBoxContainer>("Column");
    _column->set_anchor(Control::SIDE_BOTTOM, 1.0f);
    _column->set_offset(Control::SIDE_LEFT, COLUMN_LEFT);
    _column->set_offset(Control::SIDE_TOP, COLUMN_MARGIN_Y);
    _column->set_offset(Control::SIDE_BOTTOM, -COLUMN_MARGIN_Y);
    _column->set_offset(Control::SIDE_RIGHT, COLUMN_LEFT + MENU_WIDTH);
    _column->set_alignment(engine::BoxContainer::Alignment::CENTER);
    _column->add_theme_constant_override("separation", COLUMN_SPACING);
    _column->set_mouse_filter(Control::MouseFilter::IGNORE);

    _build_banner(_column);
    _build_update_box(_column);

    _card = _column->make_child<engine::PanelContainer>("Card");
    auto* pages = _card->make_child<engine::VBoxContainer>("Pages");
    _build_pages(pages);

    _error_box = _column->make_child<engine::PanelContainer>("ErrorBox");
    auto error_style = UiTheme::box(UiTheme::ERROR, 12.0f);
    error_style->set_content_margin_all(12.0f);
    _error_box->add_theme_stylebox_override("panel", error_style);
    _error_label = _error_box->make_child<engine::Label>("ErrorText");
    _error_label->add_theme_color_override("font_color", WHITE);
    _error_label->set_autowrap(engine::Label::Wrap::WORD);
    _error_box->hide();

    _keys_hint = root->make_child<engine::Label>("KeysHint");
    _keys_hint->set_theme_type_variation("MutedLabel");
    outlined(_keys_hint, 0.85f, engine::Color(0.0f, 0.0f, 0.0f, 0.6f), HINT_OUTLINE);
    _keys_hint->set_horizontal_alignment(engine::Label::HorizontalAlignment::RIGHT);
    _keys_hint->set_anchors_and_offsets_preset(Control::LayoutPreset::BOTTOM_RIGHT);
    _keys_hint->set_grow_horizontal(Control::GrowDirection::BEGIN);
    _keys_hint->set_grow_vertical(Control::GrowDirection::BEGIN);
    _keys_hint->set_offset(Control::SIDE_RIGHT, -EDGE_MARGIN);
    // Left and right get the same offset, as do top and bottom, so the box starts without size
    // near the corner, 16 in and 12 up, and the label grows left and up from there to fit its
    // text.
    _keys_hint->set_offset(Control::SIDE_LEFT, -EDGE_MARGIN);
    _keys_hint->set_offset(Control::SIDE_BOTTOM, -EDGE_MARGIN * 0.75f);
    _keys_hint->set_offset(Control::SIDE_TOP, -EDGE_MARGIN * 0.75f);
    _keys_hint->set_mouse_filter(Control::MouseFilter::IGNORE);
    // Rebinding a key rewrites the hint; the call after it sets the first text, also when there
    // are no Settings.
    if (Settings* settings = Settings::of(this))
        settings->controls_changed.connect(this, [this] { _refresh_keys_hint(); });
    _refresh_keys_hint();

    _version = root->make_child<engine::Label>("Version", "v" + std::string(Net::VERSION_NAME));
    _version->set_theme_type_variation("MutedLabel");
    _version->add_theme_color_override("font_color", WHITE.with_alpha(0.7f));
    _version->set_anchors_and_offsets_preset(Control::LayoutPreset::BOTTOM_LEFT);
    _version->set_grow_vertical(Control::GrowDirection::BEGIN);
    _version->set_offset(Control::SIDE_LEFT, EDGE_MARGIN);
    _version->set_offset(Control::SIDE_RIGHT, EDGE_MARGIN);
    _version->set_offset(Control::SIDE_BOTTOM, -EDGE_MARGIN * 0.75f);
    _version->set_offset(Control::SIDE_TOP, -EDGE_MARGIN * 0.75f);
    _version->set_mouse_filter(Control::MouseFilter::IGNORE);

    // The preview lies outside the column; the dressing pages place it.
    _build_panels(pages, root);
    // Runs after the last page is registered, since a page added later would be missing from the
    // column fit.
    for (const auto& [key, page] : _pages) _fit.add_areas(page);
}

void MainMenu::_build_banner(engine::VBoxContainer* column) {
    // The banner row is as tall as the icon; the title's line box reaches past
    // it above and below, and the title may reach past the column on the
    // right, over the rally. Neither widens the card nor lengthens the column.
    _banner = column->make_child<Control>("Banner");
    _banner->set_custom_minimum_size(glm::vec2(0.0f, ICON_SIZE));
    _banner->set_mouse_filter(Control::MouseFilter::IGNORE);
    // The row sits in a plain control, not a container, so nothing lays it out: _place_banner_row
    // sets its box and scale by hand.
    _banner_row = _banner->make_child<engine::HBoxContainer>("Row");
    _banner_row->add_theme_constant_override("separation", 12);
    _banner_row->set_mouse_filter(Control::MouseFilter::IGNORE);
    // The holder keeps the row's place while the icon inside bounces.
    _icon_holder = _banner_row->make_child<Control>("IconHolder");
    _icon_holder->set_custom_minimum_size(glm::vec2(ICON_SIZE));
    _icon_holder->set_mouse_filter(Control::MouseFilter::IGNORE);
    // Centred on the row, its top is the banner's top: the bounce only ever lifts the icon above it.
    _icon_holder->set_size_flags_vertical(Control::SIZE_SHRINK_CENTER);
    auto* icon = _icon_holder->make_child<engine::TextureRect>("Icon", MenuIcon::icon());
    icon->set_expand(true);
    icon->set_stretch_mode(engine::TextureRect::Stretch::KEEP_ASPECT_CENTERED);
    icon->set_offset(Control::SIDE_RIGHT, ICON_SIZE);
    icon->set_offset(Control::SIDE_BOTTOM, ICON_SIZE);
    // The centre as pivot makes _animate_banner rock the icon in place instead of swinging it
    // round its corner.
    icon->set_pivot_offset(glm::vec2(ICON_SIZE * 0.5f));
    icon->set_mouse_filter(Control::MouseFilter::IGNORE);
    _icon = icon;
    _title = _banner_row->make_child<engine::Label>("Title", "TARKU");
    _title->set_theme_type_variation("TitleLabel");
    _title->set_size_flags_vertical(Control::SIZE_SHRINK_CENTER);

    _place_banner_row();

    _tagline = column->make_child<engine::Label>("Tagline", std::string(TAGLINE));
    outlined(_tagline, 0.9f, UiTheme::INK, TAGLINE_OUTLINE);
}

void MainMenu::_build_update_box(engine::VBoxContainer* column) {
    _update_box = column->make_child<engine::PanelContainer>("UpdateBox");
    auto style = UiTheme::box(UiTheme::SUN, 16.0f);
    style->set_content_margin_all(14.0f);
    _update_box->add_theme_stylebox_override("panel", style);
    auto* row = _update_box->make_child<engine::HBoxContainer>();
    row->add_theme_constant_override("separation", 10);
    _update_text = row->make_child<engine::Label>("UpdateText");
    _update_text->set_autowrap(engine::Label::Wrap::WORD);
    _update_text->set_size_flags_horizontal(Control::SIZE_EXPAND_FILL);
    _update_button = add_button(row, "Atualizar", "BlueButton");
    _update_button->set_size_flags_vertical(Control::SIZE_SHRINK_CENTER);
    _update_button->pressed.connect(this, [this] {
        // Disabled from the first press so that one install runs at a time; the `failed` handler
        // enables it again for another try.
        _update_button->set_disabled(true);
        if (_updater) _updater->install();
    });
    _update_box->hide();
}

void MainMenu::_add_page(std::string_view key, Control* page) {
    // Hidden until _show_page picks it. The map holds a plain pointer; the page belongs to its
    // parent in the tree.
    page->hide();
    _pages.emplace(std::string(key), page);
}

void MainMenu::_build_pages(engine::VBoxContainer* pages) {
    _build_home(pages);
    _build_setup_pages(pages);
}

void MainMenu::_build_home(engine::VBoxContainer* pages) {
    auto* home = pages->make_child<MenuPage>("home");
    Net* net = Net::of(this);

    auto* top = home->add_row(home);
    auto* header = home->add_label(top, "Seu nome", "HeaderLabel");
    header->set_size_flags_horizontal(Control::SIZE_EXPAND_FILL);
    _pass_button = add_button(top, "Passe de Batalha", "GhostButton");
    _pass_button->set_font_size(PASS_BUTTON_FONT);
    _pass_button->pressed.connect(this, [this] { _show_page("pass"); });

    _name_field = home->add_field(home, "Como te chamam na quadra?", int(Net::PLAYER_NAME_MAX));
    if (net) _name_field->set_text(net->player_name);
    // Each keystroke stores a trimmed copy but leaves the field as typed, so a space between two
    // names can be entered. Saving waits until the field loses focus.
    _name_field->text_changed.connect(this, [this](const std::string& text) {
        if (Net* n = Net::of(this)) n->player_name = trimmed(text);
    });
    _name_field->focus_exited.connect(this, [this] {
        if (Net* n = Net::of(this)) n->save_settings();
    });

    home->make_child<engine::HSeparator>();
    auto* cpu = add_button(home, "Jogar contra a CPU", "Button");
    cpu->pressed.connect(this, [this] { _show_page("cpu"); });
    auto* online = add_button(home, "Jogar online", "BlueButton");
    online->pressed.connect(this, [this] { _show_page("online"); });

    auto* dress_row = home->add_row(home);
    auto* locker = add_button(dress_row, "Vestiário", "GhostButton");
    locker->set_size_flags_horizontal(Control::SIZE_EXPAND_FILL);
    locker->pressed.connect(this, [this] { _show_page("locker"); });
    _shop_button = add_button(dress_row, "Loja", "GhostButton");
    _shop_button->set_icon(UiTheme::coin(26));
    _shop_button->set_size_flags_horizontal(Control::SIZE_EXPAND_FILL);
    _shop_button->pressed.connect(this, [this] { _show_page("shop"); });

    auto* last_row = home->add_row(home);
    auto* settings = add_button(last_row, "Configurações", "GhostButton");
    settings->set_size_flags_horizontal(Control::SIZE_EXPAND_FILL);
    settings->pressed.connect(this, [this] { _show_page("settings"); });
    auto* quit = add_button(last_row, "Sair", "GhostButton");
    quit->pressed.connect(this, [this] {
        if (tree()) tree()->quit();
    });

    if (Shop* shop = Shop::of(this)) shop->account_changed.connect(this, [this] { _refresh_shop_button(); });
    if (Passe* passe = Passe::of(this)) passe->changed.connect(this, [this] { _refresh_pass_button(); });
    _refresh_shop_button();
    _refresh_pass_button();
    _add_page("home", home);
}

void MainMenu::_build_setup_pages(engine::VBoxContainer* pages) {
    Net* net = Net::of(this);
    _cpu = pages->add_child(std::make_unique<MenuCpuPage>(KingMode(net ? net->offline_king_minutes : 0)));
    _cpu->back.connect(this, [this] { _show_page("home"); });
    _cpu->open_chaos.connect(this, [this] { _show_page("chaos"); });
    _cpu->start.connect(this, [this] { _start_cpu_match(); });
    _add_page("cpu", _cpu);

    _online = pages->add_child(std::make_unique<MenuOnlinePage>());
    _online->back.connect(this, [this] { _show_page("home"); });
    _online->open_custom.connect(this, [this] { _show_page("custom"); });
    // Joins without a password; a room that refuses for that reason comes back through _on_left,
    // which opens the password page.
    _online->join.connect(this, [this](const std::string& address) { _join(address); });
    _online->ask_password.connect(this, [this](const std::string& address) { _ask_password(address); });
    _add_page("online", _online);

    _custom = pages->add_child(std::make_unique<MenuCustomPage>());
    if (net) _custom->set_address(net->last_address);
    _custom->back.connect(this, [this] { _show_page("online"); });
    _custom->join.connect(this, [this](const std::string& address) { _join(address); });
    _custom->host.connect(this, [this] { _host(); });
    _add_page("custom", _custom);

    _password = pages->add_child(std::make_unique<MenuPasswordPage>());
    // The custom and password pages belong under the online page, so their way back leads there;
    // back_request follows the same map.
    _password->back.connect(this, [this] { _show_page("online"); });
    _password->join.connect(this, [this](const std::string& address, const std::string& password) {
        _join(address, password);
    });
    _add_page("password", _password);

    _connecting = pages->add_child(std::make_unique<MenuConnectingPage>());
    _connecting->back.connect(this, [this] {
        // Switches no page itself: _on_left does that when Net reports that the session ended.
        if (Net* net = Net::of(this)) net->leave();
    });
    _add_page("connecting", _connecting);
}

void MainMenu::_build_panels(engine::VBoxContainer* pages, Control* root) {
    _settings = pages->add_child(std::make_unique<SettingsPanel>());
    _settings->back.connect(this, [this] { _show_page("home"); });
    _add_page("settings", _settings);

    // The dressing room comes first: the shop and pass pages dress the preview it shares.
    Settings* settings = Settings::of(this);
    auto preview = std::make_unique<LockerPreview>(settings ? settings->look : nlohmann::ordered_json::object());
    // A child of the root, not of the card, so the column's width and fit do not touch its size.
    _preview = root->add_child(std::move(preview));
    _preview->hide();
    auto* caption = _preview->make_child<engine::Label>("Caption", std::string(PREVIEW_CAPTION));
    caption->set_theme_type_variation("MutedLabel");
    outlined(caption, 0.85f, engine::Color(0.0f, 0.0f, 0.0f, 0.6f), HINT_OUTLINE);
    caption->set_horizontal_alignment(engine::Label::HorizontalAlignment::CENTER);
    // Just under the preview's box: the pose buttons take its bottom edge inside.
    caption->set_anchors_and_offsets_preset(Control::LayoutPreset::BOTTOM_WIDE);
    caption->set_offset(Control::SIDE_TOP, CAPTION_GAP);
    caption->set_offset(Control::SIDE_BOTTOM, CAPTION_GAP);
    caption->set_grow_vertical(Control::GrowDirection::END);
    caption->set_mouse_filter(Control::MouseFilter::IGNORE);

    _locker = pages->add_child(std::make_unique<LockerPanel>());
    _locker->back.connect(this, [this] { _show_page("home"); });
    _locker->open_shop.connect(this, [this] { _show_page("shop"); });
    _locker->open_pass.connect(this, [this] { _show_page("pass"); });
    _locker->changed.connect(this, [this](const nlohmann::ordered_json& look) { _preview->set_look(look); });
    _locker->cheer.connect(this, [this] { _preview->cheer(); });
    _add_page("locker", _locker);

    _shop = pages->add_child(std::make_unique<ShopPanel>());
    _shop->back.connect(this, [this] { _show_page("home"); });
    // Dresses the preview alone. The saved look in Settings is not changed here, and _show_page
    // puts it back on when a dressing page opens.
    _shop->try_on.connect(this, [this](const nlohmann::ordered_json& look) { _preview->set_look(look); });
    _shop->cheer.connect(this, [this] { _preview->cheer(); });
    _add_page("shop", _shop);

    _chaos = pages->add_child(std::make_unique<ChaosPanel>());
    _chaos->back.connect(this, [this] { _show_page("cpu"); });
    _add_page("chaos", _chaos);

    _pass = pages->add_child(std::make_unique<PassPanel>());
    _pass->back.connect(this, [this] { _show_page("home"); });
    _pass->try_on.connect(this, [this](const nlohmann::ordered_json& look) { _preview->set_look(look); });
    _pass->cheer.connect(this, [this] { _preview->cheer(); });
    _add_page("pass", _pass);
}

// The one place that switches pages. An unknown key returns before anything changes, so the
// current page stays.
void MainMenu::_show_page(std::string_view key) {
    Control* target = page(key);
    if (!target) return;
    _current = std::string(key);
    // An error belongs to the page it came up on. Callers that want one on the new page have to
    // call show_error after this, not before.
    _error_box->hide();
    // The rows keep their last state until the browser's next report.
    _browser->set_active(key == "online");
    const bool tall = _is_tall(key);
    _banner->set_visible(!tall);
    _tagline->set_visible(!tall);

    const bool dressing = key == "locker" || key == "shop" || key == "pass";
    if (dressing) {
        // Takes off whatever was tried on and not kept, since the preview is shared by the three
        // dressing pages.
        if (Settings* settings = Settings::of(this)) _preview->set_look(settings->look);
        _place_preview(key == "locker" ? LOCKER_PREVIEW_LEFT : SHOP_PREVIEW_LEFT);
    }
    _preview->set_visible(dressing);

    _column->set_offset(Control::SIDE_RIGHT, COLUMN_LEFT + column_width(key));

    for (auto& [name, control] : _pages) control->set_visible(control == target);
    // Starts fully transparent; process raises the alpha while `_page_fade` is below
    // PAGE_FADE_TIME, so this line and the reset belong together. Without the reset the page would
    // stay invisible.
    target->set_modulate(engine::Color(1.0f, 1.0f, 1.0f, 0.0f));
    _page_fade = 0.0;
    // After the visibility changes, because the column's minimum size depends on which page is
    // shown.
    _fit_column();
    _give_focus(key);
}

float MainMenu::_column_overflow() const {
    // Positive is the height the column lacks, negative is room to spare. If the root were 700
    // high and the margins 20, the room would be 660, and a minimum size of 700 would give 40.
    const float room = _root->size().y - 2.0f * COLUMN_MARGIN_Y;
    return _column->get_combined_minimum_size().y - room;
}

void MainMenu::_fit_column() {
    // Undoes the last fit, here and in the next lines, before measuring. This runs every frame,
    // and measuring a column that is already shrunk would hide how much is really missing.
    _fit.restore();
    const bool tall = _is_tall(_current);
    _banner->set_visible(!tall);
    _banner->set_custom_minimum_size(glm::vec2(0.0f, ICON_SIZE));
    _tagline->set_visible(!tall);
    // Before the first layout the column's room is not known yet.
    if (!tall && _root->size().y > 0.0f) {
        // The banner shrinks a little to make room; when that is not
        // enough it gives way, and then the tagline.
        const float over = _column_overflow();
        // With an icon of 100 and a least scale of 0.7, say, an overflow of 20 gives a banner of
        // 80; an overflow of 40 would leave 60, below 70, so the banner goes entirely.
        if (over > 0.0f && ICON_SIZE - over >= ICON_SIZE * BANNER_MIN_SCALE) {
            _banner->set_custom_minimum_size(glm::vec2(0.0f, ICON_SIZE - over));
        } else if (over > 0.0f) {
            // Hiding it returns its height and one gap. If the gap were 10, the same icon would
            // free 110, so an overflow of 40 keeps the tagline and one of 120 hides it too.
            _banner->hide();
            // The column is shorter by the banner and the gap after it.
            if (over - ICON_SIZE - float(COLUMN_SPACING) > 0.0f) _tagline->hide();
        }
    }
    _place_banner_row();
    // What is still too tall after that is left to the page's own areas. The overflow is passed as
    // a function, so it can be measured again once an area has changed.
    if (_root->size().y > 0.0f) _fit.give([this] { return _column_overflow(); });
}

void MainMenu::_place_banner_row() {
    // Drawn at the banner's scale, centred on its height.
    const float scale = _banner->custom_minimum_size().y / ICON_SIZE;
    const glm::vec2 least = _banner_row->get_combined_minimum_size();
    // If the icon were 100, the banner 80 and the row 120 high, the scale would be 0.8 and the top
    // -8. The row is then drawn 96 high, from -8 to 88, centred on the banner's 40. Flooring keeps
    // its top on a whole unit.
    const float top = std::floor((ICON_SIZE - least.y) * 0.5f * scale);
    _banner_row->set_scale(glm::vec2(scale));
    _banner_row->set_offset(Control::SIDE_LEFT, 0.0f);
    _banner_row->set_offset(Control::SIDE_TOP, top);
    _banner_row->set_offset(Control::SIDE_RIGHT, least.x);
    _banner_row->set_offset(Control::SIDE_BOTTOM, top + least.y);
}

float MainMenu::column_width(std::string_view key) {
    if (key == "online") return ONLINE_WIDTH;
    if (key == "shop" || key == "pass") return SHOP_WIDTH;
    if (key == "chaos") return CHAOS_WIDTH;
    if (key == "settings") return SETTINGS_WIDTH;
    return MENU_WIDTH;
}

void MainMenu::_place_preview(float left) {
    // `left` is a share of the root's width: 0.5 would start the preview at the middle. With zero
    // side offsets it then reaches the right edge at any window size.
    _preview->set_anchor(Control::SIDE_LEFT, left);
    _preview->set_anchor(Control::SIDE_RIGHT, 1.0f);
    _preview->set_anchor(Control::SIDE_TOP, 0.0f);
    _preview->set_anchor(Control::SIDE_BOTTOM, 1.0f);
    _preview->set_offset(Control::SIDE_LEFT, 0.0f);
    _preview->set_offset(Control::SIDE_RIGHT, 0.0f);
    _preview->set_offset(Control::SIDE_TOP, PREVIEW_TOP);
    _preview->set_offset(Control::SIDE_BOTTOM, -PREVIEW_BOTTOM);
}

engine::Control* MainMenu::focus_target(std::string_view key) const {
    if (key == "cpu" || key == "online" || key == "chaos") return nullptr;
    Control* target = page(key);
    if (!target) return nullptr;
    // Looks at direct children only, in order. A button inside a row is passed over, so on the
    // home page the pass button does not take the focus.
    for (const auto& child : target->children()) {
        if (auto* button = dynamic_cast<engine::Button*>(child.get())) return button;
        if (auto* field = dynamic_cast<engine::LineEdit*>(child.get())) return field;
    }
    return nullptr;
}

void MainMenu::_give_focus(std::string_view key) {
    if (key == "settings") return _settings->focus();
    if (key == "locker") return _locker->focus();
    if (key == "shop") return _shop->focus();
    if (key == "pass") return _pass->focus();
    Control* target = focus_target(key);
    if (!target || !tree()) return;
    // At the end of the frame: the page becomes visible (and laid out) first.
    engine::Ref<Control> ref(target);
    tree()->call_deferred(this, [ref] {
        if (Control* c = ref.get()) c->grab_focus();
    });
}

void MainMenu::show_error(const std::string& message) {
    _error_label->set_text(message);
    _error_box->show();
    _fit_column();
}

void MainMenu::_refresh_keys_hint() {
    Settings* settings = Settings::of(this);
    _keys_hint->set_text(settings ? settings->with_keys(KEYS_HINT) : std::string(KEYS_HINT));
}

void MainMenu::_refresh_shop_button() {
    Shop* shop = Shop::of(this);
    // Without a player id there is no account to show coins for, so the plain name stays.
    if (shop && !shop->player_id.empty())
        _shop_button->set_text("Loja · " + UiTheme::thousands(shop->coins));
    else
        _shop_button->set_text("Loja");
}

void MainMenu::_refresh_pass_button() {
    Passe* passe = Passe::of(this);
    if (!passe || !passe->ready_now()) {
        _pass_button->set_text("Passe de Batalha");
        _pass_button->set_theme_type_variation("GhostButton");
        return;
    }
    std::string text = format_int("Passe · Nível %d", passe->level());
    // Level 7 with two claims waiting reads "Passe · Nível 7 · 2!" and takes the main button
    // style; with none the suffix is left out and the button stays a ghost.
    int64_t claimable = passe->claimable();
    if (claimable > 0) text += format_int(" · %d!", claimable);
    _pass_button->set_text(text);
    _pass_button->set_theme_type_variation(claimable > 0 ? "Button" : "GhostButton");
}

void MainMenu::_start_update_check() {
    _updater = make_child<Updater>();
    // A value set in `updater_supported` wins over the platform's answer, so the check can be
    // forced on or off. It has to be set before ready runs.
    if (!updater_supported.value_or(Updater::supported())) return;
    // A successful update opens the new build in place of this one.
    _updater->restart_after = true;
    _updater->cleanup();
    _updater->update_available.connect(this, [this](int version) {
        std::string shown = "build " + std::to_string(version);
        // The manifest's name is preferred; the build number stands in when there is no manifest
        // or it has no name.
        if (_updater->latest && _updater->latest->name) shown = *_updater->latest->name;
        _update_text->set_text("Nova versão disponível (v" + shown + ")!");
        _update_box->show();
    });
    _updater->progress.connect(this, [this](const std::string& text) { _update_text->set_text(text); });
    _updater->failed.connect(this, [this](const std::string& reason) {
        _update_text->set_text(reason);
        _update_button->set_disabled(false);
    });
    // Last, so that the handlers are connected before the answer can arrive.
    _updater->check(update_url);
}

void MainMenu::_on_left(const std::string& reason) {
    Net* net = Net::of(this);
    if (!net) return;
    // Both refusals can be answered with a password, so one is asked for at the same address; any
    // other reason leads to the room list. The page is switched first because that hides the error
    // box.
    if (reason == Net::MSG_LOCKED || reason == Net::MSG_WRONG_PASSWORD)
        _ask_password(net->last_address);
    else
        _show_page("online");
    if (!reason.empty()) {
        show_error(reason);
        // Already shown here, so it must not come up again when the menu is next built.
        net->last_error.clear();
    }
}

// The room's name did not resolve: as when the join fails at once, the page it
// was asked from comes back with the reason.
void MainMenu::_on_join_failed(const std::string& reason) {
    _show_page(_join_page);
    show_error(reason);
}

void MainMenu::back_request() {
    if (!_built) return;
    // A reference to `_current`, which _show_page rewrites. Each branch ends the function after
    // its one call, so the changed text is not read.
    const std::string& key = _current;
    if (key == "home") {
        if (tree()) tree()->quit();
    } else if (key == "locker") {
        // The locker decides for itself: an open category closes first, and only then does its
        // back signal lead home.
        _locker->_on_back();
    } else if (key == "settings") {
        _settings->back.emit();
    } else if (key == "chaos") {
        _show_page("cpu");
    } else if (key == "custom" || key == "password") {
        _show_page("online");
    } else if (key == "connecting") {
        if (Net* net = Net::of(this)) net->leave();
    } else {
        _show_page("home");
    }
}

void MainMenu::_remember_name() {
    Net* net = Net::of(this);
    if (!net) return;
    // clean_name may change what was typed, so its result goes back into the field and the player
    // sees the name that will be used.
    net->player_name = Net::clean_name(_name_field->text());
    _name_field->set_text(net->player_name);
    net->save_settings();
}

void MainMenu::_start_cpu_match() {
    Net* net = Net::of(this);
    if (!net) return;
    _remember_name();
    const MenuCpuPage& p = *_cpu;
    net->start_offline(p.team_size(), p.difficulty(), p.arena(), p.match_length(), p.game_mode(),
                       p.king_minutes_to_start());
}

void MainMenu::_join(const std::string& address, const std::string& password) {
    Net* net = Net::of(this);
    if (!net) return;
    _remember_name();
    std::string error = net->join(address, password);
    // An empty string means the attempt has begun. With an error the page stays and shows the
    // reason.
    if (!error.empty()) return show_error(error);
    // A second join while connecting must not record the connecting page itself, or
    // _on_join_failed would return there. A join from the custom page records "custom".
    if (_current != "connecting") _join_page = _current;
    _show_page("connecting");
}

void MainMenu::_host() {
    Net* net = Net::of(this);
    if (!net) return;
    _remember_name();
    std::string error = net->host(Net::DEFAULT_PORT, false);
    if (!error.empty()) show_error(error);
}

void MainMenu::_ask_password(const std::string& address) {
    // The page learns its address first, so that it does not come up with the previous room's
    // name.
    _password->ask(address, Net::room_name(address));
    _show_page("password");
}

void MainMenu::process(double delta) {
    if (!_built) return;
    _time += delta;
    if (_page_fade < PAGE_FADE_TIME) {
        // Capped at the full time, so the last step lands exactly on alpha 1 and the block is then
        // skipped.
        _page_fade = std::min(PAGE_FADE_TIME, _page_fade + delta);
        if (Control* shown = page(_current))
            shown->set_modulate(engine::Color(1.0f, 1.0f, 1.0f, float(_page_fade / PAGE_FADE_TIME)));
    }
    // Repeated every frame, so a resized window or a longer text is taken in without an event of
    // its own.
    _fit_column();
    _animate_banner();
    Net* net = Net::of(this);
    if (net && net->is_client()) _connecting->set_progress(Net::room_name(net->last_address), _time);
}

void MainMenu::_animate_banner() {
    const float t = float(_time);
    // Set anew each frame, as the title has no size before the first layout.
    _title->set_pivot_offset(_title->size() * 0.5f);
    _title->set_rotation(std::sin(1.3f * t) * 0.025f);
    _icon->set_rotation(std::sin(1.1f * t) * 0.12f);
    // The absolute sine gives a bounce with a sharp landing, from 0 to 10 and back in about 1.4 s.
    const float lift = std::abs(std::sin(2.2f * t)) * 10.0f;
    // Both edges move by the same lift, so the icon keeps its size: at a lift of 10 it spans -10
    // to ICON_SIZE - 10.
    _icon->set_offset(Control::SIDE_TOP, -lift);
    _icon->set_offset(Control::SIDE_BOTTOM, ICON_SIZE - lift);
}

}  // namespace tarku
