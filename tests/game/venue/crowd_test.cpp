// The instanced crowd: what its build draws (pinned for seed 11, so a change
// of draw order shows), which layers each venue gets, and the motion of the
// vertex program checked through its processor-side mirror.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/rng.hpp"
#include "engine/render/shader_library.hpp"
#include "engine/resource/multi_mesh.hpp"
#include "engine/scene/camera_3d.hpp"
#include "src/game/match/court.hpp"
#include "src/game/venue/arena_fx.hpp"
#include "src/game/venue/court_builder.hpp"
#include "src/game/venue/crowd.hpp"

namespace tarku {
namespace {

// Builds the whole venue to get the seats its show was given, so the crowd is tested on the real
// stands. The list is a copy and outlives the tree.
std::vector<SpectatorSeat> venue_seats(int team_size, int arena) {
    Court::setup(team_size, arena);
    engine::Node3D root("Arena");
    CourtBuilder::build(&root);
    auto* show = dynamic_cast<ArenaFx*>(root.get_node("ArenaFx"));
    // Without a show the list is empty; the pinned seat count then fails, not this helper.
    std::vector<SpectatorSeat> seats = show ? show->seats() : std::vector<SpectatorSeat>{};
    Court::setup(1);
    return seats;
}

// FNV-1a over the bytes of every instance of every layer, in layer order and
// seat order, whichever block an instance is drawn in.
uint64_t fingerprint(const Crowd& crowd) {
    uint64_t h = 1469598103934665603ULL;
    auto mix = [&](const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        // Each byte is mixed into the running value and then multiplied, so the same instances in
        // another order give another result. The unsigned product wraps, as the hash needs.
        for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ULL;
    };
    for (const std::string& name : crowd.layer_names()) {
        for (const Crowd::Instance& instance : crowd.layer_instances(name)) {
            // Rounded, so the pin does not hang on the last bit of a sine.
            const engine::Transform3D& x = instance.xform;
            const engine::Color& c = instance.color;
            const glm::vec4& d = instance.custom;
            // Position, the x and z entries of the first basis column, which carry a turn about y
            // and the scale, the colour without alpha, and the custom data.
            float values[] = {x.origin.x, x.origin.y, x.origin.z, x.basis[0][0], x.basis[0][2], c.r,
                              c.g,        c.b,        d.x,        d.y,           d.z,           d.w};
            for (float v : values) {
                // Steps of 1/10000: 0.5 and 0.50000006 both become 5000 and hash alike.
                auto q = int32_t(std::lround(v * 10000.0f));
                mix(&q, sizeof q);
            }
        }
    }
    return h;
}

// A crowd together with the number its generator would give next.
struct Built {
    Crowd crowd;
    uint32_t next_draw = 0;
};

void build_into(Built& b, const std::vector<SpectatorSeat>& seats, bool beach) {
    // A new generator for each build, so each starts from the same state and no test depends on
    // what another drew.
    engine::Rng rng(ArenaFx::CROWD_SEED);
    b.crowd.build(seats, ArenaFx::TEAM_COLORS, rng, beach);
    // Shows how far the build moved the generator on. An extra draw whose value is thrown away
    // leaves the instances alone but changes this number.
    b.next_draw = rng.next_u32();
}

// Recorded results of the two builds. A deliberate change to the seats, the draws or the looks
// needs new values here, and a seat change in a stand reaches the hashes as well.
constexpr size_t PINNED_GYM_SEATS = 664;
constexpr uint64_t PINNED_GYM = 14659538485294395384ULL;
constexpr uint32_t PINNED_GYM_NEXT = 3497008243U;
constexpr uint64_t PINNED_BEACH = 11186825708183071113ULL;
constexpr uint32_t PINNED_BEACH_NEXT = 563970352U;

// Holds the seats of a six-a-side gym and a two-a-side beach, built once for the suite. The tests
// share the lists and must not change them.
class CrowdBuild : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        gym = new std::vector<SpectatorSeat>(venue_seats(6, Court::GYM));
        beach = new std::vector<SpectatorSeat>(venue_seats(2, Court::BEACH));
    }
    static void TearDownTestSuite() {
        delete gym;
        delete beach;
    }
    static inline std::vector<SpectatorSeat>* gym = nullptr;
    static inline std::vector<SpectatorSeat>* beach = nullptr;
};

