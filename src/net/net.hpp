#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/node.hpp"
#include "engine/core/rng.hpp"
#include "engine/core/signal.hpp"
#include "engine/net/host_lookup.hpp"
#include "engine/net/rpc_host.hpp"
#include "src/game/king/king_config.hpp"
#include "src/net/lobby_rules.hpp"
#include "src/net/status_responder.hpp"

namespace tarku {

// The session service: offline match parameters, hosting and joining rooms,
// the join handshake, the host-owned lobby record and its leader's requests,
// the match record, room status answers and every change of screen between
// the menu, the lobby and the match. One per process, a child of the tree's
// services; it keeps running while the game is paused.
//
// The room host is the only writer of the lobby and sends it whole after
// every change; a client only ever holds the last copy it received.
class Net : public engine::Node {
public:
    using Json = nlohmann::ordered_json;

    enum Role : int { OFFLINE = 0, SERVER = 1, CLIENT = 2 };
    enum class Screen { NONE, MENU, LOBBY, MATCH };

    struct Room {
        std::string name;
        std::string address;
    };

    static constexpr int DEFAULT_PORT = 7777;
    static constexpr int ROOM_COUNT = 20;
    static constexpr int ROOM_FIRST_PORT = 7777;
    static constexpr int QUERY_OFFSET = 100;
    static constexpr std::string_view QUERY_MAGIC = StatusResponder::MAGIC;
    static constexpr size_t QUERY_SIZE = StatusResponder::QUERY_SIZE;
    static constexpr size_t PASSWORD_MAX = LobbyRules::PASSWORD_MAX;
    // The system headers take the plain NAME_MAX for file names.
    static constexpr size_t PLAYER_NAME_MAX = LobbyRules::PLAYER_NAME_MAX;
    static constexpr std::string_view MSG_LOCKED = "Essa sala está com senha.";
    static constexpr std::string_view MSG_WRONG_PASSWORD = "Senha errada.";
    static constexpr std::string_view MSG_FULL = "A sala está cheia.";
    static constexpr std::string_view MSG_LOST = "A conexão com a sala caiu.";
    static constexpr int VERSION = 17;
    static constexpr std::string_view VERSION_NAME = "1.10.0";
    static constexpr int MAX_MEMBERS = 16;
    static constexpr int MIN_TEAM_SIZE = LobbyRules::MIN_TEAM_SIZE;
    static constexpr int MAX_TEAM_SIZE = LobbyRules::MAX_TEAM_SIZE;
    static constexpr std::array<std::string_view, 3> GAME_MODES{"Normal", "Confusão", "Rei da Quadra"};
    static constexpr int MODE_NORMAL = 0;
    static constexpr int MODE_CHAOS = 1;
    static constexpr int MODE_KING = 2;
    static constexpr double CONNECT_TIMEOUT = 6.0;
    static constexpr double KICK_DELAY = 0.5;
    // A connection that has not been admitted by then is closed, so idle
    // connections cannot hold the room's places.
    static constexpr double HELLO_DEADLINE = 10.0;
    static constexpr engine::RpcHost::Timeout PEER_TIMEOUT{0, 3000, 8000};
    static constexpr int DEDICATED_IDLE_FPS = 10;
    static constexpr int DEDICATED_MATCH_FPS = 60;
    // The example of the invalid-address text and of the menu's address field.
    static constexpr std::string_view EXAMPLE_IP = "192.168.0.10";
    // Members never see the room password; their copy of the lobby holds this instead.
    static constexpr std::string_view PASSWORD_MARKER = "****";
    static constexpr std::string_view SETTINGS_FILE = "settings.cfg";
    static constexpr std::string_view MENU_SCENE = "MainMenu";
    static constexpr std::string_view LOBBY_SCENE = "Lobby";
    static constexpr std::string_view MATCH_SCENE = "Game";
    static constexpr std::string_view TARGET = "Net";
    static constexpr size_t TOKEN_BYTES = 16;

    Net();
    ~Net() override;

    // The session service of the tree `node` is in, or null.
    static Net* of(const engine::Node* node);

    // --- build settings ----------------------------------------------------------
    // The public room server (an IPv4 address or a host name).
    static const std::string& vps_host();
    // Points the room list at another server (tests use 127.0.0.1); rebuilds `rooms`.
    static void set_vps_host(std::string host);
    static std::string default_address();
    static std::string download_site();
    static std::string settings_path();
    static const std::vector<Room>& rooms();
    static std::string room_name(const std::string& address);

    // --- state -------------------------------------------------------------------
    std::string player_name;
    std::string last_address;
    std::string join_password;
    std::string last_error;
    int offline_team_size = 2;
    int offline_difficulty = 1;
    int offline_arena = 1;
    int offline_match_length = 1;
    int offline_game_mode = 0;
    int offline_king_minutes = 0;
    bool persist_settings = true;
    std::string king_config_path = KingConfig::default_path();
    // Where the hello's look comes from (the settings service installs it); the default look without one.
    std::function<Json()> local_look;
    double hello_deadline = HELLO_DEADLINE;
    // How a join looks up a room's host name (blocking, on a worker thread);
    // the system's name server when empty.
    engine::HostLookup::Resolve resolve_host;

    Role role() const { return _role; }
    bool dedicated() const { return _dedicated; }
    const Json& lobby() const { return _lobby; }
    const std::map<int, bool>& match_loaded() const { return _match_loaded; }
    // The frame cap a dedicated host asked for (0 elsewhere).
    int frame_cap() const { return _frame_cap; }
    engine::RpcHost& rpc() { return _rpc; }
    StatusResponder& status_responder() { return _status; }

