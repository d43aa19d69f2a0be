/*
 * Polls a fixed list of rooms over one UDP socket and holds their latest status replies. Name
 * answers turn rooms into targets keyed by status address, and that same key decides where queries
 * go and which senders are believed. The per-frame process call drives the work in order: take
 * addresses, send, read replies, drop old ones, then emit at most one change signal. Address
 * answers are collected even while inactive; the other steps wait for activation.
 */
#include "src/net/room_browser.hpp"

#include <chrono>

#include "engine/core/log.hpp"
#include "engine/io/json_util.hpp"
#include "engine/net/net_address.hpp"
#include "src/net/room_address.hpp"

namespace tarku {

namespace {

// Taken when the program starts, so "the first seconds of the process" have a meaning.
const std::chrono::steady_clock::time_point PROCESS_START = std::chrono::steady_clock::now();

}  // namespace

int64_t RoomBrowser::process_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 PROCESS_START)
        .count();
}

// Every room gets an empty status entry up front, so a later reply only replaces an existing
// entry. A failed bind is just logged: the object stays alive, and sending is skipped while the
// socket is closed.
RoomBrowser::RoomBrowser(std::vector<Net::Room> rooms, engine::HostLookup::Resolve resolve)
    : engine::Node("RoomBrowser"), _rooms(std::move(rooms)) {
    clock_ms = &RoomBrowser::process_ms;
    std::string error = _socket.bind(0);
    if (!error.empty()) engine::log_warn("Lista de salas: " + error);
    std::vector<std::string> hosts;
    for (const Net::Room& room : _rooms) {
        _status[room.address] = Json::object();
        hosts.push_back(RoomAddress::split_room(room.address).host);
    }
    _lookup = std::make_unique<engine::HostLookup>(hosts, std::move(resolve));
    _take_addresses();
}

RoomBrowser::~RoomBrowser() {
    _socket.close();
}

void RoomBrowser::set_active(bool active) {
    if (active && !_active) {
        _send_countdown = 0.0;
        _activation_ms = clock_ms();
    }
    _active = active;
}

bool RoomBrowser::searching() const {
    // With STALE_AFTER at 5.0 the window is 5000 ms long: 4999 ms after activation gives true,
    // 5000 ms gives false.
    return clock_ms() - _activation_ms < int64_t(STALE_AFTER * 1000.0);
}

// Gives every room whose host name is answered its target; a host that does
// not resolve leaves its rooms without one, never asked.
void RoomBrowser::_take_addresses() {
    bool done = _lookup->done();  // read first: the answers below are then complete
    std::map<std::string, std::string> answers = _lookup->answers();
    size_t before = _targets.size();
    for (const Net::Room& room : _rooms) {
        RoomAddress parts = RoomAddress::split_room(room.address);
        auto answer = answers.find(parts.host);
        if (answer == answers.end() || answer->second.empty()) continue;
        // A room on port 7777 is asked on port 7877.
        auto target = engine::NetAddress::from_ip(answer->second, parts.port + Net::QUERY_OFFSET);
        if (target) _targets[target->to_string()] = room.address;
    }
    if (done) _lookup.reset();
    // Rooms that just got an address are asked now, not at the next round.
    if (_targets.size() > before && _active) _send_countdown = 0.0;
}

void RoomBrowser::process(double delta) {
    if (_lookup) _take_addresses();
    if (!_active) return;
    _send_countdown -= delta;
    if (_send_countdown <= 0.0) {
        _send_countdown = INTERVAL;
        _send_queries();
    }
    bool now_searching = searching();
    // The end of the search window is signalled once even when no reply came, so listeners learn
    // of it without polling.
    bool window_closed = _was_searching && !now_searching;
    _was_searching = now_searching;
    int64_t now = clock_ms();
    bool updated = _read_replies(now);
    // _forget_stale stands left of the || so that it runs even when replies arrived in this frame.
    updated = _forget_stale(now) || updated;
    if (updated || window_closed) changed.emit();
}

void RoomBrowser::_send_queries() {
    if (!_socket.is_open()) return;
    std::string query(Net::QUERY_SIZE, '\0');
    query.replace(0, Net::QUERY_MAGIC.size(), Net::QUERY_MAGIC);
    for (const auto& [target, room] : _targets) {
        RoomAddress parts = RoomAddress::split_room(target);
        if (auto to = engine::NetAddress::from_ip(parts.host, parts.port)) _socket.send_to(*to, query);
    }
}

bool RoomBrowser::_read_replies(int64_t now) {
    bool updated = false;
    // Datagrams beyond the cap are left for the next frame, so a flood cannot hold up this one.
    for (int i = 0; i < MAX_READS_PER_FRAME; ++i) {
        auto datagram = _socket.receive();
        if (!datagram) break;
        auto room = _targets.find(datagram->from.to_string());
        if (room == _targets.end()) continue;
        Json reply;
        if (!engine::parse_json_limited(datagram->data, MAX_REPLY_BYTES, MAX_REPLY_DEPTH, reply) ||
            !reply.is_object())
            continue;
        _status[room->second] = std::move(reply);
        _seen[room->second] = now;
        updated = true;
    }
    return updated;
}

bool RoomBrowser::_forget_stale(int64_t now) {
    bool updated = false;
    for (auto& [address, reply] : _status) {
        // Entries that are already empty are skipped; otherwise a silent room would report a
        // change in every frame.
        if (reply.empty()) continue;
        auto seen = _seen.find(address);
        if (seen != _seen.end() && now - seen->second <= int64_t(STALE_AFTER * 1000.0)) continue;
        reply = Json::object();
        updated = true;
    }
    return updated;
}

}  // namespace tarku
