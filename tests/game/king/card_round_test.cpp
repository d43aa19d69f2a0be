// The King of the Court card round in a real headless match: the draw, the
// reveal and its timeline, the bench votes, the skip, the cards' effects on
// play, and the round's events replayed on a second machine.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "src/ball/ball.hpp"
#include "src/ball/ball_trajectory.hpp"
#include "src/game/king/card_highlight.hpp"
#include "src/game/king/card_show.hpp"
#include "src/game/king/cards/bench_vote.hpp"
#include "src/game/king/cards/king_cards.hpp"
#include "src/game/match/feel.hpp"
#include "src/game/presentation/hud.hpp"
#include "src/game/presentation/intro.hpp"
#include "tests/game/match/game_test_util.hpp"

namespace tarku {
namespace {

using testing::MatchMachine;
using testing::MatchOptions;
using Json = nlohmann::ordered_json;

// Holds its own copy of the name and arguments, because the tap receives them as a view and a
// reference.
struct SentEvent {
    std::string name;
    Json args;
};

// A King match whose first card round starts at the first serve wait, with
// the cards the switch names (none: the usual draw). With `overlay` the
// screen builds its card overlay as on a display.
struct CardRound {
    // Must stay declared before g: members are built in declaration order, and g binds to the game
    // that m creates.
    MatchMachine m;
    Game& g;
    std::vector<SentEvent> sent;

    // Sets up the match without running it. The card names are given by team, the first for team 0
    // and the second for team 1, and a name such as "nada" leaves that team without a card.
    explicit CardRound(const std::string& cards = "", bool overlay = false, uint64_t seed = 7)
        : m(MatchOptions{.game_mode = Game::KING, .king_minutes = 3, .seed = seed}), g(*m.game) {
        g.king->rng = engine::Rng(seed);
        // The tap captures this, so a CardRound has to stay at its address for as long as the game
        // can send events.
        g.event_tap = [this](std::string_view name, const Json& args) {
            sent.push_back({std::string(name), args});
        };
        g.force_headless = !overlay;
        // The unrelated argument in front checks in passing that the switch is found anywhere in
        // the list.
        g._read_king_cards_switch({"--mute", std::string(Game::KING_CARDS_SWITCH) + cards});
    }

    // Returns false when no card round begins within the limit, which is the expected outcome for
    // a match without cards.
    bool start() {
        return m.run_until([&] { return g.phase == Game::CARDS; }, 30);
    }
    // Has meaning once start() has returned true, since it counts from the tick at which the round
    // began. Targets given to until_round_tick are therefore absolute: asking for 10 and then 15
    // runs 5 more ticks, and asking for a tick already passed runs none.
    int64_t round_tick() const { return g.tick - g._cards_from; }
    // Steps until `t` ticks have passed since the round started.
    void until_round_tick(int64_t t) { m.steps(int(std::max<int64_t>(0, t - round_tick()))); }

