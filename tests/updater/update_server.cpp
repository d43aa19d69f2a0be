/*
 * Serves fixed HTTP replies from one thread that owns the connections. _run waits on the sockets
 * and hands each connection to _serve, which collects the request head, lets _answer pick the
 * reply and then sends it through _send_piece until it can close. The tests' thread shares the
 * routes and request counts under _mutex, while the stop flag and the early-close count are
 * atomic.
 */
#include "tests/updater/update_server.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "engine/http/socket_waiter.hpp"

namespace tarku::test {

// body_done starts true so that a connection dropped before it was answered does not count as
// closed early. `sent` counts body bytes without the chunk framing.
struct UpdateServer::Connection {
    std::unique_ptr<engine::TcpStream> stream;
    std::string in;
    bool answered = false;
    Reply reply;
    size_t sent = 0;
    bool body_done = true;
    std::chrono::steady_clock::time_point next_piece{};
};

UpdateServer::UpdateServer() {
    // Port 0 lets the system choose a free one. Listening comes before the thread starts, so url()
    // is usable once the constructor returns.
    EXPECT_EQ(_listener.listen(0, "127.0.0.1"), "");
    _thread = std::thread([this] { _run(); });
}

UpdateServer::~UpdateServer() {
    _stop = true;
    _thread.join();
}

void UpdateServer::route(const std::string& path, Reply reply) {
    std::lock_guard lock(_mutex);
    _routes[path] = std::move(reply);
}

std::string UpdateServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(_listener.local_port()) + path;
}

int UpdateServer::requests(const std::string& path) const {
    std::lock_guard lock(_mutex);
    auto it = _requests.find(path);
    return it == _requests.end() ? 0 : it->second;
}

void UpdateServer::_run() {
    std::vector<std::unique_ptr<Connection>> connections;
    engine::SocketWaiter waiter;
    while (!_stop) {
        waiter.clear();
        waiter.add(_listener);
        for (auto& c : connections) waiter.add(*c->stream, c->stream->pending_output() > 0);
        // A piece falling due causes no socket event, so the wait must be short for the loop to
        // send it on time and to see _stop.
        waiter.wait(2);
        while (auto s = _listener.accept()) {
            auto c = std::make_unique<Connection>();
            c->stream = std::move(s);
            connections.push_back(std::move(c));
        }
        for (auto& c : connections) _serve(*c);
        std::erase_if(connections, [this](const std::unique_ptr<Connection>& c) {
            if (c->stream->is_connected()) return false;
            if (!c->body_done) ++_closed_early;
            return true;
        });
    }
}

void UpdateServer::_serve(Connection& c) {
    c.stream->update();
    if (!c.stream->is_connected()) return;
    if (c.answered) {
        _send_piece(c);
        return;
    }
    c.stream->read(c.in, 65536);
    size_t end = c.in.find("\r\n\r\n");
    // The head may arrive in parts; they gather in c.in until the blank line is there.
    if (end == std::string::npos) return;
    size_t first_space = c.in.find(' ');
    size_t second_space = c.in.find(' ', first_space + 1);
    // For "GET /update.zip HTTP/1.1" the spaces are at 3 and 15, so this takes 11 characters from
    // position 4.
    _answer(c, c.in.substr(first_space + 1, second_space - first_space - 1));
}

void UpdateServer::_answer(Connection& c, const std::string& path) {
    c.answered = true;
    {
        std::lock_guard lock(_mutex);
        ++_requests[path];
        auto it = _routes.find(path);
        // The reply is copied, so a later route() call cannot change one being sent.
        c.reply = it == _routes.end() ? Reply{404, "nada aqui"} : it->second;
    }
    std::string head = "HTTP/1.1 " + std::to_string(c.reply.status) + " X\r\nConnection: close\r\n";
    head += c.reply.chunked ? "Transfer-Encoding: chunked\r\n"
                            : "Content-Length: " + std::to_string(c.reply.body.size()) + "\r\n";
    c.stream->write(head + "\r\n");
    c.body_done = false;
    _send_piece(c);
}

void UpdateServer::_send_piece(Connection& c) {
    if (c.stream->pending_output() > 0) return;
    if (c.body_done) {
        // Everything has reached the kernel: closing now loses nothing.
        c.stream->close();
        return;
    }
    auto now = std::chrono::steady_clock::now();
    if (now < c.next_piece) return;
    size_t left = c.reply.body.size() - c.sent;
    size_t n = c.reply.piece == 0 ? left : std::min(c.reply.piece, left);
    std::string piece = c.reply.body.substr(c.sent, n);
    // An empty chunk would end the body, so none is framed here. A 64-byte piece goes out after
    // the size line "40", in hex.
    if (c.reply.chunked && n > 0) {
        char size_line[32];
        std::snprintf(size_line, sizeof size_line, "%zx\r\n", n);
        piece = size_line + piece + "\r\n";
    }
    c.sent += n;
    if (c.sent == c.reply.body.size()) {
        if (c.reply.chunked) piece += "0\r\n\r\n";
        c.body_done = true;
    }
    c.stream->write(piece);
    c.next_piece = now + std::chrono::milliseconds(c.reply.interval_ms);
}

}  // namespace tarku::test
