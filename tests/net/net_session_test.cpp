/*
 * Tests the session service over real loopback connections, with hosts and clients living in the
 * same process. Two fixtures open a room: one on a host that is a player itself, one on a
 * dedicated host with a match already running. Bare protocol clients check the messages, full game
 * instances check the screens, and everything moves only while it is pumped. Signals are therefore
 * connected before the action that fires them, and results are awaited rather than read straight
 * after a request. The later tests cover failed hosting and joining, places lost and regained
 * during a match, the settings file and offline play.
 */
#include <gtest/gtest.h>

#include <enet/enet.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>

#include "engine/io/config_file.hpp"
#include "engine/net/rpc_codec.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/panel_container.hpp"
#include "src/game/match/game.hpp"
#include "src/net/lobby_rules.hpp"
#include "src/ui/main_menu.hpp"
#include "tests/net/session_fixture.hpp"

namespace tarku {
namespace {

using namespace tarku::testing;

// A listen host with its own player in the room.
class ListenRoom : public ::testing::Test {
protected:
    // The failing ASSERTs here also keep the test body from running, so tests can count on an open
    // room with Dona as member 1.
    void SetUp() override {
        port = free_room_port();
        ASSERT_GT(port, 0);
        host.net->player_name = "Dona";
        // The second argument selects a dedicated host; false puts this machine's own player into
        // the room.
        ASSERT_EQ(host.net->host(port, false), "");
    }

    // Stops at an open connection, before any hello, for tests that want to send their own or
    // none. EXPECT is used because ASSERT cannot return a value.
    std::unique_ptr<ProtoClient> connect() {
        auto c = std::make_unique<ProtoClient>();
        c->connect(port);
        EXPECT_TRUE(pump({&host}, {c.get()}, [&] { return c->up(); }));
        return c;
    }
    // Ends on either outcome, the first lobby or a kick, so the caller has to check which one it
    // got.
    std::unique_ptr<ProtoClient> join(const std::string& name, const std::string& password = "") {
        auto c = connect();
        c->hello(name, password);
        EXPECT_TRUE(pump({&host}, {c.get()}, [&] { return c->lobbies > 0 || !c->kicked.empty(); }));
        return c;
    }
    // Runs the host together with the listed clients; those left out do not process their messages
    // meanwhile.
    bool settle(std::vector<ProtoClient*> clients, const std::function<bool()>& done,
                int ms = test_support::SOCKET_WAIT_MS) {
        return pump({&host}, clients, done, ms);
    }

