#include "src/ball/ball_look.hpp"

#include <mutex>
#include <string>

#include "engine/render/custom_shader.hpp"
#include "engine/render/shader_library.hpp"
#include "engine/resource/primitive_meshes.hpp"
#include "src/ball/ball_trajectory.hpp"
#include "src/game/match/feel.hpp"
#include "src/player/chibi_outline.hpp"

namespace tarku {

namespace {

// The surface pattern works in the mesh's own coordinates, so it turns with
// the spinning mesh. The direction of the surface point picks a face of a cube
// and a point on that face; each face carries three strips, running one way on
// even faces and the other way on odd ones, and the strip and face choose one
// of three colours. Seams darken the strip borders and the panel edges.
constexpr const char* BALL_COMMON = R"(
uniform float fire;

const vec3 BALL_YELLOW = vec3(1.0, 0.78, 0.1);
const vec3 BALL_BLUE = vec3(0.08, 0.25, 0.75);
const vec3 BALL_WHITE = vec3(0.95, 0.95, 0.92);
const float STRIP_EDGE = 0.333;
)";

constexpr const char* BALL_FRAGMENT = R"(
    vec3 p = normalize(LOCAL_POSITION);
    vec3 a = abs(p);
    int face;
    vec2 f;
    if (a.x >= a.y && a.x >= a.z) {
        face = p.x >= 0.0 ? 0 : 1;
        f = vec2(p.y, p.z) / a.x;
    } else if (a.y >= a.z) {
        face = p.y >= 0.0 ? 2 : 3;
        f = vec2(p.z, p.x) / a.y;
    } else {
        face = p.z >= 0.0 ? 4 : 5;
        f = vec2(p.x, p.y) / a.z;
    }
    float c = (face % 2 == 0) ? f.x : f.y;
    int strip = c < -STRIP_EDGE ? 0 : (c < STRIP_EDGE ? 1 : 2);
    int index = (strip + face) % 3;
    vec3 color = index == 0 ? BALL_YELLOW : (index == 1 ? BALL_BLUE : BALL_WHITE);
    float seam = min(abs(abs(c) - STRIP_EDGE), 1.0 - max(abs(f.x), abs(f.y)));
    color *= mix(0.55, 1.0, smoothstep(0.0, 0.03, seam));
    ALBEDO = srgb_to_linear(color);
    ROUGHNESS = 0.55;
    EMISSION = srgb_to_linear(vec3(0.9 * fire, 0.35 * fire, 0.0));
)";

// Process-wide shapes live in heap objects that are never destroyed, so no GL
// resource of theirs is released after the context has gone at exit.
template <class T, class Make>
const std::shared_ptr<T>& forever(Make make) {
    static const auto* held = new std::shared_ptr<T>(make());
    return *held;
}

}  // namespace

void BallLook::_register_program() {
    static std::once_flag once;
    std::call_once(once, [] {
        engine::CustomShader shader;
        shader.common = BALL_COMMON;
        shader.fragment = BALL_FRAGMENT;
        // Lit like the toon materials: banded diffuse and no highlight, so the
        // roughness the pattern sets has no visible effect.
        shader.lighting = engine::CustomShader::Lighting::TOON;
        engine::ShaderLibrary::get().add_program(std::string(PROGRAM), std::move(shader));
    });
}

std::shared_ptr<engine::Material> BallLook::make_ball_material() {
    _register_program();
    auto material = engine::Material::create(engine::Material::Kind::CUSTOM);
    material->set_program(std::string(PROGRAM));
    material->set_parameter(std::string(FIRE_PARAMETER), 0.0f);
    material->set_roughness(ROUGHNESS);
    material->set_specular_enabled(false);
    material->set_next_pass(chibi_outline_material());
    return material;
}

std::shared_ptr<engine::Mesh> BallLook::ball_mesh() {
    return forever<engine::Mesh>([] {
        return engine::PrimitiveMeshes::make(
            engine::PrimitiveMeshes::sphere(BallTrajectory::RADIUS, SPHERE_SEGMENTS, SPHERE_RINGS));
    });
}

float BallLook::shadow_radius() {
    return Feel::SHADOW_RADIUS * BallTrajectory::RADIUS / SHADOW_TUNED_BALL_RADIUS;
}

std::shared_ptr<engine::Mesh> BallLook::shadow_mesh() {
    return forever<engine::Mesh>([] {
        float r = shadow_radius();
        return engine::PrimitiveMeshes::make(
            engine::PrimitiveMeshes::cylinder(r, r, SHADOW_THICKNESS, SHADOW_SEGMENTS));
    });
}

std::shared_ptr<engine::Material> BallLook::shadow_material() {
    return forever<engine::Material>([] {
        auto material = engine::Material::create(engine::Material::Kind::UNSHADED);
        material->set_albedo(engine::Color(0.0f, 0.0f, 0.0f, Feel::SHADOW_ALPHA));
        material->set_transparent(true);
        material->set_depth_write(false);
        material->set_receive_shadows(false);
        return material;
    });
}

}  // namespace tarku
