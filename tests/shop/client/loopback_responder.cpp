/*
 * Answers HTTP requests for the client tests without a thread of its own: nothing moves unless the
 * test calls poll(). A poll accepts new connections, reads what has arrived, records a request
 * once it is complete, and answers it unless its route is held. A held request stays open and is
 * looked at again on later polls. One connection carries one request.
 */
#include "tests/shop/client/loopback_responder.hpp"

#include <algorithm>
#include <cctype>

namespace tarku::testing {

namespace {

// Text of nothing but blanks gives an empty string; the check on `b` avoids a substr() from npos,
// which would throw.
std::string trim(const std::string& text) {
    size_t b = text.find_first_not_of(" \t");
    size_t e = text.find_last_not_of(" \t");
    return b == std::string::npos ? "" : text.substr(b, e - b + 1);
}

const char* reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 401:
            return "Unauthorized";
        case 404:
            return "Not Found";
        case 429:
            return "Too Many Requests";
        case 502:
            return "Bad Gateway";
        default:
            return "Status";
    }
}

}  // namespace

LoopbackResponder::LoopbackResponder() {
    // Port 0 lets the system pick a free port, so test processes running side by side do not
    // collide; port() tells which it was.
    _listener.listen(0, "127.0.0.1");
}

std::string LoopbackResponder::url() const {
    return "http://127.0.0.1:" + std::to_string(port());
}

void LoopbackResponder::on(const std::string& route, Handler handler) {
    // A later call for the same route replaces the handler, which lets a test change the reply
    // midway.
    _routes[route] = std::move(handler);
}

int LoopbackResponder::count(const std::string& route) const {
    // Requests are recorded when parsed, so one that is still held counts as well.
    return int(std::count_if(_requests.begin(), _requests.end(),
                             [&](const Request& r) { return r.method + " " + r.path == route; }));
}

bool LoopbackResponder::_parse(Connection& c) {
    size_t end = c.buffer.find("\r\n\r\n");
    // Nothing is consumed on an early return; the next poll parses the longer buffer from its
    // start.
    if (end == std::string::npos) return false;
    std::string head = c.buffer.substr(0, end);
    Request r;
    size_t line_end = head.find("\r\n");
    std::string first = head.substr(0, line_end);
    size_t s1 = first.find(' ');
    size_t s2 = first.find(' ', s1 + 1);
    r.method = first.substr(0, s1);
    // For "GET /loja HTTP/1.1" the spaces are at 3 and 9, so the path is the 5 characters from
    // index 4.
    r.path = first.substr(s1 + 1, s2 - s1 - 1);
    size_t pos = line_end == std::string::npos ? head.size() : line_end + 2;
    while (pos < head.size()) {
        size_t next = head.find("\r\n", pos);
        std::string line = head.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
        size_t colon = line.find(':');
        if (colon != std::string::npos) {
            std::string name = trim(line.substr(0, colon));
            // Lower case makes the content-length lookup below work however the client spells the
            // name.
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char ch) { return std::tolower(ch); });
            r.headers[name] = trim(line.substr(colon + 1));
        }
        if (next == std::string::npos) break;
        pos = next + 2;
    }
    size_t length = r.headers.count("content-length") ? std::stoul(r.headers["content-length"]) : 0;
    // The 4 is the blank line's "\r\n\r\n". With `end` at 100 and a 20-byte body, 124 bytes must
    // be there.
    if (c.buffer.size() < end + 4 + length) return false;
    r.body = c.buffer.substr(end + 4, length);
    c.request = std::move(r);
    c.parsed = true;
    _requests.push_back(c.request);
    return true;
}

void LoopbackResponder::_answer(Connection& c) {
    std::string route = c.request.method + " " + c.request.path;
    Answer a{404, "{\"erro\":\"Rota não existe.\"}"};
    auto it = _routes.find(route);
    // The handler runs when the answer goes out, not when the request arrived, so a held request
    // gets the handler and data current at its release.
    if (it != _routes.end()) a = it->second(c.request);
    std::string out = "HTTP/1.1 " + std::to_string(a.status) + " " + reason(a.status) +
                      "\r\nContent-Type: " + a.content_type +
                      "\r\nContent-Length: " + std::to_string(a.body.size()) +
                      "\r\nConnection: close\r\n\r\n" + a.body;
    c.stream->write(out);
    c.stream->close();
}

void LoopbackResponder::poll() {
    while (auto stream = _listener.accept()) _open.push_back(Connection{std::move(stream), "", false, {}});
    for (Connection& c : _open) {
        if (!c.stream || !c.stream->is_connected()) continue;
        c.stream->update();
        // A held request is parsed once; parsing it again would record it twice.
        if (!c.parsed) {
            c.stream->read(c.buffer, 65536);
            if (!_parse(c)) continue;
        }
        std::string route = c.request.method + " " + c.request.path;
        if (_held[route]) {
            // Each pass lets one request through, oldest connection first: with two passes and
            // three waiting, the third stays. A pass given early is kept until used.
            if (_passes[route] == 0) continue;
            --_passes[route];
        }
        _answer(c);
    }
    // Removed after the loop, since erasing inside it would invalidate the iteration.
    std::erase_if(_open, [](const Connection& c) { return !c.stream || !c.stream->is_connected(); });
}

}  // namespace tarku::testing
