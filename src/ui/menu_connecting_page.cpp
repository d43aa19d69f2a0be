/*
 * Shows which room is being joined with animated dots, and turns the cancel button into the `back`
 * signal.
 */
#include "src/ui/menu_connecting_page.hpp"

#include <cmath>

#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"

namespace tarku {

MenuConnectingPage::MenuConnectingPage() : MenuPage("connecting") {
    _text = add_label(this, "Conectando...", "HeaderLabel");
    auto* cancel_button = add_button(this, "Cancelar", "GhostButton");
    cancel_button->pressed.connect(this, [this] { back.emit(); });
}

void MenuConnectingPage::set_progress(const std::string& room_name, double seconds) {
    // At 0.5 s, floor(1.5) gives one dot; at 1.4 s, floor(4.2) % 4 wraps to none.
    int dots = int(int64_t(std::floor(3.0 * seconds)) % 4);
    _text->set_text("Conectando em " + room_name + std::string(size_t(dots), '.'));
}

}  // namespace tarku
