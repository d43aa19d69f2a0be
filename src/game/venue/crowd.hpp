#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/rng.hpp"
#include "engine/math/color.hpp"
#include "engine/resource/aabb.hpp"
#include "engine/resource/material.hpp"
#include "engine/resource/mesh.hpp"
#include "engine/scene/multi_mesh_instance_3d.hpp"
#include "engine/scene/node_3d.hpp"
#include "src/game/venue/crowd_seat.hpp"

namespace tarku {

// Every spectator of the venue, drawn as one instance in each instanced layer
// it wears. Nothing per spectator changes on the processor after the build:
// one vertex program, fed a handful of values per frame, makes the whole
// crowd bob, follow the ball, jump, clap, wave flags and ride the ola.
class Crowd : public engine::Node3D {
public:
    static constexpr const char* NODE_NAME = "Crowd";

    static constexpr float NECK_Y = 0.66f;
    static constexpr float HEAD_R = 0.3f;
    static constexpr float HEAD_Y = 0.95f;
    static constexpr float BODY_R = 0.2f;
    static constexpr glm::vec2 SHOULDER{0.24f, 0.58f};
    static constexpr float ARM_LEN = 0.3f;
    static constexpr float OUTLINE = 0.022f;
    static constexpr float STICKS_CHANCE = 0.2f;
    static constexpr float FLAG_CHANCE = 0.08f;
    static constexpr float HAIR_CAP_CHANCE = 0.55f;
    static constexpr float AFRO_CHANCE = 0.13f;
    static constexpr float HAT_CHANCE = 0.17f;
    static constexpr std::array<engine::Color, 6> BEACH_SHIRTS{
        engine::Color(1.0f, 0.45f, 0.6f),   engine::Color(0.2f, 0.8f, 0.75f),
        engine::Color(1.0f, 0.6f, 0.15f),   engine::Color(0.98f, 0.9f, 0.3f),
        engine::Color(0.97f, 0.97f, 0.97f), engine::Color(0.55f, 0.85f, 0.35f)};
    static constexpr engine::Color STRAW{0.93f, 0.8f, 0.5f};
    static constexpr float STRAW_CHANCE = 0.6f;
    static constexpr float SUNGLASSES_CHANCE = 0.35f;
    static constexpr std::array<engine::Color, 4> PANTS{
        engine::Color(0.2f, 0.26f, 0.42f), engine::Color(0.13f, 0.13f, 0.16f),
        engine::Color(0.5f, 0.44f, 0.32f), engine::Color(0.35f, 0.36f, 0.4f)};
    static constexpr engine::Color FACE_INK{0.1f, 0.08f, 0.08f};
    static constexpr engine::Color BLUSH{1.0f, 0.62f, 0.62f};

    enum Mode { PLAIN = 0, STICKS = 1, FLAG = 2 };
    // Which rule of the vertex program moves a layer.
    enum Part { BODY = 0, HEAD = 1, ARM = 2, CLOTH = 3 };

    // Names of the four program variants; each is registered with the
    // renderer once per part, under `program_name`.
    static constexpr const char* PROGRAM_TOON = "crowd";
    static constexpr const char* PROGRAM_FLAT = "crowd_flat";
    static constexpr const char* PROGRAM_CLOTH = "crowd_cloth";
    static constexpr const char* PROGRAM_OUTLINE = "crowd_outline";

    // One piece of a merged layer mesh.
    struct Piece {
        engine::Mesh::Surface mesh;
        glm::vec3 position{0.0f};
        glm::vec3 scale{1.0f};
        std::optional<glm::mat3> rotation;
        engine::Color color{1.0f, 1.0f, 1.0f, 1.0f};
    };

    // How finely a layer's shapes are cut. NEAR is the crowd's own look; MID
    // and FAR draw the same shapes with fewer segments for stands far enough
    // away that the difference is under a pixel or so.
    enum Detail { NEAR = 0, MID = 1, FAR = 2 };
    // Distances from the camera to the nearest head of a block beyond which
    // the block is drawn at MID and at FAR detail: a head there spans under
    // about 55 and under about 28 pixels of a 720-line picture.
    static constexpr float MID_DETAIL_DISTANCE = 8.0f;
    static constexpr float FAR_DETAIL_DISTANCE = 16.0f;

    // One spectator's instance in a layer.
    struct Instance {
        int spectator = 0;
        engine::Transform3D xform;
        engine::Color color;
        glm::vec4 custom{0.0f};
    };

    // The frame inputs the vertex program reads, for the processor-side mirror.
    struct Inputs {
        float t = 0.0f;
        glm::vec2 cheer{0.0f};
        float hype = 0.0f;
        glm::vec3 ball{0.0f, 1.0f, 0.0f};
        float ola_pos = 0.0f;
        float ola_amp = 0.0f;
    };

