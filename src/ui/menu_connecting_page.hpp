#pragma once

#include <string>

#include "engine/core/signal.hpp"
#include "src/ui/menu_page.hpp"

namespace tarku {

// The connection in progress, with its way out.
class MenuConnectingPage : public MenuPage {
public:
    MenuConnectingPage();

    // "Conectando em <room><dots>", the dots counting three a second.
    void set_progress(const std::string& room_name, double seconds);

    // "Cancelar": the owner leaves the session.
    engine::Signal<> back;

    engine::Label* text() const { return _text; }

private:
    engine::Label* _text = nullptr;
};

}  // namespace tarku
