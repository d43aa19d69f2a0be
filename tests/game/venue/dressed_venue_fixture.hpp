#pragma once

// The dressed venues drawn offscreen, checked for facts about the picture,
// never exact images. The pictures are written to render_pictures/ under the
// build folder for a human look.

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/camera_3d.hpp"
#include "src/game/match/court.hpp"
#include "src/game/venue/court_builder.hpp"

namespace tarku {

// A venue with its dressing, drawn offscreen; `Show` is the venue's own show.
template <class Show>
class DressedVenuePicture : public ::testing::Test {
protected:
    static constexpr int WIDTH = 480;
    static constexpr int HEIGHT = 270;
    // The show's draws (dancers, confetti, gulls, balls, flags) are the same every run.
    static constexpr uint64_t SHOW_SEED = 20261231;

    void SetUp() override {
        _app = std::make_unique<engine::App>(
            engine::AppOptions{.width = WIDTH, .height = HEIGHT, .vsync = false});
        if (!_app->has_display()) GTEST_SKIP() << "no GL display on this machine";
        renderer().attach(*_app);
        renderer().set_msaa_samples(1);
        renderer().pin_clock(2.0);
        renderer().overlay.connect(
            &_owner, [this] { _picture = renderer().capture_framebuffer(_app->drawable_size()); });
        Court::setup(team_size(), arena());
        _arena = _app->tree().root()->make_child<engine::Node3D>("Arena");
        _tv = CourtBuilder::build(_arena, SHOW_SEED);
        _show = dynamic_cast<Show*>(_arena->get_node("ArenaFx"));
        ASSERT_NE(_show, nullptr);
        _shot_camera = _arena->make_child<engine::Camera3D>("ShotCamera");
        _shot_camera->set_fov(55.0f);
    }

    void TearDown() override {
        if (_app && _arena) _app->tree().root()->remove_child(_arena);
        _app.reset();
        Court::setup(1);
    }

    virtual int team_size() const = 0;
    virtual int arena() const = 0;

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
    Show* _show = nullptr;

private:
    engine::Object _owner;
    std::unique_ptr<engine::App> _app;
    engine::Node3D* _arena = nullptr;
    engine::Image _picture;
};

}  // namespace tarku