TEST_F(CrowdBuild, GymHasItsTwelveLayersInOrderAndTwentyOneDrawsABlock) {
    Built b;
    build_into(b, *gym, false);
    const std::vector<std::string> expected{"legs",     "torso",  "head",      "face",
                                            "hair_cap", "afro",   "team_cap",  "arms",
                                            "sleeves",  "sticks", "flag_pole", "flag_cloth"};
    EXPECT_EQ(b.crowd.layer_names(), expected);
    // The two side stands halved at the net and the two end stands.
    ASSERT_EQ(b.crowd.block_count(), 6);
    // 126 draws. The twelve layers need 21 draws a block, so some layers are drawn in more than
    // one piece, and there is one material for each of those 21.
    EXPECT_EQ(b.crowd.draw_count(), 21 * 6);
    EXPECT_EQ(b.crowd.materials().size(), 21u);
    // Everybody has legs, so this layer's size is the number of spectators; later tests count on
    // that too.
    EXPECT_EQ(b.crowd.layer_instances("legs").size(), gym->size());
    for (const auto* layer : b.crowd.layers()) EXPECT_FALSE(layer->cast_shadow());
}

TEST_F(CrowdBuild, BeachAddsStrawHatsAndSunglassesForTwentyFourDrawsABlock) {
    Built b;
    build_into(b, *beach, true);
    const std::vector<std::string> expected{"legs",    "torso",     "head",       "face",      "hair_cap",
                                            "afro",    "straw_hat", "sunglasses", "team_cap",  "arms",
                                            "sleeves", "sticks",    "flag_pole",  "flag_cloth"};
    EXPECT_EQ(b.crowd.layer_names(), expected);
    ASSERT_EQ(b.crowd.block_count(), 4);
    // 96 draws, three more a block than in the gym. The two extra layers stand between afro and
    // team_cap, not at the end.
    EXPECT_EQ(b.crowd.draw_count(), 24 * 4);
    EXPECT_EQ(b.crowd.materials().size(), 24u);
}

TEST_F(CrowdBuild, EveryMaterialRunsTheProgramOfItsOwnPart) {
    Built b;
    // The beach has all of the gym's layers and two more, so one build covers both venues.
    build_into(b, *beach, true);
    for (const auto& material : b.crowd.materials()) {
        SCOPED_TRACE(material->program());
        // The material's part number and the program it names are set separately; this loop checks
        // that they fit together.
        const int part = std::get<int>(*material->parameter("part"));
        engine::ShaderLibrary::Features features;
        features.custom = material->program();
        const auto sources = engine::ShaderLibrary::get().sources(features);
        ASSERT_EQ(sources.error, "");
        // The line break ends the search text, so that part 1 does not match the line for part 10
        // or 12.
        EXPECT_NE(sources.vertex.find("#define CROWD_PART " + std::to_string(part) + "\n"),
                  std::string::npos);
    }
}

TEST_F(CrowdBuild, DrawSequenceForSeedElevenIsPinned) {
    // Any change of the order or number of draws changes these; every
    // machine must build the same crowd without sending it.
    Built g;
    build_into(g, *gym, false);
    Built s;
    build_into(s, *beach, true);
    EXPECT_EQ(gym->size(), PINNED_GYM_SEATS);
    EXPECT_EQ(fingerprint(g.crowd), PINNED_GYM);
    // The hash covers what was drawn and this number how much was drawn; a change can disturb one
    // without the other.
    EXPECT_EQ(g.next_draw, PINNED_GYM_NEXT);
    EXPECT_EQ(fingerprint(s.crowd), PINNED_BEACH);
    EXPECT_EQ(s.next_draw, PINNED_BEACH_NEXT);
}

// Compares two fresh builds with each other, so it still tells something when the pinned values
// are out of date.
TEST_F(CrowdBuild, SameInputsGiveTheSameCrowd) {
    Built a, b;
    build_into(a, *gym, false);
    build_into(b, *gym, false);
    EXPECT_EQ(fingerprint(a.crowd), fingerprint(b.crowd));
}

