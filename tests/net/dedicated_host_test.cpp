/*
 * Runs the game binary in a child process as a dedicated host and drives it over real loopback
 * sockets, checking its printed lines, its exit codes and what connected players see. A helper
 * class forks the process and collects its output through a pipe; the tests poll that output while
 * pumping the clients, since nothing advances on the client side between pumps. The first test
 * walks one room from opening to shutdown, and each stage needs the one before it. The second
 * covers starts that must fail.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/io/json_util.hpp"
#include "src/game/match/game.hpp"
#include "tests/net/session_fixture.hpp"

namespace tarku {
namespace {

using namespace tarku::testing;

// The real program as a dedicated room host, its standard output in a pipe.
class HostProcess {
public:
    // A failed pipe or fork leaves `_pid` at -1, which started() reports.
    explicit HostProcess(const std::vector<std::string>& args) {
        int fds[2];
        if (pipe(fds) != 0) return;
        _pid = fork();
        if (_pid == 0) {
            // Both original descriptors can go after dup2, since standard output now holds the
            // pipe's write end.
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            std::vector<char*> argv{const_cast<char*>(TARKU_BINARY)};
            for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            // Reached only when execv fails. _exit skips the exit handlers and stdio buffers
            // copied from the test process, which exit() would run and flush a second time.
            _exit(127);
        }
        close(fds[1]);
        _out = fds[0];
        // Without this, read() in output() would block the test whenever the running host has
        // nothing new to print.
        fcntl(_out, F_SETFL, O_NONBLOCK);
    }
    ~HostProcess() {
        // Once stop() has reaped the child its pid may belong to another process, so it must not
        // be signalled again.
        if (_pid > 0 && !_reaped) {
            kill(_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
        }
        if (_out >= 0) close(_out);
    }
    bool started() const { return _pid > 0; }
    // Everything printed so far.
    const std::string& output() {
        char buffer[4096];
        ssize_t n;
        while ((n = read(_out, buffer, sizeof buffer)) > 0) _text.append(buffer, size_t(n));
        return _text;
    }
    // The newline makes sure the line is complete: port 777 does not match a line that goes on to
    // 7777. The start is not anchored.
    bool printed(const std::string& line) { return output().find(line + "\n") != std::string::npos; }
    // The exit code after `sig`, or -1 when it does not stop in time.
    int stop(int sig) {
        // Signal 0 delivers nothing, so stop(0) just waits for a process that ends by itself.
        kill(_pid, sig);
        int status = 0;
        bool ended = test_support::wait_until([&] { return waitpid(_pid, &status, WNOHANG) == _pid; }, {},
                                              test_support::SOCKET_WAIT_MS, 10);
        if (!ended) return -1;
        _reaped = true;
        // Death by a signal also gives -1, so an expected 0 proves that the host handled the
        // signal and exited normally.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t _pid = -1;
    int _out = -1;
    bool _reaped = false;
    std::string _text;
};

// Fourteen bare clients and one full game session share the room. The host is no member, so ids
// start at 2: P1 to P14 take 2 to 15 and the last to join gets 16.
TEST(DedicatedHost, FifteenPlayersGoFromTheLobbyToAMatchAndBack) {
    int port = free_room_port();
    HostProcess host({"--server", "--port", "1", "--port=" + std::to_string(port)});  // the later one wins
    ASSERT_TRUE(host.started());
    std::vector<Machine*> none;
    auto wait_for = [&](const std::vector<Machine*>& machines, const std::vector<ProtoClient*>& clients,
                        const std::function<bool()>& done) { return pump(machines, clients, done); };
    ASSERT_TRUE(wait_for(none, {}, [&] {
        return host.printed("[sala] sala aberta na porta " + std::to_string(port));
    })) << host.output();

    std::vector<std::unique_ptr<ProtoClient>> players;
    std::vector<ProtoClient*> all;
    for (int i = 1; i <= 14; ++i) {
        players.push_back(std::make_unique<ProtoClient>());
        ProtoClient* p = players.back().get();
        all.push_back(p);
        p->connect(port);
        ASSERT_TRUE(wait_for(none, all, [&] { return p->up(); }));
        p->hello("P" + std::to_string(i));
        ASSERT_TRUE(wait_for(none, all, [&] { return p->lobbies > 0; }));
        // Done while P1 is alone: it leads the room, and a team size of 6 gives the later players
        // twelve places.
        if (i == 1) {
            p->send("_rpc_request_settings", Json::array({6, 1, 0, 1}));
            ASSERT_TRUE(wait_for(none, all, [&] { return p->lobby["team_size"] == 6; }));
        }
    }
    ProtoClient* leader = all[0];
    EXPECT_EQ(leader->lobby["leader"], leader->id());

    // The whole game's session service as the fifteenth member.
    Machine guest;
    guest.net->player_name = "Caio";
    ASSERT_EQ(guest.net->join("127.0.0.1:" + std::to_string(port)), "");
    std::vector<Machine*> game{&guest};
    ASSERT_TRUE(wait_for(game, all, [&] { return guest.screen() == "Lobby"; }));
    EXPECT_EQ(LobbyRules::member_count(guest.net->lobby()), 15);
    EXPECT_EQ(guest.net->member_name(guest.net->my_id()), "Caio");
    EXPECT_TRUE(host.printed("[sala] Caio entrou (id 16)"));

    // The status port tells the room list the same.
    engine::UdpSocket asker;
    // Port 0 lets the system pick a free one; the answer comes back to it.
    ASSERT_EQ(asker.bind(0, "127.0.0.1"), "");
    std::string q(64, '\0');
    q.replace(0, 6, "TARKU?");
    asker.send_to(*engine::NetAddress::from_ip("127.0.0.1", port + 100), q);
    Json status;
    ASSERT_TRUE(wait_for(game, all, [&] {
        auto d = asker.receive();
        return d && engine::parse_json_limited(d->data, 8192, 4, status);
    }));
    EXPECT_EQ(status["players"], 15);
    EXPECT_EQ(status["names"][0], "P1");
    EXPECT_EQ(status["names"][14], "Caio");

    leader->send("_rpc_request_start");
    ASSERT_TRUE(wait_for(game, all, [&] {
        for (ProtoClient* p : all)
            if (p->lobby["match"].empty()) return false;
        return guest.screen() == "Game";
    }));
    // The bare clients have no match screen that would report this for them; the guest's own
    // session does it by itself.
    for (ProtoClient* p : all) p->send("_rpc_match_loaded");
    ASSERT_TRUE(wait_for(
        game, all, [&] { return host.printed("[sala] partida começando (6x6, Ginásio, Médio, Normal)"); }));
    const Json& roster = guest.net->lobby()["match"]["roster"];
    // Two teams of six: of the fifteen members, three stay on the bench and no place is left for a
    // CPU.
    ASSERT_EQ(roster.size(), 12u);
    EXPECT_EQ(roster[0]["name"], "P1");
    auto* match = dynamic_cast<Game*>(guest.tree.current_scene());
    ASSERT_NE(match, nullptr);
    EXPECT_FALSE(match->authority);

    leader->send("_rpc_request_end_match");
    ASSERT_TRUE(wait_for(game, all, [&] {
        for (ProtoClient* p : all)
            if (!p->lobby["match"].empty()) return false;
        return guest.screen() == "Lobby";
    }));
    ASSERT_TRUE(wait_for(game, all, [&] { return host.printed("[sala] partida encerrada"); }));

    // Stopping the host closes the room: everyone is told at once.
    std::vector<std::string> reasons;
    // Connected before the stop, because the signal fires during the pump that follows and would
    // otherwise be missed.
    guest.net->left.connect([&](std::string r) { reasons.push_back(r); });
    EXPECT_EQ(host.stop(SIGTERM), 0);
    ASSERT_TRUE(wait_for(game, all, [&] {
        for (ProtoClient* p : all)
            if (!p->lost) return false;
        return !reasons.empty();
    }));
    EXPECT_EQ(reasons[0], "A conexão com a sala caiu.");
    EXPECT_EQ(guest.screen(), "MainMenu");
}

TEST(DedicatedHost, RefusesPortsThatAreNoPortAndPortsInUse) {
    // The first list names its type because the bare brace lists after it give the compiler
    // nothing to deduce from. 65536 is one past the highest port, and the last case shows that a
    // good earlier port does not rescue a bad later one.
    for (std::vector<std::string> args : {std::vector<std::string>{"--server", "--port", "abc"},
                                          {"--server", "--port=0"},
                                          {"--server", "--port=65536"},
                                          {"--server", "--port=7777", "--port", "-3"}}) {
        HostProcess bad(args);
        EXPECT_EQ(bad.stop(0), 1) << args.back();
        // Read after the process has ended, so nothing can still arrive in the pipe.
        EXPECT_EQ(bad.output(), "");
    }
    int port = free_room_port();
    engine::RpcHost squatter;
    ASSERT_EQ(squatter.host(port), "");
    HostProcess busy({"--server", "--port", std::to_string(port)});
    EXPECT_EQ(busy.stop(0), 1);
}

}  // namespace
}  // namespace tarku
