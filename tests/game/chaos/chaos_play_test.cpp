// Chaos in a running match: ki from play, firing by humans and CPUs, what each
// power does to the ball and the bodies, the replicated "chaos" events applied
// on a second machine, and a whole seeded Chaos match.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/net/wire_value.hpp"
#include "engine/scene/label_3d.hpp"
#include "src/ball/ball_trajectory.hpp"
#include "src/game/chaos/chaos_markers.hpp"
#include "src/game/chaos/chaos_play.hpp"
#include "src/game/match/match_sync.hpp"
#include "src/game/presentation/play_guides.hpp"
#include "tests/game/match/game_test_util.hpp"

namespace tarku {
namespace {

using Json = nlohmann::ordered_json;
using testing::MatchMachine;
using testing::MatchOptions;

constexpr float R = BallTrajectory::RADIUS;

// For a "chaos" event args is a pair, the kind and then that kind's own argument list, so args[0]
// is what chaos_sent matches and args[1] is what it returns.
struct Sent {
    std::string name;
    Json args;
};

// Sets the mode before MatchMachine is built from the options, because the base constructor runs
// first and ChaosMachine's own body would run only after the match exists.
MatchOptions chaos_options(MatchOptions o) {
    o.game_mode = Game::CHAOS;
    return o;
}

// A headless Chaos match, 2 a side by default: player 0 is the local human,
// 1 to 3 are CPUs. Every event the authority sends is kept in `sent`.
struct ChaosMachine : MatchMachine {
    std::vector<Sent> sent;

    explicit ChaosMachine(const MatchOptions& o = {}) : MatchMachine(chaos_options(o)) {
        // The tap is installed after the base constructor has built the match, so sent holds
        // events from here on. It captures this, so a ChaosMachine has to stay at one address; the
        // tests and Mirror build it in place and never copy or move it.
        game->event_tap = [this](std::string_view name, const Json& args) {
            sent.push_back({std::string(name), args});
        };
    }

    ChaosPlay& play() { return *game->chaos; }
    Chaos& model() { return game->chaos->chaos; }

    // Runs a power for its caster the way a firing leaves it, and tells everybody.
    void grant(int power, int pid) {
        // Puts the effect straight into the model, so the caster needs no full bar and the power
        // is chosen instead of drawn. The state sent next carries the effects to others and also
        // brings this machine's body modifiers and props in line, so tests can check them with no
        // step in between.
        model().activate(pid, body(pid)->team, power);
        play()._send_state(Json::array());
    }
    void clear_powers() {
        model().effects.clear();
        play()._send_state(Json::array());
    }

    // The arguments of every "chaos" event of that kind sent so far.
    std::vector<Json> chaos_sent(std::string_view kind) const {
        // Returns copies in sending order, so back() is the newest. For a "state", element [0] is
        // the packed model and [1] the list of gains, each gain being player, amount and label,
        // such as [2,15,"DEFESA"].
        std::vector<Json> out;
        for (const Sent& s : sent)
            if (s.name == "chaos" && s.args[0] == kind) out.push_back(s.args[1]);
        return out;
    }

    // A rally ball played by `pid` from `from` on an arc through `apex` to `to`.
    void play_ball(int pid, const glm::vec3& from, const glm::vec3& to, float apex,
                   Player::Anim anim = Player::Anim::BUMP) {
        // Forces a rally with one touch already counted for the player's team, whatever the match
        // was doing, so one machine can play several balls in a row. The flight starts at the
        // current tick and comes down at the target unless a power changes it.
        game->phase = Game::RALLY;
        game->_serve_in_flight = false;
        game->rules.touching_team = body(pid)->team;
        game->rules.touches = 1;
        game->_launch(body(pid), anim, from, BallTrajectory::with_apex(from, to, apex), game->tick, "", 0.0f);
    }

    // Steps until a "chaos" event of that kind goes out; false after `limit` steps.
    bool step_until_sent(std::string_view kind, int limit = 400) {
        // Waits for one event more than were already sent, so an earlier event of the same kind
        // does not end the wait at once.
        const size_t before = chaos_sent(kind).size();
        return run_until([&] { return chaos_sent(kind).size() > before; }, limit);
    }
};

// A second machine that only applies what the authority sends, through the
// client's own event dispatch. It is never stepped, so it decides nothing.
struct Mirror {
    // Has to stay above dispatch: members are built in the order they are declared, and dispatch
    // is built from m.game.
    ChaosMachine m;
    MatchSync dispatch;
    size_t fed = 0;

    Mirror() : dispatch(m.game) {
        m.game->authority = false;
        for (Player* p : m.game->players) p->remote = true;
    }

