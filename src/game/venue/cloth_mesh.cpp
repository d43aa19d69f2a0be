/*
 * Lays out a flat sheet as one shared grid of vertices, row by row from the top, then joins them
 * into two triangles per cell.
 */
#include "src/game/venue/cloth_mesh.hpp"

#include <algorithm>

namespace tarku {

engine::Mesh::Surface ClothMesh::grid(float width, float height, int cols, int rows) {
    // Counts below 1 become 1, which keeps the divisions by cols and rows below from meeting zero.
    cols = std::max(cols, 1);
    rows = std::max(rows, 1);
    engine::Mesh::Surface s;
    for (int r = 0; r <= rows; ++r) {
        for (int c = 0; c <= cols; ++c) {
            float u = float(c) / float(cols);
            float v = float(r) / float(rows);
            s.positions.emplace_back((u - 0.5f) * width, (0.5f - v) * height, 0.0f);
            s.normals.emplace_back(0.0f, 0.0f, 1.0f);
            s.uvs.emplace_back(u, v);
        }
    }
    // A row holds cols + 1 vertices: with cols = 4, vertex (2, 1) has index 11.
    auto at = [cols](int r, int c) { return uint32_t(r * (cols + 1) + c); };
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            // Clockwise seen from +z, the side the normals face.
            s.indices.insert(s.indices.end(), {at(r, c), at(r, c + 1), at(r + 1, c)});
            s.indices.insert(s.indices.end(), {at(r, c + 1), at(r + 1, c + 1), at(r + 1, c)});
        }
    }
    return s;
}

}  // namespace tarku
