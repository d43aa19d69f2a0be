#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/resource/aabb.hpp"
#include "engine/resource/material.hpp"

namespace engine {

// Triangle meshes as CPU arrays, one surface per material. Front faces wind
// clockwise as seen from the side their normals point to (the renderer sets
// its front face to match). `revision()` moves on every change, so a mesh
// rebuilt every frame (the ball trail) is uploaded again.
class Mesh {
public:
    struct Surface {
        std::vector<glm::vec3> positions;
        std::vector<glm::vec3> normals;  // empty, or one per position
        std::vector<glm::vec2> uvs;      // empty, or one per position
        std::vector<glm::vec4> colors;   // empty, or one per position (sRGB)
        std::vector<uint32_t> indices;   // three per triangle
        std::shared_ptr<Material> material;

        int triangle_count() const { return int(indices.size() / 3); }
    };

    static std::shared_ptr<Mesh> create() { return std::make_shared<Mesh>(); }
    // A mesh holding just this surface (which must be well formed).
    static std::shared_ptr<Mesh> from_surface(Surface surface, std::shared_ptr<Material> material = nullptr);

    // Empty on success; a surface whose arrays disagree in length, whose index
    // count is not a multiple of three or that points past its vertices is
    // refused with a message and the mesh stays as it was.
    std::string add_surface(Surface surface);
    std::string set_surface(int index, Surface surface);
    void clear();
    int surface_count() const { return int(_surfaces.size()); }
    // Null for an index out of range.
    const Surface* surface(int index) const;
    const std::vector<Surface>& surfaces() const { return _surfaces; }
    void set_surface_material(int index, std::shared_ptr<Material> material);
    std::shared_ptr<Material> surface_material(int index) const;

    // Bounds of every position of every surface (zero size at the origin when empty).
    Aabb aabb() const;
    uint64_t revision() const { return _revision; }

    // Empty when the arrays fit together, else what is wrong.
    static std::string validate(const Surface& surface);

private:
    std::vector<Surface> _surfaces;
    uint64_t _revision = 1;
    mutable Aabb _aabb;
    mutable uint64_t _aabb_revision = 0;
};

}  // namespace engine