    // Applies everything the authority sent since the last call.
    void catch_up(const ChaosMachine& host) {
        // fed is kept between calls, so each event is applied once and in the order it was sent.
        // It is an index into one host's list, so a Mirror can follow only one host.
        for (; fed < host.sent.size(); ++fed) {
            const Sent& e = host.sent[fed];
            EXPECT_TRUE(dispatch.dispatch(e.name, e.args)) << e.name << " " << e.args.dump();
        }
    }
};

void expect_same_flight(const BallTrajectory* a, const BallTrajectory* b) {
    // Two missing flights count as equal, one missing flight fails. The ASSERT leaves only this
    // helper, so the calling test goes on. The fields are compared exactly, not within a
    // tolerance: a value rounded on its way through an event would show here.
    ASSERT_EQ(a == nullptr, b == nullptr);
    if (!a) return;
    EXPECT_EQ(a->origin, b->origin);
    EXPECT_EQ(a->velocity, b->velocity);
    EXPECT_EQ(a->start_tick, b->start_tick);
    EXPECT_EQ(a->gravity, b->gravity);
    EXPECT_EQ(a->curve, b->curve);
}

// What both machines must agree on. The ticks left of each effect, and the
// stuns when asked, are left out: the host counts them down as it steps, the
// mirror is never stepped.
void expect_same_chaos(Game& host, Game& mirror, bool stuns) {
    const Chaos& a = host.chaos->chaos;
    const Chaos& b = mirror.chaos->chaos;
    EXPECT_EQ(a.ki, b.ki);
    // The size checks here and for the decoys further down are ASSERTs because the loops index
    // both lists with the host's count; with a shorter list on the mirror they would read past its
    // end.
    ASSERT_EQ(a.effects.size(), b.effects.size());
    for (size_t i = 0; i < a.effects.size(); ++i) {
        EXPECT_EQ(a.effects[i].power, b.effects[i].power);
        EXPECT_EQ(a.effects[i].pid, b.effects[i].pid);
        EXPECT_EQ(a.effects[i].team, b.effects[i].team);
    }
    for (size_t i = 0; i < host.players.size(); ++i) {
        const Player& p = *host.players[i];
        const Player& q = *mirror.players[i];
        SCOPED_TRACE("player " + std::to_string(i));
        EXPECT_EQ(p.size_mul, q.size_mul);
        EXPECT_EQ(p.speed_mul, q.speed_mul);
        EXPECT_EQ(p.jump_mul, q.jump_mul);
        EXPECT_EQ(p.head_mul, q.head_mul);
        EXPECT_EQ(p.invert, q.invert);
        EXPECT_EQ(p.slip, q.slip);
        if (stuns) {
            EXPECT_EQ(p.stun_ticks, q.stun_ticks);
        }
    }
    for (int team = 0; team < 2; ++team) {
        EXPECT_EQ(host.chaos->has_wall(team), mirror.chaos->has_wall(team));
        EXPECT_EQ(host.chaos->has_pad(team), mirror.chaos->has_pad(team));
        EXPECT_EQ(host.chaos->has_soap(team), mirror.chaos->has_soap(team));
    }
    EXPECT_EQ(host.chaos->launch_team(), mirror.chaos->launch_team());
    expect_same_flight(host.ball->trajectory().get(), mirror.ball->trajectory().get());
    ASSERT_EQ(host.chaos->decoys().size(), mirror.chaos->decoys().size());
    for (size_t i = 0; i < host.chaos->decoys().size(); ++i)
        expect_same_flight(host.chaos->decoys()[i]->trajectory().get(),
                           mirror.chaos->decoys()[i]->trajectory().get());
}

// --- ki from play -----------------------------------------------------------------------

TEST(ChaosPlayKi, RallyEndsPayTheScorerTheAssistAndTheLosers) {
    struct Touch {
        int pid;
        MatchStats::Kind kind;
    };
    struct Case {
        const char* name;
        std::vector<int> ki_before;
        std::vector<Touch> touches;
        int winner;
        float landing_x;  // 0: no landing (a called fault)
        int fault_by;
        std::vector<int> ki_after;
        Json gains;
    };
    // Players 0 and 1 are team 0 on the negative x half, 2 and 3 are team 1. A scorer gets 35 for
    // an ace or a block and 30 for the spike, the setter 20, each loser 5. A fault or a serve out
    // pays the winners nothing. In the last case 90 + 35 stops at 100, so the gain sent is 10;
    // player 2 is already full and is left out; 97 + 5 gives a gain of 3.
    const Case cases[] = {
        {"ace", {0, 0, 0, 0}, {{0, MatchStats::SERVE}}, 0, 4.0f, -1, {35, 0, 5, 5},
         Json::parse(R"([[0,35,"ACE"],[2,5,""],[3,5,""]])")},
        {"block point, no assist", {0, 0, 0, 0}, {{0, MatchStats::SERVE}, {3, MatchStats::OTHER},
          {2, MatchStats::ATTACK}, {0, MatchStats::BLOCK}}, 0, 3.0f, -1, {35, 0, 5, 5},
         Json::parse(R"([[0,35,"BLOQUEIO"],[2,5,""],[3,5,""]])")},
        {"spike after a set", {0, 0, 0, 0}, {{0, MatchStats::SERVE}, {3, MatchStats::OTHER},
          {2, MatchStats::ATTACK}}, 1, -4.0f, -1, {5, 5, 30, 20},
         Json::parse(R"([[2,30,"PONTO"],[3,20,"ASSISTÊNCIA"],[0,5,""],[1,5,""]])")},
        {"two-touch fault", {0, 0, 0, 0}, {{0, MatchStats::SERVE}, {2, MatchStats::OTHER}}, 0, 0.0f, 2,
         {0, 0, 5, 5}, Json::parse(R"([[2,5,""],[3,5,""]])")},
        {"serve out", {0, 0, 0, 0}, {{0, MatchStats::SERVE}}, 1, 14.0f, -1, {5, 5, 0, 0},
         Json::parse(R"([[0,5,""],[1,5,""]])")},
        {"gains stop at a full bar", {90, 0, 100, 97}, {{0, MatchStats::SERVE}}, 0, 4.0f, -1, {100, 0, 100, 100},
         Json::parse(R"([[0,10,"ACE"],[3,3,""]])")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChaosMachine m;
        m.puppets();
        m.model().ki = c.ki_before;
        Game& g = *m.game;
        g.phase = Game::RALLY;
        g.stats.start_rally();
        for (const Touch& t : c.touches) g.stats.touch(t.pid, m.body(t.pid)->team, t.kind);
        const glm::vec3 landing(c.landing_x, R, 0.5f);
        // A landing_x of 0 is a marker and turns into a null landing, so no case here can have a
        // ball that lands exactly under the net.
        g._end_rally(c.winner, "bola no chão", c.landing_x != 0.0f ? &landing : nullptr, c.fault_by);
        EXPECT_EQ(m.model().ki, c.ki_after);
        const auto states = m.chaos_sent("state");
        ASSERT_EQ(states.size(), 1u) << "one state per rally end";
        EXPECT_EQ(states[0][1], c.gains);
        EXPECT_EQ(states[0][0], m.model().pack());
    }
}

TEST(ChaosPlayKi, AReceptionPlayedOnIsADefence) {
    struct Case {
        const char* name;
        bool played_on;
        int receiver_ki;
    };
    // Straight out: only the 5 of the lost point.
    for (const Case& c : {Case{"passed on", true, 15}, Case{"straight out", false, 5}}) {
        SCOPED_TRACE(c.name);
        ChaosMachine m;
        m.puppets();
        Game& g = *m.game;
        // Player 0 serves to the red side, where 2 receives it and 3 plays it on.
        m.play_ball(0, {-8.0f, 2.5f, 0.0f}, {4.0f, R, 0.0f}, 5.0f, Player::Anim::SERVE);
        g.rules.register_touch(1, 2);
        // A defence is not paid at the touch. on_touch only notes player 2 as pending, and the 15
        // are given when teammate 3 touches the ball next. If the rally ends first, the note is
        // dropped and player 2 gets only the 5 for the lost point.
        EXPECT_EQ(m.play().on_touch(m.body(2)), 0.0f);
        EXPECT_EQ(m.play().pending_defense(), 2);
        g._launch(m.body(2), Player::Anim::BUMP, {4.0f, 1.0f, 0.0f}, {-0.5f, 8.0f, 0.0f}, g.tick, "", 0.0f);
        if (c.played_on) {
            g.rules.register_touch(1, 3);
            m.play().on_touch(m.body(3));
        } else {
            g._end_rally(0, "bola fora", nullptr, 2);
        }
        EXPECT_EQ(m.model().ki[2], c.receiver_ki);
        EXPECT_EQ(m.play().pending_defense(), -1);
        const auto states = m.chaos_sent("state");
        ASSERT_FALSE(states.empty());
        if (c.played_on) {
            EXPECT_EQ(states.back()[1], Json::parse(R"([[2,15,"DEFESA"]])"));
        }
    }
}

TEST(ChaosPlayKi, TheFirstTouchAfterTheTeamsOwnBlockIsNoDefence) {
    ChaosMachine m;
    m.puppets();
    Game& g = *m.game;
    m.play_ball(0, {-3.0f, 3.0f, 0.0f}, {4.0f, R, 0.0f}, 4.0f, Player::Anim::SPIKE);
    // Team 1 answers the spike with a block, and the block is a launch of its own. When player 3
    // then touches the ball, its last flight came from a teammate, so this is no reception and
    // nothing becomes pending.
    g.rules.register_block(1);
    g._launch(m.body(2), Player::Anim::BLOCK, {0.3f, 2.6f, 0.0f}, {1.0f, 3.0f, 0.0f}, g.tick, "", 0.0f);
    g.rules.register_touch(1, 3);
    m.play().on_touch(m.body(3));
    EXPECT_EQ(m.play().pending_defense(), -1);
}

// --- firing ---------------------------------------------------------------------------------

TEST(ChaosPlayFiring, ThePowerKeyFiresOnlyAFullBarWithTheBallInPlay) {
    struct Case {
        Game::Phase phase;
        int ki;
        bool fires;
    };
    // Serving and toss count as the ball being in play, just like the rally. 99 is the largest bar
    // that must be refused, and the other three phases refuse even a full one.
    const Case cases[] = {
        {Game::SERVING, 100, true}, {Game::RALLY, 100, true},         {Game::TOSS, 100, true},
        {Game::SERVING, 99, false}, {Game::POINT_PAUSE, 100, false},  {Game::MATCH_OVER, 100, false},
        {Game::WAITING, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.phase)) + " ki " + std::to_string(c.ki));
        ChaosMachine m;
        m.puppets();
        m.game->phase = c.phase;
        m.model().ki[0] = c.ki;
        m.game->_chaos_power_request();
        const auto powers = m.chaos_sent("power");
        ASSERT_EQ(powers.size(), c.fires ? 1u : 0u);
        EXPECT_EQ(m.model().ki[0], c.fires ? 0 : c.ki);
        if (!c.fires) {
            EXPECT_TRUE(m.sent.empty());
            continue;
        }
        EXPECT_EQ(powers[0][0], 0);
        // The power is drawn, so the test cannot name it and reads it from the event. A power
        // whose table entry lasts 0 seconds acts once and leaves no effect in the list; any other
        // must be there after the firing.
        const int power = powers[0][1].get<int>();
        ASSERT_TRUE(Chaos::valid_power(power));
        // The power, then the state that carries it.
        ASSERT_EQ(m.sent.back().name, "chaos");
        EXPECT_EQ(m.sent.back().args[0], "state");
        EXPECT_EQ(m.sent.back().args[1][0], m.model().pack());
        EXPECT_EQ(m.model().effects.empty(), Chaos::POWERS[size_t(power)].seconds == 0);
    }
}

TEST(ChaosPlayFiring, AClientAsksTheHostAndChangesNothingItself) {
    for (const int ki : {100, 60}) {
        SCOPED_TRACE(ki);
        Mirror client;
        Game& g = *client.m.game;
        int asked = 0;
        engine::Object listener;
        // On a machine without authority the key only raises this signal. The packed model, bar
        // included, must stay as it was, since the spending of the ki is for the host to decide
        // and send back.
        g.chaos->power_requested.connect(&listener, [&] { ++asked; });
        g.chaos->chaos.ki[0] = ki;
        const Json before = g.chaos->chaos.pack();
        g._chaos_power_request();
        EXPECT_EQ(asked, ki == 100 ? 1 : 0) << "a bar that is not full only shakes the panel";
        EXPECT_EQ(g.chaos->chaos.pack(), before);
        EXPECT_TRUE(client.m.sent.empty());
    }
}

TEST(ChaosPlayFiring, AClientCountsDownButOnlyTheHostEndsAnEffect) {
    Mirror client;
    ChaosPlay& c = client.m.play();
    // The state holds the packed model, made of the bars and the effects, and then the gains. Of
    // the effect's four numbers the first is the power and the last the ticks left, 3.
    c.handle_event(Json::parse(R"(["state", [[[0,0,0,0],[[6,0,0,3]]], []]])"));
    ASSERT_EQ(c.chaos.effects.size(), 1u);
    client.m.game->phase = Game::POINT_PAUSE;
    c.physics_process(1.0 / 60.0);
    EXPECT_EQ(c.chaos.effects[0].left, 3) << "held outside play";
    client.m.game->phase = Game::RALLY;
    // Ten steps against 3 ticks left: the count goes 3, 2, 1 and then stays at 1. A client that
    // dropped the effect by itself could disagree with a host that still has it running, so it
    // goes away only with the empty state below.
    for (int i = 0; i < 10; ++i) c.physics_process(1.0 / 60.0);
    ASSERT_EQ(c.chaos.effects.size(), 1u);
    EXPECT_EQ(c.chaos.effects[0].left, 1);
    EXPECT_EQ(c.effect_lines().at(0).seconds, 1) << "shows 1 s until the host's state";
    c.handle_event(Json::parse(R"(["state", [[[0,0,0,0],[]], []]])"));
    EXPECT_TRUE(c.chaos.effects.empty());
    EXPECT_FLOAT_EQ(client.m.body(0)->size_mul, 1.0f);
}

TEST(ChaosPlayFiring, AnEffectRunsOnlyWhileTheBallIsInPlayThenExpires) {
    ChaosMachine m;
    m.puppets();
    Game& g = *m.game;
    // Fire until the draw gives a power that lasts (only the quake does not).
    int power = Chaos::QUAKE;
    // Starting from QUAKE makes the first pass run. The bar is refilled on each pass because a
    // firing empties it, and the ASSERT after the loop catches 30 quakes in a row. Quakes leave no
    // effect, so exactly one is in the list afterwards.
    for (int tries = 0; tries < 30 && Chaos::POWERS[size_t(power)].seconds == 0; ++tries) {
        m.model().ki[0] = Chaos::KI_MAX;
        g._chaos_power_request();
        power = m.chaos_sent("power").back()[1].get<int>();
        EXPECT_EQ(m.model().ki[0], 0);
    }
    ASSERT_NE(power, int(Chaos::QUAKE));
    const int ticks = Chaos::POWERS[size_t(power)].seconds * Chaos::TICKS_PER_SECOND;
    ASSERT_EQ(m.model().effects.size(), 1u);
    EXPECT_EQ(m.model().effects[0], (Chaos::Effect{power, 0, 0, ticks}));

    m.steps(ticks / 2);
    // A point pause holds the countdown.
    g.phase = Game::POINT_PAUSE;
    // Long enough that the 90 steps below cannot bring the pause to its end and restart the
    // countdown.
    g._pause_left = 1000.0;
    m.steps(90);
    EXPECT_EQ(m.model().effects[0].left, ticks - ticks / 2);
    g.phase = Game::SERVING;
    const size_t states = m.chaos_sent("state").size();
    // Runs the rest of the countdown but one tick. With 600 ticks that is 300 before the pause, 0
    // during it and 299 here, which leaves 1; the next step ends the effect and sends one state.
    // Writing the rest as ticks - ticks / 2 keeps the sum right for an odd number too.
    m.steps(ticks - ticks / 2 - 1);
    ASSERT_EQ(m.model().effects.size(), 1u);
    EXPECT_EQ(m.model().effects[0].left, 1);
    EXPECT_EQ(m.chaos_sent("state").size(), states) << "no state while nothing changes";
    m.steps(1);
    EXPECT_TRUE(m.model().effects.empty());
    ASSERT_EQ(m.chaos_sent("state").size(), states + 1);
    EXPECT_EQ(m.chaos_sent("state").back()[0], m.model().pack());
}

TEST(ChaosPlayFiring, ACpuFiresAFullBarAfterItsDelay) {
    ChaosMachine m;
    m.puppets();  // no brains, but players 1 to 3 stay CPU players
    Game& g = *m.game;
    // A bar filled during the point pause starts no timer until the ball is in play.
    g.phase = Game::POINT_PAUSE;
    g._pause_left = 1000.0;
    m.model().ki[0] = Chaos::KI_MAX;  // the human: never fires by itself
    m.model().ki[2] = Chaos::KI_MAX;
    m.steps(30);
    EXPECT_TRUE(m.play().cpu_use_at().empty());

    g.phase = Game::SERVING;
    m.steps(1);
    ASSERT_EQ(m.play().cpu_use_at().size(), 1u);
    // The map goes from a player to the tick at which that CPU will fire, an absolute tick and not
    // a delay. Only player 2 is in it, though the human's bar is full too.
    const int64_t at = m.play().cpu_use_at().at(2);
    EXPECT_GE(at - g.tick, ChaosPlay::CPU_USE_DELAY_MIN);
    EXPECT_LE(at - g.tick, ChaosPlay::CPU_USE_DELAY_MAX);

    // Stops one tick short. With the game at tick 40 and a firing planned for 100 this runs 59
    // steps, to 99, where nothing may have been fired; the next step reaches 100 and fires. The
    // entry is then removed, so one full bar gives one firing.
    m.steps(int(at - g.tick - 1));
    EXPECT_TRUE(m.chaos_sent("power").empty());
    m.steps(1);
    const auto powers = m.chaos_sent("power");
    ASSERT_EQ(powers.size(), 1u);
    EXPECT_EQ(powers[0][0], 2);
    EXPECT_EQ(g.tick, at);
    EXPECT_EQ(m.model().ki[2], 0);
    EXPECT_EQ(m.model().ki[0], Chaos::KI_MAX);
    EXPECT_TRUE(m.play().cpu_use_at().empty());
}

// --- powers on the bodies --------------------------------------------------------------------

TEST(ChaosPlayPowers, BodyPowersSetTheModifiersOfTheRightPlayers) {
    // The defaults are an unchanged player, so a case names only the values its powers move. reach
    // holds the two factors of reach_mul, which are not simply the size: a giant's body grows by
    // 1.45 but its reach by 1.6 and 1.45.
    struct Body {
        float size = 1.0f, speed = 1.0f, jump = 1.0f, head = 1.0f;
        bool invert = false, slip = false;
        glm::vec2 reach{1.0f, 1.0f};
    };
    struct Grant {
        int power;
        int pid;
    };
    struct Case {
        const char* name;
        std::vector<Grant> grants;
        Body caster, mate, rival;  // players 0, 1 and 2
    };
    const Body none;
    // Powers on a player's own body show up under caster, those aimed at the other team under
    // rival. Two effects on the same player multiply: a giant ant has size 1.45 x 0.55 = 0.7975
    // and a reach of 1.6 x 0.7 = 1.12 by 1.45 x 0.75 = 1.0875.
    const Case cases[] = {
        {"giant", {{Chaos::GIANT, 0}}, {.size = 1.45f, .reach = {1.6f, 1.45f}}, none, none},
        {"turbo", {{Chaos::TURBO, 0}}, {.speed = 1.85f}, none, none},
        {"magnet", {{Chaos::MAGNET, 0}}, {.reach = {1.9f, 1.25f}}, none, none},
        {"ant", {{Chaos::ANT, 0}}, none, none, {.size = 0.55f, .speed = 0.9f, .jump = 0.72f, .reach = {0.7f, 0.75f}}},
        {"dizzy", {{Chaos::DIZZY, 0}}, none, none, {.invert = true}},
        {"soap", {{Chaos::SOAP, 0}}, none, none, {.slip = true}},
        {"big head", {{Chaos::BIGHEAD, 0}}, none, none, {.head = 2.4f}},
        {"a giant ant", {{Chaos::ANT, 0}, {Chaos::GIANT, 2}}, none, none,
         {.size = 1.45f * 0.55f, .speed = 0.9f, .jump = 0.72f, .reach = {1.6f * 0.7f, 1.45f * 0.75f}}},
        {"turbo ant", {{Chaos::ANT, 0}, {Chaos::TURBO, 2}}, none, none,
         {.size = 0.55f, .speed = 0.9f * 1.85f, .jump = 0.72f, .reach = {0.7f, 0.75f}}},
        {"ball powers leave the bodies alone", {{Chaos::FIRE, 0}, {Chaos::MULTI, 1}}, none, none, none},
    };
    ChaosMachine m;
    m.puppets();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The machine is shared by all the cases, so the effects of the case before have to go
        // first. A modifier that failed to reset would show up in the next case.
        m.clear_powers();
        for (const Grant& grant : c.grants) m.grant(grant.power, grant.pid);
        const std::pair<int, const Body*> checks[] = {{0, &c.caster}, {1, &c.mate}, {2, &c.rival}};
        for (const auto& [pid, want] : checks) {
            SCOPED_TRACE("player " + std::to_string(pid));
            const Player& p = *m.body(pid);
            EXPECT_FLOAT_EQ(p.size_mul, want->size);
            EXPECT_FLOAT_EQ(p.speed_mul, want->speed);
            EXPECT_FLOAT_EQ(p.jump_mul, want->jump);
            EXPECT_FLOAT_EQ(p.head_mul, want->head);
            EXPECT_EQ(p.invert, want->invert);
            EXPECT_EQ(p.slip, want->slip);
            const glm::vec2 reach = m.play().reach_mul(&p);
            EXPECT_FLOAT_EQ(reach.x, want->reach.x);
            EXPECT_FLOAT_EQ(reach.y, want->reach.y);
        }
    }
    // Nothing stays once the effects are gone.
    m.clear_powers();
    for (Player* p : m.game->players) {
        EXPECT_EQ(p->size_mul, 1.0f);
        EXPECT_EQ(p->speed_mul, 1.0f);
        EXPECT_FALSE(p->invert);
    }
}