    // The pointers lead into sent, which may move its elements when another event is added. Read
    // them, or copy what is needed, before the match steps again.
    std::vector<const SentEvent*> named(std::string_view name) const {
        std::vector<const SentEvent*> found;
        for (const SentEvent& e : sent)
            if (e.name == name) found.push_back(&e);
        return found;
    }
    bool was_sent(std::string_view name) const { return !named(name).empty(); }
    bool announced(const std::string& text) const {
        for (const SentEvent* e : named("announce"))
            if (e->args[0] == text) return true;
        return false;
    }
    // Searches the active list only, so null can mean that the card was never applied, was dropped
    // or has expired.
    CardEffectPtr effect(std::string_view id) const {
        for (const CardEffectPtr& e : g.king->effects)
            if (e->id() == id) return e;
        return nullptr;
    }
    CardShow* show() const { return g._card_show.get(); }
};

// --- the timeline -------------------------------------------------------------------------

TEST(CardRound, TwoCardsWithoutVotesRevealApplyFlyAndHandPlayBack) {
    CardRound r("ponto_dobro_time,rede_alta");
    ASSERT_TRUE(r.start());
    ASSERT_TRUE(r.was_sent("cards"));
    // The first argument of "cards" is a list with one entry per team, and each entry starts with
    // the card's id.
    const Json& arrays = r.named("cards").front()->args[0];
    EXPECT_EQ(arrays[0][0], "ponto_dobro_time");
    EXPECT_EQ(arrays[1][0], "rede_alta");
    EXPECT_FALSE(r.g.ball->is_flying());
    EXPECT_TRUE(r.g.local_player->frozen);
    EXPECT_TRUE(r.g.king->cards_drawn);

    // The timeline checks come in pairs, one tick before a boundary and then on it, so a shift of
    // a single tick shows up.
    r.until_round_tick(Game::CARDS_REVEAL_TICKS - 1);
    EXPECT_TRUE(r.g.king->effects.empty()) << "nothing applies during the reveal";
    r.until_round_tick(Game::CARDS_REVEAL_TICKS);
    ASSERT_EQ(r.g.king->effects.size(), 2u);
    EXPECT_EQ(r.g.king->effects[0]->id(), "ponto_dobro_time") << "team 0's card goes first";
    // With no vote to wait for, the reading time runs from the start of the round and not from the
    // reveal.
    EXPECT_EQ(r.g._cards_end, r.g._cards_from + Game::CARDS_READ_TICKS);

    r.until_round_tick(Game::CARDS_READ_TICKS - 1);
    EXPECT_FALSE(r.was_sent("cards_fly"));
    r.until_round_tick(Game::CARDS_READ_TICKS);
    EXPECT_TRUE(r.was_sent("cards_fly"));
    // Players can move as soon as the cards fly, while the phase stays CARDS until the flight is
    // over.
    EXPECT_FALSE(r.g.local_player->frozen);
    EXPECT_EQ(r.g.phase, Game::CARDS);

    r.until_round_tick(Game::CARDS_READ_TICKS + Game::CARDS_FLY_TICKS);
    EXPECT_TRUE(r.announced("JOGO!"));
    EXPECT_NE(r.g.phase, Game::CARDS);
    EXPECT_FALSE(r.g.king->cards_due()) << "the half's round is spent";
}

// A press at tick 60 comes too early and is not remembered, while one exactly at the end of the
// reveal already counts. Each case gets a fresh match, so an earlier press cannot affect the next.
TEST(CardRound, SkipAfterTheRevealFliesAtTheNextTick) {
    struct Case {
        int64_t press_at;
        bool skips;
    };
    for (const Case c : {Case{60, false}, Case{Game::CARDS_REVEAL_TICKS, true}, Case{180, true}}) {
        CardRound r("estrela,escudo");
        ASSERT_TRUE(r.start());
        r.until_round_tick(c.press_at);
        EXPECT_EQ(r.g._can_skip(), c.skips) << c.press_at;
        r.g.request_skip();
        // The request alone does not start the flight; the next tick acts on it.
        r.m.steps(1);
        EXPECT_EQ(r.g._cards_flying, c.skips) << c.press_at;
    }
}

TEST(CardRound, NoCardForEitherTeamMeansNoRound) {
    // A name the catalogue lacks gives no card, like a draw that finds nothing.
    CardRound r("nada,nada");
    EXPECT_FALSE(r.start());
    EXPECT_FALSE(r.was_sent("cards"));
    // The draw counts as done although it gave nothing, so the match goes on serving instead of
    // drawing again at the next wait.
    EXPECT_TRUE(r.g.king->cards_drawn);
    EXPECT_EQ(r.g.phase, Game::SERVING);
}

TEST(CardRound, OneCardShowsOnItsOwnSideOnly) {
    CardRound r("nada,roubo", true);
    ASSERT_TRUE(r.start());
    const Json& arrays = r.named("cards").front()->args[0];
    // A team without a card keeps its place as an empty list, so the index still tells the team.
    EXPECT_TRUE(arrays[0].empty());
    EXPECT_EQ(arrays[1][0], "roubo");
    ASSERT_NE(r.show(), nullptr);
    EXPECT_FALSE(r.show()->has_card(0));
    EXPECT_TRUE(r.show()->has_card(1));
}

TEST(CardRound, TheTestSwitchForcesCardsOnlyWithTwoNames) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> forced;
        bool early;
    };
    // One name is taken as a list of one, other arguments are passed over, and a longer switch
    // name that merely begins alike is not accepted.
    const std::vector<Case> cases{
        {{"--king-cards=estrela,roubo"}, {"estrela", "roubo"}, true},
        {{"--outro", "--king-cards=estrela"}, {"estrela"}, true},
        {{"--king-cardsx=estrela,roubo"}, {}, false},
        {{}, {}, false},
    };
    for (const Case& c : cases) {
        MatchMachine m({.game_mode = Game::KING, .king_minutes = 3});
        // Read before the switch is handled, because a forced round replaces this time with 0 to
        // make the round due at once.
        const int scheduled = m.game->king->card_at;
        m.game->_read_king_cards_switch(c.args);
        EXPECT_EQ(m.game->force_cards, c.forced);
        EXPECT_EQ(m.game->king->card_at, c.early ? 0 : scheduled);
    }
}

