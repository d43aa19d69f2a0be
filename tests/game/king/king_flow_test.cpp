// The King of the Court flow of a real headless match: the clock and its
// halves, the halftime, the golden minute and point, the serve shoot-out,
// time up while a serve waits, the entries, the bench and the lineup events.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "src/game/king/cards/card_effect.hpp"
#include "src/game/king/game_card_table.hpp"
#include "src/game/match/bench.hpp"
#include "src/game/presentation/hud.hpp"
#include "tests/game/match/game_test_util.hpp"

namespace tarku::testing {
namespace {

using Json = nlohmann::ordered_json;

struct SentEvent {
    std::string name;
    Json args;
};

// A King match against the CPU, one-minute halves, every event kept with its
// arguments. Cards stay out unless a test brings one in by hand.
struct KingMachine : MatchMachine {
    // Grows for the whole test. Tests clear it just before the step they examine, so that args_of,
    // announced and messages return that step's events alone.
    std::vector<SentEvent> sent;

    // With cpu_only false the match has a local player, which the view test needs. The tap goes in
    // after the base class has built the match, so events sent during that building are not in the
    // list.
    explicit KingMachine(bool cpu_only = true, uint64_t seed = 1234)
        : MatchMachine({.game_mode = Game::KING, .king_minutes = 1, .cpu_vs_cpu = cpu_only, .seed = seed}) {
        game->event_tap = [this](std::string_view name, const Json& args) {
            // The name arrives as a view, so it is copied into a string that outlives the call.
            sent.push_back({std::string(name), args});
        };
        king().config.cards_enabled = false;
        // The mode's own draws follow the test's seed too.
        king().match_seed = seed;
        // Runs after the seed and the card switch are set, so the mode starts over with both in
        // place.
        king().reset();
    }

    Game& g() { return *game; }
    KingMode& king() { return *game->king; }

    // Gives copies in sending order. An event that was not sent gives an empty list, so a test
    // checks the size before it uses back() or an index where that is in question.
    std::vector<Json> args_of(std::string_view name) const {
        std::vector<Json> out;
        for (const SentEvent& e : sent)
            if (e.name == name) out.push_back(e.args);
        return out;
    }
    // Keeps only the text, the first argument; the flag that follows it has to be read through
    // args_of.
    std::vector<std::string> announced() const {
        std::vector<std::string> out;
        for (const Json& a : args_of("announce")) out.push_back(a[0].get<std::string>());
        return out;
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const Json& a : args_of("message")) out.push_back(a[0].get<std::string>());
        return out;
    }
    // Runs the point pause out (it stands at 1.8 s).
    void finish_pause() {
        // The match runs 60 steps a second, so 1.8 s is 108 steps and the limit of 200 leaves
        // room. The result is not returned, so callers check the phase they expect afterwards.
        run_until([this] { return game->phase != Game::POINT_PAUSE; }, 200);
    }
    // Counts those who take part in play: a player who is sent off drops out of the count at once,
    // even while he is still walking to the bench.
    int on_court(int team) const { return int(game->team_players(team).size()); }

