#include "src/game/gym_fx.hpp"

#include <algorithm>

#include "src/game/court.hpp"

namespace tarku {

void GymFx::setup(std::vector<SpectatorSeat> seats, std::shared_ptr<engine::Environment> env,
                  const glm::vec3& gym, const glm::vec2& free_zone, float end_stand_x) {
    // The dressing's places are measured from these, so they come first.
    _gym = gym;
    _free = free_zone;
    _end_stand = end_stand_x;
    // Headless the hall stays bare; with a display the dressing is built after this.
    _setup_common(std::move(seats), std::move(env), false);
}

std::vector<ArenaFx::CheerleaderSpot> GymFx::_cheerleader_spots() const {
    // Just beyond the free zone, but never closer than 0.6 m to the end stands.
    float x = std::min(Court::half_length() + _free.x + 0.9f, _end_stand - 0.6f);
    std::vector<CheerleaderSpot> spots;
    for (int team = 0; team < 2; ++team)
        for (int i = 0; i < CHEERLEADERS; ++i)
            spots.push_back(
                {glm::vec3(Court::side_sign(team) * x, 0.0f, (float(i) - 0.5f) * 2.0f * CHEERLEADER_GAP),
                 team});
    return spots;
}

std::vector<glm::vec3> GymFx::_corners() const {
    float x = Court::half_length() + _free.x - 0.4f;
    float z = Court::half_width() + _free.y - 0.4f;
    return {{-x, 0.0f, -z}, {-x, 0.0f, z}, {x, 0.0f, -z}, {x, 0.0f, z}};
}

std::vector<IntroShot> GymFx::intro_shots() const {
    float hl = Court::half_length();
    float hw = Court::half_width();
    return {
        {2.4f,
         {-15.0f, 12.0f, -12.5f},
         glm::vec3(-5.0f, 10.5f, -15.0f),
         {0.0f, 0.5f, 0.0f},
         glm::vec3(2.0f, 0.5f, 0.0f)},
        {1.9f,
         {-hl - 2.0f, 1.6f, hw + 2.4f},
         glm::vec3(-0.3f * hl, 1.8f, hw + 2.4f),
         {-hl - 4.0f, 2.6f, 13.0f},
         glm::vec3(-0.5f * hl, 2.8f, 13.0f)},
        {1.9f,
         {hl - 1.0f, 1.4f, -2.8f},
         glm::vec3(hl + 1.5f, 1.3f, -0.6f),
         {hl + 5.0f, 1.0f, -1.6f},
         glm::vec3(hl + 5.0f, 1.1f, 0.4f)},
        {1.8f, {-4.0f, 13.0f, 0.0f}, std::nullopt, {3.0f, 0.0f, 0.0f}, std::nullopt},
    };
}

}  // namespace tarku
