#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/wire_value.hpp"
#include "src/ball/ball.hpp"
#include "src/game/chaos/chaos_play.hpp"
#include "src/game/cpu/cpu_brain.hpp"
#include "src/game/king/cards/bench_vote.hpp"
#include "src/game/king/cards/card_effect.hpp"
#include "src/game/match/game.hpp"
#include "src/game/match/match_sync.hpp"
#include "tests/net/session_fixture.hpp"

namespace tarku {
namespace {

using namespace tarku::testing;
using engine::WireValue;

// A listen host ("Dona", blue's first place) and one client game ("Caio",
// red's first place) in a two-a-side match over real loopback sockets. The
// host's own player serves first and never presses, so the match waits in
// SERVING until a test makes something happen.
class OnlineMatch : public ::testing::Test {
protected:
    void SetUp() override { open_room(Net::MODE_NORMAL); }

    void open_room(int mode) {
        port = free_room_port();
        ASSERT_GT(port, 0);
        host.net->player_name = "Dona";
        ASSERT_EQ(host.net->host(port, false), "");
        host.net->request_game_mode(mode);
        guest = join("Caio");
        ASSERT_NE(guest, nullptr);
        host.net->request_start();
        ASSERT_TRUE(run([&] { return serving(client()); }));
    }

    std::unique_ptr<Machine> join(const std::string& name) {
        auto m = std::make_unique<Machine>();
        m->net->player_name = name;
        if (m->net->join("127.0.0.1:" + std::to_string(port)) != "") return nullptr;
        Machine* raw = m.get();
        extra.push_back(raw);
        if (!run([&] { return raw->screen() == "Lobby" || raw->screen() == "Game"; })) return nullptr;
        return m;
    }
    void forget(Machine* m) { std::erase(extra, m); }

    bool run(const std::function<bool()>& done, int ms = test_support::SOCKET_WAIT_MS) {
        std::vector<Machine*> all{&host};
        all.insert(all.end(), extra.begin(), extra.end());
        return pump(all, {}, done, ms);
    }
    void frames(int n) {
        int left = n;
        run([&] { return --left <= 0; });
    }

    static Game* game_of(const Machine* m) {
        return m ? dynamic_cast<Game*>(m->tree.current_scene()) : nullptr;
    }
    Game* server_game() const { return game_of(&host); }
    Game* client() const { return game_of(guest.get()); }
    bool serving(const Game* g) const {
        const Game* h = server_game();
        return g && h && g->sync && h->phase == Game::SERVING && g->phase == Game::SERVING &&
               g->spawn_seq == h->spawn_seq && g->server() != nullptr;
    }
    int guest_id() const { return guest->net->my_id(); }
    void send_event(int peer, const std::string& name, const Json& args) {
        host.net->rpc().call(peer, "Sync", "_rpc_event", Json::array({name, args}));
    }