    // The second half with full teams, its clock run out, the given score.
    void end_of_second_half(int score0, int score1) {
        KingMode& k = king();
        k.half = 2;
        // A half is over once its ticks reach half_ticks, so time_up() holds from here on without
        // playing the minute.
        k.ticks = k.half_ticks();
        // Must be set before _lineup, which builds both teams from it.
        k.size = k.config.team_size;
        game->_lineup(false);
        game->rules.score = {score0, score1};
        // Lets the test call _end_rally next, which adds the point and then settles the half
        // because the clock is out. golden_minute stays as it was, so by default that point counts
        // one.
        game->phase = Game::RALLY;
    }
};

// The length is compared first because the unsigned subtraction would wrap round for a text
// shorter than its tail.
bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Switches the effect on by hand instead of through apply_card, so a test can put it straight into
// the effects list. The id must be one that create() accepts, since the result is used right away.
CardEffectPtr active_card(const std::string& id, int team, double seconds) {
    CardEffectPtr effect = CardEffect::create(Json{{"id", id}, {"nome", id}, {"duracao", seconds}}, team);
    effect->active = true;
    return effect;
}

TEST(KingFlow, SeededMatchPlaysBothHalvesToItsEnd) {
    for (const bool cards : {false, true}) {
        SCOPED_TRACE(cards ? "with cards" : "without cards");
        KingMachine m;
        // Set after the constructor, which turns cards off for each machine.
        m.king().config.cards_enabled = cards;
        Game& g = m.g();
        bool saw_halftime = false;
        int second_half_size = 0;
        // At 60 steps a second the limit is 1000 s. The two halves take only 120 s of clock, but
        // the clock stands during serves, pauses, entries and halftime.
        const bool over = m.run_until(
            [&] {
                saw_halftime = saw_halftime || g.phase == Game::HALFTIME;
                // The largest count is kept, not the last one, because a card can bench a player
                // for a while and a shoot-out leaves one a side.
                if (m.king().half == 2) second_half_size = std::max(second_half_size, m.on_court(0));
                return g.phase == Game::MATCH_OVER;
            },
            60000);
        ASSERT_TRUE(over) << "half " << m.king().half << " ticks " << m.king().ticks << " phase "
                          << int(g.phase);
        EXPECT_TRUE(saw_halftime);
        EXPECT_EQ(m.king().half, 2);
        // The match can end by the clock, by the golden point or by the shoot-out, and the seed
        // decides which, so any of the three is accepted.
        EXPECT_TRUE(m.king().time_up() || m.king().golden_point || m.king().shootout);
        EXPECT_TRUE(m.king().golden_minute);
        EXPECT_TRUE(g.rules.match_over);
        EXPECT_NE(g.rules.score[0], g.rules.score[1]);
        EXPECT_GE(second_half_size, 5);  // a card may bench one

        // The teams grow one a side per entry, all of it in the first half.
        const std::vector<std::string> said = m.announced();
        const auto second_half = std::find(said.begin(), said.end(), "2º TEMPO");
        ASSERT_NE(second_half, said.end());
        EXPECT_NE(std::find(second_half, said.end(), "MINUTO DE OURO"), said.end());
        std::vector<std::string> entries;
        for (auto it = said.begin(); it != said.end(); ++it) {
            // Entries are recognised by their " x ", as in "3 x 3!"; other announcements are
            // skipped.
            if (it->find(" x ") == std::string::npos) continue;
            // Iterators into one vector compare by position, so this says that the entry was
            // announced before the second half.
            EXPECT_LT(it, second_half) << *it;
            entries.push_back(*it);
        }
        ASSERT_GE(entries.size(), 2u);
        for (size_t i = 0; i < entries.size(); ++i) {
            // Play starts at two a side, so the first entry makes three: index 0 must read "3 x
            // 3!", index 1 "4 x 4!".
            const std::string n = std::to_string(i + 3);
            EXPECT_EQ(entries[i], n + " x " + n + "!");
        }

        // The scores were found to differ above, so one team does lead and the choice is not a tie
        // falling to team 1.
        const std::string leader(Game::TEAM_NAMES[g.rules.score[0] > g.rules.score[1] ? 0 : 1]);
        const std::vector<std::string> lines = m.messages();
        const bool named = std::any_of(lines.begin(), lines.end(), [&](const std::string& s) {
            return s.find(leader + " venceu") != std::string::npos;
        });
        EXPECT_TRUE(named) << leader;
    }
}

TEST(KingFlow, StartLineupSeatsTheBenchOnItsOwnSeats) {
    KingMachine m;
    Game& g = m.g();
    ASSERT_EQ(g.players.size(), 12u);
    for (int team = 0; team < 2; ++team) {
        const std::vector<Player*> roster = g.team_roster(team);
        for (size_t i = 0; i < roster.size(); ++i) {
            const Player* p = roster[i];
            SCOPED_TRACE(p->player_id);
            // The place in the roster decides who starts, not the player id: the first two of each
            // team play, and the same index picks the seat of the others.
            EXPECT_EQ(p->benched(), i >= 2);
            if (i < 2) continue;
            const glm::vec3 seat = Bench::seat(team, int(i));
            EXPECT_NEAR(p->position().x, seat.x, 1e-4);
            EXPECT_NEAR(p->position().z, seat.z, 1e-4);
        }
    }
    EXPECT_EQ(m.on_court(0), 2);
    EXPECT_EQ(m.on_court(1), 2);
}

TEST(KingFlow, ClockRunsOnlyInPlayUnlessTheClockKeepsRunning) {
    struct Case {
        Game::Phase phase;
        bool running_clock;
        bool moves;
    };
    // The running clock adds the serve wait and the point pause to the phases that count. Entries,
    // halftime, waiting, cards and the finished match stand still even with it on.
    const Case cases[] = {
        {Game::RALLY, false, true},        {Game::TOSS, false, true},       {Game::SERVING, false, false},
        {Game::POINT_PAUSE, false, false}, {Game::SERVING, true, true},     {Game::POINT_PAUSE, true, true},
        {Game::ENTRY, true, false},        {Game::HALFTIME, true, false},   {Game::WAITING, true, false},
        {Game::CARDS, true, false},        {Game::MATCH_OVER, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.phase));
        SCOPED_TRACE(c.running_clock);
        KingMachine m;
        m.king().config.running_clock = c.running_clock;
        m.king().ticks = 100;
        m.g().phase = c.phase;
        m.g()._pause_left = 10.0;
        // Called directly instead of stepping the match, so no phase can change in between and one
        // call moves the ticks from 100 to 101 or not at all.
        m.g()._king_clock();
        EXPECT_EQ(m.king().ticks, c.moves ? 101 : 100);
    }
}

