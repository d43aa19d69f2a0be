#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/rng.hpp"
#include "engine/math/color.hpp"
#include "engine/resource/multi_mesh.hpp"
#include "engine/scene/node_3d.hpp"

namespace tarku {

// The little sparks round a marked player: small spheres born in a box,
// drifting up (or settling) and fading out, reborn as they die. "pes" keeps
// them at the feet and leaves them behind as the player runs; "sobe" lets
// them rise round the body and carries them along. Runs on real time.
class CardSparks : public engine::Node3D {
public:
    static constexpr float RADIUS = 0.045f;

    struct Style {
        int count;
        float life;
        bool world_space;
        glm::vec3 half_box;
        float height;
        float spread_degrees;
        float gravity;  // m/s², positive up
        float speed_min;
        float speed_max;
    };
    static constexpr Style FEET{26, 0.8f, true, {0.28f, 0.04f, 0.28f}, 0.1f, 40.0f, -0.6f, 0.2f, 0.6f};
    static constexpr Style RISING{18, 1.1f, false, {0.35f, 0.6f, 0.35f}, 0.9f, 15.0f, 1.2f, 0.4f, 0.9f};

    CardSparks(const std::string& style, const engine::Color& color);

    const Style& style() const { return _style; }
    int count() const { return int(_sparks.size()); }
    // Positions in world space, for tests.
    std::vector<glm::vec3> positions() const;
    // The drawn size of each spark, as a factor on RADIUS, for tests.
    std::vector<float> drawn_scales() const;

    void step(float delta);
    void process(double delta) override;

private:
    struct Spark {
        glm::vec3 position;  // world space when the style leaves sparks behind, else local
        glm::vec3 velocity;
        float age;
        float scale;
    };

    void _spawn(Spark& spark, float age);
    glm::vec3 _origin() const;
    void _upload();

    Style _style;
    engine::Rng _rng;
    std::vector<Spark> _sparks;
    std::shared_ptr<engine::MultiMesh> _multimesh;
};

}  // namespace tarku
