/*
 * Exercises the chaos power model alone, with no scene or physics. Bars in `ki` fill up,
 * `activate` empties one and may add a timed entry to `effects`, and entries leave through `tick`
 * or `consume`. The draw reads that same list to choose a power, and `pack` and `unpack` carry
 * bars and effects as JSON. The fixture starts every model test from four empty bars, while the
 * table tests read static data only.
 */
#include "src/game/chaos/chaos.hpp"

#include <gtest/gtest.h>

#include <set>

namespace tarku {
namespace {

class ChaosModel : public ::testing::Test {
protected:
    void SetUp() override { chaos.reset(4); }
    Chaos chaos;
};

TEST_F(ChaosModel, KiStopsAtAFullBarAndReportsWhatWasAdded) {
    EXPECT_EQ(chaos.add_ki(0, 35), 35);
    EXPECT_EQ(chaos.add_ki(0, 35), 35);
    // Two gains of 35 make 70, so only 30 of the third fits below the cap of 100.
    EXPECT_EQ(chaos.add_ki(0, 35), 30);
    EXPECT_TRUE(chaos.is_full(0));
    EXPECT_EQ(chaos.add_ki(0, 5), 0);
    // Ids 4 and -1 lie just outside the four players; both must be ignored, not grow or touch the
    // bars.
    EXPECT_EQ(chaos.add_ki(4, 30), 0);
    EXPECT_EQ(chaos.add_ki(-1, 30), 0);
    EXPECT_FALSE(chaos.is_full(4));
    EXPECT_EQ(chaos.ki, (std::vector<int>{100, 0, 0, 0}));
}

TEST_F(ChaosModel, FiringEmptiesTheBarAndOnlyLastingPowersLeaveAnEffect) {
    chaos.ki = {100, 100, 0, 0};
    chaos.activate(0, 0, Chaos::QUAKE);
    EXPECT_EQ(chaos.ki[0], 0);
    EXPECT_TRUE(chaos.effects.empty());
    chaos.activate(1, 0, Chaos::GIANT);
    ASSERT_EQ(chaos.effects.size(), 1u);
    // The fields are power, caster, team and ticks left; 900 ticks are 15 s at 60 per second.
    EXPECT_EQ(chaos.effects[0], (Chaos::Effect{Chaos::GIANT, 1, 0, 900}));
    EXPECT_TRUE(chaos.team_has(Chaos::GIANT, 0));
    EXPECT_TRUE(chaos.player_has(Chaos::GIANT, 1));
    EXPECT_FALSE(chaos.player_has(Chaos::GIANT, 0));
    // Victims are asked for by team: player 1 cast for team 0, so team 1 suffers.
    EXPECT_TRUE(chaos.victim_of(Chaos::GIANT, 1));
    EXPECT_FALSE(chaos.victim_of(Chaos::GIANT, 0));
}

TEST_F(ChaosModel, EffectsRunOutInTicks) {
    struct Case { int power; int ticks; };
    for (const Case c : {Case{Chaos::FIRE, 900}, Case{Chaos::TURBO, 720}, Case{Chaos::WALL, 1500},
                         Case{Chaos::CRAZY_CAM, 420}}) {
        chaos.reset(4);
        chaos.activate(2, 1, c.power);
        // The effect must survive every tick but the last: CRAZY_CAM gives 419 false results, then
        // true on call 420, which also removes it.
        for (int t = 1; t < c.ticks; ++t) ASSERT_FALSE(chaos.tick()) << c.power << " at " << t;
        EXPECT_TRUE(chaos.tick()) << c.power;
        EXPECT_TRUE(chaos.effects.empty());
    }
}

TEST_F(ChaosModel, AClientsCountdownNeverEndsAnEffect) {
    chaos.activate(0, 0, Chaos::DIZZY);
    // 2000 calls far outlast the 8 s of DIZZY, so the mirrored countdown has to stop at 1 and
    // leave the removal to `tick`.
    for (int t = 0; t < 2000; ++t) chaos.tick_mirror();
    ASSERT_EQ(chaos.effects.size(), 1u);
    EXPECT_EQ(chaos.effects[0].left, 1);
}

TEST_F(ChaosModel, ConsumeTakesTheFirstMatchingEffectOnly) {
    chaos.activate(0, 0, Chaos::WALL);
    chaos.activate(2, 1, Chaos::WALL);
    chaos.activate(1, 0, Chaos::TRAMPOLINE);
    // The second argument is a team: the earlier WALL of team 0 is passed over and stays in the
    // list.
    EXPECT_TRUE(chaos.consume(Chaos::WALL, 1));
    EXPECT_FALSE(chaos.consume(Chaos::WALL, 1));
    EXPECT_FALSE(chaos.consume(Chaos::GIANT, 0));
    ASSERT_EQ(chaos.effects.size(), 2u);
    EXPECT_EQ(chaos.effects[0].team, 0);
    EXPECT_EQ(chaos.effects[1].power, Chaos::TRAMPOLINE);
}

TEST_F(ChaosModel, TheDrawSkipsWhatTheTeamHasRunningWhoeverCastIt) {
    chaos.activate(0, 0, Chaos::GIANT);
    chaos.activate(1, 0, Chaos::FIRE);
    chaos.activate(2, 1, Chaos::MAGNET);
    engine::Rng rng(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int power = chaos.pick(rng, 0);
        ASSERT_NE(power, Chaos::GIANT);
        ASSERT_NE(power, Chaos::FIRE);
        seen.insert(power);
    }
    EXPECT_EQ(seen.size(), size_t(Chaos::POWER_COUNT - 2));
    EXPECT_TRUE(seen.count(Chaos::MAGNET)) << "the rivals' running powers stay drawable";
}

TEST_F(ChaosModel, WithEveryPowerRunningAnyPowerMayBeDrawn) {
    // Filled by hand, because activating an instant power such as QUAKE would leave no entry.
    for (int power = 0; power < Chaos::POWER_COUNT; ++power)
        chaos.effects.push_back({power, 0, 0, 60});
    engine::Rng rng(3);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) seen.insert(chaos.pick(rng, 0));
    // Skipping the running powers would leave nothing to draw here, so the draw falls back to the
    // full set.
    EXPECT_EQ(seen.size(), size_t(Chaos::POWER_COUNT));
}

TEST_F(ChaosModel, SnapshotsRoundTrip) {
    chaos.ki = {10, 100, 0, 55};
    chaos.activate(1, 0, Chaos::BANANA);
    chaos.effects.push_back({Chaos::SOAP, 3, 1, 42});
    Chaos copy;
    ASSERT_TRUE(copy.unpack(chaos.pack()));
    EXPECT_EQ(copy.ki, chaos.ki);
    EXPECT_EQ(copy.effects, chaos.effects);
    EXPECT_EQ(chaos.pack().dump(), "[[10,0,0,55],[[3,1,0,900],[13,3,1,42]]]");
}

TEST_F(ChaosModel, AMalformedSnapshotChangesNothing) {
    chaos.ki = {1, 2, 3, 4};
    chaos.activate(0, 0, Chaos::LEAD);
    const Chaos::Json before = chaos.pack();
    // Apart from the unparsable texts, the entries break type, shape or range rules, such as a bar
    // of 101, a team 2 or an effect with 0 ticks left.
    for (const char* bad : {
             "null", "[]", "[[1,2],[]",
             "[[1,2,3],[]]x",
             "[[1,\"2\"],[]]",
             "[[1,101],[]]",
             "[[1,-1],[]]",
             "[[1,2],[[17,0,0,5]]]",
             "[[1,2],[[-1,0,0,5]]]",
             "[[1,2],[[0,0,2,5]]]",
             "[[1,2],[[0,0,0,0]]]",
             "[[1,2],[[0,0,0]]]",
             "[[1,2],[[0,0,0,5.5]]]",
             "[[1,2],{}]",
             "[[1,2,3,4,5,6,7,8,9,10,11,12,13],[]]",
         }) {
        // With exceptions turned off, broken text gives a discarded value, which `unpack` must
        // refuse too.
        const Chaos::Json value = Chaos::Json::parse(bad, nullptr, false);
        EXPECT_FALSE(chaos.unpack(value)) << bad;
        // Many cases have valid bars before a bad effect, so this fails if anything is stored
        // before the whole value is checked.
        EXPECT_EQ(chaos.pack(), before) << bad;
    }
}

TEST(ChaosTables, SecondsTexts) {
    EXPECT_EQ(Chaos::seconds_text(Chaos::TRAMPOLINE), "uma vez (espera até 25 s)");
    EXPECT_EQ(Chaos::seconds_text(Chaos::QUAKE), "na hora");
    EXPECT_EQ(Chaos::seconds_text(Chaos::DIZZY), "8 s");
    EXPECT_EQ(Chaos::seconds_text(Chaos::FIRE), "15 s");
}

TEST(ChaosTables, OnlyTheTwoTeamDefencesAreOneUse) {
    for (int power = 0; power < Chaos::POWER_COUNT; ++power) {
        const auto& info = Chaos::POWERS[size_t(power)];
        EXPECT_EQ(info.once, power == Chaos::TRAMPOLINE || power == Chaos::WALL) << info.name;
        // Being one-use and belonging to the TEAM group must agree in both directions.
        EXPECT_EQ(info.once, info.who == Chaos::TEAM) << info.name;
    }
}

}  // namespace
}  // namespace tarku
