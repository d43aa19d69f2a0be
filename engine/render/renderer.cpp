/*
 * Draws the 3D scenes of sub-viewports due an update and then that of the window, through
 * offscreen targets. attach hooks render into the app's draw callback; render does the
 * sub-viewports first, so the main picture can show their textures, and copies its own result to
 * the window. Within _render_world, _collect walks the nodes into sorted item lists,
 * _upload_stream gives items slots in one shared buffer, and _draw_items draws them, first into
 * the light's map when shadows are on. Items hold plain pointers into the caches of materials and
 * surfaces, so dead entries are swept after the frame's drawing.
 */
#include "engine/render/renderer.hpp"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/gl_program.hpp"
#include "engine/resource/environment.hpp"
#include "engine/resource/material.hpp"
#include "engine/resource/multi_mesh.hpp"
#include "engine/scene/camera_3d.hpp"
#include "engine/scene/directional_light_3d.hpp"
#include "engine/scene/label_3d.hpp"
#include "engine/scene/mesh_instance_3d.hpp"
#include "engine/scene/multi_mesh_instance_3d.hpp"
#include "engine/scene/omni_light_3d.hpp"
#include "engine/scene/spot_light_3d.hpp"
#include "engine/scene/sub_viewport.hpp"
#include "engine/scene/world_environment.hpp"

namespace engine {

namespace {

// Lights past these numbers are dropped by _collect. Whole arrays of this length are sent to the
// programs, so the declarations there have to agree. The counts also sit in four bits each of
// World::signature, which has room for values up to 15.
constexpr int MAX_DIRECTIONAL = 4;
constexpr int MAX_POINT = 8;
// The first two units are written into a program when it is built. Textures of custom parameters
// start at TEXTURE_UNIT_CUSTOM and count up, so a material's second one lands on unit 3.
constexpr int TEXTURE_UNIT_ALBEDO = 0;
constexpr int TEXTURE_UNIT_SHADOW = 1;
constexpr int TEXTURE_UNIT_CUSTOM = 2;
constexpr float ALPHA_SCISSOR = 0.5f;
// A custom program's vertex stage may move vertices (a crowd jumping, a
// flag waving) past the mesh's own bounds: culling leaves them this much room.
constexpr float CUSTOM_VERTEX_MARGIN = 1.0f;
// Outline shells reach a little past the mesh.
constexpr float SHELL_MARGIN = 0.05f;
// An extra pass (an outline shell) on something whose whole projection is
// smaller than this radius in pixels cannot be told from the surface itself.
constexpr float NEXT_PASS_MIN_PIXELS = 1.0f;
// Casters this small (a radius in texels of the light's map) leave no shadow of their own.
constexpr float SHADOW_MIN_TEXELS = 1.0f;
// How far past the filter a shadow lookup reaches, in texels: the bilinear
// footprint and the normal offset, with room to spare.
constexpr float SHADOW_LOOKUP_TEXELS = 4.0f;

glm::vec3 linear_rgb(const Color& c) {
    Color l = c.srgb_to_linear();
    return glm::vec3(l.r, l.g, l.b);
}

// The same curve as the programs' `tonemap`, for the background colour.
glm::vec3 tonemap_cpu(glm::vec3 c, const Environment* env) {
    // Without an environment the exposure is 1 and the filmic branch is skipped, so the colour is
    // merely clamped.
    float exposure = env ? env->exposure() : 1.0f;
    c *= exposure;
    if (env && env->tone_mapper() == Environment::ToneMapper::FILMIC) {
        auto hable = [](glm::vec3 x) {
            const float A = 0.15f, B = 0.50f, C = 0.10f, D = 0.20f, E = 0.02f, F = 0.30f;
            return ((x * (A * x + C * B) + D * E) / (x * (A * x + B) + D * F)) - E / F;
        };
        // Dividing by the curve's value at the bias makes 1 the white point: an input of 1 gives
        // hable(2) / hable(2) = 1, and brighter input is clamped to 1 below. Negative channels are
        // raised to 0 before they enter the fraction.
        const float bias = 2.0f;
        c = hable(glm::max(c, glm::vec3(0.0f)) * bias) / hable(glm::vec3(bias));
    }
    return glm::clamp(c, 0.0f, 1.0f);
}

// A plane of the view frustum: inside where dot(n, p) + d >= 0.
struct Plane {
    glm::vec3 n;
    float d;
};

// The planes come out as left, right, bottom, top, near, far, in the space the matrix maps from. A
// point is inside the left side when its clip x is at least -w, which is the fourth row plus the
// first, dotted with the point; the others follow by row and sign. sphere_in_shadow_map relies on
// the sides being the first four.
std::array<Plane, 6> frustum_planes(const glm::mat4& view_projection) {
    // GLM stores columns, so the transpose makes m[i] the matrix's row i.
    glm::mat4 m = glm::transpose(view_projection);
    std::array<glm::vec4, 6> raw = {m[3] + m[0], m[3] - m[0], m[3] + m[1],
                                    m[3] - m[1], m[3] + m[2], m[3] - m[2]};
    std::array<Plane, 6> planes;
    for (size_t i = 0; i < 6; ++i) {
        // With unit normals, dot(n, p) + d is a true distance, which the sphere tests can compare
        // with a radius.
        float len = glm::length(glm::vec3(raw[i]));
        planes[i] = Plane{glm::vec3(raw[i]) / len, raw[i].w / len};
    }
    return planes;
}

// Errs on the side of keeping: a sphere beyond a corner of the view can pass all six tests and
// still be outside, which costs a draw but loses nothing visible. A sphere that just touches a
// plane counts as visible.
bool sphere_visible(const std::array<Plane, 6>& planes, const glm::vec3& center, float radius) {
    for (const Plane& p : planes) {
        if (glm::dot(p.n, center) + p.d < -radius) return false;
    }
    return true;
}

glm::mat4 to_mat4(const Transform3D& t) {
    return t.to_mat4();
}

// The eight corners of the part of the camera's view between two distances.
std::vector<glm::vec3> view_slice_corners(const glm::mat4& inv_view, float fov_degrees, float aspect,
                                          float near, float far) {
    // Half the view's height at distance 1, the angle being the vertical one. With 90 degrees t is
    // 1, so at distance 10 and aspect 2 the corners lie 10 up or down and 20 left or right.
    float t = std::tan(glm::radians(fov_degrees) * 0.5f);
    std::vector<glm::vec3> out;
    for (float d : {near, far}) {
        for (int sy : {-1, 1}) {
            for (int sx : {-1, 1}) {
                // The camera looks along -z in its own space, hence -d; inv_view then takes the
                // corner into the world.
                glm::vec4 p(float(sx) * t * aspect * d, float(sy) * t * d, -d, 1.0f);
                out.push_back(glm::vec3(inv_view * p));
            }
        }
    }
    return out;
}

// The low three bits of i choose the low or high end of x, y and z: i = 5 is binary 101, the
// corner at full x and z and at the box's own y. Corners are appended, so one list can gather the
// boxes of many casters.
void box_corners(const Aabb& box, const glm::mat4& m, std::vector<glm::vec3>& out) {
    for (int i = 0; i < 8; ++i) {
        glm::vec3 p =
            box.position + box.size * glm::vec3(float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1));
        out.push_back(glm::vec3(m * glm::vec4(p, 1.0f)));
    }
}

std::shared_ptr<Material> default_material() {
    // The pointer is allocated once and left alive, so the material outlasts static destruction.
    // Having one instance also means that surfaces without a material share one entry and can
    // merge into one draw.
    static auto* material = new std::shared_ptr<Material>(Material::create(Material::Kind::STANDARD));
    return *material;
}

}  // namespace

// --- internal records ---------------------------------------------------------

struct Renderer::ProgramEntry {
    // Not owned: _all_programs holds the object, and several entries may point at the same one
    // when their features give the same source.
    GlProgram* program = nullptr;  // null when it failed to build
};

// Derived from a material at one revision and rebuilt by _material_entry when that changes.
// Programs are looked up by _draw_items on first use, one slot per Variant. resolved tells a
// lookup not yet made from one that gave null, so a program that failed is not asked for again at
// each draw.
struct Renderer::MaterialEntry {
    enum Variant { COLOR, COLOR_SCISSOR, SHADOW, DEPTH_SCISSOR, VARIANTS };

    std::weak_ptr<Material> owner;
    uint64_t revision = 0;
    ShaderLibrary::Features features;
    std::array<GlProgram*, VARIANTS> programs{};
    std::array<bool, VARIANTS> resolved{};
    // The world light set the programs were chosen for.
    uint32_t signature = ~0u;
    bool blended = false;
    bool additive = false;
    GlState::Cull cull = GlState::Cull::BACK;
    bool depth_test = true;
    bool depth_write = true;
    int priority = 0;
};

