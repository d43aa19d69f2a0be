#pragma once

#include <array>
#include <cstdint>

namespace engine {

// What one frame cost the GPU side, for tests, the benchmark and the
// frame-rate overlay. Sub-viewports and the shadow map count in the totals.
// The totals cover the 3D passes; the 2D canvas is only in its own column.
struct FrameStats {
    // Where a draw went: the light's depth map, a surface's own material, the
    // extra passes chained after it (outlines, overlays), the 2D canvas.
    enum Pass { SHADOW, MAIN, NEXT_PASS, CANVAS, PASS_COUNT };
    // Groups are the scene's own tags (Node3D::stats_group); 0 is untagged.
    static constexpr int GROUP_COUNT = 8;

    struct Cost {
        int draw_calls = 0;
        int64_t triangles = 0;
    };

    int draw_calls = 0;         // every draw call, shadow pass included
    int shadow_draw_calls = 0;  // of which in the shadow pass
    int64_t triangles = 0;      // triangles submitted (instances included)
    int uploads = 0;            // meshes, textures and instance buffers sent this frame
    int programs_compiled = 0;  // programs built this frame
    int items = 0;              // surfaces and passes collected
    std::array<std::array<Cost, GROUP_COUNT>, PASS_COUNT> by_pass{};

    void reset() { *this = FrameStats(); }
    void count(Pass pass, int group, int64_t triangle_count) {
        Cost& c = by_pass[size_t(pass)][size_t(group)];
        ++c.draw_calls;
        c.triangles += triangle_count;
    }
    Cost pass_total(Pass pass) const {
        Cost total;
        for (const Cost& c : by_pass[size_t(pass)]) {
            total.draw_calls += c.draw_calls;
            total.triangles += c.triangles;
        }
        return total;
    }
};

}  // namespace engine
