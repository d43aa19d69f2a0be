#include "src/game/gym_fx.hpp"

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

}  // namespace tarku