TEST(KingFlow, LastRallyOfAHalfIsPlayedOutWithCardTimersStanding) {
    KingMachine m;
    m.puppets();
    KingMode& k = m.king();
    k.effects.push_back(active_card("rede_alta", 0, 30.0));
    // Leaves exactly 120 ticks, or 2 s, so the first run of steps ends the clock and takes the
    // card from 30 s to 28 s.
    k.ticks = k.half_ticks() - 120;
    m.g().phase = Game::RALLY;  // no ball flies: the rally never ends by itself
    m.steps(120);
    EXPECT_TRUE(k.time_up());
    EXPECT_EQ(k.clock_text(), "0:00");
    EXPECT_NEAR(k.effects[0]->remaining, 28.0, 1e-6);
    // Two more seconds of the same rally: the phase still counts as play, but with the time up the
    // card must stay at 28 s.
    m.steps(120);
    EXPECT_EQ(m.g().phase, Game::RALLY);
    EXPECT_NEAR(k.effects[0]->remaining, 28.0, 1e-6);

    m.g()._end_rally(0, "bola no chão");
    // _end_rally only stores what comes next; the halftime itself starts when the point pause is
    // over.
    EXPECT_EQ(m.g()._king_next, KingMode::HALFTIME);
    EXPECT_TRUE(ends_with(m.g().message(), "\nFim do 1º tempo!")) << m.g().message();
}

TEST(KingFlow, HalftimeCountsDownThenStartsTheSecondHalfAtFullSize) {
    KingMachine m;
    Game& g = m.g();
    g.rules.score = {4, 3};
    m.king().ticks = m.king().half_ticks();
    g.phase = Game::RALLY;
    g._end_rally(0, "bola no chão");
    m.finish_pause();
    ASSERT_EQ(g.phase, Game::HALFTIME);
    EXPECT_EQ(m.king().period_text(), "Intervalo");
    ASSERT_EQ(m.args_of("halftime").size(), 1u);
    EXPECT_EQ(m.args_of("halftime")[0], Json::array({true}));
    EXPECT_FALSE(g.ball->is_flying());

    // Drops what was sent as halftime began, so the list below holds only what comes during the
    // wait.
    m.sent.clear();
    m.run_until([&] { return g.phase != Game::HALFTIME; }, 700);
    std::vector<std::string> countdown;
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // test for the prefix.
    for (const std::string& text : m.messages())
        if (text.rfind("Intervalo\n", 0) == 0) countdown.push_back(text);
    ASSERT_EQ(countdown.size(), 9u);
    EXPECT_EQ(countdown.front(), "Intervalo\nO 2º tempo começa em 9 s");
    EXPECT_EQ(countdown.back(), "Intervalo\nO 2º tempo começa em 1 s");
    EXPECT_EQ(m.args_of("halftime").back(), Json::array({false}));
    EXPECT_EQ(m.announced(), std::vector<std::string>{"2º TEMPO"});

    EXPECT_EQ(g.phase, Game::SERVING);
    // Team 0 won the last rally, yet team 1 opens the second half.
    EXPECT_EQ(g.rules.serving_team, 1);
    ASSERT_NE(g.server(), nullptr);
    EXPECT_EQ(g.server()->team, 1);
    EXPECT_EQ(m.king().half, 2);
    EXPECT_EQ(m.king().ticks, 0);
    EXPECT_EQ(m.on_court(0), 6);
    EXPECT_EQ(m.on_court(1), 6);
    // The score carries over: 4 x 3 plus the point that ended the first half.
    EXPECT_EQ(g.rules.score, (std::array<int, 2>{5, 3}));
    const std::vector<Json> lineups = m.args_of("lineup");
    ASSERT_FALSE(lineups.empty());
    // The arguments are the team size, the ids sent off, and a flag that is true when the change
    // is walked, as in the send-off test.
    EXPECT_EQ(lineups.back(), Json::array({6, Json::array(), false}));
}

TEST(KingFlow, SentOffPlayersStayOnTheBenchAfterHalftime) {
    KingMachine m;
    Game& g = m.g();
    // Ids 0 to 5 are team 0 and 6 to 11 are team 1, so this takes one player from team 1.
    m.king().sent_off = {7};
    m.king().start_halftime();
    // One tick left, so the single step below ends halftime and builds the second-half teams.
    m.king().halftime_left = 1;
    g.phase = Game::HALFTIME;
    m.steps(1);
    EXPECT_EQ(m.on_court(0), 6);
    // The full size is the whole roster of six, so nobody is left to fill the gap and the team
    // plays with five.
    EXPECT_EQ(m.on_court(1), 5);
    EXPECT_TRUE(g.players[7]->benched());
}

