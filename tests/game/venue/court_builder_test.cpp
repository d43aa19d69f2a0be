/*
 * Builds venues into a bare root node and measures what comes out: colliders, mesh parts,
 * materials, shadows, the camera and the show node. The venue is chosen through Court::setup,
 * whose result is shared static state. So setup has to run before CourtBuilder::build and before
 * any expected value is read from Court, and the fixtures or test bodies put it back with setup(1)
 * afterwards. Parts are recognised by colour, height and bounds, seldom by name, so a changed
 * colour constant or thickness can move a part out of a test's count.
 */
#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/physics/character_body_3d.hpp"
#include "engine/physics/static_box.hpp"
#include "engine/scene/camera_3d.hpp"
#include "engine/scene/world_environment.hpp"
#include "src/game/match/court.hpp"
#include "src/game/match/feel.hpp"
#include "src/game/venue/beach_fx.hpp"
#include "src/game/venue/court_builder.hpp"
#include "src/game/venue/gym_fx.hpp"
#include "tests/game/venue/venue_test_util.hpp"

namespace tarku {
namespace {

using venue_test::parts_of;
using venue_test::world_bounds;

// One parameter row: the label for the test name, then the two arguments given to Court::setup.
struct Venue {
    const char* name;
    int team_size;
    int arena;
};

constexpr Venue ALL_VENUES[] = {
    {"gym1", 1, Court::GYM},     {"gym2", 2, Court::GYM},     {"gym3", 3, Court::GYM},
    {"gym4", 4, Court::GYM},     {"gym5", 5, Court::GYM},     {"gym6", 6, Court::GYM},
    {"beach2", 2, Court::BEACH}, {"beach3", 3, Court::BEACH},
};

// GoogleTest accepts only letters, digits and underscores here and needs unique names, so a new
// row in the table must keep to that.
std::string venue_name(const ::testing::TestParamInfo<Venue>& info) {
    return info.param.name;
}

// Gives each test its own tree, built for one row of the table.
class BuiltVenue : public ::testing::TestWithParam<Venue> {
protected:
    void SetUp() override {
        // The builder takes no venue argument; it finds team size and arena through Court, so this
        // line must come first.
        Court::setup(GetParam().team_size, GetParam().arena);
        camera = CourtBuilder::build(&root);
    }
    void TearDown() override { Court::setup(1); }

    // Null when the child is missing and also when it is of another type, so one null check in the
    // caller covers both.
    engine::StaticBox* collider(const char* name) const {
        return dynamic_cast<engine::StaticBox*>(root.find_child(name, false));
    }

