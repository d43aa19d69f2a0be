// What a frame costs, as the renderer's statistics tell it: draws and
// triangles by pass and by the scene's own group tags.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/app/app.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/renderer.hpp"
#include "engine/resource/environment.hpp"
#include "engine/resource/material.hpp"
#include "engine/resource/multi_mesh.hpp"
#include "engine/resource/primitive_meshes.hpp"
#include "engine/scene/camera_3d.hpp"
#include "engine/scene/directional_light_3d.hpp"
#include "engine/scene/mesh_instance_3d.hpp"
#include "engine/scene/multi_mesh_instance_3d.hpp"
#include "engine/scene/world_environment.hpp"

namespace {

using namespace engine;

// The tests on coarse cuts and specks compare sizes in pixels, so their expected counts hold for
// this picture size.
constexpr int WIDTH = 320;
constexpr int HEIGHT = 240;

std::shared_ptr<Material> toon(const Color& c) {
    auto m = Material::create(Material::Kind::TOON);
    m->set_albedo(c);
    return m;
}

// A toon surface with an ink shell chained after it.
std::shared_ptr<Material> inked(const Color& c) {
    auto m = toon(c);
    auto ink = Material::create(Material::Kind::UNSHADED);
    ink->set_albedo(Color(0.1f, 0.1f, 0.1f));
    // With front faces culled, the grown copy shows just its far side, which the surface itself
    // covers except for a rim around the silhouette.
    ink->set_cull_mode(Material::CullMode::FRONT);
    ink->set_grow(0.02f);
    m->set_next_pass(ink);
    return m;
}

// Counts surface 0, taking three indices for each triangle. That is enough for the meshes whose
// cost the tests expect.
int64_t triangles_of(const std::shared_ptr<Mesh>& mesh) {
    return int64_t(mesh->surface(0)->indices.size() / 3);
}

// Gives each test its own App and draws through the one shared Renderer. `world` and `camera` are
// replaced by make_world(), so node pointers from before that call must not be used after it.
class FrameCost : public ::testing::Test {
protected:
    void SetUp() override {
        _app = std::make_unique<App>(AppOptions{.width = WIDTH, .height = HEIGHT, .vsync = false});
        // The skip ends SetUp here, and the test body does not run on a machine without a display.
        if (!_app->has_display()) GTEST_SKIP() << "no GL display on this machine";
        renderer().attach(*_app);
        // The renderer is shared between tests, so a sample count set by an earlier one would
        // otherwise carry over.
        renderer().set_msaa_samples(1);
        make_world();
    }

    // An empty world with its camera, in place of the one before.
    void make_world() {
        // The old world has to leave the tree before the new one is made, or its meshes would go
        // on being counted. `world` is null on the first call.
        if (world) _app->tree().root()->remove_child(world);
        world = _app->tree().root()->make_child<Node3D>("World");
        auto* we = world->make_child<WorldEnvironment>();
        we->set_environment(Environment::create());
        camera = world->make_child<Camera3D>("Camera");
        camera->set_position(glm::vec3(0.0f, 4.0f, 8.0f));
        camera->look_at(glm::vec3(0.0f));
        camera->make_current();
    }

    void TearDown() override {
        // The world hangs in the app's tree, so it is taken out while the app still exists.
        if (_app) _app->tree().root()->remove_child(world);
        _app.reset();
    }

    static Renderer& renderer() { return Renderer::get(); }
    // The result refers to the renderer's own statistics, so the numbers should be read before the
    // next frame is drawn.
    const FrameStats& frame() {
        _app->run_frame(1.0 / 60.0);
        return renderer().stats();
    }

    // The sun casts shadows and shines obliquely downward. The node is returned so that a case can
    // turn it another way.
    DirectionalLight3D* add_sun() {
        auto* sun = world->make_child<DirectionalLight3D>();
        sun->set_shadow_enabled(true);
        sun->set_rotation(glm::vec3(glm::radians(-60.0f), glm::radians(30.0f), 0.0f));
        return sun;
    }

