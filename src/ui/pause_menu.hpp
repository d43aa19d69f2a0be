#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/signal.hpp"
#include "engine/ui/canvas_layer.hpp"
#include "engine/ui/vbox_container.hpp"
#include "src/ui/column_fit.hpp"

namespace engine {
class Button;
class Control;
class InputEvent;
class Label;
}  // namespace engine

namespace tarku {

class ChaosPanel;
class SettingsPanel;

// The menu over a running match: continue, end the match for the room (the
// leader only), settings, the Chaos rules (Chaos matches only), leave, and
// the command help with the player's own keys. The match screen makes one,
// hidden, and opens it on the pause action; offline it pauses the tree while
// shown, online the match runs on behind it.
class PauseMenu : public engine::CanvasLayer {
public:
    static constexpr int LAYER = 10;
    static constexpr std::string_view HELP =
        "<move> mover · mouse mirar · <p1_action+> tocar · <p1_jump> pular (na rede: bloqueio)\n"
        "<p1_sprint> correr · <p1_dive+> peixinho · <toggle_camera> trocar câmera\n"
        "<serve_type> tipo de saque (normal ou viagem, pulando)";
    static constexpr std::string_view HELP_OFFLINE = "<cycle_mode> modo (2x2 a 6x6) · 1/2/3 dificuldade da CPU";
    static constexpr float MIN_CARD_WIDTH = 420.0f;
    // The card keeps this far from the top and bottom; taller pages scroll.
    static constexpr float CARD_MARGIN_Y = 40.0f;

    PauseMenu();
    ~PauseMenu() override;

    // Shows the main page (from any page), the end button for the leader
    // only, frees the pointer and, offline, pauses the tree.
    void open();
    // Nothing while hidden; else hides, lifts the pause, captures the
    // pointer again (unless touch controls are on) and emits `closed`.
    void close();
    bool is_open() const;
    // For a Chaos match, once: the rules page and its button after "Configurações".
    void enable_chaos();

    engine::Signal<> closed;

    // --- read by tests ----------------------------------------------------------------
    engine::Control* root() const { return _root; }
    engine::Control* main_page() const { return _main_page; }
    SettingsPanel* settings_page() const { return _settings; }
    ChaosPanel* chaos_page() const { return _chaos; }
    engine::Label* title_label() const { return _title; }
    engine::Button* end_button() const { return _end_button; }
    engine::Button* leave_button() const { return _leave_button; }
    engine::Button* chaos_button() const { return _chaos_button; }
    engine::Label* help_label() const { return _help; }
    std::string help_text() const;
    // True in the frame in which the overlay took a pause press (Esc): the
    // match controller must not open the overlay again with that press.
    bool pause_press_taken() const;

    void ready() override;
    void process(double delta) override;
    void exit_tree() override;

private:
    void _build();
    void _build_main_page(engine::VBoxContainer* pages);
    void _show_main_page();
    void _show_settings();
    void _show_chaos();
    void _refresh_help();
    void _fit_card();
    void _on_raw_input(const engine::InputEvent& event);
    bool _online() const;
    void _set_mouse_free(bool free) const;

    bool _built = false;
    bool _chaos_wanted = false;
    engine::Control* _root = nullptr;
    engine::Control* _card = nullptr;
    ColumnFit _fit;
    engine::VBoxContainer* _pages = nullptr;
    engine::VBoxContainer* _main_page = nullptr;
    SettingsPanel* _settings = nullptr;
    ChaosPanel* _chaos = nullptr;
    engine::Label* _title = nullptr;
    engine::Button* _continue_button = nullptr;
    engine::Button* _end_button = nullptr;
    engine::Button* _settings_button = nullptr;
    engine::Button* _chaos_button = nullptr;
    engine::Button* _leave_button = nullptr;
    engine::Label* _help = nullptr;
    int64_t _taken_frame = -1;
};

}  // namespace tarku
