#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"
#include "engine/net/host_lookup.hpp"
#include "engine/net/udp_socket.hpp"
#include "src/net/net.hpp"

namespace tarku {

// The public room list's view of which rooms are up: while active it sends
// the status query to every room's status port every INTERVAL seconds and
// keeps each room's last reply until it is STALE_AFTER seconds old. Only the
// rooms of the list are asked, and only their replies are taken.
class RoomBrowser : public engine::Node {
public:
    using Json = nlohmann::ordered_json;

    static constexpr double INTERVAL = 2.0;
    static constexpr double STALE_AFTER = 5.0;
    static constexpr int MAX_READS_PER_FRAME = 256;
    static constexpr size_t MAX_REPLY_BYTES = 8192;
    static constexpr int MAX_REPLY_DEPTH = 4;

    // Resolves the room server once, off the frame loop: a room gets its
    // target when its host name is known (at once for a literal address).
    // `resolve` stands in for the name server.
    explicit RoomBrowser(std::vector<Net::Room> rooms = Net::rooms(), engine::HostLookup::Resolve resolve = {});
    ~RoomBrowser() override;

    const std::vector<Net::Room>& rooms() const { return _rooms; }
    // Room address -> its last reply, or an empty object.
    const std::map<std::string, Json>& status() const { return _status; }
    bool active() const { return _active; }
    void set_active(bool active);
    // True during the first STALE_AFTER seconds after the last activation.
    bool searching() const;
    // True until every room's host name has its answer.
    bool resolving() const { return _lookup != nullptr; }
    // Status-port address ("ip:port") -> room address, for the rooms that resolved so far.
    const std::map<std::string, std::string>& targets() const { return _targets; }
    int local_port() const { return _socket.local_port(); }

    // The process's millisecond counter; tests may drive their own.
    std::function<int64_t()> clock_ms;
    static int64_t process_ms();

    engine::Signal<> changed;

    void process(double delta) override;

private:
    void _take_addresses();
    void _send_queries();
    bool _read_replies(int64_t now);
    bool _forget_stale(int64_t now);

    std::vector<Net::Room> _rooms;
    std::map<std::string, Json> _status;
    std::map<std::string, std::string> _targets;
    std::unique_ptr<engine::HostLookup> _lookup;
    std::map<std::string, int64_t> _seen;
    double _send_countdown = 0.0;
    int64_t _activation_ms = 0;
    bool _active = false;
    bool _was_searching = false;
    engine::UdpSocket _socket;
};

}  // namespace tarku
