#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include <glm/glm.hpp>

namespace engine {

// A linked GL program and what it declares: uniform locations and types are
// read once at link time, so setting a uniform is one map look-up.
class GlProgram {
public:
    struct Uniform {
        int location = -1;
        uint32_t type = 0;  // GL_FLOAT, GL_FLOAT_VEC3, GL_SAMPLER_2D, ...
    };

    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Empty on success, else the compiler's or linker's log.
    std::string build(const std::string& vertex_source, const std::string& fragment_source);
    uint32_t id() const { return _id; }
    bool ok() const { return _id != 0; }
    // Drops the name without deleting it: its context is gone.
    void forget() { _id = 0; }

    // Null when the program has no such active uniform (unused ones are
    // optimised away, which is not an error).
    const Uniform* uniform(const std::string& name) const;
    int location(const std::string& name) const;

    // Locations of the renderer's own uniforms (-1 where a program lacks one).
    struct Builtins {
        int model = -1;
        int view = -1;
        int projection = -1;
        int inv_view = -1;
        int time = -1;
        int camera_position = -1;
        int viewport_size = -1;
        int ambient = -1;
        int dir_direction = -1;
        int dir_color = -1;
        int omni_position = -1;
        int omni_color = -1;
        int omni_params = -1;
        int spot_position = -1;
        int spot_direction = -1;
        int spot_color = -1;
        int spot_params = -1;
        int shadow_matrix = -1;
        int shadow_map = -1;
        int shadow_texel = -1;
        int shadow_blur = -1;
        int fog_params = -1;
        int fog_color = -1;
        int fog_sky = -1;
        int tonemap = -1;
        int exposure = -1;
        int albedo = -1;
        int albedo_texture = -1;
        int uv_transform = -1;
        int emission = -1;
        int roughness = -1;
        int specular = -1;
        int grow = -1;
        int toon_bands = -1;
        int toon_shade = -1;
        int alpha_scissor = -1;
    };
    const Builtins& builtins() const { return _builtins; }

    // Frame stamp of the last per-frame upload, so shared values go to each
    // program once per frame.
    uint64_t frame_stamp = 0;
    // Identity of the last material whose values were uploaded.
    const void* last_material = nullptr;
    uint64_t last_material_revision = 0;

private:
    uint32_t _id = 0;
    std::unordered_map<std::string, Uniform> _uniforms;
    Builtins _builtins;
};

}  // namespace engine