    Crowd();

    // The registered name of a variant's program for one part.
    static std::string program_name(const char* variant, Part part);

    // Builds every layer from the seats, drawing the looks from `rng` in a fixed
    // order so that every machine shows the same crowd. Called once.
    void build(const std::vector<SpectatorSeat>& seats, const std::array<engine::Color, 2>& team_colors,
               engine::Rng& rng, bool beach = false);

    // Advances the crowd's clock, writes the frame inputs into every material
    // and picks each block's detail for the current camera.
    void process(double delta) override;

    // Draws each block at the detail its nearest head's distance from
    // `viewer` (in the crowd's own frame) asks for.
    void choose_detail(const glm::vec3& viewer);

    // Set every frame by the venue show.
    glm::vec2 cheer{0.0f};
    float hype = 0.0f;
    glm::vec3 ball{0.0f, 1.0f, 0.0f};
    float ola_pos = 0.0f;
    float ola_amp = 0.0f;
    double time = 0.0;

    // The layers in the order they were made, and every instanced node of
    // every layer (one per block that has someone wearing it), layer by layer.
    const std::vector<std::string>& layer_names() const { return _layer_names; }
    const std::vector<engine::MultiMeshInstance3D*>& layers() const { return _layers; }
    bool has_layer(const std::string& name) const { return _find(name) != nullptr; }
    // A layer's instances over all blocks, in seat order; empty for no layer.
    std::vector<Instance> layer_instances(const std::string& name) const;
    // The spectators are split into blocks of neighbouring seats, each with
    // its own node per layer and tight bounds, so a block out of view can be
    // left out as a whole.
    int block_count() const { return int(_blocks.size()); }
    const engine::Aabb& block_bounds(int block) const { return _blocks[size_t(block)].bounds; }
    Detail block_detail(int block) const { return _blocks[size_t(block)].detail; }
    const std::vector<std::shared_ptr<engine::Material>>& materials() const { return _materials; }
    // One draw per layer node and one per outline pass, every block in view.
    int draw_count() const;
    // Triangles of one frame's crowd at the blocks' current detail, every
    // instance and outline pass included.
    int64_t triangle_count() const;

    // The vertex program's motion of one model-space vertex (with its normal
    // ignored) of a spectator, in that spectator's own frame before its seat
    // transform: what the program computes, for checks on the processor.
    static glm::vec3 animate(glm::vec3 vertex, float cloth_u, int part, const glm::vec4& custom,
                             const engine::Transform3D& instance, const Inputs& in);

    static engine::Mesh::Surface _merge(const std::vector<Piece>& pieces);
    static engine::Mesh::Surface _face_mesh(Detail detail = NEAR);
    static engine::Mesh::Surface _cloth_mesh(const glm::vec3& at, const glm::vec2& size);

private:
    enum class Variant { TOON, NO_OUTLINE, FLAT, CLOTH };

    // One layer's shapes at every detail.
    using Shapes = std::array<engine::Mesh::Surface, 3>;

    struct Layer {
        std::string name;
        std::array<std::shared_ptr<engine::Mesh>, 3> meshes;
        std::vector<engine::MultiMeshInstance3D*> nodes;
        std::vector<std::vector<int>> spectators;  // per node, in instance order
    };

    struct Block {
        engine::Node3D* node = nullptr;
        engine::Aabb bounds;
        engine::Aabb heads;  // around the centres of its spectators' heads
        Detail detail = NEAR;
        std::vector<std::pair<engine::MultiMeshInstance3D*, size_t>> layers;  // node and its layer
    };

    struct Spectator {
        engine::Transform3D xform;
        glm::vec4 custom{0.0f};
        int team = 0;
        Mode mode = PLAIN;
        engine::Color shirt, skin, pants, hair, stick;
        int hair_piece = 0;  // 0 none, 1 cap, 2 afro, 3 team cap, 4 straw hat
        bool sunglasses = false;
    };

    void _make_blocks(const std::vector<SpectatorSeat>& seats);
    void _layer(const std::string& name, Shapes shapes, Part part, const std::vector<int>& ids,
                const std::vector<engine::Color>& colors, Variant variant);
    const Layer* _find(const std::string& name) const;
    std::shared_ptr<engine::Material> _material(Part part, const char* program);
    static void _register_programs();

    std::vector<Spectator> _people;
    std::vector<int> _block_of;  // per spectator
    std::vector<Block> _blocks;
    std::vector<Layer> _layer_list;
    std::vector<std::string> _layer_names;
    std::vector<engine::MultiMeshInstance3D*> _layers;
    std::vector<std::shared_ptr<engine::Material>> _materials;
};

}  // namespace tarku