    int port = 0;
    Machine host;
    std::unique_ptr<Machine> guest;
    std::vector<Machine*> extra;
};

TEST_F(OnlineMatch, EveryPeerHasTheSynchroniserAndTheClientFollowsTheServe) {
    Game* h = server_game();
    Game* c = client();
    ASSERT_NE(h->sync, nullptr);
    EXPECT_EQ(h->sync->name(), "Sync");
    EXPECT_EQ(c->sync->name(), "Sync");
    EXPECT_EQ(c->server()->player_id, h->server()->player_id);
    EXPECT_EQ(c->message(), "Saque de Dona (Azul)");
    EXPECT_EQ(h->message(), "Seu saque: aperte a ação");
    ASSERT_EQ(c->local_player, c->players[2]);
    // Every body but its own is shown from the host's stream on a client.
    for (Player* p : c->players) EXPECT_EQ(p->remote, p != c->local_player) << p->player_id;
    EXPECT_EQ(c->players[0]->nametag()->text(), "Dona");
    EXPECT_EQ(c->players[2]->nametag()->text(), "Caio");
    EXPECT_EQ(c->players[1]->nametag()->text(), "CPU 2");

    // A launch on the host reaches the client as the same flight.
    h->_launch(h->players[1], Player::Anim::SET, {-2.0f, 1.0f, 0.5f}, {0.5f, 20.0f, 0.0f}, h->tick, "", 0.0f);
    ASSERT_TRUE(run([&] { return c->ball->is_flying(); }));
    const BallTrajectory& mine = *c->ball->trajectory();
    const BallTrajectory& theirs = *h->ball->trajectory();
    EXPECT_EQ(mine.origin, theirs.origin);
    EXPECT_EQ(mine.velocity, theirs.velocity);
    EXPECT_EQ(mine.start_tick, theirs.start_tick);
    EXPECT_EQ(c->phase, Game::RALLY);
    // Every change of the host's record reaches the client.
    h->_message("Agora!");
    ASSERT_TRUE(run([&] { return c->message() == "Agora!"; }));
    EXPECT_EQ(c->_state(), h->_state());
    // The client's tick follows the host's.
    EXPECT_NEAR(double(c->tick), double(h->tick), 12.0);
}

TEST_F(OnlineMatch, SnapshotsMoveTheHostsBodiesAndTheInputStreamMovesTheClients) {
    Game* h = server_game();
    Game* c = client();
    const glm::vec3 host_spot{-3.0f, 0.0f, 2.5f};
    const glm::vec3 guest_spot{3.0f, 0.0f, -2.0f};
    h->players[0]->set_position(host_spot);
    c->players[2]->set_position(guest_spot);
    ASSERT_TRUE(run([&] {
        return glm::distance(c->players[0]->position(), host_spot) < 0.05f &&
               glm::distance(h->players[2]->position(), guest_spot) < 0.05f;
    }));
    frames(20);
    // The CPU bodies run on the host and are shown a few ticks late.
    for (int id : {1, 3})
        EXPECT_LT(glm::distance(c->players[size_t(id)]->position(), h->players[size_t(id)]->position()),
                  1.5f);
    EXPECT_LE(c->sync->snapshots().size(), size_t(MatchSync::BUFFER_SIZE));
    ASSERT_FALSE(c->sync->snapshots().empty());
    EXPECT_EQ(c->sync->snapshots().back().data.size(), 16u);
}

TEST_F(OnlineMatch, MalformedEventsAndSnapshotsChangeNothing) {
    Game* c = client();
    const Json before = c->_state();
    const int seq = c->spawn_seq;
    const uint64_t bad_args = guest->net->rpc().stats().bad_args;
    Json bad_state = before;
    bad_state["server"] = 99;
    Json no_phase = before;
    no_phase.erase("phase");
    const std::vector<std::pair<std::string, Json>> cases = {
        {"no_such_event", Json::array()},
        {"start_serve", Json::array({"0", 1})},
        {"start_serve", Json::array({99, 1})},
        {"start_serve", Json::array({0})},
        {"toss", Json::array({0, Json::array({1, 2}), Json::array({0, 1, 0}), 5})},
        {"launch", Json::array({1, 2})},
        {"launch",
         Json::array({1, 42, Json::array({0, 1, 0}), Json::array({0, 9, 0}), 5, "", 0, 999, 12, 0})},
        {"kill_ball", Json::array({1})},
        {"point", Json::array({true, "Ponto!", 7})},
        {"state", Json::array({bad_state})},
        {"state", Json::array({no_phase})},
        {"state", Json::array({"phase"})},
        {"stats", Json::array({Json::array({Json::object({{"points", "many"}})}), true})},
        {"full", Json::array({10, before, seq + 5, Json::array({1, 2, 3}), ""})},
        {"full", Json::array({10, Json::object(), seq + 5, Json::array(), ""})},
        {"chaos", Json::array({"power"})},
    };
    for (const auto& [name, args] : cases) send_event(guest_id(), name, args);
    // Wrong types at the transport: refused before the synchroniser sees them.
    host.net->rpc().call(guest_id(), "Sync", "_rpc_event", Json::array({5, Json::array()}));
    // A snapshot that is not four floats a body, far in the future.
    const int64_t far = server_game()->tick + 100000;
    host.net->rpc().call(guest_id(), "Sync", "_rpc_snapshot",
                         Json::array({far, WireValue::from_floats(std::vector<float>(5, 1.0f))}));
    send_event(guest_id(), "message", Json::array({"marca"}));
    ASSERT_TRUE(run([&] { return c->message() == "marca"; }));
    EXPECT_EQ(c->_state(), before);
    EXPECT_EQ(c->spawn_seq, seq);
    EXPECT_FALSE(c->ball->is_flying());
    EXPECT_EQ(c->stats.players.size(), 4u);
    EXPECT_GT(guest->net->rpc().stats().bad_args, bad_args);
    // None stored, however few arrived on a busy link.
    for (const auto& snapshot : c->sync->snapshots()) EXPECT_LT(snapshot.tick, far);
    EXPECT_LT(c->tick, far - 1000);
}

// A member that loads the screen mid-match (it has no place: it watches)
// catches up from "full": the record, the flight, the slow toss and the
// centre message of the moment.
TEST_F(OnlineMatch, LateJoinerGetsTheFullState) {
    Game* h = server_game();
    struct Situation {
        const char* name;
        std::function<void()> make;
        Game::Phase phase;
        bool flying;
    };
    const std::vector<Situation> situations = {
        {"rally",
         [&] {
             // A high ball keeps the rally going for seconds.
             h->_launch(h->players[1], Player::Anim::SET, {-2.0f, 1.0f, 0.5f}, {0.0f, 24.0f, 0.0f}, h->tick,
                        "", 0.0f);
             h->_message("Segura!");
         },
         Game::RALLY, true},
        {"toss",
         [&] {
             h->players[0]->action_charge = 1.0f;
             h->_toss(h->players[0]);
             h->_message("Segura!");
         },
         Game::TOSS, true},
        {"point pause",
         [&] {
             h->_kill_ball();
             h->_end_rally(1, "fora");
         },
         Game::POINT_PAUSE, false},
    };
    int joined = 0;
    for (const Situation& k : situations) {
        SCOPED_TRACE(k.name);
        // Back to a serve the host's player holds.
        if (joined > 0) {
            h->_start_serve();
            frames(5);
        }
        k.make();
        ASSERT_EQ(h->phase, k.phase);
        auto late = join("Bia");
        ++joined;
        ASSERT_NE(late, nullptr);
        Game* g = nullptr;
        ASSERT_TRUE(run([&] {
            g = game_of(late.get());
            return g && g->spawn_seq == h->spawn_seq && g->phase == k.phase && g->message() == h->message();
        }));
        EXPECT_EQ(h->phase, k.phase);
        EXPECT_EQ(g->_state(), h->_state());
        EXPECT_EQ(g->ball->is_flying(), k.flying);
        if (k.flying) {
            EXPECT_EQ(g->ball->trajectory()->velocity, h->ball->trajectory()->velocity);
            EXPECT_EQ(g->ball->trajectory()->start_tick, h->ball->trajectory()->start_tick);
            EXPECT_EQ(g->ball->trajectory()->gravity, h->ball->trajectory()->gravity);
        }
        if (k.phase == Game::TOSS) {
            EXPECT_TRUE(g->server()->tossing);
            EXPECT_FLOAT_EQ(g->server()->time_scale, Game::TOSS_SLOW);
        }
        EXPECT_EQ(g->local_player, nullptr);
        EXPECT_NEAR(double(g->tick), double(h->tick), 12.0);
        forget(late.get());
        late->net->leave();
    }
}

TEST_F(OnlineMatch, DepartedPlayerIsPlayedByACpuAndGetsHisBodyBack) {
    Game* h = server_game();
    Player* body = h->players[2];
    const int old_id = guest_id();
    forget(guest.get());
    guest->net->leave();
    ASSERT_TRUE(run([&] { return body->cpu; }));
    EXPECT_EQ(body->peer_id, 0);
    EXPECT_FALSE(body->remote);
    EXPECT_EQ(body->velocity, glm::vec3(0.0f));
    auto brains = [&] {
        int n = 0;
        for (const auto& b : h->cpus()) n += b->player == body ? 1 : 0;
        return n;
    };
    EXPECT_EQ(brains(), 1);
    ASSERT_TRUE(run([&] { return body->nametag()->text() == "Caio (CPU)"; }));

    auto back = join("Caio");
    ASSERT_NE(back, nullptr);
    Game* g = nullptr;
    ASSERT_TRUE(run([&] {
        g = game_of(back.get());
        return g && serving(g) && body->remote;
    }));
    EXPECT_NE(back->net->my_id(), old_id);
    EXPECT_EQ(body->peer_id, back->net->my_id());
    EXPECT_FALSE(body->cpu);
    EXPECT_EQ(brains(), 0);
    EXPECT_EQ(body->cpu_aim, glm::vec2(0.0f));
    EXPECT_FALSE(body->cpu_action);
    EXPECT_EQ(g->local_player, g->players[2]);
    ASSERT_TRUE(run([&] { return body->nametag()->text() == "Caio"; }));
    forget(back.get());
}

// The host's side of the input stream, called as the transport would with the client's id.
TEST_F(OnlineMatch, InputActsOnlyOnTheSendersBodyAndNeverReplaysOldPresses) {
    Game* h = server_game();
    MatchSync* sync = h->sync;
    Player* body = h->players[2];
    int fired = 0;
    body->action_pressed.connect([&] { ++fired; });
    auto input = [&](int sender, int seq, int64_t client_tick, glm::vec3 at, int presses) {
        sync->_rpc_input(sender, Json::array({seq, client_tick, WireValue::from_vec3(at),
                                              WireValue::from_vec3(glm::vec3(0.0f)), true, presses,
                                              WireValue::from_vec3(glm::vec3(1.0f, 0.0f, 0.0f)), false, 0.5,
                                              false, false, false}));
    };
    const int seq = h->spawn_seq;
    struct Step {
        int seq_offset;
        int presses;
        int fired_after;
    };
    // The client has streamed its counter (0) since the start; a press made
    // before the latest serve is counted with its stale message and never
    // fires later.
    const std::vector<Step> steps = {{0, 0, 0}, {0, 1, 1}, {0, 1, 1}, {-1, 2, 1}, {0, 2, 1}, {0, 10, 2}};
    for (const Step& s : steps) {
        input(guest_id(), seq + s.seq_offset, h->tick, {2.0f, 0.0f, 1.0f}, s.presses);
        EXPECT_EQ(fired, s.fired_after) << "presses " << s.presses;
    }
    // A peer's first message only sets its counter, whatever it says.
    Player* other = h->players[3];
    other->cpu = false;
    other->remote = true;
    other->peer_id = 77;
    int other_fired = 0;
    other->action_pressed.connect([&] { ++other_fired; });
    input(77, seq, h->tick, {2.0f, 0.0f, -1.0f}, 5);
    EXPECT_EQ(other_fired, 0);
    input(77, seq, h->tick, {2.0f, 0.0f, -1.0f}, 6);
    EXPECT_EQ(other_fired, 1);
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(sync->presses().at(guest_id()), 10);

    struct Lag {
        int64_t behind;
        int expected;
    };
    for (const Lag& l : std::vector<Lag>{{0, 0}, {5, 5}, {12, 12}, {40, 12}, {-3, 0}}) {
        input(guest_id(), seq, h->tick - l.behind, {2.0f, 0.0f, 1.0f}, 10);
        EXPECT_EQ(body->lag_ticks, l.expected) << l.behind;
    }
    // Far outside the court it is held to the bounds.
    input(guest_id(), seq, h->tick, {500.0f, 0.0f, -500.0f}, 10);
    EXPECT_LT(body->position().x, 100.0f);
    EXPECT_GT(body->position().z, -100.0f);

    // No body for the sender, or one that is not remote: nothing moves.
    const glm::vec3 own = h->players[0]->position();
    const glm::vec3 cpu = h->players[1]->position();
    input(99, seq, h->tick, {1.0f, 0.0f, 1.0f}, 50);
    input(engine::RpcHost::HOST_ID, seq, h->tick, {1.0f, 0.0f, 1.0f}, 50);
    EXPECT_EQ(h->players[0]->position(), own);
    EXPECT_EQ(h->players[1]->position(), cpu);
}

TEST_F(OnlineMatch, ClientTickAlignsToTheSnapshots) {
    Game* c = client();
    MatchSync* sync = c->sync;
    const std::vector<float> data(16, 0.0f);
    struct Case {
        int error;
        int advance;  // ticks made by the next client tick
        int left;     // error left after it
    };
    const std::vector<Case> cases = {{0, 1, 0},   {1, 1, 1}, {2, 2, 1}, {-1, 1, -1},
                                     {-2, 0, -1}, {8, 2, 7}, {9, 1, 0}, {-9, 1, 0}};
    for (const Case& k : cases) {
        sync->clear_snapshots();
        const int64_t own = c->tick;
        const int64_t host_tick = own + k.error - sync->one_way_ticks();
        sync->_rpc_snapshot(1, Json::array({host_tick, WireValue::from_floats(data)}));
        const bool jumped = k.error > MatchSync::JUMP_ERROR || k.error < -MatchSync::JUMP_ERROR;
        EXPECT_EQ(c->tick, jumped ? own + k.error : own) << k.error;
        const int64_t at = c->tick;
        sync->client_pre_tick();
        EXPECT_EQ(c->tick - at, k.advance) << k.error;
        EXPECT_EQ(sync->tick_error(), k.left) << k.error;
    }
}

TEST_F(OnlineMatch, PuppetsStandOnOneSnapshotAndBlendBetweenTwo) {
    Game* c = client();
    MatchSync* sync = c->sync;
    auto snapshot = [](float x) {
        std::vector<float> d;
        for (int body = 0; body < 4; ++body) d.insert(d.end(), {x + float(body), 0.5f, -1.0f, 2.0f});
        return WireValue::from_floats(d);
    };
    sync->clear_snapshots();
    const glm::vec3 mine = c->local_player->position();
    const int64_t t0 = c->tick + 100;
    sync->_rpc_snapshot(1, Json::array({t0, snapshot(1.0f)}));
    sync->_rpc_snapshot(1, Json::array({t0, snapshot(9.0f)}));  // same tick: dropped
    ASSERT_EQ(sync->snapshots().size(), 1u);
    sync->_apply_puppets();
    for (int id : {0, 1, 3}) {
        EXPECT_EQ(c->players[size_t(id)]->position(), glm::vec3(1.0f + float(id), 0.5f, -1.0f)) << id;
        EXPECT_FALSE(c->players[size_t(id)]->remote_on_floor);
        EXPECT_TRUE(c->players[size_t(id)]->diving);
    }
    EXPECT_EQ(c->local_player->position(), mine);

    sync->_rpc_snapshot(1, Json::array({t0 + 2, snapshot(3.0f)}));
    c->tick = t0 + 1 + sync->one_way_ticks() + MatchSync::INTERP_TICKS;
    sync->_apply_puppets();
    EXPECT_FLOAT_EQ(c->players[1]->position().x, 3.0f);  // halfway from 2 to 4
    EXPECT_EQ(c->local_player->position(), mine);
}

// The host's own calls sent by a client over the wire: the host's transport
// refuses them, and nothing of the match changes on the host.
TEST_F(OnlineMatch, AClientCannotSendTheHostsEventsOrSnapshots) {
    Game* h = server_game();
    const Json before = h->_state();
    const std::string message = h->message();
    const glm::vec3 cpu_at = h->players[1]->position();
    const uint64_t forbidden = host.net->rpc().stats().forbidden;
    engine::RpcHost& client_rpc = guest->net->rpc();
    const std::vector<std::pair<std::string, Json>> calls = {
        {"_rpc_event", Json::array({"point", Json::array({true, "Roubado!", 1})})},
        {"_rpc_event", Json::array({"message", Json::array({"Roubado!"})})},
        {"_rpc_event", Json::array({"state", Json::array({before})})},
    };
    for (const auto& [method, args] : calls) EXPECT_TRUE(client_rpc.call(1, "Sync", method, args)) << method;
    // A snapshot travels unreliably, and the transport drops such packets
    // while it throttles a busy link: it goes again every frame until refused.
    const Json snapshot = Json::array({h->tick + 2, WireValue::from_floats(std::vector<float>(16, 7.0f))});
    const uint64_t all_refused = forbidden + calls.size() + 1;
    ASSERT_TRUE(run([&] {
        if (host.net->rpc().stats().forbidden >= all_refused) return true;
        client_rpc.call(1, "Sync", "_rpc_snapshot", snapshot);
        return false;
    }));
    frames(5);
    EXPECT_GE(host.net->rpc().stats().forbidden, all_refused);
    EXPECT_EQ(h->_state(), before);
    EXPECT_EQ(h->message(), message);
    EXPECT_EQ(h->players[1]->position(), cpu_at);
}

// Numbers from a peer: non-finite ones never get past the transport, huge
// finite ones are refused, and a client's own body is held to sane bounds.
TEST_F(OnlineMatch, NumbersFromAPeerAreFiniteAndWithinBounds) {
    Game* h = server_game();
    Game* c = client();
    Player* body = h->player_of_peer(guest_id());
    ASSERT_NE(body, nullptr);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Json ok_at = Json::array({2.0, 0.0, 1.0});
    const Json zero = Json::array({0.0, 0.0, 0.0});
    auto input = [&](const Json& at, const Json& vel, int64_t client_tick) {
        return Json::array({h->spawn_seq, client_tick, at, vel, true, 0, zero, false, 0.5, false, false, false});
    };
    // Over the wire: the transport refuses non-finite floats outright.
    // Inputs travel unreliably and a busy link may lose some: they go again
    // every frame until the host has refused four.
    const uint64_t refused = host.net->rpc().stats().dropped();
    ASSERT_TRUE(run([&] {
        if (host.net->rpc().stats().dropped() >= refused + 4) return true;
        for (const Json& bad : {Json::array({nan, 0.0, 1.0}), Json::array({2.0, inf, 1.0})}) {
            guest->net->rpc().call(1, "Sync", "_rpc_input", input(bad, zero, h->tick));
            guest->net->rpc().call(1, "Sync", "_rpc_input", input(ok_at, bad, h->tick));
        }
        return false;
    }));
    EXPECT_TRUE(std::isfinite(body->position().x) && std::isfinite(body->position().y));

    struct Case {
        const char* what;
        Json at, vel;
        int64_t client_tick;
        bool moves;
    };
    const std::vector<Case> cases = {
        {"huge position", Json::array({1e30, 0.0, 1.0}), zero, h->tick, false},
        {"huge velocity", ok_at, Json::array({0.0, -3e38, 0.0}), h->tick, false},
        {"high in the air", Json::array({2.5, 5000.0, 1.0}), zero, h->tick, true},
        {"fast", Json::array({2.5, 0.0, 1.5}), Json::array({900.0, 0.0, -900.0}), h->tick, true},
        {"oldest tick", Json::array({2.5, 0.0, 0.5}), zero, std::numeric_limits<int64_t>::min(), true},
        {"tick from the future", Json::array({2.5, 0.0, 0.5}), zero, std::numeric_limits<int64_t>::max(), true},
    };
    for (const Case& k : cases) {
        body->set_position({3.0f, 0.0f, 2.0f});
        h->sync->_rpc_input(guest_id(), input(k.at, k.vel, k.client_tick));
        const glm::vec3 at = body->position();
        EXPECT_EQ(at != glm::vec3(3.0f, 0.0f, 2.0f), k.moves) << k.what;
        EXPECT_LE(at.y, MatchSync::MAX_BODY_HEIGHT) << k.what;
        EXPECT_LE(glm::length(body->velocity), MatchSync::MAX_BODY_SPEED * 2.0f) << k.what;
        EXPECT_GE(body->lag_ticks, 0) << k.what;
        EXPECT_LE(body->lag_ticks, MatchSync::MAX_REWIND) << k.what;
    }

    // From the host side: snapshots and flights with huge values or ticks are refused.
    const size_t stored = c->sync->snapshots().size();
    std::vector<float> far(16, 1.0f);
    far[5] = 3e38f;
    c->sync->_rpc_snapshot(1, Json::array({c->tick + 50, WireValue::from_floats(far)}));
    c->sync->_rpc_snapshot(
        1, Json::array({std::numeric_limits<int64_t>::max(), WireValue::from_floats(std::vector<float>(16, 1.0f))}));
    EXPECT_EQ(c->sync->snapshots().size(), stored);
    const Json record = c->_state();
    const std::vector<Json> flights = {
        Json::array({Json::array({0.0, 2.0, 0.0}), Json::array({3e38, 1.0, 0.0}), c->tick, 12.0, 0.0}),
        Json::array({Json::array({0.0, 2.0, 0.0}), Json::array({1.0, 1.0, 0.0}), std::numeric_limits<int64_t>::min(),
                     12.0}),
        Json::array({Json::array({0.0, 2.0, 0.0}), Json::array({1.0, 1.0, 0.0}), c->tick, 1e20}),
    };
    for (const Json& f : flights)
        EXPECT_FALSE(c->sync->dispatch("full", Json::array({c->tick, record, c->spawn_seq, f, ""}))) << f.dump();
    EXPECT_FALSE(c->sync->dispatch(
        "launch", Json::array({0, 1, Json::array({0.0, 2.0, 0.0}), Json::array({2e9, 0.0, 0.0}), c->tick, "", 0.1, 0,
                               12.0, 0.0})));
    EXPECT_FALSE(c->sync->dispatch("toss", Json::array({0, Json::array({0.0, 1e9, 0.0}), zero, c->tick})));
    EXPECT_FALSE(c->ball->is_flying());
}

// A bench vote travels with the choice only: the host counts it for the
// sender's own body, and a member without a body is not counted at all.
TEST_F(OnlineMatch, VoteCountsForTheSendersOwnBody) {
    Game* h = server_game();
    auto vote = std::make_shared<BenchVote>();
    vote->effect = std::make_shared<CardEffect>();
    vote->team = 1;
    vote->candidates = {2, 3};
    vote->voters = {2, 3};
    vote->until = h->tick + 100000;
    h->_vote = vote;
    auto watcher = join("Bia");
    ASSERT_NE(watcher, nullptr);
    ASSERT_TRUE(run([&] { return game_of(watcher.get()) && game_of(watcher.get())->sync; }));
    game_of(watcher.get())->sync->send_vote(2);
    client()->sync->send_vote(3);
    ASSERT_TRUE(run([&] { return !vote->votes.empty(); }));
    frames(10);
    EXPECT_EQ(vote->votes, (std::map<int, int>{{2, 3}}));
    forget(watcher.get());
}

// A Chaos match: a power request fires only for the sender's own body.
class OnlineChaosMatch : public OnlineMatch {
protected:
    void SetUp() override { open_room(Net::MODE_CHAOS); }
};

TEST_F(OnlineChaosMatch, PowerRequestFiresOnlyTheSendersOwnBody) {
    Game* h = server_game();
    ASSERT_NE(h->chaos, nullptr);
    auto watcher = join("Bia");
    ASSERT_NE(watcher, nullptr);
    ASSERT_TRUE(run([&] { return game_of(watcher.get()) && game_of(watcher.get())->sync; }));
    Chaos& chaos = h->chaos->chaos;
    chaos.ki[0] = Chaos::KI_MAX;
    chaos.ki[2] = Chaos::KI_MAX;
    // A member without a place asks: no body, nothing fires.
    game_of(watcher.get())->sync->request_power();
    frames(30);
    EXPECT_TRUE(chaos.is_full(0));
    EXPECT_TRUE(chaos.is_full(2));
    client()->sync->request_power();
    ASSERT_TRUE(run([&] { return !chaos.is_full(2); }));
    EXPECT_TRUE(chaos.is_full(0));
    forget(watcher.get());
}

}  // namespace
}  // namespace tarku
