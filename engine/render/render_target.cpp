/*
 * Keeps one offscreen framebuffer at the size and sample count last asked for. With one sample the
 * texture itself is the colour attachment; with more, drawing goes to multisampled renderbuffers
 * and resolve blits them into that texture. A caller runs ensure, then bind_for_drawing, then
 * resolve before reading the texture. The GL names double as state: zero means not made, which is
 * what release and forget leave behind.
 */
#include "engine/render/render_target.hpp"

#include <epoxy/gl.h>

#include <algorithm>

#include "engine/core/log.hpp"

namespace engine {

RenderTarget::~RenderTarget() {
    _release();
}

void RenderTarget::release() {
    _release();
}

// Also the last step of _release. A size of zero cannot match ensure's clamped size of at least 1,
// so the next ensure rebuilds.
void RenderTarget::forget() {
    _fbo = _color = _depth = _resolve_fbo = _resolve_texture = _resolve_depth = 0;
    _size = glm::ivec2(0);
    _samples = 0;
}

void RenderTarget::_release() {
    if (_fbo) glDeleteFramebuffers(1, &_fbo);
    if (_resolve_fbo) glDeleteFramebuffers(1, &_resolve_fbo);
    if (_color) glDeleteRenderbuffers(1, &_color);
    if (_depth) glDeleteRenderbuffers(1, &_depth);
    if (_resolve_depth) glDeleteRenderbuffers(1, &_resolve_depth);
    if (_resolve_texture) glDeleteTextures(1, &_resolve_texture);
    forget();
}

void RenderTarget::ensure(glm::ivec2 size, int samples) {
    // A view larger than the driver can hold is drawn at the largest it can.
    GLint max_side = 4096;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &max_side);
    size = glm::clamp(size, glm::ivec2(1), glm::ivec2(std::max(1, int(max_side))));
    GLint max_samples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
    samples = std::clamp(samples, 1, std::max(1, int(max_samples)));
    // Compares the clamped values: asking for 16 samples where the driver offers 8 compares 8 with
    // 8 and rebuilds nothing.
    if (size == _size && samples == _samples && _resolve_fbo) return;
    _release();
    _size = size;
    _samples = samples;

    glGenTextures(1, &_resolve_texture);
    glBindTexture(GL_TEXTURE_2D, _resolve_texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &_resolve_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, _resolve_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _resolve_texture, 0);

    if (samples == 1) {
        // Depth sits beside the texture and _fbo stays zero, which bind_for_drawing and resolve
        // take to mean single-sampled.
        glGenRenderbuffers(1, &_resolve_depth);
        glBindRenderbuffer(GL_RENDERBUFFER, _resolve_depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size.x, size.y);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  _resolve_depth);
    } else {
        glGenFramebuffers(1, &_fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
        glGenRenderbuffers(1, &_color);
        glBindRenderbuffer(GL_RENDERBUFFER, _color);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_SRGB8_ALPHA8, size.x, size.y);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _color);
        glGenRenderbuffers(1, &_depth);
        glBindRenderbuffer(GL_RENDERBUFFER, _depth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, size.x, size.y);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depth);
    }
    // Checks the framebuffer bound last: the multisampled one if made, otherwise the texture's.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        log_error("renderer: offscreen framebuffer incomplete");
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
}

void RenderTarget::bind_for_drawing() const {
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo ? _fbo : _resolve_fbo);
    glViewport(0, 0, _size.x, _size.y);
}

void RenderTarget::resolve() const {
    if (!_fbo) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _resolve_fbo);
    // Depth is not carried over. The rectangles are equal because GL refuses to scale a
    // multisampled blit.
    glBlitFramebuffer(0, 0, _size.x, _size.y, 0, 0, _size.x, _size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace engine
