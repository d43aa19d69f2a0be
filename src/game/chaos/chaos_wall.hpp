#pragma once

#include <string_view>

#include "engine/scene/node_3d.hpp"

namespace tarku {

// The brick wall a team's "Paredão" raises on the net: it only shows, the
// match decides what it stops. It grows up on arrival and collapses when used.
class ChaosWall : public engine::Node3D {
public:
    static constexpr std::string_view PROGRAM = "chaos_bricks";
    static constexpr float THICKNESS = 0.3f;
    static constexpr float HEIGHT = 1.7f;
    static constexpr float OFF_NET = 0.3f;
    static constexpr double GROW_TIME = 0.35;
    static constexpr double FALL_TIME = 0.25;
    static constexpr float FLAT = 0.01f;

    explicit ChaosWall(int team);

    void ready() override;

    // Shrinks to nothing and frees itself.
    void collapse();
    bool collapsing() const { return _collapsing; }

private:
    bool _collapsing = false;
};

}  // namespace tarku
