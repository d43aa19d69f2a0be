// Renders a row of the kit's shapes in their toon and ink materials and a
// phrase printed on a tank-top torso, then checks a few facts about the
// picture. It is kept as render_pictures/chibi_kit.png for a human look.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/app/app.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/renderer.hpp"
#include "engine/resource/environment.hpp"
#include "engine/scene/camera_3d.hpp"
#include "engine/scene/directional_light_3d.hpp"
#include "engine/scene/mesh_instance_3d.hpp"
#include "engine/scene/world_environment.hpp"
#include "src/game/match/court.hpp"
#include "src/player/chibi_materials.hpp"
#include "src/player/chibi_mesh.hpp"
#include "src/player/chibi_print.hpp"
#include "src/player/chibi_textures.hpp"

namespace tarku {
namespace {

using engine::Color;

constexpr int WIDTH = 640;
constexpr int HEIGHT = 360;
const Color BACKGROUND(0.55f, 0.75f, 0.95f);

class ChibiKitPicture : public ::testing::Test {
protected:
    void SetUp() override {
        Court::setup(2, Court::BEACH);
        _app = std::make_unique<engine::App>(
            engine::AppOptions{.width = WIDTH, .height = HEIGHT, .vsync = false});
        // Without a display the test is skipped here, before the renderer is touched; TearDown
        // still runs.
        if (!_app->has_display()) GTEST_SKIP() << "no GL display on this machine";
        _app->set_clear_color(BACKGROUND.to_vec4());
        auto& renderer = engine::Renderer::get();
        renderer.attach(*_app);
        renderer.set_msaa_samples(1);
        // The picture is grabbed during run_frame, when the overlay signal fires, so _picture
        // changes as a side effect of running a frame.
        renderer.overlay.connect(&_owner, [this] {
            _picture = engine::Renderer::get().capture_framebuffer(_app->drawable_size());
        });
        world = _app->tree().root()->make_child<engine::Node3D>("World");
        auto* env = world->make_child<engine::WorldEnvironment>();
        env->set_environment(engine::Environment::create());
        env->environment()->set_ambient_color(Color(0.6f, 0.6f, 0.65f));
        env->environment()->set_ambient_energy(0.6f);
        auto* sun = world->make_child<engine::DirectionalLight3D>();
        sun->set_rotation(glm::vec3(-0.8f, 0.5f, 0.0f));
        camera = world->make_child<engine::Camera3D>();
        camera->set_fov(40.0f);
        camera->set_position(glm::vec3(0.0f, 0.55f, 2.6f));
        camera->look_at(glm::vec3(0.0f, 0.45f, 0.0f));
        camera->make_current();
    }

    void TearDown() override {
        // The world leaves the tree while the app that holds it is still alive; after the reset
        // there is no tree to take it from.
        if (_app) _app->tree().root()->remove_child(world);
        _app.reset();
        // The court is set on the class and outlives this fixture, so the gym goes back for tests
        // that run later in the same process.
        Court::setup(2, Court::GYM);
    }

    // The node belongs to the world; the pointer returned is for adjusting it, such as turning or
    // scaling.
    engine::MeshInstance3D* add(std::shared_ptr<engine::Mesh> mesh,
                                std::shared_ptr<engine::Material> material, glm::vec3 pos) {
        auto* node = world->make_child<engine::MeshInstance3D>();
        node->set_mesh(std::move(mesh));
        node->set_material_override(std::move(material));
        node->set_position(pos);
        return node;
    }

    // Returns a reference to the one stored picture, so the next call overwrites what an earlier
    // result shows. Read all pixels before asking for another frame.
    const engine::Image& frame(const std::string& name) {
        _app->run_frame(1.0 / 60.0);
        std::filesystem::create_directories("render_pictures");
        EXPECT_EQ(_picture.save_png("render_pictures/" + name + ".png"), "");
        return _picture;
    }

    // Uses the camera as it stands now, so the answer fits a picture only until the camera is
    // moved.
    glm::ivec2 pixel_of(const glm::vec3& p) const {
        return glm::ivec2(glm::round(camera->unproject_position(p, glm::vec2(WIDTH, HEIGHT))));
    }