TEST(ChaosPlayPowers, PropsFollowTheEffectList) {
    ChaosMachine m;
    m.puppets();
    // A wall and a trampoline stand on the half of the team that cast them, soap lies on the other
    // half. So player 2's trampoline is on side 1, while soap from player 3, also on team 1, is on
    // side 0.
    m.grant(Chaos::WALL, 0);
    m.grant(Chaos::TRAMPOLINE, 2);
    m.grant(Chaos::SOAP, 3);  // soap under the blue team
    EXPECT_TRUE(m.play().has_wall(0));
    EXPECT_FALSE(m.play().has_wall(1));
    EXPECT_TRUE(m.play().has_pad(1));
    EXPECT_FALSE(m.play().has_pad(0));
    EXPECT_TRUE(m.play().has_soap(0));
    EXPECT_FALSE(m.play().has_soap(1));
    m.clear_powers();
    for (int team = 0; team < 2; ++team) {
        EXPECT_FALSE(m.play().has_wall(team));
        EXPECT_FALSE(m.play().has_pad(team));
        EXPECT_FALSE(m.play().has_soap(team));
    }
}

TEST(ChaosPlayPowers, MarkersFollowBarsAndModifiers) {
    ChaosMachine m;
    m.puppets();
    m.grant(Chaos::GIANT, 0);
    m.grant(Chaos::MAGNET, 1);
    m.grant(Chaos::DIZZY, 0);   // red team dizzy
    m.grant(Chaos::BIGHEAD, 1);
    // Written after the grants and straight into the model, with no state sent: process reads the
    // bars itself, and one call is enough to move the markers.
    m.model().ki = {100, 50, 0, 0};
    m.play().process(1.0 / 60.0);
    struct Want {
        int pid;
        float top;
        float fill;
        bool aura, magnet, stars;
    };
    // The name tag of an unchanged player is at 2.05. Giant gives 2.05 x 1.45 = 2.9725; a head of
    // 2.4 adds its extra 1.4 times 0.55, so 2.05 + 0.77 = 2.82. The ki bar is 0.28 above that. Its
    // fill is 0.66 wide at 100 ki, 0.33 at 50, and 0.001 instead of nothing at 0.
    const Want wants[] = {
        {0, 2.05f * 1.45f, 0.66f, true, false, false},
        {1, 2.05f, 0.33f, false, true, false},
        {2, 2.05f + 1.4f * 0.55f, 0.001f, false, false, true},
    };
    for (const Want& w : wants) {
        SCOPED_TRACE("player " + std::to_string(w.pid));
        ChaosMarkers* mk = m.play().markers_of(m.body(w.pid));
        ASSERT_NE(mk, nullptr);
        if (engine::Label3D* tag = m.body(w.pid)->nametag()) {
            EXPECT_NEAR(tag->position().y, w.top, 1e-4f);
        }
        EXPECT_NEAR(mk->bar()->position().y, w.top + 0.28f, 1e-4f);
        EXPECT_NEAR(mk->fill_width(), w.fill, 1e-4f);
        EXPECT_EQ(mk->aura()->visible(), w.aura);
        EXPECT_EQ(mk->magnet()->visible(), w.magnet);
        EXPECT_EQ(mk->stars()->visible(), w.stars);
    }
}

