#pragma once

#include <array>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/math/color.hpp"
#include "engine/resource/material.hpp"
#include "engine/resource/mesh.hpp"
#include "engine/resource/multi_mesh.hpp"
#include "engine/resource/texture.hpp"
#include "engine/scene/mesh_instance_3d.hpp"
#include "engine/scene/node_3d.hpp"
#include "src/game/venue/arena_fx.hpp"

namespace tarku {

// The gym's show. The venue builder has built the hall, the stands and the
// seat list already; the show dresses the hall: eight sweeping lamps under
// the roof and a follow-spot on the server, two LED boards along the sides,
// camera flashes in the stands, bunting under the roof and twelve waving team
// banners. Headless none of it exists. Everything animated on the graphics
// side (beams, boards, flashes, cloth) costs a few inputs per frame.
class GymFx : public ArenaFx {
public:
    using ArenaFx::ArenaFx;

    static constexpr float BEAM_Y = 14.6f;
    static constexpr float BEAM_LEN = 18.0f;
    static constexpr float BEAM_IDLE = 0.05f;
    static constexpr float BEAM_POINT = 0.2f;
    static constexpr float SPOT_ALPHA = 0.16f;
    static constexpr float POOL_ALPHA = 0.2f;
    static constexpr float BOARD_H = 0.8f;
    static constexpr int BOARD_ROWS = 20;
    // Three spaces on each side of every bullet, ending with a bullet and three spaces,
    // so the text runs on end to end without a visible join.
    static constexpr const char* BOARD_TEXT =
        "ZELKORA   \u2022   VAMOS, AZUL!   \u2022   VAMOS, VERMELHO!   \u2022   SAQUE VIAGEM   \u2022   "
        "PEIXINHO!   \u2022   ";
    static constexpr int BOARD_FONT_WEIGHT = 700;
    static constexpr int BOARD_FONT_SIZE = 96;
    static constexpr int BOARD_TEXT_HEIGHT = 128;
    static constexpr int BOARD_TEXT_PAD = 4;  // px left of the text (and right of it)
    static constexpr float FLASH_SHARE = 0.3f;
    static constexpr float FLASH_RATE_IDLE = 0.03f;
    static constexpr float FLASH_RATE_HYPE = 0.08f;
    static constexpr float FLASH_RATE_CHEER = 0.45f;
    static constexpr float FLASH_SIZE = 0.7f;
    static constexpr float SPOT_Y = 15.1f;
    static constexpr float SPOT_FADE = 2.0f;  // strength per second: 0.5 s in or out
    static constexpr engine::Color BEAM_WHITE{1.0f, 0.96f, 0.88f};
    static constexpr engine::Color SPOT_COLOR{1.0f, 0.95f, 0.8f};

    static constexpr const char* BEAM_SHADER = "gym_beam";
    static constexpr const char* POOL_SHADER = "gym_pool";
    static constexpr const char* LED_SHADER = "gym_led";
    static constexpr const char* FLASH_SHADER = "gym_flash";

    struct Beam {
        engine::Node3D* pivot = nullptr;
        std::shared_ptr<engine::Material> mat;
        float phase = 0.0f;
    };

    // `gym`: the hall's half length, height and half width; `free_zone`: the
    // free zone beyond the end lines and the side lines; `end_stand_x`: where
    // the end stands begin.
    void setup(std::vector<SpectatorSeat> seats, std::shared_ptr<engine::Environment> env,
               const glm::vec3& gym, const glm::vec2& free_zone, float end_stand_x);

    const glm::vec3& gym_size() const { return _gym; }
    const glm::vec2& free_zone() const { return _free; }
    float end_stand_x() const { return _end_stand; }

    std::vector<IntroShot> intro_shots() const override;

    // The places of the eight beam lamps, in lamp order.
    static std::array<glm::vec3, 8> lamp_places();
    // Where a lamp of this phase aims at show time `time`: the idle wander
    // blended toward the cheering sweep over `team`'s half by `any`.
    static glm::vec3 beam_aim(const glm::vec3& lamp, float phase, float time, int team, float any);
    // A lamp's colour: warm white toward the team colour by `any`, or gold on
    // the strobe's even quarter seconds after a big point.
    static engine::Color beam_color(float phase, float time, int team, float any, bool big);
    static float beam_alpha(float any);
    // A flash's chance per 0.4 s slot.
    static float flash_rate(float hype, float any);
    // The boards' text, rasterised once: white, its alpha the text's coverage.
    static std::shared_ptr<engine::Image> board_text_image();

    // Read-outs of the dressing (empty headless).
    const std::vector<Beam>& beams() const { return _beams; }
    engine::Node3D* spot() const { return _spot; }
    const std::shared_ptr<engine::Material>& spot_material() const { return _spot_mat; }
    engine::MeshInstance3D* pool() const { return _pool; }
    const std::shared_ptr<engine::Material>& pool_material() const { return _pool_mat; }
    float spot_alpha() const { return _spot_a; }
    const std::vector<std::shared_ptr<engine::Material>>& boards() const { return _boards; }
    const std::shared_ptr<engine::Texture>& board_texture() const { return _board_tex; }
    const std::shared_ptr<engine::Material>& flash_material() const { return _flash_mat; }
    const std::shared_ptr<engine::MultiMesh>& flash_mesh() const { return _flash_mesh; }
    const std::shared_ptr<engine::Mesh>& bunting_mesh() const { return _bunting; }
    const std::vector<engine::MeshInstance3D*>& banners() const { return _banners; }

protected:
    std::vector<CheerleaderSpot> _cheerleader_spots() const override;
    std::vector<glm::vec3> _corners() const override;
    void _update_extra(float delta, float any) override;

private:
    Beam _lamp(const glm::vec3& at, float opacity, const engine::Color& color);
    void _build_beams();
    void _build_boards();
    std::shared_ptr<engine::Texture> _board_text();
    void _build_flashes(const std::vector<SpectatorSeat>& seats);
    void _build_bunting();
    void _build_banners();
    void _update_beams(float delta, float any);
    int _lamp_team(const Beam& beam) const;

    glm::vec3 _gym{0.0f};
    glm::vec2 _free{0.0f};
    float _end_stand = 0.0f;

    std::vector<Beam> _beams;
    engine::Node3D* _spot = nullptr;
    std::shared_ptr<engine::Material> _spot_mat;
    engine::MeshInstance3D* _pool = nullptr;
    std::shared_ptr<engine::Material> _pool_mat;
    float _spot_a = 0.0f;
    std::vector<std::shared_ptr<engine::Material>> _boards;
    std::shared_ptr<engine::Texture> _board_tex;
    std::shared_ptr<engine::Material> _flash_mat;
    std::shared_ptr<engine::MultiMesh> _flash_mesh;
    std::shared_ptr<engine::Mesh> _bunting;
    std::vector<engine::MeshInstance3D*> _banners;
};

}  // namespace tarku