    engine::Object _owner;
    std::unique_ptr<engine::App> _app;
    engine::Image _picture;
    engine::Node3D* world = nullptr;
    engine::Camera3D* camera = nullptr;
};

// Rec. 709 weights on the stored 0 to 255 values, with alpha ignored; white gives 255.
float luminance(glm::u8vec4 p) {
    return 0.2126f * p.x + 0.7152f * p.y + 0.0722f * p.z;
}

TEST_F(ChibiKitPicture, RowOfShapesAndAPrintedTorso) {
    using M = ChibiMesh;
    struct Shape {
        std::shared_ptr<engine::Mesh> mesh;
        Color colour;
        glm::vec3 rotation;
    };
    std::vector<Shape> row{
        {M::sphere(0.1f), Color::from_rgb24(0xe63946), {}},
        {M::capsule(0.06f, 0.22f), Color::from_rgb24(0xf4a261), {}},
        {M::cylinder(0.0f, 0.09f, 0.2f, 12), Color::from_rgb24(0xf2bf1a), {}},
        {M::box(0.14f, 0.14f, 0.14f), Color::from_rgb24(0x2a9d8f), {0.4f, 0.6f, 0.0f}},
        {M::torus(0.07f, 0.025f, 8, 32), Color::from_rgb24(0x8338ec), {0.5f, 0.0f, 0.0f}},
        {M::tube({{-0.08f, -0.08f, 0}, {-0.02f, 0.06f, 0.02f}, {0.05f, -0.02f, 0}, {0.08f, 0.09f, 0}}, 24,
                 0.018f, 8),
         Color::from_rgb24(0x3a86ff),
         {}},
        {M::extrude_shape(M::heart(0.09f), 0.04f), Color::from_rgb24(0xff4f8b), {0.0f, 0.3f, 0.0f}},
        {M::extrude_shape(M::star(0.1f), 0.04f), Color::from_rgb24(0xffd23f), {0.0f, -0.3f, 0.0f}},
        {M::sphere_part(0.1f, 16, 10, 0.0f, M::TAU, 0.0f, M::PI / 2), Color::from_rgb24(0x06d6a0), {}},
    };
    std::vector<glm::vec3> centres;
    for (size_t i = 0; i < row.size(); ++i) {
        // Nine shapes 0.24 apart run from x = -0.96 to 0.96, centred in front of the camera.
        glm::vec3 pos(-0.96f + 0.24f * float(i), 0.95f, 0.0f);
        add(row[i].mesh, ChibiMaterials::toon_material(row[i].colour), pos)->set_rotation(row[i].rotation);
        centres.push_back(pos);
    }
    // The football with its dots.
    add(ChibiTextures::_ball_mesh(), ChibiTextures::_ball_material(), glm::vec3(0.75f, 0.25f, 0.1f));

    // A torso in a plain white tank top with the phrase on its chest.
    Color skin = Color::from_rgb24(0xe0ac8a);
    Color white(1, 1, 1);
    // The rig below sits at -0.35, so a torso at height 0.6 in the rig goes to 0.6 - 0.35 = 0.25
    // in the world. Without the same shift the print and the chest would not line up.
    auto* torso = add(M::capsule(0.2f, 0.5f), ChibiTextures::_shirt_material("perdoe", white, white, skin),
                      glm::vec3(0.0f, 0.6f - 0.35f, 0.0f));
    torso->set_scale(glm::vec3(1.0f, 1.0f, 0.85f));
    auto* rig = world->make_child<engine::Node3D>();
    rig->set_position(glm::vec3(0.0f, -0.35f, 0.0f));
    auto labels = ChibiPrint::_print(rig, ChibiPrint::phrase_lines("perdoe"), ChibiPrint::anton(), 128, 1.04f,
                                     1024, 420, Color::from_rgb24(0x111111),
                                     ChibiPrint::_torso_place(1.0f, 0.515f, 0.74f, -1.15f, 2.3f, 1024, 420));
    ASSERT_EQ(labels.size(), 27u);

    const engine::Image& img = frame("chibi_kit");

    // Taken from the picture near a corner and not from BACKGROUND, so whatever rendering does to
    // colours affects both sides of the comparison. The bytes become floats because unsigned
    // subtraction would wrap round.
    glm::vec4 background(glm::u8vec4(img.get_pixel(2, 2)));
    for (size_t i = 0; i < centres.size(); ++i) {
        // The torus is probed on its ring, not in its hole.
        glm::vec3 probe = centres[i] + (i == 4 ? glm::vec3(0.07f, 0.0f, 0.0f) : glm::vec3(0.0f));
        glm::ivec2 p = pixel_of(probe);
        glm::vec4 c(glm::u8vec4(img.get_pixel(p.x, p.y)));
        EXPECT_GT(glm::distance(glm::vec3(c), glm::vec3(background)), 40.0f) << "shape " << i << " missing";
    }
    // The sphere's silhouette carries the ink rim just outside its radius.
    glm::ivec2 centre = pixel_of(centres[0]);
    glm::ivec2 edge = pixel_of(centres[0] + glm::vec3(0.1f, 0.0f, 0.0f));
    int darkest = 255;
    // Six pixels around the computed edge are searched for the darkest one, since rounding and the
    // rim's width leave its exact column open.
    for (int x = edge.x - 2; x <= edge.x + 3; ++x)
        darkest = std::min(darkest, int(luminance(img.get_pixel(x, centre.y))));
    EXPECT_LT(darkest, 60);
    // Dark print on the chest: some text pixels across the middle line, the shirt around them bright.
    int dark = 0, bright = 0;
    // The height is midway between the 0.515 and 0.74 given to _torso_place, (0.515 + 0.74) / 2 =
    // 0.6275, and the depth is the radius 0.2 flattened by the torso's z scale to 0.17.
    glm::ivec2 chest = pixel_of(glm::vec3(0.0f, 0.6275f - 0.35f, 0.2f * 0.85f));
    for (int y = chest.y - 4; y <= chest.y + 4; ++y) {
        for (int x = chest.x - 60; x <= chest.x + 60; ++x) {
            // Values from 70 to 150 count for neither side, which keeps mid-tone pixels out of
            // both totals. The window is 121 by 9 pixels, 1089 in all.
            float l = luminance(img.get_pixel(x, y));
            dark += l < 70.0f;
            bright += l > 150.0f;
        }
    }
    EXPECT_GT(dark, 40);
    EXPECT_GT(bright, 40);

    // A close look at the print for the human eye.
    camera->set_position(glm::vec3(0.0f, 0.33f, 0.7f));
    camera->look_at(glm::vec3(0.0f, 0.31f, 0.0f));
    frame("chibi_kit_torso");
}

}  // namespace
}  // namespace tarku