TEST(ChaosPlayPowers, QuakeSitsEveryRivalDownAndPushKeepsTheLongerStun) {
    ChaosMachine m;
    m.puppets();
    m.body(2)->stun_ticks = 200;
    m.body(3)->diving = true;
    m.body(1)->stun_ticks = 0;
    // Emitting the event skips the draw and the ki, so the test can name the quake. It replaces
    // player 2's 200 ticks instead of keeping the larger number, and it ends player 3's dive. The
    // push at the end works the other way and keeps the longer stun.
    m.play()._emit("power", Json::array({0, int(Chaos::QUAKE)}));
    EXPECT_EQ(m.body(2)->stun_ticks, ChaosPlay::QUAKE_STUN_TICKS) << "set, not raised";
    EXPECT_EQ(m.body(3)->stun_ticks, ChaosPlay::QUAKE_STUN_TICKS);
    EXPECT_FALSE(m.body(3)->diving);
    EXPECT_EQ(m.body(0)->stun_ticks, 0);
    EXPECT_EQ(m.body(1)->stun_ticks, 0);
    m.play()._ev_push(2, glm::vec3(0.0f), ChaosPlay::FIRE_STUN_TICKS);
    EXPECT_EQ(m.body(2)->stun_ticks, ChaosPlay::QUAKE_STUN_TICKS);
}

