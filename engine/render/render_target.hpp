#pragma once

#include <cstdint>

#include <glm/glm.hpp>

namespace engine {

// An offscreen picture the 3D scene is drawn into: sRGB colour (so blending
// happens in linear light) and depth, multisampled when asked, resolved into
// a plain texture that the 2D interface or the final copy samples.
class RenderTarget {
public:
    RenderTarget() = default;
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // Remakes the buffers when the size or sample count differs. Samples are
    // clamped to what the driver offers; 1 means no multisampling.
    void ensure(glm::ivec2 size, int samples);
    // Binds the framebuffer to draw into.
    void bind_for_drawing() const;
    // Copies the multisampled picture into the resolve texture (a no-op
    // without multisampling: the texture is drawn into directly).
    void resolve() const;

    glm::ivec2 size() const { return _size; }
    int samples() const { return _samples; }
    // The resolved colour (GL_SRGB8_ALPHA8), ready to sample.
    uint32_t texture() const { return _resolve_texture; }
    uint32_t resolve_framebuffer() const { return _resolve_fbo; }

    // Drops the names without deleting: their context is gone.
    void forget();
    // Deletes the GL objects (their context is current).
    void release();

private:
    void _release();

    glm::ivec2 _size{0};
    int _samples = 0;
    uint32_t _fbo = 0;
    uint32_t _color = 0;  // multisampled renderbuffer
    uint32_t _depth = 0;
    uint32_t _resolve_fbo = 0;
    uint32_t _resolve_texture = 0;
    uint32_t _resolve_depth = 0;  // depth of the single-sample target
};

}  // namespace engine
