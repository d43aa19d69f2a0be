#pragma once

#include <cstdint>

namespace engine {

// What one frame cost the GPU side, for tests, the benchmark and the
// frame-rate overlay. Sub-viewports and the shadow map count in the totals.
struct FrameStats {
    int draw_calls = 0;         // every draw call, shadow pass included
    int shadow_draw_calls = 0;  // of which in the shadow pass
    int64_t triangles = 0;      // triangles submitted (instances included)
    int uploads = 0;            // meshes, textures and instance buffers sent this frame
    int programs_compiled = 0;  // programs built this frame
    int items = 0;              // surfaces and passes collected

    void reset() { *this = FrameStats(); }
};

}  // namespace engine
