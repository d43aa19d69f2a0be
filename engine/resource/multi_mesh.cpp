/*
 * Keeps per-instance transforms, colours and custom values in three parallel arrays that
 * set_instance_count() resizes together, so one index check serves them all. Setters that take
 * effect move the revision, and instance_bounds() uses it, together with the mesh's identity and
 * revision, to decide whether its cached box still holds.
 */
#include "engine/resource/multi_mesh.hpp"

#include <algorithm>

namespace engine {

void MultiMesh::set_mesh(std::shared_ptr<Mesh> mesh) {
    _mesh = std::move(mesh);
    ++_revision;
}

void MultiMesh::set_use_colors(bool on) {
    _use_colors = on;
    ++_revision;
}

void MultiMesh::set_use_custom_data(bool on) {
    _use_custom_data = on;
    ++_revision;
}

void MultiMesh::set_instance_count(int count) {
    size_t n = size_t(std::max(count, 0));
    _transforms.resize(n);
    _colors.resize(n, Color(1.0f, 1.0f, 1.0f, 1.0f));
    _custom.resize(n, glm::vec4(0.0f));
    ++_revision;
}

void MultiMesh::set_visible_instance_count(int count) {
    // Negative counts collapse to -1, the value that means no limit.
    _visible_instance_count = std::max(count, -1);
    ++_revision;
}

int MultiMesh::visible_count() const {
    if (_visible_instance_count < 0) return instance_count();
    // The limit is applied on reading, not when the count changes: a limit of 10 over 4 instances
    // draws 4, and draws 10 once there are 20.
    return std::min(_visible_instance_count, instance_count());
}

void MultiMesh::set_instance_transform(int index, const Transform3D& transform) {
    if (!_valid(index)) return;
    _transforms[size_t(index)] = transform;
    ++_revision;
}

Transform3D MultiMesh::instance_transform(int index) const {
    return _valid(index) ? _transforms[size_t(index)] : Transform3D();
}

void MultiMesh::set_instance_color(int index, const Color& color) {
    if (!_valid(index)) return;
    _colors[size_t(index)] = color;
    ++_revision;
}

Color MultiMesh::instance_color(int index) const {
    return _valid(index) ? _colors[size_t(index)] : Color(1.0f, 1.0f, 1.0f, 1.0f);
}

void MultiMesh::set_instance_custom_data(int index, const glm::vec4& data) {
    if (!_valid(index)) return;
    _custom[size_t(index)] = data;
    ++_revision;
}

glm::vec4 MultiMesh::instance_custom_data(int index) const {
    return _valid(index) ? _custom[size_t(index)] : glm::vec4(0.0f);
}

Aabb MultiMesh::instance_bounds() const {
    const Mesh* mesh = _mesh.get();
    uint64_t mesh_revision = mesh ? mesh->revision() : 0;
    // The mesh is shared and can change without this object's revision moving, so its own revision
    // is compared too.
    if (_bounds_revision == _revision && _bounds_mesh == mesh && _bounds_mesh_revision == mesh_revision)
        return _bounds;
    // The keys are stored before the early return below, so an empty result is cached as well.
    _bounds_revision = _revision;
    _bounds_mesh = mesh;
    _bounds_mesh_revision = mesh_revision;
    _bounds = Aabb();
    int count = visible_count();
    if (!mesh || count == 0) return _bounds;
    Aabb local = mesh->aabb();
    glm::vec3 center = local.center(), half = local.size * 0.5f;
    for (int i = 0; i < count; ++i) {
        const Transform3D& t = _transforms[size_t(i)];
        // The box turned with its instance, boxed again on the axes.
        glm::vec3 c = t.basis * center + t.origin;
        // Each half side spreads along the absolute value of its turned axis. A quarter turn about
        // Y takes half sides (1, 2, 3) to (3, 2, 1).
        glm::vec3 e =
            glm::abs(t.basis[0]) * half.x + glm::abs(t.basis[1]) * half.y + glm::abs(t.basis[2]) * half.z;
        Aabb box{c - e, 2.0f * e};
        // The first box replaces the default one; merging with that would add the origin to the
        // bounds.
        _bounds = i == 0 ? box : _bounds.merged(box);
    }
    return _bounds;
}

}  // namespace engine
