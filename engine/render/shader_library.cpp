/*
 * Builds the GLSL text of a program by joining fixed pieces with a block of #defines that switch
 * parts of them on, and keeps custom programs by name behind a mutex. For a feature set, sources()
 * copies the custom program it names, has defines_for() turn the set into defines, then joins both
 * stages. The joining order matters, because GLSL needs a macro, global or function declared
 * before its use. The comparison operator lets feature sets serve as map keys.
 */
#include "engine/render/shader_library.hpp"

#include <string>
#include <tuple>

namespace engine {

namespace {

// Attribute slots shared with the vertex array set-up of GpuResources.
constexpr const char* VERTEX_HEADER = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec4 a_row0;
layout(location = 5) in vec4 a_row1;
layout(location = 6) in vec4 a_row2;
layout(location = 7) in vec4 a_instance_color;
layout(location = 8) in vec4 a_instance_custom;
#define VARYING out
#define FLAT_VARYING flat out
)";

// VARYING becomes "in" here and "out" in the vertex stage, so one SHARED text declares both ends
// of each varying and they cannot drift apart.
constexpr const char* FRAGMENT_HEADER = R"(
#define VARYING in
#define FLAT_VARYING flat in
out vec4 o_color;
)";

// Uniforms and helpers of both stages.
constexpr const char* SHARED = R"(
uniform mat4 u_model;
uniform mat4 u_view;
uniform mat4 u_projection;
uniform mat4 u_inv_view;
uniform vec3 u_camera_position;
uniform float u_time;
uniform vec2 u_viewport_size;

VARYING vec3 v_world;
VARYING vec3 v_normal;
VARYING vec2 v_uv;
VARYING vec4 v_color;
VARYING vec3 v_local;
VARYING vec4 v_varying0;
VARYING vec4 v_varying1;
FLAT_VARYING vec4 v_instance_color;
FLAT_VARYING vec4 v_instance_custom;
FLAT_VARYING vec3 v_object;

vec3 srgb_to_linear(vec3 c) {
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}
vec4 srgb_to_linear(vec4 c) { return vec4(srgb_to_linear(c.rgb), c.a); }
)";

// Globals rather than locals of main, so that user_vertex(), which takes no parameters, can read
// and write them. The custom common text follows them and goes into both stages: it may use names
// both stages declare, such as UV or TIME, but VERTEX exists only here and needs a guard there.
constexpr const char* VERTEX_GLOBALS = R"(
uniform float u_grow;
uniform vec4 u_uv_transform;

vec3 VERTEX;
vec3 NORMAL;
vec2 UV;
vec4 COLOR;
vec4 INSTANCE_COLOR;
vec4 INSTANCE_CUSTOM;
mat4 MODEL_MATRIX;
mat4 VIEW_MATRIX;
mat4 PROJECTION_MATRIX;
mat4 INV_VIEW_MATRIX;
vec3 CAMERA_POSITION;
vec3 OBJECT_POSITION;
float TIME;
vec3 WORLD_VERTEX;
bool WORLD_VERTEX_SET;
vec4 VARYING0;
vec4 VARYING1;
)";

// The rows hold an affine matrix with the translation in w, and mat4() takes columns, hence the
// transpose. Growth comes before user_vertex(), so the hook sees the grown VERTEX. A hook that
// sets WORLD_VERTEX_SET bypasses the model matrix and billboarding, and its normal faces the
// camera. Changing MODEL_MATRIX in the hook moves the vertex, but gl_Position reads the view and
// projection uniforms, not their copies. In transform_normal a scale of (2, 1, 1) gives cofactors
// (1, 2, 2), which is the inverse (0.5, 1, 1) times the determinant 2.
constexpr const char* VERTEX_MAIN = R"(
// Inverse transpose up to a factor: normals stay perpendicular under shear
// and uneven scale, and the factor goes with the normalisation.
vec3 transform_normal(mat3 m, vec3 n) {
    mat3 cof = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    float det = dot(m[0], cof[0]);
    return cof * n * sign(det);
}

