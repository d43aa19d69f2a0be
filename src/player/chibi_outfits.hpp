/*
 * Declares static builders that hang costume parts and props on a character's scene nodes, plus
 * the per-frame step that animates them. The class has no data members besides colour constants,
 * so what moves lives in the Chibi::Fx that _outfit returns by value. The caller keeps that object
 * and hands it to update_fx on later frames. _props returns its nodes separately, as a
 * Chibi::Props.
 */
#pragma once

#include <string_view>

#include "engine/math/color.hpp"
#include "engine/scene/node_3d.hpp"
#include "src/player/chibi.hpp"

namespace tarku {

// The full-body costumes' own extras and animated effects, the celebration
// props every character carries hidden, and the per-frame effect update.
class ChibiOutfits {
public:
    // Plain node pointers, null until the caller fills them in, so a limb left unset reaches the
    // builders as null.
    struct Limbs {
        engine::Node3D* arm_l = nullptr;
        engine::Node3D* arm_r = nullptr;
        engine::Node3D* leg_l = nullptr;
        engine::Node3D* leg_r = nullptr;
        engine::Node3D* root = nullptr;  // the turned, scaled body node
    };

    // Given in floats because 0.85 * 255 is 216.75, which no whole byte expresses exactly.
    static constexpr engine::Color RED{0.85f, 0.15f, 0.15f};
    static constexpr engine::Color YEL = engine::Color::from_rgb24(0xf2bf1a);
    static constexpr engine::Color PURPLE = engine::Color::from_rgb24(0x8a5cf6);
    static constexpr engine::Color BLUE = engine::Color::from_rgb24(0x3373e6);
    static constexpr engine::Color ORANGE = engine::Color::from_rgb24(0xf2683c);

    // Adds the outfit's extras and returns its effects (empty for "nenhuma"
    // and any outfit without effects).
    static Chibi::Fx _outfit(std::string_view o, engine::Node3D* rig, engine::Node3D* head,
                             const Limbs& limbs, const Chibi::Colors& k, std::string_view top);
    // Builds the hidden celebration props; elbow_r is the right forearm node.
    static Chibi::Props _props(engine::Node3D* rig, engine::Node3D* body, engine::Node3D* elbow_r);
    // Takes fx by non-const reference, so state written in one frame is there in the next if the
    // same object is passed.
    static void update_fx(Chibi::Fx& fx, double now, bool walking, float hop);

    static void _flat_cap(engine::Node3D* head, const engine::Color& c, float dir, float aba, bool sticker);
    static void _hoodie(engine::Node3D* rig, const engine::Color& c);

private:
    // Among these builders, those that take fx can add to the effects _outfit returns; the
    // signatures of the others offer no way to hand back a moving part.
    static void _tiozao(engine::Node3D* rig, const Limbs& limbs, const Chibi::Colors& k,
                        std::string_view top);
    static void _ambulante(engine::Node3D* rig, const Limbs& limbs);
    static void _sertanejo(engine::Node3D* rig, engine::Node3D* head, const Chibi::Colors& k);
    static void _rapper(engine::Node3D* rig, engine::Node3D* head, const Limbs& limbs,
                        const Chibi::Colors& k);
    static void _streamer(engine::Node3D* rig, engine::Node3D* head, const Limbs& limbs,
                          const Chibi::Colors& k, Chibi::Fx& fx);
    static void _piloto(engine::Node3D* rig, engine::Node3D* head);
    static void _esquiador(engine::Node3D* rig, engine::Node3D* head, const Limbs& limbs,
                           const Chibi::Colors& k);
    static void _saci(engine::Node3D* head, Chibi::Fx& fx);
    static void _ninja(engine::Node3D* rig, engine::Node3D* head, const Limbs& limbs, Chibi::Fx& fx);
    static void _lutador(engine::Node3D* rig, const Limbs& limbs, Chibi::Fx& fx);
    static void _pirata(engine::Node3D* head);
    static void _astronauta(engine::Node3D* rig, engine::Node3D* head);
    static void _dino(engine::Node3D* rig, engine::Node3D* head);
    static void _futebol(engine::Node3D* rig, const Limbs& limbs, const Chibi::Colors& k);
    static void _campeao(engine::Node3D* rig, engine::Node3D* head);
    static void _heroi(engine::Node3D* rig, engine::Node3D* head);
};

}  // namespace tarku
