/*
 * Shows the settings as three views, built once and switched by visibility: general options, key
 * binds and a list of commands. The rows write to the Settings service, and _rerender() redraws
 * binds and commands when that service emits controls_changed. A rebind in progress lives in
 * _capture as an action and a slot: start_capture() sets it, raw input ends it with a bind or
 * cancels it, and a change of view or visibility drops it. A bind is one int: a scancode above
 * zero, a mouse button below zero, and zero for none.
 */
#include "src/ui/settings_panel.hpp"

#include <cmath>

#include <SDL2/SDL_keyboard.h>
#include <SDL2/SDL_scancode.h>

#include "engine/app/app.hpp"
#include "engine/audio/audio_player.hpp"
#include "engine/input/input.hpp"
#include "engine/input/input_codes.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/grid_container.hpp"
#include "engine/ui/h_separator.hpp"
#include "engine/ui/h_slider.hpp"
#include "engine/ui/hbox_container.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/scroll_container.hpp"
#include "engine/ui/ui_root.hpp"
#include "src/game/input/input_setup.hpp"
#include "src/game/sound/sfx.hpp"
#include "src/settings/settings.hpp"
#include "src/ui/ui_theme.hpp"

namespace tarku {

namespace {

using engine::Control;

constexpr int PAGE_SPACING = 14;
// The tabs hold many rows: tighter than the other pages, so that the card
// still fits a 720-px-high window inside the menu's column.
constexpr int TAB_SPACING = 9;
constexpr int SECTION_FONT = 18;
constexpr int SLIDER_GAP = 2;
constexpr float BIND_BUTTON_WIDTH = 132.0f;
constexpr float BIND_GRID_HEIGHT = 300.0f;
constexpr float COMMAND_LIST_HEIGHT = 380.0f;
constexpr float COMMAND_TEXT_WIDTH = 250.0f;
constexpr int GRID_SPACING = 8;
constexpr engine::Color KEY_CAP_COLOR(0.9f, 0.93f, 1.0f);
constexpr engine::Color KEY_CAP_EDGE(0.7f, 0.76f, 0.9f);

engine::Button* add_button(Control* parent, std::string text, std::string variant) {
    auto* button = parent->make_child<engine::Button>("", std::move(text));
    button->set_theme_type_variation(std::move(variant));
    button->set_focus_mode(Control::FocusMode::ALL);
    return button;
}

// An empty variant leaves the label on its default theme type.
engine::Label* add_label(Control* parent, std::string text, std::string variant = "") {
    auto* label = parent->make_child<engine::Label>("", std::move(text));
    if (!variant.empty()) label->set_theme_type_variation(std::move(variant));
    return label;
}

// Replaces plain text, so the value is not read as a format string. Only the first token is
// replaced, and a pattern without it comes back unchanged.
std::string replace_first(std::string_view pattern, std::string_view token, std::string_view value) {
    std::string out(pattern);
    size_t at = out.find(token);
    if (at != std::string::npos) out.replace(at, token.size(), value);
    return out;
}

// An action with no entry is shown under its own name. The result then points into the argument,
// so it must not outlive the string passed in.
std::string_view bind_label(std::string_view action) {
    for (const auto& entry : InputSetup::BIND_LABELS)
        if (entry.action == action) return entry.label;
    return action;
}

// _on_capture_mouse() refuses a button that has no entry here.
bool is_named_mouse_button(int button) {
    for (const auto& entry : InputSetup::MOUSE_NAMES)
        if (entry.code == button) return true;
    return false;
}

}  // namespace

SettingsPanel::SettingsPanel() : engine::VBoxContainer("SettingsPanel") {
    add_theme_constant_override("separation", PAGE_SPACING);
    set_custom_minimum_size(glm::vec2(MIN_WIDTH, 0.0f));
}

SettingsPanel::~SettingsPanel() = default;

Settings* SettingsPanel::_service() const {
    return Settings::of(this);
}

void SettingsPanel::ready() {
    _build();
}

// ready() and focus() both lead here; the flag keeps the later call from adding the rows twice.
void SettingsPanel::_build() {
    if (_built) return;
    _built = true;
    auto* header = add_label(this, "Configurações", "HeaderLabel");
    _header = header;
    // The index goes straight to show_tab(): 0 is the general view, 1 the binds. The command list
    // has no tab and is opened by a button on the general view.
    _tabs = add_child(UiTheme::segmented({"Geral", "Controles"}, 0, [this](int tab) { show_tab(tab); }));

    auto* general = make_child<engine::VBoxContainer>("Geral");
    general->add_theme_constant_override("separation", TAB_SPACING);
    _general = general;
    _build_general(general);

    auto* controls = make_child<engine::VBoxContainer>("Controles");
    controls->add_theme_constant_override("separation", TAB_SPACING);
    _controls = controls;
    _build_controls(controls);

    auto* commands = make_child<engine::VBoxContainer>("Comandos");
    commands->add_theme_constant_override("separation", PAGE_SPACING);
    _commands = commands;
    _build_commands(commands);

    // Before the interface: a running capture must see keys and clicks first.
    engine::Input::get().raw_event.connect(this, [this](const engine::InputEvent& event) { _on_raw_input(event); });
    if (Settings* settings = _service()) settings->controls_changed.connect(this, [this] { _rerender(); });
    // The raw input handler does not look at visibility, so a capture left running in a hidden
    // panel would take the next key as a bind.
    visibility_changed.connect(this, [this] { cancel_capture(); });

    engine::App* app = engine::App::get();
    // Without a display no preview player is made; _commit() tests for it before playing.
    if (app && app->has_display()) {
        _preview = std::make_unique<engine::AudioPlayer>();
        _preview->set_stream(Sfx::stream("bump"));
        _preview->set_positional(false);
        _preview->set_volume_db(0.0f);
        _preview->set_pitch_scale(1.0f);
    }
    // Showing a view also hides the other two, which were built visible. _rerender() then fills
    // the bind buttons and command rows, which were built empty.
    _show_view(View::GENERAL);
    _rerender();
}

void SettingsPanel::_section(engine::VBoxContainer* page, const std::string& title) {
    auto* label = add_label(page, title, "HeaderLabel");
    label->set_uppercase(true);
    label->add_theme_font_size_override("font_size", SECTION_FONT);
}

void SettingsPanel::_build_general(engine::VBoxContainer* page) {
    // With no service the rows still get built, from the default values.
    Settings* settings = _service();
    const double volume = settings ? settings->volume : Settings::DEFAULT_VOLUME;
    const double sensitivity = settings ? settings->mouse_sensitivity : Settings::DEFAULT_SENSITIVITY;
    _section(page, "Som");
    // Both sliders work in percent while Settings holds fractions: a volume of 0.35 starts the
    // slider at 35, and _on_slider_changed() divides by 100 on the way back. Rounding removes the
    // residue of the multiplication.
    _volume = _slider_row(page, "Volume geral", 0.0, 100.0, 5.0, std::round(volume * 100.0), true);
    _section(page, "Jogabilidade");
    _sensitivity = _slider_row(page, "Sensibilidade da mira", Settings::SENSITIVITY_MIN * 100.0,
                               Settings::SENSITIVITY_MAX * 100.0, 10.0, std::round(sensitivity * 100.0), false);
    _hints_row = _toggle_row(page, "Dicas de comandos na tela", {"Ligadas", "Desligadas"},
                             settings ? settings->show_hints : true, [this](bool on) {
                                 // The service is looked up at each pick instead of being kept as
                                 // a pointer. show_hints is set as a plain field, so the callback
                                 // has to call save() itself.
                                 if (Settings* s = _service()) {
                                     s->show_hints = on;
                                     s->save();
                                 }
                             });
    _intro_row = _toggle_row(page, "Abertura da partida", {"Ligada", "Desligada"},
                             settings ? settings->show_intro : true, [this](bool on) {
                                 if (Settings* s = _service()) {
                                     s->show_intro = on;
                                     s->save();
                                 }
                             });
    // With no service this row starts at off, unlike the two above, which start at on.
    _fps_row = _toggle_row(page, "FPS no canto da tela", {"Ligado", "Desligado"}, settings && settings->show_fps,
                           [this](bool on) {
                               if (Settings* s = _service()) s->set_show_fps(on);
                           });
    page->make_child<engine::HSeparator>();
    auto* row = page->make_child<engine::HBoxContainer>();
    row->add_theme_constant_override("separation", 10);
    auto* back_button = add_button(row, "Voltar", "GhostButton");
    back_button->pressed.connect(this, [this] { back.emit(); });
    _commands_button = add_button(row, "Ver comandos", "BlueButton");
    _commands_button->set_size_flags_horizontal(SIZE_EXPAND_FILL);
    _commands_button->pressed.connect(this, [this] { open_commands(); });
}

// `volume` tells the two sliders apart. It selects the value label kept here and, through the
// lambdas, the setter and the dragging flag that the shared handlers use.
engine::HSlider* SettingsPanel::_slider_row(engine::VBoxContainer* page, const std::string& title, double min,
                                            double max, double step, double start, bool volume) {
    auto* block = page->make_child<engine::VBoxContainer>();
    block->add_theme_constant_override("separation", SLIDER_GAP);
    auto* head = block->make_child<engine::HBoxContainer>();
    auto* name = add_label(head, title);
    name->set_size_flags_horizontal(SIZE_EXPAND_FILL);
    auto* value = add_label(head, "", "MutedLabel");
    value->set_size_flags_vertical(SIZE_SHRINK_CENTER);
    auto* slider = block->make_child<engine::HSlider>();
    slider->set_min(min);
    slider->set_max(max);
    slider->set_step(step);
    // The start value is shown, not a change: building the page neither saves nor sounds.
    slider->set_value_no_signal(start);
    // Read back from the slider and not from `start`, so the label agrees with what the slider
    // really holds.
    value->set_text(_slider_text(volume, slider->value()));
    if (volume)
        _volume_text = value;
    else
        _sensitivity_text = value;
    slider->value_changed.connect(this, [this, volume](double v) { _on_slider_changed(volume, v); });
    slider->drag_started.connect(this, [this, volume] { (volume ? _volume_dragging : _sensitivity_dragging) = true; });
    slider->drag_ended.connect(this, [this, volume](bool) { _on_slider_drag_ended(volume); });
    return slider;
}

// Only the volume has a word for zero: 0 reads "Mudo" there, but "0%" on the other slider. The
// test is on the rounded number, so 0.4 is also mute.
std::string SettingsPanel::_slider_text(bool volume, double value) const {
    int shown = int(std::lround(value));
    if (volume && shown == 0) return "Mudo";
    return std::to_string(shown) + "%";
}

// Passes each change to the service and the label at once, but leaves _commit() for the end of a
// drag. Dragging the volume from 50 to 80 through each step of 5 gives six changes and one commit.
// A change made without a drag commits immediately.
void SettingsPanel::_on_slider_changed(bool volume, double value) {
    Settings* settings = _service();
    if (settings) {
        if (volume)
            settings->set_volume(value / 100.0);
        else
            settings->set_mouse_sensitivity(value / 100.0);
    }
    (volume ? _volume_text : _sensitivity_text)->set_text(_slider_text(volume, value));
    const bool dragging = volume ? _volume_dragging : _sensitivity_dragging;
    if (!dragging) _commit(volume);
}

// The signal's argument is ignored, so a drag that ends where it began still saves and, for the
// volume, still sounds.
void SettingsPanel::_on_slider_drag_ended(bool volume) {
    (volume ? _volume_dragging : _sensitivity_dragging) = false;
    _commit(volume);
}

void SettingsPanel::_commit(bool volume) {
    if (Settings* settings = _service()) settings->save();
    if (volume && _preview) {
        // Stopped first, so that quick successive steps start the sample again.
        _preview->stop();
        _preview->play(0.0);
    }
}

// The first option stands for on: index 0 calls pick(true), another index pick(false). Callers
// must list the options in that order. `pick` is copied into the lambda because it is needed long
// after this call returns.
engine::Control* SettingsPanel::_toggle_row(engine::VBoxContainer* page, const std::string& title,
                                            const std::vector<std::string>& options, bool on,
                                            std::function<void(bool)> pick) {
    auto* row = page->make_child<engine::HBoxContainer>();
    row->add_theme_constant_override("separation", 10);
    auto* name = add_label(row, title);
    name->set_size_flags_horizontal(SIZE_EXPAND_FILL);
    name->set_size_flags_vertical(SIZE_SHRINK_CENTER);
    // A long title wraps beside the options rather than widen the page.
    name->set_autowrap(engine::Label::Wrap::WORD);
    row->add_child(UiTheme::segmented(options, on ? 0 : 1, [pick](int index) { pick(index == 0); }));
    return row;
}

void SettingsPanel::_build_controls(engine::VBoxContainer* page) {
    Settings* settings = _service();
    // The touch row exists only on mobile.
    if (settings && settings->mobile()) {
        _touch_row = _toggle_row(page, "Toque na tela", {"Ligado", "Desligado"}, settings->touch_controls,
                                 [this](bool on) {
                                     if (Settings* s = _service()) s->set_touch_controls(on);
                                 });
    }
    // This label is also the status line of the binds: the capture prompt, the refusal of a fixed
    // key and the reset message replace the help text, and _rerender() puts it back.
    _note = add_label(page, std::string(CONTROLS_HELP), "MutedLabel");
    _note->set_autowrap(engine::Label::Wrap::WORD);
    _build_bind_grid(page);
    page->make_child<engine::HSeparator>();
    auto* row = page->make_child<engine::HBoxContainer>();
    row->add_theme_constant_override("separation", 10);
    auto* back_button = add_button(row, "Voltar", "GhostButton");
    back_button->pressed.connect(this, [this] { back.emit(); });
    _reset_button = add_button(row, "Voltar ao padrão", "RedButton");
    _reset_button->set_size_flags_horizontal(SIZE_EXPAND_FILL);
    _reset_button->pressed.connect(this, [this] { _reset_binds(); });
}

void SettingsPanel::_build_bind_grid(engine::VBoxContainer* page) {
    auto* scroll = page->make_child<engine::ScrollContainer>();
    scroll->set_custom_minimum_size(glm::vec2(0.0f, BIND_GRID_HEIGHT));
    scroll->set_horizontal_scroll_mode(engine::ScrollContainer::ScrollMode::DISABLED);
    // Moving the focus to a row outside the visible part scrolls that row into view.
    scroll->set_follow_focus(true);
    auto* grid = scroll->make_child<engine::GridContainer>("Binds", 3);
    grid->set_size_flags_horizontal(SIZE_EXPAND_FILL);
    grid->add_theme_constant_override("h_separation", GRID_SPACING);
    grid->add_theme_constant_override("v_separation", GRID_SPACING);
    // The grid fills row by row in the order of creation, so this empty control holds the corner
    // above the action names. Each later row must add exactly three cells: a name and two buttons.
    grid->make_child<Control>();
    add_label(grid, "Principal", "MutedLabel");
    add_label(grid, "Alternativa", "MutedLabel");
    for (const auto& entry : InputSetup::DEFAULT_BINDS) {
        std::string action(entry.action);
        auto* label = add_label(grid, std::string(bind_label(action)));
        label->set_size_flags_horizontal(SIZE_EXPAND_FILL);
        label->set_size_flags_vertical(SIZE_SHRINK_CENTER);
        // There is room for two buttons, so Settings::BIND_SLOTS cannot grow past 2 without
        // changing this type, the map that stores it and the array in _rerender().
        std::array<engine::Button*, 2> buttons{};
        for (int slot = 0; slot < Settings::BIND_SLOTS; ++slot) {
            auto* button = add_button(grid, "", "GhostButton");
            button->set_custom_minimum_size(glm::vec2(BIND_BUTTON_WIDTH, 0.0f));
            button->set_clip_text(true);
            // The action and slot are captured by value, since both are gone or changed by the
            // time the button is pressed.
            button->pressed.connect(this, [this, action, slot] { start_capture(action, slot); });
            buttons[size_t(slot)] = button;
        }
        _bind_buttons.emplace(action, buttons);
    }
}

// Makes only the empty cells; _rerender() writes both texts, because key names in them follow the
// binds. Cell i belongs to COMMANDS[i], and that function relies on the match.
void SettingsPanel::_build_commands(engine::VBoxContainer* page) {
    add_label(page, "Comandos", "HeaderLabel");
    auto* scroll = page->make_child<engine::ScrollContainer>();
    scroll->set_custom_minimum_size(glm::vec2(0.0f, COMMAND_LIST_HEIGHT));
    scroll->set_horizontal_scroll_mode(engine::ScrollContainer::ScrollMode::DISABLED);
    auto* grid = scroll->make_child<engine::GridContainer>("Commands", 2);
    grid->set_size_flags_horizontal(SIZE_EXPAND_FILL);
    grid->add_theme_constant_override("h_separation", 12);
    grid->add_theme_constant_override("v_separation", GRID_SPACING);
    // One style object is shared by the key caps, so a later change to it would show on each of
    // them.
    auto cap_style = UiTheme::box(KEY_CAP_COLOR, 8.0f, KEY_CAP_EDGE, 4);
    cap_style->set_content_margin(engine::StyleBoxFlat::LEFT, 10.0f);
    cap_style->set_content_margin(engine::StyleBoxFlat::RIGHT, 10.0f);
    cap_style->set_content_margin(engine::StyleBoxFlat::TOP, 4.0f);
    for (size_t i = 0; i < COMMANDS.size(); ++i) {
        auto* cap = grid->make_child<engine::PanelContainer>();
        cap->add_theme_stylebox_override("panel", cap_style);
        cap->set_size_flags_vertical(SIZE_SHRINK_BEGIN);
        cap->set_size_flags_horizontal(SIZE_SHRINK_BEGIN);
        auto* keys = add_label(cap, "");
        keys->set_weight(700);
        keys->add_theme_font_size_override("font_size", 17);
        auto* text = add_label(grid, "", "MutedLabel");
        text->set_autowrap(engine::Label::Wrap::WORD);
        text->set_custom_minimum_size(glm::vec2(COMMAND_TEXT_WIDTH, 0.0f));
        text->set_size_flags_horizontal(SIZE_EXPAND_FILL);
        _command_cells[i] = {keys, text};
    }
    page->make_child<engine::HSeparator>();
    auto* back_button = add_button(page, "Voltar", "GhostButton");
    back_button->pressed.connect(this, [this] { close_commands(); });
}

// --- views ------------------------------------------------------------------------------

SettingsPanel::View SettingsPanel::view() const {
    return _view;
}

// The command list brings its own title and back button, so the panel's header and tabs are hidden
// with the other views.
void SettingsPanel::_show_view(View view) {
    _view = view;
    const bool list = view == View::COMMANDS;
    _header->set_visible(!list);
    _tabs->set_visible(!list);
    _general->set_visible(view == View::GENERAL);
    _controls->set_visible(view == View::CONTROLS);
    _commands->set_visible(list);
}

// Can be called before ready(), hence the build. The tab strip does not follow _show_view(), so
// both are set; the slider is focused last, once its view is visible.
void SettingsPanel::focus() {
    if (!_built) _build();
    cancel_capture();
    UiTheme::set_segmented(_tabs, 0);
    _show_view(View::GENERAL);
    _volume->grab_focus();
}

// Code can call this as well as the tab strip, so the strip's selection is set here too. An index
// other than 0 shows the binds.
void SettingsPanel::show_tab(int tab) {
    if (!_built) return;
    cancel_capture();
    UiTheme::set_segmented(_tabs, tab);
    _show_view(tab == 0 ? View::GENERAL : View::CONTROLS);
}

void SettingsPanel::open_commands() {
    cancel_capture();
    _show_view(View::COMMANDS);
}

// The list is opened from the general view, so closing it returns there.
void SettingsPanel::close_commands() {
    cancel_capture();
    UiTheme::set_segmented(_tabs, 0);
    _show_view(View::GENERAL);
    _volume->grab_focus();
}

// --- binds -------------------------------------------------------------------------------

engine::Button* SettingsPanel::bind_button(std::string_view action, int slot) const {
    // Null for an unknown action or a slot out of range; start_capture() uses that as its check of
    // the request.
    auto it = _bind_buttons.find(action);
    if (it == _bind_buttons.end() || slot < 0 || slot >= Settings::BIND_SLOTS) return nullptr;
    return it->second[size_t(slot)];
}

// Gives a pair of empty strings for an index out of range, and also for a row that is not built
// yet.
std::pair<std::string, std::string> SettingsPanel::command_row(int index) const {
    if (index < 0 || size_t(index) >= _command_cells.size() || !_command_cells[size_t(index)].first) return {};
    const auto& cells = _command_cells[size_t(index)];
    return {cells.first->text(), cells.second->text()};
}

std::string SettingsPanel::_capture_prompt(std::string_view action) const {
    return std::string(CAPTURE_PREFIX) + "\"" + std::string(bind_label(action)) + "\"" + std::string(CAPTURE_SUFFIX);
}

void SettingsPanel::start_capture(std::string_view action, int slot) {
    // Tested before the running capture is cancelled, so a bad request leaves that capture alone.
    if (!bind_button(action, slot)) return;
    // Redraws the button of an earlier capture, which would otherwise go on showing that it waits
    // for a key.
    cancel_capture();
    _capture = std::make_pair(std::string(action), slot);
    engine::Button* button = bind_button(action, slot);
    button->set_text(std::string(CAPTURING_TEXT));
    button->set_theme_type_variation("Button");
    // Set after cancel_capture(), whose redraw may just have put the help text back into the note.
    _note->set_text(_capture_prompt(action));
}

// Does nothing without a capture, so callers need not ask first. The reset comes before the
// redraw, because _rerender() draws the button as waiting for as long as _capture is set.
void SettingsPanel::cancel_capture() {
    if (!_capture) return;
    _capture.reset();
    _rerender();
}

// Needs a running capture, which _on_raw_input() has checked. The action and slot are copied out
// before the reset, and the reset comes before set_bind(), so that a redraw it triggers shows the
// new bind and not the waiting text.
void SettingsPanel::_finish_capture(int bind) {
    auto [action, slot] = *_capture;
    _capture.reset();
    if (Settings* settings = _service()) settings->set_bind(action, slot, bind);
    // set_bind re-renders through controls_changed; this covers a bind that changed nothing.
    _rerender();
}

void SettingsPanel::_reset_binds() {
    cancel_capture();
    if (Settings* settings = _service()) settings->reset_controls();
    // Written last, since the redraw on controls_changed puts the help text back into the note.
    _note->set_text(std::string(RESET_NOTE));
}

// Without a capture events pass through untouched. Kinds other than key, button and wheel pass
// even during one.
void SettingsPanel::_on_raw_input(const engine::InputEvent& event) {
    if (!_capture) return;
    using K = engine::InputEvent::Kind;
    if (event.kind == K::KEY) return _on_capture_key(event);
    if (event.kind == K::MOUSE_BUTTON || event.kind == K::MOUSE_WHEEL) return _on_capture_mouse(event);
}

void SettingsPanel::_on_capture_key(const engine::InputEvent& event) {
    // Releases and repeats are consumed as well, so that no key acts on the interface while a
    // capture runs.
    engine::Input::get().set_event_handled();
    if (!event.pressed || event.repeat) return;
    int code = event.scancode;
    // An event may carry only a key code; SDL then finds its scancode in the current keyboard
    // layout. If that gives 0 too, the capture goes on waiting.
    if (code == 0 && event.keycode != 0) code = int(SDL_GetScancodeFromKey(SDL_Keycode(event.keycode)));
    // Esc and Delete are tested before the reserved keys, so here they mean cancel and clear, and
    // neither can become a bind.
    if (code == SDL_SCANCODE_ESCAPE) return cancel_capture();
    if (code == SDL_SCANCODE_DELETE) return _finish_capture(0);
    if (code == 0) return;
    if (InputSetup::is_reserved(code)) {
        // The capture stays active after a refusal, so the player can press another key.
        _note->set_text(replace_first(FIXED_KEY_NOTE, "%s", InputSetup::bind_name(code)));
        return;
    }
    _finish_capture(code);
}

void SettingsPanel::_on_capture_mouse(const engine::InputEvent& event) {
    // The wheel cannot be bound. It is still consumed, so the list does not scroll away under a
    // running capture.
    if (event.kind == engine::InputEvent::Kind::MOUSE_WHEEL) {
        engine::Input::get().set_event_handled();
        return;
    }
    // Only a left press can cancel by position. One on the captured button itself falls through
    // and is treated like other buttons.
    if (event.mouse_button == engine::MOUSE_LEFT && event.pressed) {
        engine::Button* captured = bind_button(_capture->first, _capture->second);
        const engine::UiRoot* ui = ui_root();
        // global_rect() is compared in viewport coordinates, so the event position is converted
        // first; without a UI root it is used as it came.
        const glm::vec2 point = ui ? ui->to_viewport(event.position) : event.position;
        if (!captured->global_rect().has_point(point)) {
            // Not consumed: the click also acts on whatever it hit.
            cancel_capture();
            return;
        }
    }
    engine::Input::get().set_event_handled();
    // Releases and buttons without a name are consumed but leave the capture waiting.
    if (!event.pressed || !is_named_mouse_button(event.mouse_button)) return;
    // Negated to keep mouse buttons apart from scancodes in the same int: button 2 is stored as
    // -2, while scancode 2 stays 2.
    _finish_capture(-event.mouse_button);
}

// Redraws all bind buttons and command rows from Settings instead of tracking what changed, so it
// can be called after a change of either kind. Before the build, or without the service, it does
// nothing.
void SettingsPanel::_rerender() {
    Settings* settings = _service();
    if (!_built || !settings) return;
    // During a capture the note keeps its prompt or the refusal of a fixed key.
    if (!_capture) _note->set_text(std::string(CONTROLS_HELP));
    for (auto& [action, buttons] : _bind_buttons) {
        // An action that Settings has no entry for is drawn as two empty slots.
        auto it = settings->controls.find(action);
        std::array<int, 2> binds = it == settings->controls.end() ? std::array<int, 2>{0, 0} : it->second;
        for (int slot = 0; slot < Settings::BIND_SLOTS; ++slot) {
            engine::Button* button = buttons[size_t(slot)];
            const bool capturing = _capture && _capture->first == action && _capture->second == slot;
            if (capturing) {
                button->set_text(std::string(CAPTURING_TEXT));
                button->set_theme_type_variation("Button");
                continue;
            }
            int bind = binds[size_t(slot)];
            button->set_text(bind == 0 ? std::string(Settings::NO_BIND_NAME) : InputSetup::bind_name(bind));
            // Only a filled main slot is blue; an empty one and the alternative use the ghost
            // look. Setting it here also undoes the style that a capture gave the button.
            button->set_theme_type_variation(slot == 0 && bind != 0 ? "BlueButton" : "GhostButton");
        }
    }
    // Both columns go through with_keys(), so a rebind can change the key cap and the description
    // alike.
    for (size_t i = 0; i < COMMANDS.size(); ++i) {
        _command_cells[i].first->set_text(settings->with_keys(COMMANDS[i].keys));
        _command_cells[i].second->set_text(settings->with_keys(COMMANDS[i].text));
    }
}

}  // namespace tarku