// One surface with one material, drawn alone or as part of a merged run. Mesh and label items
// carry their transform in rows (the upper three rows of the matrix, the last being 0 0 0 1) and
// leave model at identity. Multimesh items put the node's transform in model and take the
// instances from instance_buffer.
struct Renderer::Item {
    const GpuResources::Surface* surface = nullptr;
    std::shared_ptr<Material> material;
    MaterialEntry* entry = nullptr;
    uint32_t instance_buffer = 0;  // 0: rows below, sent through the frame's stream
    int instance_count = 1;
    glm::mat4 model{1.0f};
    std::array<float, 12> rows{};
    float depth = 0.0f;
    int triangles = 0;
    // Slot in the frame's stream, handed out by _upload_stream once the lists are in their final
    // order.
    int stream_first = 0;
    bool cast_shadow = false;
    bool depth_only = false;     // the pre-pass of printed text
    bool alpha_scissor = false;  // cut where alpha is below one half
    bool equal_depth = false;    // drawn over its own pre-pass depth
    bool next_pass = false;      // a pass chained after the surface's own
    int group = 0;               // the scene's statistics tag
    glm::vec3 center{0.0f};      // bounding sphere in the world, for the light's culling
    // Includes the margin for shells and moved vertices and, for a multimesh, spans the whole
    // batch. Culling uses this one; decisions about size use shape_radius, which has no margin.
    float radius = 0.0f;
    float shape_radius = 0.0f;  // one drawn shape's own bounding radius
    float pixel_radius = 0.0f;  // how large one drawn shape is on screen at its nearest
    // A mesh instance's two cuts of this surface; the light's pass picks its
    // own by the shape's size in texels.
    const GpuResources::Surface* fine_surface = nullptr;
    const GpuResources::Surface* coarse_surface = nullptr;
    // Read as pixels by _add_mesh_items and as texels of the light's map by _collect.
    float coarse_below = 0.0f;
};

struct Renderer::Pass {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::mat4 inv_view{1.0f};
    glm::vec3 camera_position{0.0f};
    glm::vec2 size{1.0f};
    bool shadow = false;
    // A fresh number for each pass. A program whose frame_stamp differs has not yet been given
    // this pass's uniforms.
    uint64_t stamp = 0;
};

// Arrays are filled up to their count and stay zero beyond it. They are sent whole; the counts
// reach the programs as features compiled in, not as uniforms.
struct Renderer::Lights {
    int dir_count = 0;
    std::array<glm::vec3, MAX_DIRECTIONAL> dir_direction{};
    std::array<glm::vec3, MAX_DIRECTIONAL> dir_color{};
    int omni_count = 0;
    std::array<glm::vec3, MAX_POINT> omni_position{};
    std::array<glm::vec3, MAX_POINT> omni_color{};
    std::array<glm::vec2, MAX_POINT> omni_params{};
    int spot_count = 0;
    std::array<glm::vec3, MAX_POINT> spot_position{};
    std::array<glm::vec3, MAX_POINT> spot_direction{};
    std::array<glm::vec3, MAX_POINT> spot_color{};
    std::array<glm::vec4, MAX_POINT> spot_params{};
    const DirectionalLight3D* shadow_light = nullptr;
};

// Working state of one _render_world call: _collect fills it, the later steps read it, and it goes
// when the call ends. lights points at a local of that same call.
struct Renderer::World {
    std::shared_ptr<Environment> environment;
    Lights* lights = nullptr;
    std::vector<Item> opaque;
    std::vector<Item> transparent;
    std::vector<Item> shadow;
    // World-space box corners of the casters, those off screen included, so that the light's view
    // can be fitted around them.
    std::vector<glm::vec3> caster_corners;
    std::vector<float> stream;
    std::array<Plane, 6> planes{};
    Pass camera_pass;
    Pass shadow_pass;
    bool shadows = false;
    glm::mat4 shadow_lookup{1.0f};
    // x is one texel as a fraction of the map's width, y the same texel in world units.
    glm::vec2 shadow_texel{0.0f};
    float shadow_blur = 1.0f;
    // Light counts and switches, packed: programs are compiled per set.
    uint32_t signature = 0;
    float fov = 75.0f;
    float near = 0.05f;
    float far = 4000.0f;
    glm::ivec2 size{1};
    // Pixels per unit of size at unit distance on the main picture.
    float focal_pixels = 1.0f;
    // The statistics group of the node being collected.
    int group = 0;
};

// --- set-up -------------------------------------------------------------------

Renderer& Renderer::get() {
    // Never destroyed: GL objects must not be released after the context is gone.
    static Renderer* renderer = new Renderer();
    return *renderer;
}

Renderer::Renderer() = default;

// For a context that no longer exists, so names are dropped and not deleted. Targets are told to
// forget before their map is cleared, since their destructors would otherwise pass the old names
// to whatever context is current.
void Renderer::forget_gpu_state() {
    _gpu.forget_all();
    _shadow.forget();
    _main_target.forget();
    for (auto& [vp, target] : _viewport_targets) target->forget();
    _viewport_targets.clear();
    // The program objects died with their context; drop the wrappers without
    // letting them call into GL.
    for (auto& program : _all_programs) program->forget();
    _all_programs.clear();
    _programs.clear();
    _programs_by_source.clear();
    _materials.clear();
    _stream_buffer = 0;
    _state.invalidate();
}

