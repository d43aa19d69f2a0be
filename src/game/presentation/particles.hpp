#pragma once

#include <array>
#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "engine/core/rng.hpp"
#include "engine/math/color.hpp"
#include "engine/scene/multi_mesh_instance_3d.hpp"

namespace tarku {

// One ring of small cube particles for every burst of the match (hits,
// landings, footsteps, powers), with gravity and a floor bounce. The
// instances are in world coordinates; living particles take the first
// instances so only they are drawn. Looks only: its draws decide nothing.
class Particles : public engine::MultiMeshInstance3D {
public:
    static constexpr int MAX = 320;
    // Full size until this share of the life is left, then shrinking to nothing.
    static constexpr float SHRINK_FROM = 0.35f;
    static constexpr float FLOOR_FRICTION = 0.6f;
    static constexpr float WHITE_MIX_MAX = 0.25f;

    struct Slot {
        glm::vec3 pos{0.0f};
        glm::vec3 vel{0.0f};
        float life = 0.0f;
        float full_life = 0.0f;
        engine::Color color;
    };

    explicit Particles(std::string name = "Particles");

    // Only machines with a display show particles; disabled, `burst` does nothing.
    bool enabled() const { return _enabled; }
    void set_enabled(bool on) { _enabled = on; }

    void burst(const glm::vec3& at, int count, const engine::Color& color, float speed, float up);
    // One fixed step of game time; Game's tree calls it through physics_process.
    void step(double dt);

    // Read back by tests.
    int alive() const { return _alive; }
    bool idle() const { return _idle; }
    int next_slot() const { return _next; }
    const Slot& slot(int index) const { return _slots[size_t(index)]; }

    void physics_process(double delta) override;

private:
    void _draw();

    std::array<Slot, MAX> _slots{};
    int _next = 0;
    int _alive = 0;
    bool _idle = true;
    bool _enabled = true;
    engine::Rng _rng;
    std::shared_ptr<engine::MultiMesh> _multi;
};

}  // namespace tarku
