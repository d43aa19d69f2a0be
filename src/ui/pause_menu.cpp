/*
 * Builds the overlay once as a single card with a main page, a settings page and, when asked for,
 * a rules page, and shows one page at a time. ready() or the first open() does the build; after
 * that open() and close() switch visibility, the tree's pause and the mouse capture together. Esc
 * comes in through the raw input signal: it closes the overlay from the main page and goes back to
 * the main page from another. While the overlay is visible, process() fits the card to the window
 * height again. _online() is asked anew at each open and close and decides whether the pause is
 * touched.
 */
#include "src/ui/pause_menu.hpp"

#include <SDL2/SDL_scancode.h>

#include "engine/core/scene_tree.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/center_container.hpp"
#include "engine/ui/color_rect.hpp"
#include "engine/ui/h_separator.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/vbox_container.hpp"
#include "src/net/net.hpp"
#include "src/settings/settings.hpp"
#include "src/ui/chaos_panel.hpp"
#include "src/ui/settings_panel.hpp"
#include "src/ui/ui_theme.hpp"

namespace tarku {

namespace {

constexpr engine::Color DIM_COLOR(0.03f, 0.05f, 0.15f, 0.55f);
constexpr int TITLE_SIZE = 34;
constexpr int PAGE_SEPARATION = 14;
constexpr float HELP_WIDTH = 590.0f;

engine::Button* add_button(engine::Control* parent, std::string text, std::string variant) {
    auto* button = parent->make_child<engine::Button>("", std::move(text));
    button->set_theme_type_variation(std::move(variant));
    button->set_focus_mode(engine::Control::FocusMode::ALL);
    return button;
}

}  // namespace

PauseMenu::PauseMenu() : engine::CanvasLayer("PauseMenu", LAYER) {
    // The overlay is what the player uses while the match stands still.
    set_pause_mode(PauseMode::ALWAYS);
    // Hidden from the start, because visibility is also the open flag: close(), process() and the
    // Esc handler test it.
    hide();
}

PauseMenu::~PauseMenu() = default;

void PauseMenu::ready() {
    _build();
}

// Leaving the match while the overlay is open does not pass through close(), so the pause is
// lifted here as well; `closed` is not emitted on this path.
void PauseMenu::exit_tree() {
    // A pause must not outlive the screen that set it.
    if (visible() && tree() && !_online()) tree()->set_paused(false);
}

// With no Net service the match counts as offline, so the overlay pauses it.
bool PauseMenu::_online() const {
    Net* net = Net::of(this);
    return net && net->is_online();
}

// Both ready() and open() can get here first; the flag turns the later call into a no-op.
void PauseMenu::_build() {
    if (_built) return;
    _built = true;
    auto* root = make_child<engine::Control>("Root");
    root->set_anchors_and_offsets_preset(engine::Control::LayoutPreset::FULL_RECT);
    root->set_theme(UiTheme::make());
    // Root and Center let the pointer through while Dim stops it, so a click beside the card ends
    // at Dim and does not reach what lies under the overlay.
    root->set_mouse_filter(engine::Control::MouseFilter::IGNORE);
    _root = root;

    auto* dim = root->make_child<engine::ColorRect>("Dim", DIM_COLOR);
    dim->set_anchors_and_offsets_preset(engine::Control::LayoutPreset::FULL_RECT);
    dim->set_mouse_filter(engine::Control::MouseFilter::STOP);

    auto* center = root->make_child<engine::CenterContainer>("Center");
    center->set_anchors_and_offsets_preset(engine::Control::LayoutPreset::FULL_RECT);
    center->set_mouse_filter(engine::Control::MouseFilter::IGNORE);
    auto* card = center->make_child<engine::PanelContainer>("Card");
    card->set_custom_minimum_size(glm::vec2(MIN_CARD_WIDTH, 0.0f));
    _card = card;
    _pages = card->make_child<engine::VBoxContainer>("Pages");

    _build_main_page(_pages);

    // Connected before the settings page makes its own listener, so that
    // this one still sees a running capture when Esc arrives.
    engine::Input::get().raw_event.connect(this, [this](const engine::InputEvent& event) { _on_raw_input(event); });

    _settings = _pages->make_child<SettingsPanel>();
    _settings->hide();
    _settings->back.connect(this, [this] { _show_main_page(); });
    _fit.add_areas(_settings);

    // The help names the player's keys, so a rebind made on the settings page has to rewrite it.
    if (Settings* settings = Settings::of(this))
        settings->controls_changed.connect(this, [this] { _refresh_help(); });
    _refresh_help();
    // Runs last, since enable_chaos() needs _pages, _main_page and _settings_button in place.
    if (_chaos_wanted) enable_chaos();
}

void PauseMenu::_build_main_page(engine::VBoxContainer* pages) {
    const bool online = _online();
    _main_page = pages->make_child<engine::VBoxContainer>("Main");
    _main_page->add_theme_constant_override("separation", PAGE_SEPARATION);

    _title = _main_page->make_child<engine::Label>("Title", online ? "Menu" : "Pausa");
    _title->set_theme_type_variation("HeaderLabel");
    _title->add_theme_font_size_override("font_size", TITLE_SIZE);
    _title->set_horizontal_alignment(engine::Label::HorizontalAlignment::CENTER);

    _continue_button = add_button(_main_page, "Continuar", "Button");
    _continue_button->pressed.connect(this, [this] { close(); });

    _end_button = add_button(_main_page, "Encerrar partida (voltar ao lobby)", "BlueButton");
    // open() decides at each opening whether it is shown.
    _end_button->hide();
    _end_button->pressed.connect(this, [this] {
        // Closing first lifts the pause and sends `closed` before the request goes out.
        close();
        if (Net* net = Net::of(this)) net->request_end_match();
    });

    _settings_button = add_button(_main_page, "Configurações", "GhostButton");
    _settings_button->pressed.connect(this, [this] { _show_settings(); });

    _leave_button = add_button(_main_page, online ? "Sair da sala" : "Sair para o menu", "GhostButton");
    _leave_button->pressed.connect(this, [this] {
        if (Net* net = Net::of(this)) net->leave();
    });

    _main_page->make_child<engine::HSeparator>();
    _help = _main_page->make_child<engine::Label>("Help");
    _help->set_theme_type_variation("MutedLabel");
    _help->set_autowrap(engine::Label::Wrap::WORD);
    // Wide enough that each line of the help usually stays one line.
    _help->set_custom_minimum_size(glm::vec2(HELP_WIDTH, 0.0f));
}

void PauseMenu::enable_chaos() {
    // Before the overlay is in the tree the page waits for the build.
    _chaos_wanted = true;
    // The test of _chaos keeps a second call from adding another page and button.
    if (!_built || _chaos) return;
    _chaos = _pages->make_child<ChaosPanel>();
    _chaos->hide();
    _chaos->back.connect(this, [this] { _show_main_page(); });
    _fit.add_areas(_chaos);
    _chaos_button = add_button(_main_page, "Regras e poderes (Confusão)", "GhostButton");
    // add_button() puts the new button at the end, below the help, so it is moved up. The children
    // begin with title, continue, end and settings: settings is found at index 3 and the new
    // button goes to 4, before the leave button.
    const auto& items = _main_page->children();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].get() == _settings_button) _main_page->move_child(_chaos_button, int(i) + 1);
    _chaos_button->pressed.connect(this, [this] { _show_chaos(); });
}

