#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

// The depth picture of the one shadow-casting directional light, fitted each
// frame around what the camera sees (out to the light's shadow distance) and
// what casts into it.
class ShadowMap {
public:
    static constexpr int SIZE = 2048;

    ShadowMap() = default;
    ~ShadowMap();
    ShadowMap(const ShadowMap&) = delete;
    ShadowMap& operator=(const ShadowMap&) = delete;

    // Aims the light's orthographic view. `frustum` holds the eight corners
    // of the part of the camera's view that receives shadows; `casters` the
    // corners of the casters' bounds (may be empty).
    void fit(const glm::vec3& light_direction, const std::vector<glm::vec3>& frustum,
             const std::vector<glm::vec3>& casters);

    // Binds the depth framebuffer (made on first use) and clears it.
    void begin();
    uint32_t texture() const { return _texture; }

    const glm::mat4& view() const { return _view; }
    const glm::mat4& projection() const { return _projection; }
    // World to shadow-map coordinates (0..1 on every axis).
    glm::mat4 lookup_matrix() const;
    // Width of one texel in world units.
    float texel_world_size() const { return _texel_world; }

    void forget();
    // Deletes the GL objects (their context is current).
    void release();

private:
    uint32_t _fbo = 0;
    uint32_t _texture = 0;
    glm::mat4 _view{1.0f};
    glm::mat4 _projection{1.0f};
    float _texel_world = 0.01f;
};

}  // namespace engine
