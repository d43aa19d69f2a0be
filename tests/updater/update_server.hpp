#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/http/tcp_listener.hpp"

namespace tarku::test {

// A small HTTP/1.1 download site on 127.0.0.1, on its own thread: each path
// answers with a fixed reply, sent whole or in timed pieces, with a length
// or chunked. Unknown paths answer 404.
class UpdateServer {
public:
    struct Reply {
        int status = 200;
        std::string body;
        bool chunked = false;  // no length: the client cannot know the size
        size_t piece = 0;      // 0: the whole body at once
        int interval_ms = 0;   // between pieces
    };

    UpdateServer();
    ~UpdateServer();
    UpdateServer(const UpdateServer&) = delete;
    UpdateServer& operator=(const UpdateServer&) = delete;

    void route(const std::string& path, Reply reply);
    std::string url(const std::string& path) const;
    int requests(const std::string& path) const;
    // Connections that closed before their whole reply was sent.
    int closed_early() const { return _closed_early; }

private:
    struct Connection;
    void _run();
    void _serve(Connection& c);
    void _answer(Connection& c, const std::string& path);
    void _send_piece(Connection& c);

    engine::TcpListener _listener;
    mutable std::mutex _mutex;
    std::map<std::string, Reply> _routes;
    std::map<std::string, int> _requests;
    std::atomic<bool> _stop{false};
    std::atomic<int> _closed_early{0};
    std::thread _thread;
};

}  // namespace tarku::test
