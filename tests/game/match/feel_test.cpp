/*
 * Checks the timing grades, the court-dependent constants and the unscaled frame time of Feel. k
 * and toon_albedo take no arguments and read the court last set up, so Court::setup has to come
 * first and the fixture restores the base court afterwards.
 */
#include "src/game/match/feel.hpp"

#include <climits>

#include <gtest/gtest.h>

#include "src/game/match/court.hpp"

namespace tarku {
namespace {

class FeelTest : public ::testing::Test {
protected:
    void TearDown() override { Court::setup(1); }
};

TEST_F(FeelTest, TimingGradeIsSymmetricAroundTheContact) {
    const struct {
        int offset;
        Feel::Timing grade;
    } cases[] = {
        {0, Feel::PERFECT}, {-3, Feel::PERFECT}, {3, Feel::PERFECT},   {4, Feel::GOOD},
        {-4, Feel::GOOD},   {7, Feel::GOOD},     {-7, Feel::GOOD},     {8, Feel::OFF},
        {-8, Feel::OFF},    {999, Feel::OFF},    {INT_MIN, Feel::OFF}, {INT_MAX, Feel::OFF},
    };
    // Up to 3 either way is PERFECT, 4 to 7 is GOOD, 8 and beyond is OFF. INT_MIN has no positive
    // counterpart in int, so grading must not depend on negating it.
    for (const auto& c : cases) EXPECT_EQ(Feel::timing_grade(c.offset), c.grade) << "offset " << c.offset;
}

TEST_F(FeelTest, KFollowsTheWidthOfTheCourtInPlay) {
    const struct {
        int team_size;
        int arena;
        float k;
    } cases[] = {
        {1, Court::GYM, 1.5f},      {4, Court::GYM, 1.6667f}, {6, Court::GYM, 1.8333f},
        {2, Court::BEACH, 1.1667f}, {3, Court::BEACH, 1.25f},
    };
    for (const auto& c : cases) {
        Court::setup(c.team_size, c.arena);
        // k is 1.5 times the scale across the court. The beach for two tells width from length:
        // 1.5 * 0.7778 = 1.1667, while its length would give 1.0833.
        EXPECT_NEAR(Feel::k(), c.k, 1e-4f) << "team size " << c.team_size;
    }
}

TEST_F(FeelTest, RawDeltaUndoesTheTimeScale) {
    EXPECT_FLOAT_EQ(Feel::raw_delta(0.0166f, 1.0), 0.0166f);
    EXPECT_NEAR(Feel::raw_delta(0.0166f, 0.06), 0.2767f, 1e-4f);
    // A zero scale counts as 0.0001 instead of dividing by zero: 0.0166 / 0.0001 = 166.
    EXPECT_FLOAT_EQ(Feel::raw_delta(0.0166f, 0.0), 166.0f);
}

TEST_F(FeelTest, ToonAlbedoFollowsTheLastCourtSetup) {
    Court::setup(2, Court::BEACH);
    EXPECT_FLOAT_EQ(Feel::toon_albedo(), 1.0f);
    Court::setup(2, Court::GYM);
    EXPECT_FLOAT_EQ(Feel::toon_albedo(), 0.62f);
    Court::setup(4, Court::BEACH);  // refused: the gym
    EXPECT_FLOAT_EQ(Feel::toon_albedo(), 0.62f);
}

}  // namespace
}  // namespace tarku
