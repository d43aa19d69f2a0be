#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/rng.hpp"
#include "engine/math/color.hpp"
#include "engine/math/transform3d.hpp"
#include "engine/resource/environment.hpp"
#include "engine/resource/mesh.hpp"
#include "engine/resource/multi_mesh.hpp"
#include "engine/scene/mesh_instance_3d.hpp"
#include "engine/scene/node_3d.hpp"
#include "src/game/presentation/intro_shot.hpp"
#include "src/game/venue/crowd_seat.hpp"
#include "src/player/chibi.hpp"

namespace tarku {

class Crowd;

// The venue's show, the node that makes the venue react to the match: cheer
// timers per team, the rally hype, the ola, four dancing cheerleaders,
// confetti cannons and rain, golden sparks and a short tint of the ambient
// light. The match controller finds it as the child "ArenaFx" of the venue
// root and writes the public fields every frame; it only decorates and never
// changes match state. Everything runs on the frame's game delta, so the hit
// stop and the slow motion slow it with the match.
class ArenaFx : public engine::Node3D {
public:
    static constexpr const char* NODE_NAME = "ArenaFx";
    static constexpr std::array<engine::Color, 2> TEAM_COLORS{engine::Color::from_rgb24(0x3373e6),
                                                              engine::Color::from_rgb24(0xe8432e)};
    static constexpr engine::Color GOLD{1.0f, 0.82f, 0.2f};
    static constexpr float CHEER_TIME = 3.5f;
    static constexpr float CHEER_TIME_BIG = 6.0f;
    static constexpr float CHEER_FADE = 0.8f;
    static constexpr float HYPE_IDLE = 0.2f;
    static constexpr float HYPE_SPEED = 1.2f;
    static constexpr float OLA_EVERY_MIN = 35.0f;
    static constexpr float OLA_EVERY_MAX = 60.0f;
    static constexpr float OLA_EVERY_DEMO_MIN = 8.0f;
    static constexpr float OLA_EVERY_DEMO_MAX = 14.0f;
    static constexpr float OLA_LAP = 9.0f;
    static constexpr float DEMO_POINT_MIN = 7.0f;
    static constexpr float DEMO_POINT_MAX = 11.0f;
    static constexpr int CHEERLEADERS = 2;
    static constexpr float DANCE_BPS = 2.2f;
    static constexpr float CHEERLEADER_GAP = 2.6f;
    static constexpr int CONFETTI_MAX = 700;
    static constexpr float CONFETTI_W = 0.13f;
    static constexpr float CONFETTI_H = 0.08f;
    static constexpr float CONFETTI_FALL = 1.4f;
    static constexpr int CONFETTI_CANNON = 130;
    static constexpr int CONFETTI_RAIN = 260;
    static constexpr int SPARKS_MAX = 500;
    static constexpr float SPARKS_RATE = 90.0f;
    static constexpr float SPARKS_TIME = 2.4f;
    static constexpr uint64_t CROWD_SEED = 11;
    static constexpr const char* CLOTH_SHADER = "arena_cloth";

    struct CheerleaderSpot {
        glm::vec3 pos{0.0f};
        int team = 0;
    };
    struct Dancer {
        engine::Node3D* root = nullptr;
        engine::Node3D* visual = nullptr;
        Chibi::Rig rig;
        int team = 0;
        float spin = 0.0f;
    };

    // With or without a display as the running app says.
    ArenaFx();
    // With the display flag given (tests, tools).
    explicit ArenaFx(bool display);

    // The seed of the show's cosmetic draws (dancers, confetti, flashes, the
    // beach's gulls, balls and flags), read by setup. Without one every show
    // differs; tests and seeded matches give one to see the same show again.
    std::optional<uint64_t> show_seed;

    glm::vec3 ball_pos{0.0f, 1.0f, 0.0f};
    bool rally = false;
    bool spot_on = false;
    glm::vec3 spot_pos{0.0f};
    bool demo = false;

    // A point scored by `team`; `big` when it ended a set or the match.
    void point(int team, bool big);
    // Both teams celebrate for the intro's length.
    void intro(float duration);
    virtual std::vector<IntroShot> intro_shots() const { return {}; }

    void process(double delta) override;

    const std::vector<SpectatorSeat>& seats() const { return _seats; }
    const std::shared_ptr<engine::Environment>& environment() const { return _env; }
    // False when the process has no display (the dedicated room host).
    bool enabled() const { return _enabled; }
    Crowd* crowd() const { return _crowd; }