void main() {
    mat4 instance = transpose(mat4(a_row0, a_row1, a_row2, vec4(0.0, 0.0, 0.0, 1.0)));
    MODEL_MATRIX = u_model * instance;
    VIEW_MATRIX = u_view;
    PROJECTION_MATRIX = u_projection;
    INV_VIEW_MATRIX = u_inv_view;
    CAMERA_POSITION = u_camera_position;
    OBJECT_POSITION = MODEL_MATRIX[3].xyz;
    TIME = u_time;
    VERTEX = a_position;
    NORMAL = a_normal;
    UV = a_uv * u_uv_transform.xy + u_uv_transform.zw;
    INSTANCE_COLOR = a_instance_color;
    INSTANCE_CUSTOM = a_instance_custom;
    COLOR = a_color * a_instance_color;
    WORLD_VERTEX = vec3(0.0);
    WORLD_VERTEX_SET = false;
    VARYING0 = vec4(0.0);
    VARYING1 = vec4(0.0);
#ifdef GROW
    VERTEX += NORMAL * u_grow;
#endif
#ifdef CUSTOM_VERTEX
    user_vertex();
#endif
    vec3 world;
    vec3 world_normal;
    if (WORLD_VERTEX_SET) {
        world = WORLD_VERTEX;
        world_normal = normalize(u_camera_position - world);
    } else {
#ifdef BILLBOARD
        vec3 scale = vec3(length(MODEL_MATRIX[0].xyz), length(MODEL_MATRIX[1].xyz), length(MODEL_MATRIX[2].xyz));
        world = OBJECT_POSITION + mat3(u_inv_view) * (VERTEX * scale);
        world_normal = mat3(u_inv_view) * NORMAL;
#else
        world = (MODEL_MATRIX * vec4(VERTEX, 1.0)).xyz;
        world_normal = transform_normal(mat3(MODEL_MATRIX), NORMAL);
#endif
    }
    v_world = world;
    v_normal = world_normal;
    v_uv = UV;
#ifdef CUSTOM
    v_color = COLOR;
#else
#ifdef VERTEX_COLORS
    v_color = srgb_to_linear(a_color) * srgb_to_linear(a_instance_color);
#else
    v_color = srgb_to_linear(a_instance_color);
#endif
#endif
    v_local = VERTEX;
    v_varying0 = VARYING0;
    v_varying1 = VARYING1;
    v_instance_color = INSTANCE_COLOR;
    v_instance_custom = INSTANCE_CUSTOM;
    v_object = OBJECT_POSITION;
    gl_Position = u_projection * (u_view * vec4(world, 1.0));
}
)";

// The array sizes are the upper limits for DIR_LIGHTS (4), OMNI_LIGHTS and SPOT_LIGHTS (8 each),
// which bound the loops over them. Omni params are range and fade exponent; fog params are start
// distance, end distance and greatest amount. The shadow texel is held twice: x in map coordinates
// for the filter, y in world units for the push along the normal.
constexpr const char* FRAGMENT_GLOBALS = R"(
uniform vec4 u_albedo;
uniform sampler2D u_albedo_texture;
uniform vec3 u_emission;
uniform float u_roughness;
uniform float u_specular;
uniform int u_toon_bands;
uniform vec3 u_toon_shade;
uniform float u_alpha_scissor;

uniform vec3 u_ambient;
uniform vec3 u_dir_direction[4];
uniform vec3 u_dir_color[4];
uniform vec3 u_omni_position[8];
uniform vec3 u_omni_color[8];
uniform vec2 u_omni_params[8];
uniform vec3 u_spot_position[8];
uniform vec3 u_spot_direction[8];
uniform vec3 u_spot_color[8];
uniform vec4 u_spot_params[8];
uniform mat4 u_shadow_matrix;
uniform sampler2DShadow u_shadow_map;
uniform vec2 u_shadow_texel;
uniform float u_shadow_blur;
uniform vec4 u_fog_params;
uniform vec3 u_fog_color;
uniform int u_tonemap;
uniform float u_exposure;

