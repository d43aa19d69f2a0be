/*
 * A plain value type for layout, drawing and hit tests, whose operations return new rects and
 * leave their operands unchanged.
 */
#pragma once

#include <algorithm>

#include <glm/common.hpp>
#include <glm/vec2.hpp>

namespace engine {

// An axis-aligned rectangle: top-left corner and size, +y down.
struct Rect2 {
    glm::vec2 position{0.0f};
    glm::vec2 size{0.0f};

    constexpr Rect2() = default;
    constexpr Rect2(glm::vec2 p, glm::vec2 s) : position(p), size(s) {}
    constexpr Rect2(float x, float y, float w, float h) : position(x, y), size(w, h) {}

    glm::vec2 end() const { return position + size; }
    glm::vec2 center() const { return position + size * 0.5f; }
    // Left and top edges count as inside, right and bottom as outside, so neighbours sharing an
    // edge do not both claim a point.
    bool has_point(glm::vec2 p) const {
        return p.x >= position.x && p.y >= position.y && p.x < position.x + size.x &&
               p.y < position.y + size.y;
    }
    bool empty() const { return size.x <= 0.0f || size.y <= 0.0f; }
    Rect2 intersection(const Rect2& o) const {
        glm::vec2 a = glm::max(position, o.position);
        glm::vec2 b = glm::min(end(), o.end());
        // Rects that do not meet give a zero size: spans 0 to 10 and 20 to 25 give max(10 - 20, 0)
        // = 0.
        return Rect2(a, glm::max(b - a, glm::vec2(0.0f)));
    }
    // Grown by the given amounts on each side (negative shrinks).
    Rect2 grow_sides(float left, float top, float right, float bottom) const {
        // Shrinking past the middle leaves a negative size, which empty() reports as empty.
        return Rect2(position - glm::vec2(left, top), size + glm::vec2(left + right, top + bottom));
    }
    Rect2 grow(float by) const { return grow_sides(by, by, by, by); }
    bool operator==(const Rect2&) const = default;
};

}  // namespace engine
