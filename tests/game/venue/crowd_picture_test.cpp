// Draws the gym crowd offscreen from the TV camera at rest, cheering and in
// an ola, and checks what the vertex program must show: the spectators are
// drawn (shirts over the far stand), a cheer and a passing wave move them.
// The pictures go to render_pictures/ under the build folder for a human look.

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/render/renderer.hpp"
#include "engine/resource/primitive_meshes.hpp"
#include "engine/scene/camera_3d.hpp"
#include "src/game/match/court.hpp"
#include "src/game/venue/arena_fx.hpp"
#include "src/game/venue/court_builder.hpp"
#include "src/game/venue/crowd.hpp"

namespace tarku {
namespace {

constexpr int WIDTH = 480;
constexpr int HEIGHT = 270;
// The venue show's draws (gulls, balls, flags, confetti) are the same every run.
constexpr uint64_t SHOW_SEED = 20261231;

// Gives the test the show's cloth service.
class ClothShow : public ArenaFx {
public:
    ClothShow() : ArenaFx(true) {}
    using ArenaFx::_cloth;
};

class CrowdPicture : public ::testing::Test {
protected:
    void SetUp() override {
        _app = std::make_unique<engine::App>(
            engine::AppOptions{.width = WIDTH, .height = HEIGHT, .vsync = false});
        if (!_app->has_display()) GTEST_SKIP() << "no GL display on this machine";
        renderer().attach(*_app);
        renderer().set_msaa_samples(1);
        renderer().overlay.connect(
            &_owner, [this] { _picture = renderer().capture_framebuffer(_app->drawable_size()); });
        Court::setup(6, Court::GYM);
        _arena = _app->tree().root()->make_child<engine::Node3D>("Arena");
        _camera = CourtBuilder::build(_arena, SHOW_SEED);
        _show = dynamic_cast<ArenaFx*>(_arena->get_node("ArenaFx"));
        ASSERT_NE(_show, nullptr);
        ASSERT_NE(_show->crowd(), nullptr);
        // The crowd's inputs are written by hand here.
        _show->set_processing(false);
    }

    void TearDown() override {
        if (_app && _arena) _app->tree().root()->remove_child(_arena);
        _app.reset();
        Court::setup(1);
    }

    static engine::Renderer& renderer() { return engine::Renderer::get(); }

    engine::Image shoot(const std::string& name, double crowd_time) {
        _show->crowd()->time = crowd_time;
        _app->run_frame(1.0 / 60.0);
        std::filesystem::create_directories("render_pictures");
        EXPECT_EQ(_picture.save_png("render_pictures/" + name + ".png"), "");
        EXPECT_TRUE(renderer().errors().empty()) << renderer().errors().front();
        return _picture;
    }

    // Pixels that differ clearly between two pictures inside a band of rows.
    static int changed(const engine::Image& a, const engine::Image& b, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < WIDTH; ++x) {
                glm::u8vec4 p = a.get_pixel(x, y), q = b.get_pixel(x, y);
                if (std::abs(int(p.x) - int(q.x)) + std::abs(int(p.y) - int(q.y)) +
                        std::abs(int(p.z) - int(q.z)) >
                    60)
                    ++n;
            }
        return n;
    }

    engine::Camera3D* _camera = nullptr;
    ArenaFx* _show = nullptr;

private:
    engine::Object _owner;
    std::unique_ptr<engine::App> _app;
    engine::Node3D* _arena = nullptr;
    engine::Image _picture;
};

TEST_F(CrowdPicture, RestCheerAndOlaMoveTheFarStand) {
    Crowd& crowd = *_show->crowd();
    engine::Image rest = shoot("crowd_rest", 1.0);
    ASSERT_EQ(rest.width(), WIDTH);
    // The far side stand lies in the upper part of the picture.
    glm::vec2 far = _camera->unproject_position(glm::vec3(0.0f, 3.0f, -13.0f), glm::vec2(WIDTH, HEIGHT));
    int band0 = std::max(0, int(far.y) - 40), band1 = std::min(HEIGHT, int(far.y) + 40);
    engine::Image again = shoot("crowd_rest_again", 1.0);
    EXPECT_EQ(changed(rest, again, 0, HEIGHT), 0) << "the same inputs draw the same crowd";

    crowd.cheer = glm::vec2(1.0f, 1.0f);
    engine::Image cheer = shoot("crowd_cheer", 1.1);
    EXPECT_GT(changed(rest, cheer, band0, band1), 200);

    crowd.cheer = glm::vec2(0.0f);
    crowd.ola_amp = 1.0f;
    crowd.ola_pos = 0.75f;  // the crest over the far stand (angle measured from +x toward +z)
    engine::Image ola = shoot("crowd_ola", 1.0);
    EXPECT_GT(changed(rest, ola, band0, band1), 100);
}

TEST_F(CrowdPicture, BannerClothShowsItsBallOnTheTeamColour) {
    auto* cloth = _show->make_child<ClothShow>();
    const glm::vec3 centre(0.0f, 4.0f, 6.0f);
    cloth->_cloth(engine::PrimitiveMeshes::make(engine::PrimitiveMeshes::quad(glm::vec2(2.4f, 4.6f))), 1,
                  ArenaFx::TEAM_COLORS[0], engine::Transform3D(glm::mat3(1.0f), centre));
    engine::Image picture = shoot("crowd_banner", 1.0);
    auto at = [&](const glm::vec3& p) {
        glm::vec2 s = _camera->unproject_position(p, glm::vec2(WIDTH, HEIGHT));
        return picture.get_pixel(int(s.x), int(s.y));
    };
    // The gold ball sits at 42% of the height from the top, the team colour below it
    // (the ink seam runs down its middle).
    glm::u8vec4 ball = at(centre + glm::vec3(0.25f, 4.6f * (0.5f - 0.42f), 0.0f));  // beside the seam
    EXPECT_GT(int(ball.x), int(ball.z) + 60);
    glm::u8vec4 cloth_colour = at(centre + glm::vec3(0.6f, -1.5f, 0.0f));
    EXPECT_GT(int(cloth_colour.z), int(cloth_colour.x) + 40);
}

}  // namespace
}  // namespace tarku
