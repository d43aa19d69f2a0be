// Draws each venue offscreen from its TV camera with a few plain capsules on
// court and checks facts about the picture (the court, the sky and the
// capsules show where they stand), never exact images. The pictures are
// written to render_pictures/ under the build folder for a human look.

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/renderer.hpp"
#include "engine/resource/primitive_meshes.hpp"
#include "engine/scene/camera_3d.hpp"
#include "src/game/match/court.hpp"
#include "src/game/venue/court_builder.hpp"

namespace tarku {
namespace {

constexpr int WIDTH = 480;
constexpr int HEIGHT = 270;
// The venue show's draws (gulls, balls, flags, confetti) are the same every run.
constexpr uint64_t SHOW_SEED = 20261231;

struct Capsule {
    glm::vec3 feet;
    engine::Color color;
};

const Capsule CAPSULES[] = {
    {{-3.0f, 0.0f, 1.5f}, engine::Color::from_rgb24(0x3373e6)},
    {{-5.5f, 0.0f, -1.0f}, engine::Color::from_rgb24(0x3373e6)},
    {{2.5f, 0.0f, -1.5f}, engine::Color::from_rgb24(0xe8432e)},
    {{5.0f, 0.0f, 1.0f}, engine::Color::from_rgb24(0xe8432e)},
};

class VenuePicture : public ::testing::Test {
protected:
    void SetUp() override {
        _app = std::make_unique<engine::App>(
            engine::AppOptions{.width = WIDTH, .height = HEIGHT, .vsync = false});
        if (!_app->has_display()) GTEST_SKIP() << "no GL display on this machine";
        renderer().attach(*_app);
        renderer().set_msaa_samples(1);
        renderer().overlay.connect(
            &_owner, [this] { _picture = renderer().capture_framebuffer(_app->drawable_size()); });
    }

    void TearDown() override {
        if (_app && _arena) _app->tree().root()->remove_child(_arena);
        _app.reset();
        Court::setup(1);
    }

    static engine::Renderer& renderer() { return engine::Renderer::get(); }

    const engine::Image& shoot(int team_size, int arena, const std::string& name) {
        Court::setup(team_size, arena);
        _arena = _app->tree().root()->make_child<engine::Node3D>("Arena");
        _camera = CourtBuilder::build(_arena, SHOW_SEED);
        // The stands are checked bare; the crowd's own picture test looks at the spectators.
        if (auto* crowd = dynamic_cast<engine::Node3D*>(_arena->find_child("Crowd", true)))
            crowd->set_visible(false);
        for (const Capsule& c : CAPSULES) {
            auto* body = CourtBuilder::_mesh(
                _arena, engine::PrimitiveMeshes::make(engine::PrimitiveMeshes::capsule(0.35f, 1.7f)),
                c.feet + glm::vec3(0.0f, 0.85f, 0.0f), c.color);
            body->set_name("Capsule");
        }
        _app->run_frame(1.0 / 60.0);
        std::filesystem::create_directories("render_pictures");
        EXPECT_EQ(_picture.save_png("render_pictures/" + name + ".png"), "");
        EXPECT_TRUE(renderer().errors().empty()) << renderer().errors().front();
        return _picture;
    }

    glm::u8vec4 pixel_at(const engine::Image& picture, const glm::vec3& world) const {
        EXPECT_FALSE(_camera->is_position_behind(world));
        glm::vec2 p = _camera->unproject_position(world, glm::vec2(WIDTH, HEIGHT));
        return picture.get_pixel(int(p.x), int(p.y));
    }

    void expect_capsules(const engine::Image& picture) const {
        for (const Capsule& c : CAPSULES) {
            glm::u8vec4 p = pixel_at(picture, c.feet + glm::vec3(0.0f, 1.0f, 0.0f));
            bool blue = c.color.b > c.color.r;
            if (blue)
                EXPECT_GT(int(p.z), int(p.x) + 40) << "blue capsule at x " << c.feet.x;
            else
                EXPECT_GT(int(p.x), int(p.z) + 40) << "red capsule at x " << c.feet.x;
        }
    }

    engine::Camera3D* _camera = nullptr;

private:
    engine::Object _owner;
    std::unique_ptr<engine::App> _app;
    engine::Node3D* _arena = nullptr;
    engine::Image _picture;
};

TEST_F(VenuePicture, GymShowsItsCourtStandsAndPlayers) {
    const engine::Image& picture = shoot(6, Court::GYM, "venue_gym");
    ASSERT_EQ(picture.width(), WIDTH);
    // The court floor is a warm brown, the free zone a dark blue.
    glm::u8vec4 court = pixel_at(picture, glm::vec3(-8.0f, 0.02f, 3.5f));
    EXPECT_GT(int(court.x), int(court.z) + 30);
    glm::u8vec4 free_zone = pixel_at(picture, glm::vec3(-13.0f, 0.01f, -7.0f));
    EXPECT_GT(int(free_zone.z), int(free_zone.x) + 10);
    // Team 1's side stand across the court, red.
    glm::u8vec4 stand = pixel_at(picture, glm::vec3(8.0f, 2.0f, -12.5f));
    EXPECT_GT(int(stand.x), int(stand.z) + 20);
    expect_capsules(picture);
}

TEST_F(VenuePicture, BeachShowsItsSkySandTapeAndPlayers) {
    const engine::Image& picture = shoot(2, Court::BEACH, "venue_beach");
    ASSERT_EQ(picture.width(), WIDTH);
    // The top row is sky, bar a gull or a flag that may fly through it.
    int blue = 0;
    for (int i = 0; i < 16; ++i) {
        const glm::u8vec4 sky = picture.get_pixel(WIDTH * (2 * i + 1) / 32, 2);
        if (int(sky.z) > int(sky.x) + 30) ++blue;
    }
    EXPECT_GE(blue, 12);
    glm::u8vec4 sand = pixel_at(picture, glm::vec3(-3.0f, 0.0f, -2.5f));
    EXPECT_GT(int(sand.x), int(sand.z) + 20);
    expect_capsules(picture);
}

}  // namespace
}  // namespace tarku
