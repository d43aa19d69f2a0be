/*
 * Turns a list of 2D draw commands into triangles in one vertex array, cut into batches by texture
 * and clip, then uploads the array once and draws batch by batch. `draw` lays out the interface
 * and records the list; `render` walks it, and each emit method calls `_begin` before adding
 * vertices and sets the batch's count afterwards. One program serves every kind of shape, because
 * each vertex carries its mode. GL objects are created on the first `render` that needs them, so
 * the context must be current there.
 */
#include "engine/render/canvas_renderer.hpp"

#include <algorithm>
#include <cmath>

#include <SDL2/SDL_video.h>
#include <epoxy/gl.h>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/gl_program.hpp"
#include "engine/render/renderer.hpp"
#include "engine/resource/texture.hpp"
#include "engine/ui/ui_root.hpp"

namespace engine {

namespace {

// The fragment program compares against these values as plain numbers, so both must change
// together. BOX has no test of its own there: it is what remains after the other modes have
// returned.
enum Mode { SOLID = 0, BOX = 1, TEXTURED = 2, SHADOW = 3, VIEW = 4 };

// Positions arrive in interface units with y down and are flipped here: with a viewport of 800 x
// 600, (0, 0) becomes (-1, 1), the top left. The flat outputs are not interpolated, which suits
// them because the vertices of a box share the same values.
const char* VERTEX_SOURCE = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_border;
layout(location = 4) in vec2 a_local;
layout(location = 5) in vec2 a_half;
layout(location = 6) in vec4 a_radii;
layout(location = 7) in vec4 a_borders;
layout(location = 8) in vec2 a_params;
uniform vec2 u_viewport;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_border;
out vec2 v_local;
flat out vec2 v_half;
flat out vec4 v_radii;
flat out vec4 v_borders;
flat out vec2 v_params;
void main() {
    vec2 ndc = a_pos / u_viewport * 2.0 - 1.0;
    gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
    v_uv = a_uv;
    v_color = a_color;
    v_border = a_border;
    v_local = a_local;
    v_half = a_half;
    v_radii = a_radii;
    v_borders = a_borders;
    v_params = a_params;
}
)";

// Every branch writes premultiplied colour, as the blend function in `render` expects. Borders
// shrink and shift an inner box: half width 50 with only a left border of 4 gives inner half width
// 48 centred at 2, so it spans -46 to 50. Shadows fade inside the rect: with half width 50 and
// softness 8 the shrunken box has half width 42, and midway along an edge the alpha falls from
// full at 38 to zero at 50.
const char* FRAGMENT_SOURCE = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
in vec4 v_border;
in vec2 v_local;
flat in vec2 v_half;
flat in vec4 v_radii;
flat in vec4 v_borders;
flat in vec2 v_params;
uniform sampler2D u_texture;
out vec4 frag;

// Signed distance to a box of half size h with per-corner radii
// (top-left, top-right, bottom-right, bottom-left; +y down).
float rounded_box(vec2 p, vec2 h, vec4 r) {
    float radius = p.x < 0.0 ? (p.y < 0.0 ? r.x : r.w) : (p.y < 0.0 ? r.y : r.z);
    radius = min(radius, min(h.x, h.y));
    vec2 q = abs(p) - h + radius;
    return min(max(q.x, q.y), 0.0) + length(max(q, 0.0)) - radius;
}

vec4 premultiplied(vec4 c) { return vec4(c.rgb * c.a, c.a); }

void main() {
    int mode = int(v_params.x + 0.5);
    if (mode == 0) {
        frag = premultiplied(v_color);
        return;
    }
    if (mode == 2) {
        frag = premultiplied(texture(u_texture, v_uv) * v_color);
        return;
    }
    if (mode == 4) {
        // A rendered view samples as linear light (sRGB texture); the canvas blends sRGB values.
        vec4 t = texture(u_texture, v_uv);
        vec3 lo = t.rgb * 12.92;
        vec3 hi = 1.055 * pow(max(t.rgb, vec3(0.0)), vec3(1.0 / 2.4)) - 0.055;
        t.rgb = mix(hi, lo, vec3(lessThanEqual(t.rgb, vec3(0.0031308))));
        frag = premultiplied(t * v_color);
        return;
    }
    float outer = rounded_box(v_local, v_half, v_radii);
    float aa = max(fwidth(outer), 1e-4);
    if (mode == 3) {
        float s = max(v_params.y, 1e-3);
        float d = rounded_box(v_local, max(v_half - s, vec2(0.0)), max(v_radii - s, vec4(0.0)));
        float a = 1.0 - smoothstep(-s * 0.5, s, d);
        frag = premultiplied(vec4(v_color.rgb, v_color.a * a));
        return;
    }
    float outer_cover = clamp(0.5 - outer / aa, 0.0, 1.0);
    vec4 b = v_borders;  // left, top, right, bottom
    float inner_cover = 1.0;
    if (b.x + b.y + b.z + b.w > 0.0) {
        vec2 inner_half = max(v_half - vec2(b.x + b.z, b.y + b.w) * 0.5, vec2(0.0));
        vec2 inner_centre = vec2(b.x - b.z, b.y - b.w) * 0.5;
        vec4 inner_radii = max(v_radii - vec4(max(b.x, b.y), max(b.z, b.y), max(b.z, b.w), max(b.x, b.w)), vec4(0.0));
        float inner = rounded_box(v_local - inner_centre, inner_half, inner_radii);
        inner_cover = (inner_half.x <= 0.0 || inner_half.y <= 0.0) ? 0.0 : clamp(0.5 - inner / aa, 0.0, 1.0);
    }
    frag = mix(premultiplied(v_border), premultiplied(v_color), inner_cover) * outer_cover;
}
)";