TEST_F(CrowdBuild, BlocksHoldOneStandPieceEachAndEverySpectatorOnce) {
    for (bool beach : {false, true}) {
        SCOPED_TRACE(beach ? "beach" : "gym");
        // The loop variable hides the fixture's member of the same name, hence the qualified name.
        const std::vector<SpectatorSeat>& seats = beach ? *CrowdBuild::beach : *gym;
        Built b;
        build_into(b, seats, beach);
        for (const auto* node : b.crowd.layers()) {
            // The layer nodes hang under one node per block, so the same layer name occurs once
            // under each block that has it.
            auto* block = dynamic_cast<const engine::Node3D*>(node->parent());
            ASSERT_NE(block, nullptr);
            // The index is read from the node's name, "Block3" giving 3, so the names and the
            // order used by block_bounds must stay in step.
            int index = std::stoi(block->name().substr(std::strlen("Block")));
            const engine::Aabb& box = b.crowd.block_bounds(index);
            const auto& mm = *node->multimesh();
            bool first_yaw = true;
            float yaw = 0.0f;
            for (int i = 0; i < mm.instance_count(); ++i) {
                glm::vec3 p = mm.instance_transform(i).origin;
                EXPECT_TRUE(box.contains(p)) << node->name() << " in block " << index;
                // One stand: every seat of a block faces the same way, and a
                // side stand's half stays on its side of the net.
                float facing =
                    std::atan2(mm.instance_transform(i).basis[2].x, mm.instance_transform(i).basis[2].z);
                // The first instance gives the direction that the rest of this node's instances
                // are measured against.
                if (first_yaw) yaw = facing, first_yaw = false;
                // remainder folds the difference into half a turn either way: 3.1 and -3.1 are
                // 0.08 apart, not 6.2. The limit of 0.45 rad, about 26 degrees, leaves room for
                // small turns but not for a stand at a right angle.
                EXPECT_LT(std::abs(std::remainder(facing - yaw, 2.0f * 3.14159265f)), 0.45f);
            }
        }
        // Summed over all blocks: a spectator left out or put in two blocks would change the
        // total.
        int in_legs = 0;
        for (const auto* node : b.crowd.layers())
            if (node->name() == "legs") in_legs += node->multimesh()->instance_count();
        EXPECT_EQ(in_legs, int(seats.size()));
        EXPECT_EQ(b.crowd.layer_instances("legs").size(), seats.size());
    }
}

TEST_F(CrowdBuild, FarBlocksSwitchToTheCoarserCutOfTheSameShapes) {
    Built b;
    build_into(b, *gym, false);
    // Built at near detail; a camera far above the hall sees every block from afar.
    for (int i = 0; i < b.crowd.block_count(); ++i) EXPECT_EQ(b.crowd.block_detail(i), Crowd::NEAR);
    // Taken before the first choose_detail call, while all blocks still have their near meshes.
    const int64_t near = b.crowd.triangle_count();
    b.crowd.choose_detail(glm::vec3(0.0f, 200.0f, 0.0f));
    for (int i = 0; i < b.crowd.block_count(); ++i) EXPECT_EQ(b.crowd.block_detail(i), Crowd::FAR);
    const int64_t far = b.crowd.triangle_count();
    // The saving must be real: less than half the triangles.
    EXPECT_LT(far, near / 2);
    // Same instances, same draws; each shape keeps its size.
    EXPECT_EQ(b.crowd.draw_count(), 21 * 6);
    // A change of detail swaps meshes and leaves the instances untouched, so the pinned hash still
    // holds.
    EXPECT_EQ(fingerprint(b.crowd), PINNED_GYM);

    // Standing in front of one block brings that block, and only the blocks
    // within reach, back to near detail.
    const engine::Aabb& first = b.crowd.block_bounds(0);
    // One box height above the centre is half a height above the top of block 0, close enough for
    // near detail.
    glm::vec3 viewer = first.center() + glm::vec3(0.0f, first.size.y, 0.0f);
    b.crowd.choose_detail(viewer);
    EXPECT_EQ(b.crowd.block_detail(0), Crowd::NEAR);
    int far_blocks = 0;
    for (int i = 0; i < b.crowd.block_count(); ++i) far_blocks += b.crowd.block_detail(i) == Crowd::FAR;
    EXPECT_GT(far_blocks, 0);
    EXPECT_GT(b.crowd.triangle_count(), far);
    // With near and far blocks mixed, the count lies strictly between the two extremes.
    EXPECT_LT(b.crowd.triangle_count(), near);
}

