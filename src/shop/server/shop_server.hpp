#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/node.hpp"
#include "engine/http/socket_waiter.hpp"
#include "src/shop/server/shop_store.hpp"

namespace engine {
class TcpListener;
class TcpStream;
}  // namespace engine

namespace tarku {

class AdVerifier;
class PlayerRecord;

// The authority of the coin economy: reads HTTP/1.1 requests itself on a
// loopback port behind the reverse proxy, authenticates them by bearer
// credentials, routes them to the store and the season pass, and answers
// JSON. One thread: the requests that are ready together are handled one
// after another, their changes are written to disk once, and only then are
// the replies that report a change sent (all of them 503, with every change
// undone, when that write fails). Only the store's folds of its journal into
// the data file run on a thread of their own, from a copy of the contents.
class ShopServer : public engine::Node {
public:
    using Record = nlohmann::ordered_json;
    using Headers = std::unordered_map<std::string, std::string>;
    // [HTTP status, reply record].
    using Reply = std::pair<int, Record>;

    static constexpr int DEFAULT_PORT = 8790;
    static constexpr size_t MAX_REQUEST = 8192;
    static constexpr size_t MAX_CONNECTIONS = 64;
    static constexpr int64_t TIMEOUT_MS = 5000;
    static constexpr int REGISTER_PER_HOUR = 10;
    static constexpr size_t MAX_REGISTER_KEYS = 10000;
    static constexpr double ROTATION_CHECK = 60.0;
    static constexpr int MAX_BODY_DEPTH = 16;
    static constexpr std::string_view LOOPBACK = "127.0.0.1";
    // Endpoints; operators and tests override them (see ShopMain).
    static constexpr std::string_view DEFAULT_SITE_URL = "https://tarku.com.br/";
    static constexpr std::string_view DEFAULT_KEYS_URL = "https://www.gstatic.com/admob/reward/verifier-keys.json";

    struct Settings {
        std::string site_url = std::string(DEFAULT_SITE_URL);
        std::string keys_url = std::string(DEFAULT_KEYS_URL);
        ShopStore::Sources sources;
    };

    ShopServer();
    explicit ShopServer(Settings settings);
    ~ShopServer() override;

    // Empty when listening, else the ready-to-show reason.
    std::string start(int port, const std::string& data_path, const std::string& bind_address = std::string(LOOPBACK));
    // One request as a group of its own: its changes are on disk when it returns.
    Reply handle(std::string_view method, std::string_view path, const Headers& headers, std::string_view body,
                 std::string_view client_address, std::string_view query);

    // Every frame: the rotation timer, new connections, and what they sent.
    void process(double delta) override;
    // Between frames: sleeps up to `wait_ms` until a socket is ready, then
    // serves what arrived, so a request need not wait for the next frame.
    void serve(int wait_ms);

    int port() const;
    bool listening() const;
    ShopStore* store() const { return _store.get(); }
    AdVerifier* verifier() const { return _verifier; }

    // Why a key-list address is refused (empty: fine): it must be https, or
    // http on the loopback interface.
    static std::string keys_url_error(std::string_view url);
    static std::string_view reason(int status);

private:
    struct Connection {
        std::unique_ptr<engine::TcpStream> stream;
        std::string buffer;
        int64_t accepted_ms = 0;
    };

    enum class Progress { WAITING, DONE, REPLY_HELD };

    void _accept();
    // All of them, or those marked in `only`, as one group of changes.
    void _poll_connections(const std::vector<bool>* only = nullptr);
    // REPLY_HELD: `held` is the reply, to be sent once the group is on disk.
    Progress _poll(Connection& connection, int64_t now_ms, Reply& held);
    void _send(engine::TcpStream& stream, const Reply& reply);

    Reply _answer(std::string_view method, std::string_view path, const Headers& headers, std::string_view body,
                  std::string_view client_address, std::string_view query);
    Reply _route(std::string_view method, std::string_view path, const Headers& headers, std::string_view body,
                 const std::string& client, std::string_view query);
    Reply _register(const std::string& client);
    Reply _invite_redirect(std::string_view code_text, const std::string& client);
    Reply _ad_callback(std::string_view query);
    PlayerRecord* _authenticate(const Headers& headers);
    static int64_t _monotonic_ms();

    Settings _settings;
    std::unique_ptr<ShopStore> _store;
    std::unique_ptr<engine::TcpListener> _listener;
    AdVerifier* _verifier = nullptr;
    std::vector<Connection> _connections;
    engine::SocketWaiter _waiter;
    std::unordered_map<std::string, int> _registrations;
    double _rotation_timer = 0.0;
};

}  // namespace tarku
