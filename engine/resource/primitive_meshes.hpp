#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "engine/resource/mesh.hpp"

namespace engine {

// The engine's stock shapes, as surfaces with positions, outward normals and
// texture coordinates, centred at the origin with y up. Every triangle winds
// clockwise seen from outside (the renderer's front face). Segment counts
// below 3 (around) or 1 (along) are raised to those minimums.
class PrimitiveMeshes {
public:
    // Full sizes along x, y, z; each face maps the whole texture.
    static Mesh::Surface box(const glm::vec3& size);
    // Horizontal rectangle in the x-z plane facing +y.
    static Mesh::Surface plane(const glm::vec2& size);
    // Upright rectangle in the x-y plane facing +z (u left to right, v top to bottom).
    static Mesh::Surface quad(const glm::vec2& size);
    // UV sphere: `segments` around the y axis, `rings` bands from pole to pole.
    static Mesh::Surface sphere(float radius, int segments = 32, int rings = 16);
    // Along y, radius `top` at +height/2 and `bottom` at -height/2; a radius of
    // 0 makes a cone (no cap is made on that end).
    static Mesh::Surface cylinder(float top, float bottom, float height, int segments = 24, int rings = 1,
                                  bool cap_top = true, bool cap_bottom = true);
    // Along y with total height `height` (at least 2 * radius); `rings` bands
    // on each half-sphere.
    static Mesh::Surface capsule(float radius, float height, int segments = 24, int rings = 8);
    // Ring lying in the x-z plane around the y axis.
    static Mesh::Surface torus(float inner_radius, float outer_radius, int rings = 48,
                               int ring_segments = 16);
    // Flat circle in the x-z plane facing +y.
    static Mesh::Surface disc(float radius, int segments = 32);

    static std::shared_ptr<Mesh> make(Mesh::Surface surface, std::shared_ptr<Material> material = nullptr) {
        return Mesh::from_surface(std::move(surface), std::move(material));
    }
};

}  // namespace engine
