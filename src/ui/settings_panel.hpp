/*
 * Declares a page that switches between three views, with _view recording the current one, and
 * that can wait for a new bind for one action. The controls are held as raw pointers that start
 * null, and the public getters hand out those same pointers, so a caller works on the live control
 * and not on a copy. Rebinding hangs on _capture, which holds an action name and a slot while a
 * capture is on and is empty otherwise. The texts and the command table are compile-time
 * constants, which also fixes the number of command rows.
 */
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/signal.hpp"
#include "engine/ui/vbox_container.hpp"

namespace engine {
// Pointers and references are all this header needs of these types, so declaring their names is
// enough. A source file that calls into them has to include the full definitions.
class AudioPlayer;
class Button;
class Control;
class HSlider;
class InputEvent;
class Label;
}  // namespace engine

namespace tarku {

class Settings;

// The settings page of the main menu and of the pause overlay: sound and
// gameplay preferences on "Geral", touch controls and key binds on
// "Controles", and the command list. It keeps no settings of its own: every
// change goes through the settings service.
class SettingsPanel : public engine::VBoxContainer {
public:
    // Both views borrow their characters, so a Command must point at text that outlives it, as the
    // string literals in COMMANDS do.
    struct Command {
        std::string_view keys;
        std::string_view text;
    };

    static constexpr std::string_view CONTROLS_HELP =
        "Clique numa tecla e aperte a nova (vale tecla ou botão do mouse).";
    // Ends in a space and in mid-sentence because the action's name has to follow it;
    // CAPTURE_SUFFIX then opens with its own space.
    static constexpr std::string_view CAPTURE_PREFIX = "Aperte a nova tecla para ";
    // Promises three special cases to the player: a click on the button itself binds the click,
    // Esc cancels and Delete clears. A change to how a capture treats these has to be matched
    // here.
    static constexpr std::string_view CAPTURE_SUFFIX =
        " (clique no próprio botão = Clique)  ·  Esc cancela  ·  Delete apaga";
    // Keep the single %s when rewording this: it is the slot for the refused key.
    static constexpr std::string_view FIXED_KEY_NOTE = "%s é fixa (Esc e 1 2 3); escolha outra.";
    static constexpr std::string_view RESET_NOTE = "Teclas de volta ao padrão.";
    static constexpr std::string_view CAPTURING_TEXT = "Aperte...";
    static constexpr float MIN_WIDTH = 560.0f;

    // Keys that can be rebound appear as action names in angle brackets, some with a trailing
    // plus, while fixed ones such as Esc and 1 2 3 are written out. The size is part of the type:
    // a nineteenth row does not compile until 18 is raised, and a missing row would leave an empty
    // entry at the end.
    static constexpr std::array<Command, 18> COMMANDS{{
        {"<p1_up> <p1_left> <p1_down> <p1_right>", "andar (com <p1_sprint>: correr)"},
        {"Mouse", "mirar: o X amarelo é para onde a bola vai"},
        {"<p1_action+>",
         "tocar: manchete, levantamento ou cortada, conforme a bola (pode apertar antes: o toque espera a bola "
         "chegar; bola alta perto, ele pula sozinho e corta)"},
        {"Timed na cortada",
         "aperte <p1_action> de novo na hora do contato. Barrinha verde com brilho = perfeito (cravada: mais "
         "forte e certeira); verde = bom; laranja = adiantado ou atrasado (erra mais)"},
        {"Segurar <p1_action>", "no saque: carrega a força; solte para sacar"},
        {"<serve_type+>", "tipo de saque: normal ou viagem (só você fica sabendo)"},
        {"Saque viagem",
         "segure <p1_action> (altura da bola) e solte; em câmera lenta, segure <p1_jump> e solte para pular; no "
         "ar, segure <p1_action> (força) e solte na bola"},
        {"Timed no saque viagem",
         "solte <p1_action> com a bola na altura da mão: verde = no tempo (perfeito com brilho), laranja = cedo "
         "ou tarde"},
        {"Mirar no próprio campo", "no saque, na cortada e no 3º toque a bola vai para lá: ponto do adversário"},
        {"<p1_jump+>", "pular (segure para pular mais alto)"},
        {"<p1_jump> na rede", "bloqueio: no ar, as mãos param a bola sozinhas"},
        {"<p1_dive+>", "peixinho: mergulha para a direção segurada (ou para a bola)"},
        {"<p1_dive+> no ar", "deixadinha: a bola cai logo depois da rede"},
        {"<p1_power+>",
         "modo Confusão: com o ki cheio, solta um poder sorteado (veja as regras no lobby ou no Esc)"},
        {"<toggle_camera+>", "trocar a câmera (protótipo, TV ou atrás do jogador)"},
        {"Esc", "menu da partida"},
        {"<cycle_mode+>", "modo 2x2 a 6x6 (só contra a CPU)"},
        {"1  2  3", "dificuldade da CPU (só contra a CPU)"},
    }};

