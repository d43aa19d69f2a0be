/*
 * Builds the password page once and reuses it for each room: ask() stores the address, and both
 * ways of joining emit that address with the typed text.
 */
#include "src/ui/menu_password_page.hpp"

#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "src/net/net.hpp"

namespace tarku {

MenuPasswordPage::MenuPasswordPage() : MenuPage("password") {
    _title = add_label(this, "Senha", "HeaderLabel");
    add_label(this, "O líder da sala travou ela com senha.", "MutedLabel");
    _password = add_field(this, "senha da sala", int(Net::PASSWORD_MAX));
    _password->set_secret(true);
    // Both handlers read _address when they fire, not when they are connected, so they follow the
    // room that ask() named last.
    _password->text_submitted.connect(this, [this](const std::string& text) { join.emit(_address, text); });
    _join = add_button(this, "Entrar", "BlueButton");
    _join->pressed.connect(this, [this] { join.emit(_address, _password->text()); });
    auto* back_button = add_button(this, "Voltar", "GhostButton");
    back_button->pressed.connect(this, [this] { back.emit(); });
}

void MenuPasswordPage::ask(const std::string& address, const std::string& room_name) {
    _address = address;
    _title->set_text("Senha da " + room_name);
    _password->set_text("");
}

}  // namespace tarku