// Here process picks the detail, not a direct call to choose_detail. The crowd therefore has to
// share a world with a camera.
TEST(CrowdEdges, EachFramePicksTheDetailForTheCurrentCamera) {
    engine::Node3D world("World");
    auto* crowd = world.make_child<Crowd>();
    engine::Rng rng(ArenaFx::CROWD_SEED);
    // One seat on each side of x = 0.
    crowd->build({{{-3.0f, 1.0f, 10.0f}, 0.0f}, {{3.0f, 1.0f, 10.0f}, 0.0f}}, ArenaFx::TEAM_COLORS, rng);
    auto* camera = world.make_child<engine::Camera3D>("Camera");
    // The viewer is the world's current camera, so it must be made current before the first
    // process call.
    camera->make_current();
    // The heads are 6.8, 12.4 and 40 m away; the detail follows the camera both ways.
    const std::pair<glm::vec3, Crowd::Detail> shots[] = {{{0.0f, 3.0f, 16.0f}, Crowd::NEAR},
                                                         {{0.0f, 10.0f, -30.0f}, Crowd::FAR},
                                                         {{0.0f, 3.0f, 22.0f}, Crowd::MID},
                                                         {{0.0f, 3.0f, 16.0f}, Crowd::NEAR}};
    // The last shot repeats the first position, which shows that a block comes back to near detail
    // after having been coarser.
    for (const auto& [position, detail] : shots) {
        camera->set_position(position);
        crowd->process(1.0 / 60.0);
        for (int i = 0; i < crowd->block_count(); ++i) EXPECT_EQ(crowd->block_detail(i), detail);
    }
}

TEST(CrowdMeshes, CoarserCutsKeepEachLayersShapeWithinAFewCentimetres) {
    for (bool beach : {false, true}) {
        SCOPED_TRACE(beach ? "beach" : "gym");
        // A row of seats facing -z wide enough for every layer; both of its
        // blocks meet at x = 0.
        std::vector<SpectatorSeat> seats;
        // x runs from -15 to 14.5 in half-metre steps, so both teams' halves have 30 seats.
        for (int i = 0; i < 60; ++i) seats.push_back({{-15.0f + 0.5f * float(i), 1.0f, 10.0f}, 0.0f});
        engine::Rng rng(ArenaFx::CROWD_SEED);
        Crowd crowd;
        crowd.build(seats, ArenaFx::TEAM_COLORS, rng, beach);
        // Built at NEAR; then the nearest heads 12 m away, then far above the hall.
        std::vector<std::array<std::shared_ptr<engine::Mesh>, 3>> meshes(crowd.layers().size());
        // The detail expected from each viewer; it also serves as the index under which the meshes
        // are stored.
        const std::pair<Crowd::Detail, glm::vec3> viewers[] = {{Crowd::MID, glm::vec3(0.0f, 2.0f, 22.0f)},
                                                               {Crowd::FAR, glm::vec3(0.0f, 200.0f, 0.0f)}};
        // Must run before the loop below, because choose_detail replaces the meshes on the nodes.
        // The shared pointers keep the earlier cuts alive for the comparison.
        for (size_t i = 0; i < meshes.size(); ++i)
            meshes[i][Crowd::NEAR] = crowd.layers()[i]->multimesh()->mesh();
        for (const auto& [detail, viewer] : viewers) {
            crowd.choose_detail(viewer);
            for (int b = 0; b < crowd.block_count(); ++b) EXPECT_EQ(crowd.block_detail(b), detail);
            for (size_t i = 0; i < meshes.size(); ++i)
                meshes[i][detail] = crowd.layers()[i]->multimesh()->mesh();
        }
        for (size_t i = 0; i < meshes.size(); ++i) {
            SCOPED_TRACE(crowd.layers()[i]->name());
            // Taking the array apart by position relies on NEAR, MID and FAR being 0, 1 and 2.
            const auto& [near, mid, far] = meshes[i];
            // Each cut no finer than the one before (the flag's cloth is the
            // same strip at every detail).
            EXPECT_LE(mid->surface(0)->triangle_count(), near->surface(0)->triangle_count());
            EXPECT_LE(far->surface(0)->triangle_count(), mid->surface(0)->triangle_count());
            // The coarse cuts lie inside the fine one: their corners sit on
            // the same round shapes, their faces a little inside.
            const engine::Aabb n = near->aabb();
            for (const auto& coarse : {mid, far}) {
                const engine::Aabb c = coarse->aabb();
                // Both ends are compared on each axis, so a cut that keeps its size but shifts by
                // more than 3 cm fails too.
                for (int axis = 0; axis < 3; ++axis) {
                    EXPECT_NEAR(n.position[axis], c.position[axis], 0.03f);
                    EXPECT_NEAR(n.end()[axis], c.end()[axis], 0.03f);
                }
                // The cuts share one material, so what process writes into it holds at any detail.
                EXPECT_EQ(coarse->surface_material(0), near->surface_material(0));
            }
        }
        // The whole crowd gets cheaper at each step.
        EXPECT_LT(meshes.front()[Crowd::MID]->surface(0)->triangle_count(),
                  meshes.front()[Crowd::NEAR]->surface(0)->triangle_count());
    }
}

