#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "src/player/chibi_mesh.hpp"

namespace tarku {

// A 2D path (y up) accumulated by drawing commands; `points()` gives the
// closed polygon. Every curve command appends `segments` points, an arc three
// times as many plus its start.
class ChibiMesh::Outline {
public:
    std::vector<glm::vec2> pts;
    int segments = 12;

    // Both only append the point: an outline is one path.
    Outline& move_to(float x, float y);
    Outline& line_to(float x, float y);
    Outline& quad_to(float cx, float cy, float x, float y);
    Outline& bezier_to(float c1x, float c1y, float c2x, float c2y, float x, float y);
    Outline& arc(float x, float y, float r, float from, float to);

    // Without points repeating their predecessor, and without a closing point
    // that repeats the first.
    std::vector<glm::vec2> points() const;

    static constexpr float SAME_POINT = 0.000001f;

private:
    glm::dvec2 _last() const;
};

}  // namespace tarku
