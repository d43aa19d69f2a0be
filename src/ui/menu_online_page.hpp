#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/signal.hpp"
#include "src/net/net.hpp"
#include "src/ui/menu_page.hpp"

namespace engine {
class GridContainer;
class PanelContainer;
class StyleBoxFlat;
}  // namespace engine

namespace tarku {

class RoomBrowser;

// The public room list: one row per listed room with its live state (who
// is in it, whether it is playing or locked, another build) and its enter
// button, a summary line over the list and the way to the join-by-address
// page. The rows change only when the room browser reports.
class MenuOnlinePage : public MenuPage {
public:
    using Json = nlohmann::ordered_json;

    // Opacity of BLUE behind a room row without and with players.
    static constexpr float ROOM_IDLE_ALPHA = 0.08f;
    static constexpr float ROOM_BUSY_ALPHA = 0.26f;
    static constexpr float LIST_MIN_HEIGHT = 400.0f;
    static constexpr int LIST_GAP = 8;
    static constexpr float ROW_RADIUS = 12.0f;
    static constexpr float ENTER_MIN_WIDTH = 100.0f;
    static constexpr std::string_view PART_SEPARATOR = " · ";

    struct RoomRow {
        std::string name;
        std::string address;
        engine::PanelContainer* panel = nullptr;
        std::shared_ptr<engine::StyleBoxFlat> style;
        engine::Label* info = nullptr;
        engine::Button* enter = nullptr;
        bool locked = false;
    };

    explicit MenuOnlinePage(const std::vector<Net::Room>& rooms = Net::rooms());

    // Rewrites every row and the summary from the browser's state.
    void refresh_rooms(const RoomBrowser& browser);
    // The info line of an answered room, and whether it has players.
    static std::string room_info(const Json& status, bool* busy = nullptr);

    engine::Signal<> back;
    engine::Signal<> open_custom;
    // Enter an open room: join it without a password.
    engine::Signal<const std::string&> join;
    // Enter a locked room: ask for its password first.
    engine::Signal<const std::string&> ask_password;

    engine::Label* summary() const { return _summary; }
    const std::vector<RoomRow>& rows() const { return _rows; }
    const RoomRow* row(std::string_view address) const;

private:
    void _add_row(engine::GridContainer* grid, const Net::Room& room);
    // Returns true when the room answered; `busy` tells whether it has players.
    bool _refresh_row(RoomRow& row, const RoomBrowser& browser, bool& busy);
    void _refresh_summary(int answered, int busy, bool searching);
    void _enter_room(const std::string& address);

    std::vector<RoomRow> _rows;
    engine::Label* _summary = nullptr;
};

}  // namespace tarku
