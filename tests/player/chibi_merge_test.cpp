/*
 * Checks how ChibiMerge folds the mesh parts under a node into fewer meshes with the same look.
 * Most tests hang parts under segment, run _merge and inspect the mesh children that remain; the
 * last two call _scaled_mesh directly. Parts are split first by shadow setting, which gives
 * separate meshes, and then by material, which gives separate surfaces. Plain toon colours go one
 * step further and share a surface by moving their colour into the vertices. Merged parts leave
 * the tree, so what a test needs from them has to be read before the merge.
 */
#include "src/player/chibi_merge.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/scene/label_3d.hpp"
#include "engine/scene/mesh_instance_3d.hpp"
#include "engine/scene/node_3d.hpp"
#include "src/player/chibi_materials.hpp"
#include "src/player/chibi_mesh.hpp"
#include "tests/player/chibi_kit_checks.hpp"

namespace tarku {
namespace {

using engine::Material;
using engine::Mesh;
using engine::MeshInstance3D;
using engine::Node3D;

// A joint segment with parts hung under it, as the character builder does.
class MergeTest : public ::testing::Test {
protected:
    // The parent owns the new node. The returned pointer is for use while the part is still in the
    // tree, so keep it past a merge just for parts that stay apart.
    MeshInstance3D* part(engine::Node* parent, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material,
                         glm::vec3 pos = glm::vec3(0.0f), bool shadow = true) {
        auto* p = parent->make_child<MeshInstance3D>();
        p->set_mesh(std::move(mesh));
        p->set_material_override(std::move(material));
        p->set_position(pos);
        p->set_cast_shadow(shadow);
        return p;
    }

    // Looks at direct children only and keeps their order, which the tests index by. Labels and
    // plain group nodes are skipped.
    std::vector<MeshInstance3D*> meshes_under(engine::Node* node) {
        std::vector<MeshInstance3D*> out;
        for (const auto& c : node->children())
            if (auto* m = dynamic_cast<MeshInstance3D*>(c.get())) out.push_back(m);
        return out;
    }