// --- powers on the ball ------------------------------------------------------------------------

TEST(ChaosPlayPowers, FireAndBananaBendTheFlightButKeepItsLanding) {
    struct Case {
        const char* name;
        std::vector<int> powers;
        bool faster;
        bool curved;
    };
    const Case cases[] = {
        {"fire", {Chaos::FIRE}, true, false},
        {"banana", {Chaos::BANANA}, false, true},
        {"fire and banana", {Chaos::FIRE, Chaos::BANANA}, true, true},
        {"ghost changes no flight", {Chaos::GHOST}, false, false},
    };
    const glm::vec3 from(-2.0f, 3.0f, 0.5f);
    const glm::vec3 vel = BallTrajectory::with_speed(from, {5.0f, R, -1.0f}, 9.0f);
    // The flight the same launch would have with no power. A power may change the ball's speed or
    // path against it, but not where the ball comes down.
    const BallTrajectory straight(from, vel);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChaosMachine m;
        m.puppets();
        for (int power : c.powers) m.grant(power, 0);
        Game& g = *m.game;
        g.phase = Game::RALLY;
        g._launch(m.body(0), Player::Anim::SPIKE, from, vel, g.tick, "", 0.0f);
        const BallTrajectory& f = *g.ball->trajectory();
        EXPECT_NEAR(glm::distance(f.landing_point(), straight.landing_point()), 0.0f, 0.02f);
        EXPECT_EQ(std::abs(f.curve), c.curved ? ChaosPlay::BANANA_ACCEL : 0.0f);
        // The expected time comes from applying _faster to the unbent launch velocity. It also
        // holds with banana on, because a sideways curve does not change how long the ball takes
        // to come down.
        const float fire_time = BallTrajectory(from, m.play()._faster(from, vel, ChaosPlay::FIRE_SPEED)).landing_time();
        EXPECT_NEAR(f.landing_time(), c.faster ? fire_time : straight.landing_time(), 1e-3f);
        if (c.faster) {
            EXPECT_LT(f.landing_time(), straight.landing_time() - 0.05f);
        }
        EXPECT_EQ(m.play().fire_team(), c.faster ? 0 : -1);
        if (c.curved) {
            // Bowed sideways at mid-flight, away from the curve's sign, against
            // the same flight without its curve.
            const float t = f.landing_time() / 2.0f;
            // With curve c the ball moves vz*t + c*t*t/2 sideways, so over a flight of T seconds
            // its average sideways speed is vz + c*T/2, which is the speed of a straight flight to
            // the same landing. At T/2 the two paths are c*T*T/8 apart, on the side opposite to
            // the sign of c; with c = 10 and T = 1 that is 1.25.
            const float unbent_vz = f.velocity.z + 0.5f * f.curve * f.landing_time();
            const float bow = f.position_at_time(t).z - (f.origin.z + unbent_vz * t);
            EXPECT_NEAR(std::abs(bow), 10.0f * f.landing_time() * f.landing_time() / 8.0f, 0.05f);
            EXPECT_LT(bow * f.curve, 0.0f);
        }
    }
}

TEST(ChaosPlayPowers, AFireTeamsOwnSidePassGlowsButIsNotFaster) {
    ChaosMachine m;
    m.puppets();
    m.grant(Chaos::FIRE, 0);
    m.play_ball(0, {-5.0f, 1.0f, 0.0f}, {-3.0f, R, 0.0f}, 5.0f);
    const BallTrajectory plain({-5.0f, 1.0f, 0.0f},
                               BallTrajectory::with_apex({-5.0f, 1.0f, 0.0f}, {-3.0f, R, 0.0f}, 5.0f));
    EXPECT_EQ(m.game->ball->trajectory()->velocity, plain.velocity);
    EXPECT_EQ(m.play().fire_team(), -1);
    // Set to zero so that the value found below can only have come from process and not be left
    // over from the launch.
    m.game->ball->fire = 0.0f;
    m.play().process(1.0 / 60.0);
    EXPECT_FLOAT_EQ(m.game->ball->fire, Feel::FIRE_TIME);
}