vec3 ALBEDO;
float ALPHA;
vec3 EMISSION;
float ROUGHNESS;
float SPECULAR;
vec3 NORMAL;
vec2 UV;
vec4 COLOR;
vec3 LOCAL_POSITION;
vec3 WORLD_POSITION;
vec3 OBJECT_POSITION;
vec3 VIEW_DIR;
vec4 INSTANCE_COLOR;
vec4 INSTANCE_CUSTOM;
vec4 VARYING0;
vec4 VARYING1;
bool FRONT_FACING;
float TIME;
vec3 AMBIENT_LIGHT;
vec3 LIGHT_DIRECTION;
vec3 LIGHT_COLOR;
vec3 FOG_COLOR;
float FOG_AMOUNT;
)";

// The hook runs after the defaults are set and before the alpha cut, lighting and fog, so what it
// writes to ALPHA, NORMAL or FOG_AMOUNT still counts. Custom programs skip the built-in texture
// and vertex colour step. With 3 toon bands an ndl of 0.3 gives ceil(0.6) / 2 = 0.5. Fog from 10
// to 50 with a limit of 0.8 gives 0.4 at distance 30. Additive surfaces fade to black instead of
// the fog colour, which blending would otherwise add on top of the picture behind.
constexpr const char* FRAGMENT_MAIN = R"(
float shadow_factor(vec3 world, vec3 n) {
#ifndef SHADOWS
    return 1.0;
#endif
    // Pushed off the surface by about a texel so a face never shadows itself.
    vec4 s = u_shadow_matrix * vec4(world + n * u_shadow_texel.y * 1.5, 1.0);
    if (s.x <= 0.0 || s.y <= 0.0 || s.x >= 1.0 || s.y >= 1.0 || s.z >= 1.0) return 1.0;
    float r = u_shadow_texel.x * u_shadow_blur;
    float z = s.z - 0.0015;
    // Four bilinear comparisons: a 4x4 texel filter.
    float sum = texture(u_shadow_map, vec3(s.xy + vec2(-r, -r), z));
    sum += texture(u_shadow_map, vec3(s.xy + vec2(r, -r), z));
    sum += texture(u_shadow_map, vec3(s.xy + vec2(-r, r), z));
    sum += texture(u_shadow_map, vec3(s.xy + vec2(r, r), z));
    return sum * 0.25;
}

float toon_band(float ndl) {
    if (u_toon_bands <= 1) return 1.0;
    if (u_toon_bands == 2) {
        float w = max(fwidth(ndl), 0.002);
        return smoothstep(-w, w, ndl);
    }
    float steps = float(u_toon_bands - 1);
    return ceil(clamp(ndl, 0.0, 1.0) * steps) / steps;
}

// Light reaching a surface from one direction `l` (toward the light).
vec3 surface_light(vec3 n, vec3 v, vec3 l, vec3 radiance, float shadow) {
    float ndl = dot(n, l);
#if defined(LIGHTING_TOON)
    return radiance * ALBEDO * toon_band(ndl) * shadow;
#elif defined(LIGHTING_STANDARD)
    float lit = max(ndl, 0.0) * shadow;
    vec3 result = radiance * ALBEDO * lit;
#ifdef SPECULAR_ON
    vec3 h = normalize(l + v);
    float a = max(ROUGHNESS * ROUGHNESS, 0.02);
    float shininess = max(2.0 / (a * a) - 2.0, 1.0);
    float f0 = 0.08 * SPECULAR;
    result += radiance * (f0 * (shininess + 8.0) / 8.0 * pow(max(dot(n, h), 0.0), shininess)) * lit;
#endif
    return result;
#else
    return vec3(0.0);
#endif
}