TEST(KingFlow, EntryWalksOneMorePerSideAndWaitsAtMostItsTime) {
    struct Case {
        const char* name;
        bool walkers_stuck;
    };
    for (const Case c : {Case{"walkers arrive", false}, Case{"walkers stuck", true}}) {
        SCOPED_TRACE(c.name);
        KingMachine m;
        Game& g = m.g();
        KingMode& k = m.king();
        // With one-minute halves this is 3600 * 4 / 5 / 4 = 720 ticks: the four steps from two to
        // six players are spread over the first four fifths of the half.
        k.ticks = k.half_ticks() * 4 / 5 / 4;  // the first growth step
        ASSERT_TRUE(k.entry_due());
        g._between_rallies();
        EXPECT_EQ(g.phase, Game::ENTRY);
        EXPECT_EQ(k.size, 3);
        EXPECT_EQ(m.announced(), std::vector<std::string>{"3 x 3!"});
        EXPECT_EQ(g.message(), "Entra mais um de cada lado!");
        ASSERT_EQ(g._entering.size(), 2u);
        // The newcomers are the third of each roster: id 2 for team 0 and id 8 for team 1.
        EXPECT_EQ(g._entering[0]->player_id, 2);
        EXPECT_EQ(g._entering[1]->player_id, 8);
        for (const Player* p : g._entering) {
            EXPECT_FALSE(p->benched());
            EXPECT_TRUE(p->has_walk_target());
        }
        EXPECT_EQ(m.on_court(0), 3);
        const int64_t deadline = g._entry_until;
        // 120 ticks, so an entry holds up the serve for two seconds at most.
        EXPECT_EQ(deadline, g.tick + 120);
        // A remote player is not walked by this machine, so these two never arrive and only the
        // deadline can end the entry.
        if (c.walkers_stuck)
            for (Player* p : g._entering) p->remote = true;
        ASSERT_TRUE(m.run_until([&] { return g.phase != Game::ENTRY; }, 400));
        if (c.walkers_stuck) {
            EXPECT_EQ(g.tick, deadline);
        } else {
            EXPECT_LT(g.tick, deadline);
        }
        EXPECT_TRUE(g._entering.empty());
        EXPECT_EQ(g.phase, Game::SERVING);
        // The serve start puts everybody on his spot, late walkers too.
        for (Player* p : g.team_players(0))
            if (p != g.server()) {
                EXPECT_TRUE(g._arrived(p)) << p->player_id;
            }
    }
}

TEST(KingFlow, SendOffAndBringBackWalkAndWait) {
    KingMachine m;
    Game& g = m.g();
    KingMode& k = m.king();
    k.size = 4;
    g._lineup(false);
    Player* p0 = g.players[0];
    g.send_off(p0);
    EXPECT_EQ(m.args_of("lineup").back(), Json::array({4, Json::array({0}), true}));
    // Sent off and benched are separate states: he leaves the lineup at once, but counts as
    // benched only after the walk, and _leaving holds him until then.
    EXPECT_TRUE(g.off_court(p0));
    EXPECT_FALSE(p0->benched());
    EXPECT_EQ(g._leaving, std::vector<Player*>{p0});
    const std::vector<Player*> court = g.team_players(0);
    ASSERT_EQ(court.size(), 3u);
    // The three who stay take the spots of a three-player formation, slot by slot, instead of
    // leaving a hole in the one for four.
    for (int slot = 0; slot < 3; ++slot) {
        const glm::vec3 home = g.homes()[size_t(court[size_t(slot)]->player_id)];
        const glm::vec3 spot = Game::home_of(0, slot, 3);
        EXPECT_NEAR(glm::length(home - spot), 0.0f, 1e-4) << slot;
    }
    // The next in the roster does not step in: a send-off leaves the team one short.
    EXPECT_TRUE(g.players[4]->benched());
    if (g.hud) {
        EXPECT_TRUE(g.hud->extra_info.starts_with("Rei da Quadra   ·   4x4"))
            << g.hud->extra_info << ": the info line names the lineup's size, not who is on court";
    }
    // A pause of 100 s keeps the match from starting a serve while he walks to his seat.
    g.phase = Game::POINT_PAUSE;
    g._pause_left = 100.0;
    ASSERT_TRUE(m.run_until([&] { return p0->benched(); }, 600));
    EXPECT_TRUE(g._leaving.empty());
    EXPECT_LT(glm::length(p0->position() - Bench::seat(0, 0)), 0.4f);

    g.bring_back(p0);
    EXPECT_FALSE(g.off_court(p0));
    // He counts as on court again from this call, but is listed as entering, so the next step
    // between rallies opens an entry phase to wait for him.
    EXPECT_EQ(g._entering, std::vector<Player*>{p0});
    m.sent.clear();
    g._between_rallies();
    EXPECT_EQ(g.phase, Game::ENTRY);
    // The size is still 4, so the return has its own announcement and no "4 x 4!" is sent.
    EXPECT_EQ(m.announced(), std::vector<std::string>{"VOLTOU!"});
    ASSERT_TRUE(m.run_until([&] { return g.phase != Game::ENTRY; }, 400));
    EXPECT_EQ(m.on_court(0), 4);
}

