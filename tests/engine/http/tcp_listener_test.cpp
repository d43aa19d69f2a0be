/*
 * Checks TcpListener, TcpStream and SocketWaiter over real loopback connections, with both ends
 * held by one thread. The fixture listens, connects and accepts, and a test then plays client and
 * server in turn. Because reads and accepts do not block, the tests wait on a SocketWaiter or
 * repeat update() and read() until a deadline.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "engine/http/socket_waiter.hpp"
#include "engine/http/tcp_listener.hpp"
#include "engine/http/tcp_stream.hpp"
#include "tests/support/socket_wait.hpp"

using namespace engine;

namespace {

// accept() returns at once, so the wait comes first; a timeout or a failed wait gives null.
std::unique_ptr<TcpStream> accept_within(TcpListener& l, int ms = 2000) {
    SocketWaiter w;
    w.add(l);
    if (w.wait(ms) <= 0) return nullptr;
    return l.accept();
}

class Tcp : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(listener.listen(0, "127.0.0.1"), "");
        // This can succeed before accept() is called, since the system completes the handshake for
        // a listening socket. That is what lets one thread hold both ends.
        client = TcpStream::connect("127.0.0.1", listener.local_port(), 1000);
        ASSERT_TRUE(client);
        server = accept_within(listener);
        ASSERT_TRUE(server);
    }
    TcpListener listener;
    std::unique_ptr<TcpStream> client, server;
};

TEST_F(Tcp, StreamsCarryBytesBothWaysWithoutBlocking) {
    EXPECT_TRUE(server->peer_is_loopback());
    EXPECT_EQ(server->peer_ip(), "127.0.0.1");
    EXPECT_FALSE(listener.accept());  // no second connection waits
    std::string in;
    EXPECT_EQ(server->read(in, 100), 0u);  // nothing yet, and no block
    EXPECT_EQ(server->update(), TcpStream::Status::CONNECTED);

    ASSERT_TRUE(client->write("GET / HTTP/1.1\r\n\r\n"));
    SocketWaiter w;
    // add() returns the index by which readable() is asked after the wait.
    int at = w.add(*server);
    ASSERT_EQ(w.wait(2000), 1);
    EXPECT_TRUE(w.readable(at));
    // The read cap holds: at most what was asked for, the rest stays.
    EXPECT_EQ(server->read(in, 4), 4u);
    EXPECT_EQ(in, "GET ");
    // Reads append to the string, so the rest joins the four bytes already there.
    server->read(in, 8192);
    EXPECT_EQ(in, "GET / HTTP/1.1\r\n\r\n");
}

TEST_F(Tcp, AClosedPeerIsNoticedAndWritingToItNeverKills) {
    client.reset();
    // The server learns of the close through update(), and it may take a moment to arrive, hence
    // the repeated calls.
    test_support::wait_until([&] { return server->update() != TcpStream::Status::CONNECTED; });
    EXPECT_FALSE(server->is_connected());
    // SIGPIPE would end the test program here.
    for (int i = 0; i < 5; ++i) server->write(std::string(65536, 'x'));
    EXPECT_FALSE(server->write("x"));
}

TEST_F(Tcp, APeerThatEndsItsSendingSideCanStillBeAnswered) {
    ASSERT_TRUE(client->write("GET / HTTP/1.1\r\n\r\n"));
    // Ends the client's sending side but leaves its receiving side open, as a client may do after
    // its last request.
    ASSERT_EQ(::shutdown(client->fd(), SHUT_WR), 0);
    SocketWaiter w;
    w.add(*server);
    ASSERT_EQ(w.wait(2000), 1);
    std::string in;
    // The request and the end of input arrive together: both are seen in one read.
    server->read(in, 8192);
    EXPECT_EQ(in, "GET / HTTP/1.1\r\n\r\n");
    // Checked before update() to show that the read by itself recorded the end of input.
    EXPECT_EQ(server->status(), TcpStream::Status::INPUT_ENDED);
    EXPECT_EQ(server->update(), TcpStream::Status::INPUT_ENDED);
    // A half-closed stream no longer counts as connected, so code that still wants to answer has
    // to ask can_write().
    EXPECT_FALSE(server->is_connected());
    EXPECT_TRUE(server->can_write());
    ASSERT_TRUE(server->write("HTTP/1.1 200 OK\r\n\r\n"));
    server->close();
    std::string got;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (client->is_connected() && std::chrono::steady_clock::now() < end) {
        client->read(got, 1 << 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(got, "HTTP/1.1 200 OK\r\n\r\n");
}

TEST_F(Tcp, DataSentBeforeClosingStillArrives) {
    std::string reply(200000, 'r');
    server->write(reply);
    // Unread input must not turn the close into a reset that eats the reply.
    client->write("unread request bytes");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(test_support::SOCKET_WAIT_MS);
    std::string got;
    // 200000 bytes may be more than the socket takes at once; update() sends the remainder. The
    // client reads in the same loop, because with one thread full buffers would otherwise stall
    // both ends.
    while (server->pending_output() > 0 && std::chrono::steady_clock::now() < end) {
        server->update();
        client->read(got, 1 << 20);
    }
    server->close();
    while (client->is_connected() && std::chrono::steady_clock::now() < end) {
        client->read(got, 1 << 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(got, reply);
}

TEST(TcpListener, APortInUseGivesTheSystemErrorNumber) {
    TcpListener a, b;
    ASSERT_EQ(a.listen(0), "");
    std::string error = b.listen(a.local_port());
    EXPECT_NE(error, "");
    EXPECT_EQ(b.error_code(), EADDRINUSE);
    // The message must contain the number as well, so that a log line is enough to find the cause.
    EXPECT_NE(error.find(std::to_string(EADDRINUSE)), std::string::npos);
    EXPECT_FALSE(b.is_listening());
    // An address that cannot be parsed, a port above 65535 and a connection to port 0 are reported
    // as failures too.
    EXPECT_NE(b.listen(80, "not-an-address"), "");
    EXPECT_NE(b.listen(70000), "");
    EXPECT_FALSE(TcpStream::connect("127.0.0.1", 0, 100));
}

TEST(TcpListener, ListensOnIpv6Loopback) {
    TcpListener l;
    // A machine without IPv6 skips the test instead of failing it.
    if (l.listen(0, "::1") != "") GTEST_SKIP() << "no IPv6 loopback here";
    auto c = TcpStream::connect("::1", l.local_port(), 1000);
    ASSERT_TRUE(c);
    auto s = accept_within(l);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->peer_is_loopback());
}

TEST(SocketWaiter, TimesOutWhenNothingIsReady) {
    TcpListener l;
    ASSERT_EQ(l.listen(0), "");
    SocketWaiter w;
    int at = w.add(l);
    EXPECT_EQ(w.wait(10), 0);
    EXPECT_FALSE(w.readable(at));
    // An index that add() did not return reads as not ready.
    EXPECT_FALSE(w.readable(99));
}

}  // namespace