    // --- queries -----------------------------------------------------------------
    bool is_online() const { return _role != OFFLINE; }
    bool is_server() const { return _role == SERVER; }
    bool is_client() const { return _role == CLIENT; }
    int my_id() const;
    bool is_leader() const;
    bool in_match() const;
    std::vector<int> members_of(int team) const;
    std::string member_name(int id) const;
    bool is_locked() const;
    int ping_ms() const;
    // A join under way still waits for its room's host name: no connection
    // has been tried yet.
    bool looking_up() const { return _pending_join != nullptr; }
    KingConfig king_config() const;
    static std::string clean_name(std::string_view raw);
    Json room_info() const;

    // --- actions -------------------------------------------------------------------
    std::string host(int port, bool as_dedicated);
    std::string join(const std::string& address, const std::string& password = "");
    void leave(const std::string& reason = "");
    void start_offline(int team_size, int difficulty, int arena, int match_length, int game_mode,
                       int king_minutes);
    void request_team(int team);
    void request_settings(int team_size, int difficulty, int arena = -1, int match_length = -1);
    void request_game_mode(int mode);
    void request_king_minutes(int minutes);
    void request_password(const std::string& password);
    void request_shuffle();
    void request_start();
    void request_end_match();
    void notify_match_loaded();
    void end_match();
    void load_settings();
    // Empty when written (or when persisting is off), else why not.
    std::string save_settings();

    engine::Signal<> lobby_changed;
    engine::Signal<std::string> left;
    // A join whose room's host name was looked up and did not resolve ends
    // here, with the text `join` gives when it cannot connect at once;
    // nothing else changed, and there was no session to leave.
    engine::Signal<std::string> join_failed;
    engine::Signal<int> peer_entered_match;
    engine::Signal<int> peer_left;

    void process(double delta) override;

private:
    using Clock = std::chrono::steady_clock;
    // What a returning player must show to take back a place.
    struct Claim {
        std::string token;
        uint32_t ip = 0;
    };
    struct Hello {
        int64_t version = 0;
        std::string name;
        std::string password;
        std::string version_name;
        std::string token;
        Json look;
    };

    // A join waiting for its room's host name.
    struct PendingJoin {
        std::unique_ptr<engine::HostLookup> lookup;
        std::string host;
        int port = 0;
        // `last_address` before the join: it stays until a connection is tried.
        std::string previous_address;
    };

    void _register_calls();
    void _send_request(std::string_view method, const Json& args = Json::array());
    bool _from_leader(int sender) const;

    void _on_peer_connected(int peer);
    void _on_peer_disconnected(int peer);
    void _on_connected();
    void _on_connection_failed();
    void _on_server_disconnected();

    void _rpc_hello(int sender, const Json& args);
    void _rpc_kicked(int sender, const Json& args);
    void _rpc_lobby(int sender, const Json& args);
    void _rpc_reclaim_token(int sender, const Json& args);
    void _rpc_request_team(int sender, const Json& args);
    void _rpc_request_settings(int sender, const Json& args);
    void _rpc_request_game_mode(int sender, const Json& args);
    void _rpc_request_king_minutes(int sender, const Json& args);
    void _rpc_request_password(int sender, const Json& args);
    void _rpc_request_shuffle(int sender, const Json& args);
    void _rpc_request_start(int sender, const Json& args);
    void _rpc_request_end_match(int sender, const Json& args);
    void _rpc_match_loaded(int sender, const Json& args);

    static Hello _read_hello(const Json& args);
    std::string _refusal(const Hello& hello) const;
    void _kick(int peer, std::string_view reason);
    void _admit(int peer, const std::string& cleaned, const Json& look);
    void _drop_stale_link(int joiner, const std::string& cleaned);
    void _reclaim_place(int joiner, const std::string& cleaned, const std::string& token);
    void _drop(int peer);
    void _finish_match();
    void _close_idle_connections();
    uint32_t _ip_of(int peer) const;

    Json _lobby_for_members() const;
    void _broadcast();
    void _sync_screen();
    void _change_screen(Screen target);
    Screen _current_screen() const;
    std::unique_ptr<engine::Node> _make_screen(Screen screen) const;
    void _set_frame_cap(int fps);
    void _log(const std::string& text) const;
    void _reset_session();
    void _become_client(const std::string& address, const std::string& password);
    void _finish_lookup();
    void _drop_pending_join();

    engine::RpcHost _rpc;
    StatusResponder _status;
    Json _lobby = Json::object();
    LobbyRules _rules{_lobby};
    engine::Rng _rng = engine::Rng::from_entropy();
    Role _role = OFFLINE;
    bool _dedicated = false;
    std::map<int, bool> _match_loaded;
    double _connect_countdown = 0.0;
    std::unique_ptr<PendingJoin> _pending_join;
    Screen _pending_screen = Screen::NONE;
    int _frame_cap = 0;
    // Host side: connections not admitted yet, peers being kicked, members' reclaim tokens.
    std::map<int, Clock::time_point> _unadmitted;
    std::set<int> _kicking;
    std::map<int, std::string> _tokens;
    std::map<int, uint32_t> _peer_ips;
    std::map<int, Claim> _claims;  // roster place -> who left it
    // Client side: the token each room handed us, kept across leaving for a later return.
    std::map<std::string, std::string> _reclaim_tokens;
};

}  // namespace tarku
