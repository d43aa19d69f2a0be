#pragma once

#include <string>

#include "engine/core/signal.hpp"
#include "src/ui/menu_page.hpp"

namespace tarku {

// Joining a room by its address, or opening a room on this computer. Enter
// in the address field does what "Entrar na sala" does.
class MenuCustomPage : public MenuPage {
public:
    MenuCustomPage();

    // The field starts with the last address joined.
    void set_address(const std::string& address);
    std::string address() const;

    engine::Signal<> back;
    // The field's text, to join without a password.
    engine::Signal<const std::string&> join;
    // "Criar sala neste PC".
    engine::Signal<> host;

    // "ex.: 192.168.0.10:7777"
    static std::string placeholder();

    engine::LineEdit* address_field() const { return _address; }
    engine::Button* join_button() const { return _join; }
    engine::Button* host_button() const { return _host; }

private:
    engine::LineEdit* _address = nullptr;
    engine::Button* _join = nullptr;
    engine::Button* _host = nullptr;
};

}  // namespace tarku
