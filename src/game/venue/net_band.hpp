#pragma once

#include "engine/math/color.hpp"
#include "engine/scene/mesh_instance_3d.hpp"

namespace tarku {

// The see-through band over the net that shows how much higher the net
// stands for one team's balls: a thin box on that team's side of the net
// plane, as wide as the net, in the team's colour. It keeps the height it
// was made with.
class NetBand : public engine::MeshInstance3D {
public:
    static constexpr float THICKNESS = 0.04f;
    static constexpr float OPACITY = 0.55f;
    static constexpr float SIDE_OFFSET = 0.05f;

    NetBand(int team, float height, const engine::Color& color);

    int team() const { return _team; }
    float height() const { return _height; }

private:
    int _team = 0;
    float _height = 0.0f;
};

}  // namespace tarku
