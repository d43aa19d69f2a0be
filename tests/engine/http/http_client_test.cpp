#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <thread>

#include "engine/http/http_client.hpp"
#include "engine/http/socket_waiter.hpp"
#include "engine/http/tcp_listener.hpp"
#include "tests/support/socket_wait.hpp"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A small HTTP/1.1 server on TcpListener, on its own thread:
//   /status/N  -> status N, body "status N"
//   /echo      -> method, the "x-test" and "expect" headers and the body, one per line
//   /slow      -> never answers
//   /paced/N   -> N bytes of a known pattern in 32 KiB pieces, 5 ms apart
class TestServer {
public:
    TestServer() {
        // Port 0 lets the system pick a free port. Listening comes before the thread starts, so
        // url() gives a usable address as soon as the constructor returns.
        EXPECT_EQ(_listener.listen(0, "127.0.0.1"), "");
        // Started in the body rather than in an initializer: _stop and _closed_early are declared
        // after _thread and must be initialised before _run reads them.
        _thread = std::thread([this] { _run(); });
    }
    ~TestServer() {
        // _run looks at the flag once per turn and waits 2 ms at most, so the join is quick.
        // Without the join, destroying a running std::thread would end the program.
        _stop = true;
        _thread.join();
    }
    int port() const { return _listener.local_port(); }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port()) + path;
    }
    int connections_closed_early() const { return _closed_early; }

    // Byte i of a paced body depends on i alone, so a test can check any offset without a copy: i
    // = 27 gives 'b'.
    static char pattern(size_t i) { return char('a' + i % 26); }

