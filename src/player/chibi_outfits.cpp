/*
 * Dresses a character rig in a named outfit, builds the props it can hold, and animates the outfit
 * parts that move. _outfit picks a builder by name, and the builders hang small ChibiMesh parts on
 * the rig, head and limb nodes, so a part follows its parent. Nodes and parts that change later
 * are handed out in Fx or Props as plain pointers, usable only while those nodes exist. update_fx
 * takes that Fx with the current time and repeats some positions and scales of the builders, so
 * both sides must change together.
 */
#include "src/player/chibi_outfits.hpp"

#include <cmath>
#include <vector>

#include "src/player/chibi_head.hpp"
#include "src/player/chibi_materials.hpp"
#include "src/player/chibi_merge.hpp"
#include "src/player/chibi_mesh.hpp"
#include "src/player/chibi_print.hpp"
#include "src/player/chibi_textures.hpp"

namespace tarku {

namespace {

using engine::Color;
using M = ChibiMesh;
using glm::vec3;
constexpr float PI = Chibi::PI;
constexpr float TAU = Chibi::TAU;
const Color PURE_WHITE(1.0f, 1.0f, 1.0f);

engine::MeshInstance3D* toon(std::shared_ptr<engine::Mesh> mesh, const Color& c, engine::Node* parent,
                             const vec3& pos, const vec3& rot = vec3(0.0f), const vec3& scale = vec3(1.0f)) {
    return Chibi::_p(std::move(mesh), c, parent, pos, rot, scale);
}

// Differs from toon only in the last argument of _p, which is true here.
engine::MeshInstance3D* flat(std::shared_ptr<engine::Mesh> mesh, const Color& c, engine::Node* parent,
                             const vec3& pos, const vec3& rot = vec3(0.0f), const vec3& scale = vec3(1.0f)) {
    return Chibi::_p(std::move(mesh), c, parent, pos, rot, scale, true);
}

engine::MeshInstance3D* lens(std::shared_ptr<engine::Mesh> mesh, const Color& c, float a,
                             engine::Node* parent, const vec3& pos, const vec3& rot = vec3(0.0f),
                             const vec3& scale = vec3(1.0f)) {
    return Chibi::_pm(std::move(mesh), ChibiMaterials::_lens(c, a), parent, pos, rot, scale, false);
}

// A part an effect or a celebration moves or recolours alone.
engine::MeshInstance3D* kept(std::shared_ptr<engine::Mesh> mesh, std::shared_ptr<engine::Material> material,
                             engine::Node* parent, const vec3& pos, const vec3& rot = vec3(0.0f),
                             const vec3& scale = vec3(1.0f)) {
    auto* part = Chibi::_pm(std::move(mesh), std::move(material), parent, pos, rot, scale, false);
    // Marked before anyone else sees the part, so that it stays a separate instance which
    // update_fx or a celebration can still address.
    ChibiMerge::keep(part);
    return part;
}

// Changes the alpha and keeps the colour. It writes to the material, not to the part, so every
// part sharing that material fades with it; the part must have a material override, as the parts
// made by `kept` do.
void set_alpha(engine::MeshInstance3D* part, float alpha) {
    const auto& mat = part->material_override();
    mat->set_albedo(mat->albedo().with_alpha(alpha));
}

}  // namespace

// `dir` is 1 for a peak at the front and -1 for one at the back; `aba` is the peak's length.
void ChibiOutfits::_flat_cap(engine::Node3D* head, const Color& c, float dir, float aba, bool sticker) {
    toon(M::sphere(0.35f), c, head, vec3(0, 0.06f, -0.02f), vec3(0.0f), vec3(1, 0.78f, 1));
    // The dome is 0.35 * 0.78 = 0.273 high above its centre, so its top is at 0.06 + 0.273 = 0.333
    // and the button sits right on it.
    toon(M::sphere(0.03f), c, head, vec3(0, 0.335f, -0.02f));
    // Half the length is added to the centre so that the inner edge stays at 0.27 whatever `aba`
    // is: 0.3 reaches from 0.27 to 0.57. The sticker sits three quarters along, at 0.495, and its
    // height of 0.118 rests it on the peak's top at 0.116.
    toon(M::box(0.36f, 0.022f, aba), c, head, vec3(0, 0.105f, dir * (0.27f + aba / 2)));
    if (sticker)
        flat(M::cylinder(0.035f, 0.035f, 0.004f), Chibi::GOLD, head,
             vec3(0.07f, 0.118f, dir * (0.27f + aba * 0.75f)));
}

// Hood, front pocket and two cords, shared by _rapper and _streamer. The parts are laid over the
// torso the rig already has and do not follow k.bx.
void ChibiOutfits::_hoodie(engine::Node3D* rig, const Color& c) {
    toon(M::sphere(0.17f), c, rig, vec3(0, 0.83f, -0.13f), vec3(0.0f), vec3(1.25f, 0.7f, 0.8f));
    toon(M::box(0.24f, 0.11f, 0.02f), c, rig, vec3(0, 0.5f, 0.168f));
    for (float s : {1.0f, -1.0f})
        flat(M::cylinder(0.006f, 0.006f, 0.12f), Chibi::WHITE, rig, vec3(0.04f * s, 0.71f, 0.165f));
}

void ChibiOutfits::_tiozao(engine::Node3D* rig, const Limbs& limbs, const Chibi::Colors& k,
                           std::string_view top) {
    toon(M::sphere(0.2f), k.skin, rig, vec3(0, 0.47f, 0.07f), vec3(0.0f), vec3(1.05f, 0.95f, 1));
    // Only this top adds a shirt and sleeves here; with any other value the belly, the back panel
    // and its poles are all that is built.
    if (top == "sem") {
        std::vector<glm::vec2> profile;
        for (int i = 0; i <= 12; ++i) {
            float y = 0.64f + 0.215f * float(i) / 12.0f;
            // The shirt follows the torso's own profile 0.012 further out, so it lies over it
            // without touching. The last row is at y 0.855 but asks for the radius at 0.849, the
            // highest this code looks up; the lower bound of 0.002 keeps the profile off the axis.
            profile.emplace_back(std::max(0.002f, Chibi::torso_radius(std::min(y, 0.849f)) + 0.012f), y);
        }
        // Stretched by k.bx sideways and 0.85 in depth, the same proportions _futebol uses to lay
        // its collar on the torso; another scale would let the torso show through.
        toon(M::lathe(profile, 28), k.top, rig, vec3(0.0f), vec3(0.0f), vec3(k.bx, 1, 0.85f));
        for (engine::Node3D* arm : {limbs.arm_l, limbs.arm_r})
            toon(M::capsule(0.075f, 0.15f), k.top, arm, vec3(0, -0.025f, 0));
    }
    flat(M::sphere(0.014f), Color(0.35f, 0.18f, 0.12f), rig, vec3(0, 0.46f, 0.248f));
    const Color strips[3] = {BLUE, Chibi::WHITE, BLUE};
    // The strips are 0.12 high and 0.12 apart, so they meet edge to edge from 0.42 to 0.78. The
    // poles at x 0.17 reach in to 0.158 and so overlap the strips, which end at 0.16.
    const float ys[3] = {0.72f, 0.6f, 0.48f};
    for (int i = 0; i < 3; ++i) toon(M::box(0.32f, 0.12f, 0.012f), strips[i], rig, vec3(0, ys[i], -0.25f));
    for (float s : {1.0f, -1.0f})
        toon(M::cylinder(0.012f, 0.012f, 0.56f), Chibi::METAL, rig, vec3(0.17f * s, 0.6f, -0.255f));
}

void ChibiOutfits::_ambulante(engine::Node3D* rig, const Limbs& limbs) {
    struct Can {
        float z;
        const char* label;
    };
    // The centres are 0.22 apart, which leaves 0.02 between the two bodies of radius 0.1 and 0.012
    // between their wider lids.
    for (Can can : {Can{0.06f, "MATE"}, Can{-0.16f, "LIMÃO"}}) {
        toon(M::cylinder(0.1f, 0.1f, 0.3f), Color(0.8f, 0.82f, 0.86f), rig, vec3(0.4f, 0.46f, can.z));
        toon(M::cylinder(0.104f, 0.104f, 0.02f), Color(0.6f, 0.62f, 0.66f), rig, vec3(0.4f, 0.62f, can.z));
        toon(M::cylinder(0.015f, 0.015f, 0.05f), Chibi::DARK, rig, vec3(0.4f, 0.34f, can.z + 0.1f),
             vec3(PI / 2, 0, 0));
        // The layers must keep their order outward: can 0.1, band 0.103, lettering 0.106. The band
        // and the lettering also share the start PI/2 - 1.2, the sweep 2.4 and the height 0.07, so
        // the text stays on its band; change those in both calls.
        Chibi::_pm(M::cylinder_open(0.103f, 0.103f, 0.07f, 28, PI / 2 - 1.2f, 2.4f),
                   ChibiMaterials::toon_material(YEL, false), rig, vec3(0.4f, 0.48f, can.z));
        ChibiPrint::_print(rig, {can.label}, ChibiPrint::anton(), 70, 1.12f, 512, 96,
                           Color::from_rgb24(0x1c1a24),
                           ChibiPrint::_cylinder_place(vec3(0.4f, 0.48f, can.z), 0.106f, PI / 2 - 1.2f, 2.4f,
                                                       0.07f, 512, 96));
    }
    // One strap in front and one behind, both with the same tilt about z, so they read as a single
    // loop over one shoulder.
    for (float z : {0.17f, -0.17f})
        toon(M::box(0.035f, 0.62f, 0.012f), Chibi::DARK, rig, vec3(0.03f, 0.66f, z), vec3(0, 0, 0.75f));
    lens(M::box(0.13f, 0.22f, 0.08f), PURE_WHITE, 0.35f, limbs.arm_r, vec3(0, -0.38f, 0.03f));
    // Each ring is 0.045 lower than the one before and turned 0.7 further about y, so the stack
    // does not look like copies. The last centre is at -0.445, still above the bag's bottom at
    // -0.49.
    for (int i = 0; i < 4; ++i) {
        toon(M::torus(0.03f, 0.012f, 6, 14), Color(0.95f, 0.88f, 0.7f), limbs.arm_r,
             vec3(0, -0.31f - 0.045f * float(i), 0.03f), vec3(0, 0.7f * float(i), 0));
    }
    toon(M::sphere(0.025f), Color(0.95f, 0.95f, 0.95f), limbs.arm_r, vec3(0, -0.27f, 0.03f));
}

void ChibiOutfits::_sertanejo(engine::Node3D* rig, engine::Node3D* head, const Chibi::Colors& k) {
    const Color hat(0.6f, 0.42f, 0.25f);
    const Color leather(0.35f, 0.2f, 0.1f);
    toon(M::cylinder(0.24f, 0.27f, 0.22f), hat, head, vec3(0, 0.36f, -0.02f));
    // Radius 0.272 just clears the crown, which is 0.27 at its widest, so the band shows all
    // around.
    toon(M::cylinder(0.272f, 0.272f, 0.045f), Chibi::DARK, head, vec3(0, 0.28f, -0.02f));
    toon(M::cylinder(0.46f, 0.46f, 0.022f), hat, head, vec3(0, 0.245f, -0.02f));
    for (float s : {1.0f, -1.0f})
        toon(M::box(0.13f, 0.022f, 0.5f), hat, head, vec3(0.47f * s, 0.29f, -0.02f), vec3(0, 0, -0.6f * s));
    toon(M::cylinder(0.222f, 0.222f, 0.045f), leather, rig, vec3(0, 0.43f, 0), vec3(0.0f),
         vec3(k.bx, 1, 0.85f));
    // The belt's front is at 0.222 * 0.85 = 0.189 and the buckle's back at 0.1875, so the buckle
    // sinks in slightly and leaves no gap.
    toon(M::box(0.1f, 0.065f, 0.015f), Chibi::GOLD, rig, vec3(0, 0.43f, 0.195f));
    // The guitar has its own node, so its parts are placed upright in local coordinates and tilted
    // together by the one rotation below.
    engine::Node3D* guitar = Chibi::_node(rig, vec3(0.02f, 0.56f, -0.27f));
    guitar->set_rotation(vec3(0, 0, 0.5f));
    const Color wood(0.72f, 0.45f, 0.2f);
    toon(M::sphere(0.17f), wood, guitar, vec3(0, -0.08f, 0), vec3(0.0f), vec3(1, 1, 0.35f));
    toon(M::sphere(0.13f), wood, guitar, vec3(0, 0.12f, 0), vec3(0.0f), vec3(1, 1, 0.35f));
    // The sound hole faces away from the wearer. The body is 0.17 * 0.35 = 0.0595 deep at most, so
    // a disc at -0.06 is not swallowed by it.
    flat(M::cylinder(0.045f, 0.045f, 0.005f), Chibi::DARK, guitar, vec3(0, 0.03f, -0.06f),
         vec3(PI / 2, 0, 0));
    // The neck ends at 0.42 + 0.21 = 0.63 and the head piece begins at 0.61, so the two overlap by
    // 0.02.
    toon(M::box(0.05f, 0.42f, 0.03f), leather, guitar, vec3(0, 0.42f, 0));
    toon(M::box(0.07f, 0.1f, 0.03f), leather, guitar, vec3(0, 0.66f, 0));
    toon(M::box(0.03f, 0.62f, 0.012f), leather, rig, vec3(0, 0.64f, 0.165f), vec3(0, 0, -0.7f));
}

void ChibiOutfits::_rapper(engine::Node3D* rig, engine::Node3D* head, const Limbs& limbs,
                           const Chibi::Colors& k) {
    _flat_cap(head, Color(0.12f, 0.12f, 0.15f), 1.0f, 0.3f, true);
    _hoodie(rig, k.top);
    Chibi::_chain(rig, 46, 0.02f, {Chibi::GOLD}, 0.16f, k.bx);
    toon(M::box(0.09f, 0.09f, 0.02f), Chibi::GOLD, rig, vec3(0, 0.58f, 0.2f), vec3(0, 0, PI / 4));
    // A torus lies in the x-y plane, and the quarter turn about x lays it flat. The scale works on
    // the ring before that turn, so its y value of 0.85 becomes the depth, where the upright belts
    // put 0.85 in z.
    toon(M::torus(0.16f, 0.022f, 8, 28), Chibi::DARK, rig, vec3(0, 0.845f, 0.01f), vec3(PI / 2, 0, 0),
         vec3(k.bx, 0.85f, 1));
    for (float s : {1.0f, -1.0f})
        toon(M::cylinder(0.06f, 0.06f, 0.04f), Chibi::DARK, rig, vec3(0.17f * s, 0.82f, 0.04f),
             vec3(0, 0, PI / 2));
    for (engine::Node3D* leg : {limbs.leg_l, limbs.leg_r}) {
        // Two stacked sleeves make a wide trouser leg. The upper one narrows to 0.102, which is
        // where the lower one starts, and they overlap from -0.15 to -0.135 so that no seam opens.
        toon(M::cylinder(0.108f, 0.102f, 0.17f), k.bottom, leg, vec3(0, -0.065f, 0));
        toon(M::cylinder(0.102f, 0.098f, 0.16f), k.bottom, leg, vec3(0, -0.215f, 0));
    }
}

void ChibiOutfits::_streamer(engine::Node3D* rig, engine::Node3D* head, const Limbs& limbs,
                             const Chibi::Colors& k, Chibi::Fx& fx) {
    _hoodie(rig, k.top);
    // Half a turn from +x over the top to -x: a headband whose ends, at x 0.37 and -0.37, lie
    // inside the ear cups.
    toon(M::torus(0.37f, 0.028f, 8, 32, PI), Chibi::DARK, head, vec3(0, 0.02f, 0));
    for (float s : {1.0f, -1.0f}) {
        toon(M::cylinder(0.11f, 0.11f, 0.08f), Chibi::DARK, head, vec3(0.36f * s, 0, 0), vec3(0, 0, PI / 2));
        // Each ring has a material of its own because update_fx gives the two different hues at
        // the same moment. Their order in fx.rgb decides the hue offset.
        fx.rgb.push_back(kept(M::torus(0.1f, 0.018f, 8, 28), ChibiMaterials::_unique(Color(1, 0, 1), false),
                              head, vec3(0.405f * s, 0, 0), vec3(0, PI / 2, 0)));
    }
    // The microphone arm starts at the +x ear cup and bends round to the mouth. The curve passes
    // through its control points, so it ends exactly where the ball below is placed; move both
    // together.
    toon(M::tube(
             {{0.37f, -0.06f, 0.04f}, {0.33f, -0.13f, 0.2f}, {0.18f, -0.16f, 0.3f}, {0.08f, -0.15f, 0.32f}},
             16, 0.01f, 6),
         Chibi::DARK, head, vec3(0.0f));
    toon(M::sphere(0.025f), Chibi::DARK, head, vec3(0.08f, -0.15f, 0.32f));
    toon(M::box(0.17f, 0.045f, 0.09f), Chibi::DARK, limbs.arm_r, vec3(0, -0.36f, 0.05f));
    for (float s : {1.0f, -1.0f}) {
        toon(M::cylinder(0.012f, 0.012f, 0.02f), Color(0.3f, 0.3f, 0.35f), limbs.arm_r,
             vec3(0.04f * s, -0.335f, 0.05f));
    }
}

void ChibiOutfits::_piloto(engine::Node3D* rig, engine::Node3D* head) {
    toon(M::sphere(0.4f), YEL, head, vec3(0, 0.03f, 0));
    // The visor shares the helmet's centre and is 0.005 larger, so it floats just above the shell.
    // Its sweep is symmetric about phi PI/2, but its height is not symmetric about the equator:
    // 0.28 radians to one side and 0.17 to the other.
    lens(M::sphere_part(0.405f, 28, 10, PI / 2 - 0.9f, 1.8f, PI / 2 - 0.28f, 0.45f),
         Color::from_rgb24(0x111118), 0.88f, head, vec3(0, 0.03f, 0));
    lens(M::sphere_part(0.06f, 12, 8), PURE_WHITE, 0.7f, head, vec3(0.16f, 0.1f, 0.38f), vec3(0.0f),
         vec3(1, 0.45f, 0.2f));
    // Turned a quarter about y, the arc runs from the back over the top and ends 45 degrees above
    // the front, clear of the visor.
    toon(M::torus(0.402f, 0.022f, 8, 48, 0.75f * PI), Chibi::WHITE, head, vec3(0, 0.03f, 0),
         vec3(0, PI / 2, 0));
    flat(M::box(0.075f, 0.035f, 0.008f), Chibi::WHITE, rig, vec3(-0.08f, 0.74f, 0.157f));
    flat(M::box(0.06f, 0.03f, 0.008f), BLUE, rig, vec3(0.08f, 0.74f, 0.157f));
    flat(M::box(0.09f, 0.03f, 0.008f), YEL, rig, vec3(0, 0.56f, 0.176f));
}

void ChibiOutfits::_esquiador(engine::Node3D* rig, engine::Node3D* head, const Limbs& limbs,
                              const Chibi::Colors& k) {
    struct Ring {
        float radius, y;
    };
    // As in _rapper, the y scale of a ring laid flat becomes its depth.
    for (Ring r : {Ring{0.205f, 0.6f}, Ring{0.198f, 0.5f}, Ring{0.198f, 0.7f}}) {
        toon(M::torus(r.radius, 0.028f, 8, 32), BLUE, rig, vec3(0, r.y, 0), vec3(PI / 2, 0, 0),
             vec3(k.bx, 0.85f, 1));
    }
    // The collar is left round, without k.bx, unlike the jacket rings above.
    toon(M::torus(0.14f, 0.05f, 10, 28), BLUE, rig, vec3(0, 0.86f, 0), vec3(PI / 2, 0, 0));
    lens(M::sphere_part(0.348f, 24, 8, PI / 2 - 0.85f, 1.7f, PI / 2 - 0.22f, 0.38f), ORANGE, 0.82f, head,
         vec3(0.0f));
    toon(M::torus(0.336f, 0.018f, 6, 48), Chibi::DARK, head, vec3(0, -0.03f, -0.01f), vec3(PI / 2, 0, 0));
    for (engine::Node3D* leg : {limbs.leg_l, limbs.leg_r}) {
        // The ski is a child of the leg and so moves with each step. It reaches from z -0.42 to
        // 0.58; the tip piece is tilted upward and its near end, at about z 0.567, is buried in
        // the ski.
        toon(M::box(0.09f, 0.02f, 1.0f), ORANGE, leg, vec3(0, -0.312f, 0.08f));
        toon(M::box(0.09f, 0.02f, 0.12f), ORANGE, leg, vec3(0, -0.29f, 0.62f), vec3(-0.5f, 0, 0));
    }
    for (engine::Node3D* arm : {limbs.arm_l, limbs.arm_r}) {
        // The pole runs from -0.07 down to -0.77, which leaves 0.07 of it below the basket.
        toon(M::cylinder(0.012f, 0.012f, 0.7f), Color(0.75f, 0.78f, 0.82f), arm, vec3(0, -0.42f, 0.04f));
        toon(M::torus(0.05f, 0.008f, 6, 16), Chibi::DARK, arm, vec3(0, -0.7f, 0.04f), vec3(PI / 2, 0, 0));
    }
}

void ChibiOutfits::_saci(engine::Node3D* head, Chibi::Fx& fx) {
    const Color red = Color::from_rgb24(0xd9381e);
    const Color pipe = Color::from_rgb24(0x8b5a2b);
    toon(M::sphere(0.35f), red, head, vec3(0, 0.1f, -0.02f), vec3(0.0f), vec3(1, 0.72f, 1));
    // A top radius of 0 makes a cone, and the negative turn about x leans it backward.
    toon(M::cylinder(0.0f, 0.2f, 0.42f), red, head, vec3(0, 0.42f, -0.12f), vec3(-0.5f, 0, 0));
    toon(M::cylinder(0.03f, 0.025f, 0.06f), pipe, head, vec3(-0.075f, -0.2f, 0.375f));
    // The stem is aimed along the line from the bowl up and back toward the face. That vector is
    // about 0.091 long, close to the stem's 0.09, so its placement halfway along makes it span the
    // gap.
    Chibi::_aim(toon(M::cylinder(0.008f, 0.008f, 0.09f), pipe, head, vec3(-0.057f, -0.172f, 0.338f)),
                vec3(0.03f, 0.05f, -0.07f));
    // Phases a third apart keep one puff young while another is fading. Each puff needs its own
    // material because update_fx sets a different alpha on each. The start position is also
    // written out in update_fx, which overwrites it, so a moved pipe needs both changed.
    for (float ph : {0.0f, 1.0f / 3.0f, 2.0f / 3.0f}) {
        fx.smoke.push_back(
            {kept(M::sphere_part(0.03f, 10, 8), ChibiMaterials::_unique(PURE_WHITE.with_alpha(0.5f), true),
                  head, vec3(-0.075f, -0.15f, 0.375f)),
             ph});
    }
}

void ChibiOutfits::_ninja(engine::Node3D* rig, engine::Node3D* head, const Limbs& limbs, Chibi::Fx& fx) {
    const Color scarf = Color::from_rgb24(0xb3243b);
    const Color wrap(0.93f, 0.92f, 0.88f);
    // A full turn, but only the band from 0.6 PI to the pole at PI; the start and length must not
    // add up to more than PI.
    toon(M::sphere_part(0.335f, 28, 16, 0.0f, TAU, 0.6f * PI, 0.4f * PI), Color::from_rgb24(0x1c2b33), head,
         vec3(0, 0, 0.005f));
    toon(M::torus(0.16f, 0.05f, 10, 28), scarf, rig, vec3(0, 0.86f, 0), vec3(PI / 2, 0, 0));
    for (float s : {1.0f, -1.0f}) {
        // The tail hangs below a node of its own, so turning the node swings it from its upper end
        // instead of about its middle.
        engine::Node3D* tail = Chibi::_node(rig, vec3(0.06f * s, 0.84f, -0.17f));
        tail->set_rotation(vec3(0.6f, 0, 0));
        toon(M::capsule(0.05f, 0.55f), scarf, tail, vec3(0, -0.25f, 0), vec3(0.0f), vec3(1.4f, 1, 0.4f));
        // The base 0.6 repeats the rotation set above, since update_fx replaces the x angle rather
        // than adding to it. The phases 1.3 and -1.3 keep the tails from swinging in step.
        fx.sway.push_back({tail, 0.6f, 1.3f * s});
    }
    for (engine::Node3D* arm : {limbs.arm_l, limbs.arm_r}) {
        // Bands 0.014 high at steps of 0.03 leave gaps of 0.016, which is what makes them read as
        // separate turns of cloth.
        for (float y : {-0.14f, -0.17f, -0.2f})
            toon(M::cylinder(0.075f, 0.075f, 0.014f), wrap, arm, vec3(0, y, 0));
    }
    for (engine::Node3D* leg : {limbs.leg_l, limbs.leg_r}) {
        for (float y : {-0.16f, -0.19f, -0.22f})
            toon(M::cylinder(0.093f, 0.093f, 0.016f), wrap, leg, vec3(0, y, 0));
    }
}

void ChibiOutfits::_lutador(engine::Node3D* rig, const Limbs& limbs, Chibi::Fx& fx) {
    const Color tape = Color::from_rgb24(0xb3243b);
    for (engine::Node3D* arm : {limbs.arm_l, limbs.arm_r}) {
        toon(M::sphere(0.066f), tape, arm, vec3(0, -0.25f, 0), vec3(0.0f), vec3(0.7f, 1.1f, 1.08f));
        toon(M::cylinder(0.068f, 0.068f, 0.04f), tape, arm, vec3(0, -0.2f, 0));
    }
    toon(M::cylinder(0.222f, 0.222f, 0.05f), Chibi::DARK, rig, vec3(0, 0.42f, 0), vec3(0.0f),
         vec3(1, 1, 0.85f));
    for (float s : {1.0f, -1.0f})
        toon(M::capsule(0.022f, 0.14f), Chibi::DARK, rig, vec3(0.05f * s, 0.32f, 0.185f),
             vec3(0, 0, 0.25f * s));
    // The height factor 1.55 is repeated in update_fx, which sets the whole scale anew; changing
    // it only here would last until the first update.
    fx.aura = kept(M::sphere_part(0.55f, 24, 16),
                   ChibiMaterials::_additive(Color::from_rgb24(0xff6a3d), 0.18f, true), rig,
                   vec3(0, 0.78f, 0), vec3(0.0f), vec3(1, 1.55f, 1));
    // One material serves all eight flames, which works because update_fx changes only their scale
    // and position. Fading or tinting a single flame would need a material for each.
    auto flame = ChibiMaterials::_additive(Color::from_rgb24(0xff3d6e), 0.35f, true);
    for (int i = 0; i < 8; ++i) {
        // Eighths of a circle of radius 0.42: flame 0 stands in front at z 0.42 and flame 2 at the
        // side at x 0.42. update_fx reads x and z back from the part, so the circle is defined
        // only here.
        float a = float(i) / 8.0f * TAU;
        fx.flames.push_back(kept(M::cylinder(0.0f, 0.09f, 0.5f, 8), flame, rig,
                                 vec3(std::sin(a) * 0.42f, 0.3f, std::cos(a) * 0.42f)));
    }
}

void ChibiOutfits::_pirata(engine::Node3D* head) {
    const Color& red = RED;
    toon(M::sphere(0.35f), red, head, vec3(0, 0.08f, -0.03f), vec3(0.0f), vec3(1.02f, 0.78f, 1.02f));
    toon(M::sphere(0.06f), red, head, vec3(0, 0.06f, -0.36f));
    // The two knot ends tilt in opposite directions about z, so they spread apart as they hang
    // down from the knot.
    toon(M::capsule(0.04f, 0.2f), red, head, vec3(0.05f, -0.06f, -0.38f), vec3(0.3f, 0, 0.3f));
    toon(M::capsule(0.04f, 0.18f), red, head, vec3(-0.05f, -0.05f, -0.37f), vec3(0.3f, 0, -0.3f));
    toon(M::cylinder(0.058f, 0.058f, 0.02f), Chibi::INK, head, vec3(0.11f, -0.03f, 0.318f),
         vec3(PI / 2, 0, 0));
    flat(M::torus(0.33f, 0.008f, 6, 40), Chibi::INK, head, vec3(0, 0.02f, -0.02f),
         vec3(PI / 2 + 0.25f, 0, -0.35f));
    toon(M::torus(0.025f, 0.007f, 6, 16), Chibi::GOLD, head, vec3(-0.325f, -0.12f, 0), vec3(0, PI / 2, 0));
}

void ChibiOutfits::_astronauta(engine::Node3D* rig, engine::Node3D* head) {
    lens(M::sphere_part(0.46f, 32, 20), Color::from_rgb24(0xbfe6ff), 0.22f, head, vec3(0, 0.02f, 0.02f));
    lens(M::sphere_part(0.06f, 12, 8), PURE_WHITE, 0.75f, head, vec3(0.2f, 0.25f, 0.36f), vec3(0.0f),
         vec3(1, 0.5f, 0.2f));
    // At this height the glass, centred at y 0.02, has narrowed to a radius of about 0.33, which
    // falls inside the ring's span from 0.25 to 0.35, so the ring closes it off.
    toon(M::torus(0.3f, 0.05f, 10, 36), Chibi::WHITE, head, vec3(0, -0.3f, 0), vec3(PI / 2, 0, 0));
    toon(M::box(0.3f, 0.36f, 0.14f), Chibi::WHITE, rig, vec3(0, 0.64f, -0.24f));
    toon(M::cylinder(0.035f, 0.035f, 0.1f), Color(0.6f, 0.65f, 0.7f), rig, vec3(0.09f, 0.86f, -0.26f));
    flat(M::box(0.08f, 0.05f, 0.01f), BLUE, rig, vec3(0.08f, 0.72f, 0.166f));
}

void ChibiOutfits::_dino(engine::Node3D* rig, engine::Node3D* head) {
    const Color green(0.23f, 0.6f, 0.3f);
    toon(M::sphere(0.375f), green, head, vec3(0, 0.07f, -0.09f), vec3(0.0f), vec3(1, 0.92f, 1));
    for (vec3 d : {vec3(0, 1, 0.45f), vec3(0, 1, 0), vec3(0, 0.8f, -0.6f), vec3(0, 0.3f, -1)}) {
        // The listed directions are not of unit length, (0, 1, 0.45) being about 1.1, and the
        // placement below multiplies by a distance, so they are normalized first.
        d = glm::normalize(d);
        // The centre is 0.382 from the hood's centre and half the spike is 0.065, so the base lies
        // at 0.317. That is below the hood's surface even at its flattened top, 0.375 * 0.92 =
        // 0.345.
        Chibi::_aim(toon(M::cylinder(0.0f, 0.05f, 0.13f), YEL, head,
                         vec3(0, 0.07f, -0.09f) + d * (0.33f + 0.13f * 0.4f)),
                    d);
    }
    for (float y : {0.78f, 0.68f, 0.58f, 0.48f}) {
        // The torso's depth at this height plus 0.02 puts the spike on the back, so the row
        // follows the body's outline; the turn about x points it backward.
        toon(M::cylinder(0.0f, 0.045f, 0.12f), YEL, rig,
             vec3(0, y, -(Chibi::torso_radius(y) * 0.85f + 0.02f)), vec3(-PI / 2, 0, 0));
    }
    for (int i = 0; i < 6; ++i) {
        float fi = float(i);
        // The tail goes down and back while its balls shrink: radius 0.11 at the first, 0.035 at
        // the sixth. A seventh would have 0.02, and a ninth would fall below zero.
        toon(M::sphere(0.11f - 0.015f * fi), green, rig, vec3(0, 0.36f - 0.045f * fi, -0.25f - 0.1f * fi));
    }
}

void ChibiOutfits::_futebol(engine::Node3D* rig, const Limbs& limbs, const Chibi::Colors& k) {
    std::vector<vec3> collar;
    float r = Chibi::torso_radius(0.82f) + 0.008f;
    // The 24 points leave out the repeated first one, since the tube is built as closed and joins
    // the ends itself.
    for (int i = 0; i < 24; ++i) {
        float a = float(i) / 24.0f * TAU;
        collar.emplace_back(std::sin(a) * r * k.bx, 0.82f, std::cos(a) * r * 0.85f + 0.004f);
    }
    toon(M::tube(collar, 48, 0.014f, 6, true), k.top2, rig, vec3(0.0f));
    for (float s : {1.0f, -1.0f}) {
        std::vector<vec3> trim;
        // Each trim runs from the collar at x 0.06 or -0.06, y 0.815, to the middle at x 0, y
        // 0.73, so the two meet in a V.
        for (int i = 0; i <= 6; ++i) {
            float u = float(i) / 6.0f;
            float x = 0.06f * s * (1 - u);
            float y = 0.815f - 0.085f * u;
            float tr = Chibi::torso_radius(y);
            // Solves the torso's cross-section, an ellipse of half-widths tr * k.bx and tr * 0.85,
            // for the depth at x, then adds 0.006 to lie on top of the shirt. At the V's tip x is
            // 0 and z is simply tr * 0.85 + 0.006. The max guards the root against a negative
            // value where x is beyond the ellipse.
            float z = std::sqrt(std::max(0.0f, tr * tr - (x / k.bx) * (x / k.bx))) * 0.85f + 0.006f;
            trim.emplace_back(x, y, z);
        }
        toon(M::tube(trim, 16, 0.012f, 6), k.top2, rig, vec3(0.0f));
    }
    toon(M::cylinder(0.079f, 0.079f, 0.035f), YEL, limbs.arm_l, vec3(0, -0.07f, 0));
    // The ball hangs from limbs.root, unlike the other parts, which belong to the rig or a limb.
    Chibi::_pm(ChibiTextures::_ball_mesh(), ChibiTextures::_ball_material(), limbs.root,
               vec3(0.3f, 0.11f, 0.24f), vec3(0.4f, 0.6f, 0));
}

void ChibiOutfits::_campeao(engine::Node3D* rig, engine::Node3D* head) {
    toon(M::box(0.44f, 0.6f, 0.02f), RED, rig, vec3(0, 0.5f, -0.215f), vec3(0.12f, 0, 0));
    // The cape's lower edge follows from its tilt: y is 0.5 - 0.3 * cos(0.12) = 0.20 and z is
    // -0.215 - 0.3 * sin(0.12) = -0.251. The hem sits there with the same tilt, and is slightly
    // wider and thicker so that it shows on both faces.
    toon(M::box(0.45f, 0.035f, 0.024f), Chibi::GOLD, rig, vec3(0, 0.215f, -0.25f), vec3(0.12f, 0, 0));
    for (float s : {1.0f, -1.0f}) {
        toon(M::sphere(0.032f), Chibi::GOLD, rig, vec3(0.13f * s, 0.81f, -0.1f));
        toon(M::box(0.035f, 0.17f, 0.012f), RED, rig, vec3(0.05f * s, 0.74f, 0.175f),
             vec3(-0.25f, 0, 0.32f * s));
    }
    toon(M::cylinder(0.068f, 0.068f, 0.02f), Chibi::GOLD, rig, vec3(0, 0.62f, 0.19f), vec3(PI / 2, 0, 0));
    // Placed at the front face of the medal, 0.19 + 0.01 = 0.2; further back the disc would hide
    // it.
    toon(M::extrude_shape(M::star(0.035f), 0.008f), Color(1, 0.9f, 0.45f), rig, vec3(0, 0.62f, 0.2f));
    ChibiHead::_laurel(head, false);
}

void ChibiOutfits::_heroi(engine::Node3D* rig, engine::Node3D* head) {
    toon(M::box(0.46f, 0.62f, 0.02f), PURPLE, rig, vec3(0, 0.5f, -0.21f), vec3(0.12f, 0, 0));
    for (float s : {1.0f, -1.0f}) toon(M::sphere(0.03f), YEL, rig, vec3(0.13f * s, 0.81f, -0.1f));
    // The sphere is squeezed into a mask 0.54 wide, 0.15 high and 0.05 deep.
    toon(M::sphere(0.1f), Color(0.25f, 0.1f, 0.4f), head, vec3(0, -0.02f, 0.285f), vec3(0.0f),
         vec3(2.7f, 0.75f, 0.25f));
    toon(M::extrude_shape(M::star(0.065f), 0.015f), YEL, rig, vec3(0, 0.68f, 0.158f));
    toon(M::cylinder(0.222f, 0.222f, 0.045f), YEL, rig, vec3(0, 0.43f, 0), vec3(0.0f), vec3(1, 1, 0.85f));
}

// Names must match exactly. An unknown or empty name adds nothing and returns an Fx without
// entries, which update_fx passes over. Parts are only ever added, so calling this twice on one
// rig stacks two outfits.
Chibi::Fx ChibiOutfits::_outfit(std::string_view o, engine::Node3D* rig, engine::Node3D* head,
                                const Limbs& limbs, const Chibi::Colors& k, std::string_view top) {
    Chibi::Fx fx;
    if (o == "tiozao") {
        _tiozao(rig, limbs, k, top);
    } else if (o == "ambulante") {
        _ambulante(rig, limbs);
    } else if (o == "sertanejo") {
        _sertanejo(rig, head, k);
    } else if (o == "funkeiro") {
        // The -1 turns the peak to the back.
        _flat_cap(head, Color(0.85f, 0.15f, 0.2f), -1.0f, 0.22f, false);
        Chibi::_chain(rig, 40, 0.017f, {Chibi::GOLD}, 0.08f, k.bx);
        Chibi::_chain(rig, 46, 0.019f, {Chibi::GOLD}, 0.15f, k.bx);
        toon(M::cylinder(0.06f, 0.06f, 0.02f), Chibi::GOLD, rig, vec3(0, 0.6f, 0.195f), vec3(PI / 2, 0, 0));
    } else if (o == "rapper") {
        _rapper(rig, head, limbs, k);
    } else if (o == "streamer") {
        _streamer(rig, head, limbs, k, fx);
    } else if (o == "piloto") {
        _piloto(rig, head);
    } else if (o == "esquiador") {
        _esquiador(rig, head, limbs, k);
    } else if (o == "saci") {
        _saci(head, fx);
    } else if (o == "ninja") {
        _ninja(rig, head, limbs, fx);
    } else if (o == "lutador") {
        _lutador(rig, limbs, fx);
    } else if (o == "surfista") {
        toon(M::capsule(0.15f, 1.25f), Chibi::WHITE, rig, vec3(0, 0.72f, -0.29f), vec3(0, 0, 0.35f),
             vec3(1, 1, 0.16f));
        // The stripe shares the board's tilt, so it stays on the centre line. The board's back is
        // at -0.29 - 0.15 * 0.16 = -0.314 and the stripe reaches -0.316, just enough to show.
        flat(M::box(0.06f, 1.0f, 0.012f), ORANGE, rig, vec3(0, 0.72f, -0.31f), vec3(0, 0, 0.35f));
    } else if (o == "salvavidas") {
        toon(M::capsule(0.075f, 0.55f), RED, rig, vec3(0, 0.52f, -0.24f), vec3(0, 0, PI / 2));
        toon(M::box(0.03f, 0.4f, 0.02f), RED, rig, vec3(0.1f, 0.66f, -0.2f), vec3(0.1f, 0, -0.55f));
    } else if (o == "pirata") {
        _pirata(head);
    } else if (o == "astronauta") {
        _astronauta(rig, head);
    } else if (o == "robo") {
        toon(M::box(0.18f, 0.14f, 0.02f), Chibi::DARK, rig, vec3(0, 0.62f, 0.175f));
        // The panel's front is at 0.185 and the lamps are centred at 0.188, so a little more than
        // half of each stands out.
        flat(M::sphere(0.018f), Color(0.9f, 0.2f, 0.2f), rig, vec3(-0.045f, 0.64f, 0.188f));
        flat(M::sphere(0.018f), Color(0.3f, 0.9f, 0.4f), rig, vec3(0, 0.64f, 0.188f));
        flat(M::sphere(0.018f), Color(0.95f, 0.8f, 0.2f), rig, vec3(0.045f, 0.64f, 0.188f));
    } else if (o == "dino") {
        _dino(rig, head);
    } else if (o == "futebol") {
        _futebol(rig, limbs, k);
    } else if (o == "terno") {
        for (engine::Node3D* arm : {limbs.arm_l, limbs.arm_r})
            toon(M::cylinder(0.068f, 0.068f, 0.025f), Chibi::WHITE, arm, vec3(0, -0.215f, 0));
    } else if (o == "campeao") {
        _campeao(rig, head);
    } else if (o == "juiz") {
        // The two cards are shifted against each other and tilted opposite ways, so that neither
        // covers the other completely.
        toon(M::box(0.006f, 0.09f, 0.065f), YEL, limbs.arm_r, vec3(-0.03f, -0.35f, 0.03f), vec3(0, 0, 0.12f));
        toon(M::box(0.006f, 0.09f, 0.065f), Color(0.86f, 0.15f, 0.2f), limbs.arm_r,
             vec3(-0.038f, -0.355f, 0.012f), vec3(0, 0, -0.1f));
        toon(M::cylinder(0.035f, 0.035f, 0.01f), Chibi::GOLD, rig, vec3(0.09f, 0.73f, 0.165f),
             vec3(PI / 2, 0, 0));
    } else if (o == "heroi") {
        _heroi(rig, head);
    }
    return fx;
}

// Builds all the props at once and leaves them hidden, for a celebration to show. Trophy and bat
// hang from the right elbow, the ball from the body and the hearts from the rig.
Chibi::Props ChibiOutfits::_props(engine::Node3D* rig, engine::Node3D* body, engine::Node3D* elbow_r) {
    Chibi::Props props;
    props.trophy = Chibi::_node(elbow_r, vec3(0, -0.21f, 0));
    props.trophy->set_name("Trophy");
    // The cup is modelled standing up, while the arm hangs along -y. Half a turn makes the cup's
    // top point away from the elbow, so it stands upright when the arm is raised.
    props.trophy->set_rotation(vec3(0, 0, PI));
    engine::Node3D* t = props.trophy;
    toon(M::box(0.16f, 0.05f, 0.16f), Chibi::DARK, t, vec3(0, -0.2f, 0));
    toon(M::cylinder(0.05f, 0.08f, 0.04f), Chibi::GOLD, t, vec3(0, -0.155f, 0));
    toon(M::cylinder(0.025f, 0.035f, 0.1f), Chibi::GOLD, t, vec3(0, -0.085f, 0));
    // The last two points share y 0.17 and step inward from 0.13 to 0.12, which gives the bowl a
    // flat rim. The darker disc below, at y 0.162, closes the opening just under that rim.
    toon(M::lathe({{0.001f, -0.04f},
                   {0.05f, -0.03f},
                   {0.09f, 0.02f},
                   {0.12f, 0.1f},
                   {0.13f, 0.17f},
                   {0.12f, 0.17f}},
                  28),
         Chibi::GOLD, t, vec3(0.0f));
    toon(M::cylinder(0.118f, 0.118f, 0.006f), Chibi::GOLD.darkened(0.35f), t, vec3(0, 0.162f, 0));
    for (float s : {1.0f, -1.0f})
        toon(M::torus(0.05f, 0.014f, 6, 18), Chibi::GOLD, t, vec3(0.13f * s, 0.08f, 0));
    toon(M::extrude_shape(M::star(0.035f), 0.01f), Chibi::WHITE, t, vec3(0, 0.07f, 0.11f));

    props.bat = Chibi::_node(elbow_r, vec3(0, -0.12f, 0));
    props.bat->set_name("Bat");
    // Half the length is 0.375, so the thin end lies at the node's origin and the bat turns about
    // its grip.
    toon(M::cylinder(0.02f, 0.045f, 0.75f, 14), Color(0.72f, 0.5f, 0.28f), props.bat, vec3(0, -0.375f, 0));

    props.ball = kept(M::sphere_part(0.06f, 14, 10),
                      ChibiMaterials::toon_material(Color(0.97f, 0.97f, 0.95f)), body, vec3(0.0f));
    props.ball->set_cast_shadow(true);

    props.heart = Chibi::_node(rig, vec3(0, 0.76f, 0.46f));
    props.heart->set_name("Heart");
    // A node inside the heart's node lets the big heart be scaled or moved without touching the
    // small ones beside it.
    props.heart_big = Chibi::_node(props.heart, vec3(0.0f));
    toon(M::extrude_shape(M::heart(0.122f), 0.07f), Color(0.93f, 0.2f, 0.35f), props.heart_big,
         vec3(0, 0.006f, -0.035f));
    // Taken by reference because the loop fills the slots. Each small heart has its own material,
    // so each can fade at its own pace.
    for (auto& small : props.heart_small) {
        small = kept(M::flat_shape(M::heart(0.035f)),
                     ChibiMaterials::_unique(Color::from_rgb24(0xff4f8b), true), props.heart, vec3(0.0f));
    }
    for (engine::Node3D* prop :
         {props.trophy, props.bat, static_cast<engine::Node3D*>(props.ball), props.heart}) {
        prop->hide();
    }
    return props;
}

// Everything is computed from `now` instead of being added up, so the motion does not drift and
// skipped frames do no harm. The flames' x and z are the only values read back.
void ChibiOutfits::update_fx(Chibi::Fx& fx, double now, bool walking, float hop) {
    for (const Chibi::Sway& s : fx.sway) {
        // Around a base of 0.6 this swings between 0.48 and 0.72 while standing and between 0.98
        // and 1.22 while walking, with `hop` added on top.
        s.n->set_rotation_x(s.base + float(std::sin(now * 4.0 + s.ph)) * 0.12f + (walking ? 0.5f : 0.0f) +
                            hop);
    }
    if (fx.aura) {
        // The pulse stays within 4 percent of full size, while the alpha below moves between 0.13
        // and 0.2.
        float p = 1.0f + float(std::sin(now * 6.0)) * 0.04f;
        fx.aura->set_scale(vec3(p, 1.55f * p, p));
        set_alpha(fx.aura, 0.13f + 0.07f * float(std::abs(std::sin(now * 9.0))));
    }
    for (size_t i = 0; i < fx.rgb.size(); ++i) {
        // The sum is taken in double and wrapped before it is narrowed to float, so a large `now`
        // keeps its fraction. At now = 3 the second ring gets 0.75 + 0.33 = 1.08, wrapped to 0.08.
        float hue = float(std::fmod(now * 0.25 + double(i) * 0.33, 1.0));
        fx.rgb[i]->material_override()->set_albedo(Color::from_hsv(hue, 0.9f, 1.0f));
    }
    for (const Chibi::Smoke& s : fx.smoke) {
        float u = float(std::fmod(now * 0.45 + double(s.ph), 1.0));
        // fmod keeps the sign of its input, so a negative time is shifted back into the range from
        // 0 to 1.
        if (u < 0.0f) u += 1.0f;
        s.m->set_position(
            vec3(-0.075f + std::sin(u * 6.0f + s.ph * 9.0f) * 0.02f, -0.15f + u * 0.4f, 0.375f + u * 0.05f));
        s.m->set_scale(vec3(0.6f + 1.6f * u));
        // The puff is fully faded at u = 1, which hides its jump back to the pipe when the cycle
        // restarts.
        set_alpha(s.m, 0.55f * (1.0f - u));
    }
    for (size_t i = 0; i < fx.flames.size(); ++i) {
        // The height factor runs from 0.7 to 1.2, and the step of 1.7 per flame keeps neighbours
        // out of step.
        float sy = 0.7f + 0.5f * float(std::abs(std::sin(now * 8.0 + double(i) * 1.7)));
        engine::MeshInstance3D* f = fx.flames[i];
        f->set_scale(vec3(1.0f, sy, 1.0f));
        // The centre rises as the flame grows, because scaling alone would push the base down as
        // far as the tip goes up. With the cone's half height of 0.25, the base moves only from
        // 0.215 to 0.19 while the tip goes from 0.565 to 0.79.
        f->set_position(vec3(f->position().x, 0.25f + sy * 0.2f, f->position().z));
    }
}

}  // namespace tarku