glm::vec2 apply(const glm::mat3& m, glm::vec2 p) {
    return glm::vec2(m * glm::vec3(p, 1.0f));
}

void set4(float* out, float a, float b, float c, float d) {
    out[0] = a, out[1] = b, out[2] = c, out[3] = d;
}

}  // namespace

// Defined here rather than in the header, where GlProgram is only declared: the `unique_ptr` needs
// the complete type to destroy it.
CanvasRenderer::CanvasRenderer() = default;

CanvasRenderer::~CanvasRenderer() {
    // Only delete while a context is current; a closed window took its
    // objects with it.
    if (!_program) return;
    if (!SDL_GL_GetCurrentContext()) {
        forget_gpu_state();
        return;
    }
    // `_program` is not released here; its `unique_ptr` does that after this body, while the
    // context is still current.
    for (auto& [texture, entry] : _textures)
        if (entry.name != 0) glDeleteTextures(1, &entry.name);
    if (_white) glDeleteTextures(1, &_white);
    if (_vbo) glDeleteBuffers(1, &_vbo);
    if (_vao) glDeleteVertexArrays(1, &_vao);
}

void CanvasRenderer::forget_gpu_state() {
    if (_program) _program->forget();
    _program.reset();
    _vao = _vbo = _white = 0;
    _textures.clear();
    // A failed build belongs to the old context, so the next `render` may try again.
    _failed = false;
}

bool CanvasRenderer::_ensure_gl() {
    // `_program` doubles as the sign that the other GL objects exist, since they are made right
    // after it builds. `_failed` keeps a broken program from being compiled and logged again on
    // every frame.
    if (_program) return true;
    if (_failed) return false;
    _program = std::make_unique<GlProgram>();
    std::string error = _program->build(VERTEX_SOURCE, FRAGMENT_SOURCE);
    if (!error.empty()) {
        log_error("canvas: o programa 2D não compilou: " + error);
        _program.reset();
        _failed = true;
        return false;
    }
    glGenVertexArrays(1, &_vao);
    glGenBuffers(1, &_vbo);
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    struct Attribute {
        int size;
        size_t offset;
    };
    // The index in this table is the attribute location in the vertex program, so the order must
    // match its `layout` lines. `size` counts floats.
    const Attribute attributes[] = {
        {2, offsetof(Vertex, pos)},    {2, offsetof(Vertex, uv)},      {4, offsetof(Vertex, color)},
        {4, offsetof(Vertex, border)}, {2, offsetof(Vertex, local)},   {2, offsetof(Vertex, half)},
        {4, offsetof(Vertex, radii)},  {4, offsetof(Vertex, borders)}, {2, offsetof(Vertex, params)},
    };
    for (GLuint i = 0; i < GLuint(std::size(attributes)); ++i) {
        glEnableVertexAttribArray(i);
        // Each call also stores the buffer bound at this moment in the vertex array. `render` can
        // therefore refill `_vbo` without describing the layout again.
        glVertexAttribPointer(i, attributes[i].size, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(attributes[i].offset));
    }
    glBindVertexArray(0);
    // One white pixel stands in for a missing picture, leaving just the vertex colour, and is
    // bound for batches without a texture. The filter must be set: GL's default minifying filter
    // wants mipmaps, and without them the texture would be incomplete.
    glGenTextures(1, &_white);
    glBindTexture(GL_TEXTURE_2D, _white);
    const uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return true;
}

