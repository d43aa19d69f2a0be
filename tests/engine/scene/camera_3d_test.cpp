/*
 * Checks which camera is current in a world, and that points map to pixels and back. A world's
 * first camera becomes current on entering the tree, and another takes over when the current one
 * leaves. The mapping needs the viewport size on each call and works on a camera that is in no
 * tree.
 */
#include "engine/scene/camera_3d.hpp"

#include <gtest/gtest.h>

#include "engine/core/scene_tree.hpp"
#include "engine/scene/sub_viewport.hpp"

namespace engine {
namespace {

TEST(Camera3D, EachWorldHasOneCurrentCameraThatHandsOverWhenFreed) {
    SceneTree tree;
    Node* root = tree.root();
    auto* tv = root->make_child<Camera3D>("Tv");
    auto* chase = root->make_child<Camera3D>("Chase");
    EXPECT_TRUE(tv->current());  // the first one in takes the world
    EXPECT_FALSE(chase->current());

    chase->make_current();
    EXPECT_FALSE(tv->current());
    EXPECT_EQ(Camera3D::current_of_world(root), chase);

    // A preview world keeps its own camera and does not steal the main one.
    auto* view = root->make_child<SubViewport>("Preview");
    auto* preview_camera = view->make_child<Camera3D>("Camera");
    EXPECT_TRUE(preview_camera->current());
    EXPECT_TRUE(chase->current());
    EXPECT_EQ(Camera3D::current_of_world(preview_camera), preview_camera);

    // The removed camera stays alive in gone, so leaving the tree is what triggers the handover,
    // not destruction.
    std::unique_ptr<Node> gone = root->remove_child(chase);
    EXPECT_TRUE(tv->current());
    EXPECT_EQ(Camera3D::current_of_world(root), tv);
}

TEST(Camera3D, ScreenPositionsRoundTrip) {
    Camera3D camera;
    camera.set_fov(55.0f);
    camera.set_position({0, 10, 13.5f});
    camera.look_at({0, 0.5f, 0});
    const glm::vec2 viewport(1280, 720);

    // The point looked at lies on the view axis, so it lands in the middle: 1280 / 2 and 720 / 2.
    glm::vec2 centre = camera.unproject_position({0, 0.5f, 0}, viewport);
    EXPECT_NEAR(centre.x, 640.0f, 1e-2f);
    EXPECT_NEAR(centre.y, 360.0f, 1e-2f);

    glm::vec3 point(3, 1, 2);
    EXPECT_FALSE(camera.is_position_behind(point));
    // The camera stands at z 13.5 and looks toward -z, so a point at z 20 is behind it.
    EXPECT_TRUE(camera.is_position_behind({0, 12, 20}));
    glm::vec2 pixel = camera.unproject_position(point, viewport);
    EXPECT_LT(pixel.x, 1280.0f);
    EXPECT_GT(pixel.x, 640.0f);  // +x is to the right of a camera looking toward -z
    // Depth is measured along the view axis, not as the straight distance to the point;
    // project_position needs this value to return to the same place.
    float depth = glm::dot(point - camera.global_position(), -camera.global_transform().basis[2]);
    glm::vec3 back = camera.project_position(pixel, depth, viewport);
    EXPECT_NEAR(glm::distance(back, point), 0.0f, 1e-3f);

    glm::vec3 ray = camera.project_ray_normal(pixel, viewport);
    // A dot product of 1 between unit vectors means the ray points straight at the original point.
    EXPECT_NEAR(glm::dot(ray, glm::normalize(point - camera.project_ray_origin(pixel, viewport))), 1.0f,
                1e-5f);
}

}  // namespace
}  // namespace engine
