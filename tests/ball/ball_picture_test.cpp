// Draws the ball offscreen and checks facts about the picture (its program
// builds, its three panel colours and its ink rim show, the fire glow warms
// it, a ghost leaves only the shadow), never exact images. The pictures are
// written to render_pictures/ under the build folder for a human look.

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/renderer.hpp"
#include "engine/resource/environment.hpp"
#include "engine/scene/camera_3d.hpp"
#include "engine/scene/directional_light_3d.hpp"
#include "engine/scene/world_environment.hpp"
#include "src/ball/ball.hpp"
#include "src/game/match/feel.hpp"

namespace tarku {
namespace {

// The window is opened at this size and pixel_of projects with it, so projected points match
// captured pixels only while the drawable has the same size.
constexpr int WIDTH = 240;
constexpr int HEIGHT = 180;

// Rec. 709 weights applied straight to the 0 to 255 channel bytes, so the result is on that scale
// too.
float luminance(glm::u8vec4 p) {
    return 0.2126f * p.x + 0.7152f * p.y + 0.0722f * p.z;
}

// The three colour tests in classify exclude one another, and a pixel in deep shade may match
// none. The sums and `count` cover every sampled pixel, matched or not.
struct BallPixels {
    int yellow = 0;
    int blue = 0;
    int white = 0;
    float red_sum = 0.0f;
    float blue_sum = 0.0f;
    int count = 0;
};

class BallPicture : public ::testing::Test {
protected:
    void SetUp() override {
        _app = std::make_unique<engine::App>(
            engine::AppOptions{.width = WIDTH, .height = HEIGHT, .vsync = false});
        // GTEST_SKIP returns from SetUp, so nothing below runs without a display and the test body
        // is not entered.
        if (!_app->has_display()) GTEST_SKIP() << "no GL display on this machine";
        _app->set_clear_color({0.0f, 0.0f, 0.0f, 1.0f});
        renderer().attach(*_app);
        renderer().set_msaa_samples(1);
        // The capture happens inside the frame, when the renderer raises `overlay`; frame() only
        // picks up what this callback left in `_picture`.
        renderer().overlay.connect(
            &_owner, [this] { _picture = renderer().capture_framebuffer(_app->drawable_size()); });
        _world = _app->tree().root()->make_child<engine::Node3D>("World");
        auto* environment = _world->make_child<engine::WorldEnvironment>();
        environment->set_environment(engine::Environment::create());
        environment->environment()->set_ambient_color(engine::Color(1.0f, 1.0f, 1.0f));
        environment->environment()->set_ambient_energy(0.6f);
        auto* sun = _world->make_child<engine::DirectionalLight3D>();
        sun->set_rotation(glm::vec3(glm::radians(-20.0f), glm::radians(10.0f), 0.0f));
        ball = _world->add_child(std::make_unique<Ball>());
        // A held ball has no flight to step, so it stays at CENTER for every picture.
        ball->hold(CENTER);
        _camera = _world->make_child<engine::Camera3D>("Camera");
        _camera->set_position(CENTER + glm::vec3(0.0f, 0.15f, 0.75f));
        _camera->look_at(CENTER);
        _camera->make_current();
    }

    void TearDown() override {
        if (_app) _app->tree().root()->remove_child(_world);
        _app.reset();
    }

    static engine::Renderer& renderer() { return engine::Renderer::get(); }

    // Returns a reference to the one `_picture`, which the next call overwrites. Take all readings
    // from a picture before asking for another.
    const engine::Image& frame(const std::string& name) {
        _app->run_frame(1.0 / 60.0);
        std::filesystem::create_directories("render_pictures");
        EXPECT_EQ(_picture.save_png("render_pictures/" + name + ".png"), "");
        return _picture;
    }

