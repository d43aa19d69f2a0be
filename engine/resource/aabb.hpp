#pragma once

#include <glm/glm.hpp>

namespace engine {

// Axis-aligned box: a corner and a size (never negative once built from points).
struct Aabb {
    glm::vec3 position{0.0f};
    glm::vec3 size{0.0f};

    glm::vec3 end() const { return position + size; }
    glm::vec3 center() const { return position + size * 0.5f; }
    bool contains(const glm::vec3& p) const {
        glm::vec3 e = end();
        return p.x >= position.x && p.y >= position.y && p.z >= position.z && p.x <= e.x && p.y <= e.y &&
               p.z <= e.z;
    }
    // Grows to take in `p`.
    void expand_to(const glm::vec3& p) {
        glm::vec3 lo = glm::min(position, p), hi = glm::max(end(), p);
        position = lo;
        size = hi - lo;
    }
    Aabb merged(const Aabb& other) const {
        Aabb out = *this;
        out.expand_to(other.position);
        out.expand_to(other.end());
        return out;
    }
    bool operator==(const Aabb&) const = default;
};

}  // namespace engine