private:
    // A connection first collects its request in `in`, then is marked answered, and for a paced
    // reply stays in the sending phase while paced_left is above zero.
    struct Conn {
        std::unique_ptr<TcpStream> stream;
        std::string in;
        bool answered = false;
        // The two add up to the requested length; paced_sent is also the pattern offset of the
        // next piece.
        size_t paced_left = 0, paced_sent = 0;
        std::chrono::steady_clock::time_point next_piece{};
    };

    void _run() {
        std::vector<Conn> conns;
        SocketWaiter waiter;
        while (!_stop) {
            // The wait list is rebuilt each turn, because connections were added or erased in the
            // turn before.
            waiter.clear();
            waiter.add(_listener);
            for (auto& c : conns) waiter.add(*c.stream);
            // The wait is short even with no socket ready, since paced pieces fall due by the
            // clock and not by input.
            waiter.wait(2);
            while (auto s = _listener.accept()) conns.push_back(Conn{std::move(s)});
            for (auto& c : conns) _serve(c);
            std::erase_if(conns, [this](Conn& c) {
                if (c.stream->is_connected()) return false;
                // Bytes still owed here mean the client went away first. A finished paced reply
                // has brought paced_left to 0 before its own close, so it is not counted.
                if (c.paced_left > 0) ++_closed_early;
                return true;
            });
        }
    }

    void _serve(Conn& c) {
        c.stream->update();
        if (!c.stream->is_connected()) return;
        if (c.paced_left > 0) {
            // A piece goes out once its 5 ms have passed and the one before has left the output
            // buffer, so a slow reader does not make the buffer grow.
            if (std::chrono::steady_clock::now() < c.next_piece || c.stream->pending_output() > 0) return;
            // A length of 200000 gives six pieces of 32768 bytes and a last one of 3392.
            size_t n = std::min<size_t>(32768, c.paced_left);
            std::string piece(n, '\0');
            for (size_t i = 0; i < n; ++i) piece[i] = pattern(c.paced_sent + i);
            c.stream->write(piece);
            c.paced_sent += n;
            c.paced_left -= n;
            c.next_piece = std::chrono::steady_clock::now() + std::chrono::milliseconds(5);
            if (c.paced_left == 0) c.stream->close();
            return;
        }
        // One request is served per connection. A /slow connection keeps returning here until the
        // client leaves or the server stops.
        if (c.answered) return;
        // The read appends, so a request that arrives in parts grows over several turns until the
        // blank line is found.
        c.stream->read(c.in, 65536);
        size_t end = c.in.find("\r\n\r\n");
        if (end == std::string::npos) return;
        std::string head = c.in.substr(0, end);
        std::map<std::string, std::string> headers;
        // pos stands on the line break before the next header, which skips the request line. The
        // last header has no break after it in head, so next is npos and the rest is taken.
        size_t pos = head.find("\r\n");
        while (pos != std::string::npos) {
            size_t next = head.find("\r\n", pos + 2);
            std::string line =
                head.substr(pos + 2, next == std::string::npos ? std::string::npos : next - pos - 2);
            size_t colon = line.find(':');
            if (colon != std::string::npos) {
                std::string name = line.substr(0, colon);
                for (char& ch : name) ch = char(std::tolower(ch));
                // Names are stored in lower case for the lookups below; the value starts after the
                // colon and one space.
                headers[name] = line.substr(colon + 2);
            }
            pos = next;
        }
        size_t length = headers.count("content-length") ? std::stoul(headers["content-length"]) : 0;
        // The body may come later than the head. Returning keeps what was read, and the next turn
        // parses it again from the start; the 4 is the blank line's "\r\n\r\n".
        if (c.in.size() < end + 4 + length) return;
        std::string body = c.in.substr(end + 4, length);
        std::string method = head.substr(0, head.find(' '));
        // The path lies between the first two spaces. For "GET /echo HTTP/1.1" it starts at 4 and
        // the second space is at 9, so the length is 9 - 3 - 1 = 5.
        std::string path =
            head.substr(method.size() + 1, head.find(' ', method.size() + 1) - method.size() - 1);
        c.answered = true;
        if (path == "/slow") return;
        if (path.starts_with("/paced/")) {
            c.paced_left = std::stoul(path.substr(7));
            // Just the head is sent here; later calls send the body from the paced branch above.
            // next_piece is still the clock's epoch, so the first piece is due at once.
            c.stream->write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(c.paced_left) +
                            "\r\nConnection: close\r\n\r\n");
            return;
        }
        int status = 200;
        std::string reply;
        if (path.starts_with("/status/")) {
            status = std::stoi(path.substr(8));
            reply = "status " + std::to_string(status);
        } else if (path == "/echo") {
            // operator[] yields an empty string for a header that was not sent, so its line stays
            // blank.
            reply = method + "\n" + headers["x-test"] + "\n" + headers["expect"] + "\n" + body;
        } else {
            status = 404;
        }
        c.stream->write("HTTP/1.1 " + std::to_string(status) +
                        " X\r\nContent-Length: " + std::to_string(reply.size()) +
                        "\r\nX-Reply: sim\r\nConnection: close\r\n\r\n" + reply);
        c.stream->close();
    }

    TcpListener _listener;
    std::thread _thread;
    std::atomic<bool> _stop{false};
    std::atomic<int> _closed_early{0};
};