    glm::vec2 pixel_of(const glm::vec3& p) const {
        return _camera->unproject_position(p, glm::vec2(WIDTH, HEIGHT));
    }
    // Projected radius of a sphere about the ball's centre, in pixels.
    float radius_px(float r) const {
        // Stepping along the camera's own right axis keeps the offset parallel to the image, so
        // the radius is not foreshortened.
        glm::vec3 right = glm::normalize(glm::vec3(_camera->global_transform().basis[0]));
        return glm::distance(pixel_of(CENTER + right * r), pixel_of(CENTER));
    }

    // Pixels well inside the silhouette, sorted into the three panel colours.
    BallPixels classify(const engine::Image& img) const {
        BallPixels out;
        glm::vec2 c = pixel_of(CENTER);
        // Stopping at 80 % of the radius keeps the ink rim and the background out of the counts.
        float inner = radius_px(BallTrajectory::RADIUS) * 0.8f;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                if (glm::distance(glm::vec2(x, y), c) > inner) continue;
                glm::u8vec4 p = img.get_pixel(x, y);
                int r = p.x, g = p.y, b = p.z;
                out.count += 1;
                out.red_sum += float(r);
                out.blue_sum += float(b);
                // For example (220, 180, 60) is yellow, as 220 > 140 and 180 > 110; (40, 90, 200)
                // is blue, as 200 > 100 and 200 > 110.
                if (r > b + 80 && g > b + 50) out.yellow += 1;
                if (b > r + 60 && b > g + 20) out.blue += 1;
                if (r > 130 && std::abs(r - b) < 30 && std::abs(r - g) < 30) out.white += 1;
            }
        return out;
    }

    static constexpr glm::vec3 CENTER{0.0f, 1.0f, 0.0f};
    Ball* ball = nullptr;

private:
    engine::Object _owner;
    std::unique_ptr<engine::App> _app;
    engine::Image _picture;
    engine::Node3D* _world = nullptr;
    engine::Camera3D* _camera = nullptr;
};

TEST_F(BallPicture, ShowsItsPanelsInkRimAndFireGlow) {
    const engine::Image& plain = frame("ball_plain");
    // The streamed message is evaluated only on failure, so front() is not called on an empty
    // list.
    EXPECT_TRUE(renderer().errors().empty()) << renderer().errors().front();
    BallPixels cold = classify(plain);
    // Fatal, because the means below divide by `count` and the shares need enough pixels to mean
    // anything.
    ASSERT_GT(cold.count, 500);
    EXPECT_GT(cold.yellow, cold.count / 20);
    EXPECT_GT(cold.blue, cold.count / 20);
    EXPECT_GT(cold.white, cold.count / 20);

    // Between the sphere's edge and the outline shell's: ink.
    glm::vec2 c = pixel_of(CENTER);
    float rim =
        (radius_px(BallTrajectory::RADIUS) + radius_px(BallTrajectory::RADIUS + Feel::OUTLINE_GROW)) / 2;
    // Samples straight right of the centre, halfway across the ring where only the outline shell
    // covers the background.
    glm::u8vec4 ink = plain.get_pixel(int(std::round(c.x + rim)), int(std::round(c.y)));
    EXPECT_LT(luminance(ink), 45.0f);
    // A black background would pass the luminance check as well; some blue proves the shell was
    // drawn.
    EXPECT_GT(ink.z, 0);  // the ink colour, not the black background

    ball->fire = Feel::FIRE_TIME;
    BallPixels hot = classify(frame("ball_fire"));
    // Means on the 0 to 255 scale: the glow has to add more than 20 levels of red.
    EXPECT_GT(hot.red_sum / hot.count, cold.red_sum / cold.count + 20.0f);

    ball->fire = 0.0f;
    ball->ghost = true;
    const engine::Image& ghost = frame("ball_ghost");
    // Zero red over the whole disc means the black clear colour shows through; the shadow lies
    // near the floor, far below it.
    EXPECT_EQ(classify(ghost).red_sum, 0.0f);
}

}  // namespace
}  // namespace tarku
