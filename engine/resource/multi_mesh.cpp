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
    _visible_instance_count = std::max(count, -1);
    ++_revision;
}

int MultiMesh::visible_count() const {
    if (_visible_instance_count < 0) return instance_count();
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

}  // namespace engine
