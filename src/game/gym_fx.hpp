#pragma once

#include <memory>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "src/game/arena_fx.hpp"

namespace tarku {

// The gym's show. The venue builder has built the hall, the stands and the
// seat list already; the show keeps the hall's sizes for its dressing.
class GymFx : public ArenaFx {
public:
    using ArenaFx::ArenaFx;

    // `gym`: the hall's half length, height and half width; `free_zone`: the
    // free zone beyond the end lines and the side lines; `end_stand_x`: where
    // the end stands begin.
    void setup(std::vector<SpectatorSeat> seats, std::shared_ptr<engine::Environment> env,
               const glm::vec3& gym, const glm::vec2& free_zone, float end_stand_x);

    const glm::vec3& gym_size() const { return _gym; }
    const glm::vec2& free_zone() const { return _free; }
    float end_stand_x() const { return _end_stand; }

    std::vector<IntroShot> intro_shots() const override;

protected:
    std::vector<CheerleaderSpot> _cheerleader_spots() const override;
    std::vector<glm::vec3> _corners() const override;

private:
    glm::vec3 _gym{0.0f};
    glm::vec2 _free{0.0f};
    float _end_stand = 0.0f;
};

}  // namespace tarku
