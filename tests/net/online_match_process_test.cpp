// A whole online match across processes: the real program as the dedicated
// room host, two game clients in this process whose own players are played by
// CPU brains, over a clean loopback link and over a lossy, slow one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/io/json_util.hpp"
#include "src/game/cpu/cpu_brain.hpp"
#include "src/game/match/court.hpp"
#include "src/game/match/game.hpp"
#include "src/game/match/match_sync.hpp"
#include "src/game/match/rules.hpp"
#include "tests/net/lossy_relay.hpp"
#include "tests/net/session_fixture.hpp"

namespace tarku {
namespace {

using namespace tarku::testing;
namespace fs = std::filesystem;

// Match ticks per 1/60 s frame, on the host and on the clients alike.
constexpr int CLOCK = 8;

// The real program started with `args`, its output in a file; killed at the end.
class ProgramProcess {
public:
    ProgramProcess(const std::vector<std::string>& args, const fs::path& output) {
        _pid = fork();
        if (_pid == 0) {
            const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, STDOUT_FILENO);
            dup2(fd, STDERR_FILENO);
            std::vector<char*> argv{const_cast<char*>(TARKU_BINARY)};
            for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
    }
    ~ProgramProcess() {
        if (_pid <= 0) return;
        kill(_pid, SIGTERM);
        for (int i = 0; i < 300 && waitpid(_pid, nullptr, WNOHANG) != _pid; ++i) usleep(10000);
        kill(_pid, SIGKILL);
        waitpid(_pid, nullptr, 0);
    }
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;
    bool started() const { return _pid > 0; }

private:
    pid_t _pid = -1;
};

struct Seen {
    int peer = 1;  // host's log: 0 for a broadcast, else the one peer it went to
    std::string event;
    Json args;
};

// What one client saw: every event it applied, and its match when it ended.
struct ClientRecord {
    std::vector<Seen> events;
    bool tapped = false;
    bool final_stats = false;
    Json score, sets, stats;
    bool over = false;
    int own_id = -1;
};

Game* game_of(const Machine& m) {
    return dynamic_cast<Game*>(m.tree.current_scene());
}

// Frames of CLOCK fixed steps at about 60 a second, until `done` or the time runs out.
bool play(const std::vector<Machine*>& machines, const std::function<bool()>& done, int seconds) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
        const auto next = Clock::now() + std::chrono::microseconds(16667);
        for (Machine* m : machines) m->tree.frame(engine::SceneTree::STEP * CLOCK);
        if (done()) return true;
        std::this_thread::sleep_until(next);
    }
    return done();
}

std::vector<Seen> read_log(const fs::path& path) {
    std::vector<Seen> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const Json j = Json::parse(line, nullptr, false);
        if (j.is_discarded()) continue;
        out.push_back({j["peer"].get<int>(), j["event"].get<std::string>(), j["args"]});
    }
    return out;
}

// The flights of a run of events: every "toss" and "launch" in order.
std::vector<Json> flights(const std::vector<Seen>& events) {
    std::vector<Json> out;
    for (const Seen& s : events)
        if (s.event == "toss" || s.event == "launch") out.push_back(s.args);
    return out;
}

// The host's log as one client should have seen it: broadcasts and what was sent to that client alone.
std::vector<Seen> host_events_for(const std::vector<Seen>& host, int peer) {
    std::vector<Seen> out;
    for (const Seen& s : host)
        if (s.peer == 0 || s.peer == peer) out.push_back(s);
    return out;
}

