/*
 * Checks how a spatial node combines its own position, rotation and scale with those of its
 * ancestors. Reads in world space go up through plain nodes and stop at a SubViewport or at a
 * top-level node. Writes in world space go the other way, turning the wanted place into local
 * values under the parent. Most tests start from the same small chain of nodes.
 */
#include "engine/scene/node_3d.hpp"

#include <numbers>

#include <gtest/gtest.h>

#include "engine/scene/sub_viewport.hpp"

namespace engine {
namespace {

constexpr float HALF_PI = std::numbers::pi_v<float> / 2.0f;

void expect_near(const glm::vec3& got, const glm::vec3& want, float eps = 1e-5f) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}

// A turned, scaled 3D parent with a plain group node between it and its 3D child.
struct Chain {
    Node3D root{"Root"};
    // Borrowed, like group and hand: each parent owns its children, so these pointers last as long
    // as root does.
    Node3D* arm = nullptr;
    Node* group = nullptr;
    Node3D* hand = nullptr;

    Chain() {
        arm = root.make_child<Node3D>("Arm");
        arm->set_position({1, 0, 0});
        arm->set_rotation({0, HALF_PI, 0});
        arm->set_scale({2, 2, 2});
        group = arm->make_child<Node>("Group");
        hand = group->make_child<Node3D>("Hand");
        hand->set_position({0, 0, 1});
    }
};

TEST(Node3D, GlobalTransformPassesThroughNonSpatialParents) {
    Chain c;
    // (0, 0, 1) doubled, turned a quarter yaw to +x, moved by the arm.
    expect_near(c.hand->global_position(), {3, 0, 0});
    // A direction is scaled and turned but not moved: +x becomes 2 long and turns to -z, without
    // the arm's offset.
    expect_near(c.hand->global_transform().xform_vector({1, 0, 0}), {0, 0, -2});
}

TEST(Node3D, SubViewportStartsAWorldOfItsOwn) {
    Chain c;
    auto* view = c.arm->make_child<SubViewport>("View");
    auto* inside = view->make_child<Node3D>("Inside");
    inside->set_position({0, 1, 0});
    // If the arm's transform passed through, the result would be (1, 2, 0).
    expect_near(inside->global_position(), {0, 1, 0});
    EXPECT_EQ(inside->parent_node_3d(), nullptr);
}

TEST(Node3D, GlobalWritesLandWhereAsked) {
    Chain c;
    // The arm's transform has to be undone to find the local position: take away (1, 0, 0), turn
    // back and halve, which gives (-3.5, 2, -1.5).
    c.hand->set_global_position({-2, 4, 7});
    expect_near(c.hand->global_position(), {-2, 4, 7}, 1e-4f);

    // The wanted scale is 1 in the world, so under the doubled arm the local scale has to become
    // 0.5.
    Transform3D wanted = Transform3D::from_trs({1, 1, 1}, {0.3f, -0.8f, 0.2f}, {1, 1, 1});
    c.hand->set_global_transform(wanted);
    EXPECT_TRUE(c.hand->global_transform().is_equal_approx(wanted, 1e-4f));
}

TEST(Node3D, LookAtUnderATurnedParentAimsMinusZInTheWorld) {
    Chain c;
    c.hand->set_scale({0.5f, 0.5f, 0.5f});
    glm::vec3 target(-4, 3, 2);
    c.hand->look_at(target);
    Transform3D g = c.hand->global_transform();
    // Normalised because the basis columns carry scale as well as direction.
    expect_near(glm::normalize(-g.basis[2]), glm::normalize(target - g.origin), 1e-4f);
    EXPECT_GT(g.basis[1].y, 0.0f);
    // Aiming must not leak the arm's doubling into the node's own scale.
    expect_near(c.hand->scale(), {0.5f, 0.5f, 0.5f});
    // Looking at its own place changes nothing and writes no NaN.
    glm::vec3 before = c.hand->rotation();
    c.hand->look_at(g.origin);
    // Compared exactly, since the rotation must not have been rewritten at all.
    EXPECT_EQ(c.hand->rotation(), before);
}

TEST(Node3D, BasisOverrideHoldsUntilARotationOrScaleIsWritten) {
    Node3D n;
    n.set_position({1, 2, 3});
    // The y column leans along x, which no rotation and scale can express, so the node has to keep
    // the matrix itself. (0, 1, 0) maps to (0.5, 1, 0) and then moves by (1, 2, 3).
    glm::mat3 sheared(glm::vec3(1, 0, 0), glm::vec3(0.5f, 1, 0), glm::vec3(0, 0, 1));
    n.set_basis(sheared);
    expect_near(n.transform().xform({0, 1, 0}), {1.5f, 3, 3});

    // A sheared basis handed to set_transform is kept whole as well.
    Node3D m;
    m.set_transform(Transform3D(sheared, {0, 0, 0}));
    EXPECT_TRUE(m.has_basis_override());
    // This transform has no shear, so it is split into rotation and scale again and the override
    // goes.
    m.set_transform(Transform3D::from_trs({0, 0, 0}, {0.2f, 0.4f, 0.6f}, {1, 3, 1}));
    EXPECT_FALSE(m.has_basis_override());
    expect_near(m.rotation(), {0.2f, 0.4f, 0.6f}, 1e-5f);
    expect_near(m.scale(), {1, 3, 1}, 1e-5f);

    n.set_rotation_y(HALF_PI);
    EXPECT_FALSE(n.has_basis_override());
    // The shear is gone: +x turns to -z and moves by the position, giving (1, 2, 2).
    expect_near(n.transform().xform({1, 0, 0}), {1, 2, 2});
}

TEST(Node3D, HiddenAncestorHidesThroughPlainNodes) {
    Chain c;
    EXPECT_TRUE(c.hand->is_visible_in_tree());
    c.arm->hide();
    EXPECT_FALSE(c.hand->is_visible_in_tree());
    // visible() is the node's own flag, while is_visible_in_tree also asks its ancestors.
    EXPECT_TRUE(c.hand->visible());
}

TEST(Node3D, TopLevelNodeIgnoresItsAncestors) {
    Chain c;
    c.hand->set_top_level(true);
    // The local position now counts as the world position; with the arm applied it would be (3, 0,
    // 0).
    expect_near(c.hand->global_position(), {0, 0, 1});
}

}  // namespace
}  // namespace engine
