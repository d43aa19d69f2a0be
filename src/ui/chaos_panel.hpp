#pragma once

#include <string>
#include <vector>

#include "engine/core/signal.hpp"
#include "engine/math/color.hpp"
#include "engine/ui/vbox_container.hpp"

namespace engine {
class RichTextLabel;
}

namespace tarku {

// The rules of a Chaos match as a page: how ki fills and every power by what
// it acts on. The menu, the lobby and the pause overlay each open it; `back`
// asks the opener to close it. The intro names the key bound to the power
// action and follows rebinding while the page is up.
class ChaosPanel : public engine::VBoxContainer {
public:
    static constexpr engine::Color ACCENT = engine::Color::from_rgb24(0xc25e00);
    static constexpr const char* INTRO =
        "Tarku normal, mais uma barra de ki para cada jogador. Encheu (100)? Aperte {<p1_power>} e sai um poder "
        "sorteado: ninguém escolhe, e o seu time não repete um poder que já está valendo. O tempo dos poderes só "
        "corre com a bola em jogo. A CPU também junta ki e usa.";
    static constexpr float MIN_WIDTH = 600.0f;
    static constexpr float LIST_MIN_HEIGHT = 380.0f;

    ChaosPanel();

    void enter_tree() override;

    engine::Signal<> back;

    // The power's colour darkened until it reads on paper.
    static engine::Color readable(const engine::Color& color);
    // The intro's markup once the key's name is in.
    static std::string intro_markup(const std::string& with_keys_applied);
    std::string intro_text() const;
    // The four sections' power lists, in the order of what they act on.
    const std::vector<engine::RichTextLabel*>& sections() const { return _sections; }

private:
    void _refresh_intro();
    void _build_list();

    engine::RichTextLabel* _intro = nullptr;
    std::vector<engine::RichTextLabel*> _sections;
    bool _listening = false;
};

}  // namespace tarku
