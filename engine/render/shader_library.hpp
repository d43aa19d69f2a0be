#pragma once

#include <map>
#include <mutex>
#include <string>

#include "engine/render/custom_shader.hpp"

namespace engine {

// The renderer's GLSL: one vertex and one fragment text for every built-in
// material, specialised by #defines, and the custom programs registered by
// name. Holds only text (no GL), so game code may register programs before
// any window exists; the renderer compiles each distinct text once.
class ShaderLibrary {
public:
    // What a draw needs from the program; each combination is one program.
    struct Features {
        enum class Lighting { UNSHADED, TOON, STANDARD };
        enum class Pass {
            COLOR,       // the normal forward pass
            SHADOW,      // depth from the light
            DEPTH_ONLY,  // the alpha-cut depth pre-pass of printed text
        };

        Pass pass = Pass::COLOR;
        Lighting lighting = Lighting::STANDARD;
        bool albedo_texture = false;
        bool vertex_colors = false;
        bool grow = false;
        bool billboard = false;
        bool alpha_scissor = false;
        bool additive = false;
        bool receive_shadows = true;
        bool specular = true;
        std::string custom;  // registered program name, empty for built-ins
        // The world's lights and effects, compiled in.
        int dir_lights = 0;
        int omni_lights = 0;
        int spot_lights = 0;
        bool shadows = false;
        bool fog = false;

        bool operator<(const Features& o) const;
    };

    static ShaderLibrary& get();

    // Registers (or replaces) a custom program.
    void add_program(const std::string& name, CustomShader shader);
    bool has_program(const std::string& name) const;

    // Full sources for a feature set. Empty texts (and `error` filled) when
    // the set names a program that was never registered.
    struct Sources {
        std::string vertex;
        std::string fragment;
        std::string error;
    };
    Sources sources(const Features& features) const;

private:
    mutable std::mutex _mutex;
    std::map<std::string, CustomShader> _programs;
};

}  // namespace engine
