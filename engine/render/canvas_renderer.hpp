#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/object.hpp"
#include "engine/ui/draw_list.hpp"

namespace engine {

class App;
class GlProgram;
class SceneTree;
class Texture;
class UiRoot;

// Draws the 2D interface with GL 3.3 over what the framebuffer holds:
// rounded boxes, borders, shadows and circles by a distance function in the
// fragment program, glyphs and pictures from textures, flat triangles for
// arcs and lines, with scissor clipping. Colours are blended as sRGB bytes,
// the way they were picked. One quad batch per texture and clip change.
class CanvasRenderer {
public:
    CanvasRenderer();
    ~CanvasRenderer();
    CanvasRenderer(const CanvasRenderer&) = delete;
    CanvasRenderer& operator=(const CanvasRenderer&) = delete;

    // Draws the app tree's interface after the 3D picture of every frame
    // (on the renderer's overlay signal). The canvas must outlive the app's frames.
    void attach(App& app);
    // Lays out the tree's interface for a window of `window_size` (the units
    // mouse positions are in; the interface scales to it when it has a design
    // size) and draws it into the bound framebuffer of `drawable` pixels.
    void draw(SceneTree& tree, glm::vec2 window_size, glm::ivec2 drawable);
    void draw(UiRoot& ui, glm::vec2 window_size, glm::ivec2 drawable);
    // Draws recorded commands (`ui_size` units onto `drawable` pixels).
    void render(const DrawList& list, glm::vec2 ui_size, glm::ivec2 drawable);

    int last_draw_calls() const { return _draw_calls; }
    // Drops every GL name without deleting it: their context is gone.
    void forget_gpu_state();

private:
    struct Vertex {
        float pos[2];
        float uv[2];
        float color[4];
        float border[4];
        float local[2];
        float half[2];
        float radii[4];
        float borders[4];
        float params[2];  // mode, softness
    };
    struct Batch {
        uint32_t texture = 0;
        bool clipped = false;
        int clip[4] = {0, 0, 0, 0};  // x, y, w, h in GL framebuffer pixels
        int first = 0;
        int count = 0;
    };
    struct TextureEntry {
        std::weak_ptr<Texture> owner;
        uint64_t revision = 0;
        uint32_t name = 0;
    };

    bool _ensure_gl();
    uint32_t _texture(const std::shared_ptr<Texture>& texture);
    void _sweep_textures();
    void _emit_box(const DrawCommand& c, int mode);
    void _emit_texture(const DrawCommand& c);
    void _emit_triangles(const DrawCommand& c);
    void _begin(uint32_t texture, bool textured);

    Object _life;  // listeners bound to this canvas go with it
    std::unique_ptr<GlProgram> _program;
    uint32_t _vao = 0;
    uint32_t _vbo = 0;
    uint32_t _white = 0;
    bool _failed = false;
    std::unordered_map<const Texture*, TextureEntry> _textures;
    std::vector<Vertex> _vertices;
    std::vector<Batch> _batches;
    std::vector<glm::vec4> _clips;  // UI pixels: x, y, w, h
    glm::vec2 _scale{1.0f};
    glm::ivec2 _drawable{0};
    int _draw_calls = 0;
};

}  // namespace engine