    engine::Node3D root{"Arena"};
    // Points into the tree held by root; the fixture does not delete it.
    engine::Camera3D* camera = nullptr;
};

TEST_P(BuiltVenue, HasItsShowAndACurrentTvCameraWithoutADisplay) {
    auto* show = dynamic_cast<ArenaFx*>(root.get_node("ArenaFx"));
    ASSERT_NE(show, nullptr);
    // No display is open in these tests. The show node must still exist, but switched off.
    EXPECT_FALSE(show->enabled());
    if (GetParam().arena == Court::BEACH) {
        EXPECT_NE(dynamic_cast<BeachFx*>(show), nullptr);
    } else {
        auto* gym = dynamic_cast<GymFx*>(show);
        ASSERT_NE(gym, nullptr);
        // The same numbers hold for all six gym rows: the hall does not grow with the team size.
        EXPECT_EQ(gym->gym_size(), glm::vec3(21.0f, 16.0f, 18.5f));
        EXPECT_EQ(gym->free_zone(), glm::vec2(4.0f, 3.0f));
        EXPECT_FLOAT_EQ(gym->end_stand_x(), 15.0f);
    }
    auto* world = dynamic_cast<engine::WorldEnvironment*>(root.find_child("WorldEnvironment", false));
    ASSERT_NE(world, nullptr);
    // The show and the world node must agree on the environment, or the show would work on another
    // one than the scene has.
    EXPECT_EQ(show->environment(), world->environment());

    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(engine::Camera3D::current_of_world(&root), camera);
    EXPECT_FLOAT_EQ(camera->fov(), 55.0f);
    EXPECT_EQ(camera->global_position(), glm::vec3(0.0f, 10.0f, 13.5f));
    // A camera looks along its negative z axis, and basis[2] is the z column, hence the minus
    // sign.
    glm::vec3 forward = -camera->global_transform().basis[2];
    glm::vec3 wanted = glm::normalize(glm::vec3(0.0f, 0.5f, 0.0f) - glm::vec3(0.0f, 10.0f, 13.5f));
    // Both vectors have length one, so the dot product is the cosine of the angle between them. A
    // tolerance of 1e-5 allows about 0.26 degrees away from the point half a metre above the
    // centre.
    EXPECT_NEAR(glm::dot(glm::normalize(forward), wanted), 1.0f, 1e-5f);
}

// Layer 1 is what the player-like body in the next test has in its mask; on another layer the
// floor and the wall would let it through.
TEST_P(BuiltVenue, FloorAndNetWallAreOnTheBodiesLayer) {
    engine::StaticBox* floor = collider("Floor");
    engine::StaticBox* wall = collider("NetWall");
    ASSERT_NE(floor, nullptr);
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(floor->collision_layer(), 1u);
    EXPECT_EQ(wall->collision_layer(), 1u);
    // The top face is at height zero, so a body standing on the floor has y = 0.
    EXPECT_FLOAT_EQ(floor->world_bounds().end().y, 0.0f);
    // The gym floor is twice the 21 by 18.5 that gym_size gives for x and z, which are therefore
    // half extents.
    glm::vec2 floor_size = GetParam().arena == Court::BEACH ? glm::vec2(160.0f) : glm::vec2(42.0f, 37.0f);
    EXPECT_EQ(glm::vec2(floor->size().x, floor->size().z), floor_size);
    engine::Aabb net = wall->world_bounds();
    // The wall is 10 cm thick and centred on x = 0, so its faces are at -0.05 and 0.05. The
    // stopping distance in the next test rests on this.
    EXPECT_NEAR(net.position.x, -0.05f, 1e-6f);
    EXPECT_NEAR(net.size.x, 0.1f, 1e-6f);
    EXPECT_NEAR(net.position.y, 0.0f, 1e-6f);
    EXPECT_NEAR(net.size.y, 4.0f, 1e-6f);
    // The wall reaches 7 cm past the net's half width at both ends.
    EXPECT_NEAR(net.size.z, 2.0f * (Court::net_half_width() + 0.07f), 1e-5f);
    EXPECT_NEAR(net.center().z, 0.0f, 1e-6f);
}

// A body shaped and layered like a player, running and diving at the net.
TEST_P(BuiltVenue, PlayerBodiesStandOnTheFloorAndStopAtTheNetWall) {
    for (float side : {-1.0f, 1.0f}) {
        auto* body = root.make_child<engine::CharacterBody3D>("Body");
        // The capsule's centre is at half its height, 1.7 / 2 = 0.85, which puts its lowest point
        // at the body's own origin.
        body->set_capsule(0.35f, 1.7f, glm::vec3(0.0f, 0.85f, 0.0f));
        body->set_collision_layer(2);
        // The mask names layer 1 while the body is on layer 2, so it meets the venue's colliders
        // but not others of its own kind.
        body->set_collision_mask(1);
        body->set_position(glm::vec3(side * 2.0f, 0.0f, 1.0f));
        // The floor state comes from a move, so one step without speed is needed before
        // is_on_floor can be asked, here and in the loop's gravity test.
        body->move_and_slide(1.0f / 60.0f);
        ASSERT_TRUE(body->is_on_floor());
        // 90 steps are 1.5 s. The 1.6 m to the wall take about 0.21 s at 7.5 m/s, so by step 30
        // the body is already pressed against it. The hop then lasts about 2 * 3.2 / 22 = 0.29 s,
        // which leaves time to land again before the checks.
        for (int i = 0; i < 90; ++i) {
            if (!body->is_on_floor()) body->velocity.y -= 22.0f / 60.0f;
            if (i == 30) body->velocity.y = 3.2f;  // a dive's hop
            // Set again at each step so that the body keeps pushing even after the wall has taken
            // its speed away.
            body->velocity.x = -side * 7.5f;
            body->move_and_slide(1.0f / 60.0f);
        }
        EXPECT_TRUE(body->is_on_floor());
        // Half the wall's thickness plus the capsule's radius: 0.05 + 0.35 = 0.4.
        EXPECT_NEAR(body->position().x, side * 0.4f, 1e-4f);
        EXPECT_NEAR(body->position().y, 0.0f, 1e-4f);
        root.remove_child(body);
    }
}

TEST_P(BuiltVenue, NothingButTheNetStandsOnTheCourtOrTheFreeZone) {
    float zone_x = Court::half_length() + CourtBuilder::FREE_ZONE_X;
    float zone_z = Court::half_width() + CourtBuilder::FREE_ZONE_Z;
    for (const auto* part : parts_of(&root)) {
        engine::Aabb b = world_bounds(*part);
        // The comparisons are strict, so a part that just touches the edge of the free zone does
        // not count as standing in it.
        bool overlaps =
            b.position.x < zone_x && b.end().x > -zone_x && b.position.z < zone_z && b.end().z > -zone_z;
        // The 5 cm let floor planes and lines through, which do lie on the court.
        bool raised = b.end().y > 0.05f;
        bool in_net_plane = b.position.x >= -0.1f && b.end().x <= 0.1f;
        // A part whose underside is 4 m up or higher hangs over the court and is allowed. A hit
        // does not end the loop, so one run lists all the offending parts.
        if (overlaps && raised && !in_net_plane && b.position.y < 4.0f)
            ADD_FAILURE() << "part at " << b.center().x << ", " << b.center().y << ", " << b.center().z;
    }
}

INSTANTIATE_TEST_SUITE_P(Venues, BuiltVenue, ::testing::ValuesIn(ALL_VENUES), venue_name);

// White boxes 8 cm wide lying across the court.
std::vector<float> cross_lines(const engine::Node& root) {
    std::vector<float> xs;
    for (const auto* part : parts_of(&root)) {
        const auto& material = part->material_override();
        engine::Aabb b = world_bounds(*part);
        // The colour must match exactly; an off-white part is not taken for a line.
        if (!material || material->albedo() != engine::Color(1.0f, 1.0f, 1.0f)) continue;
        if (std::fabs(b.center().y - CourtBuilder::LINE_Y) > 1e-5f) continue;
        // The width is measured along x. A line running the length of the court has a large x size
        // and drops out here.
        if (std::fabs(b.size.x - CourtBuilder::LINE_WIDTH) > 1e-5f) continue;
        // The length is checked but does not filter, so a line that is too short is still counted
        // and reported for what it is.
        EXPECT_NEAR(b.size.z, 2.0f * Court::half_width(), 1e-5f);
        xs.push_back(b.center().x);
    }
    // Sorted so that the caller can compare by index, whatever order the parts were built in.
    std::sort(xs.begin(), xs.end());
    return xs;
}

// The parameter is the team size. Each test calls Court::setup itself; the fixture only restores
// it.
class GymCourt : public ::testing::TestWithParam<int> {
protected:
    void TearDown() override { Court::setup(1); }
};

TEST_P(GymCourt, AttackLinesAndZoneStayThreeMetresFromTheNet) {
    Court::setup(GetParam());
    engine::Node3D root("Arena");
    CourtBuilder::build(&root);
    float hl = Court::half_length();
    std::vector<float> xs = cross_lines(root);
    // Has to be an ASSERT: the loop below uses the same index for the five wanted values.
    ASSERT_EQ(xs.size(), 5u);
    // The end lines move with the court's half length, while the attack lines stay at 3 m for all
    // team sizes.
    std::vector<float> wanted{-hl, -3.0f, 0.0f, 3.0f, hl};
    for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], wanted[i], 1e-5f);