// Pictures go up as plain RGBA8 (not sRGB): the canvas blends sRGB bytes as
// they are, so sampling must not convert them.
uint32_t CanvasRenderer::_texture(const std::shared_ptr<Texture>& texture) {
    if (!texture || !texture->image() || texture->image()->empty()) return _white;
    // The key is a bare address, which a new Texture may reuse after the old one dies. The expired
    // `owner` reveals that case, and the entry then gets a fresh GL name. If the same texture
    // merely has a new revision, the name is kept and its contents are replaced. A first lookup
    // creates an entry with name 0.
    TextureEntry& entry = _textures[texture.get()];
    if (entry.name != 0 && !entry.owner.expired() && entry.revision == texture->revision()) return entry.name;
    if (entry.name == 0 || entry.owner.expired()) {
        if (entry.name != 0) glDeleteTextures(1, &entry.name);
        glGenTextures(1, &entry.name);
    }
    entry.owner = texture;
    entry.revision = texture->revision();
    const Image& image = *texture->image();
    glBindTexture(GL_TEXTURE_2D, entry.name);
    // Unpack alignment is global GL state that other code may have changed. RGBA8 rows are
    // multiples of 4 bytes long, so 4 adds no padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width(), image.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.data().data());
    GLint filter = texture->filter() == Texture::Filter::NEAREST ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    GLint wrap = texture->repeat() ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return entry.name;
}

