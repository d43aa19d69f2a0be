/*
 * Keeps one world of nodes looking through one camera and converts between world points and
 * viewport pixels. Entering and leaving the tree drive the shared `_current` flags, and the
 * world's cameras are found by walking its nodes, with no separate registry. The conversions go
 * through `view_transform`, so picking agrees with the drawn view when the offsets shift it.
 */
#include "engine/scene/camera_3d.hpp"

#include <functional>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/sub_viewport.hpp"

namespace engine {

namespace {

// Every camera inside the world under `root`, not descending into nested
// sub-viewports (they are worlds of their own).
void for_each_camera(const Node* root, const std::function<bool(Camera3D*)>& fn) {
    for (const auto& child : root->children()) {
        if (dynamic_cast<const SubViewport*>(child.get()) != nullptr) continue;
        if (auto* camera = dynamic_cast<Camera3D*>(child.get())) {
            if (!fn(camera)) return;
        }
        for_each_camera(child.get(), fn);
    }
}

// A viewport without height gets a square aspect instead of a division by zero.
float aspect_of(const glm::vec2& viewport_size) {
    return viewport_size.y > 0.0f ? viewport_size.x / viewport_size.y : 1.0f;
}

// Pixel to normalised device coordinates (-1..1, y up).
glm::vec2 to_ndc(const glm::vec2& screen, const glm::vec2& viewport_size) {
    // Raising the size to one pixel avoids dividing by zero. In an 800 x 600 viewport, pixel (400,
    // 150) gives (0, 0.5).
    glm::vec2 size = glm::max(viewport_size, glm::vec2(1.0f));
    return glm::vec2(screen.x / size.x * 2.0f - 1.0f, 1.0f - screen.y / size.y * 2.0f);
}

}  // namespace

// The search starts at the parent, so a sub-viewport passed in belongs to the world around it, not
// to the one it holds. A node without a parent is its own root, and null gives null.
const Node* Camera3D::world_root(const Node* node) {
    const Node* top = node;
    for (const Node* p = node ? node->parent() : nullptr; p != nullptr; p = p->parent()) {
        if (dynamic_cast<const SubViewport*>(p) != nullptr) return p;
        top = p;
    }
    return top;
}

Camera3D* Camera3D::current_of_world(const Node* node) {
    if (node == nullptr) return nullptr;
    const Node* root = world_root(node);
    // The walk below covers only descendants, so a root that is itself a camera has to be tested
    // here.
    if (auto* self = dynamic_cast<Camera3D*>(const_cast<Node*>(root)); self && self->_current) return self;
    Camera3D* found = nullptr;
    for_each_camera(root, [&](Camera3D* camera) {
        if (!camera->_current) return true;
        found = camera;
        return false;
    });
    return found;
}

// Works outside the tree too: the flag set there is what lets `enter_tree` take over on entry.
void Camera3D::make_current() {
    for_each_camera(world_root(this), [this](Camera3D* camera) {
        if (camera != this) camera->_current = false;
        return true;
    });
    _current = true;
}

void Camera3D::clear_current() {
    if (!_current) return;
    _current = false;
    if (!is_inside_tree()) return;
    for_each_camera(world_root(this), [this](Camera3D* camera) {
        // A camera outside the tree must not inherit the view.
        if (camera == this || !camera->is_inside_tree()) return true;
        camera->_current = true;
        return false;
    });
}

void Camera3D::enter_tree() {
    if (_current || current_of_world(this) == nullptr) make_current();
}

void Camera3D::exit_tree() {
    // Hand the world over while this camera is still linked into it; it keeps
    // no claim once it is out.
    clear_current();
}

glm::mat4 Camera3D::projection_matrix(float aspect) const {
    return glm::perspective(glm::radians(_fov), aspect > 0.0f ? aspect : 1.0f, _near, _far);
}

Transform3D Camera3D::view_transform() const {
    Transform3D t = global_transform();
    if (_h_offset == 0.0f && _v_offset == 0.0f) return t;
    // Unit axes keep the node's scale out of the shift.
    glm::vec3 right = glm::normalize(t.basis[0]), up = glm::normalize(t.basis[1]);
    t.origin += right * _h_offset + up * _v_offset;
    return t;
}

glm::mat4 Camera3D::view_matrix() const {
    return view_transform().inverse().to_mat4();
}

bool Camera3D::is_position_behind(const glm::vec3& world) const {
    Transform3D t = view_transform();
    glm::vec3 forward = -t.basis[2];
    // Points in front but nearer than the near plane count as behind too.
    return glm::dot(world - t.origin, forward) < _near;
}

glm::vec2 Camera3D::unproject_position(const glm::vec3& world, const glm::vec2& viewport_size) const {
    glm::vec4 clip = projection_matrix(aspect_of(viewport_size)) * view_matrix() * glm::vec4(world, 1.0f);
    // In a perspective projection w is the depth along the view axis, so a point level with the
    // camera would divide by zero; it gets pixel (0, 0).
    if (std::abs(clip.w) < 1e-12f) return glm::vec2(0.0f);
    glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return glm::vec2((ndc.x + 1.0f) * 0.5f * viewport_size.x, (1.0f - ndc.y) * 0.5f * viewport_size.y);
}

glm::vec3 Camera3D::project_ray_normal(const glm::vec2& screen, const glm::vec2& viewport_size) const {
    glm::vec2 ndc = to_ndc(screen, viewport_size);
    float tan_half = std::tan(glm::radians(_fov) * 0.5f);
    // A point on the plane one unit ahead. With a 90 degree field of view and 800 x 600 pixels,
    // pixel (800, 300) gives (1.333, 0, -1).
    glm::vec3 local(ndc.x * tan_half * aspect_of(viewport_size), ndc.y * tan_half, -1.0f);
    return glm::normalize(view_transform().xform_vector(local));
}

// All rays of a perspective camera start at its eye, so the pixel does not matter.
glm::vec3 Camera3D::project_ray_origin(const glm::vec2&, const glm::vec2&) const {
    return view_transform().origin;
}

glm::vec3 Camera3D::project_position(const glm::vec2& screen, float depth,
                                     const glm::vec2& viewport_size) const {
    glm::vec2 ndc = to_ndc(screen, viewport_size);
    float tan_half = std::tan(glm::radians(_fov) * 0.5f);
    // Depth is measured along the view axis, not along the ray, so equal depths lie on a plane
    // facing the camera.
    glm::vec3 local(ndc.x * tan_half * aspect_of(viewport_size) * depth, ndc.y * tan_half * depth, -depth);
    return view_transform().xform(local);
}

}  // namespace engine
