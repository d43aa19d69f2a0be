/*
 * Sets up a court with one body for a player and one for the CPU, then steers the CPU body back
 * and forth by turning its aim at two lines across the court.
 */
#include "src/game/match/body_test_scene.hpp"

#include <memory>

#include "engine/scene/camera_3d.hpp"
#include "src/game/match/court.hpp"
#include "src/game/venue/court_builder.hpp"
#include "src/player/player.hpp"

namespace tarku {

void BodyTestScene::ready() {
    // Comes first because the venue, the camera and the bodies are placed by the court size it
    // sets.
    Court::setup(TEAM_SIZE);
    // A controller stand-in: the bodies hang from this node, so the scene's own
    // step (the CPU's intent) runs before theirs, as in a match.
    engine::Camera3D* camera = CourtBuilder::build(this);
    if (camera) {
        camera->set_position(glm::vec3(-Court::half_length() - 6.0f, 7.0f, 0.0f));
        camera->look_at(glm::vec3(0.0f, 1.0f, 0.0f));
        camera->make_current();
    }
    auto human = std::make_unique<Player>("Human");
    human->team = 0;
    human->input_prefix = "p1_";
    human->show_charge = true;
    human->set_position(glm::vec3(-Court::half_length() * 0.5f, 0.0f, 0.0f));
    _human = add_child(std::move(human));

    auto cpu = std::make_unique<Player>("Cpu");
    cpu->team = 1;
    cpu->player_id = 1;
    cpu->cpu = true;
    cpu->color = engine::Color::from_rgb24(0xe8432e);
    cpu->set_position(glm::vec3(Court::half_length() * 0.5f, 0.0f, 0.0f));
    // The jog needs this first push, since physics_process changes the aim only beyond the turn
    // lines.
    cpu->cpu_aim = glm::vec2(0.0f, 0.6f);
    _cpu = add_child(std::move(cpu));
}

void BodyTestScene::physics_process(double) {
    if (!_cpu) return;
    float z = _cpu->position().z;
    // Between -3 and 3 the aim keeps its last value, so the body crosses the whole stretch before
    // turning.
    if (z > CPU_TURN_Z) _cpu->cpu_aim.y = -0.6f;
    if (z < -CPU_TURN_Z) _cpu->cpu_aim.y = 0.6f;
}

}  // namespace tarku
