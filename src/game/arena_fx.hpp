#pragma once

#include <array>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/math/color.hpp"
#include "engine/resource/environment.hpp"
#include "engine/scene/node_3d.hpp"
#include "src/game/spectator_seat.hpp"

namespace tarku {

// The venue's show, the node that makes the venue react to the match. The
// match controller finds it as the child "ArenaFx" of the venue root and
// writes the public fields every frame; it only decorates and never changes
// match state.
//
// For now it keeps what the venue hands it (seats and environment), which is
// all a headless venue needs; the crowd, the cheers and the effects come in
// with the full show.
class ArenaFx : public engine::Node3D {
public:
    static constexpr const char* NODE_NAME = "ArenaFx";
    static constexpr std::array<engine::Color, 2> TEAM_COLORS{engine::Color::from_rgb24(0x3373e6),
                                                              engine::Color::from_rgb24(0xe8432e)};

    ArenaFx();

    glm::vec3 ball_pos{0.0f, 1.0f, 0.0f};
    bool rally = false;
    bool spot_on = false;
    glm::vec3 spot_pos{0.0f};
    bool demo = false;

    const std::vector<SpectatorSeat>& seats() const { return _seats; }
    const std::shared_ptr<engine::Environment>& environment() const { return _env; }
    // False when the process has no display (the dedicated room host).
    bool enabled() const { return _enabled; }

protected:
    // Keeps the seats and the environment; returns whether the show may build
    // anything visible (false headless).
    bool _setup_common(std::vector<SpectatorSeat> seats, std::shared_ptr<engine::Environment> env,
                       bool beach);

    std::vector<SpectatorSeat> _seats;
    std::shared_ptr<engine::Environment> _env;
    engine::Color _ambient;
    bool _beach = false;
    bool _enabled = false;
};

}  // namespace tarku