TEST(ChaosPlayPowers, AFireBallKnocksBackOnlyTheFirstRivalWhoTouchesIt) {
    ChaosMachine m;
    m.puppets();
    m.grant(Chaos::FIRE, 0);
    Game& g = *m.game;
    g.phase = Game::RALLY;
    const glm::vec3 from(-2.0f, 3.0f, 0.0f);
    g._launch(m.body(0), Player::Anim::SPIKE, from, BallTrajectory::with_speed(from, {5.0f, R, 0.0f}, 9.0f), g.tick,
              "", 0.0f);
    ASSERT_EQ(m.play().fire_team(), 0);
    // The first rival touch does everything at once: it returns FIRE_MISS, stuns the player, sends
    // the push and sets fire_team back to -1. With that mark gone, player 3's touch is an ordinary
    // one, returns 0 and sends nothing.
    EXPECT_FLOAT_EQ(m.play().on_touch(m.body(2)), ChaosPlay::FIRE_MISS);
    EXPECT_EQ(m.body(2)->stun_ticks, ChaosPlay::FIRE_STUN_TICKS);
    const auto pushes = m.chaos_sent("push");
    ASSERT_EQ(pushes.size(), 1u);
    glm::vec3 impulse(0.0f);
    ASSERT_TRUE(engine::WireValue::to_vec3(pushes[0][1], impulse));
    EXPECT_NEAR(impulse.x, ChaosPlay::FIRE_KNOCK * Feel::k(), 1e-3f) << "along the ball's way, +x here";
    EXPECT_NEAR(impulse.y, 3.0f, 1e-4f);
    EXPECT_EQ(m.play().fire_team(), -1);
    EXPECT_EQ(m.play().on_touch(m.body(3)), 0.0f);
    EXPECT_EQ(m.chaos_sent("push").size(), 1u);
}

