#include "src/game/venue/venue_programs.hpp"

#include <mutex>

#include "engine/render/custom_shader.hpp"
#include "engine/render/shader_library.hpp"
#include "src/game/venue/beach_fx.hpp"
#include "src/game/venue/gym_fx.hpp"

namespace tarku {

namespace {

using Lighting = engine::CustomShader::Lighting;

// A cone of light: brightest where its surface faces the viewer, fading
// toward the silhouette, and keeping a fifth of its strength at the far end.
// The cone's own axis is the mesh's y, the lamp at +beam_len / 2.
constexpr const char* BEAM_COMMON = R"(
uniform vec4 color;
uniform float alpha;
uniform float beam_len;
)";
constexpr const char* BEAM_FRAGMENT = R"(
    float along = clamp(0.5 - LOCAL_POSITION.y / beam_len, 0.0, 1.0);
    float edge = abs(dot(normalize(NORMAL), VIEW_DIR));
    ALBEDO = srgb_to_linear(color.rgb);
    ALPHA = alpha * pow(edge, 1.6) * (1.0 - 0.8 * along);
)";

// A soft disc on the floor: full out to 0.6 of the half side, gone at its edge.
constexpr const char* POOL_COMMON = R"(
uniform vec4 color;
uniform float alpha;
)";
constexpr const char* POOL_FRAGMENT = R"(
    float d = 2.0 * length(UV - vec2(0.5));
    ALBEDO = srgb_to_linear(color.rgb);
    ALPHA = alpha * (1.0 - smoothstep(0.6, 1.0, d));
)";

// The LED screen: a grid of round dots, each showing the colour at its own
// centre. Idle it scrolls the text (rasterised once, sampled with repeat
// along x so the wrap shows no join); hot it runs chevrons in the scorer's
// colour, and after a big point they flash gold every other eighth second.
// The text is read from a blurred level, so each dot shows its cell's share.
constexpr const char* LED_COMMON = R"(
uniform sampler2D text_tex;
uniform float aspect;
uniform float tex_aspect;
uniform float rows;
uniform float t;
uniform float hot;
uniform float strobe;
uniform float dir;
uniform vec4 team_color;
)";
constexpr const char* LED_FRAGMENT = R"(
    vec2 p = vec2(UV.x * aspect, UV.y);
    float cell = 1.0 / max(rows, 1.0);
    vec2 c = (floor(p / cell) + 0.5) * cell;
    vec2 f = (p - c) / cell;
    float led = 1.0 - smoothstep(0.25, 0.5, length(f));
    float text = textureLod(text_tex, vec2(fract((c.x + 1.4 * t) / tex_aspect), c.y), 2.3).a;
    vec3 background = mix(vec3(0.04, 0.06, 0.16), vec3(0.08, 0.12, 0.3), c.y);
    vec3 idle = mix(background, vec3(1.0, 0.85, 0.25), text);
    float chev = fract(0.6 * (c.x * dir - 0.8 * abs(c.y - 0.5)) - 2.5 * t) >= 0.5 ? 1.0 : 0.0;
    vec3 tc = team_color.rgb;
    vec3 glow = mix(tc * 0.3, mix(tc, vec3(1.0), 0.3), chev);
    if (strobe > 0.5 && fract(4.0 * t) >= 0.5) glow = chev > 0.5 ? vec3(1.0, 0.85, 0.25) : tc * 0.4;
    vec3 shown = mix(idle, glow, hot);
    ALBEDO = srgb_to_linear(shown) * (0.3 + 0.9 * led);
)";

// Camera flashes: every seat's square always faces the camera; time is cut
// into 0.4 s slots offset per seat, and a slot fires with chance `rate`,
// starting at full size and dying away over its first 30%. Off, the square
// collapses to its centre and costs nothing to fill.
constexpr const char* FLASH_COMMON = R"(
uniform float t;
uniform float rate;
)";
constexpr const char* FLASH_VERTEX = R"(
    float x = INSTANCE_CUSTOM.x;
    float k = 2.5 * t + 17.0 * x;
    float h = fract(sin(floor(k) * 12.9898 + x * 7823.3) * 43758.5453);
    float on = (h >= 1.0 - rate ? 1.0 : 0.0) * (1.0 - smoothstep(0.0, 0.3, fract(k)));
    WORLD_VERTEX = OBJECT_POSITION + mat3(INV_VIEW_MATRIX) * (VERTEX * on);
    WORLD_VERTEX_SET = true;
)";
constexpr const char* FLASH_FRAGMENT = R"(
    vec2 q = UV - vec2(0.5);
    float core = pow(max(0.0, 1.0 - 2.0 * length(q)), 3.0);
    float ray = max(0.0, 1.0 - 28.0 * abs(q.x)) * max(0.0, 1.0 - 2.0 * abs(q.y)) +
                max(0.0, 1.0 - 28.0 * abs(q.y)) * max(0.0, 1.0 - 2.0 * abs(q.x));
    ALBEDO = srgb_to_linear(vec3(1.0, 0.97, 0.9));
    ALPHA = clamp(core + 0.7 * ray, 0.0, 1.0);
)";

