#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/core/node.hpp"
#include "engine/math/color.hpp"
#include "src/game/arena_fx.hpp"

namespace tarku {

// The beach's show. Unlike the gym, the beach builds its own wooden stands
// and their seat list, and does so headless too: the crowd sits on them.
class BeachFx : public ArenaFx {
public:
    using ArenaFx::ArenaFx;

    static constexpr int STAND_ROWS = 4;
    static constexpr float STAND_ROW_DEPTH = 0.9f;
    static constexpr float STAND_ROW_RISE = 0.45f;
    static constexpr float STAND_GAP = 3.2f;    // side line to the front of a stand
    static constexpr float STAND_EXTRA = 3.0f;  // how far a stand reaches past each end line
    static constexpr float SEAT_SPACING = 0.65f;
    static constexpr float CROWD_DENSITY = 0.8f;
    static constexpr std::array<engine::Color, 2> WOOD{engine::Color(0.78f, 0.56f, 0.34f),
                                                       engine::Color(0.66f, 0.46f, 0.28f)};
    static constexpr float SHORE_GAP = 13.0f;  // side line to the mean shore line
    // The seats are the same on every machine without being sent.
    static constexpr uint64_t SEAT_SEED = 5;

    // Called once by the venue builder with the beach's environment.
    void setup(std::shared_ptr<engine::Environment> env);

    float stand_z() const { return _stand_z; }
    float stand_x() const { return _stand_x; }
    float shore() const { return _shore; }

    std::vector<IntroShot> intro_shots() const override;

protected:
    std::vector<CheerleaderSpot> _cheerleader_spots() const override;
    std::vector<glm::vec3> _corners() const override;

private:
    std::vector<SpectatorSeat> _build_stands();

    float _stand_z = 0.0f;  // z of the front of both stands
    float _stand_x = 0.0f;  // half length of a stand along x
    float _shore = 0.0f;    // z of the mean shore line; the sea lies toward -z
};

}  // namespace tarku