TEST(CardRound, AForcedRoundWaitsForTheIntroToEnd) {
    // The switch makes the round due at the first serve wait, which the
    // intro holds: the vote must not count down behind it.
    CardRound r("estrela,escudo");
    r.g._open_intro();
    ASSERT_NE(r.g._intro, nullptr);
    // These 600 steps would be plenty for the forced round to begin if the intro did not hold it
    // back.
    r.m.steps(10 * 60);
    EXPECT_EQ(r.g.phase, Game::SERVING);
    EXPECT_FALSE(r.was_sent("cards"));
    EXPECT_FALSE(r.g.king->cards_drawn);
    EXPECT_EQ(r.g.king->ticks, 0) << "the clock stands too";

    r.g._intro->skip();
    // Skipping clears the intro within the call, so the wait for the round can begin straight
    // away.
    EXPECT_EQ(r.g._intro, nullptr);
    ASSERT_TRUE(r.start());
    EXPECT_LE(r.round_tick(), 1);
    ASSERT_TRUE(r.was_sent("cards"));
    EXPECT_EQ(r.named("cards").front()->args[0][0][0], "estrela");
}

// --- instant cards ------------------------------------------------------------------------

TEST(CardRound, StealingFromARivalAtZeroStillGivesThePoint) {
    CardRound r("roubo,nada");
    ASSERT_TRUE(r.start());
    r.until_round_tick(Game::CARDS_REVEAL_TICKS);
    // The rival stays at 0 instead of dropping to -1, yet the owner still gains the point.
    EXPECT_EQ(r.g.rules.score[0], 1);
    EXPECT_EQ(r.g.rules.score[1], 0);
    EXPECT_TRUE(r.announced("ROUBO!"));
    EXPECT_EQ(r.g.message(), "O Azul roubou um ponto do Vermelho!");
    EXPECT_TRUE(r.g.king->effects.empty()) << "an instant card never joins the list";

    // With points to take, both scores change: team 1 steals, so 3 to 5 becomes 2 to 6.
    r.g.rules.score = {3, 5};
    r.g.steal_point(1);
    EXPECT_EQ(r.g.rules.score, (std::array<int, 2>{2, 6}));
}

TEST(CardRound, DoubleCardNamesBothExtraCardsOnEveryScreen) {
    CardRound r("dupla_cartada,nada", true);
    ASSERT_TRUE(r.start());
    r.until_round_tick(Game::CARDS_REVEAL_TICKS);
    // The extra cards are drawn on the host, so their names travel as an event for other screens
    // to show the same text.
    const auto texts = r.named("card_text");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->args[0], 0);
    const std::string text = texts[0]->args[1];
    // Finding the prefix at position 0 means that the text begins with it; the names after it
    // depend on the draw and are not fixed here.
    EXPECT_EQ(text.rfind("Carta dupla: ", 0), 0u) << text;
    EXPECT_NE(text.find(" e "), std::string::npos) << text;
    EXPECT_EQ(r.g.message(), text);
    ASSERT_NE(r.show(), nullptr);
    EXPECT_EQ(r.show()->card_desc(0), text);
    EXPECT_EQ(r.show()->card_player(0), "");
}

// --- bench votes ----------------------------------------------------------------------------

