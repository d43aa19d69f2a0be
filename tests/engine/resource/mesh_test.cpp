/*
 * Checks how meshes, instance sets and materials accept or refuse changes and how their revision
 * counters report them. A counter rises on an accepted change and stays put when a call is refused
 * or ignored, so comparing it with a remembered value tells whether the data moved. Mesh setters
 * report a refusal as text, while the others drop bad input silently.
 */
#include "engine/resource/mesh.hpp"

#include <gtest/gtest.h>

#include "engine/resource/material.hpp"
#include "engine/resource/multi_mesh.hpp"
#include "engine/resource/primitive_meshes.hpp"

namespace engine {
namespace {

// A valid surface with just positions and indices; the other vertex arrays are left empty, which
// is allowed.
Mesh::Surface triangle() {
    Mesh::Surface s;
    s.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    s.indices = {0, 1, 2};
    return s;
}

TEST(Mesh, RevisionMovesOnEveryChange) {
    Mesh mesh;
    uint64_t r = mesh.revision();
    // Holds r by reference and moves it forward, so each call compares with the change just before
    // it, not with the start.
    auto step = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_GT(mesh.revision(), r);
        r = mesh.revision();
    };
    ASSERT_EQ(mesh.add_surface(triangle()), "");
    step("add");
    ASSERT_EQ(mesh.set_surface(0, PrimitiveMeshes::box({1, 1, 1})), "");
    step("replace");
    // The triangle was flat in z, so a depth of 1 shows that the bounds were worked out again.
    EXPECT_EQ(mesh.aabb().size, glm::vec3(1, 1, 1));
    mesh.set_surface_material(0, Material::create());
    step("material");
    mesh.clear();
    step("clear");
    EXPECT_EQ(mesh.surface_count(), 0);
    EXPECT_EQ(mesh.aabb().size, glm::vec3(0.0f));
}

TEST(Mesh, MalformedSurfacesAreRefusedAndChangeNothing) {
    struct Case {
        const char* name;
        std::function<void(Mesh::Surface&)> spoil;
    };
    // Each entry breaks one rule: the vertices are 0 to 2, so index 3 is out of range; four
    // indices do not make whole triangles; and an optional array must be empty or exactly as long
    // as the positions.
    const Case cases[] = {
        {"index past the vertices", [](Mesh::Surface& s) { s.indices[2] = 3; }},
        {"not whole triangles", [](Mesh::Surface& s) { s.indices.push_back(0); }},
        {"normals short",
         [](Mesh::Surface& s) {
             s.normals = {{0, 0, 1}};
         }},
        {"uvs long", [](Mesh::Surface& s) { s.uvs.assign(4, glm::vec2(0.0f)); }},
        {"colours short", [](Mesh::Surface& s) { s.colors.assign(2, glm::vec4(1.0f)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh mesh;
        ASSERT_EQ(mesh.add_surface(triangle()), "");
        uint64_t r = mesh.revision();
        Mesh::Surface bad = triangle();
        c.spoil(bad);
        EXPECT_NE(mesh.add_surface(bad), "");
        EXPECT_NE(mesh.set_surface(0, bad), "");
        EXPECT_EQ(mesh.surface_count(), 1);
        EXPECT_EQ(mesh.surface(0)->indices, triangle().indices);
        // A refused call must leave the counter alone, or a reader would take it for new data.
        EXPECT_EQ(mesh.revision(), r);
    }
    Mesh empty;
    // set_surface replaces and does not append, so even a valid surface is refused when slot 0
    // does not exist.
    EXPECT_NE(empty.set_surface(0, triangle()), "");
    EXPECT_EQ(empty.surface(0), nullptr);
}

TEST(MultiMesh, VisibleCountAndRevision) {
    MultiMesh mm;
    mm.set_instance_count(10);
    EXPECT_EQ(mm.visible_count(), 10);  // -1 draws them all
    mm.set_visible_instance_count(4);
    EXPECT_EQ(mm.visible_count(), 4);
    // A request above the instance count is cut down to it when read, here 50 to 10. Negative
    // values are stored as -1.
    mm.set_visible_instance_count(50);
    EXPECT_EQ(mm.visible_count(), 10);
    mm.set_visible_instance_count(-7);
    EXPECT_EQ(mm.visible_instance_count(), -1);

    uint64_t r = mm.revision();
    mm.set_instance_custom_data(9, {0.5f, 0, 0, 1});
    EXPECT_GT(mm.revision(), r);
    r = mm.revision();
    mm.set_instance_color(10, Color(1, 0, 0));  // past the end: ignored
    mm.set_instance_transform(-1, Transform3D());
    EXPECT_EQ(mm.revision(), r);
    // Reading past the end gives white, the same as a fresh instance.
    EXPECT_EQ(mm.instance_color(10), Color(1, 1, 1, 1));

    // Growing keeps what was written and starts new instances blank.
    mm.set_instance_count(12);
    EXPECT_EQ(mm.instance_custom_data(9), glm::vec4(0.5f, 0, 0, 1));
    EXPECT_EQ(mm.instance_custom_data(11), glm::vec4(0.0f));
    EXPECT_EQ(mm.instance_color(11), Color(1, 1, 1, 1));
    mm.set_instance_count(3);
    // The visible setting is still -1 from above, so the count follows the shrink from 12 to 3.
    EXPECT_EQ(mm.visible_count(), 3);
}

TEST(Material, NextPassChainCannotLoopBack) {
    auto toon = Material::create(Material::Kind::TOON);
    auto outline = Material::create(Material::Kind::UNSHADED);
    toon->set_next_pass(outline);
    outline->set_next_pass(toon);  // would draw forever and never be freed
    // The link that would close the loop is refused and the pointer stays null.
    EXPECT_EQ(outline->next_pass(), nullptr);
    // Linking to itself is refused as well, and keeps the earlier next pass instead of clearing
    // it.
    toon->set_next_pass(toon);
    EXPECT_EQ(toon->next_pass(), outline);

    uint64_t r = outline->revision();
    outline->set_parameter("grow", 0.012f);
    EXPECT_GT(outline->revision(), r);
    // A name that was never set gives null, so the pointer is checked before it is read.
    ASSERT_NE(outline->parameter("grow"), nullptr);
    EXPECT_EQ(std::get<float>(*outline->parameter("grow")), 0.012f);
    EXPECT_EQ(outline->parameter("missing"), nullptr);
}

}  // namespace
}  // namespace engine
