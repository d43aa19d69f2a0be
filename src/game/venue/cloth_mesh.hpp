#pragma once

#include "engine/resource/mesh.hpp"

namespace tarku {

// The sheets the venue show's cloth program waves: banners and flags.
class ClothMesh {
public:
    // A width x height rectangle of cols x rows cells in the x-y plane facing
    // +z, centred on the origin; u runs 0 to 1 left to right and v 0 at the
    // top edge to 1 at the bottom, so the cloth hangs from its top and can
    // bend along its height.
    static engine::Mesh::Surface grid(float width, float height, int cols, int rows);
};

}  // namespace tarku
