#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/math/color.hpp"
#include "engine/resource/material.hpp"
#include "engine/resource/mesh.hpp"
#include "engine/scene/mesh_instance_3d.hpp"
#include "engine/scene/node_3d.hpp"

namespace tarku {

// Builds a chibi character from a look: a tree of parts from the mesh kit on
// four jointed limbs with elbows and knees and a jointed head, dressed with
// clothes, accessories, a costume and hidden celebration props, and merged
// into a few meshes per segment. Callers pose it through the returned rig by
// turning joint pivots. Keeps no state besides the kit's process-wide caches,
// so one look and team colour always give the same character; no GL needed.
class Chibi {
public:
    // The costume effects update_fx animates.
    struct Sway {
        engine::Node3D* n = nullptr;
        float base = 0.0f;
        float ph = 0.0f;
    };
    struct Smoke {
        engine::MeshInstance3D* m = nullptr;
        float ph = 0.0f;
    };
    struct Fx {
        std::vector<Sway> sway;
        engine::MeshInstance3D* aura = nullptr;
        std::vector<engine::MeshInstance3D*> flames;
        std::vector<Smoke> smoke;
        std::vector<engine::MeshInstance3D*> rgb;
        bool empty() const { return sway.empty() && !aura && flames.empty() && smoke.empty() && rgb.empty(); }
    };
    // Celebration props, all hidden after the build.
    struct Props {
        engine::Node3D* bat = nullptr;
        engine::MeshInstance3D* ball = nullptr;
        engine::Node3D* heart = nullptr;
        engine::Node3D* heart_big = nullptr;
        std::array<engine::MeshInstance3D*, 4> heart_small{};
        engine::Node3D* trophy = nullptr;
    };
    using Pair = std::array<engine::Node3D*, 2>;  // [left (rig +x), right]
    struct Rig {
        engine::Node3D* head = nullptr;
        Pair shoulders{};
        Pair elbows{};
        Pair hips{};
        Pair knees{};
        Pair arm_mounts{};
        Pair leg_mounts{};
        std::array<glm::vec3, 2> arm_home{};
        engine::Node3D* root = nullptr;
        engine::Node3D* body = nullptr;
        Fx fx;
        Props props;
        bool one_leg = false;
    };
    struct Joint {
        engine::Node3D* mount = nullptr;
        engine::Node3D* pivot = nullptr;
        engine::Node3D* node = nullptr;
    };
    // Colours and sizes resolved once from the look for every builder.
    struct Colors {
        engine::Color skin, hair, skin_look, top, top2, bottom, sock, stripe, shoe, knee, frame, head_item,
            accessory, hand;
        float bx = 1.0f;
        float sx = 0.25f;
    };

    static constexpr float ARM_LEN = 0.26f;
    static constexpr float HEAD_Y = 1.16f;
    static constexpr float HEAD_R = 0.32f;
    static constexpr float SPREAD = 0.15f;
    static constexpr float ELBOW_CUT = -0.13f;
    static constexpr float KNEE_CUT = -0.15f;
    static constexpr float PI = 3.14159265358979323846f;
    static constexpr float TAU = 6.28318530717958647692f;
    static constexpr engine::Color WHITE{0.96f, 0.96f, 0.96f};
    static constexpr engine::Color GOLD{0.98f, 0.78f, 0.22f};
    static constexpr engine::Color STRAW{0.93f, 0.8f, 0.5f};
    static constexpr engine::Color DARK{0.15f, 0.15f, 0.18f};
    static constexpr engine::Color INK{0.1f, 0.08f, 0.08f};
    static constexpr engine::Color MOUTH{0.35f, 0.15f, 0.15f};
    static constexpr engine::Color METAL{0.78f, 0.8f, 0.84f};
    static constexpr engine::Color ROBOT_SKIN{0.62f, 0.67f, 0.74f};

    // Adds the character under visual (without clearing it) and returns its rig.
    static Rig build(engine::Node3D* visual, const nlohmann::ordered_json& raw_look,
                     const engine::Color& team_color);

    // A rotation meant in the rig frame, stored on the pivot as (-x, y, -z).
    static void set_rot(engine::Node3D* pivot, const glm::vec3& r);
    static glm::vec3 get_rot(const engine::Node3D* pivot);

    // Scenery helpers shared with the venue.
    static engine::MeshInstance3D* part(engine::Node* parent, std::shared_ptr<engine::Mesh> mesh,
                                        const glm::vec3& pos, const engine::Color& colour,
                                        bool outline = true, bool flat = false);
    static engine::Node3D* pivot(engine::Node* parent, const glm::vec3& pos);
    static float torso_radius(float y);
    static float head_top();

    // Per-frame costume effects; a pure function of now.
    static void update_fx(Rig& rig, double now, bool walking, float hop);

    // Building operations shared by the body, the head and the outfits.
    static engine::MeshInstance3D* _pm(std::shared_ptr<engine::Mesh> mesh,
                                       std::shared_ptr<engine::Material> material, engine::Node* parent,
                                       const glm::vec3& pos, const glm::vec3& rot = glm::vec3(0.0f),
                                       const glm::vec3& scale = glm::vec3(1.0f), bool shadow = true);
    static engine::MeshInstance3D* _p(std::shared_ptr<engine::Mesh> mesh, const engine::Color& colour,
                                      engine::Node* parent, const glm::vec3& pos,
                                      const glm::vec3& rot = glm::vec3(0.0f),
                                      const glm::vec3& scale = glm::vec3(1.0f), bool flat = false);
    static engine::Node3D* _node(engine::Node* parent, const glm::vec3& pos);
    static Joint _joint(engine::Node* parent, const glm::vec3& pos);
    // Cuts a limb at y_cut: its children below the cut move onto the new joint.
    static Joint _add_joint(engine::Node3D* limb, float y_cut);
    // Turns a part with the shortest arc that carries +y onto dir (a full basis).
    static void _aim(engine::Node3D* part, const glm::vec3& dir);
    static engine::MeshInstance3D* _spike(const engine::Color& colour, engine::Node* parent,
                                          const glm::vec3& origin, const glm::vec3& d, float dist, float r,
                                          float h);
    static void _chain(engine::Node* parent, int n, float bead_r, const std::vector<engine::Color>& colours,
                       float drop_front, float bx);
    static float _torso_r_low(float y);
    static std::vector<glm::vec2> _lower_body(bool sunga);

    static Colors _colors(const nlohmann::ordered_json& look, const engine::Color& team_color);

private:
    static void _legs(const nlohmann::ordered_json& look, const Colors& c, engine::Node3D* leg);
    static void _shoes(std::string_view shoes, const Colors& c, engine::Node3D* leg);
    static void _torso(const nlohmann::ordered_json& look, const Colors& c, engine::Node3D* rig);
    static void _arm(const nlohmann::ordered_json& look, const Colors& c, engine::Node3D* arm, bool left);
    static void _hand(engine::Node3D* arm, const engine::Color& colour);
    static void _finger(engine::Node3D* hand, const glm::vec3& pos, float length, const glm::vec3& rot,
                        const engine::Color& colour);
    static void _neck(std::string_view neck, const Colors& c, engine::Node3D* rig);
    static void _chest(std::string_view chest, const Colors& c, engine::Node3D* rig);
    static void _fill_elbow(const nlohmann::ordered_json& look, const Colors& c, engine::Node3D* node,
                            bool left);
    static void _fill_knee(const nlohmann::ordered_json& look, const Colors& c, engine::Node3D* node);
};

}  // namespace tarku
