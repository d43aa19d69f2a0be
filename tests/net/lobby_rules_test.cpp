/*
 * Exercises the room rules directly on a JSON lobby, with no sockets and no frames. Each test
 * opens a fresh room, admits players, sends requests to the rules and reads the result back from
 * the same lobby object. Teams are 0 for blue, 1 for red and -1 for the bench, and a room starts
 * with two places per team. Members carry an order number that decides list positions and
 * leadership; changing team takes a new one, so many expectations depend on the order of the
 * calls.
 */
#include <gtest/gtest.h>

#include "src/net/lobby_rules.hpp"
#include "src/player/look.hpp"

namespace tarku {
namespace {

using Json = nlohmann::ordered_json;

// A room as a dedicated host opens it, with the rules over it.
struct Room {
    // Must stay declared before `rules`, which is built on it and writes its changes into it. A
    // copied Room would have rules still working on the first one's lobby.
    Json lobby = LobbyRules::opening_lobby(5);
    LobbyRules rules{lobby};
    // Starts at 2 because id 1 belongs to the host itself.
    int next_peer = 2;

    int join(const std::string& name) {
        int peer = next_peer++;
        rules.admit(peer, name, Look::defaults());
        return peer;
    }
    // The peer must be in the room: member() gives a null pointer for an unknown one.
    int team(int peer) const { return LobbyRules::member(lobby, peer)->at("team").get<int>(); }
    std::string name(int peer) const {
        return LobbyRules::member(lobby, peer)->at("name").get<std::string>();
    }
};

// With two places per team, the first four alternate 0, 1, 0, 1 and the fifth finds both full.
// Nobody has moved yet, so the lists follow joining order and the first to join leads.
TEST(LobbyRules, AdmissionDealsBlueRedThenTheBench) {
    Room room;
    std::vector<int> peers;
    for (int i = 0; i < 5; ++i) peers.push_back(room.join("P" + std::to_string(i)));
    std::vector<int> teams;
    for (int p : peers) teams.push_back(room.team(p));
    EXPECT_EQ(teams, (std::vector<int>{0, 1, 0, 1, -1}));
    EXPECT_EQ(LobbyRules::leader(room.lobby), peers[0]);
    EXPECT_EQ(LobbyRules::members_of(room.lobby, 0), (std::vector<int>{peers[0], peers[2]}));
}

TEST(LobbyRules, DuplicateNamesAreNumbered) {
    Room room;
    EXPECT_EQ(room.name(room.join("Bia")), "Bia");
    EXPECT_EQ(room.name(room.join("Bia")), "Bia 2");
    EXPECT_EQ(room.name(room.join("Bia")), "Bia 3");
    // A sixteen-character name keeps fourteen before the number.
    std::string long_name = "ÁbcdefghijklmnoP";
    room.join(long_name);
    EXPECT_EQ(room.name(room.join(long_name)), "Ábcdefghijklmn 2");
    // Eight more joins reach number 10. The cut stays at fourteen characters, so with the three of
    // " 10" the name is seventeen long, one more than a plain name may have.
    for (int i = 3; i <= 10; ++i) room.join(long_name);
    EXPECT_EQ(room.name(room.next_peer - 1), "Ábcdefghijklmn 10");
}

// A and C start on blue, B and D on red. E can enter blue only after A has left it, so the two
// accepted requests must come in this order.
TEST(LobbyRules, TeamRequestsFollowTheLimits) {
    Room room;
    int a = room.join("A"), b = room.join("B"), c = room.join("C"), d = room.join("D");
    int e = room.join("E");                         // bench
    EXPECT_FALSE(room.rules.request_team(a, 0));    // own team
    EXPECT_FALSE(room.rules.request_team(e, 0));    // full team
    EXPECT_FALSE(room.rules.request_team(a, 2));    // no such team
    EXPECT_FALSE(room.rules.request_team(99, -1));  // no such member
    EXPECT_TRUE(room.rules.request_team(a, -1));
    EXPECT_TRUE(room.rules.request_team(e, 0));
    // The move took a new number: e now comes after c in blue.
    EXPECT_EQ(LobbyRules::members_of(room.lobby, 0), (std::vector<int>{c, e}));
    (void)b, (void)d;
}

TEST(LobbyRules, SettingsClampTrimAndChooseTheArena) {
    Room room;
    room.rules.request_settings(4, 1, LobbyRules::ARENA_BEACH, 1);
    EXPECT_EQ(room.lobby["arena"], LobbyRules::ARENA_GYM);  // no beach for 4
    // At size 4 the eight fill both teams: P0, P2, P4, P6 on blue and P1, P3, P5, P7 on red.
    // Shrinking to 2 keeps P0 to P3.
    std::vector<int> peers;
    for (int i = 0; i < 8; ++i) peers.push_back(room.join("P" + std::to_string(i)));
    // Out-of-range values are pulled to the nearest limit and not refused: difficulty 9 becomes 2,
    // length -3 becomes 0. The beach is granted now that the size is 2.
    room.rules.request_settings(2, 9, LobbyRules::ARENA_BEACH, -3);
    EXPECT_EQ(room.lobby["team_size"], 2);
    EXPECT_EQ(room.lobby["difficulty"], 2);
    EXPECT_EQ(room.lobby["match_length"], 0);
    EXPECT_EQ(room.lobby["arena"], LobbyRules::ARENA_BEACH);
    // Third and fourth of each team list go to the bench.
    EXPECT_EQ(LobbyRules::members_of(room.lobby, -1),
              (std::vector<int>{peers[4], peers[5], peers[6], peers[7]}));
    // 40 becomes 6, and the arena is judged by that size, so the beach falls back to the gym.
    room.rules.request_settings(40, 0, LobbyRules::ARENA_BEACH, 2);
    EXPECT_EQ(room.lobby["team_size"], 6);
    EXPECT_EQ(room.lobby["arena"], LobbyRules::ARENA_GYM);
}

TEST(LobbyRules, KingOfTheCourtForcesItsSizeAndTheGym) {
    Room room;
    for (int i = 0; i < 4; ++i) room.join("P" + std::to_string(i));
    room.rules.request_game_mode(7, 6);
    EXPECT_EQ(room.lobby["game_mode"], LobbyRules::MODE_KING);
    EXPECT_EQ(room.lobby["team_size"], 6);
    EXPECT_EQ(room.lobby["arena"], LobbyRules::ARENA_GYM);
    // In this mode the size and arena of a settings request are overridden, while its difficulty
    // and length still count.
    room.rules.request_settings(2, 0, LobbyRules::ARENA_BEACH, 0);
    EXPECT_EQ(room.lobby["team_size"], 6);
    EXPECT_EQ(room.lobby["arena"], LobbyRules::ARENA_GYM);
    EXPECT_EQ(room.lobby["difficulty"], 0);
    EXPECT_EQ(room.lobby["match_length"], 0);
    room.rules.request_game_mode(0, 6);  // leaving restores nothing
    EXPECT_EQ(room.lobby["team_size"], 6);
    // Minutes are held between 1 and 30.
    room.rules.request_king_minutes(99);
    EXPECT_EQ(room.lobby["king_minutes"], 30);
    room.rules.request_king_minutes(-1);
    EXPECT_EQ(room.lobby["king_minutes"], 1);
}

// Blanks go from both ends before the length is cut, and the cut keeps whole characters although ã
// takes two bytes in UTF-8. Blanks alone give the empty password, which leaves a room unlocked.
TEST(LobbyRules, PasswordIsStrippedAndCut) {
    Room room;
    EXPECT_EQ(room.rules.request_password("  segredo  "), "segredo");
    EXPECT_EQ(room.rules.request_password("ããããããããããããããããããã"), "ãããããããããããããããã");
    EXPECT_EQ(room.rules.request_password("   "), "");
}

TEST(LobbyRules, ShuffleDealsBothTeamsAndLeavesTheBench) {
    Room room;
    room.rules.request_settings(3, 1, 0, 1);
    std::vector<int> peers;
    for (int i = 0; i < 7; ++i) peers.push_back(room.join("P" + std::to_string(i)));  // 3 + 3 + bench
    // P1 gets a newer order number than P6, which was benched on joining, so it comes second in
    // the bench list checked below. Its red place stays free.
    room.rules.request_team(peers[1], -1);  // 5 players on teams, 2 on the bench
    // The fixed seed makes the deal repeatable. The checks look at team sizes and the bench, not
    // at who landed where: of five players blue gets three.
    engine::Rng rng(42);
    room.rules.shuffle(rng);
    EXPECT_EQ(LobbyRules::members_of(room.lobby, 0).size(), 3u);
    EXPECT_EQ(LobbyRules::members_of(room.lobby, 1).size(), 2u);
    EXPECT_EQ(LobbyRules::members_of(room.lobby, -1), (std::vector<int>{peers[6], peers[1]}));
}

TEST(LobbyRules, StartFillsEmptyPlacesWithCpus) {
    Room room;
    EXPECT_FALSE(room.rules.can_start());
    int a = room.join("A");
    room.rules.request_team(a, -1);
    EXPECT_FALSE(room.rules.can_start());  // everyone on the bench
    room.rules.request_team(a, 0);
    ASSERT_TRUE(room.rules.can_start());
    room.rules.start();
    const Json& match = room.lobby["match"];
    // The roster lists blue's places first, then red's: with size 2, indexes 0 and 1 are blue, 2
    // and 3 red. A sits at 0.
    ASSERT_EQ(match["roster"].size(), 4u);
    EXPECT_EQ(match["roster"][0]["peer"], a);
    EXPECT_EQ(match["roster"][0]["name"], "A");
    EXPECT_TRUE(match["roster"][0].contains("look"));
    for (int i = 1; i < 4; ++i) {
        // Peer 0 marks a place played by the computer.
        EXPECT_EQ(match["roster"][i]["peer"], 0);
        EXPECT_EQ(match["roster"][i]["name"], "CPU");
        EXPECT_FALSE(match["roster"][i].contains("look"));
        EXPECT_EQ(match["roster"][i]["team"], i < 2 ? 0 : 1);
    }
    EXPECT_EQ(match["king_minutes"], 0);
    EXPECT_FALSE(room.rules.can_start());  // one match at a time
}

// The roster starts as A, C, B, D, so B's place is index 2. A departure takes three steps in
// order: out of the member list, roster places to the CPU, then the follow-up for the room.
TEST(LobbyRules, DropHandsThePlaceToACpuAndReclaimMakesRoom) {
    Room room;
    int a = room.join("A"), b = room.join("B"), c = room.join("C"), d = room.join("D");
    room.rules.start();
    // b (red) drops; the bench-bound rejoiner must land on red again.
    ASSERT_TRUE(room.rules.remove_member(b));
    EXPECT_EQ(room.rules.hand_places_to_cpu(b), (std::vector<int>{2}));
    room.rules.after_departure(b);
    const Json& slot = room.lobby["match"]["roster"][2];
    EXPECT_EQ(slot["peer"], 0);
    EXPECT_EQ(slot["name"], "B (CPU)");
    // The plain name is kept beside the CPU's display name; it is what places_left_by() is asked
    // for further down.
    EXPECT_EQ(slot["left"], "B");
    int e = room.join("E");  // takes the free red place in the lobby
    EXPECT_EQ(room.team(e), 1);
    int b2 = room.join("B");  // both teams full: bench
    EXPECT_EQ(room.team(b2), -1);
    EXPECT_EQ(room.rules.places_left_by("B"), (std::vector<int>{2}));
    // Red's list is D, E when the rejoiner takes its place back, so E, who came last, goes to the
    // bench. The returned name is the one stored when the place was left.
    EXPECT_EQ(room.rules.reclaim(2, b2), "B");
    EXPECT_EQ(room.team(b2), 1);
    EXPECT_EQ(room.team(e), -1);  // the last of red's list made room
    EXPECT_FALSE(room.lobby["match"]["roster"][2].contains("left"));
    EXPECT_EQ(room.lobby["match"]["roster"][2]["peer"], b2);
    (void)a, (void)c, (void)d;
}

TEST(LobbyRules, LeaderPassesToTheLowestOrderAndAnEmptyRoomOpens) {
    Room room;
    int a = room.join("A"), b = room.join("B"), c = room.join("C");
    room.rules.request_team(b, -1);  // b takes a newer number than c
    room.rules.request_password("x");
    room.rules.remove_member(a);
    room.rules.after_departure(a);
    // B joined before C, but its move to the bench renumbered it, so C now has the lowest order.
    EXPECT_EQ(LobbyRules::leader(room.lobby), c);
    for (int p : {b, c}) {
        room.rules.remove_member(p);
        room.rules.after_departure(p);
    }
    // Leader 0 means nobody. The empty room also drops its password, or the next visitor could be
    // locked out by people who have gone.
    EXPECT_EQ(LobbyRules::leader(room.lobby), 0);
    EXPECT_EQ(room.lobby["password"], "");
}

}  // namespace
}  // namespace tarku