TEST_F(CrowdBuild, ShareOfLooksFollowsTheirChances) {
    Built b;
    build_into(b, *beach, true);
    const auto legs = b.crowd.layer_instances("legs");
    const auto torso = b.crowd.layer_instances("torso");
    // The two layers list their spectators in seat order, and the loop reads both with one index.
    ASSERT_EQ(legs.size(), torso.size());
    int team_shirts = 0, sticks = 0, flags = 0;
    for (size_t i = 0; i < torso.size(); ++i) {
        int team = int(torso[i].custom.y);
        if (torso[i].color == ArenaFx::TEAM_COLORS[size_t(team)]) ++team_shirts;
        // custom.w packs two values: the whole part is the mode, the fraction the energy. A mode
        // of 2 with energy 0.5 is stored as 2.5. The 0.001 keeps a value a hair below a whole
        // number out of the mode below.
        int mode = int(std::floor(torso[i].custom.w + 0.001f));
        sticks += mode == Crowd::STICKS;
        flags += mode == Crowd::FLAG;
        // Team by the side of the net, the ola angle in laps, the energy in [0.3, 0.95).
        glm::vec4 d = legs[i].custom;
        // The spectator's team follows from the sign of x; a seat at exactly x = 0 belongs to team
        // 1.
        EXPECT_EQ(d.y, legs[i].xform.origin.x < 0.0f ? 0.0f : 1.0f);
        EXPECT_GE(d.z, 0.0f);
        EXPECT_LT(d.z, 1.0f);
        float energy = d.w - std::floor(d.w + 0.001f);
        // A little below 0.3, because adding the mode and taking it off again costs some
        // precision.
        EXPECT_GE(energy, 0.29f);
        EXPECT_LT(energy, 0.95f);
    }
    double n = double(torso.size());
    // The seed is fixed, so these shares do not vary between runs. The margins allow for the
    // limited number of beach seats.
    EXPECT_NEAR(team_shirts / n, 0.45, 0.08);
    EXPECT_NEAR(sticks / n, 0.2, 0.07);
    EXPECT_NEAR(flags / n, 0.08, 0.05);
    // One instance for each holder, so the layer sizes must equal the modes counted on the torsos.
    EXPECT_EQ(int(b.crowd.layer_instances("sticks").size()), sticks);
    EXPECT_EQ(int(b.crowd.layer_instances("flag_cloth").size()), flags);
}

TEST(CrowdEdges, NoSeatsBuildNoLayersAndPlainCrowdsHaveNoProps) {
    Crowd empty;
    engine::Rng rng(ArenaFx::CROWD_SEED);
    // An empty seat list is valid input and leaves a crowd without layers or blocks.
    empty.build({}, ArenaFx::TEAM_COLORS, rng);
    EXPECT_TRUE(empty.layers().empty());
    EXPECT_EQ(empty.block_count(), 0);
    EXPECT_EQ(empty.draw_count(), 0);

    // Find one seat whose spectator draws no sticks and no flag.
    for (int attempt = 0; attempt < 20; ++attempt) {
        // A new crowd for each attempt, so no layer is left over from the seed before.
        Crowd one;
        engine::Rng r{static_cast<uint64_t>(attempt)};
        one.build({{{1.0f, 1.0f, 10.0f}, 0.0f}}, ArenaFx::TEAM_COLORS, r);
        // With chances near 20% for sticks and 8% for a flag, about 72% of the seeds give a plain
        // spectator, so the search normally ends early.
        if (one.has_layer("sticks") || one.has_layer("flag_pole")) continue;
        EXPECT_FALSE(one.has_layer("flag_cloth"));
        EXPECT_TRUE(one.has_layer("arms"));
        // The first plain spectator settles the test; the failure below is reached only when all
        // 20 seeds gave a prop.
        return;
    }
    FAIL() << "no plain spectator in 20 seeds";
}

