// Frame cost of the renderer on this machine's GL (Mesa's software renderer
// offscreen): a scene shaped like a 6-a-side match in the gym and a stress
// field of 10,000 instanced cubes, each with and without 4x multisampling, at
// 1280x720. Reports the median frame time over 300 frames and the draw calls;
// the last line is the match scene with multisampling, "match: N fps".
// Goal: at least 60 frames per second for the match scene, one draw call per
// instanced mesh.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include "bench/frame_table.hpp"
#include "engine/app/app.hpp"
#include "engine/core/rng.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/shader_library.hpp"
#include "engine/resource/environment.hpp"
#include "engine/resource/material.hpp"
#include "engine/resource/multi_mesh.hpp"
#include "engine/resource/primitive_meshes.hpp"
#include "engine/scene/camera_3d.hpp"
#include "engine/scene/directional_light_3d.hpp"
#include "engine/scene/mesh_instance_3d.hpp"
#include "engine/scene/multi_mesh_instance_3d.hpp"
#include "engine/scene/world_environment.hpp"

namespace {

using namespace engine;

// Frames per measurement (the environment can shorten it for a quick look).
int frames() {
    const char* env = std::getenv("TARKU_BENCH_FRAMES");
    // Unset gives 0 here, and atoi also gives 0 for text that is no number; those and negative
    // values fall back to 300. The result is therefore at least 1, which measure() needs to pick a
    // median.
    int n = env ? std::atoi(env) : 0;
    return n > 0 ? n : 300;
}

float frange(Rng& rng, float from, float to) {
    return float(rng.randf_range(from, to));
}
const Color INK = Color::from_rgb24(0x1c1a24);

// Built on the first call and then shared by every toon material. The hull is grown by 0.012 and
// its front faces are culled, so what remains visible is a thin rim of back faces around the part.
std::shared_ptr<Material> outline() {
    static auto m = [] {
        auto o = Material::create(Material::Kind::UNSHADED);
        o->set_albedo(INK);
        o->set_cull_mode(Material::CullMode::FRONT);
        o->set_grow(0.012f);
        return o;
    }();
    return m;
}

// Makes a new material on each call, so build_figures calls it once per colour and shares the
// result. The next pass draws the part a second time for its outline.
std::shared_ptr<Material> toon(const Color& c) {
    auto m = Material::create(Material::Kind::TOON);
    m->set_albedo(Color(c.r * 0.62f, c.g * 0.62f, c.b * 0.62f));
    m->set_next_pass(outline());
    return m;
}

std::shared_ptr<Material> standard(const Color& c) {
    auto m = Material::create(Material::Kind::STANDARD);
    m->set_albedo(c);
    return m;
}

// The position is the box's centre: a box that rests on the floor needs half its height as y, as
// the 2.5 high posts at y 1.25 do. Mesh and material are made anew on each call, so no two boxes
// share either.
void add_box(Node* root, glm::vec3 size, glm::vec3 pos, const Color& c, bool shadow) {
    auto* n = root->make_child<MeshInstance3D>();
    n->set_mesh(PrimitiveMeshes::make(PrimitiveMeshes::box(size), standard(c)));
    n->set_position(pos);
    n->set_cast_shadow(shadow);
}

void add_plane(Node* root, glm::vec2 size, float y, const Color& c) {
    auto* n = root->make_child<MeshInstance3D>();
    n->set_mesh(PrimitiveMeshes::make(PrimitiveMeshes::plane(size), standard(c)));
    n->set_position(glm::vec3(0.0f, y, 0.0f));
    n->set_cast_shadow(false);
}

// Hall, court and stands: about 80 plain boxes and planes, each with its own material.
void build_gym(Node* root) {
    auto* we = root->make_child<WorldEnvironment>();
    auto env = Environment::create();
    env->set_background(Environment::Background::COLOR);
    env->set_background_color(Color(0.05f, 0.05f, 0.07f));
    env->set_ambient_color(Color(0.6f, 0.62f, 0.7f));
    env->set_ambient_energy(0.55f);
    env->set_tone_mapper(Environment::ToneMapper::FILMIC);
    // From the match camera the farthest court corner is about 24 units away, just short of the 25
    // where the fog starts, so the court stays clear while the far wall, over 30 units away, is
    // tinted.
    env->set_fog_enabled(true);
    env->set_fog_color(Color(0.1f, 0.1f, 0.14f));
    env->set_fog_start(25.0f);
    env->set_fog_end(60.0f);
    we->set_environment(env);
    auto* key = root->make_child<DirectionalLight3D>();
    key->set_rotation(glm::vec3(glm::radians(-72.0f), glm::radians(-25.0f), 0.0f));
    key->set_energy(1.1f);
    // The fill light below asks for no shadows, so the key light is the one that brings in the
    // cost of a shadow pass.
    key->set_shadow_enabled(true);
    key->set_shadow_max_distance(40.0f);
    auto* fill = root->make_child<DirectionalLight3D>();
    fill->set_rotation(glm::vec3(glm::radians(-50.0f), glm::radians(150.0f), 0.0f));
    fill->set_energy(0.3f);

    // The floor layers overlap, so each lies slightly above the one before (0, 0.01, 0.02, 0.025).
    // At equal heights they would fight for the same depth and flicker.
    add_plane(root, {42, 37}, 0.0f, Color(0.16f, 0.15f, 0.17f));
    add_plane(root, {30, 17}, 0.01f, Color(0.05f, 0.14f, 0.28f));
    add_plane(root, {22, 11}, 0.02f, Color(0.4f, 0.17f, 0.07f));
    add_plane(root, {6, 11}, 0.025f, Color(0.5f, 0.23f, 0.1f));
    // The lines are 0.01 thick and centred at 0.03, so their tops at 0.035 clear the highest floor
    // plane at 0.025.
    for (float x : {-11.0f, 11.0f, 0.0f, -3.0f, 3.0f})
        add_box(root, {0.08f, 0.01f, 11.0f}, {x, 0.03f, 0}, Color(1, 1, 1), false);
    for (float z : {-5.5f, 5.5f}) add_box(root, {22.0f, 0.01f, 0.08f}, {0, 0.03f, z}, Color(1, 1, 1), false);
    add_box(root, {0.02f, 0.9f, 9.0f}, {0, 1.75f, 0}, Color(0.05f, 0.05f, 0.08f), true);
    for (float z : {-4.5f, 4.5f})
        add_box(root, {0.14f, 2.5f, 0.14f}, {0, 1.25f, z}, Color(0.75f, 0.75f, 0.8f), true);
    for (float z : {-18.5f, 18.5f}) add_box(root, {42, 16, 0.4f}, {0, 8, z}, Color(0.2f, 0.22f, 0.3f), false);
    for (float x : {-21.0f, 21.0f}) add_box(root, {0.4f, 16, 37}, {x, 8, 0}, Color(0.2f, 0.22f, 0.3f), false);
    // The ceiling must not cast a shadow: the key light is directional and shines down from
    // outside the hall, so a casting ceiling would put the court in shade.
    add_box(root, {42, 0.4f, 37}, {0, 16, 0}, Color(0.12f, 0.13f, 0.17f), false);
    // Twelve lamp panels. Each is 0.1 thick and centred at 15.75, so its top meets the ceiling's
    // underside at 15.8.
    for (float x : {-12.0f, -4.0f, 4.0f, 12.0f})
        for (float z : {-6.0f, 0.0f, 6.0f})
            add_box(root, {3, 0.1f, 1.2f}, {x, 15.75f, z}, Color(1, 0.97f, 0.88f), false);
    // Each row is a solid block from the floor up to its step. Row 0 is centred 9.45 from the
    // middle and 0.5 high, row 7 is at 15.75 and 4 high. build_crowd repeats these formulas to put
    // people on the steps, so change both together.
    for (int side : {-1, 1}) {
        for (int r = 0; r < 8; ++r) {
            float z = float(side) * (9.0f + (float(r) + 0.5f) * 0.9f), top = float(r + 1) * 0.5f;
            // Two blocks 14.5 wide centred at -7.5 and 7.5 leave an aisle half a unit wide at x 0.
            add_box(root, {14.5f, top, 0.9f}, {-7.5f, top / 2, z}, Color(0.18f, 0.3f, 0.6f), true);
            add_box(root, {14.5f, top, 0.9f}, {7.5f, top / 2, z}, Color(0.6f, 0.18f, 0.18f), true);
        }
        for (int r = 0; r < 4; ++r) {
            float x = float(side) * (15.0f + (float(r) + 0.5f) * 0.9f), top = float(r + 1) * 0.5f;
            add_box(root, {0.9f, top, 16}, {x, top / 2, 0}, Color(0.5f, 0.2f, 0.3f), true);
        }
    }
}

// Twelve figures of 60 parts each, all outlined, sharing meshes and
// materials the way the character kit's caches make them shared.
void build_figures(Node* root) {
    // These meshes get no material of their own, since each part sets an override. That lets 720
    // parts share five meshes whatever their colours.
    std::vector<std::shared_ptr<Mesh>> kit = {
        PrimitiveMeshes::make(PrimitiveMeshes::sphere(0.1f, 16, 8)),
        PrimitiveMeshes::make(PrimitiveMeshes::capsule(0.06f, 0.3f, 12, 4)),
        PrimitiveMeshes::make(PrimitiveMeshes::box({0.1f, 0.08f, 0.2f})),
        PrimitiveMeshes::make(PrimitiveMeshes::cylinder(0.05f, 0.06f, 0.2f, 12)),
        PrimitiveMeshes::make(PrimitiveMeshes::sphere(0.2f, 24, 12)),
    };
    std::vector<std::shared_ptr<Material>> colours = {
        toon(Color(0.9f, 0.7f, 0.55f)), toon(Color(0.2f, 0.3f, 0.8f)),    toon(Color(0.8f, 0.2f, 0.2f)),
        toon(Color(0.1f, 0.1f, 0.1f)),  toon(Color(0.95f, 0.95f, 0.95f)), toon(Color(0.4f, 0.25f, 0.1f)),
    };
    // The fixed seed gives repeated runs the same figures, so their times can be compared.
    Rng rng(3);
    for (int f = 0; f < 12; ++f) {
        auto* figure = root->make_child<Node3D>();
        // f / 6 is an integer division that picks the row: figure 0 stands at x -8.5, z -2 and
        // figure 11 at x 8.5, z 2.
        figure->set_position(
            glm::vec3(float(f % 6) * 3.0f - 7.5f + (f < 6 ? -1.0f : 1.0f), 0.0f, float(f / 6) * 4.0f - 2.0f));
        figure->set_scale(glm::vec3(1.16f));
        for (int p = 0; p < 60; ++p) {
            auto* part = figure->make_child<MeshInstance3D>();
            part->set_mesh(kit[size_t(p % int(kit.size()))]);
            int team = f < 6 ? 1 : 2;
            // Entry 0 goes to every third part, the team's colour to the next, and one of entries
            // 3 to 5 at random to the rest. Part 7 of figure 8 has 7 % 3 = 1, so it takes entry 2,
            // the red.
            int colour = p % 3 == 0 ? 0 : (p % 3 == 1 ? team : int(rng.randi_range(3, 5)));
            part->set_material_override(colours[size_t(colour)]);
            part->set_position(
                glm::vec3(frange(rng, -0.25f, 0.25f), frange(rng, 0.1f, 1.45f), frange(rng, -0.12f, 0.12f)));
            part->set_rotation(glm::vec3(frange(rng, -1.0f, 1.0f), frange(rng, -1.0f, 1.0f), 0.0f));
        }
    }
}

void register_crowd_programs() {
    std::string common = "uniform float shade;\nuniform float grow;\n";
    // Both programs use this same bob, so the outline moves with its body. INSTANCE_CUSTOM.x from
    // 0 to 1 shifts the phase through one full turn, which keeps the spectators from moving in
    // step.
    std::string bob = "VERTEX.y += 0.05 * sin(TIME * 3.0 + INSTANCE_CUSTOM.x * 6.2832);\n";
    ShaderLibrary::get().add_program("bench_crowd",
                                     CustomShader{
                                         .common = common,
                                         .vertex = bob,
                                         .fragment = "ALBEDO = srgb_to_linear(COLOR.rgb) * shade;",
                                         .lighting = CustomShader::Lighting::TOON,
                                     });
    // The hull grows along the normal before the bob is added. ALBEDO is given in linear light
    // here, a dark tone close to INK after conversion from sRGB.
    ShaderLibrary::get().add_program("bench_crowd_outline",
                                     CustomShader{
                                         .common = common,
                                         .vertex = "VERTEX += NORMAL * grow;\n" + bob,
                                         .fragment = "ALBEDO = vec3(0.011, 0.010, 0.016);",
                                     });
}

// About 680 spectators (the gym's seats taken at three in four) in 14
// instanced layers, 10 of them outlined.
void build_crowd(Node* root) {
    register_crowd_programs();
    // Shared by the four layers without an outline; the outlined layers make their own materials
    // below, because they need a next pass.
    auto body = Material::create(Material::Kind::CUSTOM);
    body->set_program("bench_crowd");
    body->set_parameter("shade", 0.62f);
    auto ink = Material::create(Material::Kind::CUSTOM);
    ink->set_program("bench_crowd_outline");
    ink->set_parameter("grow", 0.022f);
    ink->set_cull_mode(Material::CullMode::FRONT);
    Rng rng(11);
    std::vector<Transform3D> seats;
    for (int side : {-1, 1}) {
        for (int r = 0; r < 8; ++r) {
            for (int i = 0; i <= 44; ++i) {
                // One draw for each place: 720 places along the sides and 192 at the ends, 912 in
                // all, of which three quarters is 684.
                if (rng.randf() >= 0.75) continue;
                float z = float(side) * (9.0f + (float(r) + 0.5f) * 0.9f);
                // The stand at negative z is turned by half a turn, so the two sides face each
                // other across the court. The 45 places run from x -14.5 to 14.5, with place 22 at
                // x 0.
                Transform3D t(
                    Transform3D::basis_from_euler(glm::vec3(0.0f, side < 0 ? 3.14159f : 0.0f, 0.0f)),
                    glm::vec3(-14.5f + 29.0f * float(i) / 44.0f, float(r + 1) * 0.5f, z));
                seats.push_back(t);
            }
        }
    }
    // The end stands: four rows of 24 places behind each end line.
    for (int side : {-1, 1}) {
        for (int r = 0; r < 4; ++r) {
            for (int i = 0; i <= 23; ++i) {
                if (rng.randf() >= 0.75) continue;
                float x = float(side) * (15.0f + (float(r) + 0.5f) * 0.9f);
                Transform3D t(Transform3D::basis_from_euler(glm::vec3(0.0f, float(side) * 1.5708f, 0.0f)),
                              glm::vec3(x, float(r + 1) * 0.5f, -7.5f + 15.0f * float(i) / 23.0f));
                seats.push_back(t);
            }
        }
    }
    // Who wears each layer: legs, torso, head, face, arms and sleeves on
    // everyone; hair, hats, glasses, sticks and flags on some.
    const float wearers[14] = {1.0f,  1.0f,  1.0f,  1.0f, 1.0f, 1.0f,  0.55f,
                               0.13f, 0.17f, 0.35f, 0.2f, 0.2f, 0.08f, 0.08f};
    // Kept as surfaces rather than finished meshes, because each layer builds its own mesh to
    // carry its own material.
    std::vector<Mesh::Surface> shapes = {
        PrimitiveMeshes::capsule(0.16f, 0.6f, 8, 2),
        PrimitiveMeshes::sphere(0.15f, 12, 7),
        PrimitiveMeshes::capsule(0.05f, 0.4f, 8, 2),
        PrimitiveMeshes::box({0.3f, 0.2f, 0.2f}),
    };
    for (int layer = 0; layer < 14; ++layer) {
        auto mm = MultiMesh::create();
        auto m = layer < 10 ? Material::create(Material::Kind::CUSTOM) : body;
        if (layer < 10) {
            m->set_program("bench_crowd");
            m->set_parameter("shade", 0.62f);
            m->set_next_pass(ink);
        }
        mm->set_mesh(PrimitiveMeshes::make(shapes[size_t(layer % 4)], m));
        mm->set_use_colors(true);
        mm->set_use_custom_data(true);
        // Rounded down, and the wearers are the first seats in the list: with 680 seats, 0.13
        // gives 88. No share may exceed 1, or the loop would read past the end of seats.
        int count = int(float(seats.size()) * wearers[layer]);
        mm->set_instance_count(count);
        for (int i = 0; i < count; ++i) {
            Transform3D t = seats[size_t(i)];
            // Shape and height both follow layer % 4: layer 6 uses shapes[2], raised by 0.8 above
            // its step.
            t.origin.y += 0.3f + 0.25f * float(layer % 4);
            mm->set_instance_transform(i, t);
            mm->set_instance_color(i, Color::from_hsv(float(rng.randf()), 0.6f, 0.8f));
            // The bench programs read just the x component, the phase of the bob; the rest fills
            // the instance data.
            mm->set_instance_custom_data(i, glm::vec4(float(rng.randf()), float(i % 2), 0.0f, 0.5f));
        }
        auto* node = root->make_child<MultiMeshInstance3D>();
        node->set_multimesh(mm);
        node->set_cast_shadow(false);
    }
}

void build_particles(Node* root) {
    auto m = Material::create(Material::Kind::UNSHADED);
    m->set_transparent(true);
    m->set_blend_mode(Material::BlendMode::ADD);
    // With additive blending the boxes sum to the same colour in whatever order they are drawn,
    // and without depth writes none of them hides another behind it.
    m->set_depth_write(false);
    auto mm = MultiMesh::create();
    mm->set_mesh(PrimitiveMeshes::make(PrimitiveMeshes::box({0.07f, 0.07f, 0.07f}), m));
    mm->set_use_colors(true);
    mm->set_instance_count(500);
    Rng rng(5);
    for (int i = 0; i < 500; ++i) {
        mm->set_instance_transform(
            i, Transform3D(glm::mat3(1.0f), glm::vec3(frange(rng, -10.0f, 10.0f), frange(rng, 0.5f, 6.0f),
                                                      frange(rng, -6.0f, 6.0f))));
        mm->set_instance_color(i, Color(1.0f, 0.8f, 0.3f));
    }
    auto* node = root->make_child<MultiMeshInstance3D>();
    node->set_multimesh(mm);
    node->set_cast_shadow(false);
}

void build_cubes(Node* root) {
    auto* we = root->make_child<WorldEnvironment>();
    auto env = Environment::create();
    env->set_ambient_color(Color(0.5f, 0.5f, 0.5f));
    we->set_environment(env);
    auto* sun = root->make_child<DirectionalLight3D>();
    sun->set_rotation(glm::vec3(-1.0f, 0.5f, 0.0f));
    auto mm = MultiMesh::create();
    mm->set_mesh(PrimitiveMeshes::make(PrimitiveMeshes::box({0.3f, 0.3f, 0.3f}), standard(Color(1, 1, 1))));
    mm->set_use_colors(true);
    mm->set_instance_count(10000);
    // A grid of 100 by 100 at a spacing of 0.5, which leaves gaps of 0.2 between the cubes. Cube
    // 205 is column 5 of row 2, at x -22.5 and z -24.
    for (int i = 0; i < 10000; ++i) {
        mm->set_instance_transform(
            i, Transform3D(glm::mat3(1.0f),
                           glm::vec3(float(i % 100) * 0.5f - 25.0f, 0.0f, float(i / 100) * 0.5f - 25.0f)));
        mm->set_instance_color(i, Color::from_hsv(float(i) / 10000.0f, 0.7f, 0.9f));
    }
    root->make_child<MultiMeshInstance3D>()->set_multimesh(mm);
}

// The zeros stay when there is no display; report() and main() then show 0 fps instead of dividing
// by zero.
struct Result {
    double median_ms = 0.0;
    int draw_calls = 0;
    int64_t triangles = 0;
};

// Builds the scene in a fresh window and times FRAMES frames.
Result measure(void (*build)(Node*), glm::vec3 eye, glm::vec3 target, int msaa) {
    App app(AppOptions{.width = 1280, .height = 720, .vsync = false});
    Result r;
    if (!app.has_display()) return r;
    Renderer& renderer = Renderer::get();
    renderer.attach(app);
    renderer.set_msaa_samples(msaa);
    // Stands for this measurement in the overlay connection. Declared after app, it is destroyed
    // before it.
    Object owner;
    // glFinish waits until GL has carried out the commands issued so far. Without it run_frame
    // could return with drawing still queued, and the clock would miss that cost.
    renderer.overlay.connect(&owner, [] { glFinish(); });
    auto* root = app.tree().root()->make_child<Node3D>("Bench");
    build(root);
    auto* camera = root->make_child<Camera3D>();
    camera->set_fov(55.0f);
    camera->set_position(eye);
    // look_at needs the eye position, so it comes after set_position.
    camera->look_at(target);
    camera->make_current();
    for (int i = 0; i < 5; ++i) app.run_frame(1.0 / 60.0);  // programs and uploads
    std::vector<double> times;
    // Read once, so that the loop and the median index agree.
    const int count = frames();
    for (int i = 0; i < count; ++i) {
        auto start = std::chrono::steady_clock::now();
        // The step is a fixed 1/60 s however long the frame really takes, so a slow machine
        // animates the same frames as a fast one.
        app.run_frame(1.0 / 60.0);
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    // Puts just the middle element in its sorted place, which is enough for a median. For 300
    // frames that is index 150, the upper of the two middle values.
    std::nth_element(times.begin(), times.begin() + count / 2, times.end());
    r.median_ms = times[size_t(count / 2)];
    // Draw calls and triangles are those of the last frame, not a sum or a median.
    r.draw_calls = renderer.stats().draw_calls;
    r.triangles = renderer.stats().triangles;
    // Takes the scene out while the app and its window still exist; app itself ends when the
    // function returns.
    app.tree().root()->remove_child(root);
    return r;
}

// Each random builder seeds its own Rng, so adding or reordering parts here leaves the layout of
// the others unchanged.
void build_match(Node* root) {
    build_gym(root);
    build_figures(root);
    build_crowd(root);
    build_particles(root);
}

const glm::vec3 MATCH_EYE(0.0f, 10.0f, 13.5f), MATCH_TARGET(0.0f, 0.5f, 0.0f);
const glm::vec3 CUBES_EYE(0.0f, 18.0f, 30.0f), CUBES_TARGET(0.0f);

void report(benchmark::State& state, const Result& r) {
    state.counters["ms_median"] = r.median_ms;
    state.counters["fps"] = r.median_ms > 0.0 ? 1000.0 / r.median_ms : 0.0;
    state.counters["draw_calls"] = r.draw_calls;
    state.counters["triangles"] = double(r.triangles);
}

void BM_Match(benchmark::State& state) {
    Result r;
    // The argument is the number of samples per pixel. measure() times its own frames, so one
    // iteration is enough; the time the library prints also includes opening the window, building
    // the scene and warming up, so read the counters instead.
    for (auto _ : state) r = measure(build_match, MATCH_EYE, MATCH_TARGET, int(state.range(0)));
    report(state, r);
}
BENCHMARK(BM_Match)->Arg(1)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TenThousandCubes(benchmark::State& state) {
    Result r;
    for (auto _ : state) r = measure(build_cubes, CUBES_EYE, CUBES_TARGET, int(state.range(0)));
    report(state, r);
}
BENCHMARK(BM_TenThousandCubes)->Arg(1)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The headline figure, measured once more on its own so it is the last line.
    Result match = measure(build_match, MATCH_EYE, MATCH_TARGET, 4);
    // Reads the renderer's statistics left by the measurement just above, so no other frame may be
    // drawn in between.
    tarku::print_frame_table("match scene, 4x MSAA, last frame (the scene tags no groups)",
                             Renderer::get().stats());
    std::printf("match: %.0f fps (%.2f ms median, %d draw calls, 4x MSAA)\n",
                match.median_ms > 0.0 ? 1000.0 / match.median_ms : 0.0, match.median_ms, match.draw_calls);
    return 0;
}