void Renderer::_adopt_context(uint32_t context) {
    forget_gpu_state();
    // Zero stands for no context. The version query is then skipped and _base_instance becomes
    // false, which sends _draw_surface down the path that moves the attribute pointers.
    _context_generation = context;
    // What the new context can do (nothing can be asked without one).
    _base_instance =
        context != 0 && (epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_base_instance"));
}

namespace {

// Lives among the app's services, which go while the window's context still
// exists: the renderer's GL objects are deleted then, not leaked with it.
class ContextReleaser : public Node {
public:
    ContextReleaser() : Node("RendererContext") {}
    ~ContextReleaser() override { Renderer::get().release_gpu_state(); }
};

}  // namespace

// Needs the context to be current: clearing _viewport_targets runs destructors that delete GL
// objects. The generation of 0 makes the next attach or render with a context adopt it anew.
void Renderer::release_gpu_state() {
    _gpu.release_all();
    _shadow.release();
    _main_target.release();
    _viewport_targets.clear();
    _all_programs.clear();
    _programs.clear();
    _programs_by_source.clear();
    _materials.clear();
    if (_stream_buffer) glDeleteBuffers(1, &_stream_buffer);
    _stream_buffer = 0;
    _state.invalidate();
    _context_generation = 0;
}

void Renderer::attach(App& app) {
    uint32_t context = uint32_t(reinterpret_cast<uintptr_t>(SDL_GL_GetCurrentContext()) & 0xffffffffu);
    // Objects of an earlier window died with its context; those of this one stay.
    if (context != _context_generation) _adopt_context(context);
    // Added once: attaching the same app again finds the node by its name. Without a display no
    // such node is made.
    if (app.has_display() && !app.tree().services()->find_child("RendererContext", false))
        app.tree().services()->make_child<ContextReleaser>();
    // The callback keeps bare pointers to the renderer and the app, so both must outlive it. The
    // order inside matters: the overlay goes over the finished 3D picture, and a screenshot is
    // read last so that it shows both.
    App* target = &app;
    app.draw = [this, target] {
        glm::ivec2 size = target->drawable_size();
        render(target->tree(), size);
        overlay.emit();
        if (!_screenshot_path.empty()) {
            // The request is taken and cleared before the signal goes out, so a listener of
            // screenshot_done can ask for another one without its path being wiped.
            std::string path = std::move(_screenshot_path);
            _screenshot_path.clear();
            std::string error = capture_framebuffer(size).save_png(path);
            if (!error.empty()) log_error("screenshot: " + error);
            screenshot_done.emit(path, error);
        }
    };
}

void Renderer::_advance_clock() {
    int64_t now = int64_t(SDL_GetTicks64());
    // The first call has no earlier tick and adds nothing. A step is capped at a quarter of a
    // second: after a stall of 1000 ms the clock moves by 0.25, not by 1. The tick below is
    // recorded even while the clock is pinned, so unpinning causes no jump.
    if (!_clock_pinned && _last_ticks >= 0) _clock += std::min(double(now - _last_ticks) / 1000.0, 0.25);
    _last_ticks = now;
}

Renderer::Resident Renderer::resident() const {
    Resident r;
    r.meshes = _gpu.mesh_count();
    r.textures = _gpu.texture_count();
    r.instance_buffers = _gpu.instance_buffer_count();
    r.materials = int(_materials.size());
    r.programs = int(_all_programs.size());
    return r;
}

// Gives 0 until the viewport has been drawn for the first time, and again once it has left the
// tree and render has erased its target.
uint32_t Renderer::sub_viewport_texture(const SubViewport* viewport) const {
    auto it = _viewport_targets.find(viewport);
    return it == _viewport_targets.end() ? 0 : it->second->texture();
}

// --- frame --------------------------------------------------------------------

namespace {

// Sub-viewports under `node`, nested ones before the view that holds them.
void collect_viewports(const Node* node, std::vector<SubViewport*>& out) {
    for (const auto& child : node->children()) {
        // Going down before listing the child gives an inner view its picture before the outer one
        // samples it. The starting node itself is not listed.
        collect_viewports(child.get(), out);
        if (auto* vp = dynamic_cast<SubViewport*>(child.get())) out.push_back(vp);
    }
}

}  // namespace

void Renderer::render(SceneTree& tree, glm::ivec2 size) {
    uintptr_t context = reinterpret_cast<uintptr_t>(SDL_GL_GetCurrentContext()) & 0xffffffffu;
    if (context == 0) return;
    if (context != _context_generation) _adopt_context(uint32_t(context));
    ++_frame;
    _stats.reset();
    _advance_clock();
    // Other code may have changed GL since the last frame, so what the cache remembers cannot be
    // relied on.
    _state.invalidate();
    GLboolean srgb_was_on = glIsEnabled(GL_FRAMEBUFFER_SRGB);
    glEnable(GL_FRAMEBUFFER_SRGB);
    glFrontFace(GL_CW);

    std::vector<SubViewport*> viewports;
    collect_viewports(tree.root(), viewports);
    for (SubViewport* vp : viewports) {
        // The child test comes first, so a view without children keeps its pending update. A view
        // skipped here keeps its target and with it the last picture.
        if (vp->child_count() == 0 || !vp->take_update()) continue;
        Camera3D* camera = Camera3D::current_of_world(vp->child(0));
        if (!camera) continue;
        auto& target = _viewport_targets[vp];
        if (!target) target = std::make_unique<RenderTarget>();
        target->ensure(vp->size(), vp->msaa_samples());
        const Color& c = vp->clear_color();
        glm::vec4 clear = vp->transparent_background() ? glm::vec4(0.0f) : glm::vec4(c.r, c.g, c.b, c.a);
        _render_world(camera, *target, target->size(), clear, vp->transparent_background());
    }
    // Views that left the tree give their textures back.
    for (auto it = _viewport_targets.begin(); it != _viewport_targets.end();) {
        bool alive = std::find(viewports.begin(), viewports.end(), it->first) != viewports.end();
        it = alive ? std::next(it) : _viewport_targets.erase(it);
    }

    _viewport_size = size;
    Camera3D* camera = Camera3D::current_of_world(tree.root());
    // Without a camera, or with a window of zero size, nothing is copied to the window; the
    // sweeping and state clean-up below still run.
    if (camera && size.x > 0 && size.y > 0) {
        App* app = App::get();
        glm::vec4 clear = app ? app->clear_color() : glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
        _main_target.ensure(size, _msaa);
        _render_world(camera, _main_target, _main_target.size(), clear, false);
        _present(_main_target, size);
    }

    // Entries of resources that died since the last frame (a few hundred map
    // entries at most: cheap enough to check every frame).
    _gpu.sweep();
    _labels.sweep();
    for (auto it = _materials.begin(); it != _materials.end();)
        it = it->second->owner.expired() ? _materials.erase(it) : std::next(it);
    // Leave GL as the 2D interface expects to find it.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, size.x, size.y);
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthFunc(GL_LESS);
    glActiveTexture(GL_TEXTURE0);
    if (srgb_was_on)
        glEnable(GL_FRAMEBUFFER_SRGB);
    else
        glDisable(GL_FRAMEBUFFER_SRGB);
    _state.invalidate();
}

void Renderer::_present(const RenderTarget& target, glm::ivec2 size) {
    target.resolve();
    // The picture already holds sRGB bytes: copy them as they are.
    glDisable(GL_FRAMEBUFFER_SRGB);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.resolve_framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glm::ivec2 source = target.size();
    // The sizes differ when ensure clamped a window larger than the driver's limit; the smaller
    // picture is then stretched over the window. Scaling is allowed here because the resolve
    // framebuffer has a single sample.
    glBlitFramebuffer(0, 0, source.x, source.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glEnable(GL_FRAMEBUFFER_SRGB);
}

// Reads the window's framebuffer and not _main_target, so what was drawn over the scene is
// captured too. Alpha is written as 255 whatever the framebuffer holds. A size that makes an empty
// image returns before GL is touched.
Image Renderer::capture_framebuffer(glm::ivec2 size) const {
    Image image(size.x, size.y);
    if (image.empty()) return image;
    std::vector<uint8_t> pixels(size_t(size.x) * size_t(size.y) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // Rows of four-byte pixels end on a multiple of 4 at any width (3 pixels are 12 bytes), so GL
    // adds no padding and the buffer's size is exact.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL rows run bottom to top.
    for (int y = 0; y < size.y; ++y) {
        const uint8_t* row = pixels.data() + size_t(size.y - 1 - y) * size_t(size.x) * 4;
        for (int x = 0; x < size.x; ++x) {
            const uint8_t* p = row + size_t(x) * 4;
            image.set_pixel(x, y, glm::u8vec4(p[0], p[1], p[2], 255));
        }
    }
    return image;
}

void Renderer::_render_world(Camera3D* camera, RenderTarget& target, glm::ivec2 size,
                             const glm::vec4& fallback_clear, bool transparent) {
    World world;
    Lights lights;
    world.lights = &lights;
    world.size = size;
    _collect(world, *camera, size);

    // Slots are given out in list order, so this has to follow _collect's sorting and come before
    // the first draw, which is the shadow pass when there is one.
    _upload_stream(world);
    if (world.shadows) _draw_shadow_pass(world);

    // Background: the environment's colour or the view's own, seen through
    // as much fog as the sky takes, tone mapped like everything else.
    const Environment* env = world.environment.get();
    // The view's own colour is taken as sRGB and made linear, because GL encodes it again on
    // writing while GL_FRAMEBUFFER_SRGB is on.
    glm::vec3 background = linear_rgb(Color(fallback_clear.x, fallback_clear.y, fallback_clear.z));
    float alpha = fallback_clear.w;
    if (env && env->background() == Environment::Background::COLOR && !transparent) {
        background = linear_rgb(env->background_color());
        alpha = 1.0f;
    }
    if (env && env->fog_enabled())
        background = glm::mix(
            background, linear_rgb(env->fog_color()),
            std::clamp(env->fog_density(), 0.0f, 1.0f) * std::clamp(env->fog_sky_affect(), 0.0f, 1.0f));
    background = tonemap_cpu(background, env);

    target.bind_for_drawing();
    // glClear obeys the write masks, and an earlier pass may have left one of them off; the buffer
    // would then keep its old contents.
    _state.set_depth_write(true);
    _state.set_color_write(true);
    glClearColor(background.x, background.y, background.z, transparent ? 0.0f : alpha);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glActiveTexture(GL_TEXTURE0 + TEXTURE_UNIT_SHADOW);
    glBindTexture(GL_TEXTURE_2D, world.shadows ? _shadow.texture() : 0);

    // Both lists are drawn under one stamp, so a program used in both gets its pass uniforms once.
    world.camera_pass.stamp = ++_pass_stamp;
    _draw_items(world, world.opaque, world.camera_pass);
    _draw_items(world, world.transparent, world.camera_pass);
    target.resolve();
}

// --- collection -----------------------------------------------------------------

// Reorders runs of equal draws (same material and surface, which merge into
// one call) by their nearest member, keeping priorities and pre-passes first:
// a software rasteriser then shades far less that is later hidden.
namespace {

template <class Item>
void order_runs_front_to_back(std::vector<Item>& items) {
    struct Run {
        size_t begin, end;
        float nearest;
    };
    // Expects equal items to be adjacent, as the sort in _collect leaves them. A run A with depths
    // 9 and 3 has a nearest of 3 and goes before a run B at 5, although A's first item is farther
    // away. Within a run the order stays as it was.
    std::vector<Run> runs;
    for (size_t i = 0; i < items.size();) {
        size_t j = i + 1;
        float nearest = items[i].depth;
        while (j < items.size() && items[j].entry == items[i].entry && items[j].surface == items[i].surface &&
               items[j].depth_only == items[i].depth_only) {
            nearest = std::min(nearest, items[j].depth);
            ++j;
        }
        runs.push_back({i, j, nearest});
        i = j;
    }
    std::stable_sort(runs.begin(), runs.end(), [&](const Run& a, const Run& b) {
        const Item &x = items[a.begin], &y = items[b.begin];
        if (x.entry->priority != y.entry->priority) return x.entry->priority < y.entry->priority;
        if (x.depth_only != y.depth_only) return x.depth_only;
        return a.nearest < b.nearest;
    });
    // Items move only now, because the comparison above reads them in place through the runs'
    // indices.
    std::vector<Item> ordered;
    ordered.reserve(items.size());
    for (const Run& r : runs)
        for (size_t k = r.begin; k < r.end; ++k) ordered.push_back(std::move(items[k]));
    items = std::move(ordered);
}

}  // namespace

namespace {

struct Walk {
    const Node* node;
    glm::mat4 parent;
    int group;
};

// Groups index the statistics arrays, so a number out of range is counted in group 0.
int clamp_group(int group) {
    return group >= 0 && group < FrameStats::GROUP_COUNT ? group : 0;
}

// Whether a sphere can cross the light's map: its sides only, since casters
// toward the light are kept whatever their depth.
bool sphere_in_shadow_map(const std::array<Plane, 6>& planes, const glm::vec3& center, float radius) {
    for (size_t i = 0; i < 4; ++i) {
        if (glm::dot(planes[i].n, center) + planes[i].d < -radius) return false;
    }
    return true;
}

// Whether a caster's shadow can fall on anything the camera sees: the sphere
// swept from where it is along the light's travel stays outside the view
// when it starts outside a side of it and runs away from that side.
bool shadow_reaches_view(const std::array<Plane, 6>& view_planes, const glm::vec3& center, float radius,
                         const glm::vec3& light_travel) {
    // Take the left side, whose normal points right: a sphere of radius 1 lying 10 outside it is
    // dropped when the light travels left or parallel to that side, and kept when it travels
    // right. Like sphere_visible, this keeps a caster in doubt.
    for (const Plane& p : view_planes) {
        if (glm::dot(p.n, center) + p.d < -radius && glm::dot(p.n, light_travel) <= 0.0f) return false;
    }
    return true;
}

// The largest stretch of a transform's axes.
float max_axis_scale(const glm::mat4& m) {
    // The columns are the transformed axes. With plain scales of 1, 3 and 2 the result is 3, and a
    // bounding radius times 3 still covers the stretched shape.
    return std::max(
        {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
}

// Room a material's vertex stage may need past the mesh's bounds.
float vertex_margin(const Material* material) {
    return material && material->kind() == Material::Kind::CUSTOM ? CUSTOM_VERTEX_MARGIN : 0.0f;
}

}  // namespace

void Renderer::_collect(World& world, const Camera3D& camera, glm::ivec2 size) {
    float aspect = size.y > 0 ? float(size.x) / float(size.y) : 1.0f;
    Transform3D camera_transform = camera.view_transform();
    Pass& pass = world.camera_pass;
    pass.inv_view = camera_transform.to_mat4();
    pass.view = glm::inverse(pass.inv_view);
    pass.projection = camera.projection_matrix(aspect);
    pass.camera_position = camera_transform.origin;
    pass.size = glm::vec2(size);
    world.planes = frustum_planes(pass.projection * pass.view);
    world.fov = camera.fov();
    world.near = camera.z_near();
    world.far = camera.z_far();
    // projection[1][1] is 1 / tan(half the vertical angle). At 90 degrees and 1080 rows this gives
    // 1 * 1080 * 0.5 = 540, so a radius of 1 at distance 10 covers 54 pixels.
    world.focal_pixels = pass.projection[1][1] * float(size.y) * 0.5f;

    // The world's nodes: walk from its root, carrying each parent's global
    // transform down instead of recomputing it per node.
    const Node* root = Camera3D::world_root(&camera);
    std::vector<Walk> stack;
    stack.push_back({root, glm::mat4(1.0f), 0});
    Lights& lights = *world.lights;
    while (!stack.empty()) {
        Walk w = stack.back();
        stack.pop_back();
        glm::mat4 global = w.parent;
        int group = w.group;
        if (auto* n3 = dynamic_cast<const Node3D*>(w.node)) {
            // Leaves before the children are pushed, so a hidden node hides everything below it,
            // lights included.
            if (!n3->visible()) continue;
            // A top-level node starts from the world's origin and not from its parent. A node that
            // is no Node3D hands its parent's transform on unchanged.
            global = (n3->top_level() ? glm::mat4(1.0f) : w.parent) * to_mat4(n3->transform());
            // A group of 0 means none of its own, and the parent's carries on down the tree.
            if (n3->stats_group() != 0) group = clamp_group(n3->stats_group());
            world.group = group;
            if (auto* mi = dynamic_cast<const MeshInstance3D*>(n3)) {
                _add_mesh_items(world, *mi, global);
            } else if (auto* mm = dynamic_cast<const MultiMeshInstance3D*>(n3)) {
                _add_multimesh_items(world, *mm, global);
            } else if (auto* label = dynamic_cast<const Label3D*>(n3)) {
                _add_label_items(world, *label, camera, global);
            } else if (auto* light = dynamic_cast<const Light3D*>(n3)) {
                // Lights shine along their own -z axis. Column 2 is the z axis in the world, and
                // it is normalised because the node or its parents may be scaled.
                glm::vec3 dir = glm::normalize(-glm::vec3(global[2]));
                glm::vec3 pos = glm::vec3(global[3]);
                glm::vec3 radiance = linear_rgb(light->color()) * light->energy();
                if (auto* d = dynamic_cast<const DirectionalLight3D*>(light)) {
                    // The shadow caster goes first: the programs shadow light 0 only.
                    if (d->shadow_enabled() && !lights.shadow_light) {
                        lights.shadow_light = d;
                        if (lights.dir_count < MAX_DIRECTIONAL) {
                            // Moves the lights found so far up by one to free slot 0, running
                            // downward so that no entry is overwritten before it has been copied.
                            for (int i = lights.dir_count; i > 0; --i) {
                                lights.dir_direction[size_t(i)] = lights.dir_direction[size_t(i - 1)];
                                lights.dir_color[size_t(i)] = lights.dir_color[size_t(i - 1)];
                            }
                            lights.dir_direction[0] = dir;
                            lights.dir_color[0] = radiance;
                            ++lights.dir_count;
                        }
                    } else if (lights.dir_count < MAX_DIRECTIONAL) {
                        lights.dir_direction[size_t(lights.dir_count)] = dir;
                        lights.dir_color[size_t(lights.dir_count)] = radiance;
                        ++lights.dir_count;
                    }
                } else if (auto* s = dynamic_cast<const SpotLight3D*>(light)) {
                    if (lights.spot_count < MAX_POINT) {
                        size_t i = size_t(lights.spot_count++);
                        lights.spot_position[i] = pos;
                        lights.spot_direction[i] = dir;
                        lights.spot_color[i] = radiance;
                        lights.spot_params[i] =
                            glm::vec4(s->range(), s->attenuation(), std::cos(glm::radians(s->spot_angle())),
                                      s->spot_attenuation());
                    }
                } else if (auto* o = dynamic_cast<const OmniLight3D*>(light)) {
                    if (lights.omni_count < MAX_POINT) {
                        size_t i = size_t(lights.omni_count++);
                        lights.omni_position[i] = pos;
                        lights.omni_color[i] = radiance;
                        lights.omni_params[i] = glm::vec2(o->range(), o->attenuation());
                    }
                }
            }
        } else if (auto* we = dynamic_cast<const WorldEnvironment*>(w.node)) {
            // The first node in tree order that has an environment wins.
            if (!world.environment) world.environment = we->environment();
        }
        const auto& children = w.node->children();
        // Pushed in reverse so that they pop in tree order. That order decides which environment
        // wins and which lights get the limited slots.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            // A sub-viewport is a world of its own.
            if (dynamic_cast<const SubViewport*>(it->get()) != nullptr) continue;
            stack.push_back({it->get(), global, group});
        }
    }

    if (lights.shadow_light) {
        // Shadows cover the view from the near plane to this distance. The floor of near + 0.01
        // below keeps the slice from collapsing when the shadow distance is shorter than near.
        float reach = std::min(lights.shadow_light->shadow_max_distance(), world.far);
        std::vector<glm::vec3> slice = view_slice_corners(pass.inv_view, world.fov, aspect, world.near,
                                                          std::max(reach, world.near + 0.01f));
        _shadow.fit(lights.dir_direction[0], slice, world.caster_corners);
        // Casters beside the map's square would only be clipped away by GL,
        // after their vertices were shaded.
        std::array<Plane, 6> light_planes = frustum_planes(_shadow.projection() * _shadow.view());
        // A shape smaller than a texel of the map darkens nothing that the
        // filtered lookup can show.
        float min_radius = SHADOW_MIN_TEXELS * _shadow.texel_world_size();
        // A lookup reads the map a filter's width and a normal offset away
        // from where the receiver lies.
        float lookup_reach = (std::max(lights.shadow_light->shadow_blur(), 0.0f) + SHADOW_LOOKUP_TEXELS) *
                             _shadow.texel_world_size();
        glm::vec3 light_travel = lights.dir_direction[0];
        std::erase_if(world.shadow, [&](const Item& item) {
            // With a texel of 0.05 world units, a caster whose shape radius is under 0.05 goes.
            // The last test widens the sphere by lookup_reach, which at a blur of 1 is (1 + 4) *
            // 0.05 = 0.25.
            return item.shape_radius < min_radius ||
                   !sphere_in_shadow_map(light_planes, item.center, item.radius) ||
                   !shadow_reaches_view(world.planes, item.center, item.radius + lookup_reach, light_travel);
        });
        // The light's map takes its own cut: a caster covering few texels
        // needs no more than the coarse one, whatever its size on screen.
        for (Item& item : world.shadow) {
            if (!item.coarse_surface) continue;
            // With coarse_below at 20 and a texel of 0.05, casters of a radius under 1 take the
            // coarse cut. This has to be settled before the shadow list is sorted, since that
            // groups by surface.
            bool coarse = item.shape_radius < item.coarse_below * _shadow.texel_world_size();
            item.surface = coarse ? item.coarse_surface : item.fine_surface;
            item.triangles = item.surface->index_count / 3;
        }
        // False when culling left no caster: no map is drawn and programs without shadows are
        // chosen. The signature and _render_world both read it, so it is set before either.
        world.shadows = !world.shadow.empty();
        world.shadow_pass.view = _shadow.view();
        world.shadow_pass.projection = _shadow.projection();
        world.shadow_pass.inv_view = glm::inverse(_shadow.view());
        // The viewer's position and not the light's, so a vertex stage that reads it gets the same
        // value in both passes.
        world.shadow_pass.camera_position = pass.camera_position;
        world.shadow_pass.size = glm::vec2(float(ShadowMap::SIZE));
        world.shadow_pass.shadow = true;
        world.shadow_lookup = _shadow.lookup_matrix();
        world.shadow_texel = glm::vec2(1.0f / float(ShadowMap::SIZE), _shadow.texel_world_size());
        world.shadow_blur = std::max(lights.shadow_light->shadow_blur(), 0.0f);
    } else {
        // Casters are gathered before the walk can tell whether a shadow light will turn up, so
        // they are dropped here when none did.
        world.shadow.clear();
    }

    bool fog = world.environment && world.environment->fog_enabled();
    // Four bits for each count, then one bit for shadows and one for fog. One directional light,
    // two omni lights and shadows give 1 + 32 + 4096 = 4129. Programs are looked up again when
    // this number changes.
    world.signature = uint32_t(lights.dir_count) | uint32_t(lights.omni_count) << 4 |
                      uint32_t(lights.spot_count) << 8 | uint32_t(world.shadows) << 12 | uint32_t(fog) << 13;

    // Opaque: grouped by program, material and mesh so equal draws merge.
    auto opaque_key = [](const Item& a, const Item& b) {
        if (a.entry->priority != b.entry->priority) return a.entry->priority < b.entry->priority;
        if (a.depth_only != b.depth_only) return a.depth_only;
        if (a.entry != b.entry) return a.entry < b.entry;
        return a.surface < b.surface;
    };
    // Comparing addresses gives no meaningful order, but it brings equal items together; the next
    // call then orders the runs this forms.
    std::stable_sort(world.opaque.begin(), world.opaque.end(), opaque_key);
    order_runs_front_to_back(world.opaque);
    // Transparent: by priority, then back to front.
    std::stable_sort(world.transparent.begin(), world.transparent.end(), [](const Item& a, const Item& b) {
        if (a.entry->priority != b.entry->priority) return a.entry->priority < b.entry->priority;
        // Depth grows away from the camera, so the larger goes first. The passes of one surface
        // share a depth, and with equal priorities the stable sort keeps them as they were added:
        // own material, chained passes, overlay.
        return a.depth > b.depth;
    });
    std::stable_sort(world.shadow.begin(), world.shadow.end(), [](const Item& a, const Item& b) {
        if (a.entry != b.entry) return a.entry < b.entry;
        return a.surface < b.surface;
    });
    _stats.items += int(world.opaque.size() + world.transparent.size());
}

// Entries are held by pointer, so a returned reference stays valid while the map grows. Items keep
// such addresses until the frame is drawn.
Renderer::MaterialEntry& Renderer::_material_entry(const std::shared_ptr<Material>& owner) {
    const Material& material = *owner;
    auto& slot = _materials[&material];
    if (!slot) slot = std::make_unique<MaterialEntry>();
    MaterialEntry& e = *slot;
    // The map's key is a bare address, which a new material may be given after an old one died.
    // The expired owner reveals that case even when the two revisions agree.
    if (!e.owner.expired() && e.revision == material.revision()) return e;
    // Starting afresh also clears programs and resolved, since changed features may call for
    // different programs.
    e = MaterialEntry();
    e.owner = owner;
    e.revision = material.revision();
    ShaderLibrary::Features& f = e.features;
    switch (material.kind()) {
        case Material::Kind::TOON:
            f.lighting = ShaderLibrary::Features::Lighting::TOON;
            break;
        case Material::Kind::STANDARD:
            f.lighting = ShaderLibrary::Features::Lighting::STANDARD;
            break;
        case Material::Kind::UNSHADED:
            f.lighting = ShaderLibrary::Features::Lighting::UNSHADED;
            break;
        case Material::Kind::CUSTOM:
            f.custom = material.program();
            break;
    }
    bool custom = material.kind() == Material::Kind::CUSTOM;
    // These features describe the built-in programs and stay off for a custom one.
    f.albedo_texture = !custom && material.albedo_texture() != nullptr;
    f.vertex_colors = !custom && material.vertex_colors();
    f.grow = material.grow() != 0.0f;
    f.billboard = material.billboard();
    e.additive = material.blend_mode() == Material::BlendMode::ADD;
    // An additive material counts as blended even when it is not marked transparent. That puts it
    // in the late list and keeps it from writing depth or casting a shadow.
    e.blended = material.transparent() || e.additive;
    f.additive = e.additive && e.blended;
    f.receive_shadows =
        material.receive_shadows() && f.lighting != ShaderLibrary::Features::Lighting::UNSHADED;
    // The lighting mode is not set for a custom program, so the unshaded test above is overruled
    // and the material's own switch counts.
    if (custom) f.receive_shadows = material.receive_shadows();
    f.specular = material.kind() == Material::Kind::STANDARD && material.specular_enabled();
    e.cull = material.cull_mode() == Material::CullMode::BACK    ? GlState::Cull::BACK
             : material.cull_mode() == Material::CullMode::FRONT ? GlState::Cull::FRONT
                                                                 : GlState::Cull::NONE;
    e.depth_test = material.depth_test();
    e.depth_write = material.depth_write();
    e.priority = material.render_priority();
    return e;
}

// Seen only by the light: the shadow draw alone, for what casts one.
void Renderer::_add_shadow_only(World& world, Item item) {
    MaterialEntry& entry = _material_entry(item.material);
    // Blended materials cast no shadow, the same rule as in _add_material_chain. Chained passes
    // and overlays need no look here, since they cast none either.
    if (entry.blended) return;
    item.entry = &entry;
    world.shadow.push_back(item);
}

// Turns one surface into an item for its own material and one for each next_pass behind it. The
// same walk serves an overlay material, whose items are then marked to lie on the depth already
// drawn.
void Renderer::_add_material_chain(World& world, const Item& base, bool overlay) {
    std::shared_ptr<Material> material = base.material;
    bool head = true;
    int guard = 0;
    // The guard ends a chain that loops back on itself: at most 8 passes are added.
    while (material && guard++ < 8) {
        // Passes after the first are shells and highlights around the
        // surface: on a speck they would only repaint the same pixels.
        if (!head && base.pixel_radius < NEXT_PASS_MIN_PIXELS) break;
        MaterialEntry& entry = _material_entry(material);
        Item item = base;
        item.material = material;
        item.entry = &entry;
        item.next_pass = !head || overlay;
        // Outline shells and other extra passes do not cast shadows of their own.
        item.cast_shadow = base.cast_shadow && head && !entry.blended && !overlay;
        // An overlay lies on the surface's own depth, after every opaque draw.
        item.equal_depth = overlay;
        // An item without a depth test would be painted over by opaque draws that come after it,
        // so it waits for the transparent list. That list is drawn once the opaque one is
        // finished.
        bool late = entry.blended || !entry.depth_test || overlay;
        // Copied before the next line moves the item away.
        if (item.cast_shadow) world.shadow.push_back(item);
        (late ? world.transparent : world.opaque).push_back(std::move(item));
        material = material->next_pass();
        head = false;
    }
}

void Renderer::_add_mesh_items(World& world, const MeshInstance3D& node, const glm::mat4& model) {
    const std::shared_ptr<Mesh>& mesh = node.mesh();
    if (!mesh || mesh->surface_count() == 0) return;
    Aabb box = mesh->aabb();
    glm::vec3 center = glm::vec3(model * glm::vec4(box.center(), 1.0f));
    // In world units, added after scaling. The widest need among the override and the surfaces'
    // materials is used for the whole mesh, because the mesh is culled as one sphere.
    float margin = SHELL_MARGIN + vertex_margin(node.material_override().get());
    for (int i = 0; i < mesh->surface_count(); ++i)
        margin = std::max(margin, SHELL_MARGIN + vertex_margin(node.active_material(i).get()));
    float shape_radius = glm::length(box.size) * 0.5f * max_axis_scale(model);
    float radius = shape_radius + margin;
    bool visible = sphere_visible(world.planes, center, radius);
    bool casts = node.cast_shadow() && world.lights != nullptr;
    // A mesh outside the view may still throw its shadow into it, so casters go on. _collect drops
    // those that cannot, once the light's map has been fitted.
    if (!visible && !casts) return;
    if (casts) box_corners(box, model, world.caster_corners);

    const auto& surfaces = _gpu.mesh(mesh, _stats);
    Item base;
    base.model = glm::mat4(1.0f);
    // GLM indexes the column first, so the matrix is written here row by row: rows[3], rows[7] and
    // rows[11] hold the translation.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) base.rows[size_t(row * 4 + col)] = model[col][row];
    base.depth = -(world.camera_pass.view * glm::vec4(center, 1.0f)).z;
    base.cast_shadow = casts;
    base.group = world.group;
    base.center = center;
    base.radius = radius;
    base.shape_radius = shape_radius;
    // Measured at the nearest point of the bounding sphere, with the distance held to the near
    // plane so that a camera inside the sphere does not divide by zero or less. A shape radius of
    // 1, bounds of 1.05, a depth of 11.05 and a focal value of 540 give 540 / 10 = 54 pixels.
    base.pixel_radius = shape_radius * world.focal_pixels / std::max(base.depth - radius, world.near);
    const std::vector<GpuResources::Surface>* coarse = nullptr;
    if (node.coarse_mesh()) {
        coarse = &_gpu.mesh(node.coarse_mesh(), _stats);
        // Cuts and materials are matched by surface index, so a coarse mesh with a different
        // number of surfaces is ignored.
        if (coarse->size() != surfaces.size()) coarse = nullptr;
    }
    bool drawn_coarse = coarse && base.pixel_radius < node.coarse_below_pixels();
    for (int i = 0; i < int(surfaces.size()); ++i) {
        Item item = base;
        item.surface = &(drawn_coarse ? *coarse : surfaces)[size_t(i)];
        item.triangles = item.surface->index_count / 3;
        if (coarse) {
            // Both cuts go along whichever one the camera draws, because the light chooses again
            // by texels after its map is fitted.
            item.fine_surface = &surfaces[size_t(i)];
            item.coarse_surface = &(*coarse)[size_t(i)];
            item.coarse_below = node.coarse_below_pixels();
        }
        std::shared_ptr<Material> material = node.active_material(i);
        item.material = material ? material : default_material();
        if (!visible) {
            _add_shadow_only(world, item);
            continue;
        }
        _add_material_chain(world, item, false);
        if (node.material_overlay()) {
            item.material = node.material_overlay();
            _add_material_chain(world, item, true);
        }
    }
}

void Renderer::_add_multimesh_items(World& world, const MultiMeshInstance3D& node, const glm::mat4& model) {
    const std::shared_ptr<MultiMesh>& mm = node.multimesh();
    if (!mm || !mm->mesh() || mm->visible_count() <= 0) return;
    const Mesh& mesh = *mm->mesh();
    // The node's override comes first, then the mesh's own material, then the shared default. The
    // margin and the items both ask here, so they see the same material.
    auto material_of = [&](int surface) {
        std::shared_ptr<Material> material = node.material_override();
        if (!material) material = mesh.surface_material(surface);
        return material ? material : default_material();
    };
    float margin = SHELL_MARGIN;
    for (int i = 0; i < mesh.surface_count(); ++i)
        margin = std::max(margin, SHELL_MARGIN + vertex_margin(material_of(i).get()));
    // The drawn instances' bounds: a block of them off screen costs nothing.
    Aabb bounds = mm->instance_bounds();
    // Grown in the node's own space, so the margin is multiplied by scale with the rest of the
    // box. Position moves back by one margin and size grows by two, which leaves the centre where
    // it was.
    bounds.position -= glm::vec3(margin);
    bounds.size += glm::vec3(2.0f * margin);
    float scale = max_axis_scale(model);
    glm::vec3 center = glm::vec3(model * glm::vec4(bounds.center(), 1.0f));
    float radius = glm::length(bounds.size) * 0.5f * scale;
    bool visible = sphere_visible(world.planes, center, radius);
    bool casts = node.cast_shadow() && world.lights != nullptr;
    if (!visible && !casts) return;
    // Bounds of the drawn instances, for fitting the light's view.
    if (casts) box_corners(bounds, model, world.caster_corners);

    const auto& surfaces = _gpu.mesh(mm->mesh(), _stats);
    uint32_t buffer = _gpu.instances(mm, _stats);
    Item base;
    base.model = model;
    base.instance_buffer = buffer;
    base.instance_count = mm->visible_count();
    // Sorting uses the node's origin and not the middle of its instances; pixel_radius below works
    // from the nearest point of the batch instead.
    base.depth = -(world.camera_pass.view * model[3]).z;
    base.cast_shadow = casts;
    base.group = world.group;
    base.center = center;
    base.radius = radius;
    // One instance's size at the nearest point of the batch.
    float nearest = -(world.camera_pass.view * glm::vec4(center, 1.0f)).z - radius;
    float shape_radius = glm::length(mesh.aabb().size) * 0.5f * scale;
    base.shape_radius = shape_radius;
    // One figure serves the whole batch. Taking the nearest point means extra passes are left out
    // when even an instance there would be too small to show them.
    base.pixel_radius = shape_radius * world.focal_pixels / std::max(nearest, world.near);
    for (int i = 0; i < int(surfaces.size()); ++i) {
        Item item = base;
        item.surface = &surfaces[size_t(i)];
        item.triangles = surfaces[size_t(i)].index_count / 3;
        item.material = material_of(i);
        if (!visible) {
            _add_shadow_only(world, item);
            continue;
        }
        _add_material_chain(world, item, false);
        if (node.material_overlay()) {
            item.material = node.material_overlay();
            _add_material_chain(world, item, true);
        }
    }
}

void Renderer::_add_label_items(World& world, const Label3D& label, const Camera3D& camera,
                                const glm::mat4& global) {
    if (label.text().empty()) return;
    const LabelBuilder::Built& built = _labels.build(label);
    if (built.empty) return;
    glm::mat4 model = global;
    glm::vec3 origin = glm::vec3(global[3]);
    // Column lengths are the scale. A billboard needs them because it replaces the label's axes
    // with the camera's unit axes, keeping size and position but not rotation.
    glm::vec3 scale(glm::length(glm::vec3(global[0])), glm::length(glm::vec3(global[1])),
                    glm::length(glm::vec3(global[2])));
    if (label.billboard()) {
        const glm::mat4& cam = world.camera_pass.inv_view;
        model =
            glm::mat4(glm::vec4(glm::normalize(glm::vec3(cam[0])) * scale.x, 0.0f),
                      glm::vec4(glm::normalize(glm::vec3(cam[1])) * scale.y, 0.0f),
                      glm::vec4(glm::normalize(glm::vec3(cam[2])) * scale.z, 0.0f), glm::vec4(origin, 1.0f));
    }
    float depth = -(world.camera_pass.view * glm::vec4(origin, 1.0f)).z;
    if (label.fixed_size()) {
        // Pixel size is then per unit of distance: the same size on screen anywhere.
        float d = std::max(depth, camera.z_near());
        model[0] *= d;
        model[1] *= d;
        model[2] *= d;
    }
    const auto& surfaces = _gpu.mesh(built.mesh, _stats);
    // Surfaces and materials pair up by index, and the shorter list ends the loop. The items share
    // one depth, so among equal priorities the stable sort keeps the builder's order.
    for (int i = 0; i < int(surfaces.size()) && i < int(built.materials.size()); ++i) {
        Item item;
        item.surface = &surfaces[size_t(i)];
        item.triangles = surfaces[size_t(i)].index_count / 3;
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col) item.rows[size_t(row * 4 + col)] = model[col][row];
        item.depth = depth;
        item.group = world.group;
        item.material = built.materials[size_t(i)];
        MaterialEntry& entry = _material_entry(item.material);
        item.entry = &entry;
        bool depth_tested = !label.no_depth_test();
        // The cut modes work through the depth buffer, so a label that ignores depth is blended
        // whatever mode it asks for.
        switch (depth_tested ? label.alpha_cut() : Label3D::AlphaCut::DISABLED) {
            case Label3D::AlphaCut::DISABLED:
                world.transparent.push_back(item);
                break;
            case Label3D::AlphaCut::DISCARD:
                item.alpha_scissor = true;
                world.opaque.push_back(item);
                break;
            case Label3D::AlphaCut::OPAQUE_PREPASS: {
                // Two items from one surface: the first writes depth alone where the text is
                // solid, in the opaque list; the second blends the colour over it later, with
                // equal_depth letting it pass at that same depth.
                Item prepass = item;
                prepass.depth_only = true;
                prepass.alpha_scissor = true;
                world.opaque.push_back(prepass);
                item.equal_depth = true;
                world.transparent.push_back(item);
                break;
            }
        }
    }
}

// --- programs -------------------------------------------------------------------

GlProgram* Renderer::_program(const ShaderLibrary::Features& features) {
    // The slot is filled before anything is built, so a failure stays cached as null and the same
    // features are not compiled again.
    auto& slot = _programs[features];
    if (slot) return slot->program;
    slot = std::make_unique<ProgramEntry>();
    ShaderLibrary::Sources src = ShaderLibrary::get().sources(features);
    if (!src.error.empty()) {
        _errors.push_back(src.error);
        log_error("renderer: " + src.error);
        return nullptr;
    }
    // Different features can give the same source and then share one program. The separator keeps
    // the two texts apart, so moving a piece from one to the other changes the key.
    std::string key = src.vertex + '\x1f' + src.fragment;
    if (auto it = _programs_by_source.find(key); it != _programs_by_source.end()) {
        // Null when this source has failed before, which spares a second compile.
        slot->program = it->second;
        return slot->program;
    }
    auto program = std::make_unique<GlProgram>();
    std::string error = program->build(src.vertex, src.fragment);
    ++_stats.programs_compiled;
    if (!error.empty()) {
        std::string message = "program " +
                              (features.custom.empty() ? std::string("(built-in)") : features.custom) + ": " +
                              error;
        _errors.push_back(message);
        log_error("renderer: " + message);
        _programs_by_source[key] = nullptr;
        return nullptr;
    }
    // Sampler units are stored in the program object, so setting them once here is enough. This
    // call goes past the state cache, hence the invalidate after it.
    glUseProgram(program->id());
    const auto& b = program->builtins();
    if (b.albedo_texture >= 0) glUniform1i(b.albedo_texture, TEXTURE_UNIT_ALBEDO);
    if (b.shadow_map >= 0) glUniform1i(b.shadow_map, TEXTURE_UNIT_SHADOW);
    _state.invalidate();
    slot->program = program.get();
    _programs_by_source[key] = program.get();
    _all_programs.push_back(std::move(program));
    return slot->program;
}

// --- drawing --------------------------------------------------------------------

void Renderer::_upload_stream(World& world) {
    // Items drawn from the stream get consecutive slots in draw order, so a
    // run of equal draws becomes one instanced call.
    std::vector<float>& data = world.stream;
    // Numbering runs on across the lists: 2 shadow and 3 opaque items make the transparent ones
    // start at slot 5. A mesh found in both the shadow and the opaque list gets a slot in each.
    int next = 0;
    auto place = [&](std::vector<Item>& items) {
        for (Item& item : items) {
            if (item.instance_buffer != 0) continue;
            item.stream_first = next++;
            data.insert(data.end(), item.rows.begin(), item.rows.end());
            // Twelve floats of transform and these eight make a slot of 20 floats, 80 bytes.
            // Multimesh buffers go through the same bind_instance_attributes, so the layout here
            // has to be the one it expects.
            data.insert(data.end(), {1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f});
        }
    };
    place(world.shadow);
    place(world.opaque);
    place(world.transparent);
    if (data.empty()) return;
    if (!_stream_buffer) glGenBuffers(1, &_stream_buffer);
    glBindBuffer(GL_ARRAY_BUFFER, _stream_buffer);
    // A fresh store each frame: the driver need not wait for last frame's draws.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(), GL_STREAM_DRAW);
}

void Renderer::_draw_shadow_pass(World& world) {
    // Never sampled while drawn into.
    glActiveTexture(GL_TEXTURE0 + TEXTURE_UNIT_SHADOW);
    glBindTexture(GL_TEXTURE_2D, 0);
    _shadow.begin();
    _state.invalidate();
    // Set once for the whole pass, since _apply_state changes nothing but culling for shadow
    // items.
    _state.set_depth_test(true);
    _state.set_depth_write(true);
    _state.set_depth_equal_passes(false);
    _state.set_blend(GlState::Blend::NONE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Moves the stored depths away from the light, so that rounding does not make lit surfaces
    // shade themselves. It is switched off afterwards because the camera's pass needs unshifted
    // depth.
    glPolygonOffset(1.5f, 2.0f);
    world.shadow_pass.stamp = ++_pass_stamp;
    _draw_items(world, world.shadow, world.shadow_pass);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// Sends what stays the same for a whole pass; _draw_items calls it when a program's stamp is not
// the pass's. A location below zero means the program does not use that uniform, which is normal
// and skips the upload.
void Renderer::_upload_pass_uniforms(GlProgram& program, const Pass& pass, const World& world) {
    const auto& b = program.builtins();
    auto mat = [](int loc, const glm::mat4& m) {
        if (loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, glm::value_ptr(m));
    };
    mat(b.view, pass.view);
    mat(b.projection, pass.projection);
    mat(b.inv_view, pass.inv_view);
    if (b.camera_position >= 0) glUniform3fv(b.camera_position, 1, glm::value_ptr(pass.camera_position));
    if (b.time >= 0) glUniform1f(b.time, float(_clock));
    if (b.viewport_size >= 0) glUniform2fv(b.viewport_size, 1, glm::value_ptr(pass.size));
    // The light's pass is there for depth, so lights, fog and tone mapping are left out.
    if (pass.shadow) return;

    const Environment* env = world.environment.get();
    glm::vec3 ambient = env ? linear_rgb(env->ambient_color()) * env->ambient_energy() : glm::vec3(0.0f);
    if (b.ambient >= 0) glUniform3fv(b.ambient, 1, glm::value_ptr(ambient));
    const Lights& l = *world.lights;
    if (b.dir_direction >= 0) glUniform3fv(b.dir_direction, MAX_DIRECTIONAL, &l.dir_direction[0].x);
    if (b.dir_color >= 0) glUniform3fv(b.dir_color, MAX_DIRECTIONAL, &l.dir_color[0].x);
    if (b.omni_position >= 0) glUniform3fv(b.omni_position, MAX_POINT, &l.omni_position[0].x);
    if (b.omni_color >= 0) glUniform3fv(b.omni_color, MAX_POINT, &l.omni_color[0].x);
    if (b.omni_params >= 0) glUniform2fv(b.omni_params, MAX_POINT, &l.omni_params[0].x);
    if (b.spot_position >= 0) glUniform3fv(b.spot_position, MAX_POINT, &l.spot_position[0].x);
    if (b.spot_direction >= 0) glUniform3fv(b.spot_direction, MAX_POINT, &l.spot_direction[0].x);
    if (b.spot_color >= 0) glUniform3fv(b.spot_color, MAX_POINT, &l.spot_color[0].x);
    if (b.spot_params >= 0) glUniform4fv(b.spot_params, MAX_POINT, &l.spot_params[0].x);
    mat(b.shadow_matrix, world.shadow_lookup);
    if (b.shadow_texel >= 0) glUniform2fv(b.shadow_texel, 1, glm::value_ptr(world.shadow_texel));
    if (b.shadow_blur >= 0) glUniform1f(b.shadow_blur, world.shadow_blur);
    bool fog = env && env->fog_enabled();
    // The fourth component is the switch: 1 with fog, while all four are 0 without it.
    glm::vec4 fog_params =
        fog ? glm::vec4(env->fog_start(), env->fog_end(), env->fog_density(), 1.0f) : glm::vec4(0.0f);
    if (b.fog_params >= 0) glUniform4fv(b.fog_params, 1, glm::value_ptr(fog_params));
    glm::vec3 fog_color = env ? linear_rgb(env->fog_color()) : glm::vec3(0.0f);
    if (b.fog_color >= 0) glUniform3fv(b.fog_color, 1, glm::value_ptr(fog_color));
    if (b.tonemap >= 0)
        glUniform1i(b.tonemap, env && env->tone_mapper() == Environment::ToneMapper::FILMIC ? 1 : 0);
    if (b.exposure >= 0) glUniform1f(b.exposure, env ? env->exposure() : 1.0f);
}

namespace {

// One named parameter of a custom program, converted to what the program declared.
void upload_parameter(const GlProgram::Uniform& u, const Material::Param& value, int& next_unit,
                      GpuResources& gpu, FrameStats& stats) {
    // Widens a value to four floats so that it can feed a uniform of another size: a float of 2.5
    // given to a vec3 arrives as (2.5, 0, 0). A texture given to a numeric uniform arrives as
    // zeros.
    auto as_vec4 = [](const Material::Param& p) -> glm::vec4 {
        if (auto* f = std::get_if<float>(&p)) return glm::vec4(*f, 0.0f, 0.0f, 0.0f);
        if (auto* i = std::get_if<int>(&p)) return glm::vec4(float(*i), 0.0f, 0.0f, 0.0f);
        if (auto* v = std::get_if<glm::vec2>(&p)) return glm::vec4(*v, 0.0f, 0.0f);
        if (auto* v = std::get_if<glm::vec3>(&p)) return glm::vec4(*v, 0.0f);
        if (auto* v = std::get_if<glm::vec4>(&p)) return *v;
        if (auto* c = std::get_if<Material::ColorParam>(&p)) return c->value.to_vec4();
        return glm::vec4(0.0f);
    };
    switch (u.type) {
        case GL_SAMPLER_2D: {
            auto* tex = std::get_if<std::shared_ptr<Texture>>(&value);
            // A unit is used up even when the value is not a texture. Name 0 is bound then, so the
            // sampler does not read what another material left there.
            int unit = next_unit++;
            // A first upload binds the new texture to the active unit: select
            // ours first, so the shadow map's unit is never taken over.
            glActiveTexture(GLenum(GL_TEXTURE0 + unit));
            uint32_t name = tex ? gpu.texture(*tex, stats) : 0;
            glBindTexture(GL_TEXTURE_2D, name);
            glUniform1i(u.location, unit);
            return;
        }
        case GL_FLOAT:
            glUniform1f(u.location, as_vec4(value).x);
            return;
        case GL_INT:
        case GL_BOOL:
            // Rounds to the nearest whole number, so 0.6 arrives as 1 and not as 0.
            glUniform1i(u.location, int(std::lround(as_vec4(value).x)));
            return;
        case GL_FLOAT_VEC2:
            glUniform2fv(u.location, 1, glm::value_ptr(glm::vec2(as_vec4(value))));
            return;
        case GL_FLOAT_VEC3:
            glUniform3fv(u.location, 1, glm::value_ptr(glm::vec3(as_vec4(value))));
            return;
        case GL_FLOAT_VEC4:
            glUniform4fv(u.location, 1, glm::value_ptr(as_vec4(value)));
            return;
        default:
            return;
    }
}

}  // namespace

void Renderer::_upload_material_uniforms(GlProgram& program, const Material& m) {
    const auto& b = program.builtins();
    Color albedo = m.albedo().srgb_to_linear();
    // Alpha is coverage and not light, so it is taken from the colour before the sRGB curve.
    if (b.albedo >= 0) glUniform4f(b.albedo, albedo.r, albedo.g, albedo.b, m.albedo().a);
    glm::vec3 emission = linear_rgb(m.emission()) * m.emission_energy();
    if (b.emission >= 0) glUniform3fv(b.emission, 1, glm::value_ptr(emission));
    if (b.roughness >= 0) glUniform1f(b.roughness, m.roughness());
    if (b.specular >= 0) glUniform1f(b.specular, m.specular());
    if (b.grow >= 0) glUniform1f(b.grow, m.grow());
    if (b.toon_bands >= 0) glUniform1i(b.toon_bands, m.toon_bands());
    if (b.toon_shade >= 0) glUniform3fv(b.toon_shade, 1, glm::value_ptr(linear_rgb(m.toon_shade_color())));
    if (b.uv_transform >= 0)
        glUniform4f(b.uv_transform, m.uv_scale().x, m.uv_scale().y, m.uv_offset().x, m.uv_offset().y);
    if (b.alpha_scissor >= 0) glUniform1f(b.alpha_scissor, ALPHA_SCISSOR);
    if (b.albedo_texture >= 0) {
        glActiveTexture(GL_TEXTURE0 + TEXTURE_UNIT_ALBEDO);
        glBindTexture(GL_TEXTURE_2D, _gpu.texture(m.albedo_texture(), _stats));
    }
    int unit = TEXTURE_UNIT_CUSTOM;
    // A name the program lacks is skipped and uses up no unit. Counting starts anew for each
    // material, so materials reuse the same units and have to bind their textures again when they
    // take turns.
    for (const auto& [name, value] : m.parameters()) {
        if (const GlProgram::Uniform* u = program.uniform(name))
            upload_parameter(*u, value, unit, _gpu, _stats);
    }
}

void Renderer::_apply_state(const Item& item, const Pass& pass) {
    const MaterialEntry& e = *item.entry;
    if (pass.shadow) {
        _state.set_cull(e.cull);
        return;
    }
    _state.set_cull(e.cull);
    _state.set_depth_test(e.depth_test);
    _state.set_depth_equal_passes(item.equal_depth);
    // The pre-pass exists to lay down depth, so colour is masked. The paths below turn colour
    // writes on again for the items that follow.
    if (item.depth_only) {
        _state.set_blend(GlState::Blend::NONE);
        _state.set_color_write(false);
        _state.set_depth_write(true);
        return;
    }
    _state.set_color_write(true);
    // Scissored text is cut and not blended, so it writes depth like a solid surface, whatever the
    // material's own switch says.
    if (item.alpha_scissor) {
        _state.set_blend(GlState::Blend::NONE);
        _state.set_depth_write(true);
        return;
    }
    _state.set_blend(!e.blended   ? GlState::Blend::NONE
                     : e.additive ? GlState::Blend::ADD
                                  : GlState::Blend::MIX);
    // Blended surfaces never write depth: they are sorted instead, and one
    // must not hide another drawn after it by priority.
    _state.set_depth_write(e.depth_write && !e.blended && !item.equal_depth);
}

void Renderer::_count_draw(const std::vector<Item>& items, size_t begin, size_t end, const Pass& pass) {
    const Item& first = items[begin];
    FrameStats::Pass kind = pass.shadow       ? FrameStats::SHADOW
                            : first.next_pass ? FrameStats::NEXT_PASS
                                              : FrameStats::MAIN;
    // One call, counted once, for the group of its first item; the
    // triangles of a merged run go to the group of each item.
    _stats.count(kind, first.group, 0);
    // For a run of three items with 100 triangles each in groups 1, 1 and 2, group 1 gets the call
    // and 200 triangles, and group 2 gets 100.
    for (size_t k = begin; k < end; ++k)
        _stats.by_pass[size_t(kind)][size_t(items[k].group)].triangles +=
            int64_t(items[k].triangles) * items[k].instance_count;
}

// The surface's vertex array must be bound already: the null pointer in these calls means the
// start of the index buffer attached to it.
void Renderer::_draw_surface(const Item& item, int count) {
    const GpuResources::Surface& surface = *item.surface;
    if (item.instance_buffer != 0) {
        _gpu.bind_instance_attributes(surface, item.instance_buffer, 0);
        glDrawElementsInstanced(GL_TRIANGLES, surface.index_count, GL_UNSIGNED_INT, nullptr, count);
    } else if (_base_instance) {
        // The call picks the stream's slot: the attributes stay where they point.
        _gpu.bind_instance_attributes(surface, _stream_buffer, 0);
        glDrawElementsInstancedBaseInstance(GL_TRIANGLES, surface.index_count, GL_UNSIGNED_INT, nullptr,
                                            count, GLuint(item.stream_first));
    } else {
        // Without base instances the attribute pointers themselves are moved to the run's first
        // slot.
        _gpu.bind_instance_attributes(surface, _stream_buffer, item.stream_first);
        glDrawElementsInstanced(GL_TRIANGLES, surface.index_count, GL_UNSIGNED_INT, nullptr, count);
    }
}

void Renderer::_draw_items(World& world, std::vector<Item>& items, const Pass& pass) {
    const void* bound_material = nullptr;
    for (size_t i = 0; i < items.size();) {
        Item& item = items[i];
        // Merge the run of stream draws that differ only in their transform.
        size_t end = i + 1;
        int count = item.instance_count;
        if (item.instance_buffer == 0) {
            // Slots must also follow one another, because an instanced call reads one unbroken
            // stretch of the stream. Equal items at slots 7, 8 and 9 become one call with a count
            // of 3. Items with an instance buffer are drawn singly.
            while (end < items.size() && items[end].instance_buffer == 0 && items[end].entry == item.entry &&
                   items[end].surface == item.surface && items[end].depth_only == item.depth_only &&
                   items[end].alpha_scissor == item.alpha_scissor &&
                   items[end].equal_depth == item.equal_depth &&
                   items[end].stream_first == item.stream_first + int(end - i)) {
                ++count;
                ++end;
            }
        }
        MaterialEntry& e = *item.entry;
        // Light counts, shadows and fog are compiled in, so a world with another set needs another
        // lookup, as when two views take turns. Sets seen before are found in _program's map
        // without a build. The initial ~0u matches no real signature, since those use 14 bits.
        if (e.signature != world.signature) {
            e.resolved.fill(false);
            e.signature = world.signature;
        }
        int variant = pass.shadow          ? MaterialEntry::SHADOW
                      : item.depth_only    ? MaterialEntry::DEPTH_SCISSOR
                      : item.alpha_scissor ? MaterialEntry::COLOR_SCISSOR
                                           : MaterialEntry::COLOR;
        if (!e.resolved[size_t(variant)]) {
            ShaderLibrary::Features f = e.features;
            if (variant == MaterialEntry::SHADOW) {
                f.pass = ShaderLibrary::Features::Pass::SHADOW;
                // A built-in surface casts the same shadow whatever its colour.
                if (f.custom.empty()) {
                    // Keeps the features that turn or move vertices and drops the rest, so that
                    // many materials share one shadow program.
                    ShaderLibrary::Features plain;
                    plain.pass = f.pass;
                    plain.billboard = f.billboard;
                    plain.grow = f.grow;
                    f = plain;
                }
            } else if (variant == MaterialEntry::DEPTH_SCISSOR) {
                f.pass = ShaderLibrary::Features::Pass::DEPTH_ONLY;
                f.alpha_scissor = true;
            } else if (variant == MaterialEntry::COLOR_SCISSOR) {
                f.alpha_scissor = true;
            }
            if (variant != MaterialEntry::SHADOW) {
                const Lights& l = *world.lights;
                f.dir_lights = l.dir_count;
                f.omni_lights = l.omni_count;
                f.spot_lights = l.spot_count;
                f.shadows = world.shadows;
                f.fog = world.environment && world.environment->fog_enabled();
            }
            e.programs[size_t(variant)] = _program(f);
            e.resolved[size_t(variant)] = true;
        }
        GlProgram* program = e.programs[size_t(variant)];
        // A failed program or a surface without indices skips the whole run, and the rest of the
        // list is still drawn.
        if (!program || !item.surface || item.surface->index_count == 0) {
            i = end;
            continue;
        }
        _state.use_program(program->id());
        if (program->frame_stamp != pass.stamp) {
            _upload_pass_uniforms(*program, pass, world);
            program->frame_stamp = pass.stamp;
            // Makes the test below send the material again under the new pass.
            program->last_material = nullptr;
        }
        const Material* material = item.material.get();
        // Uniform values live in the program, but texture bindings belong to the context. If A is
        // drawn, then B through another program, then A again, A's program still has its values
        // while the units may hold B's textures; bound_material catches that case.
        if (program->last_material != material || program->last_material_revision != material->revision() ||
            bound_material != material) {
            _upload_material_uniforms(*program, *material);
            program->last_material = material;
            program->last_material_revision = material->revision();
            bound_material = material;
        }
        _apply_state(item, pass);
        const auto& b = program->builtins();
        // Items merged into a run come from the stream and have an identity model, so the first
        // item's matrix serves them all.
        if (b.model >= 0) glUniformMatrix4fv(b.model, 1, GL_FALSE, glm::value_ptr(item.model));
        _state.bind_vertex_array(item.surface->vao);
        _draw_surface(item, count);
        ++_stats.draw_calls;
        if (pass.shadow) ++_stats.shadow_draw_calls;
        _stats.triangles += int64_t(item.triangles) * count;
        _count_draw(items, i, end, pass);
        i = end;
    }
}

}  // namespace engine