    SettingsPanel();
    // Defined in the source file because _preview is a unique_ptr to a type that is only declared
    // here, and destroying it needs the full type.
    ~SettingsPanel() override;

    // Each time the owner shows the page: the command list closed, "Geral"
    // selected, the volume slider focused, any capture cancelled.
    void focus();

    engine::Signal<> back;

    // --- read by tests ----------------------------------------------------------------
    enum class View { GENERAL, CONTROLS, COMMANDS };
    View view() const;
    bool capturing() const { return _capture.has_value(); }
    // Returns a copy, so the pair a caller holds does not change when the capture ends.
    std::optional<std::pair<std::string, int>> capture() const { return _capture; }
    engine::HSlider* volume_slider() const { return _volume; }
    engine::HSlider* sensitivity_slider() const { return _sensitivity; }
    engine::Label* volume_text() const { return _volume_text; }
    engine::Label* sensitivity_text() const { return _sensitivity_text; }
    engine::Label* note() const { return _note; }
    engine::Control* tabs() const { return _tabs; }
    engine::Control* touch_row() const { return _touch_row; }
    engine::Control* hints_row() const { return _hints_row; }
    engine::Control* intro_row() const { return _intro_row; }
    engine::Control* fps_row() const { return _fps_row; }
    // The slot picks one of the two buttons kept for each action, so its range is 0 to 1.
    engine::Button* bind_button(std::string_view action, int slot) const;
    engine::Button* commands_button() const { return _commands_button; }
    engine::Button* reset_button() const { return _reset_button; }
    // (key cell, description) of command row `index` (0-based) as shown.
    std::pair<std::string, std::string> command_row(int index) const;
    engine::AudioPlayer* preview() const { return _preview.get(); }

    // Picks a tab as the player would (0 "Geral", 1 "Controles").
    void show_tab(int tab);
    void open_commands();
    void close_commands();
    void start_capture(std::string_view action, int slot);
    void cancel_capture();

    void ready() override;

private:
    Settings* _service() const;
    void _build();
    void _build_general(engine::VBoxContainer* page);
    void _build_controls(engine::VBoxContainer* page);
    void _build_commands(engine::VBoxContainer* page);
    void _build_bind_grid(engine::VBoxContainer* page);
    // The last flag tells which of the two sliders the row is for, true for volume and false for
    // sensitivity; the slider handlers below take the same flag.
    engine::HSlider* _slider_row(engine::VBoxContainer* page, const std::string& title, double min, double max,
                                 double step, double start, bool volume);
    // The option texts come as a list, yet the starting state and the value given to pick are
    // booleans, so a row can express just two choices.
    engine::Control* _toggle_row(engine::VBoxContainer* page, const std::string& title,
                                 const std::vector<std::string>& options, bool on, std::function<void(bool)> pick);
    void _section(engine::VBoxContainer* page, const std::string& title);
    void _show_view(View view);
    void _on_slider_changed(bool volume, double value);
    void _on_slider_drag_ended(bool volume);
    void _commit(bool volume);
    std::string _slider_text(bool volume, double value) const;
    void _on_raw_input(const engine::InputEvent& event);
    void _on_capture_key(const engine::InputEvent& event);
    void _on_capture_mouse(const engine::InputEvent& event);
    void _finish_capture(int bind);
    void _rerender();
    void _reset_binds();
    std::string _capture_prompt(std::string_view action) const;

    bool _built = false;
    engine::Control* _header = nullptr;
    engine::Control* _tabs = nullptr;
    engine::Control* _general = nullptr;
    engine::Control* _controls = nullptr;
    engine::Control* _commands = nullptr;
    View _view = View::GENERAL;
    engine::HSlider* _volume = nullptr;
    engine::HSlider* _sensitivity = nullptr;
    engine::Label* _volume_text = nullptr;
    engine::Label* _sensitivity_text = nullptr;
    // One flag for each slider, so that a drag on one is not mistaken for a drag on the other.
    bool _volume_dragging = false;
    bool _sensitivity_dragging = false;
    engine::Control* _hints_row = nullptr;
    engine::Control* _intro_row = nullptr;
    engine::Control* _fps_row = nullptr;
    engine::Control* _touch_row = nullptr;
    engine::Label* _note = nullptr;
    engine::Button* _commands_button = nullptr;
    engine::Button* _reset_button = nullptr;
    // The transparent comparator std::less<> allows a lookup by string_view, which is what
    // bind_button receives, without building a std::string first.
    std::map<std::string, std::array<engine::Button*, 2>, std::less<>> _bind_buttons;
    // Takes its length from COMMANDS, so COMMANDS has to stay declared above it.
    std::array<std::pair<engine::Label*, engine::Label*>, COMMANDS.size()> _command_cells{};
    // Presence is the state itself: capturing() just asks whether there is a value, so no separate
    // flag can disagree with it.
    std::optional<std::pair<std::string, int>> _capture;
    std::unique_ptr<engine::AudioPlayer> _preview;
};

}  // namespace tarku
