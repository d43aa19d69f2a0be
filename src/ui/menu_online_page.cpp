#include "src/ui/menu_online_page.hpp"

#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "src/net/room_browser.hpp"

namespace tarku {

MenuOnlinePage::MenuOnlinePage() : MenuPage("online") {
    add_label(this, "Jogar online", "HeaderLabel");
    _summary = add_label(this, "procurando salas...", "MutedLabel");
    auto* row = add_row(this);
    auto* back_button = add_button(row, "Voltar", "GhostButton");
    back_button->pressed.connect(this, [this] { back.emit(); });
    auto* custom = add_button(row, "Outro endereço...", "GhostButton");
    custom->set_size_flags_horizontal(SIZE_EXPAND_FILL);
    custom->pressed.connect(this, [this] { open_custom.emit(); });
}

void MenuOnlinePage::refresh_rooms(const RoomBrowser& browser) {
    _summary->set_text(browser.searching() ? "procurando salas..." : "nenhuma sala respondeu");
}

}  // namespace tarku
