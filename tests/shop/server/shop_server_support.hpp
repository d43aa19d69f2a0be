/*
 * Helpers for driving the shop server from outside, over plain sockets or as a separate process.
 * request_text and bearer build a request, RawClient carries it, and parse_reply turns the
 * received bytes into an HttpReply; exchange joins the last two steps. ShopProcess starts the
 * binary and watches its output and exit code, while KeyListServer plays the key list's host on a
 * thread of its own. RawClient blocks while it reads, so the server must answer from another
 * thread or process, or have run its frame beforehand.
 */
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/http/socket_waiter.hpp"
#include "engine/http/tcp_listener.hpp"
#include "engine/http/tcp_stream.hpp"
#include "engine/io/json_util.hpp"

namespace shop_test {

using Json = nlohmann::ordered_json;

// A temporary folder removed with the object.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::path(::testing::TempDir()) / "shop-XXXXXX").string();
        // mkdtemp replaces the six X in the buffer itself, so pattern holds the real name only
        // after the call.
        if (::mkdtemp(pattern.data()) != nullptr) _path = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        // The overload with an error code keeps the destructor from throwing; a test may have
        // removed the folder already.
        std::filesystem::remove_all(_path, ignored);
    }
    const std::string& path() const { return _path; }
    std::string file(const std::string& name) const { return _path + "/" + name; }

private:
    std::string _path;
};