    // The zone is a single part spanning both sides of the net, from -3 to 3, hence a count of one
    // and not two.
    int zones = 0;
    for (const auto* part : parts_of(&root)) {
        if (part->material_override()->albedo() != CourtBuilder::ATTACK_ZONE_COLOR) continue;
        engine::Aabb b = world_bounds(*part);
        EXPECT_NEAR(b.position.x, -3.0f, 1e-5f);
        EXPECT_NEAR(b.end().x, 3.0f, 1e-5f);
        EXPECT_NEAR(b.size.z, 2.0f * Court::half_width(), 1e-5f);
        ++zones;
    }
    EXPECT_EQ(zones, 1);
}

TEST_P(GymCourt, EveryPartHasAMaterialOfItsOwn) {
    Court::setup(GetParam());
    engine::Node3D root("Arena");
    CourtBuilder::build(&root);
    std::set<const engine::Material*> seen;
    int parts = 0;
    for (const auto& child : root.children()) {
        auto* part = dynamic_cast<const engine::MeshInstance3D*>(child.get());
        if (part == nullptr) continue;
        ++parts;
        // insert reports false when the pointer is already in the set, which means that two parts
        // share a material and recolouring one would recolour the other.
        EXPECT_TRUE(seen.insert(part->material_override().get()).second);
    }
    // Floor planes, lines, net, hall, light panels, team bands and stands.
    EXPECT_EQ(parts, 4 + 7 + 4 + 5 + 12 + 6 + 32 + 8);
}

