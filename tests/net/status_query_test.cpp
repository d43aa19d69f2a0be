#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "engine/io/json_util.hpp"
#include "engine/net/net_address.hpp"
#include "engine/net/udp_socket.hpp"
#include "src/net/room_browser.hpp"
#include "src/net/status_responder.hpp"
#include "tests/net/session_fixture.hpp"

namespace tarku {
namespace {

using namespace tarku::testing;

std::string query(size_t size, std::string_view magic = "TARKU?") {
    std::string q(size, '\0');
    q.replace(0, std::min(size, magic.size()), magic.substr(0, std::min(size, magic.size())));
    return q;
}

// A dedicated host with one member, and a socket asking its status port.
class StatusPort : public ::testing::Test {
protected:
    void SetUp() override {
        port = free_room_port();
        ASSERT_EQ(host.net->host(port, true), "");
        ASSERT_EQ(asker.bind(0, "127.0.0.1"), "");
        to = *engine::NetAddress::from_ip("127.0.0.1", port + Net::QUERY_OFFSET);
    }
    // Steps the host until `expected` answers are back, then a few frames
    // more, which give any answer too many every chance to arrive.
    int answers(int expected) {
        int n = 0;
        auto take = [&] {
            while (auto d = asker.receive()) {
                ++n;
                last = d->data;
            }
            return n >= expected;
        };
        if (expected > 0) pump({&host}, {}, take);
        pump_frames({&host}, {}, 10);
        take();
        return n;
    }
    int port = 0;
    Machine host;
    engine::UdpSocket asker;
    engine::NetAddress to;
    std::string last;
};

TEST_F(StatusPort, AnswersOnlyFullQueries) {
    struct Case {
        std::string datagram;
        int answers;
    };
    const Case cases[] = {
        {query(63), 0},
        {query(64, "TARKU!"), 0},
        {query(64), 1},
        {query(100) + "trailing bytes are never read", 1},
    };
    for (const auto& c : cases) {
        asker.send_to(to, c.datagram);
        EXPECT_EQ(answers(c.answers), c.answers) << c.datagram.size();
    }
    Json reply;
    ASSERT_TRUE(engine::parse_json_limited(last, 8192, 4, reply));
    EXPECT_EQ(reply, Json({{"version", 17},
                           {"version_name", "1.10.0"},
                           {"players", 0},
                           {"max", 16},
                           {"in_match", false},
                           {"locked", false},
                           {"names", Json::array()}}));
}

TEST_F(StatusPort, FloodFromOneSourceIsCutToItsBurst) {
    for (int i = 0; i < 60; ++i) asker.send_to(to, query(64));
    int got = answers(20);
    EXPECT_GE(got, 20);
    EXPECT_LE(got, 24);  // the burst, plus what trickles back at 10 a second
}

TEST(StatusResponderLimits, TotalLimitHoldsAcrossSources) {
    StatusResponder responder;
    responder.limits.total_burst = 5;
    responder.limits.total_rate = 0.001;
    ASSERT_EQ(responder.open(0, "127.0.0.1"), "");
    auto to = *engine::NetAddress::from_ip("127.0.0.1", responder.port());
    std::vector<engine::UdpSocket> askers(4);
    for (auto& s : askers) {
        ASSERT_EQ(s.bind(0, "127.0.0.1"), "");
        for (int i = 0; i < 3; ++i) s.send_to(to, query(64));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    int builds = 0;
    EXPECT_EQ(responder.answer([&] {
        ++builds;
        return std::string("{}");
    }),
              5);
    EXPECT_EQ(builds, 1);  // one reply text per call
}

// The browser against three rooms on loopback: one up, one never up, one
// that is up and then goes silent.
class Browser : public ::testing::Test {
protected:
    void SetUp() override {
        up_port = free_room_port();
        silent_port = free_room_port();
        ASSERT_EQ(up.net->host(up_port, false), "");
        rooms = {{"Sala 1", "127.0.0.1:" + std::to_string(up_port)},
                 {"Sala 2", "127.0.0.1:" + std::to_string(silent_port)},
                 // Too long for any name: refused without asking a resolver.
                 {"Sala 3", std::string(300, 'a') + ":7777"}};
    }
    void frames(RoomBrowser& b, int count) {
        for (int i = 0; i < count; ++i) {
            up.tree.frame(1.0 / 60.0);
            b.process(1.0 / 60.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    int up_port = 0, silent_port = 0;
    Machine up;
    std::vector<Net::Room> rooms;
};

TEST_F(Browser, AsksTheListedRoomsAndForgetsStaleReplies) {
    RoomBrowser browser(rooms);
    int64_t now = 100000;
    browser.clock_ms = [&] { return now; };
    EXPECT_EQ(browser.targets().size(), 2u);  // the name that does not resolve has no target
    int changes = 0;
    browser.changed.connect([&] { ++changes; });
    frames(browser, 5);
    EXPECT_EQ(changes, 0);  // idle until activated
    browser.set_active(true);
    EXPECT_TRUE(browser.searching());
    EXPECT_EQ(changes, 0);  // activation itself emits nothing
    ASSERT_TRUE(test_support::wait_until([&] { return !browser.status().at(rooms[0].address).empty(); },
                                         [&] { frames(browser, 1); }));
    const Json& status = browser.status().at(rooms[0].address);
    EXPECT_EQ(status["names"], Json::array({"Ana"}));
    EXPECT_TRUE(browser.status().at(rooms[1].address).empty());
    int after_reply = changes;
    EXPECT_GE(after_reply, 1);
    // The search window closes 5 s after activation: one change with no datagram.
    up.net->leave();
    now += 5001;
    frames(browser, 1);
    EXPECT_FALSE(browser.searching());
    EXPECT_GE(changes, after_reply + 1);
    // The room stopped answering: its reply goes stale.
    EXPECT_TRUE(browser.status().at(rooms[0].address).empty());
}

// The room server's name is looked up off the frame loop: the menu's frames
// go on while the name server is silent, the rooms are asked as soon as it
// answers, and a menu closed meanwhile does not wait for it.
TEST_F(Browser, TheRoomServerNameIsLookedUpWhileFramesGoOn) {
    const std::vector<Net::Room> named = {{"Sala 1", "salas.teste:" + std::to_string(up_port)},
                                          {"Sala 2", "salas.teste:" + std::to_string(silent_port)}};
    auto silent_name_server = [](std::shared_future<std::string> answer) {
        return [answer](std::string_view host) { return host == "salas.teste" ? answer.get() : std::string(); };
    };
    std::promise<std::string> late;
    {
        RoomBrowser closed_early(named, silent_name_server(late.get_future().share()));
        EXPECT_TRUE(closed_early.resolving());
    }  // freed while its look-up still waits
    late.set_value("127.0.0.1");
    struct Case {
        std::string answer;
        size_t targets;
    };
    for (const Case& c : {Case{"127.0.0.1", 2}, Case{"", 0}}) {
        SCOPED_TRACE("answer " + c.answer);
        std::promise<std::string> answer;
        RoomBrowser browser(named, silent_name_server(answer.get_future().share()));
        browser.clock_ms = [] { return int64_t(1000); };
        browser.set_active(true);
        frames(browser, 10);
        EXPECT_TRUE(browser.resolving());
        EXPECT_TRUE(browser.targets().empty());
        EXPECT_TRUE(browser.searching());
        answer.set_value(c.answer);
        ASSERT_TRUE(test_support::wait_until([&] { return !browser.resolving(); }, [&] { frames(browser, 1); }));
        EXPECT_EQ(browser.targets().size(), c.targets);
        if (c.targets == 0) continue;
        // Asked at once, not at the next round two seconds (120 frames) on.
        int waited = 0;
        ASSERT_TRUE(test_support::wait_until([&] { return !browser.status().at(named[0].address).empty(); },
                                             [&] { frames(browser, 1), ++waited; }));
        EXPECT_LT(waited, 120);
        EXPECT_EQ(browser.status().at(named[0].address)["names"], Json::array({"Ana"}));
    }
}

TEST_F(Browser, RepliesFromElsewhereAreIgnored) {
    RoomBrowser browser(rooms);
    browser.set_active(true);
    engine::UdpSocket stranger;
    ASSERT_EQ(stranger.bind(0, "127.0.0.1"), "");
    auto to = *engine::NetAddress::from_ip("127.0.0.1", browser.local_port());
    stranger.send_to(to, R"({"players":3})");
    // From a room's status port, but no JSON object.
    engine::UdpSocket fake_status;
    ASSERT_EQ(fake_status.bind(silent_port + Net::QUERY_OFFSET, "127.0.0.1"), "");
    fake_status.send_to(to, "[1,2]");
    fake_status.send_to(to, "not json");
    int changes = 0;
    browser.changed.connect([&] { ++changes; });
    up.net->leave();
    frames(browser, 20);
    for (const auto& r : rooms) EXPECT_TRUE(browser.status().at(r.address).empty()) << r.name;
    EXPECT_EQ(changes, 0);
}

}  // namespace
}  // namespace tarku