    int port = 0;
    Machine host;
};

TEST_F(ListenRoom, HostLeadsItsOwnRoomAndMembersNeverSeeThePassword) {
    EXPECT_EQ(host.net->role(), Net::SERVER);
    EXPECT_EQ(host.net->member_name(1), "Dona");
    EXPECT_TRUE(host.net->is_leader());
    EXPECT_EQ(host.net->ping_ms(), 0);
    // Both sides strip the blanks: the host stores "s3nha", and Bia gets in below with a
    // differently padded copy.
    host.net->request_password(" s3nha ");
    EXPECT_TRUE(host.net->is_locked());
    EXPECT_EQ(host.net->lobby()["password"], "s3nha");
    auto c = join("Bia", "  s3nha ");
    ASSERT_GT(c->lobbies, 0) << c->kicked;
    // Members learn that a password is set, but get a fixed marker in its place.
    EXPECT_EQ(c->lobby["password"], Net::PASSWORD_MARKER);
    EXPECT_EQ(member_names(c->lobby), (std::vector<std::string>{"Dona", "Bia"}));
    EXPECT_FALSE(c->token.empty());  // a reclaim token, for this member alone
    // The token would let somebody else take this member's place, so it must not appear in the
    // lobby, which everybody receives.
    EXPECT_EQ(c->lobby.dump().find(c->token), std::string::npos);
    Json info = host.net->room_info();
    EXPECT_EQ(info["players"], 2);
    EXPECT_EQ(info["locked"], true);
    EXPECT_EQ(info["names"], Json::array({"Dona", "Bia"}));
    EXPECT_FALSE(info.contains("password"));
}

TEST_F(ListenRoom, HandshakeTestsVersionFirstThenPassword) {
    host.net->request_password("abc");
    struct Case {
        int version;
        bool with_version_name;
        std::string password;
        std::string kick;
    };
    // The version name is the same on both sides here, so the text shows 1.10.0 twice: the build
    // number alone decides, and the name is just for display.
    const std::string outdated_16 =
        "Seu jogo está desatualizado (versão 1.10.0; a sala está na 1.10.0). Atualize "
        "pelo menu ou baixe de novo em " +
        Net::download_site() + ".";
    // The 18 case also has a wrong password and still gets the version text, which proves the
    // order of the two checks. Without a version name the message falls back to the build number.
    const Case cases[] = {
        {16, true, "abc", outdated_16},
        {16, false, "abc",
         "Seu jogo está desatualizado (versão build 16; a sala está na 1.10.0). Atualize pelo menu ou baixe "
         "de novo "
         "em " +
             Net::download_site() + "."},
        {18, false, "",
         "A sala ainda está na versão 1.10.0 e o seu jogo já é a build 18. Peça para atualizarem o "
         "servidor."},
        {17, true, "", "Essa sala está com senha."},
        {17, true, "abd", "Senha errada."},
    };
    for (const auto& c : cases) {
        auto client = connect();
        Json info = {{"name", "X"}, {"password", c.password}};
        if (c.with_version_name) info["version_name"] = Net::VERSION_NAME;
        // Sent as a raw call so that the version number can be chosen and the version name left
        // out.
        client->rpc.call(1, "Net", "_rpc_hello", Json::array({c.version, info}));
        ASSERT_TRUE(settle({client.get()}, [&] { return !client->kicked.empty(); })) << c.version;
        EXPECT_EQ(client->kicked, c.kick);
        // Disconnected half a second later, never a member, never sent the lobby.
        EXPECT_TRUE(settle({client.get()}, [&] { return client->lost; }));
        EXPECT_EQ(client->lobbies, 0);
    }
    EXPECT_EQ(LobbyRules::member_count(host.net->lobby()), 1);
}

TEST_F(ListenRoom, FifteenClientsFillTheRoomAndVersionsAreTestedBeforeFullness) {
    std::vector<std::unique_ptr<ProtoClient>> members;
    // The host's own player is the sixteenth member. Fifteen clients ask for the same name, so the
    // last of them ends up with the number 15.
    for (int i = 0; i < 15; ++i) members.push_back(join("Jogador"));
    EXPECT_EQ(LobbyRules::member_count(host.net->lobby()), 16);
    EXPECT_EQ(host.net->member_name(members.back()->id()), "Jogador 15");  // the 16th "Jogador", numbered
    auto full = join("Extra");
    EXPECT_EQ(full->kicked, "A sala está cheia.");
    ASSERT_TRUE(settle({full.get()}, [&] { return full->lost; }));  // its connection is freed
    // The room is still full, yet this client hears about its version: updating comes before
    // waiting for a free place.
    auto old = connect();
    old->hello("Velho", "", 12);
    ASSERT_TRUE(settle({old.get()}, [&] { return !old->kicked.empty(); }));
    // A prefix test: rfind with position 0 can match only at the very start.
    EXPECT_EQ(old->kicked.rfind("Seu jogo está desatualizado", 0), 0u);
}

TEST_F(ListenRoom, IdleConnectionsAreClosedAndASecondHelloIsIgnored) {
    // Shortened from the normal limit and set before anyone connects. The member has said hello,
    // so the deadline no longer concerns it.
    host.net->hello_deadline = 0.3;
    auto idle = connect();
    auto member = join("Bia");
    member->hello("Outra");  // ignored
    ASSERT_TRUE(settle({idle.get(), member.get()}, [&] { return idle->lost; }));
    EXPECT_FALSE(member->lost);
    EXPECT_EQ(member_names(host.net->lobby()), (std::vector<std::string>{"Dona", "Bia"}));
}

TEST_F(ListenRoom, RequestsFromOthersThanTheLeaderAreDropped) {
    auto c = join("Bia");
    // Counting received lobbies shows more than the final state does: a refused request must not
    // cause a broadcast at all, so the five sends below add exactly one.
    int before = c->lobbies;
    c->send("_rpc_request_settings", Json::array({4, 2, 0, 2}));
    c->send("_rpc_request_start");
    c->send("_rpc_request_password", Json::array({"x"}));
    c->send("_rpc_match_loaded");                     // no match runs
    c->send("_rpc_request_team", Json::array({-1}));  // any member may do this one
    ASSERT_TRUE(settle({c.get()}, [&] { return c->lobbies > before; }));
    EXPECT_EQ(c->lobbies, before + 1);
    EXPECT_EQ(c->lobby["team_size"], 2);
    EXPECT_EQ(c->lobby["match"], Json::object());
    EXPECT_EQ(c->lobby["password"], "");
    EXPECT_TRUE(host.net->match_loaded().empty());
    // Wrong argument types never reach the rules.
    c->send("_rpc_request_team", Json::array({"0"}));
    // Nothing is expected to arrive, so there is no condition to wait for; a run of frames gives a
    // wrong reaction time to show up.
    pump_frames({&host}, {c.get()});
    EXPECT_EQ(c->lobbies, before + 1);
}

// A client game and a listen host, both with the full session service.
TEST_F(ListenRoom, ClientFollowsTheLobbyIntoTheMatchAndBack) {
    Machine guest;
    guest.net->player_name = "Caio";
    guest.tree.change_scene(std::make_unique<MainMenu>());
    // A scene change takes effect in a frame, so one is run before the join.
    guest.tree.frame(1.0 / 60.0);
    // The blanks around the address are dropped before it is used and remembered.
    ASSERT_EQ(guest.net->join(" 127.0.0.1:" + std::to_string(port) + " "), "");
    EXPECT_EQ(guest.net->last_address, "127.0.0.1:" + std::to_string(port));
    EXPECT_TRUE(guest.net->is_client());
    ASSERT_TRUE(pump({&host, &guest}, {}, [&] { return guest.screen() == "Lobby"; }));
    EXPECT_EQ(host.screen(), "Lobby");
    EXPECT_EQ(guest.net->member_name(guest.net->my_id()), "Caio");
    EXPECT_FALSE(guest.net->is_leader());

    std::vector<int> entered;
    host.net->peer_entered_match.connect([&](int id) { entered.push_back(id); });
    // Dona leads the room as its first member, so her request is accepted. The guest loads the
    // match screen and reports it without help, and that report fires the signal.
    host.net->request_start();
    ASSERT_TRUE(pump({&host, &guest}, {}, [&] { return !entered.empty(); }));
    EXPECT_EQ(entered, std::vector<int>{guest.net->my_id()});
    EXPECT_EQ(host.screen(), "Game");
    ASSERT_EQ(guest.screen(), "Game");
    auto* game = dynamic_cast<Game*>(guest.tree.current_scene());
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(game->online);
    EXPECT_FALSE(game->authority);
    EXPECT_EQ(game->roster.size(), 4u);
    // With size 2 the roster is Dona, CPU, then the guest on red, then CPU.
    EXPECT_EQ(game->roster[2]["peer"], guest.net->my_id());  // red's first place

    // A lobby change during the match rebuilds nothing.
    int changes = 0;
    guest.net->lobby_changed.connect([&] { ++changes; });
    guest.net->request_team(-1);
    ASSERT_TRUE(pump({&host, &guest}, {}, [&] { return changes > 0; }));
    pump_frames({&host, &guest}, {});
    // Comparing the pointer proves that the same scene object is still there, not a new one of the
    // same kind.
    EXPECT_EQ(guest.tree.current_scene(), game);

    // Ending the match on the host brings both machines back to the lobby and clears the list of
    // who had loaded.
    dynamic_cast<Game*>(host.tree.current_scene())->finish();
    ASSERT_TRUE(pump({&host, &guest}, {}, [&] { return guest.screen() == "Lobby"; }));
    EXPECT_EQ(host.screen(), "Lobby");
    EXPECT_TRUE(host.net->match_loaded().empty());

    std::vector<std::string> reasons;
    guest.net->left.connect([&](std::string r) { reasons.push_back(r); });
    // The host goes offline at once, while the guest finds out through the lost connection.
    host.net->leave();
    EXPECT_EQ(host.net->role(), Net::OFFLINE);
    ASSERT_TRUE(pump({&host, &guest}, {}, [&] { return guest.screen() == "MainMenu"; }));
    EXPECT_EQ(reasons, std::vector<std::string>{"A conexão com a sala caiu."});
    // The menu shows the reason once and clears it.
    auto* menu = dynamic_cast<MainMenu*>(guest.tree.current_scene());
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->error_box()->visible());
    EXPECT_EQ(menu->error_label()->text(), "A conexão com a sala caiu.");
    EXPECT_EQ(guest.net->last_error, "");
    EXPECT_EQ(guest.net->role(), Net::OFFLINE);
}

TEST_F(ListenRoom, KickedClientLeavesWithTheTextAndKeepsTheMenu) {
    host.net->request_password("abc");
    Machine guest;
    guest.tree.change_scene(std::make_unique<MainMenu>());
    guest.tree.frame(1.0 / 60.0);
    engine::Node* menu = guest.tree.current_scene();
    std::vector<std::string> reasons;
    guest.net->left.connect([&](std::string r) { reasons.push_back(r); });
    // The call succeeds because the address is good. The refusal comes later from the host and
    // arrives through `left`.
    ASSERT_EQ(guest.net->join("127.0.0.1:" + std::to_string(port), "errada"), "");
    ASSERT_TRUE(pump({&host, &guest}, {}, [&] { return !reasons.empty(); }));
    EXPECT_EQ(reasons[0], "Senha errada.");
    pump_frames({&host, &guest}, {});
    // The guest was on the menu when it was refused, so its menu object must survive, with
    // whatever was typed into it.
    EXPECT_EQ(guest.tree.current_scene(), menu);  // not rebuilt
    EXPECT_EQ(LobbyRules::member_count(host.net->lobby()), 1);
}

// Joining by a host name: the name server is asked off the frame loop (frames
// go on while it is silent), and the join then connects, fails with the text
// of an address that cannot be reached, or was cancelled or timed out meanwhile,
// in which case the late answer changes nothing.
TEST_F(ListenRoom, JoiningByNameLooksTheNameUpWhileFramesGoOn) {
    enum class Then { ANSWER, NO_SUCH_NAME, CANCEL, TIME_OUT };
    struct Case {
        const char* name;
        Then then;
    };
    const Case cases[] = {{"answered", Then::ANSWER},
                          {"no such name", Then::NO_SUCH_NAME},
                          {"cancelled", Then::CANCEL},
                          {"timed out", Then::TIME_OUT}};
    // The port is part of the typed text, but only the name before it may reach the resolver,
    // which checks for exactly that.
    const std::string typed = "sala.teste:" + std::to_string(port);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine guest;
        guest.net->last_address = "antes:7777";
        // A fresh promise per case stands for the name server: it stays silent until the test sets
        // a value.
        std::promise<std::string> answer;
        // Shared with the lookup, which runs on another thread and can finish after the join was
        // given up; hence the atomic flag in shared ownership.
        auto asked = std::make_shared<std::atomic<bool>>(false);
        // get() blocks the lookup's thread until the test answers. The future is shared because a
        // std::function needs a copyable callable. `asked` turns true once the answer is in, not
        // when the question is put.
        guest.net->resolve_host = [future = answer.get_future().share(), asked](std::string_view host) {
            std::string ip = host == "sala.teste" ? future.get() : "";
            *asked = true;
            return ip;
        };
        std::vector<std::string> left, failed;
        guest.net->left.connect([&](std::string r) { left.push_back(r); });
        guest.net->join_failed.connect([&](std::string r) { failed.push_back(r); });

        ASSERT_EQ(guest.net->join(" " + typed + " ", "s3nha"), "");
        // If the lookup ran on the frame loop, these frames would hang here, since the answer is
        // not given until further down.
        pump_frames({&host, &guest}, {}, 10);  // the name server is silent, the frames go on
        EXPECT_TRUE(guest.net->looking_up());
        EXPECT_TRUE(guest.net->is_client());
        EXPECT_EQ(guest.net->last_address, typed);  // for the connecting page's text

        switch (c.then) {
            // This case really connects, so it leaves the room again for the next one and skips
            // the common checks after the switch, which describe a join that came to nothing.
            case Then::ANSWER:
                answer.set_value("127.0.0.1");
                ASSERT_TRUE(pump({&host, &guest}, {}, [&] { return guest.screen() == "Lobby"; }));
                EXPECT_FALSE(guest.net->looking_up());
                EXPECT_EQ(guest.net->last_address, typed);
                EXPECT_EQ(LobbyRules::member_count(host.net->lobby()), 2);
                EXPECT_TRUE(failed.empty());
                guest.net->leave();
                continue;
            // An empty address means the name is unknown. The failure goes to `join_failed`, not
            // to `left`.
            case Then::NO_SUCH_NAME:
                answer.set_value("");
                ASSERT_TRUE(pump({&guest}, {}, [&] { return !failed.empty(); }));
                EXPECT_EQ(failed, std::vector<std::string>{"Não foi possível conectar em " + typed + "."});
                EXPECT_TRUE(left.empty());  // no session was left: it never started
                break;
            // Leaving on one's own account reports an empty reason, and does so within the call,
            // before any frame runs.
            case Then::CANCEL:
                guest.net->leave();
                EXPECT_EQ(left, std::vector<std::string>{""});
                answer.set_value("127.0.0.1");
                // Waiting for the lookup to finish, then running frames, makes sure the late
                // answer had its chance to do harm.
                ASSERT_TRUE(test_support::wait_until([&] { return asked->load(); }));
                pump_frames({&host, &guest}, {});
                EXPECT_TRUE(failed.empty());
                break;
            case Then::TIME_OUT:
                // Counts in frame time, so nothing really waits: 61 frames of 1/60 s per second of
                // timeout slightly overshoot it, 366 frames or 6.1 s for a timeout of 6 s.
                for (int i = 0; i < 61 * int(Net::CONNECT_TIMEOUT) && left.empty(); ++i)
                    guest.tree.frame(1.0 / 60.0);
                EXPECT_EQ(left, std::vector<std::string>{"Não foi possível conectar em " + typed +
                                                         " (tempo esgotado)."});
                answer.set_value("127.0.0.1");
                ASSERT_TRUE(test_support::wait_until([&] { return asked->load(); }));
                pump_frames({&host, &guest}, {});
                break;
        }
        // A join that never connected leaves everything as it was.
        EXPECT_EQ(guest.net->role(), Net::OFFLINE);
        EXPECT_FALSE(guest.net->looking_up());
        // Joining replaced the address for the connecting page; giving up has to bring the earlier
        // one back.
        EXPECT_EQ(guest.net->last_address, "antes:7777");
        EXPECT_EQ(LobbyRules::member_count(host.net->lobby()), 1);
        EXPECT_EQ(guest.net->rpc().state(), engine::RpcHost::State::OFFLINE);
    }
}