vec3 light_everything(vec3 n, vec3 v) {
    vec3 total = vec3(0.0);
    for (int i = 0; i < DIR_LIGHTS; ++i) {
        float shadow = 1.0;
#ifdef RECEIVE_SHADOWS
        if (i == 0) shadow = shadow_factor(WORLD_POSITION, n);
#endif
        total += surface_light(n, v, -u_dir_direction[i], u_dir_color[i], shadow);
    }
    for (int i = 0; i < OMNI_LIGHTS; ++i) {
        vec3 d = u_omni_position[i] - WORLD_POSITION;
        float dist = length(d);
        float fade = pow(max(1.0 - dist / max(u_omni_params[i].x, 0.001), 0.0), u_omni_params[i].y);
        if (fade > 0.0) total += surface_light(n, v, d / max(dist, 0.0001), u_omni_color[i] * fade, 1.0);
    }
    for (int i = 0; i < SPOT_LIGHTS; ++i) {
        vec3 d = u_spot_position[i] - WORLD_POSITION;
        float dist = length(d);
        vec3 l = d / max(dist, 0.0001);
        vec4 p = u_spot_params[i];  // range, attenuation, cos(angle), cone attenuation
        float fade = pow(max(1.0 - dist / max(p.x, 0.001), 0.0), p.y);
        float cone = clamp((dot(-l, u_spot_direction[i]) - p.z) / max(1.0 - p.z, 0.0001), 0.0, 1.0);
        fade *= pow(cone, p.w);
        if (fade > 0.0) total += surface_light(n, v, l, u_spot_color[i] * fade, 1.0);
    }
    return total;
}

vec3 hable(vec3 x) {
    const float A = 0.15, B = 0.50, C = 0.10, D = 0.20, E = 0.02, F = 0.30;
    return ((x * (A * x + C * B) + D * E) / (x * (A * x + B) + D * F)) - E / F;
}

vec3 tonemap(vec3 c) {
    c *= u_exposure;
    if (u_tonemap == 1) {
        const float bias = 2.0;
        c = hable(max(c, vec3(0.0)) * bias) / hable(vec3(bias));
    }
    return clamp(c, 0.0, 1.0);
}

void main() {
    UV = v_uv;
    COLOR = v_color;
    LOCAL_POSITION = v_local;
    WORLD_POSITION = v_world;
    OBJECT_POSITION = v_object;
    VIEW_DIR = normalize(u_camera_position - v_world);
    INSTANCE_COLOR = v_instance_color;
    INSTANCE_CUSTOM = v_instance_custom;
    VARYING0 = v_varying0;
    VARYING1 = v_varying1;
    FRONT_FACING = gl_FrontFacing;
    TIME = u_time;
    NORMAL = normalize(v_normal) * (gl_FrontFacing ? 1.0 : -1.0);
    AMBIENT_LIGHT = u_ambient;
#if DIR_LIGHTS > 0
    LIGHT_DIRECTION = -u_dir_direction[0];
    LIGHT_COLOR = u_dir_color[0];
#else
    LIGHT_DIRECTION = vec3(0.0, 1.0, 0.0);
    LIGHT_COLOR = vec3(0.0);
#endif
    FOG_COLOR = u_fog_color;
#ifdef FOG
    float view_distance = length(u_camera_position - v_world);
    FOG_AMOUNT = clamp((view_distance - u_fog_params.x) / max(u_fog_params.y - u_fog_params.x, 0.0001), 0.0, 1.0) *
                 clamp(u_fog_params.z, 0.0, 1.0);
#else
    FOG_AMOUNT = 0.0;
#endif
    ALBEDO = u_albedo.rgb;
    ALPHA = u_albedo.a;
    EMISSION = u_emission;
    ROUGHNESS = u_roughness;
    SPECULAR = u_specular;

#ifdef CUSTOM
#ifdef CUSTOM_FRAGMENT
    user_fragment();
#endif
#else
    vec4 base = u_albedo * COLOR;
#ifdef ALBEDO_TEXTURE
    base *= texture(u_albedo_texture, UV);
#endif
    ALBEDO = base.rgb;
    ALPHA = base.a;
#endif

#ifdef ALPHA_SCISSOR
    if (ALPHA < u_alpha_scissor) discard;
#endif
#ifdef DEPTH_ONLY
    o_color = vec4(0.0);
#else
    vec3 n = normalize(NORMAL);
#if defined(LIGHTING_TOON)
    vec3 color = ALBEDO * AMBIENT_LIGHT * u_toon_shade + light_everything(n, VIEW_DIR) + EMISSION;
#elif defined(LIGHTING_STANDARD)
    vec3 color = ALBEDO * AMBIENT_LIGHT + light_everything(n, VIEW_DIR) + EMISSION;
#else
    vec3 color = ALBEDO + EMISSION;
#endif
#ifdef FOG
#ifdef ADDITIVE
    color *= 1.0 - FOG_AMOUNT;
#else
    color = mix(color, FOG_COLOR, FOG_AMOUNT);
#endif
#endif
    o_color = vec4(tonemap(color), ALPHA);
#endif
}
)";

