#pragma once

#include <memory>

#include "engine/math/color.hpp"
#include "engine/resource/material.hpp"
#include "engine/resource/mesh.hpp"
#include "engine/scene/mesh_instance_3d.hpp"
#include "engine/scene/node_3d.hpp"

namespace tarku {

// The local player's charge bar: a camera-facing dark band with a fill that
// grows from its left edge with the held charge, yellow until full, orange
// at full. Drawn over everything, so it never hides behind the net or a head.
class ChargeBar : public engine::Node3D {
public:
    static constexpr float HEIGHT = 2.65f;
    static constexpr float BACK_WIDTH = 0.9f;
    static constexpr float BACK_HEIGHT = 0.13f;
    static constexpr float FILL_MAX_WIDTH = 0.84f;
    static constexpr float FILL_HEIGHT = 0.08f;
    static constexpr float FILL_LEFT = -0.42f;
    // Fill widths are cached in this many steps, so charging allocates nothing.
    static constexpr int FILL_STEPS = 84;
    static constexpr engine::Color BACK_COLOR{0.05f, 0.08f, 0.2f, 0.75f};
    static constexpr engine::Color FILL_COLOR{1.0f, 0.85f, 0.1f};
    static constexpr engine::Color FULL_COLOR{1.0f, 0.5f, 0.1f};
    static constexpr int BACK_PRIORITY = 10;
    static constexpr int FILL_PRIORITY = 11;

    ChargeBar();

    // Shows the charge (0..1); hidden at 0.
    void show_charge(float charge);
    float fill_width() const { return _fill_width; }
    const engine::Color& fill_color() const { return _fill_color; }

    // A camera-facing quad of that size whose centre sits `offset_x` right of
    // its node, unshaded, blended and drawn over everything.
    static std::shared_ptr<engine::Mesh> overlay_quad(float width, float height, float offset_x);
    static std::shared_ptr<engine::Material> overlay_material(const engine::Color& color, int priority);

private:
    static std::shared_ptr<engine::Mesh> _fill_mesh(int step);

    engine::MeshInstance3D* _fill = nullptr;
    float _fill_width = 0.0f;
    engine::Color _fill_color = FILL_COLOR;
    std::shared_ptr<engine::Material> _fill_material;
    std::shared_ptr<engine::Material> _full_material;
};

}  // namespace tarku
