#pragma once

#include <memory>

#include "engine/math/color.hpp"
#include "engine/scene/node_3d.hpp"

namespace engine {
class Material;
class MeshInstance3D;
}  // namespace engine

namespace tarku {

// What a Chaos match hangs on every body: the ki bar over the head, the aura
// of a full bar, the dizzy stars and the magnet ring. It only shows; the
// Chaos node moves and colours it every frame from the model.
class ChaosMarkers : public engine::Node3D {
public:
    static constexpr float BAR_WIDTH = 0.72f;
    static constexpr float BAR_HEIGHT = 0.1f;
    static constexpr float FILL_WIDTH = 0.66f;
    static constexpr float FILL_HEIGHT = 0.06f;
    static constexpr float BAR_Y = 2.35f;
    static constexpr float STARS_Y = 2.0f;
    static constexpr float STAR_CIRCLE = 0.45f;
    static constexpr float STAR_RADIUS = 0.09f;
    static constexpr float STAR_HEIGHT = 0.24f;
    static constexpr float AURA_Y = 0.06f;
    static constexpr float MAGNET_Y = 1.0f;

    ChaosMarkers();

    engine::Node3D* bar() const { return _bar; }
    engine::MeshInstance3D* fill() const { return _fill; }
    engine::MeshInstance3D* aura() const { return _aura; }
    engine::Node3D* stars() const { return _stars; }
    engine::MeshInstance3D* magnet() const { return _magnet; }

    // k from 0 to 1 of a full bar; the quad grows from the bar's left end.
    void set_fill(float k, const engine::Color& color);
    float fill_width() const { return _fill_width; }

private:
    std::shared_ptr<engine::Material> _fill_material;
    engine::Node3D* _bar = nullptr;
    engine::MeshInstance3D* _fill = nullptr;
    engine::MeshInstance3D* _aura = nullptr;
    engine::Node3D* _stars = nullptr;
    engine::MeshInstance3D* _magnet = nullptr;
    float _fill_width = -1.0f;
};

}  // namespace tarku