TEST_P(GymCourt, OnlyWhatStandsOffTheFloorCastsAShadow) {
    Court::setup(GetParam());
    engine::Node3D root("Arena");
    CourtBuilder::build(&root);
    int casters = 0;
    for (const auto* part : parts_of(&root)) {
        engine::Aabb b = world_bounds(*part);
        // Floors and lines lie within a few centimetres of the floor: any shadow
        // they cast would fall under themselves.
        if (b.end().y < 0.05f) {
            EXPECT_FALSE(part->cast_shadow()) << "flat part at " << b.center().x;
        }
        // The bool adds 0 or 1.
        casters += part->cast_shadow();
    }
    // The posts, the net and its band, and the stands' rows.
    EXPECT_EQ(casters, 4 + 32 + 8);
}

INSTANTIATE_TEST_SUITE_P(TeamSizes, GymCourt, ::testing::Values(1, 2, 3, 4, 5, 6));

// A team size and the tape width in metres expected for it.
struct Tape {
    int team_size;
    float width;
};

class BeachTape : public ::testing::TestWithParam<Tape> {
protected:
    void TearDown() override { Court::setup(1); }
};

TEST_P(BeachTape, GrowsWithTheCourtAndHasNoCentreOrAttackLine) {
    Court::setup(GetParam().team_size, Court::BEACH);
    engine::Node3D root("Arena");
    CourtBuilder::build(&root);
    float hl = Court::half_length(), hw = Court::half_width(), t = GetParam().width;
    int across = 0, along = 0;
    for (const auto* part : parts_of(&root)) {
        const auto& material = part->material_override();
        if (material->albedo() != CourtBuilder::BEACH_LINE_COLOR) continue;
        EXPECT_EQ(material->kind(), engine::Material::Kind::UNSHADED);
        EXPECT_FALSE(part->cast_shadow());
        engine::Aabb b = world_bounds(*part);
        EXPECT_NEAR(b.center().y, 0.03f, 1e-6f);
        // The longer side tells an end line from a side line; the side lines run along x.
        if (b.size.z > b.size.x) {
            EXPECT_NEAR(std::fabs(b.center().x), hl, 1e-5f);
            EXPECT_NEAR(b.size.x, t, 1e-4f);
            // The end tapes are one tape width longer than the court is wide. They reach half a
            // width past the centre of each side tape and so fill the corners, while the side
            // tapes stop at the end tapes' centres.
            EXPECT_NEAR(b.size.z, 2.0f * hw + t, 1e-4f);
            ++across;
        } else {
            EXPECT_NEAR(std::fabs(b.center().z), hw, 1e-5f);
            EXPECT_NEAR(b.size.z, t, 1e-4f);
            EXPECT_NEAR(b.size.x, 2.0f * hl, 1e-4f);
            ++along;
        }
    }
    // Exactly two each way also proves the missing lines: a centre or attack line would be a third
    // one across.
    EXPECT_EQ(across, 2);
    EXPECT_EQ(along, 2);

    int posts = 0;
    for (const auto* part : parts_of(&root)) {
        if (part->material_override()->albedo() != CourtBuilder::BEACH_POST_COLOR) continue;
        engine::Aabb b = world_bounds(*part);
        EXPECT_NEAR(b.size.x, 2.0f * 0.06f * Feel::k(), 1e-4f);
        // The height is the same for both team sizes; only the thickness and the distance apart
        // are computed.
        EXPECT_NEAR(b.size.y, 2.35f, 1e-5f);
        EXPECT_NEAR(b.position.y, 0.0f, 1e-5f);
        EXPECT_NEAR(std::fabs(b.center().z), Court::net_half_width(), 1e-5f);
        ++posts;
    }
    EXPECT_EQ(posts, 2);
}