// Depth is written without any help from the shader. Nothing is discarded here, so alpha-cut
// surfaces drawn in this pass leave the depth of their whole triangles.
constexpr const char* SHADOW_FRAGMENT = R"(
void main() {}
)";

// `custom` is null for built-in materials; otherwise it overrides part of the feature set.
std::string defines_for(const ShaderLibrary::Features& f, const CustomShader* custom) {
    using F = ShaderLibrary::Features;
    std::string d;
    // The names get no value, so test them with #ifdef or defined(), not with a bare #if.
    auto add = [&d](const char* name) { (d += "#define ") += name, d += '\n'; };
    F::Lighting lighting = f.lighting;
    // The program's own lighting replaces the one in the set, so sets that differ only in lighting
    // give the same text.
    if (custom) {
        add("CUSTOM");
        if (!custom->vertex.empty()) add("CUSTOM_VERTEX");
        if (!custom->fragment.empty()) add("CUSTOM_FRAGMENT");
        lighting = custom->lighting == CustomShader::Lighting::TOON       ? F::Lighting::TOON
                   : custom->lighting == CustomShader::Lighting::STANDARD ? F::Lighting::STANDARD
                                                                          : F::Lighting::UNSHADED;
    }
    // Exactly one lighting name is defined. The fragment text tests the first two and treats
    // everything else as unshaded.
    add(lighting == F::Lighting::TOON       ? "LIGHTING_TOON"
        : lighting == F::Lighting::STANDARD ? "LIGHTING_STANDARD"
                                            : "LIGHTING_UNSHADED");
    // COLOR adds no define. SHADOW_PASS is not tested by the built-in text, but custom vertex code
    // can use it.
    if (f.pass == F::Pass::SHADOW) add("SHADOW_PASS");
    if (f.pass == F::Pass::DEPTH_ONLY) add("DEPTH_ONLY");
    if (f.albedo_texture) add("ALBEDO_TEXTURE");
    if (f.vertex_colors) add("VERTEX_COLORS");
    if (f.grow) add("GROW");
    if (f.billboard) add("BILLBOARD");
    if (f.alpha_scissor) add("ALPHA_SCISSOR");
    if (f.additive) add("ADDITIVE");
    if (f.receive_shadows) add("RECEIVE_SHADOWS");
    // On for every custom program, since its hook may set SPECULAR and ROUGHNESS per pixel. It has
    // an effect only under LIGHTING_STANDARD.
    if (f.specular || custom) add("SPECULAR_ON");
    // The scene's light set is compiled in: loops of fixed length and no
    // branches on switches that are off cost a software rasteriser far less.
    d += "#define DIR_LIGHTS " + std::to_string(f.dir_lights) + "\n";
    // A count of 0 leaves a loop that never runs.
    d += "#define OMNI_LIGHTS " + std::to_string(f.omni_lights) + "\n";
    d += "#define SPOT_LIGHTS " + std::to_string(f.spot_lights) + "\n";
    // Needs both the world's shadow and a receiving material; without SHADOWS, shadow_factor()
    // returns 1.0, fully lit.
    if (f.shadows && f.receive_shadows) add("SHADOWS");
    // Without it FOG_AMOUNT starts at 0 and is never applied, even if a hook changes it.
    if (f.fog) add("FOG");
    return d;
}

}  // namespace