TEST(KingFlow, ACardThatRunsOutBringsItsPlayerBack) {
    KingMachine m;
    Game& g = m.g();
    KingMode& k = m.king();
    k.size = 3;
    g._lineup(false);
    CardEffectPtr card =
        CardEffect::create(Json{{"id", "um_a_menos"}, {"nome", "Um a menos"}, {"duracao", 5.0}}, 0);
    ASSERT_NE(card, nullptr);
    // The target is set by hand: id 6 is the first player of team 1, so that team falls from three
    // to two.
    card->target_team = 1;
    card->target_pid = 6;
    GameCardTable table(g);
    k.apply_card(table, card);
    EXPECT_TRUE(g.off_court(g.players[6]));
    EXPECT_EQ(m.on_court(1), 2);
    // The card ends here, but its player is still out. _between_rallies removes the finished
    // effect, brings him back and opens the entry.
    card->remaining = 0.0;
    m.sent.clear();
    g._between_rallies();
    EXPECT_TRUE(k.effects.empty());
    EXPECT_FALSE(g.off_court(g.players[6]));
    EXPECT_EQ(g.phase, Game::ENTRY);
    EXPECT_EQ(m.announced(), std::vector<std::string>{"VOLTOU!"});
}

TEST(KingFlow, LineupEventsLeaveEveryMachineAlike) {
    // The same seed on both machines gives them the same start, so a later difference can only
    // come from the events.
    KingMachine host(true, 77);
    KingMachine peer(true, 77);
    // Starts at 0, so the events recorded during the host's reset are replayed too, and each event
    // reaches the peer once and in order.
    size_t forwarded = 0;
    // Hands the peer every lineup event the host sent since the last call,
    // then compares every body on both machines.
    const auto replay_and_compare = [&](const std::string& step) {
        SCOPED_TRACE(step);
        for (; forwarded < host.sent.size(); ++forwarded) {
            const SentEvent& e = host.sent[forwarded];
            if (e.name == "lineup")
                peer.g()._ev_lineup(e.args[0].get<int>(), e.args[1].get<std::vector<int>>(),
                                    e.args[2].get<bool>());
            else if (e.name == "duel_lineup")
                peer.g()._ev_duel_lineup(e.args[0].get<int>(), e.args[1].get<int>());
        }
        EXPECT_EQ(host.king().size, peer.king().size);
        EXPECT_EQ(host.king().sent_off, peer.king().sent_off);
        for (size_t i = 0; i < host.g().players.size(); ++i) {
            const Player* a = host.g().players[i];
            const Player* b = peer.g().players[i];
            EXPECT_EQ(a->benched(), b->benched()) << i;
            EXPECT_EQ(host.g().off_court(a), peer.g().off_court(b)) << i;
            EXPECT_EQ(a->has_walk_target(), b->has_walk_target()) << i;
            EXPECT_NEAR(glm::length(host.g().homes()[i] - peer.g().homes()[i]), 0.0f, 1e-5) << i;
            // Neither machine is stepped, so the positions compared are those the lineup change
            // itself has set, not the result of any walking.
            EXPECT_NEAR(glm::length(a->position() - b->position()), 0.0f, 1e-5) << i;
        }
    };
    host.king().size = 4;
    host.g()._lineup(false);
    replay_and_compare("size 4");
    host.g().send_off(host.g().players[1]);
    replay_and_compare("send off");
    host.g()._ev_duel_lineup(3, 9);
    // The duel pair is applied to the host and sent as two separate calls, so the peer receives
    // the same ids through the recorded event.
    host.g()._send_event("duel_lineup", Json::array({3, 9}));
    replay_and_compare("duel");
    host.g().bring_back(host.g().players[1]);
    replay_and_compare("bring back");
    EXPECT_EQ(forwarded, host.sent.size());
}