// Frees the GL textures of pictures that have died. `render` calls this before emitting anything,
// so a name already placed in a batch of the current frame is not deleted by the sweep.
void CanvasRenderer::_sweep_textures() {
    for (auto it = _textures.begin(); it != _textures.end();) {
        if (it->second.owner.expired()) {
            if (it->second.name != 0) glDeleteTextures(1, &it->second.name);
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

// Starts a new batch when the texture or the clip differs from the open one.
void CanvasRenderer::_begin(uint32_t texture, bool textured) {
    bool clipped = !_clips.empty();
    int clip[4] = {0, 0, 0, 0};
    if (clipped) {
        const glm::vec4& c = _clips.back();
        // Rounds outwards so that partly covered pixels stay visible. With scale 2 and a drawable
        // 600 high, the clip (10.3, 5, 20, 10) covers x 20 to 61 and y 10 to 30, giving the
        // scissor box (20, 570, 41, 20).
        int x0 = int(std::floor(c.x * _scale.x)), y0 = int(std::floor(c.y * _scale.y));
        int x1 = int(std::ceil((c.x + c.z) * _scale.x)), y1 = int(std::ceil((c.y + c.w) * _scale.y));
        clip[0] = x0;
        clip[1] = _drawable.y - y1;  // GL counts rows from the bottom
        clip[2] = std::max(0, x1 - x0);
        clip[3] = std::max(0, y1 - y0);
    }
    if (!_batches.empty()) {
        Batch& open = _batches.back();
        bool same_clip = open.clipped == clipped && std::equal(open.clip, open.clip + 4, clip);
        // Untextured shapes never sample, so they fit into any batch, and a batch with no texture
        // yet can adopt one. Box, glyph from A, box, glyph from A make one batch; a glyph from B
        // then opens a second. Only the last batch is considered, which preserves the painting
        // order.
        bool texture_fits = !textured || open.texture == texture || open.texture == 0;
        if (same_clip && texture_fits) {
            if (textured) open.texture = texture;
            return;
        }
    }
    Batch b;
    b.texture = textured ? texture : 0;
    b.clipped = clipped;
    std::copy(clip, clip + 4, b.clip);
    // The batch starts where the next vertex will land, so this must run before the caller adds
    // any. Its count stays 0 until the caller sets it.
    b.first = int(_vertices.size());
    _batches.push_back(b);
}

void CanvasRenderer::_emit_box(const DrawCommand& c, int mode) {
    _begin(0, false);
    glm::vec2 half = c.rect.size * 0.5f;
    glm::vec2 centre = c.rect.position + half;
    // A pixel of margin so the smoothed edge is not cut by the quad.
    glm::vec2 grow(1.0f);
    const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        // `local` is measured from the box centre before the transform, so the distance function
        // still works when the box is rotated or scaled. A rect at (10, 20) of size 100 x 40 has
        // half (50, 20) and centre (60, 40); its first corner is local (-51, -21), placed at (9,
        // 19) before the transform.
        glm::vec2 local = corners[i] * (half + grow);
        glm::vec2 p = apply(c.transform, centre + local);
        v[i] = Vertex{};
        v[i].pos[0] = p.x, v[i].pos[1] = p.y;
        // An unfilled box gets a fully transparent fill, so only its border shows.
        set4(v[i].color, c.filled ? c.color.r : 0, c.filled ? c.color.g : 0, c.filled ? c.color.b : 0,
             c.filled ? c.color.a : 0);
        set4(v[i].border, c.border_color.r, c.border_color.g, c.border_color.b, c.border_color.a);
        v[i].local[0] = local.x, v[i].local[1] = local.y;
        v[i].half[0] = half.x, v[i].half[1] = half.y;
        set4(v[i].radii, c.radii.x, c.radii.y, c.radii.z, c.radii.w);
        set4(v[i].borders, c.borders.x, c.borders.y, c.borders.z, c.borders.w);
        v[i].params[0] = float(mode);
        v[i].params[1] = c.softness;
    }
    for (int i : {0, 1, 2, 0, 2, 3}) _vertices.push_back(v[i]);
    // Counting from `first` is right both for a new batch and for one that was extended: with
    // `first` at 6 and 18 vertices in total, the count is 12.
    _batches.back().count = int(_vertices.size()) - _batches.back().first;
}

void CanvasRenderer::_emit_texture(const DrawCommand& c) {
    uint32_t name = c.viewport ? Renderer::get().sub_viewport_texture(c.viewport) : _texture(c.texture);
    // A view without a texture is skipped before `_begin`, so it opens no batch. A missing
    // picture, by contrast, is drawn with the white pixel.
    if (c.viewport && name == 0) return;
    _begin(name, true);
    const glm::vec2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        glm::vec2 p = apply(c.transform, c.rect.position + corners[i] * c.rect.size);
        glm::vec2 uv = c.uv0 + corners[i] * (c.uv1 - c.uv0);
        // A rendered view's rows run bottom to top.
        if (c.viewport) uv = glm::vec2(corners[i].x, 1.0f - corners[i].y);
        v[i] = Vertex{};
        v[i].pos[0] = p.x, v[i].pos[1] = p.y;
        v[i].uv[0] = uv.x, v[i].uv[1] = uv.y;
        set4(v[i].color, c.color.r, c.color.g, c.color.b, c.color.a);
        v[i].params[0] = float(c.viewport ? VIEW : TEXTURED);
    }
    for (int i : {0, 1, 2, 0, 2, 3}) _vertices.push_back(v[i]);
    _batches.back().count = int(_vertices.size()) - _batches.back().first;
}

void CanvasRenderer::_emit_triangles(const DrawCommand& c) {
    _begin(0, false);
    // The points are taken as consecutive triples, one per triangle. Their number must be a
    // multiple of 3, or later shapes in the same batch would be cut into the wrong triangles.
    for (glm::vec2 point : c.points) {
        Vertex v{};
        glm::vec2 p = apply(c.transform, point);
        v.pos[0] = p.x, v.pos[1] = p.y;
        set4(v.color, c.color.r, c.color.g, c.color.b, c.color.a);
        v.params[0] = float(SOLID);
        _vertices.push_back(v);
    }
    _batches.back().count = int(_vertices.size()) - _batches.back().first;
}

void CanvasRenderer::attach(App& app) {
    // Names from an earlier context mean nothing in the new one, so they are dropped before the
    // first frame.
    forget_gpu_state();
    App* target = &app;
    // The connection is tied to `_life`, so it ends with this canvas. The app is held by plain
    // pointer and must outlive the connection; its tree and sizes are read anew on every frame,
    // which follows window resizes.
    Renderer::get().overlay.connect(&_life, [this, target] {
        draw(target->tree(), glm::vec2(target->window_size()), target->drawable_size());
    });
}

void CanvasRenderer::draw(SceneTree& tree, glm::vec2 ui_size, glm::ivec2 drawable) {
    draw(UiRoot::of(tree), ui_size, drawable);
}

void CanvasRenderer::draw(UiRoot& ui, glm::vec2 window_size, glm::ivec2 drawable) {
    if (window_size.x <= 0.0f || window_size.y <= 0.0f) return;
    // The second argument is drawable pixels per window unit, for example 1200 / 600 = 2. It goes
    // in first because the pixel scale, the collected commands and the viewport size are all taken
    // from `ui` afterwards.
    ui.set_window_size(window_size, float(drawable.y) / window_size.y);
    DrawList list;
    list.set_pixel_scale(ui.pixel_scale());
    ui.collect(list);
    render(list, ui.viewport_size(), drawable);
}

void CanvasRenderer::render(const DrawList& list, glm::vec2 ui_size, glm::ivec2 drawable) {
    // Reset ahead of the early returns, so a frame that draws nothing reports 0 calls.
    _draw_calls = 0;
    if (drawable.x <= 0 || drawable.y <= 0 || ui_size.x <= 0.0f || ui_size.y <= 0.0f) return;
    if (!_ensure_gl()) return;
    _sweep_textures();
    _scale = glm::vec2(drawable) / ui_size;
    _drawable = drawable;
    _vertices.clear();
    _batches.clear();
    _clips.clear();
    for (const DrawCommand& c : list.commands()) {
        switch (c.kind) {
            case DrawCommand::Kind::BOX:
                // Softness alone tells a shadow from an ordinary box.
                _emit_box(c, c.softness > 0.0f ? SHADOW : BOX);
                break;
            case DrawCommand::Kind::TEXTURE:
                _emit_texture(c);
                break;
            case DrawCommand::Kind::TRIANGLES:
                _emit_triangles(c);
                break;
            case DrawCommand::Kind::CLIP_PUSH: {
                // The clip is the transformed rect's bounds, inside any outer clip.
                glm::vec2 a = apply(c.transform, c.rect.position);
                glm::vec2 b = apply(c.transform, c.rect.end());
                glm::vec2 d = apply(c.transform, glm::vec2(c.rect.position.x, c.rect.end().y));
                glm::vec2 e = apply(c.transform, glm::vec2(c.rect.end().x, c.rect.position.y));
                glm::vec2 lo = glm::min(glm::min(a, b), glm::min(d, e));
                glm::vec2 hi = glm::max(glm::max(a, b), glm::max(d, e));
                if (!_clips.empty()) {
                    const glm::vec4& o = _clips.back();
                    lo = glm::max(lo, glm::vec2(o.x, o.y));
                    hi = glm::min(hi, glm::vec2(o.x + o.z, o.y + o.w));
                }
                // Clips that do not overlap give an empty area instead of a negative size. It is
                // still pushed, so that the matching pop removes this entry and not the outer one.
                hi = glm::max(hi, lo);
                _clips.emplace_back(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
                break;
            }
            case DrawCommand::Kind::CLIP_POP:
                if (!_clips.empty()) _clips.pop_back();
                break;
        }
    }
    // Returns before any of the drawing state below is changed.
    if (_vertices.empty()) return;

    // Only this setting is put back as it was found. Depth test, culling, blending and scissor are
    // left off, and the viewport stays at the full drawable.
    GLboolean srgb_was_on = glIsEnabled(GL_FRAMEBUFFER_SRGB);
    // The colours are already sRGB values; with this enabled, GL would encode them a second time
    // on an sRGB framebuffer.
    glDisable(GL_FRAMEBUFFER_SRGB);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // The source factor is ONE because the fragment program has already multiplied colour by
    // alpha.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, drawable.x, drawable.y);
    glUseProgram(_program->id());
    // The viewport is given in interface units, like the vertices; `glViewport` does the stretch
    // to drawable pixels.
    glUniform2f(_program->location("u_viewport"), ui_size.x, ui_size.y);
    glUniform1i(_program->location("u_texture"), 0);
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(_vertices.size() * sizeof(Vertex)), _vertices.data(),
                 GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    for (const Batch& b : _batches) {
        if (b.count == 0) continue;
        if (b.clipped) {
            // Nothing could pass an empty scissor box, so the draw call is saved and not counted.
            if (b.clip[2] == 0 || b.clip[3] == 0) continue;
            glEnable(GL_SCISSOR_TEST);
            glScissor(b.clip[0], b.clip[1], b.clip[2], b.clip[3]);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glBindTexture(GL_TEXTURE_2D, b.texture ? b.texture : _white);
        glDrawArrays(GL_TRIANGLES, b.first, b.count);
        ++_draw_calls;
        // Three vertices make a triangle, so this reports the batch's triangle count.
        Renderer::get().count_canvas_draw(b.count / 3);
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    glUseProgram(0);
    if (srgb_was_on) glEnable(GL_FRAMEBUFFER_SRGB);
}

}  // namespace engine