// Every field must be in the key. Two sets differing only in a field left out would count as
// equal, and a map would return the program of the first for both. std::tie holds references, so
// comparing copies no strings.
bool ShaderLibrary::Features::operator<(const Features& o) const {
    auto key = [](const Features& f) {
        return std::tie(f.pass, f.lighting, f.albedo_texture, f.vertex_colors, f.grow, f.billboard,
                        f.alpha_scissor, f.additive, f.receive_shadows, f.specular, f.custom, f.dir_lights,
                        f.omni_lights, f.spot_lights, f.shadows, f.fog);
    };
    return key(*this) < key(o);
}

// Built on the first call, so static initialisers may use it in any order; the language makes that
// first call thread-safe.
ShaderLibrary& ShaderLibrary::get() {
    // Never destroyed: programs may be registered from static caches.
    static ShaderLibrary* library = new ShaderLibrary();
    return *library;
}

// An existing name is overwritten. Sources handed out earlier are separate strings and keep the
// old text.
void ShaderLibrary::add_program(const std::string& name, CustomShader shader) {
    std::lock_guard lock(_mutex);
    _programs[name] = std::move(shader);
}

// The answer may be out of date once the lock is released, so sources() does its own lookup.
bool ShaderLibrary::has_program(const std::string& name) const {
    std::lock_guard lock(_mutex);
    return _programs.count(name) != 0;
}

ShaderLibrary::Sources ShaderLibrary::sources(const Features& features) const {
    Sources out;
    CustomShader custom;
    // An empty name means a built-in material, so a program registered under "" is never reached.
    bool has_custom = !features.custom.empty();
    if (has_custom) {
        std::lock_guard lock(_mutex);
        auto it = _programs.find(features.custom);
        if (it == _programs.end()) {
            out.error = "no program named \"" + features.custom + "\"";
            return out;
        }
        // Copied under the lock, so the text can be joined without it and a replacement on another
        // thread cannot mix two versions.
        custom = it->second;
    }
    // #version must come before everything else in a shader, so the defines follow it.
    std::string head = "#version 330 core\n" + defines_for(features, has_custom ? &custom : nullptr);
    // The newline keeps a closing // comment or directive in the common text from swallowing what
    // follows.
    std::string user_common = has_custom ? custom.common + "\n" : std::string();

    out.vertex = head + VERTEX_HEADER + SHARED + VERTEX_GLOBALS + user_common;
    // The same test decides CUSTOM_VERTEX in defines_for(). Keep them in step, or main() would
    // call a function that does not exist.
    if (has_custom && !custom.vertex.empty())
        out.vertex += "void user_vertex() {\n" + custom.vertex + "\n}\n";
    out.vertex += VERTEX_MAIN;

    out.fragment = head + FRAGMENT_HEADER + SHARED;
    // The custom fragment and common texts are left out here, but the vertex stage above keeps its
    // hook, so displaced geometry casts a displaced shadow.
    if (features.pass == Features::Pass::SHADOW) {
        out.fragment += SHADOW_FRAGMENT;
        return out;
    }
    out.fragment += FRAGMENT_GLOBALS + user_common;
    // As the body of its own function, a return in it ends only the hook and the rest of main()
    // still runs.
    if (has_custom && !custom.fragment.empty())
        out.fragment += "void user_fragment() {\n" + custom.fragment + "\n}\n";
    // DEPTH_ONLY uses this full text too, because the alpha cut needs the final ALPHA.
    out.fragment += FRAGMENT_MAIN;
    return out;
}

}  // namespace engine
