/*
 * Turns a pair of GLSL sources into a linked program and a table of its active uniforms. The
 * vertex stage is compiled first, then the fragment stage, then both are linked; the first step
 * that fails ends the build and its log becomes the return value. After a good link the uniforms
 * are enumerated once into a map, and the renderer's own names are looked up in that map and kept
 * as plain integers, so the map must be filled before the built-in locations are read.
 */
#include "engine/render/gl_program.hpp"

#include <epoxy/gl.h>

#include <vector>

namespace engine {

namespace {

// GL counts the terminating null in the log length and reports 0 when there is no log; the buffer
// then still gets one byte, so its data pointer is valid.
std::string shader_log(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log(size_t(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    return log;
}

// Compiles one stage; 0 with `error` filled when it fails.
GLuint compile(GLenum stage, const std::string& source, std::string& error) {
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    error = (stage == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + shader_log(shader);
    // The log belongs to the shader object, so it is read before the object is deleted.
    glDeleteShader(shader);
    return 0;
}

}  // namespace

// After `forget` the id is 0 and no GL call is made, which matters once the context is gone.
GlProgram::~GlProgram() {
    if (_id) glDeleteProgram(_id);
}

std::string GlProgram::build(const std::string& vertex_source, const std::string& fragment_source) {
    std::string error;
    GLuint vs = compile(GL_VERTEX_SHADER, vertex_source, error);
    if (!vs) return error;
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragment_source, error);
    if (!fs) {
        // The vertex stage already compiled, so it has to be released here too.
        glDeleteShader(vs);
        return error;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // A shader attached to a program is only flagged for deletion; GL frees it when the program
    // goes, so this is fine before the link status is read.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::string log(size_t(length > 0 ? length : 1), '\0');
        glGetProgramInfoLog(program, length, nullptr, log.data());
        glDeleteProgram(program);
        return "link: " + log;
    }
    // The id is set only after a successful link, so a failed build leaves `ok()` as it was.
    _id = program;

    GLint count = 0, max_length = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &max_length);
    // One buffer serves all names, sized for the longest; it never has zero size, even for a
    // program without uniforms.
    std::vector<char> name(size_t(max_length > 0 ? max_length : 1) + 1);
    for (GLint i = 0; i < count; ++i) {
        GLint size = 0;
        GLenum type = 0;
        GLsizei length = 0;
        glGetActiveUniform(program, GLuint(i), GLsizei(name.size()), &length, &size, &type, name.data());
        std::string key(name.data(), size_t(length));
        // Arrays report "name[0]"; look-ups use the bare name for element 0.
        if (key.size() > 3 && key.compare(key.size() - 3, 3, "[0]") == 0) key.resize(key.size() - 3);
        // The key may be shortened but the location is asked for with the reported name:
        // "u_omni_color[0]" is stored as "u_omni_color" with the location of element 0.
        _uniforms[key] = Uniform{glGetUniformLocation(program, name.data()), type};
    }
    // A name the linker dropped gives -1 here, and glUniform calls ignore location -1, so callers
    // need no check for it.
    _builtins.model = location("u_model");
    _builtins.view = location("u_view");
    _builtins.projection = location("u_projection");
    _builtins.inv_view = location("u_inv_view");
    _builtins.time = location("u_time");
    _builtins.camera_position = location("u_camera_position");
    _builtins.viewport_size = location("u_viewport_size");
    _builtins.ambient = location("u_ambient");
    _builtins.dir_direction = location("u_dir_direction");
    _builtins.dir_color = location("u_dir_color");
    _builtins.omni_position = location("u_omni_position");
    _builtins.omni_color = location("u_omni_color");
    _builtins.omni_params = location("u_omni_params");
    _builtins.spot_position = location("u_spot_position");
    _builtins.spot_direction = location("u_spot_direction");
    _builtins.spot_color = location("u_spot_color");
    _builtins.spot_params = location("u_spot_params");
    _builtins.shadow_matrix = location("u_shadow_matrix");
    _builtins.shadow_map = location("u_shadow_map");
    _builtins.shadow_texel = location("u_shadow_texel");
    _builtins.shadow_blur = location("u_shadow_blur");
    _builtins.fog_params = location("u_fog_params");
    _builtins.fog_color = location("u_fog_color");
    _builtins.fog_sky = location("u_fog_sky");
    _builtins.tonemap = location("u_tonemap");
    _builtins.exposure = location("u_exposure");
    _builtins.albedo = location("u_albedo");
    _builtins.albedo_texture = location("u_albedo_texture");
    _builtins.uv_transform = location("u_uv_transform");
    _builtins.emission = location("u_emission");
    _builtins.roughness = location("u_roughness");
    _builtins.specular = location("u_specular");
    _builtins.grow = location("u_grow");
    _builtins.toon_bands = location("u_toon_bands");
    _builtins.toon_shade = location("u_toon_shade");
    _builtins.alpha_scissor = location("u_alpha_scissor");
    return "";
}

const GlProgram::Uniform* GlProgram::uniform(const std::string& name) const {
    auto it = _uniforms.find(name);
    return it == _uniforms.end() ? nullptr : &it->second;
}

int GlProgram::location(const std::string& name) const {
    const Uniform* u = uniform(name);
    return u ? u->location : -1;
}

}  // namespace engine
