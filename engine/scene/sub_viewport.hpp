#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/math/color.hpp"

#include "engine/core/node.hpp"

namespace engine {

// An offscreen view: its children form a world of their own (own camera,
// lights and environment; 3D transforms do not reach through it) that the
// renderer draws into a texture of `size` pixels.
class SubViewport : public Node {
public:
    enum class UpdateMode {
        ALWAYS,  // redrawn every frame
        ONCE,    // drawn on the next frame, then kept (falls back to DISABLED)
        DISABLED,
    };

    explicit SubViewport(std::string name = "");

    const glm::ivec2& size() const { return _size; }
    // Sizes below 1 pixel are raised to 1 so the texture always exists.
    void set_size(const glm::ivec2& size);
    // sRGB clear colour (used when the world's environment clears to it).
    const Color& clear_color() const { return _clear_color; }
    void set_clear_color(const Color& color) { _clear_color = color; }
    bool transparent_background() const { return _transparent_background; }
    void set_transparent_background(bool on) { _transparent_background = on; }
    int msaa_samples() const { return _msaa_samples; }
    void set_msaa_samples(int samples) { _msaa_samples = samples < 1 ? 1 : samples; }
    UpdateMode update_mode() const { return _update_mode; }
    void set_update_mode(UpdateMode mode) { _update_mode = mode; }
    // Whether the renderer should draw it this frame; a ONCE view reports true
    // once and then stops.
    bool take_update();
    // Bumped whenever the size changes (the texture behind it is remade).
    uint64_t revision() const { return _revision; }

private:
    glm::ivec2 _size{512, 512};
    Color _clear_color{0.0f, 0.0f, 0.0f, 1.0f};
    bool _transparent_background = false;
    int _msaa_samples = 1;
    UpdateMode _update_mode = UpdateMode::ALWAYS;
    uint64_t _revision = 1;
};

}  // namespace engine