// Two a side expect 0.08 * 7 / 6, about 0.0933 m, and three a side 0.1 m.
INSTANTIATE_TEST_SUITE_P(TeamSizes, BeachTape,
                         ::testing::Values(Tape{2, 0.08f * 7.0f / 6.0f}, Tape{3, 0.1f}));

TEST(BeachNet, IsATexturedQuadInTheNetPlaneWithSquareMeshes) {
    Court::setup(2, Court::BEACH);
    engine::Node3D root("Arena");
    CourtBuilder::build(&root);
    auto* net = dynamic_cast<engine::MeshInstance3D*>(root.find_child("Net", false));
    ASSERT_NE(net, nullptr);
    engine::Aabb b = world_bounds(*net);
    // A flat quad has no thickness, so its bounds are zero along x.
    EXPECT_NEAR(b.size.x, 0.0f, 1e-5f);
    EXPECT_NEAR(b.size.z, 8.0f, 1e-5f);
    EXPECT_NEAR(b.end().y, 2.2f, 1e-5f);
    // With its top at 2.2 m the net's lower edge is at 1.214 m.
    EXPECT_NEAR(b.size.y, 0.986f, 1e-5f);
    const auto& material = net->material_override();
    EXPECT_EQ(material->kind(), engine::Material::Kind::UNSHADED);
    EXPECT_TRUE(material->transparent());
    // Without this the clear holes of the quad would write depth and could hide what is drawn
    // after it behind the net.
    EXPECT_FALSE(material->depth_write());
    // One quad serves both halves of the court, so its back must be drawn too.
    EXPECT_EQ(material->cull_mode(), engine::Material::CullMode::DISABLED);
    // 0.2 m cells: the texture repeats once per cell.
    EXPECT_NEAR(material->uv_scale().x, 8.0f / 0.2f, 1e-4f);
    // 0.986 / 0.2 = 4.93 cells, so one row is cut short; 8 / 0.2 gives 40 whole cells along the
    // net.
    EXPECT_NEAR(material->uv_scale().y, 0.986f / 0.2f, 1e-4f);
    const auto& texture = material->albedo_texture();
    ASSERT_NE(texture, nullptr);
    // The scaled coordinates run far past 1, and without repeat the texture would not tile.
    EXPECT_TRUE(texture->repeat());
    EXPECT_TRUE(texture->image()->has_mipmaps());
    // These four pixels pin the cords' inner edges: opaque at x = 1 and clear at x = 2, opaque at
    // y = 62 and clear at y = 61.
    EXPECT_EQ(texture->image()->get_pixel(1, 30), glm::u8vec4(0x1c, 0x1a, 0x24, 255));
    EXPECT_EQ(texture->image()->get_pixel(30, 62), glm::u8vec4(0x1c, 0x1a, 0x24, 255));
    EXPECT_EQ(texture->image()->get_pixel(2, 30).w, 0);
    EXPECT_EQ(texture->image()->get_pixel(30, 61).w, 0);
    // A plain TEST has no fixture to restore the court.
    Court::setup(1);
}