inline std::string read_text(const std::string& path) {
    // A file that cannot be opened yields an empty string, so a caller cannot tell it from an
    // empty file.
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// A port nobody listens on right now.
inline int free_port() {
    engine::TcpListener probe;
    probe.listen(0, "127.0.0.1");
    return probe.local_port();
}

struct HttpReply {
    int status = 0;  // 0: the connection closed without a reply
    std::map<std::string, std::string> headers;  // names as sent
    std::string body;
    std::string raw;
    Json json() const {
        Json value;
        // Text over 1 MiB, nested deeper than 64 levels or not JSON gives a null value, so a
        // comparison with an expected field fails instead of throwing.
        if (!engine::parse_json_limited(body, 1 << 20, 64, value)) return Json();
        return value;
    }
};

inline HttpReply parse_reply(const std::string& raw) {
    HttpReply reply;
    reply.raw = raw;
    size_t end = raw.find("\r\n\r\n");
    // Without a complete head the status stays 0, and only raw shows what arrived.
    if (end == std::string::npos || !raw.starts_with("HTTP/1.1 ")) return reply;
    // The prefix "HTTP/1.1 " is 9 characters long, and atoi stops at the space after the code.
    reply.status = std::atoi(raw.c_str() + 9);
    std::string head = raw.substr(0, end);
    size_t pos = head.find("\r\n");
    // pos stays on the line break before the header being read. In "HTTP/1.1 200 X\r\nA: b" it is
    // 14, the line starts at 16, and "A" maps to "b". If a name repeats, the last value wins.
    while (pos != std::string::npos) {
        size_t next = head.find("\r\n", pos + 2);
        std::string line = head.substr(pos + 2, next == std::string::npos ? std::string::npos : next - pos - 2);
        size_t colon = line.find(": ");
        if (colon != std::string::npos) reply.headers[line.substr(0, colon)] = line.substr(colon + 2);
        pos = next;
    }
    // The body is whatever followed the blank line; it is not checked against Content-Length.
    reply.body = raw.substr(end + 4);
    return reply;
}

// A blocking client socket on 127.0.0.1, optionally bound to another local
// loopback address so a test can be several clients.
class RawClient {
public:
    RawClient(int port, const std::string& from = "") {
        // Close-on-exec keeps a ShopProcess started later from inheriting the socket, which would
        // hold the connection open after this object closes it.
        _fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (!from.empty()) {
            sockaddr_in local{};
            // The port is left at 0, so only the address is fixed and the system picks the port.
            local.sin_family = AF_INET;
            inet_pton(AF_INET, from.c_str(), &local.sin_addr);
            ::bind(_fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
        }
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(uint16_t(port));
        inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        _connected = ::connect(_fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }
    ~RawClient() {
        if (_fd >= 0) ::close(_fd);
    }
    // The object owns its descriptor, and a copy would close it a second time.
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return _connected; }
    bool send(const std::string& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            // The kernel may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a
            // write to a closed connection into a false result instead of a SIGPIPE that would end
            // the test program.
            ssize_t n = ::send(_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += size_t(n);
        }
        return true;
    }
    // Everything until the server closes, or until `timeout_ms` passes.
    std::string read_all(int timeout_ms = 8000) {
        std::string out;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (true) {
            // The remaining time is worked out anew each round, so a server that sends in small
            // pieces cannot stretch the limit.
            int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
            if (left <= 0) break;
            pollfd p{_fd, POLLIN, 0};
            if (::poll(&p, 1, left) <= 0) break;
            char block[16384];
            ssize_t n = ::recv(_fd, block, sizeof block, 0);
            if (n <= 0) {
                // Set only when recv reports the end or an error. After a timeout it stays false,
                // which is how a test tells a silent server from a closed connection.
                _closed = true;
                // A result of 0 is an orderly close; only a negative one with ECONNRESET counts as
                // a reset.
                _reset = n < 0 && errno == ECONNRESET;
                break;
            }
            out.append(block, size_t(n));
        }
        return out;
    }
    bool closed() const { return _closed; }
    // Closed by a reset rather than in order.
    bool reset() const { return _reset; }
    // Says the request is all there is, as some clients do, and keeps reading.
    void end_sending() { ::shutdown(_fd, SHUT_WR); }

private:
    int _fd = -1;
    bool _connected = false;
    bool _closed = false;
    bool _reset = false;
};

inline HttpReply exchange(int port, const std::string& request, const std::string& from = "") {
    RawClient client(port, from);
    // A failed connection or send gives the default reply, whose status 0 looks the same as a
    // close without an answer.
    if (!client.connected() || !client.send(request)) return {};
    return parse_reply(client.read_all());
}

inline std::string request_text(const std::string& method, const std::string& target, const std::string& body = "",
                                 const std::vector<std::string>& headers = {}) {
    // The proxy would keep the connection open for the next request otherwise.
    std::string out = method + " " + target + " HTTP/1.1\r\nHost: loja\r\nConnection: close\r\n";
    for (const auto& h : headers) out += h + "\r\n";
    // A POST announces its length even when the body is empty, as Content-Length: 0, while a GET
    // without a body carries no such header.
    if (!body.empty() || method == "POST") out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return out + "\r\n" + body;
}

inline std::string bearer(const Json& account) {
    // An account object without these fields gives empty parts rather than an exception, so the
    // server is the one to refuse it.
    return "Authorization: Bearer " + account.value("id", std::string()) + "." + account.value("token", std::string());
}

// A reply without the server clock, which moves between two requests.
inline Json without_clock(Json value) {
    if (value.is_object()) value.erase("agora");
    return value;
}

// The real tarku-shop on a free port with its output captured.
class ShopProcess {
public:
    ShopProcess(const std::string& data_path, std::map<std::string, std::string> env = {}, int port = 0)
        : _port(port ? port : free_port()) {
        // Used unless the test names its own key list. The address is on loopback, so the default
        // does not reach out to the network.
        if (!env.count("TARKU_KEYS_URL")) env["TARKU_KEYS_URL"] = "http://127.0.0.1:9/chaves.json";
        int out[2], err[2];
        if (pipe(out) != 0 || pipe(err) != 0) return;
        _pid = fork();
        if (_pid == 0) {
            // The pipes take the place of stdout and stderr before the originals are closed; the
            // child needs neither the read ends nor the spare descriptors.
            dup2(out[1], STDOUT_FILENO);
            dup2(err[1], STDERR_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            ::close(err[0]);
            ::close(err[1]);
            // Set after the fork, so the variables reach the shop but leave the test program's own
            // environment untouched.
            for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
            std::string port_text = std::to_string(_port);
            execl(TARKU_SHOP_BINARY, TARKU_SHOP_BINARY, "--port", port_text.c_str(), "--data", data_path.c_str(),
                  static_cast<char*>(nullptr));
            // Reached only if execl fails. _exit skips the exit handlers and buffered output that
            // the child copied from the test program.
            _exit(127);
        }
        ::close(out[1]);
        ::close(err[1]);
        // The parent has let go of the write ends, so a read reports the end of the stream once
        // the process is gone. wait_for_line relies on that to stop early.
        _out = out[0];
        _err = err[0];
    }
    ~ShopProcess() {
        // Only a process that stop has not yet collected is killed and waited for. Once collected,
        // its number could belong to another process.
        if (_pid > 0 && _exit_code == NOT_DONE) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, nullptr, 0);
        }
        if (_out >= 0) ::close(_out);
        if (_err >= 0) ::close(_err);
    }

    int port() const { return _port; }

    // Reads stdout lines until one begins with `prefix` or the process ends.
    bool wait_for_line(const std::string& prefix, int timeout_ms = 10000) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        std::string line;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{_out, POLLIN, 0};
            // Waits in slices of 50 ms so that the deadline is checked even when nothing is
            // printed.
            if (::poll(&p, 1, 50) <= 0) continue;
            char c;
            // Reading one byte at a time leaves what follows the matching line in the pipe for the
            // next call.
            if (::read(_out, &c, 1) != 1) return false;
            if (c != '\n') {
                line += c;
                continue;
            }
            _stdout += line + "\n";
            if (line.starts_with(prefix)) return true;
            line.clear();
        }
        return false;
    }
    bool wait_listening() { return wait_for_line("Loja ouvindo em "); }

    // Exit code after `sig` (or after it ends by itself when sig is 0); -1 if killed.
    int stop(int sig = SIGTERM, int timeout_ms = 10000) {
        // The process can be collected only once, so later calls return the stored code and ignore
        // their arguments.
        if (_exit_code != NOT_DONE) return _exit_code;
        if (sig) ::kill(_pid, sig);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        int status = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            // WNOHANG makes this a check rather than a wait, repeated every 10 ms until the
            // deadline; after that the process is killed and the result is -1.
            if (::waitpid(_pid, &status, WNOHANG) == _pid) {
                _exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                return _exit_code;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(_pid, SIGKILL);
        ::waitpid(_pid, &status, 0);
        _exit_code = -1;
        return _exit_code;
    }
    std::string error_output() {
        std::string out;
        char block[4096];
        int flags = fcntl(_err, F_GETFL, 0);
        // Non-blocking reads return what has been written so far, so this also works while the
        // process is running. The text is consumed: a second call gives only what came after.
        fcntl(_err, F_SETFL, flags | O_NONBLOCK);
        ssize_t n;
        while ((n = ::read(_err, block, sizeof block)) > 0) out.append(block, size_t(n));
        return out;
    }

    HttpReply send(const std::string& request, const std::string& from = "") { return exchange(_port, request, from); }

private:
    // Outside the exit codes 0 to 255 and different from the -1 of a killed process.
    static constexpr int NOT_DONE = -1000;
    int _port;
    pid_t _pid = -1;
    int _out = -1, _err = -1;
    int _exit_code = NOT_DONE;
    std::string _stdout;
};

