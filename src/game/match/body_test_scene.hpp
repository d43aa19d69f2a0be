#pragma once

#include "engine/scene/node_3d.hpp"

namespace tarku {

class Player;

// A bare court to try the player body by hand before the match exists: the
// venue, one body for the first player's keys or pad, and a CPU body on the
// other side that jogs along its baseline. Opened by `tarku --body-test`.
class BodyTestScene : public engine::Node3D {
public:
    static constexpr int TEAM_SIZE = 6;
    static constexpr float CPU_TURN_Z = 3.0f;

    BodyTestScene() : engine::Node3D("BodyTest") {}

    void ready() override;
    void physics_process(double delta) override;

private:
    Player* _human = nullptr;
    Player* _cpu = nullptr;
};

}  // namespace tarku