void PauseMenu::open() {
    if (!_built) _build();
    Net* net = Net::of(this);
    _end_button->set_visible(net && net->is_leader());
    // Called before show(), so its own focus grab is skipped; the one at the end runs once the
    // overlay is visible.
    _show_main_page();
    show();
    _set_mouse_free(true);
    if (!_online() && tree()) tree()->set_paused(true);
    _continue_button->grab_focus();
}

void PauseMenu::close() {
    if (!visible()) return;
    hide();
    // The overlay is already hidden here, so this resets the page without taking the focus.
    _show_main_page();
    if (!_online() && tree()) tree()->set_paused(false);
    Settings* settings = Settings::of(this);
    // With no Settings service the pointer is captured.
    _set_mouse_free(settings && settings->touch_controls);
    closed.emit();
}

void PauseMenu::process(double) {
    if (visible() && _built) _fit_card();
}

// The callback tells how many pixels the card still exceeds the room; zero or less means it fits.
// A root 720 px high with margins of 40 leaves 640, so a card that needs 700 reports 60. A root
// with no height yet leaves no room to fit into, and nothing is given.
void PauseMenu::_fit_card() {
    _fit.restore();
    const float room = _root->size().y - 2.0f * CARD_MARGIN_Y;
    if (room <= 0.0f) return;
    _fit.give([this, room] { return _card->get_combined_minimum_size().y - room; });
}

bool PauseMenu::is_open() const {
    return visible();
}

void PauseMenu::_set_mouse_free(bool free) const {
    engine::Input::get().set_mouse_captured(!free);
}

void PauseMenu::_show_main_page() {
    if (!_main_page) return;
    _settings->hide();
    if (_chaos) _chaos->hide();
    _main_page->show();
    if (visible()) _continue_button->grab_focus();
}

// focus() comes after show(), so that the slider it focuses is already visible. The card is fitted
// at once instead of waiting for the next process().
void PauseMenu::_show_settings() {
    _main_page->hide();
    if (_chaos) _chaos->hide();
    _settings->show();
    _settings->focus();
    _fit_card();
}

// Reached only from the button that enable_chaos() makes after the page, so _chaos is set here.
void PauseMenu::_show_chaos() {
    _main_page->hide();
    _settings->hide();
    _chaos->show();
    _fit_card();
}

std::string PauseMenu::help_text() const {
    return _help ? _help->text() : std::string();
}

// Without a Settings service the action names stay in the text in their angle brackets.
void PauseMenu::_refresh_help() {
    if (!_help) return;
    std::string text(HELP);
    if (!_online()) text += "\n" + std::string(HELP_OFFLINE);
    Settings* settings = Settings::of(this);
    _help->set_text(settings ? settings->with_keys(text) : text);
}

// _taken_frame starts at -1, which the first test rejects, so the answer is false until an Esc has
// been taken.
bool PauseMenu::pause_press_taken() const {
    return _taken_frame >= 0 && _taken_frame == engine::Input::get().frame();
}

// Only the first press of Esc counts, not its repeats or release. The signal is connected before
// the settings page is made, hence the null check on _settings.
void PauseMenu::_on_raw_input(const engine::InputEvent& event) {
    if (!visible() || event.kind != engine::InputEvent::Kind::KEY) return;
    if (event.scancode != SDL_SCANCODE_ESCAPE || !event.pressed || event.repeat) return;
    // A running key capture owns Esc: it cancels only the capture.
    if (_settings && _settings->capturing()) return;
    engine::Input::get().set_event_handled();
    // Noted before close(), so a listener of `closed` that asks pause_press_taken() already gets
    // true.
    _taken_frame = engine::Input::get().frame();
    if (_main_page->visible())
        close();
    else
        _show_main_page();
}

}  // namespace tarku