std::string read_text(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct LinkCase {
    const char* name;
    double drop;
    int delay_ms;  // of real time, per direction, as the match sees it
};

class OnlineMatchProcess : public ::testing::TestWithParam<LinkCase> {};

TEST_P(OnlineMatchProcess, AShortMatchEndsTheSameOnTheHostAndBothClients) {
    const LinkCase link = GetParam();
    const fs::path dir = fs::temp_directory_path() / ("tarku-online-" + std::to_string(getpid()) + "-" + link.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path host_log = dir / "host.jsonl";

    const int port = free_room_port();
    ASSERT_GT(port, 0);
    ProgramProcess host({"--server", "--port=" + std::to_string(port), "--test-clock=" + std::to_string(CLOCK),
                         "--sync-log=" + host_log.string()},
                        dir / "host.out");
    ASSERT_TRUE(host.started());

    // The delay is of match time: at CLOCK ticks a frame the relay holds
    // packets back CLOCK times shorter, so the match sees a link of delay_ms.
    std::unique_ptr<LossyRelay> relay;
    int join_port = port;
    if (link.drop > 0.0 || link.delay_ms > 0) {
        relay = std::make_unique<LossyRelay>(port, link.drop, std::chrono::microseconds(link.delay_ms * 1000 / CLOCK),
                                             7);
        join_port = relay->port();
    }

    Machine ana, caio;
    ana.net->player_name = "Ana";
    caio.net->player_name = "Caio";
    std::vector<Machine*> both{&ana, &caio};
    // The room host needs a moment to open its port.
    const std::string opened = "[sala] sala aberta na porta " + std::to_string(port);
    ASSERT_TRUE(play({}, [&] { return read_text(dir / "host.out").find(opened) != std::string::npos; }, 30))
        << read_text(dir / "host.out");
    ASSERT_EQ(ana.net->join("127.0.0.1:" + std::to_string(join_port)), "");
    ASSERT_TRUE(play(both, [&] { return ana.screen() == "Lobby"; }, 30));
    ASSERT_EQ(caio.net->join("127.0.0.1:" + std::to_string(join_port)), "");
    ASSERT_TRUE(play(both, [&] { return caio.screen() == "Lobby"; }, 30));

    ana.net->request_settings(2, CpuBrain::EASY, Court::GYM, Rules::SHORT);
    ASSERT_TRUE(play(both, [&] { return engine::get_int(caio.net->lobby(), "team_size", 0) == 2; }, 30));
    ana.net->request_start();

    ClientRecord records[2];
    auto tap = [&](Machine& m, ClientRecord& r) {
        Game* g = game_of(m);
        if (r.tapped || g == nullptr || g->sync == nullptr) return;
        r.tapped = true;
        g->sync->cpu_player = true;
        r.own_id = g->local_player ? g->local_player->player_id : -1;
        g->sync->event_seen = [&r, g](int, std::string_view event, const Json& args) {
            r.events.push_back({1, std::string(event), args});
            if (event != "stats" || !args[1].get<bool>() || r.final_stats) return;
            r.final_stats = true;
            r.score = Json(g->rules.score);
            r.sets = Json(g->rules.sets);
            r.over = g->rules.match_over;
            r.stats = g->stats.players_to_json();
        };
    };
    const bool ended = play(both, [&] {
        tap(ana, records[0]);
        tap(caio, records[1]);
        return records[0].final_stats && records[1].final_stats;
    }, 150);
    ASSERT_TRUE(ended) << "sets " << (game_of(ana) ? game_of(ana)->rules.sets[0] : -1) << "-"
                       << (game_of(ana) ? game_of(ana)->rules.sets[1] : -1);

    const std::vector<Seen> host_all = read_log(host_log);
    ASSERT_FALSE(host_all.empty());
    const int ids[2] = {ana.net->my_id(), caio.net->my_id()};
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c == 0 ? "Ana" : "Caio");
        const ClientRecord& r = records[c];
        const std::vector<Seen> sent = host_events_for(host_all, ids[c]);
        // The host's last word on the match: its final state record and statistics.
        Json last_state, last_stats;
        for (const Seen& s : sent) {
            if (s.event == "state") last_state = s.args[0];
            if (s.event == "stats" && s.args[1].get<bool>()) last_stats = s.args[0];
        }
        ASSERT_FALSE(last_state.is_null());
        EXPECT_TRUE(r.over);
        EXPECT_EQ(r.score, last_state["score"]);
        EXPECT_EQ(r.sets, last_state["sets"]);
        EXPECT_EQ(std::max(r.sets[0].get<int>(), r.sets[1].get<int>()), 2);
        EXPECT_EQ(r.stats, last_stats);
        ASSERT_GE(r.own_id, 0);

        // Every flight, the toss's and each touch's, with the same five values.
        const std::vector<Json> host_flights = flights(sent);
        const std::vector<Json> client_flights = flights(r.events);
        EXPECT_GT(host_flights.size(), 20u);
        EXPECT_EQ(client_flights, host_flights);

        // The full state a loading client got is the one the host sent it.
        Json host_full, client_full;
        for (const Seen& s : sent)
            if (s.event == "full" && s.peer == ids[c]) host_full = s.args;
        for (const Seen& s : r.events)
            if (s.event == "full") client_full = s.args;
        ASSERT_FALSE(client_full.is_null());
        EXPECT_EQ(client_full, host_full);
    }
    EXPECT_EQ(records[0].stats, records[1].stats);
    // The clients' own players, played through their input streams, took part
    // (a serve is a touch too; an easy receiver may never reach the ball).
    const int client_touches = records[0].stats[size_t(records[0].own_id)]["touches"].get<int>() +
                               records[1].stats[size_t(records[1].own_id)]["touches"].get<int>();
    EXPECT_GT(client_touches, 0) << records[0].stats.dump();
    if (relay) {
        EXPECT_GT(relay->dropped(), 0u);
    }
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Links, OnlineMatchProcess,
                         ::testing::Values(LinkCase{"clean", 0.0, 0}, LinkCase{"lossy", 0.02, 100}),
                         [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarku
