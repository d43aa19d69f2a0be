// The controller in a real online room (a listen host and one client over
// loopback): who drives which body, and the way back to the lobby.
#include <gtest/gtest.h>

#include "src/game/cpu/cpu_brain.hpp"
#include "src/game/match/game.hpp"
#include "src/game/presentation/hud.hpp"
#include "tests/net/session_fixture.hpp"

namespace tarku {
namespace {

using namespace tarku::testing;

class OnlineRoom : public ::testing::Test {
protected:
    // Brings both machines from a fresh start to the serving phase of a shared match. host and
    // join return an empty string on success, so a failure prints its reason.
    void SetUp() override {
        const int port = free_room_port();
        ASSERT_GT(port, 0);
        host.net->player_name = "Dona";
        ASSERT_EQ(host.net->host(port, false), "");
        guest.net->player_name = "Caio";
        ASSERT_EQ(guest.net->join("127.0.0.1:" + std::to_string(port)), "");
        // The guest has to be in the lobby before the host asks for the start; otherwise the match
        // could begin without him.
        ASSERT_TRUE(run([&] { return guest.screen() == "Lobby"; }));
        host.net->request_start();
        // The pointers are tested before their phase because they are null until the match screen
        // has replaced the lobby.
        ASSERT_TRUE(run([&] { return on_host() && on_host()->phase == Game::SERVING && on_guest() &&
                                     on_guest()->phase == Game::SERVING; }));
    }
    // Runs both machines together until the condition holds or the time is up. Neither could
    // answer the other if they were run one after the other.
    bool run(const std::function<bool()>& done, int ms = test_support::SOCKET_WAIT_MS) {
        return pump({&host, &guest}, {}, done, ms);
    }
    // Null while another screen is up. The pointer is looked up on each call because the scene
    // changes during a test.
    static Game* game_of(const Machine& m) { return dynamic_cast<Game*>(m.tree.current_scene()); }
    Game* on_host() const { return game_of(host); }
    Game* on_guest() const { return game_of(guest); }
    static bool has_brain(const Game& g, const Player* p) {
        for (const auto& brain : g.cpus())
            if (brain->player == p) return true;
        return false;
    }

    Machine host;
    Machine guest;
};

TEST_F(OnlineRoom, TheHostThinksForTheCpusAndTheClientOnlyShows) {
    const Game& h = *on_host();
    const Game& c = *on_guest();
    ASSERT_EQ(h.players.size(), c.players.size());
    const Player* host_body = h.local_player;
    const Player* guest_body = c.local_player;
    ASSERT_NE(host_body, nullptr);
    ASSERT_NE(guest_body, nullptr);
    EXPECT_TRUE(h.authority);
    EXPECT_FALSE(c.authority);
    for (size_t i = 0; i < h.players.size(); ++i) {
        const Player* hp = h.players[i];
        const Player* cp = c.players[i];
        // The two machines hold separate Player objects, so the guest's body is found on the host
        // by its id, which is also its index in players.
        const bool guests = int(i) == guest_body->player_id;
        const bool hosts = hp == host_body;
        const bool cpu_slot = !guests && !hosts;
        EXPECT_EQ(hp->cpu, cpu_slot) << i;
        // On the host the cpu flag and the brain have to go together: a flag alone would leave a
        // body that nobody moves.
        EXPECT_EQ(has_brain(h, hp), cpu_slot) << i;
        EXPECT_EQ(hp->remote, guests) << i;
        // On the client every body but its own is shown from the host, CPUs included.
        EXPECT_FALSE(cp->cpu) << i;
        EXPECT_EQ(cp->remote, cp != guest_body) << i;
        EXPECT_EQ(hp->input_prefix, "p1_") << i;
    }
    // A brain on the client would decide moves for bodies that the host already drives.
    EXPECT_TRUE(c.cpus().empty());
    EXPECT_TRUE(h.hud->online);
    EXPECT_TRUE(c.hud->online);
}

TEST_F(OnlineRoom, AfterTheLastPointEverybodyGoesBackToTheLobby) {
    Game& h = *on_host();
    h.rules.sets = {1, 1};
    h.rules.score = {Rules::LENGTHS[size_t(h.match_length)].tiebreak - 1, 0};
    h.phase = Game::RALLY;
    h._end_rally(0, "bola no chão");
    // Kept before the pause runs out, because the end of the match adds a second line to this
    // text.
    const std::string point_message = h.message();
    ASSERT_TRUE(run([&] { return h.phase == Game::MATCH_OVER; }));
    EXPECT_EQ(h.message(), point_message + "\nVoltando ao lobby...");
    EXPECT_EQ(h._lobby_at, h.tick + Game::BACK_TO_LOBBY_TICKS);
    ASSERT_TRUE(run([&] { return on_guest()->phase == Game::MATCH_OVER; }));
    EXPECT_EQ(on_guest()->message(), h.message());

    // Still over a tick before the deadline; back in the lobby at it.
    h.tick = h._lobby_at - 2;
    int frames = 0;
    // The condition turns true at its first check, since 0 drops to -1, so this pumps as little as
    // possible before the screen is checked.
    run([&] { return --frames < 0; });
    EXPECT_EQ(host.screen(), "Game");
    ASSERT_TRUE(run([&] { return host.screen() == "Lobby" && guest.screen() == "Lobby"; }));
}

}  // namespace
}  // namespace tarku