// The crowd stands alone here, with no world and no camera, and process must still run its clock
// and feed its materials.
TEST(CrowdEdges, ProcessAdvancesTheClockAndFeedsEveryMaterial) {
    Crowd crowd;
    engine::Rng rng(ArenaFx::CROWD_SEED);
    crowd.build({{{-3.0f, 1.0f, 10.0f}, 0.0f}, {{3.0f, 1.0f, 10.0f}, 0.0f}}, ArenaFx::TEAM_COLORS, rng);
    crowd.cheer = glm::vec2(1.0f, 0.0f);
    crowd.ola_amp = 0.5f;
    // 0.25 and 0.5 are exact in binary, so the clock can be compared without rounding error.
    crowd.process(0.25);
    crowd.process(0.25);
    EXPECT_DOUBLE_EQ(crowd.time, 0.5);
    for (const auto& m : crowd.materials()) {
        ASSERT_NE(m->parameter("t"), nullptr);
        // The clock is kept as a double but reaches the materials as a float.
        EXPECT_FLOAT_EQ(std::get<float>(*m->parameter("t")), 0.5f);
        EXPECT_EQ(std::get<glm::vec2>(*m->parameter("cheer")), glm::vec2(1.0f, 0.0f));
        EXPECT_FLOAT_EQ(std::get<float>(*m->parameter("ola_amp")), 0.5f);
    }
}

TEST(CrowdMeshes, MergePlacesPiecesOneAfterAnother) {
    engine::Mesh::Surface tri;
    tri.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    tri.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    tri.indices = {0, 1, 2};
    // The first piece uses the defaults; the second has an offset, a scale and a colour of its
    // own.
    engine::Mesh::Surface merged =
        Crowd::_merge({Crowd::Piece{tri}, Crowd::Piece{tri, glm::vec3(5, 0, 0), glm::vec3(2, 1, 1),
                                                       std::nullopt, engine::Color(1, 0, 0)}});
    EXPECT_EQ(engine::Mesh::validate(merged), "");
    ASSERT_EQ(merged.indices.size(), 6u);
    EXPECT_EQ(merged.indices[3], 3u);  // the second piece's vertices follow the first's
    // Vertex 4 is the second piece's (1, 0, 0). It is scaled first and moved afterwards: 1 * 2 + 5
    // = 7. The other order would give 12.
    EXPECT_EQ(merged.positions[4], glm::vec3(7, 0, 0));
    EXPECT_EQ(merged.colors[4], glm::vec4(1, 0, 0, 1));
    // A piece without a colour comes out white, so it leaves a colour multiplied onto it
    // unchanged.
    EXPECT_EQ(merged.colors[0], glm::vec4(1));
    // The triangle has no texture coordinates, yet the merged surface needs one for each vertex,
    // so merge must fill them in.
    EXPECT_EQ(merged.uvs.size(), merged.positions.size());
    EXPECT_NEAR(glm::length(merged.normals[4]), 1.0f, 1e-5f);
    // The face: two eyes, two cheeks and a mouth, all in front of the head.
    engine::Mesh::Surface face = Crowd::_face_mesh();
    // Spectators look along -z, so in front of the head means a negative z.
    for (const glm::vec3& p : face.positions) EXPECT_LT(p.z, -0.2f);
    // Nothing of it faces into the head, at any detail.
    for (Crowd::Detail detail : {Crowd::NEAR, Crowd::MID, Crowd::FAR}) {
        engine::Mesh::Surface cut = Crowd::_face_mesh(detail);
        EXPECT_EQ(engine::Mesh::validate(cut), "");
        int inward = 0;
        for (size_t t = 0; t + 2 < cut.indices.size(); t += 3) {
            // A triangle counts as inward only when all three corner normals point back; one on a
            // rim with mixed normals passes.
            bool all_inward = true;
            for (size_t k = 0; k < 3; ++k)
                all_inward = all_inward && cut.normals[cut.indices[t + k]].z > 0.01f;
            inward += all_inward;
        }
        EXPECT_EQ(inward, 0) << "detail " << int(detail);
    }
    engine::Mesh::Surface cloth = Crowd::_cloth_mesh(glm::vec3(0.24f, -0.52f, 0.0f), glm::vec2(0.8f, 0.5f));
    // 36 indices make 12 triangles.
    EXPECT_EQ(cloth.indices.size(), 36u);
    for (size_t i = 0; i < cloth.positions.size(); ++i) {
        // The first argument is the corner at uv (0, 0) and the second the size. The cloth hangs
        // down from there, so uv (1, 1) is at x = 1.04, y = -1.02.
        EXPECT_NEAR(cloth.positions[i].x, 0.24f + 0.8f * cloth.uvs[i].x, 1e-5f);
        EXPECT_NEAR(cloth.positions[i].y, -0.52f - 0.5f * cloth.uvs[i].y, 1e-5f);
    }
}

// ---- motion of the vertex program --------------------------------------------