// An unusable address is refused in the return value and leaves the session offline. An
// unreachable one is accepted first and fails later through `left`.
TEST(NetJoin, BadAddressesAndTimeOuts) {
    Machine guest;
    const std::string invalid = "Endereço inválido. Use algo como 192.168.0.10:7777";
    EXPECT_EQ(guest.net->join("   "), invalid);
    EXPECT_EQ(guest.net->join("127.0.0.1:0"), invalid);
    EXPECT_EQ(guest.net->join("127.0.0.1:70000"), invalid);
    EXPECT_EQ(guest.net->role(), Net::OFFLINE);
    // Nothing answers on this port: the 6-s countdown of frame time runs out.
    int silent = free_room_port();
    std::vector<std::string> reasons;
    guest.net->left.connect([&](std::string r) { reasons.push_back(r); });
    ASSERT_EQ(guest.net->join("127.0.0.1:" + std::to_string(silent)), "");
    EXPECT_TRUE(guest.net->is_client());
    EXPECT_EQ(guest.net->ping_ms(), 0);
    // The limit of 8000 ms leaves room for the whole countdown, which the usual wait might not.
    ASSERT_TRUE(pump(
        {&guest}, {}, [&] { return !reasons.empty(); }, 8000));
    EXPECT_EQ(reasons[0],
              "Não foi possível conectar em 127.0.0.1:" + std::to_string(silent) + " (tempo esgotado).");
    EXPECT_EQ(guest.screen(), "MainMenu");
}