TEST(CardRound, AVoteOfAnAllCpuTeamWaitsAndPicksOneOfItsPlayers) {
    CardRound r("um_a_menos,nada", true);
    ASSERT_TRUE(r.start());
    // The vote is queued when the round starts but opens after the reveal.
    EXPECT_EQ(r.g._vote_queue.size(), 1u);
    r.until_round_tick(Game::CARDS_REVEAL_TICKS);
    EXPECT_TRUE(r.g.king->effects.empty()) << "a vote card waits for its vote";
    const auto opened = r.named("vote_open");
    ASSERT_EQ(opened.size(), 1u) << "the vote opens with the reveal's end";
    // The arguments are the voting team, the candidates, the voters and the seconds left. Team 0
    // owns the card, yet team 1 votes, because it is the team that loses a player.
    EXPECT_EQ(opened[0]->args[0], 1);
    EXPECT_TRUE(opened[0]->args[2].empty()) << "team 1 has no human voter";
    EXPECT_EQ(opened[0]->args[3], 2) << "90 ticks read as 2 s";
    ASSERT_NE(r.show(), nullptr);
    EXPECT_EQ(r.show()->vote_title(), "O Vermelho está escolhendo quem vai para o banco... (2 s)");
    EXPECT_TRUE(r.show()->vote_buttons().empty());
    EXPECT_FALSE(r.g._can_skip());

    // Copied out of the event, so the list stays valid while later steps add more events.
    const std::vector<int> candidates = opened[0]->args[1];
    r.until_round_tick(Game::CARDS_REVEAL_TICKS + Game::VOTE_CPU_TICKS - 1);
    EXPECT_FALSE(r.was_sent("card_target"));
    r.until_round_tick(Game::CARDS_REVEAL_TICKS + Game::VOTE_CPU_TICKS);
    const auto targets = r.named("card_target");
    ASSERT_EQ(targets.size(), 1u);
    // The first argument is the team whose card it is, here 0, and not the team that voted.
    EXPECT_EQ(targets[0]->args[0], 0) << "the owner's card shows the pick";
    const int picked = targets[0]->args[1];
    EXPECT_NE(std::find(candidates.begin(), candidates.end(), picked), candidates.end());
    EXPECT_TRUE(r.g.king->is_sent_off(picked));
    ASSERT_NE(r.effect("um_a_menos"), nullptr);
    EXPECT_EQ(r.effect("um_a_menos")->target_pid, picked);
    EXPECT_FALSE(r.show()->vote_open());
    EXPECT_EQ(r.show()->card_player(0).rfind(r.g._player_name(r.m.body(picked)), 0), 0u);

    // The result stays readable before the cards leave.
    r.m.steps(1);
    // The later of two times wins: the normal reading time, or the last vote plus the time to read
    // its result. A late vote thus extends the round, and an early one does not shorten it.
    EXPECT_EQ(r.g._cards_end, std::max(r.g._cards_from + Game::CARDS_READ_TICKS,
                                       r.g._last_vote_at + Game::VOTE_RESULT_TICKS));
}

// Team 1's card benches one of team 0, whose voters are the local human
// and, when asked, his first teammate too.
struct HumanVote {
    CardRound r{"nada,um_a_menos", true};
    std::vector<int> candidates;

    // Leaves the match with the vote open. It uses EXPECT because the ASSERT macros return from
    // the function, which a constructor does not allow.
    explicit HumanVote(bool two_voters) {
        // Has to come before the round starts, so that the teammate already counts as human when
        // the voters are gathered.
        if (two_voters) r.m.body(1)->cpu = false;
        EXPECT_TRUE(r.start());
        r.until_round_tick(Game::CARDS_REVEAL_TICKS + 1);
        EXPECT_NE(r.g._vote, nullptr);
        if (r.g._vote) candidates = r.g._vote->candidates;
    }
    // Valid only while the vote is open: the game drops the vote object when it closes, so check
    // _vote first or copy the values.
    const BenchVote& vote() const { return *r.g._vote; }
    // Gives -1 until a pick has been sent, and otherwise the player named by the latest one.
    int target() const {
        const auto targets = r.named("card_target");
        return targets.empty() ? -1 : int(targets.back()->args[1]);
    }
};

TEST(CardRound, TheLocalVoterPicksWhoGoesAndTheVoteClosesAtOnce) {
    HumanVote v(false);
    // Guards the use of a second candidate below.
    ASSERT_GE(v.candidates.size(), 2u);
    EXPECT_EQ(v.vote().voters, std::vector<int>{0});
    EXPECT_EQ(v.r.named("vote_open")[0]->args[3], 10);
    CardShow* show = v.r.show();
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->vote_title(), "Vote: quem do Azul vai para o banco? (10 s)");
    ASSERT_EQ(show->vote_buttons().size(), v.candidates.size());

    // Votes from a non-voter or for a non-candidate change nothing.
    v.r.g.cast_vote(1, v.candidates[0]);
    v.r.g.cast_vote(0, 11);
    EXPECT_TRUE(v.vote().votes.empty());

    // The overlay's pick goes through the local player.
    show->voted.emit(v.candidates[1]);
    // No step is run in between: the last missing vote closes the ballot inside the call itself.
    EXPECT_EQ(v.r.g._vote, nullptr);
    EXPECT_EQ(v.target(), v.candidates[1]);
    EXPECT_EQ(v.r.named("card_target").back()->args[0], 1);
    EXPECT_TRUE(v.r.g.king->is_sent_off(v.candidates[1]));
    EXPECT_FALSE(show->vote_open());
}

