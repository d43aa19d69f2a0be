/*
 * Checks where the team benches stand and who sits on them. Bench derives its seats from the width
 * in Court, which is shared static state, so the fixture sets it before each bench test and puts
 * it back afterwards. KingLineup needs no court: it splits a roster into players and sitters from
 * the size and the sent-off list.
 */
#include "src/game/match/bench.hpp"

#include <gtest/gtest.h>

#include "engine/scene/mesh_instance_3d.hpp"
#include "src/game/king/king_lineup.hpp"
#include "src/game/match/court.hpp"

namespace tarku {
namespace {

class BenchTest : public ::testing::Test {
protected:
    void SetUp() override { Court::setup(6); }
    // Court keeps its setup between tests, so leaving it at 6 would leak into whatever runs next.
    void TearDown() override { Court::setup(2); }
};

TEST_F(BenchTest, SeatsRunAwayFromTheNetOnTheFarSideLine) {
    const float line = -(Court::half_width() + 1.9f);
    struct Case {
        int team;
        int seat;
        float x;
    };
    const Case cases[] = {{0, 0, -1.6f}, {0, 5, -(1.6f + 0.78f * 5)}, {1, 0, 1.6f}, {1, 2, 1.6f + 0.78f * 2}};
    for (const Case& c : cases) {
        glm::vec3 seat = Bench::seat(c.team, c.seat);
        EXPECT_NEAR(seat.x, c.x, 1e-5f) << c.team << "/" << c.seat;
        EXPECT_FLOAT_EQ(seat.y, 0.0f);
        EXPECT_FLOAT_EQ(seat.z, line);
    }
}

TEST_F(BenchTest, SixSeatBenchIsFourSixLongAtThreeFiftyFive) {
    // Five gaps of 0.78 plus 0.7 for one seat make 4.6. The centre lies halfway between the first
    // and last seat, 1.6 + 2.5 * 0.78 = 3.55.
    EXPECT_NEAR(Bench::length(6), 4.6f, 1e-5f);
    EXPECT_NEAR(Bench::centre(0, 6).x, -3.55f, 1e-5f);
    EXPECT_NEAR(Bench::centre(1, 6).x, 3.55f, 1e-5f);
    EXPECT_NEAR(Bench::centre(1, 6).z, -(Court::half_width() + 1.9f) - 0.08f, 1e-5f);
    EXPECT_NEAR(Bench::length(1), 0.7f, 1e-5f);
}

TEST_F(BenchTest, BuildsPlankBackrestAndTwoLegsPerTeam) {
    engine::Node root("Venue");
    const std::array<engine::Color, 2> colors{engine::Color::from_rgb24(0x3373e6),
                                              engine::Color::from_rgb24(0xe8432e)};
    Bench::build(&root, 6, colors);
    ASSERT_EQ(root.child_count(), 8);
    std::vector<engine::MeshInstance3D*> parts;
    for (int i = 0; i < root.child_count(); ++i)
        parts.push_back(dynamic_cast<engine::MeshInstance3D*>(root.child(i)));
    // A child of another type becomes null in the cast, so this must stop the test before the
    // parts are used.
    for (auto* part : parts) ASSERT_NE(part, nullptr);
    // Team 0: plank, backrest, legs; the backrest stands on the far side from the court.
    EXPECT_NEAR(parts[0]->position().y, 0.14f, 1e-5f);
    EXPECT_NEAR(parts[1]->position().z, Bench::centre(0, 6).z - 0.21f, 1e-5f);
    // Legs stand 0.08 in from each end of the plank, whose half length is 2.3, so at -5.77 and
    // -1.33.
    EXPECT_NEAR(parts[2]->position().x, -3.55f - (2.3f - 0.08f), 1e-4f);
    EXPECT_NEAR(parts[3]->position().x, -3.55f + (2.3f - 0.08f), 1e-4f);
    EXPECT_NEAR(parts[3]->position().y, 0.085f, 1e-5f);
    EXPECT_GT(parts[4]->position().x, 0.0f);
}

TEST(KingLineupTest, FirstPlayersPlayAndTheRestSitOnTheirOwnSeats) {
    const std::vector<int> roster{0, 1, 2, 3, 4, 5};
    std::vector<KingLineup::Place> places = KingLineup::plan(roster, 2, {});
    ASSERT_EQ(places.size(), 6u);
    for (const auto& place : places) {
        EXPECT_EQ(place.on_court, place.seat < 2) << place.pid;
        EXPECT_EQ(place.seat, place.pid);
    }
    EXPECT_EQ(places[1].slot, 1);
    EXPECT_EQ(places[2].slot, -1);
}

TEST(KingLineupTest, SentOffPlayerLeavesHisTeamOneShort) {
    const std::vector<int> roster{6, 7, 8, 9, 10, 11};
    // Player 6 still counts among the first four, so 10 does not move up. Seats stay tied to the
    // roster place, while slots close the gap: 7 gets slot 0 and 9 gets slot 2.
    EXPECT_EQ(KingLineup::on_court(roster, 4, {6}), (std::vector<int>{7, 8, 9}));
    std::vector<KingLineup::Place> places = KingLineup::plan(roster, 4, {6});
    EXPECT_FALSE(places[0].on_court);
    EXPECT_EQ(places[0].seat, 0);
    EXPECT_EQ(places[1].slot, 0);
    EXPECT_EQ(places[3].slot, 2);
    EXPECT_FALSE(places[4].on_court);
    // A size past the roster plays everyone there is.
    EXPECT_EQ(KingLineup::on_court({0, 1}, 4, {}).size(), 2u);
}

TEST(KingLineupTest, ArrivalIsMeasuredOnTheFloor) {
    const glm::vec3 home{2.0f, 0.0f, 1.0f};
    // Height is ignored, so 5.0 up does not matter. The floor distance is about 0.36, inside the
    // limit; 0.4 is already outside.
    EXPECT_TRUE(KingLineup::arrived({2.3f, 5.0f, 1.2f}, home));
    EXPECT_FALSE(KingLineup::arrived({2.4f, 0.0f, 1.0f}, home));
    EXPECT_FALSE(KingLineup::arrived({2.0f, 0.0f, 1.41f}, home));
}

}  // namespace
}  // namespace tarku