// The room's own port is essential, so hosting fails without it. The status port is not: the room
// opens anyway, prints a warning and stays out of the room list.
TEST(NetHost, PortInUseAndStatusPortInUse) {
    int port = free_room_port();
    Machine first, second;
    ASSERT_EQ(first.net->host(port, true), "");
    EXPECT_EQ(second.net->host(port, true),
              "Não foi possível abrir a porta " + std::to_string(port) + " (ela já está em uso?).");
    EXPECT_EQ(second.net->role(), Net::OFFLINE);
    // Frees the port so that the second host can take it; from here on just the status port is
    // occupied.
    first.net->leave();
    engine::UdpSocket squatter;
    ASSERT_EQ(squatter.bind(port + Net::QUERY_OFFSET), "");
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(second.net->host(port, true), "");
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[sala] aviso: porta " + std::to_string(port + 100) +
                       " ocupada, a sala não aparece na lista"),
              std::string::npos);
    EXPECT_NE(out.find("[sala] sala aberta na porta " + std::to_string(port)), std::string::npos);
    // The responder stays closed for this room, as its port could not be bound.
    EXPECT_FALSE(second.net->status_responder().is_open());
}

// --- drops and returns on a dedicated host ------------------------------------------

// A bare ENet client bound to another loopback address, so the host sees a
// different remote address than every other client of the test.
class ForeignClient {
public:
    explicit ForeignClient(int port) {
        enet_initialize();
        ENetAddress local{};
        enet_address_set_host_ip(&local, "127.0.0.2");
        local.port = 0;
        // Room for one peer with two channels and no bandwidth limits.
        _host = enet_host_create(&local, 1, 2, 0, 0);
        ENetAddress remote{};
        enet_address_set_host_ip(&remote, "127.0.0.1");
        remote.port = uint16_t(port);
        if (_host) _peer = enet_host_connect(_host, &remote, 2, 0x544B5231);
    }
    ~ForeignClient() {
        if (_host) enet_host_destroy(_host);
        enet_deinitialize();
    }
    bool ok() const { return _peer != nullptr; }
    // Services the connection; true once the host has sent its welcome.
    bool poll() {
        // A zero timeout returns at once, so this fits into a pump condition. It has to be called
        // after the welcome as well: ENet sends and receives only while it is serviced.
        ENetEvent e;
        while (_host && enet_host_service(_host, &e, 0) > 0)
            if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                // Whatever packet comes first counts as the welcome; its content is not read.
                _welcomed = true;
                enet_packet_destroy(e.packet);
            }
        return _welcomed;
    }
    // Needs a welcomed connection. With a token it asks for a lost place, without one it is an
    // ordinary newcomer.
    void hello(const std::string& name, const std::string& token = "") {
        Json info = {{"name", name}, {"version_name", Net::VERSION_NAME}};
        if (!token.empty()) info["token"] = token;
        std::string bytes =
            engine::RpcCodec::encode_call("Net", "_rpc_hello", Json::array({Net::VERSION, info}));
        // ENet copies the bytes into the packet and owns it after the send, so the local string
        // may go. The flush sends it now instead of at the next poll.
        enet_peer_send(_peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(_host);
    }

private:
    ENetHost* _host = nullptr;
    ENetPeer* _peer = nullptr;
    bool _welcomed = false;
};