// A spectator facing -z at the origin, with the given team, mode and energy.
glm::vec4 custom(int team, int mode, float energy = 0.5f, float angle = 0.25f, float phase = 0.3f) {
    // The layout that animate reads: phase, team, ola angle in laps, then mode plus energy. The
    // energy must stay below 1, or it would run over into the next mode.
    return glm::vec4(phase, float(team), angle, float(mode) + energy);
}

const engine::Transform3D AT_ORIGIN;
const glm::vec3 RIGHT_HAND(0.24f, 0.28f, 0.0f);
const glm::vec3 FOOT(0.09f, 0.0f, 0.0f);
// The foremost point of the head at rest.
const glm::vec3 NOSE(0.0f, Crowd::HEAD_Y, -Crowd::HEAD_R);

// The change of heading about the vertical axis against the resting point. Zero is straight ahead
// along -z, and height plays no part. The difference is not wrapped, which is enough for the small
// turns measured here.
float turn_of(const glm::vec3& v, const glm::vec3& rest) {
    return std::atan2(-v.x, -v.z) - std::atan2(-rest.x, -rest.z);
}

TEST(CrowdMotion, BallFollowingIsBoundedForBodyAndHead) {
    for (float bx : {-50.0f, -3.0f, 0.0f, 3.0f, 50.0f}) {
        // The ball at z = 20 is behind the spectator, where an unbounded turn would twist the body
        // right round.
        for (float bz : {-30.0f, -1.0f, 20.0f}) {
            for (float t : {0.0f, 1.7f, 9.3f}) {
                Crowd::Inputs in;
                in.t = t;
                in.ball = glm::vec3(bx, 1.0f, bz);
                glm::vec3 body_front(0.0f, 0.43f, -0.2f);
                glm::vec3 b = Crowd::animate(body_front, 0.0f, Crowd::BODY, custom(0, 0), AT_ORIGIN, in);
                // 0.33 rad is about 19 degrees for the body; the head below may turn up to 1.1
                // rad, about 63 degrees.
                EXPECT_LE(std::abs(turn_of(b, body_front)), 0.33f + 1e-4f);
                // The head's turn about the neck: tilt leaves its heading alone.
                glm::vec3 n = Crowd::animate(NOSE, 0.0f, Crowd::HEAD, custom(0, 0), AT_ORIGIN, in);
                EXPECT_LE(std::abs(turn_of(n, NOSE)), 1.1f + 1e-3f);
            }
        }
    }
}

TEST(CrowdMotion, ScorersJumpWithArmsUpAndTheOthersHoldTheirHeads) {
    Crowd::Inputs in;
    in.cheer = glm::vec2(1.0f, 0.0f);
    float best_lift = 0.0f;
    for (int i = 0; i < 60; ++i) {
        // 60 samples over almost 3 s, so the jump is seen in many phases and not at one lucky
        // moment.
        in.t = float(i) * 0.05f;
        // The foot rests at y = 0, so its height is the jump itself.
        float lift = Crowd::animate(FOOT, 0.0f, Crowd::BODY, custom(0, 0), AT_ORIGIN, in).y;
        glm::vec3 hand = Crowd::animate(RIGHT_HAND, 0.0f, Crowd::ARM, custom(0, 0), AT_ORIGIN, in);
        // The jump is taken off, so that raised arms are judged and not the height of the body.
        EXPECT_GT(hand.y - lift, Crowd::SHOULDER.y + 0.2f) << "arms up";
        // The body may dip up to 4 cm below its rest, but no deeper.
        EXPECT_GE(lift, -0.04f);
        best_lift = std::max(best_lift, lift);
        // Team 1: sad, hands close to the top of the head, face looking down, no jump.
        glm::vec3 sad_hand = Crowd::animate(RIGHT_HAND, 0.0f, Crowd::ARM, custom(1, 0), AT_ORIGIN, in);
        EXPECT_GT(sad_hand.y, Crowd::SHOULDER.y + 0.2f);
        EXPECT_LT(std::abs(sad_hand.z), 0.1f) << "on the head, not in front";
        glm::vec3 nose = Crowd::animate(NOSE, 0.0f, Crowd::HEAD, custom(1, 0), AT_ORIGIN, in);
        // A lowered face brings the nose below its resting height.
        EXPECT_LT(nose.y, NOSE.y - 0.05f);
        EXPECT_LT(Crowd::animate(FOOT, 0.0f, Crowd::BODY, custom(1, 0), AT_ORIGIN, in).y, 0.0f);
    }
    // Checked on the best sample, since a jumper is also near the floor in some of them.
    EXPECT_GT(best_lift, 0.25f);
}

