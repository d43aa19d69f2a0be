#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/signal.hpp"
#include "engine/render/frame_stats.hpp"
#include "engine/render/gl_state.hpp"
#include "engine/render/gpu_resources.hpp"
#include "engine/render/label_builder.hpp"
#include "engine/render/render_target.hpp"
#include "engine/render/shader_library.hpp"
#include "engine/render/shadow_map.hpp"
#include "engine/resource/image.hpp"

namespace engine {

class App;
class Camera3D;
class Label3D;
class MeshInstance3D;
class MultiMeshInstance3D;
class Environment;
class GlProgram;
class Material;
class Node;
class SceneTree;
class SubViewport;

// Draws the 3D worlds of a scene tree with GL 3.3: every sub-viewport into
// its own texture, then the main world, through each world's current camera,
// into the window. One per process; everything on the GPU is made lazily on
// the first draw that needs it and follows the resources' revisions.
class Renderer {
public:
    static Renderer& get();

    // Hooks the renderer into the app's frame: the tree's 3D after the
    // default clear, then `overlay` (the 2D interface), then any screenshot
    // asked for. Drops the GPU state of an earlier window.
    void attach(App& app);

    // Draws the tree's sub-viewports and main world into the framebuffer
    // bound now, `size` pixels. Without a current camera the main world is
    // skipped and the framebuffer keeps what it had.
    void render(SceneTree& tree, glm::ivec2 size);

    // Multisampling of the main picture (1 = off). Sub-viewports choose their own.
    void set_msaa_samples(int samples) { _msaa = samples < 1 ? 1 : samples; }
    int msaa_samples() const { return _msaa; }

    // The renderer's clock in seconds (custom programs read it as TIME). It
    // runs on real time from the first frame unless pinned.
    double clock() const { return _clock; }
    void pin_clock(double seconds) {
        _clock_pinned = true;
        _clock = seconds;
    }
    void unpin_clock() { _clock_pinned = false; }

    // Cost of the last frame.
    const FrameStats& stats() const { return _stats; }
    // The 2D canvas drawn over this frame adds its draws here (they stay out of the 3D totals).
    void count_canvas_draw(int64_t triangles) { _stats.count(FrameStats::CANVAS, 0, triangles); }
    // Pixels of the main picture last drawn (the visible rect of the 3D view).
    glm::ivec2 viewport_size() const { return _viewport_size; }
    // The texture a sub-viewport was last drawn into (GL_SRGB8_ALPHA8), or 0.
    uint32_t sub_viewport_texture(const SubViewport* viewport) const;

    // The default framebuffer as it is now, top row first.
    Image capture_framebuffer(glm::ivec2 size) const;
    // Writes the next finished frame (3D and overlay) to a PNG file once it
    // has been drawn; `screenshot_done` reports the path and the error ("" on success).
    void request_screenshot(std::string path) { _screenshot_path = std::move(path); }
    Signal<const std::string&, const std::string&> screenshot_done;

    // Drawn after the 3D picture each attached frame (the 2D canvas).
    Signal<> overlay;

    // What is held on the GPU now (tests check that dead resources go).
    struct Resident {
        int meshes = 0;
        int textures = 0;
        int instance_buffers = 0;
        int materials = 0;
        int programs = 0;
    };
    Resident resident() const;

    // Messages of programs that failed to build (each logged once).
    const std::vector<std::string>& errors() const { return _errors; }

    // Forgets every GPU object without deleting it: the context they lived in is gone.
    void forget_gpu_state();
    // Deletes every GPU object; the context that made them must be current.
    void release_gpu_state();

private:
    struct ProgramEntry;
    struct MaterialEntry;
    struct Item;
    struct Batch;
    struct Lights;
    struct Pass;
    struct World;

    Renderer();

    void _advance_clock();
    void _render_world(Camera3D* camera, RenderTarget& target, glm::ivec2 size,
                       const glm::vec4& fallback_clear, bool transparent);
    void _collect(World& world, const Camera3D& camera, glm::ivec2 size);
    void _add_mesh_items(World& world, const MeshInstance3D& node, const glm::mat4& view);
    void _add_multimesh_items(World& world, const MultiMeshInstance3D& node, const glm::mat4& view);
    void _add_label_items(World& world, const Label3D& node, const Camera3D& camera, const glm::mat4& view);
    void _add_material_chain(World& world, const Item& base, bool overlay);
    void _add_shadow_only(World& world, Item item);
    MaterialEntry& _material_entry(const std::shared_ptr<Material>& material);
    GlProgram* _program(const ShaderLibrary::Features& features);
    void _draw_shadow_pass(World& world);
    // Forgets the objects of the context before and learns what this one can do.
    void _adopt_context(uint32_t context);
    void _draw_items(World& world, std::vector<Item>& items, const Pass& pass);
    // One call for `count` instances of the item's surface.
    void _draw_surface(const Item& item, int count);
    void _count_draw(const std::vector<Item>& items, size_t begin, size_t end, const Pass& pass);
    void _upload_pass_uniforms(GlProgram& program, const Pass& pass, const World& world);
    void _upload_material_uniforms(GlProgram& program, const Material& material);
    void _apply_state(const Item& item, const Pass& pass);
    void _upload_stream(World& world);
    void _present(const RenderTarget& target, glm::ivec2 size);

    int _msaa = 4;
    double _clock = 0.0;
    bool _clock_pinned = false;
    int64_t _last_ticks = -1;
    uint64_t _frame = 0;
    uint64_t _pass_stamp = 0;
    FrameStats _stats;
    glm::ivec2 _viewport_size{0};
    std::string _screenshot_path;
    std::vector<std::string> _errors;

    GlState _state;
    GpuResources _gpu;
    LabelBuilder _labels;
    ShadowMap _shadow;
    RenderTarget _main_target;
    std::unordered_map<const SubViewport*, std::unique_ptr<RenderTarget>> _viewport_targets;
    std::map<ShaderLibrary::Features, std::unique_ptr<ProgramEntry>> _programs;
    std::unordered_map<std::string, GlProgram*> _programs_by_source;
    std::unordered_map<const Material*, std::unique_ptr<MaterialEntry>> _materials;
    std::vector<std::unique_ptr<GlProgram>> _all_programs;
    uint32_t _stream_buffer = 0;
    uint32_t _context_generation = 0;
    // Draws can start at an instance of the stream without pointing its attributes anew.
    bool _base_instance = false;
};

}  // namespace engine
