// Renders a line-up of built characters, every outfit once and a spread of
// seeded random looks, from the front and the back, in the gym's light and
// on the beach. The pictures stay as render_pictures/chibi_*.png for a
// human look; the checks catch missing figures and missing ink.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/renderer.hpp"
#include "engine/resource/environment.hpp"
#include "engine/scene/camera_3d.hpp"
#include "engine/scene/directional_light_3d.hpp"
#include "engine/scene/world_environment.hpp"
#include "src/game/match/court.hpp"
#include "src/player/chibi.hpp"
#include "src/player/look.hpp"

namespace tarku {
namespace {

using engine::Color;

// Draws a grid of characters through the real renderer, saves each picture and counts pixels to
// see that every cell holds an outlined figure. The fixture opens the app and hooks the overlay
// signal, which copies the framebuffer into _picture while a frame runs. For each shot, stage()
// rebuilds the world, frame() renders and saves, and check_cells() projects the cells through the
// current camera. The wide view must therefore be checked before the camera moves in for
// close-ups. Arena choice is shared through Court, so TearDown sets it back.
constexpr int WIDTH = 1600;
constexpr int HEIGHT = 900;
constexpr int COLUMNS = 8;
constexpr float SPACING = 0.9f;
constexpr float ROW_HEIGHT = 2.05f;
const Color BACKGROUND(0.55f, 0.75f, 0.95f);

// Rec. 709 weights on 0 to 255 channels. They add up to 1, so a grey of 60 gives 60, the limit
// used for ink.
float luminance(glm::u8vec4 p) {
    return 0.2126f * p.x + 0.7152f * p.y + 0.0722f * p.z;
}

std::vector<nlohmann::ordered_json> line_up() {
    std::vector<nlohmann::ordered_json> looks;
    for (const Look::Option& o : Look::options("outfit"))
        looks.push_back(Look::with(Look::defaults(), "outfit", o.id));
    // Fixed seeds keep the same random looks from run to run, which makes pictures comparable.
    for (int seed = 1; seed <= 9; ++seed) looks.push_back(Look::random(seed));
    return looks;
}

class ChibiPicture : public ::testing::Test {
protected:
    void SetUp() override {
        _app = std::make_unique<engine::App>(
            engine::AppOptions{.width = WIDTH, .height = HEIGHT, .vsync = false});
        // A skip here still runs TearDown, with _app set and _world null, hence the null checks
        // there.
        if (!_app->has_display()) GTEST_SKIP() << "no GL display on this machine";
        _app->set_clear_color(BACKGROUND.to_vec4());
        auto& renderer = engine::Renderer::get();
        renderer.attach(*_app);
        renderer.set_msaa_samples(1);
        // The capture happens inside run_frame, so _picture already holds the new image when that
        // call returns.
        renderer.overlay.connect(&_owner, [this] {
            _picture = engine::Renderer::get().capture_framebuffer(_app->drawable_size());
        });
    }

    void TearDown() override {
        if (_app && _world) _app->tree().root()->remove_child(_world);
        _app.reset();
        // Court settings outlive this fixture, and a later test in the same process would
        // otherwise start on the beach.
        Court::setup(2, Court::GYM);
    }

    // Builds the line-up in a fresh world; back turns every figure away.
    void stage(Court::Arena arena, bool back) {
        // Removing the old world first keeps figures and lights of the previous shot out of this
        // one.
        if (_world) _app->tree().root()->remove_child(_world);
        Court::setup(2, arena);
        _world = _app->tree().root()->make_child<engine::Node3D>("World");
        auto* env = _world->make_child<engine::WorldEnvironment>();
        env->set_environment(engine::Environment::create());
        bool gym = arena == Court::GYM;
        env->environment()->set_ambient_color(gym ? Color(0.75f, 0.7f, 0.62f) : Color(0.6f, 0.65f, 0.75f));
        env->environment()->set_ambient_energy(gym ? 0.7f : 0.6f);
        auto* sun = _world->make_child<engine::DirectionalLight3D>();
        sun->set_rotation(gym ? glm::vec3(-0.9f, 0.3f, 0.0f) : glm::vec3(-0.8f, 0.5f, 0.0f));
        _camera = _world->make_child<engine::Camera3D>();
        _camera->set_fov(40.0f);
        float mid_x = (COLUMNS - 1) * SPACING / 2.0f;
        // The rows stand at heights 6.15, 4.1, 2.05 and 0, and the top cells reach 8.05, so 3.69
        // aims near the middle of the grid.
        float mid_y = 1.8f * ROW_HEIGHT;
        _camera->set_position(glm::vec3(mid_x, mid_y, 13.2f));
        _camera->look_at(glm::vec3(mid_x, mid_y, 0.0f));
        _camera->make_current();
        // _cells and _glowing are parallel to the looks, so both start empty for each shot.
        _cells.clear();
        _glowing.clear();
        auto looks = line_up();
        for (size_t i = 0; i < looks.size(); ++i) {
            int col = int(i) % COLUMNS, row = int(i) / COLUMNS;
            auto* visual = _world->make_child<engine::Node3D>();
            // Rows fill from the top: index 10 is column 2, row 1, at x 1.8 and y 4.1. Four rows
            // of eight fit before y turns negative.
            glm::vec3 pos(col * SPACING, (3 - row) * ROW_HEIGHT, 0.0f);
            visual->set_position(pos);
            // The figure faces -z; the camera looks from +z.
            visual->set_rotation(glm::vec3(0.0f, back ? 0.0f : Chibi::PI, 0.0f));
            Chibi::build(visual, looks[i], i % 2 ? Color::from_rgb24(0xe8432e) : Color::from_rgb24(0x3373e6));
            _cells.push_back(pos);
            // The flag comes from the look itself, since a random look may also be a fighter.
            _glowing.push_back(looks[i]["outfit"] == "lutador");
        }
    }

