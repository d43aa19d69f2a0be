#pragma once

#include <memory>

#include "engine/math/color.hpp"

namespace engine {

// The look of a world around its objects: background, ambient light, linear
// depth fog and tone mapping. Read by the renderer every frame, so changes
// (the ambient tint after a point) show at once.
class Environment {
public:
    enum class Background {
        CLEAR_COLOR,  // the viewport's clear colour (transparent in a preview)
        COLOR,        // `background_color`
    };
    enum class ToneMapper { LINEAR, FILMIC };

    static std::shared_ptr<Environment> create() { return std::make_shared<Environment>(); }

    Background background() const { return _background; }
    void set_background(Background mode) { _background = mode; }
    const Color& background_color() const { return _background_color; }
    void set_background_color(const Color& color) { _background_color = color; }

    const Color& ambient_color() const { return _ambient_color; }
    void set_ambient_color(const Color& color) { _ambient_color = color; }
    float ambient_energy() const { return _ambient_energy; }
    void set_ambient_energy(float energy) { _ambient_energy = energy; }

    // Depth fog: none at `fog_start` from the camera, full (times density) at `fog_end`.
    bool fog_enabled() const { return _fog_enabled; }
    void set_fog_enabled(bool on) { _fog_enabled = on; }
    const Color& fog_color() const { return _fog_color; }
    void set_fog_color(const Color& color) { _fog_color = color; }
    float fog_start() const { return _fog_start; }
    void set_fog_start(float distance) { _fog_start = distance; }
    float fog_end() const { return _fog_end; }
    void set_fog_end(float distance) { _fog_end = distance; }
    float fog_density() const { return _fog_density; }
    void set_fog_density(float density) { _fog_density = density; }
    // How much of the fog covers the background (0: the sky stays clear).
    float fog_sky_affect() const { return _fog_sky_affect; }
    void set_fog_sky_affect(float amount) { _fog_sky_affect = amount; }

    ToneMapper tone_mapper() const { return _tone_mapper; }
    void set_tone_mapper(ToneMapper mapper) { _tone_mapper = mapper; }
    float exposure() const { return _exposure; }
    void set_exposure(float exposure) { _exposure = exposure; }
    bool glow_enabled() const { return _glow_enabled; }
    void set_glow_enabled(bool on) { _glow_enabled = on; }

private:
    Background _background = Background::CLEAR_COLOR;
    Color _background_color{0.0f, 0.0f, 0.0f, 1.0f};
    Color _ambient_color{0.0f, 0.0f, 0.0f, 1.0f};
    float _ambient_energy = 1.0f;
    bool _fog_enabled = false;
    Color _fog_color{0.5f, 0.6f, 0.7f, 1.0f};
    float _fog_start = 10.0f;
    float _fog_end = 100.0f;
    float _fog_density = 1.0f;
    float _fog_sky_affect = 1.0f;
    ToneMapper _tone_mapper = ToneMapper::LINEAR;
    float _exposure = 1.0f;
    bool _glow_enabled = false;
};

}  // namespace engine
