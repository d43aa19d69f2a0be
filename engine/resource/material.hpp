#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>

#include <glm/glm.hpp>

#include "engine/math/color.hpp"
#include "engine/resource/texture.hpp"

namespace engine {

// How a surface is drawn, as plain data; the renderer turns it into a program
// and GL state on first use and again whenever `revision()` moves.
//
// Kinds: TOON (banded diffuse, no specular), STANDARD (smooth diffuse with a
// specular highlight set by roughness and specular), UNSHADED (albedo only),
// CUSTOM (a named program of the renderer's shader library fed with named
// parameters; it also gets the renderer's clock, lights, ambient and fog).
// Colours are sRGB as written; built-in kinds convert them to linear light.
class Material {
public:
    enum class Kind { TOON, STANDARD, UNSHADED, CUSTOM };
    enum class BlendMode {
        MIX,  // alpha blending, when transparent
        ADD,  // added onto the picture
    };
    enum class CullMode { BACK, FRONT, DISABLED };

    // A colour parameter of a custom program: sRGB, converted by the program.
    struct ColorParam {
        Color value;
        bool operator==(const ColorParam&) const = default;
    };
    using Param =
        std::variant<float, int, glm::vec2, glm::vec3, glm::vec4, ColorParam, std::shared_ptr<Texture>>;

    explicit Material(Kind kind = Kind::STANDARD) : _kind(kind) {}
    static std::shared_ptr<Material> create(Kind kind = Kind::STANDARD) {
        return std::make_shared<Material>(kind);
    }

    Kind kind() const { return _kind; }
    void set_kind(Kind kind) { _set(_kind, kind); }

    // --- colour and texture -------------------------------------------------
    const Color& albedo() const { return _albedo; }
    void set_albedo(const Color& color) { _set(_albedo, color); }
    const std::shared_ptr<Texture>& albedo_texture() const { return _albedo_texture; }
    void set_albedo_texture(std::shared_ptr<Texture> texture) { _set(_albedo_texture, std::move(texture)); }
    // Texture coordinates are uv * scale + offset (a repeating net mesh).
    const glm::vec2& uv_scale() const { return _uv_scale; }
    void set_uv_scale(const glm::vec2& scale) { _set(_uv_scale, scale); }
    const glm::vec2& uv_offset() const { return _uv_offset; }
    void set_uv_offset(const glm::vec2& offset) { _set(_uv_offset, offset); }
    // Multiply the albedo by the vertex colour.
    bool vertex_colors() const { return _vertex_colors; }
    void set_vertex_colors(bool on) { _set(_vertex_colors, on); }

    // --- blending and depth -------------------------------------------------
    // Drawn in the transparent pass (sorted by priority, then back to front).
    bool transparent() const { return _transparent; }
    void set_transparent(bool on) { _set(_transparent, on); }
    BlendMode blend_mode() const { return _blend_mode; }
    void set_blend_mode(BlendMode mode) { _set(_blend_mode, mode); }
    CullMode cull_mode() const { return _cull_mode; }
    void set_cull_mode(CullMode mode) { _set(_cull_mode, mode); }
    bool depth_write() const { return _depth_write; }
    void set_depth_write(bool on) { _set(_depth_write, on); }
    bool depth_test() const { return _depth_test; }
    void set_depth_test(bool on) { _set(_depth_test, on); }
    int render_priority() const { return _render_priority; }
    void set_render_priority(int priority) { _set(_render_priority, priority); }
    // Quads that turn to face the camera (only the position of the model is kept).
    bool billboard() const { return _billboard; }
    void set_billboard(bool on) { _set(_billboard, on); }
    bool receive_shadows() const { return _receive_shadows; }
    void set_receive_shadows(bool on) { _set(_receive_shadows, on); }

    // --- lighting -------------------------------------------------------------
    // TOON: diffuse light quantised to this many bands; the shaded band is
    // tinted by the shade colour.
    int toon_bands() const { return _toon_bands; }
    void set_toon_bands(int bands) { _set(_toon_bands, bands < 1 ? 1 : bands); }
    const Color& toon_shade_color() const { return _toon_shade_color; }
    void set_toon_shade_color(const Color& color) { _set(_toon_shade_color, color); }
    // STANDARD.
    float roughness() const { return _roughness; }
    void set_roughness(float roughness) { _set(_roughness, roughness); }
    float specular() const { return _specular; }
    void set_specular(float specular) { _set(_specular, specular); }
    float metallic() const { return _metallic; }
    void set_metallic(float metallic) { _set(_metallic, metallic); }
    bool specular_enabled() const { return _specular_enabled; }
    void set_specular_enabled(bool on) { _set(_specular_enabled, on); }
    // Light the surface gives off by itself (sRGB colour times energy).
    const Color& emission() const { return _emission; }
    void set_emission(const Color& color) { _set(_emission, color); }
    float emission_energy() const { return _emission_energy; }
    void set_emission_energy(float energy) { _set(_emission_energy, energy); }

    // --- passes -----------------------------------------------------------------
    // Drawn again with the next material after this one (the ink outline).
    const std::shared_ptr<Material>& next_pass() const { return _next_pass; }
    void set_next_pass(std::shared_ptr<Material> next);
    // Vertices pushed out along their normals by this many mesh units (the
    // inverted hull of an outline, with front faces culled). 0 = none.
    float grow() const { return _grow; }
    void set_grow(float amount) { _set(_grow, amount); }

    // --- custom programs --------------------------------------------------------
    const std::string& program() const { return _program; }
    void set_program(std::string name) { _set(_program, std::move(name)); }
    void set_parameter(const std::string& name, Param value);
    // Null when the parameter was never set.
    const Param* parameter(const std::string& name) const;
    const std::map<std::string, Param>& parameters() const { return _parameters; }

    uint64_t revision() const { return _revision; }

private:
    template <class T, class V>
    void _set(T& field, V&& value) {
        field = std::forward<V>(value);
        ++_revision;
    }

    Kind _kind;
    Color _albedo{1.0f, 1.0f, 1.0f, 1.0f};
    std::shared_ptr<Texture> _albedo_texture;
    glm::vec2 _uv_scale{1.0f};
    glm::vec2 _uv_offset{0.0f};
    bool _vertex_colors = false;
    bool _transparent = false;
    BlendMode _blend_mode = BlendMode::MIX;
    CullMode _cull_mode = CullMode::BACK;
    bool _depth_write = true;
    bool _depth_test = true;
    int _render_priority = 0;
    bool _billboard = false;
    bool _receive_shadows = true;
    int _toon_bands = 2;
    Color _toon_shade_color{1.0f, 1.0f, 1.0f, 1.0f};
    float _roughness = 1.0f;
    float _specular = 0.5f;
    float _metallic = 0.0f;
    bool _specular_enabled = true;
    Color _emission{0.0f, 0.0f, 0.0f, 1.0f};
    float _emission_energy = 1.0f;
    std::shared_ptr<Material> _next_pass;
    float _grow = 0.0f;
    std::string _program;
    std::map<std::string, Param> _parameters;
    uint64_t _revision = 1;
};

}  // namespace engine