TEST(KingFlow, ImpossibleLineupEventsChangeNothing) {
    struct Case {
        const char* name;
        int size;
        std::vector<int> sent_off;
    };
    // Each case breaks one rule: a size runs from 1 to the roster's 6, and a player id from 0 to
    // 11.
    const Case cases[] = {
        {"no players", 0, {}},
        {"more than the roster", 7, {}},
        {"unknown player", 3, {12}},
        {"negative player", 3, {-1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KingMachine m;
        m.g()._ev_lineup(c.size, c.sent_off, true);
        // The event is refused as a whole: in the last two cases the size 3 is possible, but the
        // size must stay 2 because of the bad id.
        EXPECT_EQ(m.king().size, 2);
        EXPECT_TRUE(m.king().sent_off.empty());
        EXPECT_EQ(m.on_court(0), 2);
    }
    KingMachine m;
    // Id 0 exists and 99 does not. One bad id is enough to leave both teams as they were.
    m.g()._ev_duel_lineup(0, 99);
    EXPECT_EQ(m.on_court(0), 2);
    EXPECT_EQ(m.on_court(1), 2);
}

TEST(KingFlow, GoldenPointGoesToTheTeamThatConcededAndEndsTheMatch) {
    KingMachine m;
    Game& g = m.g();
    // Team 0 is one behind, so its point in the last rally makes it 9 x 9 and calls for the
    // tie-break.
    m.end_of_second_half(8, 9);
    g.rules.serving_team = 1;
    g._end_rally(0, "bola no chão");
    EXPECT_EQ(g._king_next, KingMode::GOLDEN_POINT);
    EXPECT_TRUE(ends_with(g.message(), "\nEmpate no fim! Ponto de ouro: quem fizer o próximo vence"))
        << g.message();
    // Winning the rally does not bring team 0 the serve here: the golden point is served by the
    // team that just conceded.
    EXPECT_EQ(g.rules.serving_team, 1);
    EXPECT_EQ(m.king().clock_text(), "OURO");
    m.sent.clear();
    m.finish_pause();
    EXPECT_EQ(m.announced(), std::vector<std::string>{"PONTO DE OURO"});
    EXPECT_EQ(g.phase, Game::SERVING);
    ASSERT_NE(g.server(), nullptr);
    EXPECT_EQ(g.server()->team, 1);
    const int ticks = m.king().ticks;
    // The rally phase would normally move the clock, so ticks that stay the same for 30 steps show
    // that the golden point is played without it.
    g.phase = Game::RALLY;
    m.steps(30);
    EXPECT_EQ(m.king().ticks, ticks);

    g._end_rally(1, "bola no chão");
    EXPECT_TRUE(g.rules.match_over);
    EXPECT_EQ(g.rules.score, (std::array<int, 2>{9, 10}));
    EXPECT_NE(g.message().find("\nVermelho venceu a partida!"), std::string::npos) << g.message();
    m.finish_pause();
    EXPECT_EQ(g.phase, Game::MATCH_OVER);
}

TEST(KingFlow, ShieldsInTheGoldenMinuteAndTheGoldenPoint) {
    struct Case {
        const char* name;
        bool golden_point;
        int points;
        const char* popup;
        bool shield_left;
    };
    // In the golden minute the shield of team 1 stops the point and is used up. In the golden
    // point it is ignored and kept, and the point counts 2, since golden_minute is on as well: 5
    // becomes 7.
    const Case cases[] = {
        {"golden minute", false, 0, "ESCUDO!", false},
        {"golden point", true, 2, "PONTO x2!", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KingMachine m;
        Game& g = m.g();
        KingMode& k = m.king();
        k.half = 2;
        k.golden_minute = true;
        k.golden_point = c.golden_point;
        k.effects.push_back(active_card("escudo", 1, 30.0));
        g.rules.score = {5, 5};
        g.phase = Game::RALLY;
        g._end_rally(0, "bola no chão");
        EXPECT_EQ(g.rules.score[0], 5 + c.points);
        EXPECT_EQ(g.point_text(), c.popup);
        EXPECT_EQ(!k.effects[0]->consumed, c.shield_left);
        if (c.points == 0)
            EXPECT_EQ(g.message().rfind("O escudo do Vermelho segurou: o ponto não contou", 0), 0u)
                << g.message();
        else
            EXPECT_EQ(g.message().rfind("Ponto x2 do Azul", 0), 0u) << g.message();
        // The clock still has time in both cases, so only the golden point can end the match here.
        EXPECT_EQ(g.rules.match_over, c.golden_point);
    }
}

TEST(KingFlow, GoldenMinuteStartsAtTheStepBeforeAServe) {
    KingMachine m;
    Game& g = m.g();
    KingMode& k = m.king();
    k.half = 2;
    k.size = k.config.team_size;
    g._lineup(false);
    k.config.golden_minute_seconds = 20.0;
    // 20 s at 60 ticks a second are 1200 ticks, so the clock stands at 2400 of 3600, exactly where
    // the golden minute is due.
    k.ticks = k.half_ticks() - 20 * 60;
    // The switch happens in the step between rallies, so the value of a point is settled before
    // the serve.
    g._between_rallies();
    EXPECT_TRUE(k.golden_minute);
    EXPECT_EQ(m.announced(), std::vector<std::string>{"MINUTO DE OURO"});
    EXPECT_EQ(m.args_of("announce")[0][1], true);
    EXPECT_EQ(k.period_text(), "Minuto de ouro");
    const std::vector<std::string> said = m.messages();
    EXPECT_NE(std::find(said.begin(), said.end(), "Minuto de ouro: todo ponto vale 2!"), said.end());
    EXPECT_EQ(g.phase, Game::SERVING);
    g.rules.score = {3, 3};
    g.phase = Game::RALLY;
    g._end_rally(1, "bola no chão");
    // 3 plus 2: the doubled point.
    EXPECT_EQ(g.rules.score[1], 5);
}

TEST(KingFlow, ShootoutSendsRosterPairsUntilItIsDecided) {
    KingMachine m;
    Game& g = m.g();
    KingMode& k = m.king();
    k.config.tie_break = std::string(KingMode::TIE_SHOOTOUT);
    // Put in before the shoot-out so that its start has an effect to clear; sent_off is filled
    // below for the same reason.
    k.effects.push_back(active_card("rede_alta", 0, 30.0));
    m.end_of_second_half(8, 9);
    g.rules.serving_team = 1;
    g._end_rally(0, "bola no chão");
    EXPECT_EQ(g._king_next, KingMode::SHOOTOUT);
    EXPECT_TRUE(ends_with(g.message(), "\nEmpate no fim! Duelo de saques: 3 de cada lado")) << g.message();
    // Team 0 has just levelled at 9 x 9, so team 1, which conceded, serves first.
    EXPECT_EQ(k.shoot_turn, 1);
    k.sent_off = {2};
    m.sent.clear();
    m.finish_pause();
    EXPECT_EQ(m.announced(), std::vector<std::string>{"DUELO DE SAQUES"});
    EXPECT_TRUE(k.effects.empty());
    EXPECT_TRUE(k.sent_off.empty());
    EXPECT_TRUE(g.rules.allow_double_touch);
    // The server's id comes first, then the defender's. Everybody else leaves the court.
    EXPECT_EQ(m.args_of("duel_lineup"), std::vector<Json>{Json::array({6, 0})});
    EXPECT_EQ(m.on_court(0), 1);
    EXPECT_EQ(m.on_court(1), 1);
    ASSERT_EQ(g.server(), g.players[6]);

    // Red serves first and scores, blue's serve is defended, red scores again, and blue's
    // second miss leaves it 0 x 2 with one serve left each: red cannot be caught.
    struct Serve {
        int winner;
        int server;
        int defender;
        const char* popup;
    };
    // Both teams go down their rosters serve by serve. A rally won by the defending side gives no
    // duel point, so team 1 wins all four but scores only with the first and the third.
    const Serve serves[] = {
        {1, 6, 0, "PONTO NO DUELO!"},
        {1, 0, 7, "DEFENDEU!"},
        {1, 7, 1, "PONTO NO DUELO!"},
        {1, 1, 8, "VERMELHO VENCEU!"},
    };
    std::string last_message;
    for (size_t i = 0; i < std::size(serves); ++i) {
        const Serve& s = serves[i];
        SCOPED_TRACE(i);
        ASSERT_EQ(g.phase, Game::SERVING);
        ASSERT_NE(g.server(), nullptr);
        EXPECT_EQ(g.server()->player_id, s.server);
        const std::vector<Player*> defenders = g.team_players(1 - g.server()->team);
        ASSERT_EQ(defenders.size(), 1u);
        EXPECT_EQ(defenders[0]->player_id, s.defender);
        // The serve itself is not played: the phase is set and the rally ended by hand, so each
        // result is fixed.
        g.phase = Game::RALLY;
        g._end_rally(s.winner, "bola no chão");
        EXPECT_EQ(g.point_text(), s.popup);
        // Read before the pause runs out, because the next serve may replace the message.
        last_message = g.message();
        m.finish_pause();
    }
    EXPECT_EQ(k.shoot_scores, (std::array<int, 2>{0, 2}));
    // The duel is counted apart in shoot_scores; its winner gets a single point on the match
    // score, 9 x 9 to 9 x 10.
    EXPECT_EQ(g.rules.score, (std::array<int, 2>{9, 10}));
    EXPECT_TRUE(g.rules.match_over);
    EXPECT_EQ(last_message, "Duelo de saques: Azul 0 x 2 Vermelho\nVermelho venceu no duelo de saques!");
    EXPECT_EQ(g.phase, Game::MATCH_OVER);
}

TEST(KingFlow, TimeUpWhileTheServeWaits) {
    struct Case {
        const char* name;
        int half;
        std::array<int, 2> score;
        const char* announced;
        const char* message;
        KingMode::Outcome next;
    };
    const Case cases[] = {
        {"first half", 1, {3, 4}, "ACABOU O TEMPO", "Acabou o tempo!\nFim do 1º tempo!", KingMode::HALFTIME},
        {"second half, leading",
         2,
         {10, 8},
         "FIM DE JOGO",
         "Acabou o tempo!\nAzul venceu a partida!",
         KingMode::MATCH_OVER},
        {"second half, level",
         2,
         {7, 7},
         "ACABOU O TEMPO",
         "Acabou o tempo!\nEmpate no fim! Ponto de ouro: quem fizer o próximo vence",
         KingMode::GOLDEN_POINT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KingMachine m;
        Game& g = m.g();
        KingMode& k = m.king();
        // Without it the clock would stand while a serve waits, and the time could not run out in
        // this phase.
        k.config.running_clock = true;
        k.half = c.half;
        k.golden_minute = c.half == 2;
        // One tick short, so the single step below is the one that ends the half.
        k.ticks = k.half_ticks() - 1;
        g.rules.score = c.score;
        ASSERT_EQ(g.phase, Game::SERVING);
        m.steps(1);
        EXPECT_EQ(g.phase, Game::POINT_PAUSE);
        EXPECT_EQ(g._king_next, c.next);
        EXPECT_EQ(g.message(), c.message);
        ASSERT_FALSE(m.args_of("announce").empty());
        EXPECT_EQ(m.args_of("announce").back(), Json::array({c.announced, true}));
        EXPECT_FALSE(g.ball->is_flying());
        EXPECT_EQ(g.rules.match_over, c.next == KingMode::MATCH_OVER);
        // No rally was played, so time running out must not give anybody a point.
        EXPECT_EQ(g.rules.score, c.score);
    }
}

TEST(KingFlow, TrailingTeamsLastRallyStillLeavesTheLeaderTheWinner) {
    KingMachine m;
    Game& g = m.g();
    // A lead of two: the last point of team 1 makes it 10 x 9, which is not enough to level.
    m.end_of_second_half(10, 8);
    g._end_rally(1, "bola no chão");
    EXPECT_TRUE(g.rules.match_over);
    EXPECT_EQ(g.rules.score, (std::array<int, 2>{10, 9}));
    EXPECT_NE(g.message().find("\nAzul venceu a partida!"), std::string::npos) << g.message();
    // The winner comes from the score, so the team that won the last rally must not be named as
    // winner of the match.
    EXPECT_EQ(g.message().find("Vermelho venceu"), std::string::npos) << g.message();
}

TEST(KingFlow, BenchedLocalPlayerWatchesFromTheTvAndGetsHisViewBack) {
    KingMachine m(false);
    Game& g = m.g();
    ASSERT_NE(g.local_player, nullptr);
    ASSERT_TRUE(g.chase_view);
    g.send_off(g.local_player);
    // The view follows the player's state during a step, so one is needed after send_off and again
    // after bring_back.
    m.steps(1);
    EXPECT_FALSE(g.chase_view);
    g.phase = Game::POINT_PAUSE;
    g._pause_left = 100.0;
    ASSERT_TRUE(m.run_until([&] { return g.local_player->benched(); }, 600));
    EXPECT_EQ(g._command_hint_template(), "Você está no banco: entra quando chegar a sua vez");
    g.bring_back(g.local_player);
    m.steps(1);
    EXPECT_TRUE(g.chase_view);
}

TEST(KingFlow, ResetPutsTheStartLineupBackAndSendsIt) {
    KingMachine m;
    Game& g = m.g();
    KingMode& k = m.king();
    // Leaves the match in a state far from its start, with a bigger team, a player sent off and
    // the shoot-out rules on, so that each check below sees a real change.
    k.size = 5;
    k.sent_off = {1};
    k.shootout = true;
    g.rules.allow_double_touch = true;
    g._lineup(true);
    m.sent.clear();
    g._reset_match();
    EXPECT_EQ(k.size, 2);
    EXPECT_FALSE(k.shootout);
    EXPECT_FALSE(g.rules.allow_double_touch);
    EXPECT_TRUE(g._leaving.empty());
    EXPECT_TRUE(g._entering.empty());
    // Comparing the whole list also demands that the reset sends exactly one lineup event, with
    // nobody sent off.
    EXPECT_EQ(m.args_of("lineup"), std::vector<Json>{Json::array({2, Json::array(), false})});
    // The first two of each roster play, the rest sit.
    for (int team = 0; team < 2; ++team) {
        const std::vector<Player*> roster = g.team_roster(team);
        for (size_t i = 0; i < roster.size(); ++i)
            EXPECT_EQ(roster[i]->benched(), i >= 2) << roster[i]->player_id;
    }
}

TEST(KingFlow, ALateJoinersRecordWithABadKingListChangesNothing) {
    KingMachine m;
    Game& g = m.g();
    // The match is in a rally while the record says serving, so a record that was taken over, even
    // in part, would show in the phase.
    g.phase = Game::RALLY;
    Json record = g._state();
    record["phase"] = int(Game::SERVING);
    record["server"] = 1;
    const int seq_before = g.spawn_seq;
    const std::array<int, 2> score_before = g.rules.score;
    for (const Json& bad : {Json::array({1, 2, 3}), Json::array({"x"})}) {
        record["king"] = bad;
        // The sequence number is 5 ahead of the current one, so the refusal comes from the king
        // list and not from an old number. The phase, the number and the score must all be
        // untouched after it.
        EXPECT_FALSE(g._ev_full(0, record, seq_before + 5, Json::array(), "")) << bad.dump();
        EXPECT_EQ(g.phase, Game::RALLY) << "the serve reset must not run";
        EXPECT_EQ(g.spawn_seq, seq_before);
        EXPECT_EQ(g.rules.score, score_before);
    }
}

}  // namespace
}  // namespace tarku::testing