struct Scoreboard {
    int team_size;
    int arena;
    float x;
};

class ScoreboardX : public ::testing::TestWithParam<Scoreboard> {};

// scoreboard_x needs no built scene; it depends on the last Court::setup alone.
TEST_P(ScoreboardX, FollowsTheVenue) {
    Court::setup(GetParam().team_size, GetParam().arena);
    EXPECT_FLOAT_EQ(CourtBuilder::scoreboard_x(), GetParam().x);
    Court::setup(1);
}

// The beach asked for with four a side is the gym.
INSTANTIATE_TEST_SUITE_P(Venues, ScoreboardX,
                         ::testing::Values(Scoreboard{1, Court::GYM, 20.65f},
                                           Scoreboard{6, Court::GYM, 20.65f},
                                           Scoreboard{2, Court::BEACH, 19.0f},
                                           Scoreboard{3, Court::BEACH, 19.0f},
                                           Scoreboard{4, Court::BEACH, 20.65f}));

// Calls the two part helpers directly, without a venue, so Court's state plays no role.
TEST(CourtBuilderParts, FollowTheirColourShadowAndGlow) {
    engine::Node3D root("Arena");
    auto* clear = CourtBuilder::_box(&root, glm::vec3(1.0f), glm::vec3(1.0f, 2.0f, 3.0f),
                                     engine::Color(0.1f, 0.2f, 0.3f, 0.6f));
    auto* glow = CourtBuilder::_box(&root, glm::vec3(1.0f), glm::vec3(0.0f), engine::Color(1.0f, 1.0f, 1.0f),
                                    false, true);
    auto* floor = CourtBuilder::_plane(&root, glm::vec2(4.0f, 2.0f), 0.5f, engine::Color(0.2f, 0.2f, 0.2f));
    EXPECT_EQ(clear->position(), glm::vec3(1.0f, 2.0f, 3.0f));
    // The alpha of 0.6 alone makes the material transparent; no flag was passed for it.
    EXPECT_TRUE(clear->material_override()->transparent());
    EXPECT_EQ(clear->material_override()->kind(), engine::Material::Kind::STANDARD);
    EXPECT_TRUE(clear->cast_shadow());
    EXPECT_FALSE(glow->material_override()->transparent());
    // The last argument asks for glow, which gives an unshaded material. The one before it turns
    // the shadow off.
    EXPECT_EQ(glow->material_override()->kind(), engine::Material::Kind::UNSHADED);
    EXPECT_FALSE(glow->cast_shadow());
    EXPECT_FALSE(floor->cast_shadow());
    engine::Aabb b = world_bounds(*floor);
    // The plane's second size component becomes its z extent, and the separate number its height.
    EXPECT_EQ(b.size, glm::vec3(4.0f, 0.0f, 2.0f));
    EXPECT_EQ(b.center(), glm::vec3(0.0f, 0.5f, 0.0f));
}

}  // namespace
}  // namespace tarku
