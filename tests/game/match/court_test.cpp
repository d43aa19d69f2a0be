/*
 * Checks the static Court functions: which venue and size a setup call picks, the sign of each
 * team's half, and whether a point lies in the court. The getters read one process-wide court left
 * by the latest Court::setup, so a test has to call setup before it reads a size. The fixture puts
 * the base court back after each test, which keeps a beach or a six-a-side court from leaking into
 * the next one.
 */
#include "src/game/match/court.hpp"

#include <gtest/gtest.h>

namespace tarku {
namespace {

// The court is process-wide: every test leaves the base court behind.
class CourtTest : public ::testing::Test {
protected:
    void TearDown() override { Court::setup(1); }
};

// One setup call and the court it must leave. In the table the net reaches 0.5 m past each side
// line, and the scales are sizes relative to the base court: 10 / 9 = 1.1111 along, 3.5 / 4.5 =
// 0.7778 across.
struct SetupCase {
    int team_size;
    int asked_arena;
    int arena;
    float half_length;
    float half_width;
    float net_half_width;
    float scale_along;
    float scale_across;
};

TEST_F(CourtTest, SetupPicksTheCourtOfEachVenueAndTeamSize) {
    const SetupCase cases[] = {
        {1, Court::GYM, Court::GYM, 9.0f, 4.5f, 5.0f, 1.0f, 1.0f},
        {3, Court::GYM, Court::GYM, 9.0f, 4.5f, 5.0f, 1.0f, 1.0f},
        {4, Court::GYM, Court::GYM, 10.0f, 5.0f, 5.5f, 1.1111f, 1.1111f},
        {5, Court::GYM, Court::GYM, 10.5f, 5.25f, 5.75f, 1.1667f, 1.1667f},
        {6, Court::GYM, Court::GYM, 11.0f, 5.5f, 6.0f, 1.2222f, 1.2222f},
        {9, Court::GYM, Court::GYM, 9.0f, 4.5f, 5.0f, 1.0f, 1.0f},
        {2, Court::BEACH, Court::BEACH, 6.5f, 3.5f, 4.0f, 0.7222f, 0.7778f},
        {3, Court::BEACH, Court::BEACH, 7.5f, 3.75f, 4.25f, 0.8333f, 0.8333f},
        // The beach is refused for sizes it is not made for, and unknown arenas are the gym.
        {4, Court::BEACH, Court::GYM, 10.0f, 5.0f, 5.5f, 1.1111f, 1.1111f},
        {1, Court::BEACH, Court::GYM, 9.0f, 4.5f, 5.0f, 1.0f, 1.0f},
        {2, 7, Court::GYM, 9.0f, 4.5f, 5.0f, 1.0f, 1.0f},
    };
    for (const SetupCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "team size " << c.team_size << ", arena " << c.asked_arena);
        // No teardown runs between rows, so each setup also has to overwrite the court of the row
        // before.
        Court::setup(c.team_size, c.asked_arena);
        EXPECT_EQ(Court::arena(), c.arena);
        EXPECT_FLOAT_EQ(Court::half_length(), c.half_length);
        EXPECT_FLOAT_EQ(Court::half_width(), c.half_width);
        EXPECT_FLOAT_EQ(Court::net_half_width(), c.net_half_width);
        // The table rounds to four decimals, so 10 / 9 needs a tolerance where the exact sizes do
        // not.
        EXPECT_NEAR(Court::scale().x, c.scale_along, 1e-4f);
        EXPECT_NEAR(Court::scale().y, c.scale_across, 1e-4f);
    }
}

TEST_F(CourtTest, ALaterSetupReplacesTheWholeCourt) {
    Court::setup(2, Court::BEACH);
    // Without an arena argument setup picks the gym, even straight after a beach.
    Court::setup(6);
    EXPECT_EQ(Court::arena(), Court::GYM);
    EXPECT_FLOAT_EQ(Court::half_length(), 11.0f);
    EXPECT_FLOAT_EQ(Court::net_half_width(), 6.0f);
}

TEST_F(CourtTest, SideSignGivesTheHalfOfEachTeam) {
    EXPECT_EQ(Court::side_sign(0), -1.0f);
    EXPECT_EQ(Court::side_sign(1), 1.0f);
    EXPECT_EQ(Court::side_sign(5), 1.0f);
}

struct InsideCase {
    glm::vec3 p;
    // Added to both half sizes: with 0.22 the limits are 9.22 along x and 4.72 along z, so 9.2 is
    // inside and 9.23 is outside.
    float margin;
    bool inside;
};

TEST_F(CourtTest, IsInsideCountsLinesAndTheMarginAndIgnoresHeight) {
    Court::setup(1);
    const InsideCase cases[] = {
        {{9.2f, 0.22f, 0.0f}, 0.22f, true},    {{9.23f, 0.22f, 0.0f}, 0.22f, false},
        {{-9.23f, 0.22f, 0.0f}, 0.22f, false}, {{0.0f, 5.0f, 4.5f}, 0.0f, true},
        {{9.0f, 0.0f, -4.5f}, 0.0f, true},     {{9.01f, 0.0f, 0.0f}, 0.0f, false},
        {{0.0f, 0.0f, -4.75f}, 0.22f, false},  {{-3.0f, 100.0f, 4.7f}, 0.22f, true},
    };
    for (const InsideCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "(" << c.p.x << ", " << c.p.y << ", " << c.p.z << ") margin " << c.margin);
        EXPECT_EQ(Court::is_inside(c.p, c.margin), c.inside);
    }
}

}  // namespace
}  // namespace tarku
