// Every way the engine reaches another machine passes the guard that the test
// programs install: a test that reaches outside fails, naming the host, and
// the look-up, connection or datagram never happens.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/http/http_client.hpp"
#include "engine/http/tcp_stream.hpp"
#include "engine/net/endpoint_guard.hpp"
#include "engine/net/host_resolver.hpp"
#include "engine/net/net_address.hpp"
#include "engine/net/rpc_host.hpp"
#include "engine/net/udp_socket.hpp"

namespace engine {
namespace {

TEST(EndpointGuard, LoopbackMeansThisMachineOnly) {
    struct Case {
        const char* host;
        bool loopback;
    };
    const Case cases[] = {
        {"127.0.0.1", true},         {"127.8.9.10", true},        {"localhost", true},
        {"::1", true},               {"[::1]", true},             {"", false},
        {"0.0.0.0", false},          {"128.0.0.1", false},        {"10.0.0.1", false},
        {"salas.tarku.app", false},  {"localhost.tarku.app", false}, {"127.0.0.1.nip.io", false},
        {"::ffff:127.0.0.1", true},  {"[::ffff:127.9.0.1]", true},  {"0:0:0:0:0:0:0:1", true},
        {"::ffff:10.0.0.1", false},  {"::ffff:7f00:1", true},       {"::2", false},
        {"127.1", false},            {"[::1", false},               {"::127.0.0.1", false},
    };
    for (const Case& c : cases) EXPECT_EQ(EndpointGuard::is_loopback(c.host), c.loopback) << c.host;
}

TEST(EndpointGuard, EveryWayOutFailsTheTestWithTheHostAndReachesNothing) {
    struct Case {
        const char* what;
        const char* host;
        // True when the call reports failure in its own way: an empty address, an error text,
        // false or a null pointer.
        std::function<bool()> refused;
    };
    const Case cases[] = {
        {"name look-up", "salas.fora.test", [] { return HostResolver::resolve_ipv4("salas.fora.test").empty(); }},
        {"room transport", "salas.fora.test",
         [] {
             RpcHost rpc;
             return !rpc.connect("salas.fora.test", 7777, 1.0).empty();
         }},
        {"status datagram", "192.0.2.1",
         [] {
             UdpSocket socket;
             // The bind has to succeed first; if it failed, the && would give false and not pass
             // for a refused datagram.
             return socket.bind(0, "0.0.0.0").empty() &&
                    !socket.send_to(*NetAddress::from_ip("192.0.2.1", 7877), "TARKU?");
         }},
        {"tcp connection", "192.0.2.1", [] { return TcpStream::connect("192.0.2.1", 80, 1000) == nullptr; }},
        {"http request", "loja.fora.test",
         [] {
             HttpClient client;
             HttpRequest request;
             request.url = "https://loja.fora.test/api/loja";
             return !client.start(request, [](const HttpResponse&) {});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Passes on exactly one failure, and its text must contain the host. A refused call
        // satisfies the inner EXPECT_TRUE, so that one failure is the guard's own. A call that
        // isn't refused adds a second failure, or one without the host, and the check fails.
        EXPECT_NONFATAL_FAILURE(EXPECT_TRUE(c.refused()), c.host);
    }
}

// Nothing here catches a failure, so a guard that complained about either name would fail this
// test.
TEST(EndpointGuard, ReservedNamesThatNeverResolveAreRefusedQuietly) {
    EXPECT_EQ(HostResolver::resolve_ipv4("sala.invalid"), "");
    EXPECT_EQ(HostResolver::resolve_ipv4("localhost"), "127.0.0.1");
}

}  // namespace
}  // namespace engine
