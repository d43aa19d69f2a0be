#pragma once

#include "engine/core/node.hpp"
#include "engine/resource/mesh.hpp"

namespace tarku {

// Gives a built character's meshes their coarse cuts (the kit's cut at
// ChibiMesh::COARSE_TOLERANCE), drawn wherever the character is seen so small
// that the two cuts differ by at most half a pixel: a team in the wide match
// view costs a fraction of its triangles, while close-ups keep the fine cut.
class ChibiCoarse {
public:
    // The radius on screen, in pixels, below which a coarse cut of mesh
    // stays within half a pixel of it.
    static float below_pixels(const engine::Mesh& mesh);
    // Every mesh node under root without a coarse cut of its own gets the
    // kit's, where the kit has one.
    static void attach(engine::Node* root);
};

}  // namespace tarku