TEST(ChaosPlayPowers, NetCrossingTricks) {
    struct Grant {
        int power;
        int pid;
    };
    struct Case {
        const char* name;
        std::vector<Grant> grants;
        const char* event;
        std::function<void(ChaosMachine&, const BallTrajectory&)> check;
    };
    // The ball starts in team 0's half and lands in team 1's, so it has to cross the net. z is 2
    // and not 0 so that a mirrored position can be told from an unchanged one.
    const glm::vec3 from(-4.0f, 1.0f, 2.0f);
    const glm::vec3 to(5.0f, R, 2.0f);
    const Case cases[] = {
        {"lead", {{Chaos::LEAD, 0}}, "lead",
         [](ChaosMachine&, const BallTrajectory& f) {
             EXPECT_FLOAT_EQ(f.gravity, 36.0f);
             EXPECT_GT(f.origin.x, 0.0f);
         }},
        {"teleport", {{Chaos::TELEPORT, 0}}, "teleport",
         [](ChaosMachine&, const BallTrajectory& f) {
             EXPECT_NEAR(f.origin.x, 1.2f * Court::scale().x, 1e-4f);
             EXPECT_NEAR(f.origin.z, -2.0f, 1e-4f) << "mirrored across";
             const glm::vec3 land = f.landing_point();
             EXPECT_GE(land.x, 2.0f - 0.01f);
             EXPECT_LE(land.x, Court::half_length() - 1.0f + 0.01f);
         }},
        {"teleport and lead", {{Chaos::TELEPORT, 0}, {Chaos::LEAD, 1}}, "lead",
         [](ChaosMachine& m, const BallTrajectory& f) {
             // Both tricks act on the one crossing. The wait is for lead, the later of the two,
             // whose flight starts from the teleport's exit.
             EXPECT_FLOAT_EQ(f.gravity, 36.0f);
             EXPECT_NEAR(f.origin.x, 1.2f * Court::scale().x, 1e-4f);
             EXPECT_EQ(m.chaos_sent("teleport").size(), 1u);
         }},
        {"wall", {{Chaos::WALL, 2}}, "wall_hit",
         [](ChaosMachine& m, const BallTrajectory& f) {
             // Team 1's wall sends the ball back: the new flight starts just on the thrower's side
             // of the net, no lower than 2.5, and comes down 1 to 3.5 scaled units inside that
             // half. The rules then have team 1 as the side that touched last, with no touches
             // used, and the effect is spent together with its prop.
             EXPECT_FLOAT_EQ(f.origin.x, -0.35f);
             EXPECT_GE(f.origin.y, 2.5f - 1e-4f);
             const glm::vec3 land = f.landing_point();
             EXPECT_LE(land.x, -1.0f * Court::scale().x + 0.01f);
             EXPECT_GE(land.x, -3.5f * Court::scale().x - 0.01f);
             EXPECT_FALSE(m.model().team_has(Chaos::WALL, 1)) << "one use";
             EXPECT_FALSE(m.play().has_wall(1));
             EXPECT_EQ(m.game->rules.touching_team, 1);
             EXPECT_EQ(m.game->rules.touches, 0);
         }},
        {"a teleport ball meets the wall", {{Chaos::TELEPORT, 0}, {Chaos::WALL, 3}}, "wall_hit",
         [](ChaosMachine& m, const BallTrajectory&) { EXPECT_TRUE(m.chaos_sent("teleport").empty()); }},
        {"a rival's lead leaves this ball alone", {{Chaos::LEAD, 2}}, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChaosMachine m;
        m.puppets();
        for (const Grant& grant : c.grants) m.grant(grant.power, grant.pid);
        m.play_ball(0, from, to, 5.0f);
        if (!c.event) {
            // A copy and not a reference, because the check needs the flight as it was before the
            // net even if a new one replaced it. This case has no check function, so it must leave
            // the loop before c.check is called.
            const auto first = *m.game->ball->trajectory();
            ASSERT_TRUE(m.run_until([&] { return m.game->ball->position().x > 0.5f; }, 200));
            EXPECT_EQ(m.game->ball->trajectory()->origin, first.origin);
            EXPECT_EQ(m.game->ball->trajectory()->gravity, first.gravity);
            continue;
        }
        ASSERT_TRUE(m.step_until_sent(c.event));
        c.check(m, *m.game->ball->trajectory());
        // The trick's ball does not cross again on its way down.
        const size_t launches = std::count_if(m.sent.begin(), m.sent.end(), [](const Sent& s) { return s.name == "launch"; });
        m.run_until([&] { return m.game->phase != Game::RALLY; }, 400);
        EXPECT_EQ(size_t(std::count_if(m.sent.begin(), m.sent.end(), [](const Sent& s) { return s.name == "launch"; })),
                  launches);
    }
}

TEST(ChaosPlayPowers, AGhostBallVanishesPastTheNetAndHidesTheGuides) {
    ChaosMachine m;
    m.puppets();
    m.grant(Chaos::GHOST, 0);
    m.play_ball(0, {-4.0f, 1.0f, 0.0f}, {5.0f, R, 0.0f}, 5.0f);
    // process sets the visibility from where the ball is, so it is called once before the net and
    // once after it. The new serve at the end clears the flag without waiting for another frame.
    m.play().process(1.0 / 60.0);
    EXPECT_FALSE(m.game->ball->ghost);
    ASSERT_TRUE(m.run_until([&] { return m.game->ball->position().x > 0.2f; }, 200));
    m.play().process(1.0 / 60.0);
    EXPECT_TRUE(m.game->ball->ghost);
    if (m.game->_guides) {
        EXPECT_TRUE(m.game->_guides->hidden);
    }
    m.game->_start_serve();
    EXPECT_FALSE(m.game->ball->ghost);
}

TEST(ChaosPlayPowers, TrampolineBouncesTheNextBallInsideItsHalf) {
    struct Case {
        const char* name;
        int thrower;
        glm::vec3 from, to;
        bool bounces;
    };
    const Case cases[] = {
        {"a rival's ball", 0, {-4.0f, 1.0f, 1.0f}, {4.0f, R, 1.0f}, true},
        {"the owner's own ball", 2, {5.0f, 1.0f, 0.0f}, {3.0f, R, 0.0f}, true},
        {"a ball landing out", 0, {-4.0f, 1.0f, 0.0f}, {30.0f, R, 0.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChaosMachine m;
        m.puppets();
        m.grant(Chaos::TRAMPOLINE, 2);
        m.play_ball(c.thrower, c.from, c.to, 5.0f);
        const std::array<int, 2> score = m.game->rules.score;
        // Ends at the bounce or when the ball stops flying, so one wait serves both kinds of case.
        // A landing outside the court leaves the trampoline in place and changes the score.
        ASSERT_TRUE(m.run_until([&] { return !m.game->ball->is_flying() || m.chaos_sent("bounce").size() > 0; }, 600));
        EXPECT_EQ(m.chaos_sent("bounce").size(), c.bounces ? 1u : 0u);
        EXPECT_EQ(m.model().team_has(Chaos::TRAMPOLINE, 1), !c.bounces);
        if (!c.bounces) {
            EXPECT_NE(m.game->rules.score, score);
            continue;
        }
        EXPECT_EQ(m.game->rules.score, score);
        EXPECT_EQ(m.game->phase, Game::RALLY);
        EXPECT_TRUE(m.game->ball->is_flying());
        // The bounce counts as a ball from the trampoline's team with no touches used, even when
        // that team's own pass hit it. It is aimed 3 scaled units from the net in the same half.
        EXPECT_EQ(m.game->rules.touching_team, 1);
        EXPECT_EQ(m.game->rules.touches, 0);
        EXPECT_FALSE(m.game->serve_in_flight());
        const BallTrajectory& f = *m.game->ball->trajectory();
        EXPECT_NEAR(f.landing_point().x, 3.0f * Court::scale().x, 0.02f);
    }
}

TEST(ChaosPlayPowers, MultiballDecoysFlyBesideTheRealBallAndPuff) {
    ChaosMachine m;
    m.puppets();
    m.grant(Chaos::MULTI, 1);
    m.play_ball(0, {-4.0f, 1.0f, 0.0f}, {5.0f, R, 0.0f}, 5.0f);
    ASSERT_EQ(m.play().decoys().size(), 2u);
    const glm::vec3 real = m.game->ball->trajectory()->landing_point();
    std::vector<float> sides;
    for (Ball* decoy : m.play().decoys()) {
        const glm::vec3 land = decoy->trajectory()->landing_point();
        EXPECT_GT(land.x, 0.0f) << "on the rival half";
        EXPECT_LE(land.x, Court::half_length() - 0.5f + 0.01f);
        // The offsets keep their sign: the first decoy lands on the negative z side of the real
        // ball and the second on the positive side, so the three cannot fall on one another.
        sides.push_back(land.z - real.z);
        EXPECT_EQ(decoy->trajectory()->start_tick, m.game->ball->trajectory()->start_tick);
    }
    EXPECT_LT(sides[0], 0.0f);
    EXPECT_GT(sides[1], 0.0f);
    // A pass to the own side brings none; the next player launch puffs them.
    m.game->_launch(m.body(1), Player::Anim::BUMP, {-4.0f, 1.0f, 0.0f},
                    BallTrajectory::with_apex({-4.0f, 1.0f, 0.0f}, {-2.0f, R, 0.0f}, 4.0f), m.game->tick, "", 0.0f);
    EXPECT_TRUE(m.play().decoys().empty());
    // Decoys that land puff by themselves.
    m.play_ball(0, {-4.0f, 1.0f, 0.0f}, {5.0f, R, 0.0f}, 5.0f);
    ASSERT_EQ(m.play().decoys().size(), 2u);
    for (int i = 0; i < 400 && !m.play().decoys().empty(); ++i) m.tree.frame(1.0 / 60.0);
    EXPECT_TRUE(m.play().decoys().empty());
}

// --- the events on another machine ---------------------------------------------------------------

TEST(ChaosPlayEvents, AMirrorFedTheEventStreamAgreesAfterEveryKind) {
    ChaosMachine host;
    Mirror mirror;
    host.puppets();
    mirror.m.puppets();
    for (Player* p : mirror.m.game->players) p->remote = true;
    Game& g = *host.game;
    struct Step {
        const char* name;
        const char* kind;  // the event kind this step must have sent
        bool stuns;        // compared right after the event, before any step
        std::function<void()> act;
    };
    // The steps run in order on one host and one mirror, so effects left by one are still there in
    // the next. The teleport step clears them first, and its own stay on during the wall and the
    // trampoline. stuns is set only for the push and the quake, where no step runs between the
    // event and the comparison.
    const Step steps[] = {
        {"ki from an ace", "state", false,
         [&] {
             g.phase = Game::RALLY;
             g.stats.start_rally();
             g.stats.touch(0, 0, MatchStats::SERVE);
             const glm::vec3 at(4.0f, R, 0.0f);
             g._end_rally(0, "bola no chão", &at);
             g.phase = Game::SERVING;
         }},
        {"a firing", "power", false,
         [&] {
             host.play()._give_and_send({{1, 100, "PONTO"}});
             host.play().use_power(host.body(1));
         }},
        {"powers on both sides", "state", false,
         [&] {
             host.grant(Chaos::GIANT, 0);
             host.grant(Chaos::SOAP, 2);
             host.grant(Chaos::DIZZY, 3);
             host.grant(Chaos::TRAMPOLINE, 3);
         }},
        {"a fire push", "push", true,
         [&] {
             host.grant(Chaos::FIRE, 0);
             g.phase = Game::RALLY;
             const glm::vec3 from(-2.0f, 3.0f, 0.0f);
             g._launch(host.body(0), Player::Anim::SPIKE, from,
                       BallTrajectory::with_speed(from, {5.0f, R, 0.0f}, 9.0f), g.tick, "", 0.0f);
             host.play().on_touch(host.body(2));
         }},
        {"decoys", "state", false,
         [&] {
             host.grant(Chaos::MULTI, 0);
             host.play_ball(0, {-4.0f, 1.2f, 1.3f}, {6.0f, R, -1.0f}, 5.5f);
         }},
        {"a teleport with lead", "teleport", false,
         [&] {
             host.clear_powers();
             host.grant(Chaos::TELEPORT, 0);
             host.grant(Chaos::LEAD, 1);
             host.play_ball(0, {-4.0f, 1.0f, 0.5f}, {5.0f, R, 0.5f}, 5.0f);
             host.step_until_sent("lead");
         }},
        {"a wall", "wall_hit", false,
         [&] {
             host.grant(Chaos::WALL, 2);
             host.play_ball(0, {-4.0f, 1.0f, 0.0f}, {5.0f, R, 0.0f}, 5.0f);
             host.step_until_sent("wall_hit");
         }},
        {"a trampoline", "bounce", false,
         [&] {
             host.grant(Chaos::TRAMPOLINE, 2);
             host.play_ball(0, {-4.0f, 1.0f, 1.0f}, {4.0f, R, 1.0f}, 5.0f);
             host.step_until_sent("bounce", 600);
         }},
        {"a quake", "power", true,
         [&] {
             host.play()._emit("power", Json::array({0, int(Chaos::QUAKE)}));
             host.play()._send_state(Json::array());
         }},
        {"a serve start", "state", false,
         [&] {
             g._start_serve();
             host.clear_powers();
         }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // Taken before the step, so a step that sends nothing of its kind fails instead of passing
        // a comparison in which neither side changed.
        const size_t before = host.chaos_sent(s.kind).size();
        s.act();
        EXPECT_GT(host.chaos_sent(s.kind).size(), before) << "the step sent its event";
        mirror.catch_up(host);
        expect_same_chaos(g, *mirror.m.game, s.stuns);
    }
}

// Everything a "chaos" event could change on a machine, as one value.
Json fingerprint(Game& g) {
    // The packed model alone would miss a push, which acts on a body and not on the bars or
    // effects, so the bodies and the props are added.
    Json f = Json::array({g.chaos->chaos.pack()});
    for (Player* p : g.players)
        f.push_back(Json::array({p->size_mul, p->speed_mul, p->jump_mul, p->head_mul, p->invert, p->slip,
                                 p->stun_ticks, p->velocity.x, p->velocity.y, p->velocity.z, p->diving}));
    for (int team = 0; team < 2; ++team)
        f.push_back(Json::array({g.chaos->has_wall(team), g.chaos->has_pad(team), g.chaos->has_soap(team)}));
    return f;
}

TEST(ChaosPlayEvents, MalformedEventsChangeNothing) {
    ChaosMachine host;
    Mirror mirror;
    host.puppets();
    host.model().ki = {10, 20, 30, 40};
    // The mirror gets bars, walls, soap and a giant first, because on an empty match a wrongly
    // accepted empty state would change nothing that the fingerprint could show.
    host.grant(Chaos::WALL, 0);
    host.grant(Chaos::WALL, 2);
    host.grant(Chaos::SOAP, 1);
    host.grant(Chaos::GIANT, 3);
    mirror.catch_up(host);
    Game& g = *mirror.m.game;
    const Json before = fingerprint(g);
    // Many rows keep a right shape and spoil one thing: 101 or -1 in a bar, 0 ticks left, player
    // 9, a gain of 500, a fraction for the power, or 1e40, which is too large for a float. None
    // may be applied in part, so good bars with a bad gain must leave the bars alone too.
    const char* bad[] = {
        R"("state")",
        R"([])",
        R"(["state"])",
        R"(["state", [], 1])",
        R"(["warp", [0]])",
        R"([7, [[[0,0,0,0],[]], []]])",
        R"(["state", [[[0,0,0,0],[]]]])",
        R"(["state", [[[101,0,0,0],[]], []]])",
        R"(["state", [[[-1,0,0,0],[]], []]])",
        R"(["state", [[["x",0,0,0],[]], []]])",
        R"(["state", [[[0,0,0,0,0,0,0,0,0,0,0,0,0],[]], []]])",
        R"(["state", [[[0,0,0,0],[[17,0,0,60]]], []]])",
        R"(["state", [[[0,0,0,0],[[0,0,2,60]]], []]])",
        R"(["state", [[[0,0,0,0],[[0,0,0,0]]], []]])",
        R"(["state", [[[0,0,0,0],[[0,0,0]]], []]])",
        R"(["state", [[[0,0,0,0],[]], "x"]])",
        R"(["state", [[[0,0,0,0],[]], [[0, 500, "ACE"]]]])",
        R"(["state", [[[0,0,0,0],[]], [[9, 5, ""]]]])",
        R"(["state", [[[0,0,0,0],[]], [[0, 5, 3]]]])",
        R"(["state", [[[0,0,0,0],[]], [[0, 5]]]])",
        R"(["power", [0]])",
        R"(["power", [0, 17]])",
        R"(["power", [0, -1]])",
        R"(["power", [9, 15]])",
        R"(["power", ["0", 15]])",
        R"(["power", [0, 15.5]])",
        R"(["push", [9, [1,0,0], 20]])",
        R"(["push", [2, [1,0], 20]])",
        R"(["push", [2, [1,"a",0], 20]])",
        R"(["push", [2, [1e40,0,0], 20]])",
        R"(["push", [2, [1,0,0], "20"]])",
        R"(["bounce", []])",
        R"(["bounce", [[1,2]]])",
        R"(["wall_hit", [2, [0,3,0]]])",
        R"(["wall_hit", [-1, [0,3,0]]])",
        R"(["wall_hit", [0]])",
        R"(["wall_hit", [0, "here"]])",
        R"(["teleport", [[0,0,0]]])",
        R"(["teleport", [[0,0,0], [0,0]]])",
        R"(["lead", ["x"]])",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        g.chaos->handle_event(Json::parse(text));
        EXPECT_EQ(fingerprint(g), before);
    }
    // The same shapes, well formed, do change what they should.
    const std::pair<const char*, std::function<bool()>> good[] = {
        {R"(["wall_hit", [0, [0,3,0]]])", [&] { return !g.chaos->has_wall(0) && g.chaos->has_wall(1); }},
        {R"(["push", [2, [1,0,0], 20]])", [&] { return g.players[2]->stun_ticks == 20; }},
        {R"(["state", [[[0,0,0,0],[]], [[0, 5, "DEFESA"]]]])",
         [&] { return g.chaos->chaos.effects.empty() && !g.chaos->has_wall(1); }},
    };
    // The order matters, since the mirror keeps what each event did: the first needs team 1's wall
    // still standing, and the last, a state with no effects, takes that wall away.
    for (const auto& [text, changed] : good) {
        SCOPED_TRACE(text);
        g.chaos->handle_event(Json::parse(text));
        EXPECT_TRUE(changed());
    }
}

// --- a whole match -------------------------------------------------------------------------------

TEST(ChaosPlayMatch, ASeededCpuChaosMatchPlaysToItsEnd) {
    ChaosMachine m({.team_size = 2, .match_length = Rules::SHORT, .cpu_vs_cpu = true, .seed = 4242});
    Game& g = *m.game;
    // The limit is 60 x 60 x 30 = 108000 steps, half an hour of play at 60 steps a second, so a
    // match that never ends fails with its score instead of running for ever.
    const bool over = m.run_until([&] { return g.phase == Game::MATCH_OVER; }, 60 * 60 * 30);
    ASSERT_TRUE(over) << "score " << g.rules.score[0] << "-" << g.rules.score[1] << " sets " << g.rules.sets[0]
                      << "-" << g.rules.sets[1] << " tick " << g.tick;
    EXPECT_TRUE(g.rules.match_over);
    const auto powers = m.chaos_sent("power");
    EXPECT_GE(powers.size(), 2u) << "the CPUs fill their bars and fire";
    int gained = 0;
    for (const Json& state : m.chaos_sent("state")) {
        // Each state of the match is unpacked into a fresh model, so values that pack writes but
        // unpack refuses are caught at the state that holds them.
        Chaos copy;
        EXPECT_TRUE(copy.unpack(state[0]));
        for (const Json& gain : state[1]) gained += gain[1].get<int>();
    }
    EXPECT_GT(gained, 0);
    for (const Json& fired : powers) EXPECT_TRUE(Chaos::valid_power(fired[1].get<int>()));
    for (int k : m.model().ki) {
        EXPECT_GE(k, 0);
        EXPECT_LE(k, Chaos::KI_MAX);
    }
}

}  // namespace
}  // namespace tarku