class DedicatedRoom : public ::testing::Test {
protected:
    // Ana joins first and leads, since a dedicated host has no player of its own. With size 2 the
    // roster puts Ana at index 0 and Bruno at 2, with CPUs at 1 and 3.
    void SetUp() override {
        port = free_room_port();
        ASSERT_EQ(host.net->host(port, true), "");
        a = join("Ana");
        b = join("Bruno");
        ASSERT_EQ(LobbyRules::leader(host.net->lobby()), a->id());
        a->send("_rpc_request_start");
        ASSERT_TRUE(pump({&host}, {a.get(), b.get()}, [&] { return host.net->in_match(); }));
    }
    std::unique_ptr<ProtoClient> join(const std::string& name) {
        auto c = std::make_unique<ProtoClient>();
        c->connect(port);
        EXPECT_TRUE(pump({&host}, {c.get()}, [&] { return c->up(); }));
        c->hello(name);
        EXPECT_TRUE(pump({&host}, {c.get()}, [&] { return c->lobbies > 0; }));
        return c;
    }
    // Looks the place up anew on each call, so a condition that polls it sees the present lobby.
    const Json& slot(int i) { return host.net->lobby()["match"]["roster"][size_t(i)]; }
    // Closes Bruno's connection and waits until the host has given his place to a CPU, that is,
    // until its peer is 0.
    void drop_bruno() {
        b->rpc.close();
        ASSERT_TRUE(pump({&host}, {a.get()}, [&] { return slot(2)["peer"] == 0; }));
    }

