#pragma once

#include "engine/core/signal.hpp"
#include "src/ui/menu_page.hpp"

namespace tarku {

class Net;

// STAND-IN for the match set-up against the CPU: it starts the match last
// played (as the session service remembers it) until the real page with its
// six parameters replaces this class.
class MenuCpuPage : public MenuPage {
public:
    MenuCpuPage();

    // Takes the remembered parameters of the last match started here.
    void load(const Net& net);

    int team_size = 2;
    int difficulty = 1;
    int arena = 1;
    int match_length = 1;
    int game_mode = 0;
    int king_minutes = 0;

    engine::Signal<> back;
    engine::Signal<> start;
    engine::Signal<> open_chaos;

    engine::Button* start_button() const { return _start; }
    engine::Button* chaos_button() const { return _chaos; }

private:
    engine::Button* _start = nullptr;
    engine::Button* _chaos = nullptr;
};

}  // namespace tarku