    // The returned reference is to _picture, which the next frame overwrites, so use it before
    // rendering again.
    const engine::Image& frame(const std::string& name) {
        _app->run_frame(1.0 / 60.0);
        std::filesystem::create_directories("render_pictures");
        // save_png reports an error as text, and an empty string means the file was written.
        EXPECT_EQ(_picture.save_png("render_pictures/" + name + ".png"), "");
        return _picture;
    }

    // Every cell shows a figure with a dark ink rim somewhere on it.
    void check_cells(const engine::Image& img, const std::string& name) {
        // The reference is a rendered corner pixel instead of BACKGROUND, so it has been through
        // the same output steps as the figures.
        glm::vec3 bg(glm::u8vec4(img.get_pixel(2, 2)));
        for (size_t i = 0; i < _cells.size(); ++i) {
            // A cell is 0.8 wide and 1.95 high, less than the spacing of 0.9 by 2.05, so
            // neighbouring boxes do not overlap in the plane of the figures. Screen y runs down,
            // which makes the higher corner the smaller y.
            glm::vec2 top =
                _camera->unproject_position(_cells[i] + glm::vec3(-0.4f, 1.9f, 0), glm::vec2(WIDTH, HEIGHT));
            glm::vec2 bottom =
                _camera->unproject_position(_cells[i] + glm::vec3(0.4f, -0.05f, 0), glm::vec2(WIDTH, HEIGHT));
            int figure = 0, ink = 0;
            for (int y = int(top.y); y < int(bottom.y); ++y) {
                for (int x = int(top.x); x < int(bottom.x); ++x) {
                    // Projected corners can fall outside the picture, and get_pixel must only be
                    // asked for pixels within it.
                    if (x < 0 || y < 0 || x >= WIDTH || y >= HEIGHT) continue;
                    glm::u8vec4 p = img.get_pixel(x, y);
                    // Distance is taken over the three channels: a difference of 20 in each gives
                    // about 34.6 and counts, 10 in each gives 17.3 and does not.
                    if (glm::distance(glm::vec3(p), bg) > 30.0f) ++figure;
                    if (luminance(p) < 60.0f) ++ink;
                }
            }
            EXPECT_GT(figure, 1500) << name << " figure " << i;
            if (!_glowing[i]) {
                EXPECT_GT(ink, 150) << name << " figure " << i;
            }
        }
    }

    engine::Object _owner;
    std::unique_ptr<engine::App> _app;
    engine::Image _picture;
    // The scene tree owns the world and its camera. Both pointers are replaced on every stage()
    // call.
    engine::Node3D* _world = nullptr;
    engine::Camera3D* _camera = nullptr;
    std::vector<glm::vec3> _cells;
    // The fighter's additive aura brightens its ink rim.
    std::vector<bool> _glowing;
};

TEST_F(ChibiPicture, LineUpFrontAndBackInGymAndOnBeach) {
    struct Shot {
        Court::Arena arena;
        bool back;
        const char* name;
        bool close_ups;
    };
    for (Shot s :
         {Shot{Court::GYM, false, "chibi_gym_front", true}, Shot{Court::GYM, true, "chibi_gym_back", false},
          Shot{Court::BEACH, false, "chibi_beach_front", false},
          Shot{Court::BEACH, true, "chibi_beach_back", true}}) {
        stage(s.arena, s.back);
        // This comes before the close-ups because the cell boxes depend on where the camera stands
        // now.
        check_cells(frame(s.name), s.name);
        // Closer looks, one row at a time.
        for (int row = 0; s.close_ups && row < 4; ++row) {
            float mid_x = (COLUMNS - 1) * SPACING / 2.0f;
            // Aims 0.85 above the row's feet: 7.0 for the top row, 0.85 for the bottom one.
            float y = (3 - row) * ROW_HEIGHT + 0.85f;
            _camera->set_position(glm::vec3(mid_x, y + 0.3f, 6.0f));
            _camera->look_at(glm::vec3(mid_x, y, 0.0f));
            // Close-ups are only saved for viewing. Their pixels are not counted, though a failed
            // save still fails the test.
            frame(std::string(s.name) + "_row" + std::to_string(row));
        }
    }
}

}  // namespace
}  // namespace tarku