    int port = 0;
    Machine host;
    std::unique_ptr<ProtoClient> a, b;
};

TEST_F(DedicatedRoom, DroppedPlaceGoesToACpuAndComesBackWithTheToken) {
    EXPECT_EQ(host.net->frame_cap(), Net::DEDICATED_MATCH_FPS);
    std::vector<int> gone;
    host.net->peer_left.connect([&](int id) { gone.push_back(id); });
    int bruno = b->id();
    // Copied while Bruno is still connected; it is his proof for the return.
    std::string token = b->token;
    drop_bruno();
    EXPECT_EQ(gone, std::vector<int>{bruno});
    EXPECT_EQ(slot(2)["name"], "Bruno (CPU)");
    EXPECT_EQ(slot(2)["left"], "Bruno");
    // From another address the name alone is not enough...
    ForeignClient stranger(port);
    ASSERT_TRUE(stranger.ok());
    ASSERT_TRUE(pump({&host}, {a.get()}, [&] { return stranger.poll(); }));
    stranger.hello("Bruno");
    ASSERT_TRUE(pump({&host}, {a.get()}, [&] {
        stranger.poll();
        // Ana and the stranger: Bruno's own entry is already gone, so the stranger gets the plain
        // name "Bruno" as a new member.
        return LobbyRules::member_count(host.net->lobby()) == 2;
    }));
    EXPECT_EQ(slot(2)["peer"], 0);
    // ...but the token is, from anywhere.
    ForeignClient returning(port);
    ASSERT_TRUE(pump({&host}, {a.get()}, [&] { return returning.poll(); }));
    returning.hello("Bruno", token);
    ASSERT_TRUE(pump({&host}, {a.get()}, [&] {
        returning.poll();
        return slot(2)["peer"] != 0;
    }));
    EXPECT_EQ(slot(2)["name"], "Bruno 2");  // its current member name
    EXPECT_FALSE(slot(2).contains("left"));
}