    // The shadow switch is a required argument because it decides whether a mesh adds a draw to
    // the SHADOW pass.
    MeshInstance3D* add_mesh(Node* parent, const std::shared_ptr<Mesh>& mesh, const glm::vec3& position,
                             bool shadow) {
        auto* node = parent->make_child<MeshInstance3D>();
        node->set_mesh(mesh);
        node->set_position(position);
        node->set_cast_shadow(shadow);
        return node;
    }

    std::unique_ptr<App> _app;
    Node3D* world = nullptr;
    Camera3D* camera = nullptr;
};

TEST_F(FrameCost, DrawsAreSplitByPassAndByTheNearestTaggedAncestor) {
    add_sun();
    // Group 1: a floor that casts nothing and an inked crate that casts.
    auto* venue = world->make_child<Node3D>("Venue");
    venue->set_stats_group(1);
    // The floor has a single material pass and the crate has an ink shell, so the two cost
    // different numbers of draws.
    auto floor = PrimitiveMeshes::make(PrimitiveMeshes::plane({10.0f, 10.0f}), toon(Color(0.6f, 0.6f, 0.6f)));
    auto crate =
        PrimitiveMeshes::make(PrimitiveMeshes::box({1.0f, 1.0f, 1.0f}), inked(Color(0.8f, 0.4f, 0.2f)));
    add_mesh(venue, floor, glm::vec3(0.0f), false);
    add_mesh(venue, crate, glm::vec3(-2.0f, 0.5f, 0.0f), true);
    // Group 2 reaches a grandchild through an untagged node; a tag of its own wins.
    auto* people = world->make_child<Node3D>("People");
    people->set_stats_group(2);
    auto* body = people->make_child<Node3D>("Body");
    auto head = PrimitiveMeshes::make(PrimitiveMeshes::sphere(0.5f, 16, 8), inked(Color(0.9f, 0.7f, 0.6f)));
    add_mesh(body, head, glm::vec3(1.5f, 1.0f, 0.0f), true);
    auto hat =
        PrimitiveMeshes::make(PrimitiveMeshes::cylinder(0.3f, 0.3f, 0.3f), toon(Color(0.2f, 0.2f, 0.8f)));
    // Without its own tag the hat would be counted in group 2 with the rest of the person.
    add_mesh(body, hat, glm::vec3(1.5f, 1.7f, 0.0f), false)->set_stats_group(3);
    // Untagged: group 0.
    auto ball = PrimitiveMeshes::make(PrimitiveMeshes::sphere(0.2f, 8, 4), toon(Color(1.0f, 1.0f, 0.2f)));
    add_mesh(world, ball, glm::vec3(0.0f, 2.0f, 1.0f), false);

    const FrameStats& s = frame();

    struct Case {
        FrameStats::Pass pass;
        int group;
        int draws;
        int64_t triangles;
    };
    // Group 1 shows the split: the floor and the crate make 2 MAIN draws, the crate's ink shell
    // makes 1 NEXT_PASS draw, and the crate alone casts, for 1 SHADOW draw. The rows of zeros
    // check that a group is not charged for a pass it takes no part in.
    const Case cases[] = {
        {FrameStats::SHADOW, 1, 1, triangles_of(crate)},
        {FrameStats::MAIN, 1, 2, triangles_of(floor) + triangles_of(crate)},
        {FrameStats::NEXT_PASS, 1, 1, triangles_of(crate)},
        {FrameStats::SHADOW, 2, 1, triangles_of(head)},
        {FrameStats::MAIN, 2, 1, triangles_of(head)},
        {FrameStats::NEXT_PASS, 2, 1, triangles_of(head)},
        {FrameStats::MAIN, 3, 1, triangles_of(hat)},
        {FrameStats::NEXT_PASS, 3, 0, 0},
        {FrameStats::MAIN, 0, 1, triangles_of(ball)},
        {FrameStats::SHADOW, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("pass " + std::to_string(c.pass) + ", group " + std::to_string(c.group));
        EXPECT_EQ(s.by_pass[size_t(c.pass)][size_t(c.group)].draw_calls, c.draws);
        EXPECT_EQ(s.by_pass[size_t(c.pass)][size_t(c.group)].triangles, c.triangles);
    }
    // The 3D passes add up to the frame's totals.
    int64_t triangles = 0;
    // The totals are counted apart from the per-group entries, so a draw missing from either one
    // shows up as a difference.
    int draws = 0;
    for (FrameStats::Pass p : {FrameStats::SHADOW, FrameStats::MAIN, FrameStats::NEXT_PASS}) {
        triangles += s.pass_total(p).triangles;
        draws += s.pass_total(p).draw_calls;
    }
    EXPECT_EQ(draws, s.draw_calls);
    EXPECT_EQ(triangles, s.triangles);
    EXPECT_EQ(s.pass_total(FrameStats::SHADOW).draw_calls, s.shadow_draw_calls);
}

TEST_F(FrameCost, MergedDrawsOfTwoGroupsKeepEachGroupsTriangles) {
    // The same mesh and material in two groups merge into one instanced call.
    auto mesh =
        PrimitiveMeshes::make(PrimitiveMeshes::box({0.5f, 0.5f, 0.5f}), toon(Color(0.5f, 0.8f, 0.3f)));
    for (int group : {4, 5}) {
        auto* holder = world->make_child<Node3D>();
        holder->set_stats_group(group);
        add_mesh(holder, mesh, glm::vec3(float(group - 4) * 1.5f, 0.0f, 0.0f), false);
    }
    const FrameStats& s = frame();
    EXPECT_EQ(s.draw_calls, 1);
    const auto& main = s.by_pass[size_t(FrameStats::MAIN)];
    // A merged call cannot be split between groups. Which of the two is charged for it is left
    // open; the sum must be 1.
    EXPECT_EQ(main[4].draw_calls + main[5].draw_calls, 1);
    // Triangles can be split, so each group keeps those of its own instance.
    EXPECT_EQ(main[4].triangles, triangles_of(mesh));
    EXPECT_EQ(main[5].triangles, triangles_of(mesh));
}

// Each pass draws the cut its own picture needs: the main picture and the
// ink shell by the mesh's size in pixels, the light's map by its size in texels.
TEST_F(FrameCost, ACoarseCutIsDrawnWhereTheMeshIsSmall) {
    // All the cuts use this one material, so they differ from the fine mesh in their surfaces and
    // not in how they are shaded.
    auto material = inked(Color(0.9f, 0.7f, 0.6f));
    auto fine = PrimitiveMeshes::make(PrimitiveMeshes::sphere(0.5f, 32, 16), material);
    auto coarse = PrimitiveMeshes::make(PrimitiveMeshes::sphere(0.5f, 8, 4), material);
    auto two_surfaces = PrimitiveMeshes::make(PrimitiveMeshes::sphere(0.5f, 8, 4), material);
    // Two surfaces against the fine mesh's one: the renderer must refuse this cut even when the
    // size would allow it.
    two_surfaces->add_surface(*coarse->surface(0));
    // From the camera at (0, 4, 8) this point is about 3.4 m away and the far one about 48 m,
    // while the sphere keeps its size of 1 m.
    const glm::vec3 near(0.0f, 2.5f, 5.0f);
    const glm::vec3 far(0.0f, 0.5f, -40.0f);

    struct Case {
        const char* what;
        glm::vec3 position;
        std::shared_ptr<Mesh> cut;
        // One threshold serves both measures. At 40 the near sphere is larger than that in screen
        // pixels but smaller in shadow texels, so the main picture stays fine and the light's map
        // gets the coarse cut.
        float below_pixels;
        int64_t main_triangles;  // the ink shell draws the same cut
        int64_t shadow_triangles;
    };
    const Case cases[] = {
        {"near and large in the light's map: fine everywhere", near, coarse, 4.0f, triangles_of(fine),
         triangles_of(fine)},
        {"far on screen, still many texels of the map", far, coarse, 4.0f, triangles_of(coarse),
         triangles_of(fine)},
        {"near on screen, few texels of the map", near, coarse, 40.0f, triangles_of(fine),
         triangles_of(coarse)},
        {"small everywhere", far, coarse, 1000.0f, triangles_of(coarse), triangles_of(coarse)},
        {"a cut of other surfaces is no cut of this mesh", far, two_surfaces, 1000.0f, triangles_of(fine),
         triangles_of(fine)},
    };
    // A wide casting floor spreads the light's map over the whole view, as a
    // court does.
    auto floor =
        PrimitiveMeshes::make(PrimitiveMeshes::plane({400.0f, 400.0f}), toon(Color(0.6f, 0.6f, 0.6f)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh world for each case keeps the previous sphere and sun out of the counts.
        make_world();
        add_sun();
        add_mesh(world, floor, glm::vec3(0.0f), true);
        add_mesh(world, fine, c.position, true)->set_coarse_mesh(c.cut, c.below_pixels);
        const FrameStats& s = frame();
        EXPECT_EQ(s.pass_total(FrameStats::MAIN).triangles, c.main_triangles + triangles_of(floor));
        EXPECT_EQ(s.pass_total(FrameStats::NEXT_PASS).triangles, c.main_triangles);
        EXPECT_EQ(s.pass_total(FrameStats::SHADOW).triangles, c.shadow_triangles + triangles_of(floor));
        // The floor costs a main and a shadow draw; the sphere costs a main, an ink and a shadow
        // draw: 2 + 3 = 5.
        EXPECT_EQ(s.draw_calls, 5);
    }
    // A new mesh drops the cut made for the old one.
    auto* node = add_mesh(world, fine, far, false);
    node->set_coarse_mesh(coarse, 1000.0f);
    // Passing the mesh the node already has still drops the cut, so callers have to set the cut
    // after the mesh.
    node->set_mesh(fine);
    EXPECT_EQ(node->coarse_mesh(), nullptr);
}

// Work nobody could see is left out; what can be seen stays.
TEST_F(FrameCost, WorkThatCannotBeSeenIsLeftOut) {
    // Lays 20 cubes from x = -5 to x = 4.5. At z = 20 the row is behind the camera, which stands
    // at z = 8 and looks toward the origin. Every call returns a new batch, so a case can move an
    // instance without touching another case.
    auto row_of_cubes = [](float z) {
        auto mm = MultiMesh::create();
        mm->set_mesh(
            PrimitiveMeshes::make(PrimitiveMeshes::box({0.3f, 0.3f, 0.3f}), toon(Color(0.9f, 0.9f, 0.9f))));
        mm->set_instance_count(20);
        for (int i = 0; i < 20; ++i)
            mm->set_instance_transform(
                i, Transform3D(glm::mat3(1.0f), glm::vec3(float(i) * 0.5f - 5.0f, 0.2f, z)));
        return mm;
    };
    auto inked_sphere =
        PrimitiveMeshes::make(PrimitiveMeshes::sphere(0.05f, 8, 4), inked(Color(0.9f, 0.2f, 0.2f)));
    auto crate =
        PrimitiveMeshes::make(PrimitiveMeshes::box({1.0f, 1.0f, 1.0f}), toon(Color(0.3f, 0.7f, 0.3f)));
    auto floor = PrimitiveMeshes::make(PrimitiveMeshes::plane({20.0f, 20.0f}), toon(Color(0.6f, 0.6f, 0.6f)));
    auto grain =
        PrimitiveMeshes::make(PrimitiveMeshes::box({0.004f, 0.004f, 0.004f}), toon(Color(0.3f, 0.3f, 0.3f)));
    auto post =
        PrimitiveMeshes::make(PrimitiveMeshes::box({0.5f, 2.0f, 0.5f}), toon(Color(0.7f, 0.3f, 0.3f)));

    struct Case {
        const char* what;
        // Run after make_world(). The lambdas capture by reference and read `world` when called,
        // so their nodes land in the new world and not in the one that was current when the table
        // was built.
        std::function<void()> build;
        int main_draws;
        int next_pass_draws;
        int shadow_draws;
    };
    const Case cases[] = {
        {"instances all behind the camera",
         [&] {
             auto* n = world->make_child<MultiMeshInstance3D>();
             n->set_multimesh(row_of_cubes(20.0f));
             n->set_cast_shadow(false);
         },
         0, 0, 0},
        {"one instance of the batch in view draws the batch",
         [&] {
             auto mm = row_of_cubes(20.0f);
             // Brings one of the 20 instances into view. Culling works on the batch as a whole, so
             // this is enough to have it drawn, in one call.
             mm->set_instance_transform(3, Transform3D(glm::mat3(1.0f), glm::vec3(0.0f)));
             auto* n = world->make_child<MultiMeshInstance3D>();
             n->set_multimesh(mm);
             n->set_cast_shadow(false);
         },
         1, 0, 0},
        {"an ink shell on a speck far away",
         [&] { add_mesh(world, inked_sphere, glm::vec3(0.0f, 0.0f, -150.0f), false); }, 1, 0, 0},
        {"an ink shell on the same speck up close",
         [&] { add_mesh(world, inked_sphere, glm::vec3(0.0f, 3.5f, 6.5f), false); }, 1, 1, 0},
        {"a caster in view and one far beside the light's map",
         [&] {
             add_sun();
             add_mesh(world, crate, glm::vec3(0.0f, 0.5f, 0.0f), true);
             // At 400 m to the side this crate is neither in the picture nor near anything whose
             // shadow could be seen, so it adds to no pass.
             add_mesh(world, crate, glm::vec3(400.0f, 0.5f, 0.0f), true);
         },
         1, 0, 1},
        {"a caster beside the view, the light carrying its shadow away from it",
         [&] {
             // The light now runs toward +x and down at 45 degrees. The post at x = 14 throws its
             // shadow further right, away from the view.
             add_sun()->set_rotation(glm::vec3(glm::radians(-45.0f), glm::radians(-90.0f), 0.0f));
             add_mesh(world, crate, glm::vec3(0.0f, 0.5f, 0.0f), true);
             add_mesh(world, post, glm::vec3(14.0f, 0.5f, 0.0f), true);
         },
         1, 0, 1},
        {"a caster beside the view, the light carrying its shadow into it",
         [&] {
             add_sun()->set_rotation(glm::vec3(glm::radians(-45.0f), glm::radians(-90.0f), 0.0f));
             add_mesh(world, crate, glm::vec3(0.0f, 0.5f, 0.0f), true);
             // From a height of 10 the light moves 10 m sideways before it reaches the floor, so
             // the shadow falls near x = -4. The post itself is out of view and costs a shadow
             // draw alone.
             add_mesh(world, post, glm::vec3(-14.0f, 10.0f, 0.0f), true);
         },
         1, 0, 2},
        {"a caster smaller than a texel of the map",
         [&] {
             add_sun();
             add_mesh(world, floor, glm::vec3(0.0f), true);
             add_mesh(world, crate, glm::vec3(0.0f, 0.5f, 0.0f), true);
             // The 4 mm grain is still drawn in the main pass, which makes 3 draws there, but it
             // is dropped from the light's map, which keeps the floor and the crate.
             add_mesh(world, grain, glm::vec3(1.0f, 0.5f, 1.0f), true);
         },
         3, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make_world();
        c.build();
        const FrameStats& s = frame();
        EXPECT_EQ(s.pass_total(FrameStats::MAIN).draw_calls, c.main_draws);
        EXPECT_EQ(s.pass_total(FrameStats::NEXT_PASS).draw_calls, c.next_pass_draws);
        EXPECT_EQ(s.pass_total(FrameStats::SHADOW).draw_calls, c.shadow_draws);
    }
}

}  // namespace