    Node3D segment;
    // Unique materials cannot be vertex painted, so tests that use red and blue see grouping by
    // material identity alone.
    std::shared_ptr<Material> red = ChibiMaterials::_unique(engine::Color(1, 0, 0), false);
    std::shared_ptr<Material> blue = ChibiMaterials::_unique(engine::Color(0, 0, 1), false);
    std::shared_ptr<Mesh> ball = ChibiMesh::sphere(0.1f);
    std::shared_ptr<Mesh> brick = ChibiMesh::box(0.1f, 0.2f, 0.3f);
};

// Reads surface 0 alone, which is enough for the source shapes: a sphere and a box have one
// surface each.
int triangles(const std::shared_ptr<Mesh>& m) {
    return m->surface(0)->triangle_count();
}

TEST_F(MergeTest, PartsOfOneMaterialBecomeOneMeshWithOneSurface) {
    part(&segment, ball, red, {0, 0.1f, 0});
    part(&segment, brick, red, {0.2f, 0, 0});
    part(&segment, ball, red, {0, -0.1f, 0});
    ChibiMerge::_merge(&segment);
    auto meshes = meshes_under(&segment);
    ASSERT_EQ(meshes.size(), 1u);
    ASSERT_EQ(meshes[0]->mesh()->surface_count(), 1);
    EXPECT_EQ(meshes[0]->mesh()->surface(0)->triangle_count(), 2 * triangles(ball) + triangles(brick));
    EXPECT_EQ(meshes[0]->mesh()->surface_material(0), red);
    EXPECT_TRUE(meshes[0]->cast_shadow());
    // The merged node sits at the identity, because the parts' positions have moved into its
    // vertices.
    EXPECT_EQ(meshes[0]->transform(), engine::Transform3D());
    EXPECT_EQ(kit_checks::backward_triangles(*meshes[0]->mesh()), 0);
}

TEST_F(MergeTest, GroupsByShadowThenMaterialInFirstMetOrder) {
    // The shadow casters arrive as blue, red, blue. Blue was met first, so it becomes surface 0
    // with the ball and the brick, and red becomes surface 1. The shadowless ball has no partner
    // in its own group, although it shares the red material.
    part(&segment, ball, blue);
    part(&segment, ball, red);
    part(&segment, brick, blue);
    MeshInstance3D* shadowless = part(&segment, ball, red, {}, false);
    ChibiMerge::_merge(&segment);
    auto meshes = meshes_under(&segment);
    // The lone shadowless part is left as it was; the merged mesh comes last.
    ASSERT_EQ(meshes.size(), 2u);
    EXPECT_EQ(meshes[0], shadowless);
    const auto& merged = meshes[1]->mesh();
    ASSERT_EQ(merged->surface_count(), 2);
    EXPECT_EQ(merged->surface_material(0), blue);
    EXPECT_EQ(merged->surface_material(1), red);
    EXPECT_EQ(merged->surface(0)->triangle_count(), triangles(ball) + triangles(brick));
}

TEST_F(MergeTest, PlainColoursOfOneKindShareASurfaceWithTheirColoursInTheVertices) {
    auto red_ink = ChibiMaterials::toon_material(engine::Color(1, 0, 0));
    auto blue_ink = ChibiMaterials::toon_material(engine::Color(0, 0, 1));
    auto thin = ChibiMaterials::toon_material(engine::Color(0, 0, 1), true, false, true);
    part(&segment, ball, red_ink);
    part(&segment, brick, blue_ink, glm::vec3(0.5f, 0, 0));
    part(&segment, ball, thin, glm::vec3(1.0f, 0, 0));
    part(&segment, brick, red, glm::vec3(1.5f, 0, 0));  // a unique material stays its own
    ChibiMerge::_merge(&segment);
    auto meshes = meshes_under(&segment);
    ASSERT_EQ(meshes.size(), 1u);
    const auto& merged = *meshes[0]->mesh();
    // Four parts end in three surfaces: the two normal toon colours share one, the thin-outlined
    // toon has the second and the unique red the third.
    ASSERT_EQ(merged.surface_count(), 3);
    const engine::Mesh::Surface& painted = *merged.surface(0);
    auto material = merged.surface_material(0);
    // Both colours lead to the same painted material object, and that shared pointer is what lets
    // their parts join in one surface.
    EXPECT_EQ(material, ChibiMaterials::vertex_painted(red_ink));
    EXPECT_EQ(material, ChibiMaterials::vertex_painted(blue_ink));
    EXPECT_TRUE(material->vertex_colors());
    // The albedo is white because the colour now sits in the vertices; a tinted albedo would
    // colour both parts alike.
    EXPECT_EQ(material->albedo(), engine::Color(1, 1, 1));
    // The card highlight still finds the shared ink on it.
    EXPECT_EQ(material->next_pass(), ChibiMaterials::outline_material());
    ASSERT_EQ(painted.colors.size(), painted.positions.size());
    // Vertices follow the order of the parts, so the ball fills indices 0 to balls - 1 and index
    // balls is the brick's first vertex.
    size_t balls = ball->surface(0)->positions.size();
    // What is stored is the material's albedo, with the venue's shade already in it, and not the
    // raw colour given to toon_material.
    EXPECT_EQ(painted.colors.front(), red_ink->albedo().to_vec4());
    EXPECT_EQ(painted.colors[balls], blue_ink->albedo().to_vec4());
    EXPECT_EQ(painted.colors.back(), blue_ink->albedo().to_vec4());
    // Another kind of outline is another surface; so is a material that is no plain colour.
    EXPECT_EQ(merged.surface_material(1), ChibiMaterials::vertex_painted(thin));
    EXPECT_NE(merged.surface_material(1), material);
    EXPECT_EQ(merged.surface_material(2), red);
    EXPECT_TRUE(merged.surface(2)->colors.empty());
    // Null is the answer for a material that is no plain toon colour, and it keeps its own
    // surface.
    EXPECT_EQ(ChibiMaterials::vertex_painted(red), nullptr);
}

TEST_F(MergeTest, SameColourWithDifferentShadowSettingsEndsInTwoMeshes) {
    // Shadow casting is set on the node, so one mesh cannot hold both kinds even though all four
    // parts share a material.
    part(&segment, ball, red, {}, true);
    part(&segment, brick, red, {}, true);
    part(&segment, ball, red, {}, false);
    part(&segment, brick, red, {}, false);
    ChibiMerge::_merge(&segment);
    auto meshes = meshes_under(&segment);
    ASSERT_EQ(meshes.size(), 2u);
    EXPECT_TRUE(meshes[0]->cast_shadow());
    EXPECT_FALSE(meshes[1]->cast_shadow());
}

TEST_F(MergeTest, KeptHiddenChildfulPartsAndLabelsStayApart) {
    MeshInstance3D* glow = part(&segment, ball, ChibiMaterials::_unique(engine::Color(1, 0, 1), false));
    ChibiMerge::keep(glow);
    MeshInstance3D* hidden = part(&segment, ball, red);
    hidden->hide();
    MeshInstance3D* holder = part(&segment, brick, red);
    // The two red balls under holder could be folded into one, so a child count that is still 2
    // afterwards shows that the merge did not go in.
    MeshInstance3D* inner = part(holder, ball, red);
    part(holder, ball, red);
    auto* label = segment.make_child<engine::Label3D>();
    part(&segment, ball, blue);
    part(&segment, brick, blue);
    ChibiMerge::_merge(&segment);
    auto meshes = meshes_under(&segment);
    // Of the six children, glow, hidden and holder stay as they are, the label is no mesh, and the
    // two blue parts become one mesh at the end.
    ASSERT_EQ(meshes.size(), 4u);
    EXPECT_EQ(meshes[0], glow);
    EXPECT_EQ(meshes[1], hidden);
    EXPECT_EQ(meshes[2], holder);
    EXPECT_EQ(meshes[3]->mesh()->surface_material(0), blue);
    EXPECT_EQ(label->parent(), &segment);
    // A part with children is not entered either.
    EXPECT_EQ(holder->child_count(), 2);
    EXPECT_EQ(inner->parent(), holder);
    // The kept part still answers to its own material.
    glow->material_override()->set_albedo(engine::Color(0, 1, 0));
    EXPECT_EQ(glow->material_override()->albedo(), engine::Color(0, 1, 0));
}

TEST_F(MergeTest, RecursesIntoGroupNodesHiddenOnesToo) {
    auto* holder = segment.make_child<Node3D>();
    // A hidden group is entered, unlike a hidden part: the merged mesh stays under holder, so it
    // is shown or hidden along with it.
    holder->hide();
    for (int i = 0; i < 3; ++i) part(holder, ball, red, {0, 0.1f * float(i), 0});
    auto* joint = segment.make_child<Node3D>();
    auto* deeper = joint->make_child<Node3D>();
    part(deeper, ball, red);
    part(deeper, brick, red);
    ChibiMerge::_merge(&segment);
    ASSERT_EQ(holder->child_count(), 1);
    EXPECT_EQ(triangles(static_cast<MeshInstance3D*>(holder->child(0))->mesh()), 3 * triangles(ball));
    EXPECT_EQ(deeper->child_count(), 1);
    // The merged mesh stays under deeper and is not lifted into joint or segment, so moving a
    // joint still moves its own parts.
    EXPECT_EQ(joint->child_count(), 1);
}

TEST_F(MergeTest, PartTransformsAreBakedIntoTheVertices) {
    MeshInstance3D* a = part(&segment, brick, red, {1, 2, 3});
    a->set_rotation(glm::vec3(0.3f, 1.1f, -0.4f));
    a->set_scale(glm::vec3(2.0f, 0.5f, 1.5f));
    MeshInstance3D* b = part(&segment, ball, red, {-1, 0, 0});
    b->set_scale(glm::vec3(-1.0f, 1.0f, 1.0f));  // mirrored
    // Copied now, because a and b are merged away by the next step.
    engine::Transform3D ta = a->transform();
    engine::Transform3D tb = b->transform();
    ChibiMerge::_merge(&segment);
    const Mesh::Surface& s = *meshes_under(&segment)[0]->mesh()->surface(0);
    const Mesh::Surface& box_src = *brick->surface(0);
    const Mesh::Surface& ball_src = *ball->surface(0);
    // The brick was added first, so its vertices open the surface and the sphere's start at
    // box_src.positions.size().
    for (size_t i = 0; i < box_src.positions.size(); ++i) {
        EXPECT_NEAR(glm::distance(s.positions[i], ta.xform(box_src.positions[i])), 0.0f, 1e-5f);
    }
    for (size_t i = 0; i < ball_src.positions.size(); ++i) {
        size_t at = box_src.positions.size() + i;
        EXPECT_NEAR(glm::distance(s.positions[at], tb.xform(ball_src.positions[i])), 0.0f, 1e-5f);
    }
    // Every triangle still faces out, the mirrored sphere's included.
    EXPECT_EQ(kit_checks::backward_triangles(s), 0);
}

TEST_F(MergeTest, NormalsFollowANonUniformScale) {
    glm::vec3 s(2.0f, 0.5f, 1.0f);
    const Mesh::Surface& stretched = *ChibiMerge::_scaled_mesh(ball, s)->surface(0);
    const Mesh::Surface& source = *ball->surface(0);
    for (size_t i = 0; i < stretched.positions.size(); ++i) {
        // The ellipsoid's true normal: its gradient at the scaled point.
        glm::vec3 q = stretched.positions[i];
        // For a sphere point (0.07, 0.07, 0) the scaled point is (0.14, 0.035, 0), and dividing by
        // s * s gives (0.035, 0.14, 0). The normal leans toward the squashed y axis, while scaling
        // it like a position would lean it toward x.
        glm::vec3 expected = glm::normalize(q / (s * s));
        EXPECT_NEAR(glm::distance(stretched.normals[i], expected), 0.0f, 2e-3f) << i;
        EXPECT_NEAR(glm::distance(q, source.positions[i] * s), 0.0f, 1e-6f);
    }
}

TEST_F(MergeTest, ScaledMeshesAreCachedPerMeshAndScale) {
    // A scale of 1 hands back the source itself, and one off by a millionth counts as 1, so
    // rounding in a transform makes no copies.
    EXPECT_EQ(ChibiMerge::_scaled_mesh(ball, glm::vec3(1.0f)), ball);
    EXPECT_EQ(ChibiMerge::_scaled_mesh(ball, glm::vec3(1.000001f, 0.999999f, 1.0f)), ball);
    auto wide = ChibiMerge::_scaled_mesh(ball, glm::vec3(1.2f, 1, 1));
    EXPECT_NE(wide, ball);
    EXPECT_EQ(ChibiMerge::_scaled_mesh(ball, glm::vec3(1.2f, 1, 1)), wide);
    // The same factor on another axis, or on another mesh, is a different key.
    EXPECT_NE(ChibiMerge::_scaled_mesh(ball, glm::vec3(1, 1.2f, 1)), wide);
    EXPECT_NE(ChibiMerge::_scaled_mesh(brick, glm::vec3(1.2f, 1, 1)), wide);
    // A flattened part: finite normals along the squashed axis.
    auto flat = ChibiMerge::_scaled_mesh(ball, glm::vec3(1, 0, 1));
    // A plain inverse scale would divide by the zero on y. The sum is finite only if no component
    // is infinite or NaN, so one check covers all three.
    for (const glm::vec3& n : flat->surface(0)->normals) EXPECT_TRUE(std::isfinite(n.x + n.y + n.z));
    // One negative axis mirrors the brick and turns its triangles round, so their corner order has
    // to be reversed as well.
    EXPECT_EQ(kit_checks::backward_triangles(*ChibiMerge::_scaled_mesh(brick, glm::vec3(-1, 2, 1))), 0);
}

}  // namespace
}  // namespace tarku