// Here the name and the address both match the lost player, which is enough without a token.
TEST_F(DedicatedRoom, RestartedGameReclaimsFromTheSameAddress) {
    drop_bruno();
    auto again = join("Bruno");  // no token: a fresh process on the same machine
    // By the time the newcomer has its lobby the place is already back, and that lobby shows it
    // under the new id.
    EXPECT_EQ(slot(2)["peer"], again->id());
    EXPECT_EQ(slot(2)["name"], "Bruno");
    EXPECT_EQ(again->lobby["match"]["roster"][2]["peer"], again->id());
}

TEST_F(DedicatedRoom, StaleLinkIsDroppedBeforeTheReturn) {
    int old = b->id();
    // Bruno's first client is not pumped during this join, so it cannot yet notice that it was
    // replaced.
    auto again = join("Bruno");  // the old link still lives
    EXPECT_TRUE(pump({&host}, {a.get(), b.get(), again.get()}, [&] { return b->lost; }));
    // The old entry must be gone as well, or Bruno would count twice in the room.
    EXPECT_EQ(LobbyRules::member(host.net->lobby(), old), nullptr);
    EXPECT_EQ(slot(2)["peer"], again->id());
}

// Bruno goes first so that Ana is the last one out. Her leaving is printed before the end of the
// match, and the empty room loses its password and its leader and returns to the idle frame rate.
TEST_F(DedicatedRoom, LastMemberLeavingEndsTheMatchAndOpensTheRoom) {
    a->send("_rpc_request_password", Json::array({"x"}));
    ASSERT_TRUE(pump({&host}, {a.get()}, [&] { return host.net->is_locked(); }));
    ::testing::internal::CaptureStdout();
    drop_bruno();
    a->rpc.close();
    ASSERT_TRUE(pump({&host}, {}, [&] { return !host.net->in_match(); }));
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[sala] Ana saiu\n[sala] partida encerrada\n"), std::string::npos) << out;
    EXPECT_FALSE(host.net->is_locked());
    EXPECT_EQ(LobbyRules::leader(host.net->lobby()), 0);
    EXPECT_EQ(host.net->frame_cap(), Net::DEDICATED_IDLE_FPS);
}

