/*
 * Drives CPU brains against a headless match and checks what they decide. A test builds the
 * screen, places bodies, launches a ball by hand and calls `update`; the brain answers by writing
 * the `cpu_*` inputs of its player, which the test reads back. Team questions such as who chases
 * or blocks go to the game, which keeps its answers per tick or per flight, so tests advance
 * `game->tick` or launch again to get a new one. `build` has to run first, since `game` is null
 * until then. The last part plays a match through physics steps instead.
 */
#include "src/game/cpu/cpu_brain.hpp"

#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/scene_tree.hpp"
#include "src/ball/ball.hpp"
#include "src/ball/ball_trajectory.hpp"
#include "src/game/king/king_mode.hpp"
#include "src/game/match/court.hpp"
#include "src/game/match/game.hpp"
#include "src/game/match/rules.hpp"
#include "src/player/player.hpp"

namespace tarku {
namespace {

// One physics step; `update` takes this much off a pending reaction each time it is called.
constexpr float TICK = 1.0f / 60.0f;
constexpr float K_V = Feel::K_V;

// With the default size, bodies 0 and 1 are team 0 on the negative x side, and 2 and 3 are team 1
// on the positive side. With a team size of 1, body 1 is the lone player of team 1.
struct MatchSetup {
    int team_size = 2;
    bool cpu_vs_cpu = true;
    int difficulty = CpuBrain::MEDIUM;
    uint64_t seed = 11;
    int length = Rules::SHORT;
};

// A headless match screen. Most cases drive a brain of their own on one of
// its bodies with a hand-made flight and call `update` directly, so the
// match's own brains (which only run inside match ticks) never interfere.
class BrainTest : public ::testing::Test {
protected:
    void build(const MatchSetup& setup = {}) {
        auto screen = std::make_unique<Game>();
        screen->team_size = setup.team_size;
        screen->cpu_vs_cpu = setup.cpu_vs_cpu;
        screen->difficulty = setup.difficulty;
        screen->seed = setup.seed;
        screen->match_length = setup.length;
        screen->force_headless = true;
        // The settings are filled in before this point so that the screen enters the tree with
        // them. The tree then owns the screen, and `game` only borrows it.
        game = tree.root()->add_child(std::move(screen));
        // A few steps put every body on the floor; no CPU serves this early.
        for (int i = 0; i < 4; ++i) tree.physics_step();
        ASSERT_EQ(game->phase, Game::SERVING);
    }

    Player* body(int id) { return game->players[size_t(id)]; }

    std::unique_ptr<CpuBrain> brain_for(int id, int level, uint64_t seed) {
        // Each brain gets its own generator, so a test can repeat its draws from the same seed
        // without the match disturbing them.
        return std::make_unique<CpuBrain>(body(id), game->_homes[size_t(id)], level, engine::Rng(seed));
    }

    // A rally flight launched now by `by_team`, whose touch count it leaves at `touches`.
    void launch(int by_team, const glm::vec3& from, const glm::vec3& velocity, bool spike = false,
                int touches = 1, int toucher = -1) {
        game->phase = Game::RALLY;
        // Cleared on every launch; a test that wants a serve in the air has to set it again
        // afterwards.
        game->_serve_in_flight = false;
        game->last_touch_team = by_team;
        game->last_touch_spike = spike;
        game->rules.touching_team = by_team;
        game->rules.touches = touches;
        game->rules.last_toucher_id = toucher;
        // Stamped with the current tick, so the time left in the flight shrinks only when a test
        // moves `game->tick`.
        game->ball->launch(from, velocity, game->tick);
    }

    // A ball that drops straight down onto `spot`, passing height `h` after `lead` seconds.
    void drop(int by_team, const glm::vec3& spot, float h, float lead, int touches = 1) {
        // Starting from rest, a ball falls g·t²/2 in t seconds, so it begins that far above `h`. A
        // lead of 0.2 s puts it 0.02·g higher.
        const float fall = 0.5f * BallTrajectory::GRAVITY * lead * lead;
        launch(by_team, glm::vec3(spot.x, h + fall, spot.z), glm::vec3(0.0f), false, touches);
    }

