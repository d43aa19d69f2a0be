/*
 * Fits an orthographic light view around the visible receivers and the casters, and owns the depth
 * texture and framebuffer it is drawn into. fit() makes no GL calls; it sets the matrices and
 * texel size that lookup_matrix() and the accessors hand out, so it must run before they are read
 * for a frame. begin() makes the GL objects when there are none, which is also the case after
 * release() or forget().
 */
#include "engine/render/shadow_map.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

ShadowMap::~ShadowMap() {
    release();
}

void ShadowMap::release() {
    if (_fbo) glDeleteFramebuffers(1, &_fbo);
    if (_texture) glDeleteTextures(1, &_texture);
    // Zeroed names make a second release, or the destructor after one, do nothing.
    forget();
}

void ShadowMap::forget() {
    _fbo = _texture = 0;
}

void ShadowMap::fit(const glm::vec3& light_direction, const std::vector<glm::vec3>& frustum,
                    const std::vector<glm::vec3>& casters) {
    glm::vec3 dir = glm::normalize(light_direction);
    // lookAt needs an up vector that is not parallel to the view: a light straight down, (0, -1,
    // 0), takes z instead of y.
    glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    glm::mat4 rotation = glm::lookAt(glm::vec3(0.0f), dir, up);

    auto bounds = [&](const std::vector<glm::vec3>& points, glm::vec3& lo, glm::vec3& hi) {
        // Inverted limits let the first point set both; an empty list would leave them inverted,
        // hence the check on casters.
        lo = glm::vec3(1e30f);
        hi = glm::vec3(-1e30f);
        for (const glm::vec3& p : points) {
            glm::vec3 l = glm::vec3(rotation * glm::vec4(p, 1.0f));
            lo = glm::min(lo, l);
            hi = glm::max(hi, l);
        }
    };
    glm::vec3 lo, hi;
    bounds(frustum, lo, hi);
    if (!casters.empty()) {
        glm::vec3 clo, chi;
        bounds(casters, clo, chi);
        // Only the part of the view that casters can darken needs texels.
        lo.x = std::max(lo.x, clo.x);
        lo.y = std::max(lo.y, clo.y);
        hi.x = std::min(hi.x, chi.x);
        hi.y = std::min(hi.y, chi.y);
        // No overlap: a view spanning 0..10 and casters 12..20 give lo 12 and hi 10, so the
        // casters' box is used instead.
        if (lo.x >= hi.x || lo.y >= hi.y) {
            lo = clo;
            hi = chi;
        }
        // Casters toward the light are kept whatever the view.
        hi.z = std::max(hi.z, chi.z);
        lo.z = std::min(lo.z, clo.z);
    }
    // Square texels, snapped to whole texels so the edges do not crawl as
    // the camera moves.
    float extent = std::max(hi.x - lo.x, hi.y - lo.y) * 1.02f + 0.01f;
    _texel_world = extent / float(SIZE);
    glm::vec2 center = (glm::vec2(lo) + glm::vec2(hi)) * 0.5f;
    // Rounding down shifts the box by less than a texel, which the margin in extent covers.
    center = glm::floor(center / _texel_world) * _texel_world;
    float half = extent * 0.5f;
    // Light space looks down -z: larger z is nearer the light.
    float near_plane = -hi.z - 1.0f, far_plane = -lo.z + 1.0f;
    _view = rotation;
    // The planes are distances from the origin, so near may be negative: z from -20 to 5 gives -6
    // and 21.
    _projection =
        glm::ortho(center.x - half, center.x + half, center.y - half, center.y + half, near_plane, far_plane);
}

glm::mat4 ShadowMap::lookup_matrix() const {
    // Applied right to left: halving takes -1..1 to -0.5..0.5, then the shift gives 0..1.
    glm::mat4 bias =
        glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
    return bias * _projection * _view;
}

void ShadowMap::begin() {
    if (!_fbo) {
        glGenTextures(1, &_texture);
        glBindTexture(GL_TEXTURE_2D, _texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, SIZE, SIZE, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Makes a lookup return the comparison result, blended between texels by the linear
        // filter, instead of the depth.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &_fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _texture, 0);
        // There is no colour attachment to draw to or read from.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glViewport(0, 0, SIZE, SIZE);
    // glClear obeys the depth mask, so with writes off the old depths would stay.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
}

}  // namespace engine