TEST(CrowdMotion, BothCheeringMeansNobodyIsSad) {
    Crowd::Inputs in;
    // The two components belong to the two teams. With (1, 0) team 1 is sad; with both set, each
    // team has to jump.
    in.cheer = glm::vec2(1.0f, 1.0f);
    for (int team = 0; team < 2; ++team) {
        float best = 0.0f;
        for (int i = 0; i < 40; ++i) {
            in.t = float(i) * 0.05f;
            best = std::max(best, Crowd::animate(FOOT, 0.0f, Crowd::BODY, custom(team, 0), AT_ORIGIN, in).y);
        }
        EXPECT_GT(best, 0.2f);
    }
}

TEST(CrowdMotion, TheOlaLiftsItsBandButNotCheeringSpectators) {
    Crowd::Inputs in;
    in.ola_amp = 1.0f;
    // 3.25 puts the crest at 0.25 of a lap, the default angle of custom().
    in.ola_pos = 3.25f;  // only the fraction counts
    in.t = 2.0f;
    // This spectator sits at 0.6 of a lap, 0.35 away from the crest and well outside the wave's
    // band. It gives the height without a wave at the same moment.
    float rest = Crowd::animate(FOOT, 0.0f, Crowd::BODY, custom(0, 0, 0.5f, 0.6f), AT_ORIGIN, in).y;
    float crest = Crowd::animate(FOOT, 0.0f, Crowd::BODY, custom(0, 0, 0.5f, 0.25f), AT_ORIGIN, in).y;
    EXPECT_NEAR(crest - rest, 0.28f, 0.08f);
    EXPECT_LE(crest, 0.28f + 0.04f);
    glm::vec3 hand = Crowd::animate(RIGHT_HAND, 0.0f, Crowd::ARM, custom(0, 0, 0.5f, 0.25f), AT_ORIGIN, in);
    EXPECT_GT(hand.y, 1.1f) << "arms straight up";
    // Half height 0.032 lap from the crest.
    float half = Crowd::animate(FOOT, 0.0f, Crowd::BODY, custom(0, 0, 0.5f, 0.25f + 0.032f), AT_ORIGIN, in).y;
    // Half of the full 0.28 m lift, which pins the width of the wave as well as its height.
    EXPECT_NEAR(half - rest, 0.14f, 0.05f);
    in.cheer = glm::vec2(1.0f, 0.0f);
    glm::vec3 cheering = Crowd::animate(NOSE, 0.0f, Crowd::HEAD, custom(0, 0, 0.5f, 0.25f), AT_ORIGIN, in);
    // Copied after the cheer is set, so the two inputs differ in the wave alone.
    Crowd::Inputs no_wave = in;
    no_wave.ola_amp = 0.0f;
    // Compared exactly: for a cheering spectator the wave must add nothing at all, not merely
    // little.
    EXPECT_EQ(cheering,
              Crowd::animate(NOSE, 0.0f, Crowd::HEAD, custom(0, 0, 0.5f, 0.25f), AT_ORIGIN, no_wave));
}

TEST(CrowdMotion, FlagsFlyUpOnTheRightAndSticksReachForward) {
    Crowd::Inputs in;
    in.t = 1.0f;
    // Arm points are given with the arm hanging down, so the pole's top lies 1.35 m below the
    // hand, at y = -1.07. Raising the arm swings it overhead.
    glm::vec3 pole_top(0.24f, 0.28f - 1.35f, 0.0f);
    glm::vec3 up = Crowd::animate(pole_top, 0.0f, Crowd::ARM, custom(0, Crowd::FLAG), AT_ORIGIN, in);
    EXPECT_GT(up.y, 2.0f);
    // Negating x mirrors the right hand to the left one.
    glm::vec3 left_hand = Crowd::animate(RIGHT_HAND * glm::vec3(-1, 1, 1), 0.0f, Crowd::ARM,
                                         custom(0, Crowd::FLAG), AT_ORIGIN, in);
    EXPECT_LT(left_hand.y, 0.8f) << "only the right arm holds the flag";
    glm::vec3 stick = Crowd::animate(RIGHT_HAND, 0.0f, Crowd::ARM, custom(0, Crowd::STICKS), AT_ORIGIN, in);
    // Forward is -z, so reaching out makes z negative.
    EXPECT_LT(stick.z, -0.15f);
    EXPECT_GT(stick.y, 0.58f);
}

}  // namespace
}  // namespace tarku