TEST(CardRound, TwoVotersReportProgressAndTheirSplitFallsBetweenTheirChoices) {
    HumanVote v(true);
    ASSERT_GE(v.candidates.size(), 2u);
    EXPECT_EQ(v.vote().voters, (std::vector<int>{0, 1}));
    const int a = v.candidates[0];
    const int b = v.candidates[1];
    v.r.g.cast_vote(0, a);
    v.r.g.cast_vote(0, b);  // a second vote replaces the first
    // Two calls by the same voter still make one vote, so the ballot waits for the other player.
    ASSERT_NE(v.r.g._vote, nullptr);
    const auto updates = v.r.named("vote_update");
    ASSERT_FALSE(updates.empty());
    EXPECT_EQ(updates.back()->args[1], "Votaram 1 de 2");
    EXPECT_EQ(v.r.show()->vote_status(), "Votaram 1 de 2");
    // The votes are now one for b and one for a. Either result is accepted, since a tie is settled
    // between the chosen players and not among all candidates.
    v.r.g.cast_vote(1, a);
    EXPECT_EQ(v.r.g._vote, nullptr);
    EXPECT_TRUE(v.target() == a || v.target() == b) << v.target();
}

TEST(CardRound, AVoteTimesOutWithASecondlyCountdown) {
    HumanVote v(false);
    // Copied as a number because the vote object is gone once the time is up.
    const int64_t until = v.vote().until;
    v.r.m.steps(int(until - v.r.g.tick) - 1);
    std::vector<int> seconds;
    for (const SentEvent* e : v.r.named("vote_update")) seconds.push_back(e->args[0]);
    // The 10 is missing because "vote_open" already carried it; the updates bring just the later
    // values, down to 1.
    EXPECT_EQ(seconds, (std::vector<int>{9, 8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_NE(v.r.g._vote, nullptr);
    v.r.m.steps(1);
    EXPECT_EQ(v.r.g._vote, nullptr);
    // Nobody voted, and still one of the candidates is sent to the bench.
    EXPECT_NE(std::find(v.candidates.begin(), v.candidates.end(), v.target()), v.candidates.end());
}

TEST(CardRound, AVoteCardThatNoLongerAppliesIsDropped) {
    CardRound r("um_a_menos,nada");
    ASSERT_TRUE(r.start());
    // Team 1 is down to one player on court before the vote opens.
    auto team1 = r.g.team_players(1);
    ASSERT_GE(team1.size(), 2u);
    // Starts at 1 so that the first player stays on court. The change is made after the round has
    // begun, when the vote is already queued.
    for (size_t i = 1; i < team1.size(); ++i) r.g.king->sent_off.push_back(team1[i]->player_id);
    // Being on the sent-off list is not enough; the lineup has to be set again before team_players
    // leaves these players out.
    r.g._lineup(false);
    ASSERT_EQ(r.g.team_players(1).size(), 1u);
    r.until_round_tick(Game::CARDS_REVEAL_TICKS + 2);
    EXPECT_FALSE(r.was_sent("vote_open"));
    EXPECT_EQ(r.g._vote, nullptr);
    EXPECT_TRUE(r.g._vote_queue.empty());
    // The card is dropped along with its vote, so it must not turn up as an effect without a
    // target.
    EXPECT_EQ(r.effect("um_a_menos"), nullptr);
}

// --- the cards change play ------------------------------------------------------------------

// Runs the round to its end, so play has resumed under the cards.
void play_on(CardRound& r) {
    // Call this after the reveal has ended, since an earlier skip is ignored. A failing ASSERT
    // here leaves just this helper, and the calling test goes on.
    r.g.request_skip();
    ASSERT_TRUE(r.m.run_until([&] { return r.g.phase != Game::CARDS; }, 600));
}

TEST(CardRound, DoublePointsCountTwiceForTheOwnerOnly) {
    CardRound r("ponto_dobro_time,nada");
    ASSERT_TRUE(r.start());
    r.until_round_tick(Game::CARDS_REVEAL_TICKS);
    play_on(r);
    EXPECT_EQ(r.g._points_for(0, -1), 2);
    EXPECT_EQ(r.g._points_for(1, -1), 1);
}

TEST(CardRound, ARaisedNetStopsOnlyTheRivalsBalls) {
    CardRound r("rede_alta,nada");
    ASSERT_TRUE(r.start());
    r.until_round_tick(Game::CARDS_REVEAL_TICKS);
    play_on(r);
    r.m.puppets();
    // The argument is the team that hits the ball. Team 0 owns the card, so the extra 0.3 m
    // applies to balls from team 1.
    EXPECT_FLOAT_EQ(r.g.net_bonus_for(1), 0.3f);
    EXPECT_FLOAT_EQ(r.g.net_bonus_for(0), 0.0f);

    // A flat ball crossing 0.15 m above the net top, from each side.
    struct Case {
        int team;
        bool stopped;
    };
    for (const Case c : {Case{1, true}, Case{0, false}}) {
        // Team 0 hits from negative x and team 1 from positive x, so one launch can be mirrored
        // for both.
        const float side = c.team == 0 ? -1.0f : 1.0f;
        int net_hits = 0;
        const auto listener = r.g.ball->hit_net.connect([&](glm::vec3) { ++net_hits; });
        // The ball's underside passes 0.15 m over the normal net, which is still 0.15 m below the
        // raised top.
        const float y = Court::NET_HEIGHT + BallTrajectory::RADIUS + 0.15f;
        // Launched upwards so that it crosses the net plane at its apex.
        const float t = 0.3f;
        // Worked out for a fall of 12 m/s²: the ball starts 8 * 0.3 = 2.4 m from the net and 0.5 *
        // 12 * 0.09 = 0.54 m below the crossing height. Its upward speed of 3.6 m/s is used up
        // after 0.3 s, just at the net.
        const glm::vec3 from{side * 8.0f * t, y - 0.5f * 12.0f * t * t, 0.0f};
        r.m.rally(from, {-side * 8.0f, 12.0f * t, 0.0f}, c.team, 1);
        r.m.steps(30);
        EXPECT_EQ(net_hits > 0, c.stopped) << "team " << c.team;
        // The listener refers to net_hits, which ends with this pass of the loop, so it has to be
        // disconnected here.
        r.g.ball->hit_net.disconnect(listener);
    }
}

TEST(CardRound, SpeedCardsSetTheirTargetsPace) {
    CardRound r("estrela,congelado");
    ASSERT_TRUE(r.start());
    r.until_round_tick(Game::CARDS_REVEAL_TICKS + 1);
    const CardEffectPtr star = r.effect("estrela");
    const CardEffectPtr frozen = r.effect("congelado");
    ASSERT_TRUE(star && frozen);
    EXPECT_EQ(r.m.body(star->target_pid)->team, 0);
    EXPECT_EQ(r.m.body(frozen->target_pid)->team, 0) << "the freeze hits team 1's rival";
    for (Player* p : r.g.players) {
        // The factors multiply because both cards act on team 0 and may pick the same player, who
        // then runs at 1.25 * 0.55 = 0.6875.
        float expected = 1.0f;
        if (p->player_id == star->target_pid) expected *= 1.25f;
        if (p->player_id == frozen->target_pid) expected *= 0.55f;
        EXPECT_FLOAT_EQ(p->speed_mul, expected) << p->player_id;
    }
    EXPECT_FLOAT_EQ(r.g._card_spike_speed(star->target_pid), 17.0f * Feel::k());
    // Zero stands for no special spike speed from a card.
    EXPECT_FLOAT_EQ(r.g._card_spike_speed(r.g.team_players(1).front()->player_id), 0.0f);
}

TEST(CardRound, ABombCardServesThreeBombsThenEnds) {
    CardRound r("saque_bomba,nada");
    ASSERT_TRUE(r.start());
    r.until_round_tick(Game::CARDS_REVEAL_TICKS);
    play_on(r);
    const CardEffectPtr bomb = r.effect("saque_bomba");
    ASSERT_NE(bomb, nullptr);
    EXPECT_EQ(bomb->chip_text(), "3 saques");
    r.m.puppets();
    std::vector<std::string> labels;
    // This replaces the recording tap, so sent receives nothing more from here on.
    r.g.event_tap = [&](std::string_view name, const Json& args) {
        if (name == "launch") labels.push_back(args[5]);
    };
    // Three serves use up the card, and the fourth shows that serving is back to normal.
    for (int serve = 0; serve < 4; ++serve) {
        // Set on each pass so that the card's owner serves every time, whoever would be next by
        // the rules.
        r.g.rules.serving_team = 0;
        r.g._start_serve();
        Player* server = r.g.server();
        ASSERT_NE(server, nullptr);
        ASSERT_EQ(server->team, 0);
        r.m.steps(Game::SERVE_DELAY_TICKS + 1);
        server->action_charge = 0.0f;
        server->trigger_action();
        r.m.steps(1);
        ASSERT_EQ(labels.size(), size_t(serve + 1));
        // Index 2 is the third serve. The finished card is removed by hand here, before the next
        // serve is started.
        if (serve == 2) {
            EXPECT_TRUE(bomb->is_finished());
            r.g._expire_effects();
        }
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"Saque bomba!", "Saque bomba!", "Saque bomba!", ""}));
}

// --- marks and chips --------------------------------------------------------------------------

TEST(CardRound, MarkedPlayersCarryOneMarkAndTheirIconOnTheNametag) {
    CardRound r("estrela,nada");
    ASSERT_TRUE(r.start());
    r.until_round_tick(Game::CARDS_REVEAL_TICKS);
    const CardEffectPtr star = r.effect("estrela");
    ASSERT_NE(star, nullptr);
    r.g._update_highlights();
    for (Player* p : r.g.players) {
        auto* mark = dynamic_cast<CardHighlight*>(p->find_child(CardHighlight::NODE_NAME, false));
        // Checks both directions at once: the target must have a mark, and nobody else may have
        // one.
        EXPECT_EQ(mark != nullptr, p->player_id == star->target_pid) << p->player_id;
        if (mark) {
            EXPECT_TRUE(mark->shown().ring);
            EXPECT_EQ(mark->shown().icon, "★");
        }
    }
    Player* target = r.m.body(star->target_pid);
    ASSERT_NE(target->nametag(), nullptr);
    EXPECT_EQ(target->nametag()->text().rfind("★ ", 0), 0u) << target->nametag()->text();

    // Once the card is gone the mark and the prefix go with it.
    star->remaining = 0.0;
    // The card's time has just been set to zero. Expiry must come before the highlights are
    // updated, as marks are drawn from the cards still active.
    r.g._expire_effects();
    r.g._update_highlights();
    EXPECT_EQ(target->find_child(CardHighlight::NODE_NAME, false), nullptr);
    EXPECT_EQ(target->nametag()->text().find("★"), std::string::npos);
}

TEST(CardRound, EachTeamsChipsListItsActiveCardsOnTheHud) {
    CardRound r("saque_bomba,rede_alta");
    // The match has no HUD of its own here, so one is added for the chip texts to go to.
    r.g.hud = r.g.add_child(std::make_unique<Hud>());
    ASSERT_TRUE(r.start());
    r.g._update_chips();
    // The cards are already known at this point but not yet applied, so no chip may give them
    // away.
    EXPECT_EQ(r.g.hud->chips_text(0), "");
    r.until_round_tick(Game::CARDS_REVEAL_TICKS);
    r.g._update_chips();
    // A card limited by uses shows how many are left, while one limited by time shows a clock.
    EXPECT_EQ(r.g.hud->chips_text(0), "⚡  3 saques");
    EXPECT_EQ(r.g.hud->chips_text(1), "⇧  0:25") << "the clock stands during the round";
}

// --- every machine alike ----------------------------------------------------------------------

// A second screen of the same match that only follows the host's events.
struct Follower {
    MatchMachine m{MatchOptions{.game_mode = Game::KING, .king_minutes = 3, .seed = 7}};
    Game& g = *m.game;

    // Turns the overlay on and takes away authority, so the card round on this machine comes from
    // the replayed events alone.
    Follower() {
        g.force_headless = false;
        g.authority = false;
    }
    // With from a caller can replay just the events added since its last call, so none is applied
    // twice.
    void replay(const std::vector<SentEvent>& events, size_t from = 0) {
        for (size_t i = from; i < events.size(); ++i) {
            const SentEvent& e = events[i];
            // True means that the card code took the event. Of the rest only "lineup" is applied,
            // as it changes who is on court; other events are passed over.
            if (g._card_event(e.name, e.args)) continue;
            if (e.name == "lineup") g._ev_lineup(e.args[0], e.args[1].get<std::vector<int>>(), e.args[2]);
        }
    }
};

void expect_same_overlay(const CardShow* host, const CardShow* client) {
    // Two missing overlays would also be equal, so both must exist before they are compared.
    ASSERT_TRUE(host && client);
    for (int team = 0; team < 2; ++team) {
        EXPECT_EQ(host->has_card(team), client->has_card(team));
        EXPECT_EQ(host->card_desc(team), client->card_desc(team));
        EXPECT_EQ(host->card_player(team), client->card_player(team));
    }
    EXPECT_EQ(host->vote_open(), client->vote_open());
    EXPECT_EQ(host->vote_title(), client->vote_title());
    EXPECT_EQ(host->vote_status(), client->vote_status());
}

TEST(CardRound, ARoundReplayedFromItsEventsShowsTheSameOnEveryMachine) {
    CardRound host("um_a_menos,estrela", true);
    Follower client;
    ASSERT_TRUE(host.start());
    client.replay(host.sent);
    // Marks how far the client has got. It is taken after the replay, and the host does not step
    // in between.
    size_t seen = host.sent.size();
    expect_same_overlay(host.show(), client.g._card_show.get());
    EXPECT_TRUE(client.g.local_player->frozen);
    for (int team = 0; team < 2; ++team)
        EXPECT_EQ(client.g._cards_view[size_t(team)]->to_array(), host.g._cards[size_t(team)]->to_array());

    // Through the vote and its result.
    for (int64_t t : {Game::CARDS_REVEAL_TICKS + 1, Game::CARDS_REVEAL_TICKS + 60,
                      Game::CARDS_REVEAL_TICKS + 1 + Game::VOTE_CPU_TICKS}) {
        // The three stops fall just after the vote opens, in the middle of its countdown, and once
        // the CPU team has picked.
        host.until_round_tick(t);
        client.replay(host.sent, seen);
        seen = host.sent.size();
        expect_same_overlay(host.show(), client.g._card_show.get());
    }
    // Without this check the comparison below could pass with -1, meaning no target, on both
    // sides.
    EXPECT_NE(client.g._cards_view[0]->target_pid, -1);
    EXPECT_EQ(client.g._cards_view[0]->target_pid, host.g._cards[0]->target_pid);

    // The flight frees both overlays and lets both local players go.
    host.g.request_skip();
    host.m.steps(1);
    client.replay(host.sent, seen);
    EXPECT_EQ(client.g._card_show.get(), nullptr);
    EXPECT_FALSE(client.g.local_player->frozen);
    EXPECT_FALSE(host.g.local_player->frozen);
}

TEST(CardRound, MalformedRoundEventsChangeNothing) {
    Follower client;
    // Covers missing arguments, wrong types and values out of range, such as player 99, team 2, -4
    // seconds or a text of 1000 characters, and also an event name that is not known.
    const std::vector<std::pair<std::string, Json>> bad{
        {"cards", Json::array()},
        {"cards", Json::array({Json::array({Json::array({"nao_existe", 0, 1, -1, 5.0, false, true, {}})})})},
        {"cards", Json::array({Json::array(
                      {Json::array({"estrela", 0, 0, 99, 5.0, false, true, {}}), Json::array()})})},
        {"cards", Json::array({"x"})},
        {"vote_open", Json::array({2, Json::array({1}), Json::array(), 3})},
        {"vote_open", Json::array({0, Json::array({500}), Json::array(), 3})},
        {"vote_open", Json::array({0, Json::array({1}), Json::array(), -4})},
        {"vote_update", Json::array({3})},
        {"vote_update", Json::array({3, 7})},
        {"card_target", Json::array({5, 1})},
        {"card_target", Json::array({0, -1})},
        {"card_text", Json::array({0, std::string(1000, 'a')})},
        {"cards_fly", Json::array({1})},
        {"carta_nova", Json::array()},
    };
    for (const auto& [name, args] : bad) {
        // One client takes all the cases in turn, so anything a bad event left behind would also
        // show in the cases after it.
        EXPECT_FALSE(client.g._card_event(name, args)) << name << " " << args.dump();
        EXPECT_EQ(client.g._card_show.get(), nullptr) << name;
        EXPECT_FALSE(client.g.local_player->frozen) << name;
    }
}

}  // namespace
}  // namespace tarku