// --- the settings file -------------------------------------------------------------------

TEST(NetSettings, SaveKeepsEveryOtherKey) {
    // The process id in the name keeps parallel runs apart. The variable must be set before the
    // settings path is asked for.
    auto dir = std::filesystem::temp_directory_path() / ("net_settings_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
    const std::string path = Net::settings_path();
    std::ofstream(path) << "[player]\nname=\"Velho\"\nlook={\"number\":9}\n[audio]\nmaster=0.5\n";
    {
        // Constructing a Net reads the file. It holds no address yet, so the default one is used.
        Net loaded;
        EXPECT_EQ(loaded.player_name, "Velho");
        EXPECT_EQ(loaded.last_address, Net::default_address());
    }
    Machine m;
    m.net->persist_settings = false;
    m.net->player_name = "Zé";
    m.net->last_address = "10.0.0.9:7790";
    // With saving switched off the call still reports success, and the file keeps the old name.
    EXPECT_EQ(m.net->save_settings(), "");
    engine::ConfigFile file;
    ASSERT_EQ(file.load(path), "");
    EXPECT_EQ(file.get_value("player", "name"), "Velho");  // nothing written
    m.net->persist_settings = true;
    EXPECT_EQ(m.net->save_settings(), "");
    ASSERT_EQ(file.load(path), "");
    EXPECT_EQ(file.get_value("player", "name"), "Zé");
    EXPECT_EQ(file.get_value("online", "address"), "10.0.0.9:7790");
    // Neither value belongs to what was changed above; a save that rewrote the file from scratch
    // would lose both.
    EXPECT_EQ(file.get_value("player", "look"), Json({{"number", 9}}));
    EXPECT_EQ(file.get_value("audio", "master"), 0.5);
    Net fresh;
    EXPECT_EQ(fresh.player_name, "Zé");
    EXPECT_EQ(fresh.last_address, "10.0.0.9:7790");
    // Lines that do not read are dropped by the save, but only after the
    // whole file was copied aside; the lines that read stay.
    std::ofstream(path) << "[audio]\nmaster=0.25\n[player\nname=broken";
    EXPECT_EQ(m.net->save_settings(), "");
    // The first line of the copy is enough to show that the earlier content was put aside under
    // ".bad".
    std::string kept;
    std::getline(std::ifstream(path + ".bad"), kept);
    EXPECT_EQ(kept, "[audio]");
    ASSERT_EQ(file.load(path), "");
    // The section that could be read survives, and the name comes back from memory, since the
    // broken file no longer had a readable one.
    EXPECT_EQ(file.get_value("audio", "master"), 0.25);
    EXPECT_EQ(file.get_value("player", "name"), "Zé");
    std::filesystem::remove_all(dir);
    unsetenv("XDG_DATA_HOME");
}

TEST(NetOffline, StartOfflineBuildsTheMatchScreenWithTheSixValues) {
    Machine m;
    // Without a session the local player has the same id as a host, 1, so code that compares ids
    // works offline too.
    EXPECT_EQ(m.net->my_id(), 1);
    EXPECT_EQ(m.net->ping_ms(), 0);
    m.net->start_offline(3, 2, 1, 0, 0, 0);
    // start_offline() needs a frame before the new screen is the current scene.
    m.tree.frame(1.0 / 60.0);
    auto* game = dynamic_cast<Game*>(m.tree.current_scene());
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->team_size, 3);
    EXPECT_EQ(game->arena, 1);
    EXPECT_FALSE(game->online);
    // Offline there is no host to follow, so this machine runs the match itself.
    EXPECT_TRUE(game->authority);
    EXPECT_EQ(m.net->offline_team_size, 3);
    // The last value, 4, overrides the others: size 2 becomes 6 and arena 1 becomes 0.
    m.net->start_offline(2, 1, 1, 1, 0, 4);  // King minutes force King of the Court in the gym
    m.tree.frame(1.0 / 60.0);
    // Fetched again because the first match screen has been replaced and the old pointer must not
    // be used.
    game = dynamic_cast<Game*>(m.tree.current_scene());
    EXPECT_EQ(game->game_mode, Game::KING);
    EXPECT_EQ(game->team_size, 6);
    EXPECT_EQ(game->arena, 0);
}

}  // namespace
}  // namespace tarku
