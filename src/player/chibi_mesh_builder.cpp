#include "src/player/chibi_mesh_builder.hpp"

namespace tarku {

uint32_t ChibiMesh::Builder::add(const glm::vec3& position, const glm::vec3& normal, const glm::vec2& uv) {
    verts.push_back(position);
    normals.push_back(normal);
    uvs.push_back(uv);
    return uint32_t(verts.size() - 1);
}

void ChibiMesh::Builder::tri(uint32_t a, uint32_t b, uint32_t c) {
    glm::vec3 f = glm::cross(verts[b] - verts[a], verts[c] - verts[a]);
    if (glm::dot(f, f) < MIN_DOUBLED_AREA_SQUARED) return;
    // Front faces wind clockwise seen from where the normals point: a
    // counter-clockwise order there (f along the normals) is reversed.
    bool along_normals = glm::dot(f, normals[a] + normals[b] + normals[c]) > 0.0f;
    indices.push_back(a);
    indices.push_back(along_normals ? c : b);
    indices.push_back(along_normals ? b : c);
}

std::shared_ptr<engine::Mesh> ChibiMesh::Builder::mesh() const {
    engine::Mesh::Surface surface;
    surface.positions = verts;
    surface.normals = normals;
    surface.uvs = uvs;
    surface.indices = indices;
    return engine::Mesh::from_surface(std::move(surface));
}

}  // namespace tarku
