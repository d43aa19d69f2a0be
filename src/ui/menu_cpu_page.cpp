#include "src/ui/menu_cpu_page.hpp"

#include "engine/ui/button.hpp"
#include "engine/ui/h_separator.hpp"
#include "src/net/net.hpp"

namespace tarku {

MenuCpuPage::MenuCpuPage() : MenuPage("cpu") {
    add_label(this, "Contra a CPU", "HeaderLabel");
    make_child<engine::HSeparator>();
    auto* row = add_row(this);
    auto* back_button = add_button(row, "Voltar", "GhostButton");
    back_button->pressed.connect(this, [this] { back.emit(); });
    _chaos = add_button(row, "Ver poderes", "BlueButton");
    _chaos->pressed.connect(this, [this] { open_chaos.emit(); });
    _start = add_button(row, "Começar!", "Button");
    _start->set_size_flags_horizontal(SIZE_EXPAND_FILL);
    _start->pressed.connect(this, [this] { start.emit(); });
}

void MenuCpuPage::load(const Net& net) {
    team_size = net.offline_team_size;
    difficulty = net.offline_difficulty;
    arena = net.offline_arena;
    match_length = net.offline_match_length;
    king_minutes = net.offline_king_minutes;
    game_mode = net.offline_game_mode;
    _chaos->set_visible(game_mode == Net::MODE_CHAOS && king_minutes <= 0);
}

}  // namespace tarku