// Serves one fixed body to every GET, on its own thread, and counts them:
// the ad network's key list for the verifier.
class KeyListServer {
public:
    KeyListServer() {
        EXPECT_EQ(_listener.listen(0, "127.0.0.1"), "");
        // Started once the listener has its port, so url() is valid from construction on.
        _thread = std::thread([this] { _run(); });
    }
    ~KeyListServer() {
        // The flag must be set before the join, since the loop ends only when it sees it; the
        // short wait in the loop keeps that delay small.
        _stop = true;
        _thread.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(_listener.local_port()) + "/chaves.json"; }
    void set_body(std::string body, int status = 200) {
        // Body and status change together under the lock, so a reply being built on the other
        // thread cannot mix old and new.
        std::lock_guard lock(_mutex);
        _body = std::move(body);
        _status = status;
    }
    int requests() const { return _requests; }

private:
    void _run() {
        std::vector<std::pair<std::unique_ptr<engine::TcpStream>, std::string>> conns;
        engine::SocketWaiter waiter;
        while (!_stop) {
            // The set of connections changes from pass to pass, so the waiter is filled afresh
            // each time.
            waiter.clear();
            waiter.add(_listener);
            for (auto& c : conns) waiter.add(*c.first);
            waiter.wait(5);
            while (auto s = _listener.accept()) conns.emplace_back(std::move(s), std::string());
            for (auto& [stream, in] : conns) {
                stream->update();
                if (!stream->is_connected()) continue;
                stream->read(in, 65536);
                // The request may arrive in pieces; they gather in this connection's string until
                // the blank line shows up. Neither method nor path is looked at.
                if (in.find("\r\n\r\n") == std::string::npos) continue;
                // Held while the reply is put together, so the announced length is that of the
                // body sent with it.
                std::lock_guard lock(_mutex);
                ++_requests;
                stream->write("HTTP/1.1 " + std::to_string(_status) + " X\r\nContent-Length: " +
                              std::to_string(_body.size()) + "\r\nConnection: close\r\n\r\n" + _body);
                stream->close();
            }
            std::erase_if(conns, [](auto& c) { return !c.first->is_connected(); });
        }
    }

    engine::TcpListener _listener;
    // The constructor body assigns the running thread, so the members declared below are already
    // initialised when _run first reads them.
    std::thread _thread;
    std::atomic<bool> _stop{false};
    std::atomic<int> _requests{0};
    std::mutex _mutex;
    std::string _body = "{}";
    int _status = 200;
};

}  // namespace shop_test
