#pragma once

#include "engine/core/signal.hpp"
#include "src/ui/menu_page.hpp"

namespace tarku {

class RoomBrowser;

// STAND-IN for the public room list: the header, the summary line and the
// way to the join-by-address page, until the real list replaces this class.
class MenuOnlinePage : public MenuPage {
public:
    MenuOnlinePage();

    // Rewrites the summary from the browser's state.
    void refresh_rooms(const RoomBrowser& browser);

    engine::Signal<> back;
    engine::Signal<> open_custom;

    engine::Label* summary() const { return _summary; }

private:
    engine::Label* _summary = nullptr;
};

}  // namespace tarku
