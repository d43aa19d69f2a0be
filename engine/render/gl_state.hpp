#pragma once

#include <cstdint>

namespace engine {

// The few pieces of GL state the renderer changes per draw, remembered so a
// change that sets what is already set costs nothing (software GL validates
// every call).
class GlState {
public:
    enum class Blend { NONE, MIX, ADD };
    enum class Cull { BACK, FRONT, NONE };

    // Forgets what it remembers: someone else (the 2D canvas) drew in between.
    void invalidate();

    void use_program(uint32_t program);
    void bind_vertex_array(uint32_t vao);
    void set_blend(Blend blend);
    void set_cull(Cull cull);
    void set_depth_test(bool on);
    void set_depth_write(bool on);
    // LESS, or LEQUAL for a pass drawn over depth laid down before.
    void set_depth_equal_passes(bool on);
    void set_color_write(bool on);

private:
    uint32_t _program = ~0u;
    uint32_t _vao = ~0u;
    int _blend = -1;
    int _cull = -1;
    int _depth_test = -1;
    int _depth_write = -1;
    int _depth_equal = -1;
    int _color_write = -1;
};

}  // namespace engine
