/*
 * Builds gym and beach venues through CourtBuilder and checks the spectator seats and stand rows
 * that come out. The seat list is read from the node named ArenaFx, then compared with pinned
 * values, with the meshes built around it and with the direction of the court. Court's
 * configuration is shared by the whole program, so it is set before each build and put back with
 * setup(1) afterwards. The beach test measures the stand boxes themselves instead of the seats.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "src/game/match/court.hpp"
#include "src/game/venue/arena_fx.hpp"
#include "src/game/venue/beach_fx.hpp"
#include "src/game/venue/court_builder.hpp"
#include "tests/game/venue/venue_test_util.hpp"

namespace tarku {
namespace {

using venue_test::parts_of;
using venue_test::world_bounds;

struct SeatCase {
    const char* name;
    int team_size;
    int arena;
    size_t places;  // candidate places, one draw each
    size_t seats;   // taken, pinned: the list must not change between builds or versions
    // The two ends of the list in build order, which pin the order of the seats as well as their
    // number.
    SpectatorSeat first;
    SpectatorSeat last;
};

constexpr float PI = 3.14159265358979f;

// Sets Court up first, since the builder takes its sizes from there, and leaves the built nodes
// under root for the caller to inspect. If no ArenaFx is found the list is empty, which the pinned
// count then reports as a failure.
std::vector<SpectatorSeat> build_seats(int team_size, int arena, engine::Node3D& root) {
    Court::setup(team_size, arena);
    CourtBuilder::build(&root);
    auto* show = dynamic_cast<ArenaFx*>(root.get_node("ArenaFx"));
    return show ? show->seats() : std::vector<SpectatorSeat>{};
}

class VenueSeats : public ::testing::TestWithParam<SeatCase> {
protected:
    void SetUp() override { seats = build_seats(GetParam().team_size, GetParam().arena, root); }
    void TearDown() override { Court::setup(1); }

    // Kept as a member so the built meshes are still there when the test body looks for stand
    // rows.
    engine::Node3D root{"Arena"};
    std::vector<SpectatorSeat> seats;
};

TEST_P(VenueSeats, AreTheSameOnEveryBuildWithThePinnedCount) {
    const SeatCase& c = GetParam();
    // An assert, not an expect: front() and back() below are undefined on an empty list.
    ASSERT_EQ(seats.size(), c.seats);
    // About the share the crowd density promises of the places.
    double density = c.arena == Court::BEACH ? BeachFx::CROWD_DENSITY : CourtBuilder::CROWD_DENSITY;
    // For example 664 of 912 gym places is about 0.73, and 194 of 240 beach places about 0.81.
    EXPECT_NEAR(double(c.seats) / double(c.places), density, 0.05);
    EXPECT_NEAR(seats.front().pos.x, c.first.pos.x, 1e-4f);
    EXPECT_NEAR(seats.front().pos.y, c.first.pos.y, 1e-4f);
    EXPECT_NEAR(seats.front().pos.z, c.first.pos.z, 1e-4f);
    EXPECT_FLOAT_EQ(seats.front().yaw, c.first.yaw);
    EXPECT_NEAR(seats.back().pos.x, c.last.pos.x, 1e-4f);
    EXPECT_NEAR(seats.back().pos.y, c.last.pos.y, 1e-4f);
    EXPECT_NEAR(seats.back().pos.z, c.last.pos.z, 1e-4f);
    EXPECT_FLOAT_EQ(seats.back().yaw, c.last.yaw);

    // A second root keeps the two builds apart, so get_node cannot find the first build's show.
    // The lists are then compared whole, seat by seat.
    engine::Node3D again("Again");
    EXPECT_EQ(build_seats(c.team_size, c.arena, again), seats);
}

// A seat stands on the top face of a stand row: a part whose top is at the
// seat's height and whose footprint holds it.
TEST_P(VenueSeats, EverySeatIsOnTopOfAStandRow) {
    auto parts = parts_of(&root);
    for (const SpectatorSeat& seat : seats) {
        bool held = false;
        for (const auto* part : parts) {
            engine::Aabb b = world_bounds(*part);
            // The part must also reach down to the ground, so a raised slab with its top at the
            // right height does not count as a row.
            if (std::fabs(b.end().y - seat.pos.y) > 1e-4f || b.position.y > 1e-4f) continue;
            if (seat.pos.x < b.position.x || seat.pos.x > b.end().x) continue;
            if (seat.pos.z < b.position.z || seat.pos.z > b.end().z) continue;
            held = true;
            break;
        }
        EXPECT_TRUE(held) << "seat over nothing at " << seat.pos.x << ", " << seat.pos.y << ", "
                          << seat.pos.z;
    }
}

TEST_P(VenueSeats, EverySeatFacesTheCourtSquarely) {
    for (const SpectatorSeat& seat : seats) {
        // A spectator faces -z at yaw 0.
        glm::vec3 facing(-std::sin(seat.yaw), 0.0f, -std::cos(seat.yaw));
        // Tells the stands apart by position alone. The first gym seat has |z| 9.45 against half
        // of 13.84, so it is a side seat and must face +z; the last has 7.5 against half of 18.15,
        // so it is an end seat and must face -x.
        bool side_stand = std::fabs(seat.pos.z) > std::fabs(seat.pos.x) * 0.5f;
        glm::vec3 toward_court = side_stand ? glm::vec3(0.0f, 0.0f, -std::copysign(1.0f, seat.pos.z))
                                            : glm::vec3(-std::copysign(1.0f, seat.pos.x), 0.0f, 0.0f);
        // Both vectors have length one, so the dot product reaches 1 only when they point the same
        // way.
        EXPECT_NEAR(glm::dot(facing, toward_court), 1.0f, 1e-5f)
            << "seat at " << seat.pos.x << ", " << seat.pos.z << " yaw " << seat.yaw;
    }
}

// Gym: 2 side stands x 8 rows x 45 places + 2 end stands x 4 rows x 24 = 912
// places; the seats do not depend on the court size. Beach: 2 stands x 4 rows
// of 30 places (two a side) or 33 (three a side).
INSTANTIATE_TEST_SUITE_P(
    Venues, VenueSeats,
    ::testing::Values(
        SeatCase{"gym1",
                 1,
                 Court::GYM,
                 912,
                 664,
                 {{-13.840909f, 0.5f, -9.45f}, PI},
                 {{18.15f, 2.0f, 7.5f}, PI / 2}},
        SeatCase{"gym6",
                 6,
                 Court::GYM,
                 912,
                 664,
                 {{-13.840909f, 0.5f, -9.45f}, PI},
                 {{18.15f, 2.0f, 7.5f}, PI / 2}},
        SeatCase{
            "beach2", 2, Court::BEACH, 240, 194, {{-9.2f, 0.45f, -7.15f}, PI}, {{9.2f, 1.8f, 9.85f}, 0.0f}},
        SeatCase{
            "beach3", 3, Court::BEACH, 264, 211, {{-10.2f, 0.45f, -7.4f}, PI}, {{10.2f, 1.8f, 10.1f}, 0.0f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GymSeats, NobodySitsOverTheAisleBetweenTheTeamsStands) {
    engine::Node3D root("Arena");
    std::vector<SpectatorSeat> seats = build_seats(1, Court::GYM, root);
    int side_seats = 0;
    for (const SpectatorSeat& seat : seats) {
        // Leaves out the end stands, whose seats lie nearer the middle in z; the pinned last one
        // is at 7.5, while the side stands begin at 9.45.
        if (std::fabs(seat.pos.z) < 9.0f) continue;
        ++side_seats;
        EXPECT_GE(std::fabs(seat.pos.x), 0.25f) << "seat in the aisle at z " << seat.pos.z;
    }
    // Without this the loop could pass by having skipped every seat.
    EXPECT_GT(side_seats, 0);
    Court::setup(1);
}

TEST(BeachStands, StartPastTheSideLinesAndReachPastTheEnds) {
    for (int team_size : {2, 3}) {
        Court::setup(team_size, Court::BEACH);
        engine::Node3D root("Arena");
        CourtBuilder::build(&root);
        auto* show = dynamic_cast<BeachFx*>(root.get_node("ArenaFx"));
        ASSERT_NE(show, nullptr);
        EXPECT_FLOAT_EQ(show->stand_z(), Court::half_width() + 3.2f);
        EXPECT_FLOAT_EQ(show->stand_x(), Court::half_length() + 3.0f);
        EXPECT_FLOAT_EQ(show->shore(), -(Court::half_width() + 13.0f));
        int rows = 0;
        // Searches under the show node only, so the court's other meshes are not measured as rows.
        for (const auto* part : parts_of(show)) {
            engine::Aabb b = world_bounds(*part);
            EXPECT_NEAR(b.size.x, 2.0f * show->stand_x(), 1e-4f);
            EXPECT_NEAR(b.size.z, 0.9f, 1e-5f);
            EXPECT_NEAR(b.position.y, 0.0f, 1e-5f);
            // Half the 0.9 depth taken from the centre gives the row's inner edge, which may not
            // come closer to the court than stand_z.
            EXPECT_GE(std::fabs(b.center().z) - 0.45f, show->stand_z() - 1e-4f);
            EXPECT_FALSE(part->cast_shadow());
            ++rows;
        }
        // Two stands of four rows each.
        EXPECT_EQ(rows, 8);
    }
    Court::setup(1);
}

}  // namespace
}  // namespace tarku
