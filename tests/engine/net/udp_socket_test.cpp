/*
 * Sends datagrams between UDP sockets on the loopback address, then checks IPv4 parsing and host
 * name resolution. The socket tests bind to port 0 so that the system picks a free port, read it
 * back with local_port() and aim the other socket's sends at it. receive() returns at once when
 * nothing waits, so a test that expects data polls through receive_within() until a datagram comes
 * or the time runs out.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "engine/net/host_resolver.hpp"
#include "engine/net/net_address.hpp"
#include "engine/net/udp_socket.hpp"
#include "tests/support/socket_wait.hpp"

using namespace engine;

namespace {

// The deadline uses the steady clock, so a change of the system time cannot stretch or cut the
// wait. With ms at 0 or below the loop body is skipped and the result is nullopt even if data
// waits.
std::optional<UdpDatagram> receive_within(UdpSocket& s, int ms = test_support::SOCKET_WAIT_MS) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (auto d = s.receive()) return d;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return std::nullopt;
}

TEST(UdpSocket, ExchangesDatagramsWithTheRightSource) {
    UdpSocket a, b;
    ASSERT_EQ(a.bind(0, "127.0.0.1"), "");
    ASSERT_EQ(b.bind(0, "127.0.0.1"), "");
    EXPECT_GT(a.local_port(), 0);
    EXPECT_FALSE(b.receive());  // nothing waits: no block, no data
    // 6 visible characters and 58 zero bytes make 64: the payload must travel by its length, not
    // end at the first zero.
    std::string query = std::string("TARKU?") + std::string(58, '\0');
    ASSERT_TRUE(a.send_to(*NetAddress::from_ip("127.0.0.1", b.local_port()), query));
    auto got = receive_within(b);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->data, query);
    EXPECT_EQ(got->from.to_string(), "127.0.0.1:" + std::to_string(a.local_port()));
    // The reply goes to the address taken from the datagram, so `from` must work as a destination
    // too.
    ASSERT_TRUE(b.send_to(got->from, "{}"));
    auto reply = receive_within(a);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->data, "{}");
}

TEST(UdpSocket, PortInUseFailsWithTheSystemError) {
    UdpSocket a, b;
    ASSERT_EQ(a.bind(0, "127.0.0.1"), "");
    std::string error = b.bind(a.local_port(), "127.0.0.1");
    EXPECT_NE(error, "");
    EXPECT_EQ(b.error_code(), EADDRINUSE);
    // A failed bind leaves the socket closed, which is why the send below must report false.
    EXPECT_FALSE(b.is_open());
    EXPECT_FALSE(b.send_to(*NetAddress::from_ip("127.0.0.1", a.local_port()), "x"));
    EXPECT_NE(b.bind(1, "not an ip"), "");
}

TEST(UdpSocket, AnErrorLeftByAnEarlierSendDoesNotHideData) {
    UdpSocket a, closed, b;
    ASSERT_EQ(a.bind(0, "127.0.0.1"), "");
    ASSERT_EQ(closed.bind(0, "127.0.0.1"), "");
    // Read before close(), while the socket still has its port.
    int dead_port = closed.local_port();
    closed.close();
    ASSERT_EQ(b.bind(0, "127.0.0.1"), "");
    a.send_to(*NetAddress::from_ip("127.0.0.1", dead_port), "lost");  // answered by ICMP unreachable
    // Gives the ICMP answer time to reach `a` before the good datagram is sent.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    b.send_to(*NetAddress::from_ip("127.0.0.1", a.local_port()), "kept");
    auto got = receive_within(a);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->data, "kept");
}

struct AddressCase {
    const char* ip;
    int port;
    bool ok;
};

TEST(NetAddress, ParsesOnlyDottedQuadsAndPorts) {
    const AddressCase cases[] = {
        {"127.0.0.1", 7777, true},
        {"0.0.0.0", 0, true},
        {"255.255.255.255", 65535, true},
        {"256.1.1.1", 1, false},
        {"1.2.3", 1, false},
        {"localhost", 1, false},
        {"", 1, false},
        {"127.0.0.1", 65536, false},
        {"127.0.0.1", -1, false},
        {"::1", 1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NetAddress::from_ip(c.ip, c.port).has_value(), c.ok) << c.ip << " " << c.port;
    EXPECT_TRUE(NetAddress::from_ip("127.4.5.6", 1)->is_loopback());
    EXPECT_FALSE(NetAddress::from_ip("10.0.0.1", 1)->is_loopback());
}

TEST(HostResolver, LiteralsLocalhostAndFailures) {
    EXPECT_EQ(HostResolver::resolve_ipv4("10.1.2.3"), "10.1.2.3");
    EXPECT_EQ(HostResolver::resolve_ipv4("localhost"), "127.0.0.1");
    EXPECT_EQ(HostResolver::resolve_ipv4(""), "");
    // 300 characters exceed the longest name DNS allows, so this must come back empty, not as a
    // partial result.
    EXPECT_EQ(HostResolver::resolve_ipv4(std::string(300, 'a')), "");
    EXPECT_TRUE(HostResolver::is_ipv4_literal("192.168.0.10"));
    EXPECT_FALSE(HostResolver::is_ipv4_literal("sala.example"));
    auto all = HostResolver::local_ipv4_addresses(true);
    EXPECT_NE(std::find(all.begin(), all.end(), "127.0.0.1"), all.end());
    // Without the argument loopback addresses are left out. A machine with no other address gives
    // an empty loop, which passes.
    for (const auto& ip : HostResolver::local_ipv4_addresses()) EXPECT_FALSE(ip.starts_with("127.")) << ip;
}

}  // namespace
