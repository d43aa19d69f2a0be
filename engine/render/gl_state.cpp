/*
 * Filters GL state changes through a copy of the last values set, so a GL call is made only when
 * the value differs. The starting values (-1 and ~0u) equal no setting the renderer passes, so
 * after `invalidate` the first call of each setter reaches GL. The copy is right only while state
 * changes go through this class.
 */
#include "engine/render/gl_state.hpp"

#include <epoxy/gl.h>

namespace engine {

namespace {

// Sets `cached` to `value` and reports whether it changed.
bool changed(int& cached, int value) {
    if (cached == value) return false;
    cached = value;
    return true;
}

}  // namespace

// Resets only the remembered values; GL itself keeps its state until the setters run again.
void GlState::invalidate() {
    *this = GlState();
}

void GlState::use_program(uint32_t program) {
    if (_program == program) return;
    _program = program;
    glUseProgram(program);
}

void GlState::bind_vertex_array(uint32_t vao) {
    if (_vao == vao) return;
    _vao = vao;
    glBindVertexArray(vao);
}

void GlState::set_blend(Blend blend) {
    if (!changed(_blend, int(blend))) return;
    switch (blend) {
        case Blend::NONE:
            glDisable(GL_BLEND);
            break;
        case Blend::MIX:
            glEnable(GL_BLEND);
            // Alpha accumulates as coverage so a transparent sub-viewport keeps a
            // usable alpha channel for the 2D interface.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case Blend::ADD:
            glEnable(GL_BLEND);
            // Adds colour weighted by source alpha and keeps the destination's alpha: 0.3 in the
            // target stays 0.3.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            break;
    }
}

void GlState::set_cull(Cull cull) {
    if (!changed(_cull, int(cull))) return;
    if (cull == Cull::NONE) {
        glDisable(GL_CULL_FACE);
        return;
    }
    // Culling may have been off, so both the switch and the face are set.
    glEnable(GL_CULL_FACE);
    glCullFace(cull == Cull::BACK ? GL_BACK : GL_FRONT);
}

void GlState::set_depth_test(bool on) {
    if (!changed(_depth_test, on)) return;
    if (on)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
}

// The depth mask also applies to glClear, so depth writes must be on for a depth clear to work.
void GlState::set_depth_write(bool on) {
    if (changed(_depth_write, on)) glDepthMask(on ? GL_TRUE : GL_FALSE);
}

// With LEQUAL a fragment at stored depth 0.5 passes when its own depth is 0.5; with LESS it is
// rejected.
void GlState::set_depth_equal_passes(bool on) {
    if (changed(_depth_equal, on)) glDepthFunc(on ? GL_LEQUAL : GL_LESS);
}

void GlState::set_color_write(bool on) {
    if (changed(_color_write, on)) {
        GLboolean b = on ? GL_TRUE : GL_FALSE;
        glColorMask(b, b, b, b);
    }
}

}  // namespace engine
