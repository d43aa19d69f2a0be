#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/resource/mesh.hpp"
#include "src/player/chibi_mesh.hpp"

namespace tarku {

// The accumulator every generated mesh goes through. Triangles are oriented
// by their vertex normals, never by the order a generator lists them in, so
// a generator only has to get its normals right; degenerate ones (doubled
// area below 1e-8) are dropped.
class ChibiMesh::Builder {
public:
    std::vector<glm::vec3> verts;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<uint32_t> indices;

    // The new vertex's index.
    uint32_t add(const glm::vec3& position, const glm::vec3& normal, const glm::vec2& uv = glm::vec2(0.0f));
    void tri(uint32_t a, uint32_t b, uint32_t c);
    // One triangle surface of the four arrays.
    std::shared_ptr<engine::Mesh> mesh() const;

    static constexpr float MIN_DOUBLED_AREA_SQUARED = 1e-16f;
};

}  // namespace tarku