    engine::SceneTree tree;
    Game* game = nullptr;
};

// --- dives --------------------------------------------------------------------------------

TEST(CpuBrainDive, TravelFollowsTheHopThenTheSlide) {
    struct Case {
        float t;
        float travel;
    };
    // A hop leaving the floor at speed v lands after 2v/g. Until then the dive covers 7.5 m/s, so
    // 0.2 s gives 1.5 m; the slide then adds distance until it stops, which is why 2 s and 10 s
    // give the same travel.
    const float air = 2.0f * Player::DIVE_HOP / Player::GRAVITY;
    const Case cases[] = {
        {0.0f, 0.0f}, {0.2f, 1.5f}, {air, 7.5f * air}, {0.5f, 3.2690f}, {2.0f, 3.4602f}, {10.0f, 3.4602f},
    };
    for (const Case& c : cases) EXPECT_NEAR(CpuBrain::dive_travel(c.t), c.travel, 1e-3f) << c.t;
}

TEST_F(BrainTest, DivesOnlyWhenTheLeadAndTheDistanceFit) {
    MatchSetup setup;
    setup.team_size = 1;
    build(setup);
    struct Case {
        // Seconds until the ball passes the dive contact height, and metres from the feet to the
        // point below it.
        float lead;
        float distance;
        bool dives;
    };
    // With 0.2 s left a dive fits balls 1.5 to 3.3 m away; with 0.5 s, 3.27 to 5.07 m.
    const Case cases[] = {
        {0.2f, 1.0f, false},  // reachable on foot
        {0.2f, 1.6f, true},   {0.2f, 3.2f, true}, {0.2f, 3.5f, false}, {0.49f, 4.0f, true},
        {0.5f, 2.5f, false},  {0.6f, 4.0f, false},  // too early
    };
    Player* p = body(1);
    const glm::vec3 feet(4.0f, 0.0f, 0.0f);
    for (const Case& c : cases) {
        // A seed whose first reading decides to dive.
        std::unique_ptr<CpuBrain> brain;
        // Whether to dive is drawn once per reading, so seeds are tried until one says yes. Only
        // then does the outcome depend on lead and distance alone.
        for (uint64_t seed = 1; !brain || !brain->will_dive(); ++seed) {
            brain = brain_for(1, CpuBrain::HARD, seed);
            p->set_position(feet);
            drop(1, feet + glm::vec3(c.distance, 0.0f, 0.0f), CpuBrain::DIVE_CONTACT_HEIGHT, c.lead);
            brain->update(*game);
        }
        // A teammate's touch is read after 0.05 s; the clock does not move, so the lead stays.
        for (int i = 0; i < 4; ++i) {
            p->set_position(feet);
            // Four more updates take 4/60 = 0.067 s off the reaction, enough to use up the 0.05 s.
            brain->update(*game);
        }
        ASSERT_LE(brain->reaction_left(), 0.0f);
        EXPECT_EQ(p->cpu_dive, c.dives) << c.lead << " " << c.distance;
        if (c.dives) {
            // The ball lies straight along +x from the feet, so the dive has to point at (1, 0);
            // the second component of the aim stands for world z.
            EXPECT_NEAR(p->cpu_aim.x, 1.0f, 1e-5f);
            EXPECT_NEAR(p->cpu_aim.y, 0.0f, 1e-5f);
        }
        // The body is shared by all cases, so a dive left set here would show up in the next one.
        p->cpu_dive = false;
    }
}

// --- reading a touch ----------------------------------------------------------------------

TEST_F(BrainTest, ChaserFreezesAfterASpikeThenRunsToTheShiftedSpot) {
    MatchSetup setup;
    setup.team_size = 1;
    build(setup);
    Player* p = body(1);
    for (int level = CpuBrain::EASY; level <= CpuBrain::HARD; ++level) {
        const CpuBrain::LevelInfo& info = CpuBrain::LEVELS[size_t(level)];
        // Reaction and error are random within a range, so several seeds are held against the same
        // bounds at each level.
        for (uint64_t seed = 1; seed <= 20; ++seed) {
            auto brain = brain_for(1, level, seed);
            p->set_position(game->_homes[1]);
            const glm::vec3 from(-1.0f, 3.0f, 0.0f);
            launch(0, from, BallTrajectory::with_apex(from, glm::vec3(6.0f, 0.22f, 1.0f), 5.0f), true);
            brain->update(*game);
            // The update that drew the reaction has already counted one tick off it, so one is
            // added back to get the drawn value.
            const float reaction = brain->reaction_left() + TICK;
            EXPECT_GE(reaction, info.react.min + info.react_spike - 1e-5f) << level;
            EXPECT_LE(reaction, info.react.max + info.react_spike + 1e-5f) << level;
            const float error = glm::length(brain->read_error());
            // After a spike the error has a lower bound as well as an upper one, so the chaser
            // always misreads it a little.
            EXPECT_GE(error, CpuBrain::READ_ERR_SPIKE_MIN * K_V - 1e-5f);
            EXPECT_LE(error, info.read_err_spike * K_V + 1e-5f);
            int still = 0;
            while (brain->reaction_left() > 0.0f) {
                // While the reaction lasts the stick must stay centred; the loop also counts how
                // many updates that takes.
                EXPECT_EQ(p->cpu_aim, glm::vec2(0.0f));
                brain->update(*game);
                ++still;
            }
            // The wait ends on a whole update, so it may differ from the drawn time by up to one
            // tick.
            EXPECT_NEAR(still * TICK, reaction, TICK + 1e-4f);
            glm::vec3 target = game->intercept(1).spot + brain->read_error();
            // The shifted spot may fall too close to the net. Body 1 plays on the positive side,
            // so its x is raised to the minimum distance and never lowered.
            target.x = std::max(target.x, CpuBrain::NET_KEEP_OFF);
            const glm::vec2 want = glm::normalize(glm::vec2(target.x - p->position().x, target.z - p->position().z));
            // Checked before normalising, because a zero vector has no direction to compare.
            ASSERT_GT(glm::length(p->cpu_aim), 0.0f);
            const glm::vec2 got = glm::normalize(p->cpu_aim);
            EXPECT_NEAR(got.x, want.x, 1e-4f);
            EXPECT_NEAR(got.y, want.y, 1e-4f);
            EXPECT_TRUE(p->cpu_sprint);
        }
    }
}

TEST_F(BrainTest, FlightReadingDrawsInItsOrder) {
    build();
    Player* p = body(2);
    const uint64_t seed = 99;
    auto brain = brain_for(2, CpuBrain::MEDIUM, seed);
    const CpuBrain::LevelInfo& info = CpuBrain::LEVELS[CpuBrain::MEDIUM];
    // Starts from the same seed as the brain, so drawing in the same order must give the same
    // numbers.
    engine::Rng mirror(seed);
    const glm::vec3 from(-3.0f, 1.5f, 0.0f);
    launch(0, from, BallTrajectory::with_apex(from, glm::vec3(5.0f, 0.22f, 0.0f), 5.0f));
    brain->update(*game);

    // The order of draws is fixed: reaction, error size, error angle, then spike, block, tip and
    // dive. Adding, removing or swapping one in the brain shifts the numbers after it and breaks
    // the comparisons below.
    const float reaction = float(mirror.randf_range(info.react.min, info.react.max));
    const float error = float(mirror.randf_range(0.0f, info.read_err));
    const float angle = float(mirror.randf()) * 2.0f * std::numbers::pi_v<float>;
    EXPECT_FLOAT_EQ(brain->reaction_left(), reaction - TICK);
    // The error is drawn as a length and an angle, then turned into an offset on the floor plane
    // and scaled by K_V.
    EXPECT_FLOAT_EQ(brain->read_error().x, std::cos(angle) * error * K_V);
    EXPECT_FLOAT_EQ(brain->read_error().z, std::sin(angle) * error * K_V);
    EXPECT_EQ(brain->will_spike(), float(mirror.randf()) < info.spike);
    EXPECT_EQ(brain->will_block(), float(mirror.randf()) < info.block);
    EXPECT_EQ(brain->will_tip(), float(mirror.randf()) < info.tip);
    EXPECT_EQ(brain->will_dive(), float(mirror.randf()) < info.dive);
    // The same flight is not read again; a net bounce (a new flight) is.
    const uint64_t after_reading = brain->rng().state();
    p->set_position(game->_homes[2]);
    brain->update(*game);
    // An unchanged generator state proves that the second update drew nothing.
    EXPECT_EQ(brain->rng().state(), after_reading);
    launch(0, from, BallTrajectory::with_apex(from, glm::vec3(5.0f, 0.22f, 0.0f), 5.0f));
    brain->update(*game);
    // Start, velocity and tick all equal those of the first launch, so a flight must be recognised
    // by the launch itself and not by its values.
    EXPECT_NE(brain->rng().state(), after_reading);
}

TEST_F(BrainTest, SpikeChanceFallsUnderARaisedNet) {
    build();
    struct Case {
        int level;
        bool raised;
        float rate;
        float tolerance;
    };
    // A raised net multiplies the chance of the level by 0.35: HARD falls from 1.0 to 0.35 and
    // MEDIUM from 0.75 to about 0.26. At a rate of 0.35 the spread over 400 flights is about
    // 0.024, so 0.07 allows nearly three times that. HARD under a normal net must spike every
    // time.
    const Case cases[] = {
        {CpuBrain::HARD, false, 1.0f, 0.0f},
        {CpuBrain::HARD, true, 0.35f, 0.07f},
        {CpuBrain::EASY, false, 0.35f, 0.07f},
        {CpuBrain::MEDIUM, true, 0.75f * 0.35f, 0.07f},
    };
    game->king = std::make_shared<KingMode>(KingConfig{}, 1);
    for (const Case& c : cases) {
        game->ball->net_extra = {c.raised ? 0.5f : 0.0f, 0.0f};
        auto brain = brain_for(0, c.level, 5);
        int spikes = 0;
        const int flights = 400;
        for (int i = 0; i < flights; ++i) {
            const glm::vec3 from(3.0f, 1.5f, 0.0f);
            // Every launch counts as a new flight, so one brain makes 400 separate readings from
            // one running generator.
            launch(1, from, BallTrajectory::with_apex(from, glm::vec3(-5.0f, 0.22f, 0.0f), 5.0f));
            brain->update(*game);
            spikes += brain->will_spike() ? 1 : 0;
        }
        EXPECT_NEAR(float(spikes) / flights, c.rate, c.tolerance + 1e-6f) << c.level << " " << c.raised;
    }
}

// --- walking --------------------------------------------------------------------------------

TEST_F(BrainTest, WalkSpeedByLevelAndAlongsideAHuman) {
    MatchSetup setup;
    setup.cpu_vs_cpu = false;  // player 0 is a human; player 1 is its CPU partner
    build(setup);
    const float k = Feel::k();
    // The expected sticks below have 1.5 written into them, so a change of this scale should fail
    // here first.
    ASSERT_FLOAT_EQ(k, 1.5f);
    struct Case {
        int id;
        int level;
        float offset;
        float stick;
    };
    // The stick is the wanted speed over 7: 4.6 · 1.5 / 7 is about 0.99 and 3.8 · 1.5 / 7 about
    // 0.81. The human's partner walks at one speed whatever its level, while opponents get faster
    // with theirs. At 0.25 m from home even HARD eases off to half.
    const Case cases[] = {
        {1, CpuBrain::EASY, 3.0f, 4.6f * 1.5f / 7.0f},  {1, CpuBrain::HARD, 3.0f, 4.6f * 1.5f / 7.0f},
        {2, CpuBrain::EASY, 3.0f, 3.8f * 1.5f / 7.0f},  {2, CpuBrain::MEDIUM, 3.0f, 4.3f * 1.5f / 7.0f},
        {2, CpuBrain::HARD, 3.0f, 1.0f},                {2, CpuBrain::HARD, 0.25f, 0.5f},
        {2, CpuBrain::MEDIUM, 0.05f, 0.0f},  // arrived: the stick stays centred
    };
    for (const Case& c : cases) {
        auto brain = brain_for(c.id, c.level, 3);
        // Between rallies a brain that does not serve walks home.
        body(c.id)->set_position(game->_homes[size_t(c.id)] + glm::vec3(0.0f, 0.0f, c.offset));
        brain->update(*game);
        EXPECT_NEAR(glm::length(body(c.id)->cpu_aim), c.stick, 1e-5f) << c.id << " " << c.level << " " << c.offset;
        if (c.stick > 0.0f) {
            // The body was placed on the +z side of its home, so walking back means a negative
            // second component.
            EXPECT_LT(body(c.id)->cpu_aim.y, 0.0f);
        }
    }
}

TEST_F(BrainTest, PartnerClearsToTheOtherHalfWhenTheHumanChases) {
    MatchSetup setup;
    setup.cpu_vs_cpu = false;
    build(setup);
    const float k = Feel::k();
    Player* human = body(0);
    Player* partner = body(1);
    human->set_position(glm::vec3(-4.0f, 0.0f, 1.0f));
    partner->set_position(glm::vec3(-4.5f, 0.0f, 2.0f));
    const glm::vec3 from(3.0f, 1.5f, 0.0f);
    launch(1, from, BallTrajectory::with_apex(from, glm::vec3(-4.0f, 0.22f, 1.0f), 5.0f));
    // The ball comes down at about (-4, 1), where the human already stands.
    ASSERT_EQ(game->chaser_of(0), human);
    const TeamPlan& plan = game->team_plan(0);
    EXPECT_TRUE(plan.at(0).chase);
    EXPECT_FALSE(plan.at(1).chase);
    // Human and ball are both in the +z half, so the partner is sent to the -z half although it
    // starts at z = 2. Its depth is the defending one, because team 1 touched the ball last.
    EXPECT_FLOAT_EQ(plan.at(1).target.z, -Feel::PARTNER_SIDE * k);
    EXPECT_FLOAT_EQ(plan.at(1).target.x, -Feel::SUPPORT_DEFENSE * k);
}

// --- the team queries ------------------------------------------------------------------------

TEST_F(BrainTest, OnePlanPerTeamPerTick) {
    build();
    const float k = Feel::k();
    // Not yet 0.4 m into team 0's half and landing on the other side: not team 0's ball.
    const glm::vec3 from(-0.3f, 2.5f, 0.0f);
    launch(0, from, BallTrajectory::with_apex(from, glm::vec3(5.0f, 0.22f, 2.0f), 5.0f), false, 1);
    // Taken as a copy, so that the plans fetched later can be compared with it even after a
    // rebuild.
    const TeamPlan first = game->team_plan(0);
    ASSERT_EQ(first.size(), 2u);
    // Team 0 holds the ball with one touch, but the plan of this tick is made already.
    for (const auto& [id, entry] : first) {
        EXPECT_FALSE(entry.chase);
        EXPECT_FLOAT_EQ(entry.target.x, -Feel::SUPPORT_POSSESSION * k);
    }
    // Possession changes within the same tick, yet the supports must keep the depth they had: the
    // stored plan is returned, not a new one.
    game->rules.touching_team = 1;
    const TeamPlan& again = game->team_plan(0);
    for (const auto& [id, entry] : again) EXPECT_FLOAT_EQ(entry.target.x, first.at(id).target.x);
    game->tick += 1;
    // One tick later the plan is made again and sees that team 1 has the ball, so team 0 drops to
    // its defending depth.
    for (const auto& [id, entry] : game->team_plan(0)) EXPECT_FLOAT_EQ(entry.target.x, -Feel::SUPPORT_DEFENSE * k);
    // Team 1 chases the flight that lands on its side; its other body supports.
    const TeamPlan& theirs = game->team_plan(1);
    int chasers = 0;
    for (const auto& [id, entry] : theirs) chasers += entry.chase ? 1 : 0;
    // Exactly one: two would run into each other, and none would let the ball drop.
    EXPECT_EQ(chasers, 1);
}

TEST_F(BrainTest, ChaserIsFixedForTheFlight) {
    build();
    Player* near = body(2);
    Player* far = body(3);
    near->set_position(glm::vec3(5.0f, 0.0f, 2.0f));
    far->set_position(glm::vec3(6.0f, 0.0f, -2.0f));
    const glm::vec3 from(-3.0f, 1.5f, 0.0f);
    const glm::vec3 velocity = BallTrajectory::with_apex(from, glm::vec3(5.0f, 0.22f, 2.0f), 5.0f);
    launch(0, from, velocity);
    ASSERT_EQ(game->chaser_of(1), near);
    // Puts the other body right below the meeting point, with the height masked to 0, so it would
    // now win a fresh choice.
    far->set_position(game->intercept(1).spot * glm::vec3(1.0f, 0.0f, 1.0f));
    game->tick += 5;
    // The tick has moved on and the plan is new, but the chaser belongs to the flight and must not
    // change halfway.
    EXPECT_EQ(game->chaser_of(1), near);
    EXPECT_TRUE(game->team_plan(1).at(near->player_id).chase);
    // The next flight (a net bounce counts) chooses again.
    launch(0, from, velocity);
    // The relaunch follows the same path, but the choice now finds the body standing under the
    // ball.
    EXPECT_EQ(game->chaser_of(1), far);
}

TEST_F(BrainTest, NobodyChasesOwnServeOrAfterThreeTouches) {
    build();
    const float k = Feel::k();
    struct Case {
        const char* name;
        bool serve_in_flight;
        int touching_team;
        int touches;
        bool chases;
    };
    // Team 0's ball starting deep in its own half: its own side for a while.
    const Case cases[] = {
        {"own serve", true, 0, 1, false},
        {"three touches", false, 0, 3, false},
        {"two touches", false, 0, 2, true},
    };
    for (const Case& c : cases) {
        const glm::vec3 from(-9.8f, 2.5f, 0.0f);
        launch(0, from, BallTrajectory::with_apex(from, glm::vec3(5.0f, 0.22f, 0.0f), 5.0f), false, c.touches);
        // Set after `launch`, which clears it.
        game->_serve_in_flight = c.serve_in_flight;
        game->rules.serving_team = 0;
        game->rules.touching_team = c.touching_team;
        // Plans are kept per tick, so without this step a case would be given the plan of the one
        // before.
        game->tick += 1;
        // The permission and the plan have to agree: where the team may not touch the ball, none
        // of its bodies is sent after it.
        EXPECT_EQ(game->team_may_touch(0), c.chases) << c.name;
        bool chased = false;
        for (const auto& [id, entry] : game->team_plan(0)) {
            chased = chased || entry.chase;
            // Team 0 holds the ball in every case: its supports stand close.
            if (!entry.chase) {
                EXPECT_FLOAT_EQ(std::abs(entry.target.x), Feel::SUPPORT_POSSESSION * k) << c.name;
            }
        }
        EXPECT_EQ(chased, c.chases) << c.name;
    }
}

TEST_F(BrainTest, InterceptHeightFollowsTheTouchCount) {
    build();
    const glm::vec3 from(-3.0f, 1.5f, 0.0f);
    for (int touches = 0; touches <= 3; ++touches) {
        launch(1, from, BallTrajectory::with_apex(from, glm::vec3(5.0f, 0.22f, 0.0f), 6.0f), false, touches);
        const Intercept meet = game->intercept(1);
        // The meeting height depends on how many touches the team has used; a count of 3 shares
        // the entry of 2.
        EXPECT_FLOAT_EQ(meet.h, Feel::INTERCEPT_HEIGHTS[size_t(std::min(touches, 2))] * K_V);
        // The spot lies on the flight path at that height, not on the floor where the ball would
        // land.
        EXPECT_NEAR(meet.spot.y, meet.h, 1e-3f);
        EXPECT_GT(meet.spot.x, 0.0f);
    }
    // Already below the height: the landing point, kept off the net.
    const glm::vec3 low(0.2f, 0.5f, 1.0f);
    // The ball starts at 0.5 and is falling, so it never passes the wanted height. It lands at x =
    // 0.2, which is moved out to the minimum distance from the net while z stays 1.
    launch(0, low, glm::vec3(0.0f, -1.0f, 0.0f), false, 1);
    const Intercept late = game->intercept(1);
    EXPECT_FLOAT_EQ(late.spot.x, CpuBrain::NET_KEEP_OFF);
    EXPECT_FLOAT_EQ(late.spot.z, 1.0f);
}

// --- serves ------------------------------------------------------------------------------------

TEST_F(BrainTest, ServerWaitsItsDrawnTicksThenPressesAndDrawsAgain) {
    build();
    Player* server = game->server();
    ASSERT_NE(server, nullptr);
    int low = 1000;
    int high = 0;
    // 150 seeds, so that both ends of the range of waits turn up for the last two checks.
    for (uint64_t seed = 1; seed <= 150; ++seed) {
        auto brain = std::make_unique<CpuBrain>(server, server->position(), CpuBrain::MEDIUM, engine::Rng(seed));
        const int64_t start = game->tick;
        brain->update(*game);
        // The first update picks the tick of the serve; the difference from now is the drawn wait.
        const int wait = int(brain->serve_tick() - start);
        ASSERT_GE(wait, CpuBrain::SERVE_WAIT_MIN);
        ASSERT_LE(wait, CpuBrain::SERVE_WAIT_MAX);
        low = std::min(low, wait);
        high = std::max(high, wait);
        EXPECT_FALSE(server->cpu_action);
        // Moves the clock to the last tick before the serve, where pressing would still be too
        // early.
        game->tick = brain->serve_tick() - 1;
        brain->update(*game);
        EXPECT_FALSE(server->cpu_action);
        game->tick += 1;
        brain->update(*game);
        EXPECT_TRUE(server->cpu_action);
        // After the press, -1 marks that no serve is scheduled.
        EXPECT_EQ(brain->serve_tick(), -1);
        // The brain may choose a jump serve, which starts with a toss, so aim and charge are
        // checked for standing serves only.
        if (!server->jump_serve) {
            // A standing serve aims deep into the other half.
            EXPECT_LE(server->aim_target.x * Court::side_sign(server->team), -Feel::SERVE_DEPTH_MIN * Feel::k());
            EXPECT_GE(server->cpu_charge, CpuBrain::LEVELS[CpuBrain::MEDIUM].serve.min);
            EXPECT_LE(server->cpu_charge, CpuBrain::LEVELS[CpuBrain::MEDIUM].serve.max);
        }
        server->cpu_action = false;
        // Puts the clock back so that every seed is measured from the same moment.
        game->tick = start;
    }
    EXPECT_EQ(low, CpuBrain::SERVE_WAIT_MIN);
    EXPECT_EQ(high, CpuBrain::SERVE_WAIT_MAX);
}

TEST_F(BrainTest, JumpServeTimesItsJumpOnTheToss) {
    build();
    Player* server = game->server();
    ASSERT_NE(server, nullptr);
    struct Case {
        int level;
        float toss_height;
        bool reaches_contact;
    };
    const Case cases[] = {
        {CpuBrain::HARD, 4.5f, true},
        {CpuBrain::EASY, 4.0f, true},
        {CpuBrain::MEDIUM, 0.5f, false},  // never up to the contact height: jumps at once
    };
    // A jump leaving at speed v peaks at v²/(2g).
    const float top = Player::JUMP_VELOCITY_MAX * Player::JUMP_VELOCITY_MAX / (2.0f * Player::GRAVITY);
    // Rise time to that peak, stretched by the slower pace that applies during a toss.
    const float t_up = Player::JUMP_VELOCITY_MAX / (Player::GRAVITY * Game::TOSS_SLOW);
    for (const Case& c : cases) {
        auto brain = std::make_unique<CpuBrain>(server, server->position(), c.level, engine::Rng(17));
        game->phase = Game::TOSS;
        const glm::vec3 hand = server->hand_position();
        // A launch speed of √(2gh) carries the ball h above the hand under the gravity of the
        // toss.
        game->ball->launch(hand, glm::vec3(0.0f, std::sqrt(2.0f * Game::TOSS_GRAVITY * c.toss_height), 0.0f),
                           game->tick, Game::TOSS_GRAVITY);
        brain->update(*game);
        // The ball is to be met a little above the peak of the jump. A toss that stays below that
        // height gives no positive time here.
        const float t_contact = game->ball->trajectory()->time_to_height(top + CpuBrain::TOSS_CONTACT_ABOVE);
        EXPECT_EQ(t_contact > 0.0f, c.reaches_contact);
        const float error = CpuBrain::LEVELS[size_t(c.level)].toss_error;
        // The jump has to start one rise time before contact, so that player and ball arrive
        // together; the level may be off by its own toss error.
        EXPECT_NEAR(brain->jump_time(), t_contact - t_up, error + 1e-5f);
        EXPECT_EQ(server->cpu_jump, !c.reaches_contact);
        if (!c.reaches_contact) continue;
        const int64_t start = game->tick;
        // Finds the first whole tick at or after the jump time: 0.31 s is 18.6 ticks, so the jump
        // would come on tick 19.
        int64_t jump_tick = start;
        while (float(jump_tick - start) / 60.0f < brain->jump_time()) ++jump_tick;
        game->tick = jump_tick - 1;
        brain->update(*game);
        EXPECT_FALSE(server->cpu_jump);
        game->tick = jump_tick;
        brain->update(*game);
        EXPECT_TRUE(server->cpu_jump);
        EXPECT_FLOAT_EQ(server->cpu_jump_power, 1.0f);
        // Clears the input, so that a second press for the same toss would be seen.
        server->cpu_jump = false;
        game->tick += 1;
        brain->update(*game);
        EXPECT_FALSE(server->cpu_jump) << "one jump per toss";
        game->tick = start;
    }
}

// --- touches --------------------------------------------------------------------------------------

TEST_F(BrainTest, SetAimsAtTheMateNearestTheNetWithoutExtraDraws) {
    build();
    Player* setter = body(2);
    Player* mate = body(3);
    const float k = Feel::k();
    setter->set_position(glm::vec3(4.0f, 0.0f, 1.0f));
    mate->set_position(glm::vec3(2.0f, 0.0f, -1.5f));
    const uint64_t seed = 23;
    auto brain = brain_for(2, CpuBrain::MEDIUM, seed);
    // The team's first pass comes down onto the setter, one touch made by its mate.
    const glm::vec3 ball = setter->position() + glm::vec3(0.0f, 1.5f, 0.0f);
    launch(1, ball, glm::vec3(0.0f, -0.5f, 0.0f), false, 1, mate->player_id);
    setter->last_hit_tick = -1000;
    brain->update(*game);
    // A single update both reads the flight and presses, since the ball is already on the setter.
    ASSERT_TRUE(setter->cpu_action);
    engine::Rng mirror(seed);
    for (int i = 0; i < 6; ++i) mirror.randf();  // the reading of a teammate's touch: 6 draws
    const float e = CpuBrain::LEVELS[CpuBrain::MEDIUM].pass_err * k;
    // The aim error takes two more draws, x before z; swapping them would change both targets.
    const float ex = float(mirror.randf_range(-e, e));
    const float ez = float(mirror.randf_range(-e, e));
    // Equal states show that choosing the mate cost no draw beyond the reading and the two errors.
    EXPECT_EQ(brain->rng().state(), mirror.state());
    const float lane = Court::half_width() - 0.8f * k;
    // Starts at the mate's z of -1.5, adds 0.6 of the error and keeps the result within 2.2k of
    // the middle; the lane limit is applied after that.
    const float z = std::clamp(-1.5f + ex * 0.6f, -2.2f * k, 2.2f * k);
    // The absolute value means an error can only push the set away from the net, never across it.
    EXPECT_FLOAT_EQ(setter->aim_target.x, (0.9f * k + std::abs(ez) * 0.5f));
    EXPECT_FLOAT_EQ(setter->aim_target.z, std::clamp(z, -lane, lane));
    EXPECT_FLOAT_EQ(setter->cpu_charge, CpuBrain::SET_CHARGE);
}

// --- blocks ---------------------------------------------------------------------------------------

TEST_F(BrainTest, BlocksASetNearTheNetWhenARivalTakesOff) {
    build();
    Player* blocker = body(2);
    Player* other = body(3);
    blocker->set_position(glm::vec3(1.5f, 0.0f, 0.5f));
    other->set_position(glm::vec3(6.0f, 0.0f, 0.0f));
    // Team 0's set: its second touch, landing 1.5 m from the net on its own side.
    const glm::vec3 from(-3.0f, 1.5f, 0.0f);
    const glm::vec3 velocity = BallTrajectory::with_apex(from, glm::vec3(-1.5f, 0.22f, 1.0f), 5.0f);
    std::unique_ptr<CpuBrain> brain;
    // Blocking is drawn with each reading, so seeds are tried until a brain wants to block; the
    // relaunch gives each one the same set to read.
    for (uint64_t seed = 1; !brain || !brain->will_block(); ++seed) {
        brain = brain_for(2, CpuBrain::HARD, seed);
        launch(0, from, velocity, false, 2);
        brain->update(*game);
    }
    const glm::vec3 landing = game->ball->trajectory()->landing_point();
    EXPECT_EQ(game->blocker_of(1, landing), blocker);
    // Everybody on the floor: it only walks to its spot at the net.
    EXPECT_FALSE(blocker->cpu_jump);
    // From (1.5, 0.5) the way leads to the blocking line, at the z where the set will land.
    const glm::vec2 toward = glm::normalize(glm::vec2(CpuBrain::BLOCK_X - 1.5f, landing.z - 0.5f));
    EXPECT_NEAR(glm::normalize(blocker->cpu_aim).x, toward.x, 1e-4f);
    EXPECT_NEAR(glm::normalize(blocker->cpu_aim).y, toward.y, 1e-4f);
    // A rival takes off: it jumps, with the power its last jump left (a jump serve's full one).
    body(0)->remote = true;
    // Marking the rival as remote lets the test declare it airborne without running physics.
    body(0)->remote_on_floor = false;
    blocker->cpu_jump_power = 1.0f;
    brain->update(*game);
    EXPECT_TRUE(blocker->cpu_jump);
    EXPECT_FLOAT_EQ(blocker->cpu_jump_power, 1.0f);
    // Not while the ball is still farther than 3.5 m from the net.
    blocker->cpu_jump = false;
    // At 3.6 m the ball is only just outside the limit, while the rival is still in the air, so
    // distance alone holds the jump back.
    game->ball->launch(glm::vec3(-3.6f, 2.0f, 0.0f), velocity, game->tick);
    brain->update(*game);
    EXPECT_FALSE(blocker->cpu_jump);
    body(0)->remote = false;
}

TEST_F(BrainTest, OnlyTheCpuNearestTheBlockingSpotBlocks) {
    MatchSetup setup;
    setup.cpu_vs_cpu = false;
    build(setup);
    // Player 0 is a human: never the blocker, even when nearest.
    body(0)->set_position(glm::vec3(-0.7f, 0.0f, 1.0f));
    body(1)->set_position(glm::vec3(-5.0f, 0.0f, -1.0f));
    // The human stands almost on the spot, yet the CPU several metres away is chosen.
    EXPECT_EQ(game->blocker_of(0, glm::vec3(1.5f, 0.22f, 1.0f)), body(1));
    body(2)->set_position(glm::vec3(1.0f, 0.0f, -2.0f));
    body(3)->set_position(glm::vec3(1.0f, 0.0f, 2.0f));
    // The spot follows the z of the landing: for 1.5, the body at z = 2 is 0.5 m off and the one
    // at -2 is 3.5 m off.
    EXPECT_EQ(game->blocker_of(1, glm::vec3(-1.5f, 0.22f, 1.5f)), body(3));
    EXPECT_EQ(game->blocker_of(1, glm::vec3(-1.5f, 0.22f, -1.5f)), body(2));
    // A tie goes to the first in player order.
    EXPECT_EQ(game->blocker_of(1, glm::vec3(-1.5f, 0.22f, 0.0f)), body(2));
}

// --- whole matches -----------------------------------------------------------------------------------

struct MatchResult {
    std::array<int, 2> sets{0, 0};
    std::array<int, 2> score{0, 0};
    // Counts net crossings over the whole run, while the next field keeps the best count within a
    // single rally.
    int crossings = 0;
    int longest_rally = 0;
    int64_t ticks = 0;
};

// Plays an offline CPU match headless, each team's brains at their own level.
MatchResult play(int team_size, uint64_t seed, int level0, int level1, int64_t max_ticks) {
    engine::SceneTree tree;
    auto screen = std::make_unique<Game>();
    screen->team_size = team_size;
    screen->cpu_vs_cpu = true;
    screen->seed = seed;
    screen->match_length = Rules::SHORT;
    screen->force_headless = true;
    Game* game = tree.root()->add_child(std::move(screen));
    // The brains exist only once the screen is in the tree, so the levels are set after adding it.
    for (const auto& brain : game->cpus()) brain->set_level(brain->player->team == 0 ? level0 : level1);
    MatchResult result;
    float last_x = 0.0f;
    int rally_crossings = 0;
    // The tick limit ends the run even if the match is not over by then.
    while (game->phase != Game::MATCH_OVER && result.ticks < max_ticks) {
        tree.physics_step();
        ++result.ticks;
        // Back at the serve the rally has ended, so its count starts again.
        if (game->phase == Game::SERVING) rally_crossings = 0;
        // A ball that is not flying still costs a tick, but its position is not compared.
        if (!game->ball->is_flying()) continue;
        const float x = game->ball->position().x;
        // A change of side between two flying ticks is a crossing; x = 0 counts as the negative
        // side.
        if ((x > 0.0f) != (last_x > 0.0f) && game->phase == Game::RALLY) {
            ++result.crossings;
            result.longest_rally = std::max(result.longest_rally, ++rally_crossings);
        }
        // Updated outside rallies as well, so an earlier change of side is not counted late.
        last_x = x;
    }
    // Copied out before returning, because the local tree takes the game with it.
    result.sets = game->rules.sets;
    result.score = game->rules.score;
    return result;
}

TEST(CpuBrainMatch, CpusPlayRalliesAcrossTheNet) {
    // 3000 ticks are 50 s of play, and the fixed seed repeats the same brains' draws on each run.
    const MatchResult result = play(2, 5, CpuBrain::MEDIUM, CpuBrain::MEDIUM, 3000);
    EXPECT_GE(result.crossings, 10);
    EXPECT_GE(result.longest_rally, 3);
}

}  // namespace
}  // namespace tarku
