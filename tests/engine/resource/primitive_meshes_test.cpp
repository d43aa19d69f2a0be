/*
 * Builds each primitive shape and checks its triangles, normals and overall size. Winding is
 * tested twice, against the stored normals and against a point inside the shape, because a
 * generator that flips both winding and normals would pass the first test alone. Each shape brings
 * its own function for that inner point, as a torus or a flat sheet cannot use the origin.
 */
#include "engine/resource/primitive_meshes.hpp"

#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace engine {
namespace {

// For each primitive: the surface, and for a point on it the point inside the
// shape that its faces must turn away from.
struct Shape {
    std::string name;
    Mesh::Surface surface;
    std::function<glm::vec3(const glm::vec3&)> inside;
};

// Serves the shapes that are convex and centred on the origin.
glm::vec3 origin(const glm::vec3&) {
    return glm::vec3(0.0f);
}
// A flat sheet has no inside, so the point is taken one unit against the side it should face.
glm::vec3 below(const glm::vec3& p) {
    return glm::vec3(p.x, p.y - 1.0f, p.z);
}  // single-sided, facing +y
glm::vec3 behind(const glm::vec3& p) {
    return glm::vec3(p.x, p.y, p.z - 1.0f);
}  // single-sided, facing +z

std::vector<Shape> shapes() {
    // Radius of the circle running through the middle of the torus tube: inner 0.45 and outer 0.6
    // give 0.525.
    const float major = (0.45f + 0.6f) * 0.5f;
    // Finds the nearest point on that circle by flattening p onto the xz plane and scaling it to
    // the circle's radius. A point on the axis has no direction, so it falls back to the origin
    // instead of dividing by zero.
    auto tube_centre = [major](const glm::vec3& p) {
        glm::vec2 flat(p.x, p.z);
        float len = glm::length(flat);
        return len > 0.0f ? glm::vec3(flat.x / len * major, 0.0f, flat.y / len * major) : glm::vec3(0.0f);
    };
    // Coarse segment counts and cones with one radius of zero are included because triangles near
    // a pole or a tip can collapse to no area.
    return {
        {"box", PrimitiveMeshes::box({1.0f, 2.0f, 0.5f}), origin},
        {"plane", PrimitiveMeshes::plane({3.0f, 2.0f}), below},
        {"quad", PrimitiveMeshes::quad({1.0f, 0.5f}), behind},
        {"sphere", PrimitiveMeshes::sphere(0.22f), origin},
        {"coarse sphere", PrimitiveMeshes::sphere(1.0f, 3, 2), origin},
        {"cylinder", PrimitiveMeshes::cylinder(0.3f, 0.3f, 1.0f), origin},
        {"tapered cylinder", PrimitiveMeshes::cylinder(0.28f, 0.22f, 0.55f, 16, 3), origin},
        {"cone up", PrimitiveMeshes::cylinder(0.0f, 0.2f, 0.42f, 8), origin},
        {"cone down", PrimitiveMeshes::cylinder(0.2f, 0.0f, 0.42f, 8), origin},
        {"open cone", PrimitiveMeshes::cylinder(0.2f, 1.6f, 18.0f, 20, 1, false, false), origin},
        {"capsule", PrimitiveMeshes::capsule(0.2f, 0.5f), origin},
        {"round capsule", PrimitiveMeshes::capsule(0.3f, 0.6f, 6, 2), origin},
        {"torus", PrimitiveMeshes::torus(0.45f, 0.6f), tube_centre},
        {"disc", PrimitiveMeshes::disc(0.25f, 24), below},
    };
}

TEST(PrimitiveMeshes, EveryTriangleWindsClockwiseSeenFromOutside) {
    for (const Shape& shape : shapes()) {
        SCOPED_TRACE(shape.name);
        const Mesh::Surface& s = shape.surface;
        ASSERT_EQ(Mesh::validate(s), "");
        // validate accepts a surface without normals or uvs, so their lengths are checked here
        // before normals are indexed below.
        ASSERT_EQ(s.normals.size(), s.positions.size());
        ASSERT_EQ(s.uvs.size(), s.positions.size());
        // With no triangles the loop would run zero times and the shape would pass untested.
        ASSERT_GT(s.triangle_count(), 0);
        int wrong_winding = 0, facing_in = 0, bad_normals = 0;
        for (size_t t = 0; t < s.indices.size(); t += 3) {
            uint32_t a = s.indices[t], b = s.indices[t + 1], c = s.indices[t + 2];
            const glm::vec3 &pa = s.positions[a], &pb = s.positions[b], &pc = s.positions[c];
            // Clockwise seen from the front means the right-hand cross points away from the viewer.
            glm::vec3 front = -glm::cross(pb - pa, pc - pa);
            // A fatal check leaves the whole test, so the shapes after this one are not looked at.
            // It also keeps a zero vector from being counted as a winding error.
            ASSERT_GT(glm::length(front), 0.0f) << "degenerate triangle " << t / 3;
            for (uint32_t v : {a, b, c}) {
                // Smooth normals lean away from the flat face, so just the sign is tested, at each
                // corner.
                if (glm::dot(front, s.normals[v]) <= 0.0f) ++wrong_winding;
                if (std::abs(glm::length(s.normals[v]) - 1.0f) > 1e-4f) ++bad_normals;
            }
            glm::vec3 centroid = (pa + pb + pc) / 3.0f;
            // Does not use the normals: the face must point away from the inner point, judged at
            // its centre.
            if (glm::dot(front, centroid - shape.inside(centroid)) <= 0.0f) ++facing_in;
        }
        EXPECT_EQ(wrong_winding, 0);
        EXPECT_EQ(facing_in, 0);
        EXPECT_EQ(bad_normals, 0);
    }
}

TEST(PrimitiveMeshes, SizesMatchWhatWasAsked) {
    struct Case {
        std::string name;
        Mesh::Surface surface;
        glm::vec3 size;
    };
    // The capsule's height includes its round ends, so radius 0.2 and height 1 give 0.4 by 1 by
    // 0.4. The tapered cylinder is as wide as its larger radius, 2 * 0.3. The torus spans 2 * 0.6
    // and is as thick as its radii differ, 0.15.
    const Case cases[] = {
        {"box", PrimitiveMeshes::box({1.0f, 2.0f, 0.5f}), {1.0f, 2.0f, 0.5f}},
        {"sphere", PrimitiveMeshes::sphere(0.5f), {1.0f, 1.0f, 1.0f}},
        {"capsule", PrimitiveMeshes::capsule(0.2f, 1.0f), {0.4f, 1.0f, 0.4f}},
        {"cylinder", PrimitiveMeshes::cylinder(0.1f, 0.3f, 2.0f), {0.6f, 2.0f, 0.6f}},
        {"torus", PrimitiveMeshes::torus(0.45f, 0.6f), {1.2f, 0.15f, 1.2f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Aabb box = PrimitiveMeshes::make(c.surface)->aabb();
        EXPECT_NEAR(box.size.x, c.size.x, 1e-4f);
        EXPECT_NEAR(box.size.y, c.size.y, 1e-4f);
        EXPECT_NEAR(box.size.z, c.size.z, 1e-4f);
        // Shapes are centred on the origin, not standing on it.
        EXPECT_NEAR(glm::length(box.center()), 0.0f, 1e-4f);
    }
}

}  // namespace
}  // namespace engine
