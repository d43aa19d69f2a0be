/*
 * Turns chained drawing commands into the points of one path: each command appends to `pts` and
 * returns the outline itself, and the Bezier curves start from the last point stored there.
 * Repeats are removed only in points(), which builds a new list and leaves `pts` as it was, so
 * drawing can go on afterwards.
 */
#include "src/player/chibi_mesh_outline.hpp"

#include <cmath>

namespace tarku {

// Curves are evaluated in double so that a path closing on its start (a full
// circle) lands on it within SAME_POINT at any size.
ChibiMesh::Outline& ChibiMesh::Outline::move_to(float x, float y) {
    pts.emplace_back(x, y);
    return *this;
}

ChibiMesh::Outline& ChibiMesh::Outline::line_to(float x, float y) {
    pts.emplace_back(x, y);
    return *this;
}

// An empty path starts its curve at the origin.
glm::dvec2 ChibiMesh::Outline::_last() const {
    return pts.empty() ? glm::dvec2(0.0) : glm::dvec2(pts.back());
}

ChibiMesh::Outline& ChibiMesh::Outline::quad_to(float cx, float cy, float x, float y) {
    glm::dvec2 a = _last();
    glm::dvec2 q(cx, cy);
    glm::dvec2 e(x, y);
    for (int i = 1; i <= segments; ++i) {
        double t = double(i) / segments;
        glm::dvec2 p = glm::mix(glm::mix(a, q, t), glm::mix(q, e, t), t);
        pts.emplace_back(p);
    }
    return *this;
}

ChibiMesh::Outline& ChibiMesh::Outline::bezier_to(float c1x, float c1y, float c2x, float c2y, float x,
                                                  float y) {
    glm::dvec2 a = _last();
    glm::dvec2 c1(c1x, c1y);
    glm::dvec2 c2(c2x, c2y);
    glm::dvec2 e(x, y);
    for (int i = 1; i <= segments; ++i) {
        double t = double(i) / segments;
        double u = 1.0 - t;
        glm::dvec2 p = u * u * u * a + 3.0 * u * u * t * c1 + 3.0 * u * t * t * c2 + t * t * t * e;
        pts.emplace_back(p);
    }
    return *this;
}

ChibiMesh::Outline& ChibiMesh::Outline::arc(float x, float y, float r, float from, float to) {
    // With segments at 12 this gives 36 steps and 37 points, since both ends are included; a start
    // that repeats the point already drawn is dropped by points().
    int steps = 3 * segments;
    for (int i = 0; i <= steps; ++i) {
        double a = double(from) + (double(to) - double(from)) * i / steps;
        pts.emplace_back(double(x) + double(r) * std::cos(a), double(y) + double(r) * std::sin(a));
    }
    return *this;
}

std::vector<glm::vec2> ChibiMesh::Outline::points() const {
    std::vector<glm::vec2> out;
    for (const glm::vec2& p : pts) {
        // Measured from the last point kept, not the last one seen, so tiny steps add up until one
        // is kept.
        if (!out.empty() && glm::distance(p, out.back()) <= SAME_POINT) continue;
        out.push_back(p);
    }
    if (out.size() > 2 && glm::distance(out.back(), out.front()) <= SAME_POINT) out.pop_back();
    return out;
}

}  // namespace tarku
