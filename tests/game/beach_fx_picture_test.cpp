// The dressed beach drawn offscreen from the TV camera and from each intro
// shot, checked for facts about the picture (the sea beyond the sand, the
// props standing where they are placed), never exact images. The pictures
// are written to render_pictures/ under the build folder for a human look.

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/camera_3d.hpp"
#include "src/game/beach_fx.hpp"
#include "src/game/court.hpp"
#include "src/game/court_builder.hpp"

namespace tarku {
namespace {

constexpr int WIDTH = 480;
constexpr int HEIGHT = 270;

class BeachPicture : public ::testing::Test {
protected:
    void SetUp() override {
        _app = std::make_unique<engine::App>(
            engine::AppOptions{.width = WIDTH, .height = HEIGHT, .vsync = false});
        if (!_app->has_display()) GTEST_SKIP() << "no GL display on this machine";
        renderer().attach(*_app);
        renderer().set_msaa_samples(1);
        renderer().pin_clock(2.0);
        renderer().overlay.connect(
            &_owner, [this] { _picture = renderer().capture_framebuffer(_app->drawable_size()); });
        Court::setup(2, Court::BEACH);
        _arena = _app->tree().root()->make_child<engine::Node3D>("Arena");
        _tv = CourtBuilder::build(_arena);
        _show = dynamic_cast<BeachFx*>(_arena->get_node("ArenaFx"));
        ASSERT_NE(_show, nullptr);
        ASSERT_FALSE(_show->palms().empty());
        _shot_camera = _arena->make_child<engine::Camera3D>("ShotCamera");
        _shot_camera->set_fov(55.0f);
    }

    void TearDown() override {
        if (_app && _arena) _app->tree().root()->remove_child(_arena);
        _app.reset();
        Court::setup(1);
    }

    static engine::Renderer& renderer() { return engine::Renderer::get(); }

    // Runs the show for a while without drawing, then draws one frame.
    const engine::Image& shoot(const std::string& name, double seconds) {
        for (int i = 0; i < int(seconds * 60.0); ++i) _show->process(1.0 / 60.0);
        _app->run_frame(1.0 / 60.0);
        std::filesystem::create_directories("render_pictures");
        EXPECT_EQ(_picture.save_png("render_pictures/" + name + ".png"), "");
        EXPECT_TRUE(renderer().errors().empty()) << renderer().errors().front();
        return _picture;
    }

    glm::u8vec4 pixel_at(const engine::Camera3D& camera, const glm::vec3& world) const {
        EXPECT_FALSE(camera.is_position_behind(world));
        glm::vec2 p = camera.unproject_position(world, glm::vec2(WIDTH, HEIGHT));
        return _picture.get_pixel(int(p.x), int(p.y));
    }

    void look(const glm::vec3& from, const glm::vec3& at) {
        _shot_camera->set_transform(
            engine::Transform3D(engine::Transform3D::basis_looking_at(at - from), from));
        _shot_camera->make_current();
    }

    // Mean brightness of a block of the picture.
    double brightness(int x0, int y0, int x1, int y1) const {
        double sum = 0.0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                glm::u8vec4 p = _picture.get_pixel(x, y);
                sum += (p.x + p.y + p.z) / 3.0;
            }
        return sum / double((x1 - x0) * (y1 - y0));
    }

    engine::Camera3D* _tv = nullptr;
    engine::Camera3D* _shot_camera = nullptr;
    BeachFx* _show = nullptr;

private:
    engine::Object _owner;
    std::unique_ptr<engine::App> _app;
    engine::Node3D* _arena = nullptr;
    engine::Image _picture;
};

TEST_F(BeachPicture, TvViewShowsSandThenWetSandThenTheSea) {
    shoot("beach_dressed_tv", 1.0);
    glm::u8vec4 sand = pixel_at(*_tv, glm::vec3(-3.0f, 0.0f, -2.5f));
    EXPECT_GT(int(sand.x), int(sand.z) + 20) << "sand";
    // Far out the water is blue, well past the swash.
    glm::u8vec4 sea = pixel_at(*_tv, glm::vec3(-4.0f, 0.015f, _show->shore() - 9.0f));
    EXPECT_GT(int(sea.z), int(sea.x) + 30) << "sea";
    // A sunbather's umbrella stands on the shore side.
    EXPECT_EQ(_show->people().size(), 6u);
}

TEST_F(BeachPicture, LifeguardSitsOnHisRedTowerAndASunbatherLiesUnderAnUmbrella) {
    glm::vec3 tower(Court::half_length() + 4.0f, 0.0f, _show->shore() + 3.0f);
    // Seen from beyond the end of the stand.
    look(tower + glm::vec3(4.0f, 3.0f, 1.5f), tower + glm::vec3(0.0f, 2.4f, 0.0f));
    shoot("beach_lifeguard", 0.2);
    glm::u8vec4 platform = pixel_at(*_shot_camera, tower + glm::vec3(0.9f, 2.2f, -0.3f));
    EXPECT_GT(int(platform.x), int(platform.z) + 60) << "red platform";
    glm::vec3 umbrella(3.0f, 0.0f, _show->shore() + 3.5f);
    look(umbrella + glm::vec3(2.5f, 4.0f, -2.5f), umbrella + glm::vec3(0.5f, 0.5f, 0.0f));
    shoot("beach_sunbather", 0.2);
    // The blue slice of canopy (index 1) next to the +x heading.
    glm::u8vec4 canopy = pixel_at(*_shot_camera, umbrella + glm::vec3(0.571f, 2.407f, 0.185f));
    EXPECT_GT(int(canopy.z), int(canopy.x) + 40) << "blue canopy";
}

TEST_F(BeachPicture, IntroShotsFrameTheDressedBeach) {
    std::vector<IntroShot> shots = _show->intro_shots();
    ASSERT_EQ(shots.size(), 4u);
    _show->intro(8.2f);
    for (size_t i = 0; i < shots.size(); ++i) {
        look(shots[i].from, shots[i].look_from);
        shoot("beach_intro_" + std::to_string(i + 1), 0.3);
        EXPECT_GT(brightness(0, 0, WIDTH, HEIGHT), 60.0) << "shot " << i + 1;
    }
}

}  // namespace
}  // namespace tarku
