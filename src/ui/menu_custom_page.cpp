/*
 * Lets the player type a room address to join or open a room on this computer, and reports the
 * choice through signals without connecting or hosting anything itself.
 */
#include "src/ui/menu_custom_page.hpp"

#include "engine/ui/button.hpp"
#include "engine/ui/h_separator.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "src/net/net.hpp"

namespace tarku {

MenuCustomPage::MenuCustomPage() : MenuPage("custom") {
    add_label(this, "Outro endereço", "HeaderLabel");
    add_label(this, "Endereço da sala (IP e porta)", "MutedLabel");
    // A maximum length of 0 makes `add_field` set no limit on the field.
    _address = add_field(this, placeholder(), 0);
    // Enter passes on the submitted text, while the button below reads the field when pressed.
    // Both emit the same `join` signal, so the owner handles one path.
    _address->text_submitted.connect(this, [this](const std::string& text) { join.emit(text); });
    _join = add_button(this, "Entrar na sala", "BlueButton");
    _join->pressed.connect(this, [this] { join.emit(address()); });
    make_child<engine::HSeparator>();
    _host = add_button(this, "Criar sala neste PC", "GhostButton");
    _host->pressed.connect(this, [this] { host.emit(); });
    auto* note = add_label(
        this, "Seus amigos entram pelo seu IP, na porta " + std::to_string(Net::DEFAULT_PORT) + " (UDP).",
        "MutedLabel");
    note->set_autowrap(engine::Label::Wrap::WORD);
    auto* back_button = add_button(this, "Voltar", "GhostButton");
    back_button->pressed.connect(this, [this] { back.emit(); });
}

// Built from the Net constants, so the example shows the same default port as the note about
// hosting.
std::string MenuCustomPage::placeholder() {
    return "ex.: " + std::string(Net::EXAMPLE_IP) + ":" + std::to_string(Net::DEFAULT_PORT);
}

void MenuCustomPage::set_address(const std::string& address) {
    _address->set_text(address);
}

std::string MenuCustomPage::address() const {
    return _address->text();
}

}  // namespace tarku
