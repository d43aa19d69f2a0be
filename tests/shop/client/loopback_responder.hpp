#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/http/tcp_listener.hpp"
#include "engine/http/tcp_stream.hpp"

namespace tarku::testing {

// A tiny HTTP/1.1 server on 127.0.0.1 for the client tests: each request
// gets the answer its handler gives, or waits while its route is held. It
// runs on the test's own thread, in poll().
class LoopbackResponder {
public:
    struct Request {
        std::string method;
        std::string path;
        std::map<std::string, std::string> headers;  // names in lower case
        std::string body;
    };
    struct Answer {
        int status = 200;
        std::string body = "{}";
        std::string content_type = "application/json; charset=utf-8";
    };
    using Handler = std::function<Answer(const Request&)>;

    LoopbackResponder();
    int port() const { return _listener.local_port(); }
    std::string url() const;

    // "METHOD /path" -> handler; unknown routes answer 404 {"erro": "Rota não existe."}.
    void on(const std::string& route, Handler handler);
    // Requests of a held route wait unanswered until it is released.
    void hold(const std::string& route) { _held[route] = true; }
    void release(const std::string& route) { _held[route] = false; }
    // Lets one waiting request of a held route through.
    void release_one(const std::string& route) { ++_passes[route]; }

    // Every request seen, in arrival order.
    const std::vector<Request>& requests() const { return _requests; }
    int count(const std::string& route) const;

    void poll();

private:
    struct Connection {
        std::unique_ptr<engine::TcpStream> stream;
        std::string buffer;
        bool parsed = false;
        Request request;
    };
    bool _parse(Connection& c);
    void _answer(Connection& c);

    engine::TcpListener _listener;
    std::map<std::string, Handler> _routes;
    std::map<std::string, bool> _held;
    std::map<std::string, int> _passes;
    std::vector<Request> _requests;
    std::vector<Connection> _open;
};

}  // namespace tarku::testing