    // Read-outs of the show's state.
    float time() const { return _time; }
    float cheer_timer(int team) const { return _cheer[size_t(team)]; }
    float cheer_amount(int team) const;
    int cheer_team() const { return _cheer_team; }
    bool cheer_big() const { return _cheer_big; }
    bool both() const { return _both; }
    float hype() const { return _hype; }
    float ola_t() const { return _ola_t; }
    float ola_wait() const { return _ola_wait; }
    float demo_wait() const { return _demo_wait; }
    const std::vector<Dancer>& dancers() const { return _dancers; }
    int confetti_live() const;
    int confetti_next() const { return _c_next; }
    int sparks_live() const;
    float sparks_time() const { return _sparks_t; }
    const std::shared_ptr<engine::MultiMesh>& confetti_mesh() const { return _c_mesh; }
    const std::shared_ptr<engine::MultiMesh>& sparks_mesh() const { return _s_mesh; }
    const std::vector<engine::MeshInstance3D*>& cannons() const { return _cannons; }

protected:
    // The crowd is built in every case; returns whether the show may build
    // anything visible (false headless, and then the show stays inert).
    bool _setup_common(std::vector<SpectatorSeat> seats, std::shared_ptr<engine::Environment> env,
                       bool beach);

    // Hooks the venues fill.
    virtual std::vector<CheerleaderSpot> _cheerleader_spots() const { return {}; }
    virtual std::vector<glm::vec3> _corners() const { return {}; }
    virtual void _update_extra(float /*delta*/, float /*any*/) {}

    // A waving cloth under the show: `banner` 1 for a team banner or flag in
    // `color`, 0 for vertex-coloured bunting.
    engine::MeshInstance3D* _cloth(std::shared_ptr<engine::Mesh> mesh, int banner, const engine::Color& color,
                                   const engine::Transform3D& transform);
    static std::shared_ptr<engine::Mesh> _ball_mesh(float r);

    float _cheer_amount(int team) const;

    std::vector<SpectatorSeat> _seats;
    std::shared_ptr<engine::Environment> _env;
    engine::Color _ambient;
    bool _beach = false;
    bool _enabled = false;
    Crowd* _crowd = nullptr;
    float _time = 0.0f;
    engine::Rng _rng;
    std::array<float, 2> _cheer{0.0f, 0.0f};
    int _cheer_team = 0;
    bool _cheer_big = false;
    bool _both = false;
    float _hype = HYPE_IDLE;

private:
    struct Confetti {
        glm::vec3 pos{0.0f};
        glm::vec3 vel{0.0f};
        float life = 0.0f;
        glm::vec3 axis{0.0f, 1.0f, 0.0f};
        float spin = 0.0f;
    };
    struct Spark {
        glm::vec3 pos{0.0f};
        glm::vec3 vel{0.0f};
        float life = 0.0f;
    };

    float _draw(float from, float to);
    void _stop_ola();
    void _update_demo(float delta);
    void _update_ola(float delta, float any);
    void _build_cheerleaders();
    void _build_pompom(engine::Node3D* shoulder, const engine::Color& color);
    void _update_dancers(float delta);
    void _build_particles();
    std::shared_ptr<engine::MultiMesh> _pool_multimesh(engine::Mesh::Surface shape, int count,
                                                       bool both_faces, const char* name);
    void _confetti_cannons(int team);
    void _confetti_rain(int team);
    void _add_confetti(const glm::vec3& at, const glm::vec3& vel, int team);
    void _update_confetti(float delta);
    void _update_sparks(float delta);
    void _update_ambient(float any);

    float _ola_t = -1.0f;
    float _ola_start = 0.0f;
    float _ola_wait = 0.0f;
    float _demo_wait = 4.0f;
    std::vector<Dancer> _dancers;
    std::vector<glm::vec3> _corner_list;
    std::vector<engine::MeshInstance3D*> _cannons;
    std::vector<Confetti> _confetti;
    std::vector<Spark> _sparks;
    std::shared_ptr<engine::MultiMesh> _c_mesh;
    std::shared_ptr<engine::MultiMesh> _s_mesh;
    int _c_next = 0;
    int _c_alive = 0;
    int _s_next = 0;
    int _s_alive = 0;
    float _sparks_t = 0.0f;
    float _spark_acc = 0.0f;
};

}  // namespace tarku