class Http : public ::testing::Test {
protected:
    // Polls the client like a frame loop until `done` or the time is up.
    void frames_until(const std::function<bool()>& done, int ms = test_support::SOCKET_WAIT_MS) {
        // `done` is tested before each poll. Running out of time is not reported, so the caller
        // must check the outcome itself.
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done() && std::chrono::steady_clock::now() < end) {
            client.poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // Empty when no callback came in time, which is why the tests assert on the result before they
    // use it.
    std::optional<HttpResponse> fetch(HttpRequest r) {
        std::optional<HttpResponse> out;
        auto started = client.start(std::move(r), [&](const HttpResponse& resp) { out = resp; });
        EXPECT_TRUE(started) << started.error;
        frames_until([&] { return out.has_value(); });
        return out;
    }

    fs::path temp_file(const std::string& name) {
        // The process id keeps test programs that run at the same time from sharing a file.
        return fs::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
    }

    // Declared before the client, so the client is destroyed first, while the server is still
    // running.
    TestServer server;
    HttpClient client;
};

TEST_F(Http, StatusCodesAndBodies) {
    for (int status : {200, 401, 404, 413, 500}) {
        auto r = fetch(HttpRequest{"GET", server.url("/status/" + std::to_string(status))});
        ASSERT_TRUE(r);
        // An HTTP error such as 404 is still a completed transfer: result stays 0 and the code is
        // in status.
        EXPECT_EQ(r->result, 0);
        EXPECT_EQ(r->status, status);
        EXPECT_EQ(r->body, "status " + std::to_string(status));
        // The server sends "X-Reply", so this also shows that the lookup ignores case.
        EXPECT_EQ(r->header("x-reply"), "sim");
    }
}

TEST_F(Http, PostSendsHeadersAndBody) {
    HttpRequest req{"POST", server.url("/echo")};
    req.headers = {"Content-Type: application/json", "X-Test: olá"};
    req.body = std::string(3000, 'j');  // long enough that a client would ask to continue first
    auto r = fetch(req);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    // No "Expect: 100-continue": a server that never answers it would cost a second per request.
    EXPECT_EQ(r->body, "POST\nolá\n\n" + req.body);
}

TEST_F(Http, ATimeLimitEndsASilentTransfer) {
    HttpRequest req{"GET", server.url("/slow")};
    // The limit has to expire before frames_until gives up, or fetch would return nothing.
    req.timeout_s = 0.3;
    auto r = fetch(req);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->result, 28);  // the transport's "timed out"
    EXPECT_EQ(r->status, 0);
    EXPECT_NE(r->error, "");
}

TEST_F(Http, RefusedConnectionIsATransportFailure) {
    TcpListener gone;
    // Listening and closing again yields a port number on which nothing listens any more, so the
    // connection is refused.
    ASSERT_EQ(gone.listen(0), "");
    int port = gone.local_port();
    gone.close();
    auto r = fetch(HttpRequest{"GET", "http://127.0.0.1:" + std::to_string(port) + "/"});
    ASSERT_TRUE(r);
    EXPECT_NE(r->result, 0);
    EXPECT_EQ(r->status, 0);
}

TEST_F(Http, DownloadsToAFileWithProgress) {
    // At 32768 bytes a piece this takes 19 pieces, 5 ms or more apart: about 90 ms, long enough
    // for polls to see a partial count.
    const size_t size = 600000;
    fs::path path = temp_file("http_download");
    HttpRequest req{"GET", server.url("/paced/" + std::to_string(size))};
    req.download_path = path.string();
    std::optional<HttpResponse> out;
    auto started = client.start(req, [&](const HttpResponse& r) { out = r; });
    ASSERT_TRUE(started);
    bool saw_partial = false;
    int64_t last = 0;
    frames_until([&] {
        if (auto p = client.progress(started.id)) {
            EXPECT_GE(p->received, last);
            last = p->received;
            if (p->total == int64_t(size) && p->received > 0 && p->received < p->total) saw_partial = true;
        }
        return out.has_value();
    });
    ASSERT_TRUE(out);
    EXPECT_EQ(out->status, 200);
    EXPECT_TRUE(saw_partial);
    EXPECT_EQ(out->body, "");
    ASSERT_EQ(fs::file_size(path), size);
    std::ifstream in(path, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), {});
    // The step of 4099 shares no factor with 26, so the samples cover all the letters. A lost
    // 32768-byte piece would shift the pattern by 32768 mod 26 = 8 letters.
    for (size_t i = 0; i < size; i += 4099) ASSERT_EQ(content[i], TestServer::pattern(i)) << i;
    // A finished transfer no longer has any progress to report.
    EXPECT_FALSE(client.progress(started.id));
    fs::remove(path);
}

