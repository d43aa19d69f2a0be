#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include <glm/vec3.hpp>

#include "engine/core/node.hpp"

namespace tarku {

class CpuBrain;
class Game;
class Net;

// The in-match synchroniser of an online match, a child of the match screen
// named "Sync" on every machine (remote calls find it by that name).
//
// Host: carries the controller's events to every peer that has loaded the
// match, streams the bodies' positions every second tick, takes each client's
// own player from its input stream and answers the two client requests (a
// bench vote and a Chaos power), always for the sender's own body.
//
// Client: runs each arriving event through its checked handler, keeps its
// tick aligned with the host's, shows the other bodies from interpolated
// snapshots and sends its own player up every tick.
class MatchSync : public engine::Node {
public:
    using Json = nlohmann::ordered_json;
    // Runs one event's handler with its arguments; false when the arguments
    // do not fit the handler (then nothing may have changed).
    using EventHandler = std::function<bool(Game& game, const Json& args)>;

    static constexpr std::string_view NODE_NAME = "Sync";
    static constexpr std::string_view TARGET = "Sync";
    static constexpr int SNAPSHOT_EVERY = 2;
    static constexpr int INTERP_TICKS = 4;
    static constexpr int MAX_REWIND = 12;
    static constexpr int BUFFER_SIZE = 32;
    // A tick error above this jumps at once; from SMOOTH_MIN up it is worked
    // off one tick per tick.
    static constexpr int JUMP_ERROR = 8;
    static constexpr int SMOOTH_MIN = 2;
    static constexpr int FLOATS_PER_BODY = 4;
    static constexpr int FLAG_GROUNDED = 1;
    static constexpr int FLAG_DIVING = 2;
    // Checks on what a peer sends: ticks any match can reach, and positions,
    // velocities and flight values (metres, m/s) far beyond any court; past
    // these the message is refused, so a huge finite value never turns into
    // an infinity or a NaN in a later sum.
    static constexpr int64_t TICK_LIMIT = int64_t(1) << 50;
    static constexpr float VALUE_LIMIT = 1.0e4f;
    // A client's own body is held within these (a jump reaches a few metres,
    // a sprint or a dive under 10 m/s).
    static constexpr float MAX_BODY_HEIGHT = 20.0f;
    static constexpr float MAX_BODY_SPEED = 50.0f;

    struct Snapshot {
        int64_t tick = 0;
        std::vector<float> data;
    };

    // Test switches, read when the node is built. "--cpu-player": a client's
    // own body is played by a CPU brain of the match's level instead of the
    // local input, and goes up to the host like any human's. "--sync-log=PATH":
    // every event this machine sends (host) or applies (client) is appended to
    // PATH as one JSON line {"peer", "event", "args"} (peer 0: every loaded peer).
    static constexpr std::string_view CPU_PLAYER_SWITCH = "--cpu-player";
    static constexpr std::string_view SYNC_LOG_SWITCH = "--sync-log=";

    using EventSeen = std::function<void(int peer, std::string_view event, const Json& args)>;

    explicit MatchSync(Game* game);
    ~MatchSync() override;

    Game* game = nullptr;
    // Client: the own body is played by a CPU brain (see CPU_PLAYER_SWITCH).
    bool cpu_player = false;
    // Sees every event as it is sent (host; peer 0 for a broadcast) or
    // applied (client; peer 1, the host), in order.
    EventSeen event_seen;

    // --- events --------------------------------------------------------------------
    // Host only: the event to every peer that has loaded the match.
    void broadcast(std::string_view event, const Json& args = Json::array());
    // Host only: the event to one peer.
    void send_to(int peer, std::string_view event, const Json& args = Json::array());
    // Adds (or replaces) the checked handler of an event; the special modes add theirs.
    void add_event(const std::string& event, EventHandler handler);
    bool has_event(std::string_view event) const;
    // Runs the handler of an event that came from the host. Unknown names
    // and arguments that do not fit are refused with a log line; false then.
    bool dispatch(std::string_view event, const Json& args);

    // --- client requests -----------------------------------------------------------
    void send_vote(int choice);
    void request_power();

    // --- ticks -------------------------------------------------------------------------
    void server_tick(int64_t tick);
    void client_pre_tick();
    void client_post_tick();
    int one_way_ticks() const;
    void clear_snapshots();
    void snap_tick(int64_t host_tick);

    // --- state, for the controller and the tests -------------------------------------
    const std::deque<Snapshot>& snapshots() const { return _snaps; }
    int tick_error() const { return _tick_error; }
    const std::map<int, int>& presses() const { return _presses; }
    // Four floats per body in player id order: x, y, z, flags.
    std::vector<float> snapshot_data() const;

    // --- remote calls (the sender is the transport's peer id) ---------------------------
    void _rpc_input(int sender, const Json& args);
    void _rpc_snapshot(int sender, const Json& args);
    void _rpc_event(int sender, const Json& args);
    void _rpc_vote(int sender, const Json& args);
    void _rpc_power(int sender, const Json& args);

    void _apply_puppets();

    void enter_tree() override;
    void exit_tree() override;

private:
    void _register_calls();
    void _unregister_calls();
    // The controller's own events (match_sync_events.cpp).
    void _add_match_events();
    void _add_king_events();
    Net* _net() const;
    bool _is_host() const;
    bool _is_client() const;
    bool _in_match() const;
    void _store_snapshot(int64_t tick, std::vector<float> data);
    void _align_to(int64_t host_tick);
    void _play_own_body();
    static bool _within_limit(const glm::vec3& v);
    void _saw(int peer, std::string_view event, const Json& args);

    std::map<std::string, EventHandler, std::less<>> _events;
    std::deque<Snapshot> _snaps;
    int _tick_error = 0;
    std::map<int, int> _presses;
    Net* _registered_on = nullptr;
    std::unique_ptr<CpuBrain> _own_brain;
    std::string _log_path;
};

}  // namespace tarku
