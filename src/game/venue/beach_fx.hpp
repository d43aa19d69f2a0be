#pragma once

#include <array>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.hpp"
#include "engine/math/color.hpp"
#include "engine/resource/material.hpp"
#include "src/game/venue/arena_fx.hpp"
#include "src/player/chibi.hpp"

namespace tarku {

// The beach's show. Unlike the gym, the beach builds its own wooden stands
// and their seat list, and does so headless too: the crowd sits on them.
// With a display it dresses the sand around them: the sea along one side,
// team flags, swaying palms, umbrellas with sunbathers, a lifeguard on his
// tower, a sandcastle, circling gulls and beach balls the crowd keeps up.
// Per frame only node transforms change; the sea runs on the graphics side.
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
    static constexpr int GULLS = 6;
    static constexpr int BEACH_BALLS = 5;
    static constexpr float BEACH_BALL_R = 0.32f;
    static constexpr float BEACH_BALL_GRAVITY = 6.0f;
    static constexpr engine::Color SAND_DARK{0.85f, 0.74f, 0.52f};
    static constexpr int PALMS = 10;
    static constexpr int UMBRELLAS = 5;
    // The seats are the same on every machine without being sent.
    static constexpr uint64_t SEAT_SEED = 5;
    // The sunbathers' and the lifeguard's looks, the same on every machine.
    static constexpr int SUNBATHER_SEED = 100;
    static constexpr int LIFEGUARD_SEED = 77;

    static constexpr const char* SEA_SHADER = "beach_sea";
    static constexpr const char* BALL_SHADER = "beach_ball";

    struct Leaf {
        engine::Node3D* pivot = nullptr;
        float base = 0.0f;
    };
    struct Palm {
        engine::Node3D* crown = nullptr;
        std::vector<Leaf> leaves;
        float phase = 0.0f;
    };
    struct Gull {
        engine::Node3D* node = nullptr;
        std::array<engine::Node3D*, 2> wings{};
        glm::vec3 center{0.0f};
        float radius = 0.0f;
        float speed = 0.0f;
        float angle = 0.0f;
        float height = 0.0f;
        float phase = 0.0f;
    };
    struct BeachBall {
        engine::Node3D* node = nullptr;
        glm::vec3 vel{0.0f};
        float side = 1.0f;  // the stand it plays over: -1 or +1
    };
    struct Person {
        Chibi::Rig rig;
        float phase = 0.0f;
    };

    // Called once by the venue builder with the beach's environment.
    void setup(std::shared_ptr<engine::Environment> env);

    float stand_z() const { return _stand_z; }
    float stand_x() const { return _stand_x; }
    float shore() const { return _shore; }

    std::vector<IntroShot> intro_shots() const override;

    // The look of sunbather `index` (0 to 4) and of the lifeguard.
    static nlohmann::ordered_json sunbather_look(int index);
    static nlohmann::ordered_json lifeguard_look();
    // Height of the spectators' heads over the stand row below a point at |z|.
    float head_height(float abs_z) const;

    // Read-outs of the dressing (empty headless).
    const std::vector<Palm>& palms() const { return _palms; }
    const std::vector<Gull>& gulls() const { return _gulls; }
    const std::vector<BeachBall>& balls() const { return _balls; }
    const std::vector<Person>& people() const { return _people; }
    engine::MeshInstance3D* sea() const { return _sea; }
    const std::vector<engine::MeshInstance3D*>& flags() const { return _flags; }

protected:
    std::vector<CheerleaderSpot> _cheerleader_spots() const override;
    std::vector<glm::vec3> _corners() const override;
    void _update_extra(float delta, float any) override;

private:
    std::vector<SpectatorSeat> _build_stands();
    void _build_sea();
    void _build_flags();
    void _build_palms();
    void _palm(const glm::vec3& at, float height, float lean_yaw, float phase);
    void _build_umbrellas();
    void _umbrella(const glm::vec3& at, const engine::Color& color, int index);
    void _build_lifeguard();
    void _build_sandcastle();
    void _build_gulls();
    void _build_beach_balls();
    void _update_palms();
    void _update_gulls(float delta);
    void _update_beach_balls(float delta);
    void _update_people(float delta, float any);
    float _draw(float from, float to);

    float _stand_z = 0.0f;  // z of the front of both stands
    float _stand_x = 0.0f;  // half length of a stand along x
    float _shore = 0.0f;    // z of the mean shore line; the sea lies toward -z

    std::vector<Palm> _palms;
    std::vector<Gull> _gulls;
    std::vector<BeachBall> _balls;
    std::vector<Person> _people;
    engine::MeshInstance3D* _sea = nullptr;
    std::vector<engine::MeshInstance3D*> _flags;
};

}  // namespace tarku
