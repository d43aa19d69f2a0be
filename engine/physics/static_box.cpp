/*
 * Keeps one process-wide list of the live boxes and filters it to tell a body which ones it can
 * meet. A box joins the list in its constructor and leaves it in its destructor, so the plain
 * pointers in it stay valid. The list has no lock, so boxes are to be created, destroyed and
 * queried from one thread.
 */
#include "engine/physics/static_box.hpp"

#include <algorithm>

#include "engine/scene/camera_3d.hpp"

namespace engine {

namespace {

// Never destroyed: a box owned by some static tree may die after the
// registry would have during exit.
std::vector<StaticBox*>& registry() {
    static auto* boxes = new std::vector<StaticBox*>();
    return *boxes;
}

}  // namespace

StaticBox::StaticBox(std::string name, const glm::vec3& size) : Node3D(std::move(name)) {
    set_size(size);
    registry().push_back(this);
}

StaticBox::~StaticBox() {
    auto& boxes = registry();
    boxes.erase(std::remove(boxes.begin(), boxes.end(), this), boxes.end());
}

void StaticBox::set_size(const glm::vec3& size) {
    _size = glm::max(size, glm::vec3(0.0f));
}

Aabb StaticBox::world_bounds() const {
    Transform3D global = global_transform();
    glm::vec3 half = _size * 0.5f;
    Aabb bounds{global.origin, glm::vec3(0.0f)};
    bool first = true;
    // Bits 0, 1 and 2 of `corner` choose the sign of x, y and z, which yields the eight corners. A
    // size of (4, 1, 2) turned a quarter about y gives bounds of size (2, 1, 4).
    for (int corner = 0; corner < 8; ++corner) {
        glm::vec3 local((corner & 1) ? half.x : -half.x, (corner & 2) ? half.y : -half.y,
                        (corner & 4) ? half.z : -half.z);
        glm::vec3 world = global.xform(local);
        if (first) {
            bounds.position = world;
            first = false;
        } else {
            bounds.expand_to(world);
        }
    }
    return bounds;
}

std::vector<const StaticBox*> StaticBox::colliding_with(const Node* node, uint32_t mask) {
    std::vector<const StaticBox*> found;
    if (node == nullptr || mask == 0) return found;
    const Node* world = Camera3D::world_root(node);
    for (const StaticBox* box : registry()) {
        if (box->_disabled || (box->_collision_layer & mask) == 0) continue;
        if (Camera3D::world_root(box) != world) continue;
        found.push_back(box);
    }
    return found;
}

}  // namespace engine
