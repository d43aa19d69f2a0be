// How rallies end: point texts, message lines, the serve rotation, the order
// of the events a point sends, and landings near the lines.
#include <gtest/gtest.h>

#include "tests/game/match/game_test_util.hpp"

namespace tarku {
namespace {

using testing::MatchMachine;
using Json = nlohmann::ordered_json;

// Puts a two-a-side match straight into the state just before a landing, so a test picks the last
// touch and the landing point without flying a ball. Ids 0 and 1 are team 0, whose half is
// negative x; ids 2 and 3 are team 1 on positive x. Call touched() before land(), since the
// landing is judged from the touch it records.
struct RallyFixture {
    MatchMachine m{{.team_size = 2}};
    Game& g = *m.game;
    std::vector<std::string> names;
    Json last_point;

    // The tap captures this, so a fixture must stay where it was built and must not be copied.
    // Every event name is kept in order, but point arguments are overwritten by the next point.
    RallyFixture() {
        m.puppets();
        g.event_tap = [this](std::string_view name, const Json& args) {
            names.emplace_back(name);
            if (name == "point") last_point = args;
        };
    }
    // A rally where `pid` played the ball last with that kind of touch.
    void touched(int pid, MatchStats::Kind kind, bool over) {
        // The touch is written in three places that the landing reads: the rules, the statistics
        // and the game's own fields. Setting RALLY here also lets a test start another rally while
        // the pause after a point is still running.
        const Player* p = g.players[size_t(pid)];
        g.phase = Game::RALLY;
        g.rules.register_touch(p->team, pid);
        g.stats.touch(pid, p->team, kind);
        g.last_touch_team = p->team;
        g._last_touch_over = over;
    }
    void land(const glm::vec3& at) { g._on_ball_landed(at); }
};

// Player 0 serves from negative x and the ball comes down at x = 5 with no second touch, so the
// point is also credited as an ace. The event list fixes the order: statistics go out before the
// point, and the message comes last.
TEST(GameRallyEnd, AnUntouchedServeInsideIsAnAce) {
    RallyFixture f;
    f.touched(0, MatchStats::SERVE, true);
    f.land({5.0f, 0.22f, 1.0f});
    EXPECT_EQ(f.g.point_text(), "ACE!");
    EXPECT_EQ(f.g.message(), "Ponto do Azul (bola no chão)\nAce de Ana!");
    EXPECT_EQ(f.g.stats.players[0].aces, 1);
    EXPECT_EQ(f.names, (std::vector<std::string>{"stats", "point", "message"}));
    EXPECT_EQ(f.last_point, (Json::array({false, "ACE!", 0})));
}

TEST(GameRallyEnd, PointTexts) {
    struct Case {
        const char* what;
        int last;  // last toucher
        bool over;
        bool net;
        glm::vec3 landing;
        const char* text;
        int winner;
    };
    // The end line is at 9.0, and the pair at 9.2 and 9.3 places the tolerance for a ball on the
    // line between 0.2 and 0.3 m. The last row shows that a net touch decides the text even though
    // the ball was sent over and fell on the hitter's own half.
    const Case cases[] = {
        {"out after the receivers touched", 2, false, false, {-12.0f, 0.22f, 0.0f}, "FORA!", 0},
        {"0.2 m past the end line is in", 2, true, false, {-(9.0f + 0.2f), 0.22f, 0.0f}, "PONTO!", 1},
        {"0.3 m past it is out", 2, true, false, {-(9.0f + 0.3f), 0.22f, 0.0f}, "FORA!", 0},
        {"sent over, came down at home", 2, true, false, {3.0f, 0.22f, 0.0f}, "NO PRÓPRIO CAMPO", 0},
        {"a pass that dropped at home", 2, false, false, {3.0f, 0.22f, 0.0f}, "PONTO!", 0},
        {"into the net and back", 0, true, true, {-2.0f, 0.22f, 0.0f}, "NA REDE", 1},
    };
    for (const Case& c : cases) {
        // A fresh match per row starts the score at zero, so the winner's score must be exactly 1.
        RallyFixture f;
        f.touched(c.last, MatchStats::ATTACK, c.over);
        f.g._net_touched = c.net;
        f.land(c.landing);
        EXPECT_EQ(f.g.point_text(), c.text) << c.what;
        EXPECT_EQ(f.g.rules.score[size_t(c.winner)], 1) << c.what;
    }
}

TEST(GameRallyEnd, TheServerRotatesOnlyOnASideOut) {
    RallyFixture f;
    f.g.rules.serving_team = 0;
    // The serving team wins, so neither index moves. When team 1 then wins against the serve, its
    // own index goes from 0 to 1, and slot 1 of team 1 is player 2 + 1 = 3.
    f.g._end_rally(0, "bola no chão");
    EXPECT_EQ(f.g.server_index(), (std::array<int, 2>{0, 0}));
    f.g.rules.serving_team = 0;
    f.g._end_rally(1, "bola no chão");
    EXPECT_EQ(f.g.server_index(), (std::array<int, 2>{0, 1}));
    // The new server is checked after the point pause has run out and the phase is SERVING again.
    f.m.steps(109);
    ASSERT_EQ(f.g.phase, Game::SERVING);
    EXPECT_EQ(f.g.server(), f.g.players[3]);
}

TEST(GameRallyEnd, SetAndMatchPointsAreBig) {
    RallyFixture f;
    const int target = Rules::LENGTHS[Rules::SHORT].points;
    // One point short of the target, and far enough ahead that a single rally closes the set.
    f.g.rules.score = {3, target - 1};
    f.touched(3, MatchStats::ATTACK, true);
    f.land({-4.0f, 0.22f, 0.0f});
    EXPECT_EQ(f.g.message(), "Ponto do Vermelho (bola no chão)\nPonto de CPU 4\nSet para o Vermelho!");
    EXPECT_EQ(f.last_point[0], true);

    // At one set each the deciding set is played to the tiebreak length, so the score is put one
    // short of that instead. The match line then replaces the set line in the message.
    f.g.rules.sets = {1, 1};
    f.g.rules.score = {0, Rules::LENGTHS[Rules::SHORT].tiebreak - 1};
    f.touched(3, MatchStats::ATTACK, true);
    f.land({-4.0f, 0.22f, 0.0f});
    EXPECT_TRUE(f.g.rules.match_over);
    EXPECT_EQ(f.g.message(), "Ponto do Vermelho (bola no chão)\nPonto de CPU 4\nVermelho venceu a partida!");
    EXPECT_EQ(f.last_point[0], true);
    // Clearing here leaves just the events sent when the pause ends in MATCH_OVER.
    f.names.clear();
    f.m.steps(109);
    EXPECT_EQ(f.g.phase, Game::MATCH_OVER);
    EXPECT_EQ(f.names, (std::vector<std::string>{"message", "stats"}));
}

TEST(GameRallyEnd, ErrorsNameThePlayerWhoErred) {
    RallyFixture f;
    // Player 2 is shown as CPU 3 because shown numbers are the id plus one. The point goes to team
    // 0, but the second line and the error count go to the server who missed.
    f.touched(2, MatchStats::SERVE, true);
    f.land({-12.0f, 0.22f, 0.0f});  // a red serve out
    EXPECT_EQ(f.g.message(), "Ponto do Azul (bola fora)\nErro de CPU 3");
    EXPECT_EQ(f.g.stats.players[2].errors, 1);
}

}  // namespace
}  // namespace tarku
