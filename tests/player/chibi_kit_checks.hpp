/*
 * Checks a mesh's winding against its normals and answers small geometry questions for tests. A
 * mesh's count is the sum over its surfaces, and the triangle helpers take a triangle number, not
 * an index offset: triangle 2 reads indices 6 to 8.
 */
#pragma once

// Checks shared by the character kit's tests.

#include <glm/glm.hpp>

#include <vector>

#include "engine/resource/mesh.hpp"

namespace tarku::kit_checks {

// Triangles whose front (clockwise as seen from there) is not on the side
// their vertex normals point to.
inline int backward_triangles(const engine::Mesh::Surface& s) {
    int wrong = 0;
    for (size_t i = 0; i + 2 < s.indices.size(); i += 3) {
        uint32_t a = s.indices[i], b = s.indices[i + 1], c = s.indices[i + 2];
        glm::vec3 f = glm::cross(s.positions[b] - s.positions[a], s.positions[c] - s.positions[a]);
        glm::vec3 n = s.normals[a] + s.normals[b] + s.normals[c];
        // Clockwise winding makes the cross product point away from the viewer, so a good triangle
        // gives a negative dot; zero, as from a collapsed triangle, counts as wrong.
        if (glm::dot(f, n) >= 0.0f) ++wrong;
    }
    return wrong;
}

inline int backward_triangles(const engine::Mesh& mesh) {
    int wrong = 0;
    for (const auto& s : mesh.surfaces()) wrong += backward_triangles(s);
    return wrong;
}

inline glm::vec3 triangle_centre(const engine::Mesh::Surface& s, size_t tri) {
    return (s.positions[s.indices[tri * 3]] + s.positions[s.indices[tri * 3 + 1]] +
            s.positions[s.indices[tri * 3 + 2]]) /
           3.0f;
}

inline glm::vec3 triangle_normal(const engine::Mesh::Surface& s, size_t tri) {
    return glm::normalize(s.normals[s.indices[tri * 3]] + s.normals[s.indices[tri * 3 + 1]] +
                          s.normals[s.indices[tri * 3 + 2]]);
}

inline bool inside_polygon(const std::vector<glm::vec2>& poly, glm::vec2 p) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const glm::vec2& a = poly[i];
        const glm::vec2& b = poly[j];
        // Each edge crossed to the right of p flips the answer. A horizontal edge fails the first
        // test, so the division never meets zero.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

}  // namespace tarku::kit_checks
