/*
 * Checks the ChibiMesh generators by the geometry they return: positions, winding, triangle counts
 * and which requests share a mesh. Tables of cases run through common rules for caching,
 * orientation, segment counts and coarse cuts, and single tests cover the numbers of one shape.
 * Equal requests return the same pointer, so pointer comparison stands for comparing recipes.
 * Winding is judged against the vertex normals by the shared kit checks. Outlines are tested as
 * flat point lists first and then extruded, because the extruder has to accept them in either
 * direction.
 */
#include "src/player/chibi_mesh.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "src/player/chibi_mesh_builder.hpp"
#include "src/player/chibi_mesh_outline.hpp"
#include "tests/player/chibi_kit_checks.hpp"

namespace tarku {
namespace {

using engine::Mesh;
using kit_checks::backward_triangles;
using MeshPtr = std::shared_ptr<Mesh>;

// Each point is a radius and a height, listed from bottom to top, the direction that makes a lathe
// face outward.
const std::vector<glm::vec2> PROFILE_UP{{0.1f, 0.0f}, {0.2f, 0.3f}, {0.15f, 0.6f}, {0.05f, 0.8f}};
// Bends along all three axes, so a tube along it has to turn its cross-section and not just shift
// it.
const std::vector<glm::vec3> CURVE{{0, 0, 0}, {0.1f, 0.2f, 0}, {0.3f, 0.25f, 0.1f}, {0.4f, 0.5f, 0.2f}};

// The reference does not keep the mesh alive. Tests pass a temporary pointer and go on reading the
// surface, so they depend on the generators' cache still holding the mesh.
const Mesh::Surface& surface_of(const MeshPtr& mesh) {
    return *mesh->surface(0);
}

// --- cache ----------------------------------------------------------------------

struct CacheCase {
    // Also becomes the suffix of the test's name, so it has to be unique in its table and made of
    // letters, digits and underscores.
    const char* name;
    // A callable and not a mesh, so the test can ask for the same shape twice.
    std::function<MeshPtr()> make;
    std::function<MeshPtr()> other;  // one parameter changed, often only a default
};

class MeshCache : public ::testing::TestWithParam<CacheCase> {};

TEST_P(MeshCache, EqualParametersShareOneMeshAndAnyChangeMakesAnother) {
    const CacheCase& c = GetParam();
    MeshPtr first = c.make();
    // Without this, two null results would compare equal and pass as a shared mesh.
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(c.make(), first);
    MeshPtr other = c.other();
    EXPECT_NE(other, first);
    // The changed mesh is cached as well, rather than rebuilt on each request.
    EXPECT_EQ(c.other(), other);
}

// The pairs differ in ways a careless key would miss: 0.3 against 0.30001, the same radii or sides
// in another order (cone, box), a start angle, or the closed flag of a tube.
INSTANTIATE_TEST_SUITE_P(
    EveryGenerator, MeshCache,
    ::testing::Values(
        CacheCase{"sphere", [] { return ChibiMesh::sphere(0.3f); },
                  [] { return ChibiMesh::sphere(0.30001f); }},
        CacheCase{"cylinder", [] { return ChibiMesh::cylinder(0.1f, 0.2f, 0.3f); },
                  [] { return ChibiMesh::cylinder(0.1f, 0.2f, 0.3f, 12); }},
        CacheCase{"cone", [] { return ChibiMesh::cylinder(0.0f, 0.2f, 0.3f); },
                  [] { return ChibiMesh::cylinder(0.2f, 0.0f, 0.3f); }},
        CacheCase{"box", [] { return ChibiMesh::box(0.1f, 0.2f, 0.3f); },
                  [] { return ChibiMesh::box(0.3f, 0.2f, 0.1f); }},
        CacheCase{"lathe", [] { return ChibiMesh::lathe(PROFILE_UP, 16); },
                  [] { return ChibiMesh::lathe(PROFILE_UP, 16, 0.0f, 3.0f); }},
        CacheCase{"capsule", [] { return ChibiMesh::capsule(0.1f, 0.5f); },
                  [] { return ChibiMesh::capsule(0.1f, 0.5f, 24, 6); }},
        CacheCase{"sphere_part", [] { return ChibiMesh::sphere_part(0.2f, 12, 8); },
                  [] { return ChibiMesh::sphere_part(0.2f, 12, 8, 0.0f, ChibiMesh::TAU, 0.0f, 1.0f); }},
        CacheCase{"cylinder_open", [] { return ChibiMesh::cylinder_open(0.1f, 0.2f, 0.3f, 12, 0.0f, 3.0f); },
                  [] { return ChibiMesh::cylinder_open(0.1f, 0.2f, 0.3f, 12, 0.5f, 3.0f); }},
        CacheCase{"torus", [] { return ChibiMesh::torus(0.3f, 0.05f); },
                  [] { return ChibiMesh::torus(0.3f, 0.05f, 8, 32, 3.14f); }},
        CacheCase{"tube", [] { return ChibiMesh::tube(CURVE, 16, 0.02f, 6); },
                  [] { return ChibiMesh::tube(CURVE, 16, 0.02f, 6, true); }},
        CacheCase{"extrude_ring",
                  [] { return ChibiMesh::extrude_ring(ChibiMesh::star(1.0f), ChibiMesh::star(0.8f), 0.1f); },
                  [] { return ChibiMesh::extrude_ring(ChibiMesh::star(1.0f), ChibiMesh::star(0.7f), 0.1f); }},
        CacheCase{"extrude_shape", [] { return ChibiMesh::extrude_shape(ChibiMesh::heart(0.1f), 0.02f); },
                  [] { return ChibiMesh::extrude_shape(ChibiMesh::heart(0.1f), 0.03f); }},
        CacheCase{"flat_shape", [] { return ChibiMesh::flat_shape(ChibiMesh::star(0.1f)); },
                  [] { return ChibiMesh::flat_shape(ChibiMesh::star(0.11f)); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MeshCacheKeys, NumbersPrintInTheirShortestExactForm) {
    EXPECT_EQ(ChibiMesh::key_number(0.1f), "0.1");
    // The two zeros compare equal as floats but would print differently, so the key has to join
    // them.
    EXPECT_EQ(ChibiMesh::key_number(-0.0f), ChibiMesh::key_number(0.0f));
    // The closest float above 0.1 is the hardest one to tell apart: with six decimals both would
    // print as 0.100000.
    float next = std::nextafter(0.1f, 1.0f);
    EXPECT_NE(ChibiMesh::key_number(next), ChibiMesh::key_number(0.1f));
    // Reading the text back must give the very same float, or two different sizes could end up
    // under one key.
    EXPECT_EQ(std::stof(ChibiMesh::key_number(next)), next);
}

TEST(MeshCacheKeys, NeighbouringFloatsAndNegativeZeroAreToldApartOrJoinedRight) {
    float a = 0.35f;
    float b = std::nextafter(a, 1.0f);
    // The radii differ by one float step, and the meshes still must not be shared.
    EXPECT_NE(ChibiMesh::sphere(a), ChibiMesh::sphere(b));
    EXPECT_EQ(ChibiMesh::box(-0.0f, 0.1f, 0.1f), ChibiMesh::box(0.0f, 0.1f, 0.1f));
    // A capsule is the lathe of its profile: equal profiles share the mesh.
    EXPECT_EQ(ChibiMesh::capsule(0.05f, 0.3f, 10, 4),
              ChibiMesh::lathe(ChibiMesh::capsule_profile(0.05f, 0.3f, 4), 10));
}

// --- orientation ------------------------------------------------------------------

struct OrientationCase {
    const char* name;
    std::function<MeshPtr()> make;
};

class MeshOrientation : public ::testing::TestWithParam<OrientationCase> {};

TEST_P(MeshOrientation, EveryTriangleFrontsTheWayItsNormalsPoint) {
    MeshPtr mesh = GetParam().make();
    // The helper reads surface 0, so more than one surface would leave triangles unchecked.
    ASSERT_EQ(mesh->surface_count(), 1);
    // An empty mesh has no backward triangles either and would pass the last check without showing
    // anything.
    EXPECT_GT(surface_of(mesh).triangle_count(), 0);
    EXPECT_EQ(backward_triangles(*mesh), 0);
}

// Inputs that run both ways are listed on purpose of coverage: profiles up and down, outlines
// clockwise (heart) and counter-clockwise (star). Partial sweeps such as lathe_sector and
// sphere_window cover angles that do not start at 0 or do not close.
INSTANTIATE_TEST_SUITE_P(
    EveryGenerator, MeshOrientation,
    ::testing::Values(
        OrientationCase{"sphere", [] { return ChibiMesh::sphere(0.25f); }},
        OrientationCase{"cylinder", [] { return ChibiMesh::cylinder(0.1f, 0.15f, 0.3f); }},
        OrientationCase{"cone", [] { return ChibiMesh::cylinder(0.0f, 0.09f, 0.5f, 8); }},
        OrientationCase{"box", [] { return ChibiMesh::box(0.2f, 0.1f, 0.3f); }},
        OrientationCase{"lathe_up", [] { return ChibiMesh::lathe(PROFILE_UP, 12); }},
        OrientationCase{"lathe_down",
                        [] {
                            // The reverse iterators list the profile from top to bottom. Its
                            // normals then point inward, and the winding has to turn with them.
                            return ChibiMesh::lathe({PROFILE_UP.rbegin(), PROFILE_UP.rend()}, 12);
                        }},
        OrientationCase{"lathe_sector", [] { return ChibiMesh::lathe(PROFILE_UP, 8, -1.15f, 2.3f); }},
        OrientationCase{"capsule", [] { return ChibiMesh::capsule(0.2f, 0.5f); }},
        OrientationCase{"sphere_part", [] { return ChibiMesh::sphere_part(0.3f, 16, 10); }},
        OrientationCase{"sphere_window",
                        [] { return ChibiMesh::sphere_part(0.3f, 8, 6, 1.2f, 0.7f, 0.8f, 0.9f); }},
        OrientationCase{"cylinder_open",
                        [] { return ChibiMesh::cylinder_open(0.2f, 0.25f, 0.1f, 16, 0.0f, ChibiMesh::TAU); }},
        OrientationCase{"torus", [] { return ChibiMesh::torus(0.37f, 0.028f, 8, 32, ChibiMesh::PI); }},
        OrientationCase{"tube", [] { return ChibiMesh::tube(CURVE, 16, 0.01f, 6); }},
        OrientationCase{"tube_closed", [] { return ChibiMesh::tube(CURVE, 20, 0.01f, 6, true); }},
        OrientationCase{"ring",
                        [] {
                            return ChibiMesh::extrude_ring(ChibiMesh::round_rect(1, 0.8f, 0.2f),
                                                           ChibiMesh::round_rect(0.8f, 0.64f, 0.16f), 0.1f);
                        }},
        OrientationCase{"heart_clockwise",
                        [] { return ChibiMesh::extrude_shape(ChibiMesh::heart(0.5f), 0.1f); }},
        OrientationCase{"star_counter_clockwise",
                        [] { return ChibiMesh::extrude_shape(ChibiMesh::star(0.5f), 0.1f); }},
        OrientationCase{"flat_heart", [] { return ChibiMesh::flat_shape(ChibiMesh::heart(0.035f)); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Whether the normals point away from the y axis.
int outward_vertices(const Mesh::Surface& s) {
    // Counts the vertices whose normal has an outward part. The comparison is strict, so a vertex
    // on the axis or a vertical normal does not count.
    int out = 0;
    for (size_t i = 0; i < s.positions.size(); ++i) {
        glm::vec2 radial(s.positions[i].x, s.positions[i].z);
        if (glm::dot(radial, glm::vec2(s.normals[i].x, s.normals[i].z)) > 0.0f) ++out;
    }
    return out;
}

TEST(Lathe, ABottomToTopProfileFacesOutAndATopToBottomOneFacesIn) {
    // A straight wall at radius 0.2 has level normals, so each vertex is clearly outward or inward
    // and the counts can be all or none.
    std::vector<glm::vec2> up{{0.2f, 0.0f}, {0.2f, 0.5f}};
    std::vector<glm::vec2> down{{0.2f, 0.5f}, {0.2f, 0.0f}};
    const Mesh::Surface& outside = surface_of(ChibiMesh::lathe(up, 8));
    const Mesh::Surface& inside = surface_of(ChibiMesh::lathe(down, 8));
    EXPECT_EQ(outward_vertices(outside), int(outside.positions.size()));
    EXPECT_EQ(outward_vertices(inside), 0);
}

TEST(Lathe, PhiZeroIsTheFrontAndUStartsThere) {
    // Vertices are laid out column by column, one column of profile points per angle. Four
    // segments make each step a quarter turn.
    const Mesh::Surface& s = surface_of(ChibiMesh::lathe(PROFILE_UP, 4));
    // Vertex 0: first segment, first (bottom) profile point.
    EXPECT_NEAR(s.positions[0].x, 0.0f, 1e-6f);
    EXPECT_NEAR(s.positions[0].z, 0.1f, 1e-6f);
    EXPECT_EQ(s.uvs[0], glm::vec2(0.0f, 1.0f));
    // A quarter turn on is +x; the last profile point has v 0.
    size_t n = PROFILE_UP.size();
    // Index n is the bottom point of the second column, a quarter turn from the front.
    EXPECT_NEAR(s.positions[n].x, 0.1f, 1e-6f);
    // Index 4 * 4 + 3 = 19 is the top of the fifth column. That column repeats the first one's
    // place with u at 1, so a texture can close without running backward.
    EXPECT_EQ(s.uvs[n * 4 + n - 1], glm::vec2(1.0f, 0.0f));
}

// --- dropped degenerate triangles -------------------------------------------------

TEST(Builder, DropsDegenerateTrianglesAndOrdersByTheNormals) {
    ChibiMesh::Builder b;
    // A front face is listed clockwise as seen from the side its normals point to, here from +z.
    // The builder reads that side from the vertex normals, so they must be right when a triangle
    // is added.
    glm::vec3 up(0, 0, 1);
    uint32_t p0 = b.add({0, 0, 0}, up);
    uint32_t p1 = b.add({1, 0, 0}, up);
    uint32_t p2 = b.add({0, 1, 0}, up);
    uint32_t same = b.add({1e-5f, 0, 0}, up);
    b.tri(p0, p1, p2);    // counter-clockwise from +z: reversed
    b.tri(p0, p2, p1);    // clockwise already: kept as listed
    b.tri(p0, same, p1);  // on one line
    b.tri(p0, p0, p2);    // two corners in one place
    // Two of the four calls leave a triangle, three indices each. The first call has its last two
    // corners swapped, so both triples read p0, p2, p1.
    ASSERT_EQ(b.indices.size(), 6u);
    EXPECT_EQ(std::vector<uint32_t>(b.indices.begin(), b.indices.begin() + 3),
              (std::vector<uint32_t>{p0, p2, p1}));
    EXPECT_EQ(std::vector<uint32_t>(b.indices.begin() + 3, b.indices.end()),
              (std::vector<uint32_t>{p0, p2, p1}));
    EXPECT_EQ(backward_triangles(*b.mesh()), 0);
}

TEST(Builder, KeepsATriangleJustAboveTheAreaLimit) {
    ChibiMesh::Builder b;
    glm::vec3 up(0, 0, 1);
    // Doubled area 2e-8 (kept) and 5e-9 (dropped).
    b.tri(b.add({0, 0, 0}, up), b.add({2e-4f, 0, 0}, up), b.add({0, 1e-4f, 0}, up));
    // The two calls straddle the limit, so just the first triangle's three indices remain. The
    // order in which the add calls run does not matter: each returns the index of its own vertex,
    // and the winding is settled by the normals.
    b.tri(b.add({0, 0, 0}, up), b.add({5e-5f, 0, 0}, up), b.add({0, 1e-4f, 0}, up));
    EXPECT_EQ(b.indices.size(), 3u);
}

TEST(SpherePart, LosesItsPoleTrianglesWhileTheCapsuleKeepsThem) {
    int w = 12, h = 8;
    // With 12 by 8 cells, 2 * 12 * 8 = 192 triangles would be possible. In the rows at the two
    // poles one triangle of each cell shrinks to a line, which takes away 2 * 12 and leaves 168.
    EXPECT_EQ(surface_of(ChibiMesh::sphere_part(0.2f, w, h)).triangle_count(), 2 * w * h - 2 * w);
    // A patch clear of both poles keeps every cell.
    EXPECT_EQ(surface_of(ChibiMesh::sphere_part(0.2f, w, h, 0.0f, 1.0f, 0.5f, 1.0f)).triangle_count(),
              2 * w * h);
    // The capsule's profile ends at a radius of 0.0001 and not 0, so its pole triangles are thin
    // but above the area limit. That keeps all 2 * 10 * 8 = 160.
    int radial = 10, arc = 4;
    EXPECT_EQ(surface_of(ChibiMesh::capsule(0.02f, 0.1f, radial, arc)).triangle_count(),
              2 * radial * (2 * arc));
}

TEST(SpherePart, PhiHalfPiFacesTheFront) {
    // Two columns give three vertices per row, so index 3 starts the equator. Mind that phi 0 lies
    // elsewhere than in a lathe, where it is the front.
    const Mesh::Surface& s = surface_of(ChibiMesh::sphere_part(1.0f, 2, 2, 0.0f, ChibiMesh::PI));
    // Row 1 (the equator), column 1: phi pi/2.
    glm::vec3 p = s.positions[3 + 1];
    EXPECT_NEAR(p.z, 1.0f, 1e-6f);
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
    // Phi 0 points to -x.
    EXPECT_NEAR(s.positions[3].x, -1.0f, 1e-6f);
}

// The widest gap between a round part's outline and its true circle: the
// middle of the chord from each vertex on a full-radius ring to its nearest
// neighbour on that ring.
float widest_outline_gap(const Mesh::Surface& s, float r) {
    // Distance from the y axis, so it suits parts that are round about y. Vertices of smaller
    // rings, such as those near a sphere's poles, are left out.
    auto on_rim = [&](const glm::vec3& p) { return std::abs(glm::length(glm::vec2(p.x, p.z)) - r) < 1e-4f; };
    float gap = 0.0f;
    for (const glm::vec3& a : s.positions) {
        if (!on_rim(a)) continue;
        float nearest = std::numeric_limits<float>::max();
        glm::vec2 mid(0.0f);
        for (const glm::vec3& b : s.positions) {
            float d = glm::length(glm::vec2(a.x - b.x, a.z - b.z));
            // Skips vertices off the rim, on a ring at another height, in the same place (the
            // vertex itself or its repeat at the seam) and those farther than the best so far.
            if (!on_rim(b) || std::abs(a.y - b.y) > 1e-5f || d < 1e-6f || d >= nearest) continue;
            nearest = d;
            mid = 0.5f * (glm::vec2(a.x, a.z) + glm::vec2(b.x, b.z));
        }
        // A chord's middle is where the polygon falls shortest of the circle. For radius 0.32 in
        // 32 segments that is 0.32 * (1 - cos(pi / 32)), about 0.0015.
        if (nearest < std::numeric_limits<float>::max()) gap = std::max(gap, r - glm::length(mid));
    }
    // Stays 0 when no chord was found, so callers also check that the gap is above 0.
    return gap;
}

struct RoundCase {
    const char* name;
    // Has to be the radius of a ring the mesh really has, or there is nothing to measure and the
    // test fails.
    float r;
    std::function<MeshPtr()> make;
    int most_triangles;  // the kit's full cut
};

class RoundParts : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundParts, GetOnlyTheSegmentsTheirSizeNeedsAndStaySmoothAsTheHead) {
    const RoundCase& c = GetParam();
    const Mesh::Surface& s = surface_of(c.make());
    float gap = widest_outline_gap(s, c.r);
    EXPECT_GT(gap, 0.0f) << "no ring at the part's full radius";
    // This limit and the next pull against each other: too few segments widen the gap, too many
    // exceed the triangle count.
    EXPECT_LE(gap, ChibiMesh::ROUND_TOLERANCE);
    EXPECT_LE(s.triangle_count(), c.most_triangles);
}

// Spheres are bounded by two triangles per cell, as in 16 * 8 * 2 = 256 for the hand. The finger
// has 8 sides and 2 steps per cap, so 8 * 4 * 2 = 64. The cleat's 8 * 4 is two side triangles and
// one on either cap for each of its 8 segments.
INSTANTIATE_TEST_SUITE_P(
    BySize, RoundParts,
    ::testing::Values(
        // The head keeps the kit's full 32 x 16.
        RoundCase{"head", 0.32f, [] { return ChibiMesh::sphere(0.32f); }, 32 * 16 * 2},
        RoundCase{"hand", 0.062f, [] { return ChibiMesh::sphere(0.062f); }, 16 * 8 * 2},
        RoundCase{"bead", 0.011f, [] { return ChibiMesh::sphere(0.011f); }, 8 * 4 * 2},
        RoundCase{"finger", 0.017f, [] { return ChibiMesh::capsule(0.017f, 0.07f); }, 8 * 2 * 2 * 2},
        RoundCase{"cleat", 0.012f, [] { return ChibiMesh::cylinder(0.012f, 0.012f, 0.022f); }, 8 * 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RoundParts, GivenSegmentCountsAreKeptAsAskedAndBigPartsKeepTheFullCut) {
    // A torso needs every segment the kit has: the very mesh of the full cut.
    EXPECT_EQ(ChibiMesh::capsule(0.2f, 0.5f), ChibiMesh::capsule(0.2f, 0.5f, 24, 8));
    int radial = 10, arc = 4;
    EXPECT_EQ(surface_of(ChibiMesh::capsule(0.02f, 0.1f, radial, arc)).triangle_count(),
              2 * radial * (2 * arc));
    EXPECT_NE(ChibiMesh::cylinder(0.1f, 0.1f, 0.3f), ChibiMesh::cylinder(0.1f, 0.1f, 0.3f, 24));
    // The second argument is an upper limit: radius 0.32 reaches 32 when allowed and stops at 24
    // when not.
    EXPECT_EQ(ChibiMesh::round_segments(0.32f, 32), 32);
    EXPECT_EQ(ChibiMesh::round_segments(0.32f, 24), 24);
    // Radius 0 still gets the minimum of 8 segments, and a negative radius is treated by its size.
    EXPECT_EQ(ChibiMesh::round_segments(0.0f, 24), 8);
    EXPECT_EQ(ChibiMesh::round_segments(-0.32f, 32), 32);
}

// --- coarse cuts -----------------------------------------------------------------

struct CoarseCase {
    const char* name;
    std::function<MeshPtr()> make;
    float rim;  // radius of a full ring whose outline the cut must keep; 0: not measured
};

class CoarseCut : public ::testing::TestWithParam<CoarseCase> {};

TEST_P(CoarseCut, HasFewerTrianglesOfTheSameShapeAndIsMadeOnce) {
    const CoarseCase& c = GetParam();
    MeshPtr fine = c.make();
    MeshPtr coarse = ChibiMesh::coarse(fine);
    ASSERT_NE(coarse, fine);
    // The shape is requested anew and still leads to the same coarse mesh, so the cut is shared
    // like the fine mesh it came from.
    EXPECT_EQ(ChibiMesh::coarse(c.make()), coarse);
    ASSERT_EQ(coarse->surface_count(), 1);
    EXPECT_LT(surface_of(coarse).triangle_count(), surface_of(fine).triangle_count());
    EXPECT_EQ(backward_triangles(surface_of(coarse)), 0);
    // The cut keeps the shape's extent: its rings lie on the same surface.
    EXPECT_LE(glm::length(coarse->aabb().size - fine->aabb().size), 2.0f * ChibiMesh::COARSE_TOLERANCE);
    // The coarse cut has its own tolerance, but it still has to keep a ring at the full radius;
    // otherwise the part would look thinner.
    if (c.rim > 0.0f) {
        float gap = widest_outline_gap(surface_of(coarse), c.rim);
        EXPECT_GT(gap, 0.0f) << "no ring at the part's full radius";
        EXPECT_LE(gap, ChibiMesh::COARSE_TOLERANCE);
    }
}

// Counts given by the caller are thinned too, as given_capsule and brim show. The torus stands in
// the xy plane and the tube follows a curve, so the gap measure, which looks at rings around y,
// does not apply to them and their rim is 0.
INSTANTIATE_TEST_SUITE_P(
    RoundParts, CoarseCut,
    ::testing::Values(CoarseCase{"head", [] { return ChibiMesh::sphere(0.32f); }, 0.32f},
                      CoarseCase{"curl", [] { return ChibiMesh::sphere(0.085f); }, 0.085f},
                      CoarseCase{"torso", [] { return ChibiMesh::capsule(0.2f, 0.5f); }, 0.2f},
                      CoarseCase{"given_capsule", [] { return ChibiMesh::capsule(0.2f, 0.5f, 24, 8); }, 0.2f},
                      CoarseCase{"sock", [] { return ChibiMesh::cylinder(0.076f, 0.076f, 0.06f); }, 0.076f},
                      CoarseCase{"brim", [] { return ChibiMesh::cylinder(0.58f, 0.58f, 0.025f, 40); }, 0.58f},
                      CoarseCase{"lathe", [] { return ChibiMesh::lathe(PROFILE_UP, 32); }, 0.0f},
                      CoarseCase{"band",
                                 [] {
                                     return ChibiMesh::cylinder_open(0.355f, 0.355f, 0.075f, 48, 0.0f,
                                                                     ChibiMesh::TAU);
                                 },
                                 0.355f},
                      CoarseCase{"goggle", [] { return ChibiMesh::sphere_part(0.078f, 20, 14); }, 0.0f},
                      CoarseCase{"headband", [] { return ChibiMesh::torus(0.35f, 0.035f, 8, 40); }, 0.0f},
                      CoarseCase{"laurel_stem", [] { return ChibiMesh::tube(CURVE, 24, 0.012f, 6); }, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CoarseCut, PartsWithNoSegmentToSpareKeepTheirOneMesh) {
    struct Case {
        const char* name;
        MeshPtr mesh;
    };
    const Case cases[] = {
        {"box", ChibiMesh::box(0.1f, 0.2f, 0.3f)},
        {"bead already at the fewest segments", ChibiMesh::sphere(0.011f)},
        {"thin ring already at the fewest segments", ChibiMesh::torus(0.035f, 0.01f, 6, 8)},
        {"flat heart", ChibiMesh::flat_shape(ChibiMesh::heart(0.05f))},
        {"mesh from elsewhere", engine::Mesh::create()},
    };
    // Getting the same pointer back tells a caller that there is no coarser cut; no copy is made.
    for (const Case& c : cases) EXPECT_EQ(ChibiMesh::coarse(c.mesh), c.mesh) << c.name;
    // A cross-section given fewer than 8 sides keeps them; the ring around thins.
    const Mesh::Surface& mouth = surface_of(ChibiMesh::coarse(ChibiMesh::torus(0.045f, 0.01f, 6, 28)));
    // The ring goes from 28 segments to 8 and the cross-section stays at 6, so 2 * 6 * 28 = 336
    // triangles become 96.
    EXPECT_EQ(mouth.triangle_count(), 2 * 6 * 8);
    // Counts of no segments give nothing to draw in either cut.
    for (const MeshPtr& empty : {ChibiMesh::capsule(0.1f, 0.3f, 0, 4), ChibiMesh::sphere_part(0.1f, 0, 0),
                                 ChibiMesh::tube(CURVE, 0, 0.01f, 6), ChibiMesh::lathe(PROFILE_UP, -3)}) {
        // Goes through whatever surfaces there are, so a mesh without a single surface passes as
        // well.
        for (const MeshPtr& cut : {empty, ChibiMesh::coarse(empty)})
            for (const Mesh::Surface& s : cut->surfaces()) EXPECT_EQ(s.triangle_count(), 0);
    }
}

TEST(Capsule, ProfileRunsPoleToPoleWithThinPoles) {
    std::vector<glm::vec2> p = ChibiMesh::capsule_profile(0.2f, 0.5f, 8);
    // The lower cap gives 8 + 1 points and the upper one 8, since its equator is left out. The
    // checks below index into the list, so a wrong size has to stop the test.
    ASSERT_EQ(p.size(), 17u);
    EXPECT_FLOAT_EQ(p.front().y, -0.25f);
    EXPECT_FLOAT_EQ(p.back().y, 0.25f);
    EXPECT_FLOAT_EQ(p.front().x, 0.0001f);
    EXPECT_FLOAT_EQ(p.back().x, 0.0001f);
    // The straight side: equator of the lower cap, then one step above the upper one's.
    EXPECT_FLOAT_EQ(p[8].x, 0.2f);
    // Half the length is 0.25, and taking off the radius of 0.2 puts the cap centres at -0.05 and
    // 0.05.
    EXPECT_FLOAT_EQ(p[8].y, -0.05f);
    EXPECT_GT(p[9].y, 0.05f);
}

TEST(Torus, HalfArcIsTheUpperHalfRing) {
    const Mesh::Surface& s = surface_of(ChibiMesh::torus(0.37f, 0.028f, 8, 32, ChibiMesh::PI));
    // Leaves room for about a tube's radius below the axis. A full ring would reach down to -(0.37
    // + 0.028) = -0.398.
    for (const glm::vec3& p : s.positions) EXPECT_GE(p.y, -0.029f);
    for (const glm::vec3& p : s.positions) EXPECT_LE(std::abs(p.z), 0.028f + 1e-6f);
}

// --- tubes and curves ----------------------------------------------------------------

TEST(CatmullRom, OpenCurvesStartAndEndExactlyOnTheirEndPoints) {
    std::vector<glm::vec3> pts{{0.1f, 0.3f, 0.7f}, {0.4f, 0.2f, 0.3f}, {0.9f, 0.1f, 0.2f}};
    // Compared exactly, not within a tolerance: the ends must be the given points and not a
    // rounded blend of them.
    EXPECT_EQ(ChibiMesh::catmull_rom(pts, 0.0f, false), pts.front());
    EXPECT_EQ(ChibiMesh::catmull_rom(pts, 1.0f, false), pts.back());
    // Three points make two spans, so 0.5 falls on the middle point.
    glm::vec3 mid = ChibiMesh::catmull_rom(pts, 0.5f, false);
    EXPECT_NEAR(glm::distance(mid, pts[1]), 0.0f, 1e-6f);
    // A closed curve comes back to its start.
    EXPECT_NEAR(glm::distance(ChibiMesh::catmull_rom(pts, 1.0f, true), pts.front()), 0.0f, 1e-6f);
}

TEST(CatmullRom, RepeatedPointsDoNotDivideByZero) {
    // Repeats at the start, a triple at the end, and nothing but one place. Neighbours at distance
    // 0 are where a division by their spacing would give NaN.
    std::vector<std::vector<glm::vec3>> cases{
        {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}},
        {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}},
        {{2, 2, 2}, {2, 2, 2}},
    };
    for (const auto& pts : cases) {
        for (float t : {0.0f, 0.2f, 0.5f, 0.77f, 1.0f}) {
            for (bool closed : {false, true}) {
                glm::vec3 p = ChibiMesh::catmull_rom(pts, t, closed);
                EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << t;
            }
        }
    }
    // The same repeat carried through a tube, whose first span has no direction to build a
    // cross-section from.
    MeshPtr tube = ChibiMesh::tube({{0, 0, 0}, {0, 0, 0}, {0, 1, 0}}, 8, 0.1f, 4);
    for (const glm::vec3& p : surface_of(tube).positions) EXPECT_TRUE(std::isfinite(p.x + p.y + p.z));
}

TEST(Tube, StraightRunKeepsItsNormalAndClosedTubeMeetsItself) {
    int radial = 6;
    const Mesh::Surface& straight =
        surface_of(ChibiMesh::tube({{0, 0, 0}, {0, 0.5f, 0}, {0, 1, 0}}, 10, 0.1f, radial));
    // Each ring has one vertex more than it has sides, because the last repeats the first at the
    // seam: 7 for 6 sides.
    size_t row = size_t(radial + 1);
    for (size_t i = 1; i < straight.positions.size() / row; ++i) {
        for (size_t j = 0; j < row; ++j) {
            // Nothing bends on a straight run, so the normals of each ring must match those of
            // ring 0. A frame that twisted along the way would show here.
            EXPECT_NEAR(glm::distance(straight.normals[i * row + j], straight.normals[j]), 0.0f, 1e-5f);
        }
    }
    std::vector<glm::vec3> loop{{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}};
    int tubular = 16;
    const Mesh::Surface& closed = surface_of(ChibiMesh::tube(loop, tubular, 0.05f, radial, true));
    auto ring_centre = [&](size_t ring) {
        glm::vec3 sum(0.0f);
        // Sums the first radial vertices and leaves out the seam's repeat, which would pull the
        // mean toward that side.
        for (size_t j = 0; j < size_t(radial); ++j) sum += closed.positions[ring * row + j];
        return sum / float(radial);
    };
    // A tube of 16 segments has 17 rings, and when it is closed the last one lies on the first.
    EXPECT_NEAR(glm::distance(ring_centre(0), ring_centre(size_t(tubular))), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(ring_centre(0), loop[0]), 0.0f, 1e-5f);
}

// --- outlines ----------------------------------------------------------------------

TEST(Outline, PointsDropRepeatsAndTheClosingPoint) {
    struct Case {
        std::vector<glm::vec2> path;
        size_t expected;
    };
    // In the third path the last point is 0.0000005 from the first, near enough to be dropped as
    // the closing point. Equal points shrink to one and never to none, so the fifth path gives 1.
    std::vector<Case> cases{
        {{{0, 0}, {1, 0}, {1, 1}, {0, 0}}, 3},
        {{{0, 0}, {1, 0}, {1, 0}, {1, 1}}, 3},
        {{{0, 0}, {1, 0}, {1, 1}, {0, 0.0000005f}}, 3},
        {{{5, 5}}, 1},
        {{{0, 0}, {0, 0}}, 1},
        {{{0, 0}, {1, 1}}, 2},
        {{{0, 0}, {1, 1}, {0, 0}}, 2},
    };
    for (const Case& c : cases) {
        ChibiMesh::Outline o;
        // Filled directly, repeats included. The clean-up happens in points().
        o.pts = c.path;
        EXPECT_EQ(o.points().size(), c.expected);
    }
}

TEST(Outline, CurvesAppendTheirSegmentsAndEndOnTheTarget) {
    ChibiMesh::Outline o;
    // The move adds 1 point and each curve 12, which gives 13 and then 25. A curve starts from the
    // last point already in the list and does not add it again.
    o.move_to(0, 0).quad_to(1, 1, 2, 0);
    EXPECT_EQ(o.pts.size(), 13u);
    EXPECT_EQ(o.pts.back(), glm::vec2(2, 0));
    o.bezier_to(2, 1, 3, 1, 3, 0);
    EXPECT_EQ(o.pts.size(), 25u);
    EXPECT_EQ(o.pts.back(), glm::vec2(3, 0));
    ChibiMesh::Outline a;
    a.arc(0, 0, 1, 0, ChibiMesh::PI);
    // An arc on an empty outline adds its start as well: 36 steps make 37 points.
    EXPECT_EQ(a.pts.size(), 37u);
    EXPECT_NEAR(a.pts.back().x, -1.0f, 1e-6f);
}

TEST(Outline, ShapesHaveTheirPointCountsAndOrientation) {
    struct Case {
        const char* name;
        std::vector<glm::vec2> points;
        size_t count;
        // Outlines are not brought to one direction: the heart is clockwise and the star is not.
        // Code that takes them has to handle both.
        int orientation;  // +1 counter-clockwise
    };
    std::vector<Case> cases{
        {"heart", ChibiMesh::heart(1.0f), 48, -1},
        {"star", ChibiMesh::star(1.0f), 10, 1},
        {"round_rect", ChibiMesh::round_rect(1.0f, 0.5f, 0.2f), 52, 1},
        {"redondo", ChibiMesh::lens_outline("redondo", 0.1f), 36, 1},
        {"quadrado", ChibiMesh::lens_outline("quadrado", 0.1f), 52, 1},
        {"nerd", ChibiMesh::lens_outline("nerd", 0.1f), 52, 1},
        {"aviador", ChibiMesh::lens_outline("aviador", 0.1f), 36, -1},
        {"gatinho", ChibiMesh::lens_outline("gatinho", 0.1f), 36, -1},
        {"escuro", ChibiMesh::lens_outline("escuro", 0.1f), 26, -1},
        {"coracao", ChibiMesh::lens_outline("coracao", 0.1f), 48, -1},
        {"estrela", ChibiMesh::lens_outline("estrela", 0.1f), 10, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.points.size(), c.count) << c.name;
        // Adds up twice the signed area over the edges. It is positive for a counter-clockwise
        // outline, and its size is not used.
        double area = 0.0;
        for (size_t i = 0; i < c.points.size(); ++i) {
            const glm::vec2& p = c.points[i];
            // The remainder joins the last point to the first, since the lists leave out the
            // closing point.
            const glm::vec2& q = c.points[(i + 1) % c.points.size()];
            area += p.x * q.y - q.x * p.y;
        }
        EXPECT_EQ(area > 0 ? 1 : -1, c.orientation) << c.name;
    }
    // The star starts at its upper tip.
    EXPECT_NEAR(glm::distance(ChibiMesh::star(1.0f)[0], glm::vec2(0.0f, 1.0f)), 0.0f, 1e-6f);
    // A name without a shape gives an empty outline rather than a fallback shape.
    EXPECT_TRUE(ChibiMesh::lens_outline("monoculo", 0.1f).empty());
    EXPECT_TRUE(ChibiMesh::lens_outline("", 0.1f).empty());
}

// --- extrusions --------------------------------------------------------------------

// Each wall triangle (normal in the plane) stepped a little along its normal.
std::vector<glm::vec2> wall_probes(const Mesh::Surface& s) {
    std::vector<glm::vec2> probes;
    for (size_t t = 0; t < size_t(s.triangle_count()); ++t) {
        glm::vec3 n = kit_checks::triangle_normal(s, t);
        // A cap's normal has z at 1 or -1 and a wall's has 0, so 0.5 separates them with room for
        // rounding.
        if (std::abs(n.z) > 0.5f) continue;
        glm::vec3 c = kit_checks::triangle_centre(s, t);
        // The step starts at the triangle's centre, so the probe lands on the side the wall faces.
        // It is small against the shapes tested, which keeps it from crossing to another wall.
        probes.push_back(glm::vec2(c) + glm::vec2(n) * 0.001f);
    }
    return probes;
}

TEST(Extrusion, WallsOfEitherOrientationFaceAwayFromTheShape) {
    for (const auto& poly : {ChibiMesh::heart(0.5f), ChibiMesh::star(0.5f)}) {
        const Mesh::Surface& s = surface_of(ChibiMesh::extrude_shape(poly, 0.1f));
        std::vector<glm::vec2> probes = wall_probes(s);
        // Two triangles for each edge of the outline: 96 for the heart's 48 points and 20 for the
        // star's 10.
        ASSERT_EQ(probes.size(), poly.size() * 2);
        for (const glm::vec2& p : probes) EXPECT_FALSE(kit_checks::inside_polygon(poly, p));
        // Caps: the triangulation covers the outline once per face.
        int front = 0, back = 0;
        for (size_t t = 0; t < size_t(s.triangle_count()); ++t) {
            float nz = kit_checks::triangle_normal(s, t).z;
            front += nz > 0.5f;
            back += nz < -0.5f;
        }
        // A simple polygon of n points splits into n - 2 triangles, so each face has 46 for the
        // heart and 8 for the star.
        EXPECT_EQ(front, int(poly.size()) - 2);
        EXPECT_EQ(back, int(poly.size()) - 2);
    }
}

TEST(Extrusion, RingHasAnOutwardOuterWallAndAHoleFacingInward) {
    std::vector<glm::vec2> outer = ChibiMesh::lens_outline("aviador", 1.0f);
    std::vector<glm::vec2> inner;
    // Scaling the outer outline keeps the number and order of points, which the ring needs to pair
    // them up.
    for (const glm::vec2& p : outer) inner.push_back(p * 0.8f);
    const Mesh::Surface& s = surface_of(ChibiMesh::extrude_ring(outer, inner, 0.1f));
    int out = 0, hole = 0;
    for (const glm::vec2& p : wall_probes(s)) {
        bool in_outer = kit_checks::inside_polygon(outer, p);
        bool in_inner = kit_checks::inside_polygon(inner, p);
        // A probe outside the outer outline belongs to the outer wall, and one inside the inner
        // outline to the hole. Anything between the two would lie within the frame.
        out += !in_outer;
        hole += in_inner;
        EXPECT_FALSE(in_outer && !in_inner) << "a wall faces into the frame itself";
    }
    // The 36 points give 72 wall triangles on either side, so no wall is missing or counted on the
    // wrong side.
    EXPECT_EQ(out, int(outer.size()) * 2);
    EXPECT_EQ(hole, int(inner.size()) * 2);
}

TEST(Extrusion, MismatchedRingOrTooFewPointsGiveAnEmptyMesh) {
    // The star has 10 points and the heart 48, so they cannot be paired. The result is a mesh
    // whose surface has no triangles, not a null pointer, so it can be read like any other.
    EXPECT_EQ(surface_of(ChibiMesh::extrude_ring(ChibiMesh::star(1), ChibiMesh::heart(0.5f), 0.1f))
                  .triangle_count(),
              0);
    EXPECT_EQ(surface_of(ChibiMesh::flat_shape({{0, 0}, {1, 0}})).triangle_count(), 0);
}

TEST(FlatShape, IsOneFaceTowardPlusZ) {
    const Mesh::Surface& s = surface_of(ChibiMesh::flat_shape(ChibiMesh::heart(0.035f)));
    // 48 points give 48 - 2 = 46 triangles, and none for a back face, so the shape is meant to be
    // seen from +z.
    EXPECT_EQ(s.triangle_count(), 46);
    for (const glm::vec3& n : s.normals) EXPECT_EQ(n, glm::vec3(0, 0, 1));
    for (const glm::vec3& p : s.positions) EXPECT_EQ(p.z, 0.0f);
}

}  // namespace
}  // namespace tarku