// The sea along the beach, all from the world position and the renderer's
// clock: a wavy shore line, the swash running up and down the sand, a strip
// of wet sand, shallow to deep water, bands rolling in, foam at the edge and
// glinting cells. The dry side is not drawn, so the sand shows through.
constexpr const char* SEA_COMMON = R"(
uniform float shore;
uniform vec4 shallow;
uniform vec4 deep;
uniform vec4 wet;
)";
constexpr const char* SEA_FRAGMENT = R"(
    float x = WORLD_POSITION.x;
    float z = WORLD_POSITION.z;
    float edge = shore + 2.0 * sin(0.07 * x) + 0.8 * sin(0.19 * x + 1.0);
    float d = edge - z;
    float s = d + 0.5 + 1.1 * sin(0.7 * TIME);
    if (s < -1.8) discard;
    vec3 col = wet.rgb;
    if (s >= 0.0) {
        col = mix(shallow.rgb, deep.rgb, smoothstep(0.0, 25.0, d));
        if (fract(0.12 * d + 0.18 * TIME) >= 0.9) col = mix(col, vec3(1.0), 0.4 * (1.0 - smoothstep(8.0, 45.0, d)));
        if (s <= 0.6) col = vec3(1.0);
        vec2 cell = floor(vec2(1.3 * x, 1.3 * z));
        float h = fract(sin(12.9898 * cell.x + 78.233 * cell.y) * 43758.5453);
        if (fract(h + 0.4 * TIME) >= 0.97) col = mix(col, vec3(1.0), 0.7 * smoothstep(3.0, 10.0, d));
    }
    ALBEDO = srgb_to_linear(col);
)";

// Six coloured segments around the ball's own vertical axis and two white caps.
constexpr const char* BALL_FRAGMENT = R"(
    vec3 p = LOCAL_POSITION;
    float a = atan(p.z, p.x) / 6.2831853 + 0.5;
    int segment = clamp(int(floor(a * 6.0)), 0, 5);
    vec3 col = vec3(1.0);
    if (segment == 0) col = vec3(0.95, 0.2, 0.2);
    else if (segment == 2) col = vec3(1.0, 0.8, 0.1);
    else if (segment == 3) col = vec3(0.15, 0.45, 0.95);
    else if (segment == 5) col = vec3(0.2, 0.75, 0.35);
    if (abs(normalize(p).y) > 0.88) col = vec3(1.0);
    ALBEDO = pow(col, vec3(2.2));
    ROUGHNESS = 1.0;
)";

void add(const char* name, const char* common, const char* vertex, const char* fragment, Lighting lighting) {
    engine::CustomShader shader;
    shader.common = common;
    shader.vertex = vertex;
    shader.fragment = fragment;
    shader.lighting = lighting;
    engine::ShaderLibrary::get().add_program(name, std::move(shader));
}

}  // namespace

void VenuePrograms::register_gym() {
    static std::once_flag once;
    std::call_once(once, [] {
        add(GymFx::BEAM_SHADER, BEAM_COMMON, "", BEAM_FRAGMENT, Lighting::UNSHADED);
        add(GymFx::POOL_SHADER, POOL_COMMON, "", POOL_FRAGMENT, Lighting::UNSHADED);
        add(GymFx::LED_SHADER, LED_COMMON, "", LED_FRAGMENT, Lighting::UNSHADED);
        add(GymFx::FLASH_SHADER, FLASH_COMMON, FLASH_VERTEX, FLASH_FRAGMENT, Lighting::UNSHADED);
    });
}

void VenuePrograms::register_beach() {
    static std::once_flag once;
    std::call_once(once, [] {
        add(BeachFx::SEA_SHADER, SEA_COMMON, "", SEA_FRAGMENT, Lighting::UNSHADED);
        add(BeachFx::BALL_SHADER, "", "", BALL_FRAGMENT, Lighting::TOON);
    });
}

}  // namespace tarku
