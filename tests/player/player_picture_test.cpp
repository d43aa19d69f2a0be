// Renders a row of player bodies, one in each stance (standing, running, in
// the air, diving, benched, the set and bump ready stances, the block stance,
// the serve stance and the sad pose), posed by their own body steps. The
// picture stays as render_pictures/player_stances.png for a human look; the
// check catches a figure that is missing or posed out of its cell.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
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
#include "src/player/player.hpp"

namespace tarku {
namespace {

using engine::Color;

// Picture size, SPACING and the camera belong together. Taken as a vertical angle, 40 degrees at
// distance 7.6 shows about 5.5 units of height and, at 1500 by 420, about 19.8 of width, which is
// 11 stances at 1.8. Changing one of them alone moves figures out of the columns counted at the
// end.
constexpr int WIDTH = 1500;
constexpr int HEIGHT = 420;
constexpr float SPACING = 1.8f;
const Color BACKGROUND(0.55f, 0.75f, 0.95f);

// The name labels both the body and a failed check; set puts a placed body into the stance.
struct Stance {
    const char* name;
    std::function<void(Player&)> set;
};

// List order is the order from left to right. Another entry widens the row and narrows the cells,
// so the camera or SPACING must follow. The stun count is far above the 40 physics steps run
// before the picture is taken.
const std::vector<Stance>& stances() {
    static const std::vector<Stance> all{
        {"stand", [](Player&) {}},
        {"run", [](Player& p) { p.velocity = glm::vec3(0.0f, 0.0f, 6.0f); }},
        {"air", [](Player& p) { p.remote_on_floor = false; }},
        {"dive", [](Player& p) { p.set_remote_dive(true); }},
        {"bench", [](Player& p) { p.set_benched(true); }},
        {"ready_set", [](Player& p) { p.ready_pose = Player::Anim::SET; }},
        {"ready_bump", [](Player& p) { p.ready_pose = Player::Anim::BUMP; }},
        {"block", [](Player& p) { p.block_pose = true; }},
        {"serve", [](Player& p) { p.serve_lock = true; }},
        {"sad", [](Player& p) { p.set_mood(Player::Mood::SAD); }},
        {"stunned", [](Player& p) { p.stun_ticks = 100000; }},
    };
    return all;
}

TEST(PlayerPicture, EveryStanceShowsItsFigure) {
    auto app =
        std::make_unique<engine::App>(engine::AppOptions{.width = WIDTH, .height = HEIGHT, .vsync = false});
    // Without a display nothing can be drawn, so the test is skipped before it touches the
    // renderer.
    if (!app->has_display()) GTEST_SKIP() << "no GL display on this machine";
    Court::setup(6);
    app->set_clear_color(BACKGROUND.to_vec4());
    auto& renderer = engine::Renderer::get();
    renderer.attach(*app);
    renderer.set_msaa_samples(1);
    engine::Image picture;
    engine::Object owner;
    // The picture is taken inside a rendered frame, so it has no content until run_frame below.
    // The lambda holds references to picture, renderer and app, which must still exist whenever it
    // runs.
    renderer.overlay.connect(&owner, [&] { picture = renderer.capture_framebuffer(app->drawable_size()); });

    auto* world = app->tree().root()->make_child<engine::Node3D>("World");
    auto* env = world->make_child<engine::WorldEnvironment>();
    env->set_environment(engine::Environment::create());
    env->environment()->set_ambient_color(Color(0.75f, 0.7f, 0.62f));
    env->environment()->set_ambient_energy(0.7f);
    world->make_child<engine::DirectionalLight3D>()->set_rotation(glm::vec3(-0.9f, 0.3f, 0.0f));
    const auto& all = stances();
    float mid_x = 0.0f;
    glm::vec3 eye(mid_x, 0.9f, 7.6f);
    auto* camera = world->make_child<engine::Camera3D>();
    camera->set_fov(40.0f);
    camera->set_position(eye);
    camera->look_at(glm::vec3(mid_x, 0.9f, 0.0f));
    camera->make_current();

    std::vector<float> cells;
    for (size_t i = 0; i < all.size(); ++i) {
        auto body = std::make_unique<Player>(all[i].name);
        body->remote = true;  // stays where it is placed
        body->team = int(i % 2);
        body->color = i % 2 ? Color::from_rgb24(0xe8432e) : Color::from_rgb24(0x3373e6);
        // Centres the row on x 0, where the camera looks: with 11 bodies the first stands at -9,
        // the sixth at 0 and the last at 9.
        float x = (float(i) - (float(all.size()) - 1.0f) / 2.0f) * SPACING;
        body->set_position(glm::vec3(x, 0.0f, 0.0f));
        body->look_ball = true;
        body->look_target = glm::vec3(x, 0.0f, eye.z);
        // The tree takes over ownership and body is empty after the move, so the stance is set
        // through the returned pointer.
        Player* p = world->add_child(std::move(body));
        all[i].set(*p);
        cells.push_back(x);
    }
    // Steps the bodies without drawing, giving them time to reach their poses before the single
    // frame that is kept.
    for (int i = 0; i < 40; ++i) app->tree().physics_step();
    app->run_frame(1.0 / 60.0);
    // The path is relative to the working directory. Saving comes before the pixel counts, so the
    // picture is there to look at when a count fails.
    std::filesystem::create_directories("render_pictures");
    EXPECT_EQ(picture.save_png("render_pictures/player_stances.png"), "");

    // Each cell, a column of the picture, holds pixels far from the sky colour.
    glm::u8vec4 sky(BACKGROUND.to_vec4() * 255.0f);
    // Integer division gives 136 columns per cell; the last 4 columns of the picture belong to no
    // cell.
    int cell_w = WIDTH / int(all.size());
    for (size_t i = 0; i < all.size(); ++i) {
        int figure = 0;
        for (int y = 0; y < picture.height(); y += 2)
            for (int x = int(i) * cell_w; x < int(i + 1) * cell_w; x += 2) {
                glm::u8vec4 px = picture.get_pixel(x, y);
                // The channels widen to int before subtracting, so a negative difference is not
                // wrapped. The limit of 60 over three channels leaves room for rounding in the sky
                // colour.
                int d = std::abs(px.x - sky.x) + std::abs(px.y - sky.y) + std::abs(px.z - sky.z);
                figure += d > 60;
            }
        // Reading every second pixel both ways gives 68 * 210 = 14280 samples per cell, so a
        // figure must fill a little over 2 percent of them.
        EXPECT_GT(figure, 300) << all[i].name;
    }
    app->tree().root()->remove_child(world);
}

}  // namespace
}  // namespace tarku
