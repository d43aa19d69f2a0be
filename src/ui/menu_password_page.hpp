#pragma once

#include <string>

#include "engine/core/signal.hpp"
#include "src/ui/menu_page.hpp"

namespace tarku {

// A locked room's password: the title names the room asked for, and Enter
// in the field or "Entrar" joins that room with the field's text.
class MenuPasswordPage : public MenuPage {
public:
    MenuPasswordPage();

    // Remembers the address, names the room in the title and empties the field.
    void ask(const std::string& address, const std::string& room_name);
    const std::string& address() const { return _address; }

    engine::Signal<> back;
    // (address, password)
    engine::Signal<const std::string&, const std::string&> join;

    engine::Label* title() const { return _title; }
    engine::LineEdit* password_field() const { return _password; }
    engine::Button* join_button() const { return _join; }

private:
    std::string _address;
    engine::Label* _title = nullptr;
    engine::LineEdit* _password = nullptr;
    engine::Button* _join = nullptr;
};

}  // namespace tarku