TEST_F(Http, CancelStopsTheTransferSilentlyAndRemovesThePartialFile) {
    fs::path path = temp_file("http_cancel");
    // 20000000 bytes are 611 pieces and take over 3 seconds, so the cancel falls in the middle.
    HttpRequest req{"GET", server.url("/paced/20000000")};
    req.download_path = path.string();
    bool called = false;
    auto started = client.start(req, [&](const HttpResponse&) { called = true; });
    ASSERT_TRUE(started);
    frames_until([&] {
        auto p = client.progress(started.id);
        return p && p->received > 0;
    });
    client.cancel(started.id);
    // The transfer stops counting at once, while the server may notice the closed connection
    // later; hence the loop below.
    EXPECT_EQ(client.in_flight(), 0);
    frames_until([&] { return server.connections_closed_early() > 0 && !fs::exists(path); });
    EXPECT_EQ(server.connections_closed_early(), 1);
    EXPECT_FALSE(fs::exists(path));
    // More polls give a wrongly queued callback the chance to show itself.
    for (int i = 0; i < 20; ++i) client.poll();
    EXPECT_FALSE(called);
}

TEST_F(Http, ABodyOverItsLimitFailsInsteadOfGrowing) {
    HttpRequest req{"GET", server.url("/paced/200000")};
    // The reply is twice this long. The part received must not be handed over as if it were the
    // body.
    req.max_body = 100000;
    auto r = fetch(req);
    ASSERT_TRUE(r);
    EXPECT_NE(r->result, 0);
    EXPECT_EQ(r->body, "");
}

TEST_F(Http, ACallbackWhoseOwnerDiedNeverRuns) {
    bool called = false, other = false;
    {
        Object owner;
        client.start(
            HttpRequest{"GET", server.url("/status/200")}, [&](const HttpResponse&) { called = true; },
            &owner);
    }
    client.start(HttpRequest{"GET", server.url("/status/200")}, [&](const HttpResponse&) { other = true; });
    // Waiting for in_flight() to reach 0 covers the first request too, so `called` is not false
    // merely because that transfer is still running.
    frames_until([&] { return other && client.in_flight() == 0; });
    EXPECT_TRUE(other);
    EXPECT_FALSE(called);
}

TEST_F(Http, RequestsThatCannotStartSayWhyAtOnce) {
    // Each entry has one reason to be refused: a scheme other than HTTP, an empty URL, a line
    // break that would split the head, a header without a colon, or a download folder that does
    // not exist.
    const HttpRequest bad[] = {
        {"GET", "ftp://127.0.0.1/file"},
        {"GET", "file:///etc/passwd"},
        {"GET", ""},
        {"GET", server.url("/echo"), {"X-Test: a\r\nX-Injected: b"}},
        {"GET", server.url("/echo"), {"no colon"}},
        {"GET\r\n", server.url("/echo")},
        {"GET", server.url("/echo"), {}, "", 0.0, "/no/such/folder/file.zip"},
    };
    for (const auto& r : bad) {
        // The refusal must come through the return value alone; the callback fails the test if it
        // runs.
        auto started = client.start(r, [](const HttpResponse&) { FAIL(); });
        EXPECT_FALSE(started) << r.url;
        EXPECT_NE(started.error, "");
    }
    EXPECT_EQ(client.in_flight(), 0);
}

TEST_F(Http, DestroyingTheClientWithTransfersInFlightIsClean) {
    auto c = std::make_unique<HttpClient>();
    fs::path path = temp_file("http_abandoned");
    HttpRequest req{"GET", server.url("/paced/20000000")};
    req.download_path = path.string();
    ASSERT_TRUE(c->start(req, [](const HttpResponse&) {}));
    ASSERT_TRUE(c->start(HttpRequest{"GET", server.url("/slow")}, [](const HttpResponse&) {}));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The client is never polled here, so its destructor has to end both transfers and remove the
    // partial file by itself.
    c.reset();
    EXPECT_FALSE(fs::exists(path));
}

}  // namespace
