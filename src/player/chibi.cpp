#include "src/player/chibi.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "src/game/match/feel.hpp"
#include "src/player/chibi_coarse.hpp"
#include "src/player/chibi_head.hpp"
#include "src/player/chibi_materials.hpp"
#include "src/player/chibi_merge.hpp"
#include "src/player/chibi_mesh.hpp"
#include "src/player/chibi_outfits.hpp"
#include "src/player/chibi_print.hpp"
#include "src/player/chibi_textures.hpp"
#include "src/player/chibi_torso.hpp"
#include "src/player/look.hpp"

namespace tarku {

namespace {

using engine::Color;
using M = ChibiMesh;
using glm::vec3;

// A missing key or a value that is not a string reads as empty text instead of throwing, so the
// comparisons with ids further down simply fall through to their default branch.
std::string text_of(const nlohmann::ordered_json& look, const char* key) {
    const auto it = look.find(key);
    return it != look.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Only JSON integers count: a missing key, a string or a fraction such as 2.5 gives 0, which is
// also a valid palette index and means no shirt number.
int number_of(const nlohmann::ordered_json& look, const char* key) {
    const auto it = look.find(key);
    return it != look.end() && it->is_number_integer() ? it->get<int>() : 0;
}

// Palette entries are always in range after sanitize; the clamp only keeps a
// hand-made record from reading past the table.
template <size_t N>
Color from_palette(const std::array<uint32_t, N>& palette, int index) {
    return Color::from_rgb24(palette[size_t(std::clamp(index, 0, int(N) - 1))]);
}

bool is_one_of(std::string_view value, std::initializer_list<std::string_view> ids) {
    return std::find(ids.begin(), ids.end(), value) != ids.end();
}

}  // namespace

Chibi::Colors Chibi::_colors(const nlohmann::ordered_json& look, const Color& team_color) {
    Colors c;
    std::string outfit = text_of(look, "outfit");
    c.skin_look = from_palette(Look::SKINS, number_of(look, "skin"));
    c.skin = outfit == "robo" ? ROBOT_SKIN : c.skin_look;
    c.hair = from_palette(Look::HAIR_COLORS, number_of(look, "hairColor"));
    c.top = Look::cloth(number_of(look, "topColor"), team_color);
    c.top2 = Look::cloth(number_of(look, "topColor2"), team_color);
    c.bottom = Look::shorts_color(number_of(look, "bottomColor"), team_color);
    c.sock = Look::cloth(number_of(look, "sockColor"), team_color);
    c.stripe = number_of(look, "sockColor") == Look::PHRASE_SHIRT ? c.top : WHITE;
    c.shoe = Look::cloth(number_of(look, "shoeColor"), team_color);
    c.knee = Look::cloth(number_of(look, "kneeColor"), team_color);
    c.frame = from_palette(Look::FRAMES, number_of(look, "frameColor"));
    c.head_item = Look::cloth(number_of(look, "headColor"), team_color);
    c.accessory = Look::cloth(number_of(look, "accColor"), team_color);
    c.hand = outfit == "piloto"      ? Color::from_rgb24(0x1c1a24)
             : outfit == "esquiador" ? Color::from_rgb24(0xf2683c)
                                     : c.skin;
    bool fem = text_of(look, "body") == "fem";
    c.bx = fem ? 0.9f : 1.0f;
    c.sx = 0.25f * (fem ? 0.93f : 1.0f);
    return c;
}

// --- building operations ------------------------------------------------------

engine::MeshInstance3D* Chibi::_pm(std::shared_ptr<engine::Mesh> mesh,
                                   std::shared_ptr<engine::Material> material, engine::Node* parent,
                                   const vec3& pos, const vec3& rot, const vec3& scale, bool shadow) {
    auto* inst = parent->make_child<engine::MeshInstance3D>();
    inst->set_mesh(std::move(mesh));
    inst->set_material_override(std::move(material));
    inst->set_position(pos);
    if (rot != vec3(0.0f)) inst->set_rotation(rot);
    if (scale != vec3(1.0f)) inst->set_scale(scale);
    inst->set_cast_shadow(shadow);
    return inst;
}

// A flat part gets neither outline nor shadow. It suits thin details lying on another part, such
// as shoe stripes or a watch face.
engine::MeshInstance3D* Chibi::_p(std::shared_ptr<engine::Mesh> mesh, const Color& colour,
                                  engine::Node* parent, const vec3& pos, const vec3& rot, const vec3& scale,
                                  bool flat) {
    return _pm(std::move(mesh), ChibiMaterials::toon_material(colour, !flat, flat), parent, pos, rot, scale,
               !flat);
}

// Here the outline can be switched off on its own, but flat still overrides it. The shadow depends
// on flat alone, so a part without an outline still casts one.
engine::MeshInstance3D* Chibi::part(engine::Node* parent, std::shared_ptr<engine::Mesh> mesh, const vec3& pos,
                                    const Color& colour, bool outline, bool flat) {
    return _pm(std::move(mesh), ChibiMaterials::toon_material(colour, outline && !flat, flat), parent, pos,
               vec3(0.0f), vec3(1.0f), !flat);
}

engine::Node3D* Chibi::_node(engine::Node* parent, const vec3& pos) {
    auto* node = parent->make_child<engine::Node3D>();
    node->set_position(pos);
    return node;
}

engine::Node3D* Chibi::pivot(engine::Node* parent, const vec3& pos) {
    return _node(parent, pos);
}

// The mount and the limb node are each turned half about y, so at rest the turns cancel and parts
// added to the node keep the parent's axes. The pivot between them sees x and z reversed, which is
// why its angles must go through set_rot and get_rot. Parts belong on the node; rotating it
// directly would upset the cancelling turn.
Chibi::Joint Chibi::_joint(engine::Node* parent, const vec3& pos) {
    Joint j;
    j.mount = _node(parent, pos);
    j.mount->set_name("Mount");
    j.mount->set_rotation(vec3(0.0f, PI, 0.0f));
    j.pivot = _node(j.mount, vec3(0.0f));
    j.pivot->set_name("Pivot");
    j.node = _node(j.pivot, vec3(0.0f));
    j.node->set_name("Limb");
    j.node->set_rotation(vec3(0.0f, PI, 0.0f));
    return j;
}

// Splits a finished limb at height y_cut: direct children centred below the cut move under a new
// joint there, and the rest stay on the upper half. A part moves whole, judged by its own position
// and not its extent. With a cut at -0.13, a hand at -0.25 ends up at -0.12 below the new joint,
// so it stays where it was in the limb.
Chibi::Joint Chibi::_add_joint(engine::Node3D* limb, float y_cut) {
    Joint j = _joint(limb, vec3(0.0f, y_cut, 0.0f));
    // The parts are collected first because remove_child changes the list being walked.
    std::vector<engine::Node3D*> moving;
    for (const auto& child : limb->children()) {
        auto* spatial = dynamic_cast<engine::Node3D*>(child.get());
        if (!spatial || spatial == j.mount) continue;
        if (spatial->position().y <= y_cut - 0.005f) moving.push_back(spatial);
    }
    for (engine::Node3D* spatial : moving) {
        // remove_child hands over ownership, so the node has to be kept in this pointer until the
        // new parent takes it; dropping it would destroy the part and its children. Rotation needs
        // no change, since the joint's two half turns cancel at rest.
        std::unique_ptr<engine::Node> owned = limb->remove_child(spatial);
        spatial->set_position(spatial->position() - vec3(0.0f, y_cut, 0.0f));
        j.node->add_child(std::move(owned));
    }
    return j;
}

// Turns a part so that its local y axis points along dir, which must not be zero because it is
// normalized. For dir (1, 0, 0), c is 0 and v is (0, 0, -1), and the resulting basis carries (0,
// 1, 0) to (1, 0, 0).
void Chibi::_aim(engine::Node3D* part, const vec3& dir) {
    vec3 from(0.0f, 1.0f, 0.0f);
    vec3 to = glm::normalize(dir);
    float c = glm::dot(from, to);
    glm::mat3 basis(1.0f);
    // With dir pointing straight down, c is -1 and the formula below would divide by zero. The
    // cross product vanishes there too and names no axis, so a fixed one is used.
    if (c < -0.999999f) {
        basis = glm::mat3(vec3(1, 0, 0), vec3(0, -1, 0), vec3(0, 0, -1));  // half turn about x
    } else {
        // Rodrigues' formula for the turn about from x to.
        vec3 v = glm::cross(from, to);
        glm::mat3 k(vec3(0, v.z, -v.y), vec3(-v.z, 0, v.x), vec3(v.y, -v.x, 0));
        basis = glm::mat3(1.0f) + k + k * k * (1.0f / (1.0f + c));
    }
    // set_basis replaces the whole basis, scale included, so the current scale is multiplied back
    // in. Being on the right, it acts along the part's own axes before the turn.
    glm::mat3 scale(1.0f);
    for (int i = 0; i < 3; ++i) scale[i][i] = part->scale()[i];
    part->set_basis(basis * scale);
}

// The cone's centre sits 0.4 h beyond dist, so its base starts 0.1 h short of it and sinks into
// the surface. With dist 0.3 and h 0.2 the centre is at 0.38, the base at 0.28 and the tip at
// 0.48.
engine::MeshInstance3D* Chibi::_spike(const Color& colour, engine::Node* parent, const vec3& origin,
                                      const vec3& d, float dist, float r, float h) {
    vec3 dir = glm::normalize(d);
    auto* spike = _p(M::cylinder(0.0f, r, h), colour, parent, origin + dir * (dist + 0.4f * h));
    _aim(spike, dir);
    return spike;
}

// Lays n beads around the torso, starting at the front (+z). Only the front half dips, because the
// cosine is clamped at zero: with a drop of 0.07 the front bead hangs at 0.73 while the back ones
// stay at 0.8. The radius follows the torso at that height and lets a bead sink in by a fifth of
// its own radius. Colours repeat in turn, so the list must not be empty.
void Chibi::_chain(engine::Node* parent, int n, float bead_r, const std::vector<Color>& colours,
                   float drop_front, float bx) {
    for (int i = 0; i < n; ++i) {
        float a = TAU * float(i) / float(n);
        float y = 0.8f - drop_front * std::max(0.0f, std::cos(a));
        float radius = torso_radius(y) + 0.8f * bead_r;
        _p(M::sphere(bead_r), colours[size_t(i) % colours.size()], parent,
           vec3(std::sin(a) * radius * bx, y, std::cos(a) * radius * 0.85f + 0.005f), vec3(0.0f), vec3(1.0f),
           bead_r < 0.02f);
    }
}

float Chibi::torso_radius(float y) {
    return ChibiTorso::torso_radius(y);
}
float Chibi::_torso_r_low(float y) {
    return ChibiTorso::_torso_r_low(y);
}
// Includes the K_V scale that build puts on the body node, so the result is in the units of the
// visual node and not in those of the part offsets used here.
float Chibi::head_top() {
    return (HEAD_Y + HEAD_R) * Feel::K_V;
}

// Takes angles in the rig's own axes and stores them for the pivot, whose x and z are reversed by
// the mount. An input of (0.5, 0.2, 0) is stored as (-0.5, 0.2, 0). Setting a pivot's rotation
// directly would bend the limb the opposite way about x and z.
void Chibi::set_rot(engine::Node3D* pivot, const vec3& r) {
    pivot->set_rotation(vec3(-r.x, r.y, -r.z));
}

// Undoes the sign change of set_rot, so a value read here can be changed and written back without
// flipping.
glm::vec3 Chibi::get_rot(const engine::Node3D* pivot) {
    const vec3& r = pivot->rotation();
    return vec3(-r.x, r.y, -r.z);
}

// The points are radius and height pairs listed from the waist down, then reversed so the lathe
// gets them with rising height, like the torso profiles. The last radius, 0.001, all but closes
// the bottom. The sunga cut starts lower, at 0.47 instead of 0.535.
std::vector<glm::vec2> Chibi::_lower_body(bool sunga) {
    std::vector<glm::vec2> waist_first =
        sunga ? std::vector<glm::vec2>{{0.17f, 0.47f}, {0.188f, 0.44f}, {0.196f, 0.39f}, {0.192f, 0.34f},
                                       {0.175f, 0.3f}, {0.12f, 0.268f}, {0.001f, 0.258f}}
              : std::vector<glm::vec2>{{0.186f, 0.535f}, {0.2f, 0.49f},    {0.207f, 0.42f}, {0.21f, 0.35f},
                                       {0.206f, 0.285f}, {0.185f, 0.245f}, {0.12f, 0.226f}, {0.001f, 0.22f}};
    std::reverse(waist_first.begin(), waist_first.end());
    return waist_first;
}

// --- body -------------------------------------------------------------------

void Chibi::_shoes(std::string_view shoes, const Colors& c, engine::Node3D* leg) {
    if (shoes == "chuteira") {
        _p(M::box(0.12f, 0.065f, 0.19f), c.shoe, leg, vec3(0, -0.278f, 0.02f));
        _p(M::sphere(0.06f), c.shoe, leg, vec3(0, -0.29f, 0.1f), vec3(0.0f), vec3(1, 0.5f, 1.2f));
        _p(M::box(0.124f, 0.016f, 0.25f), DARK, leg, vec3(0, -0.313f, 0.05f));
        for (float x : {-0.035f, 0.035f}) {
            for (float z : {-0.05f, 0.03f, 0.11f}) {
                _p(M::cylinder(0.012f, 0.012f, 0.022f), DARK, leg, vec3(x, -0.33f, z));
            }
        }
        for (float s : {1.0f, -1.0f}) {
            _p(M::box(0.004f, 0.022f, 0.1f), WHITE, leg, vec3(0.061f * s, -0.27f, 0.03f), vec3(0.35f, 0, 0),
               vec3(1.0f), true);
        }
    } else if (shoes == "social") {
        _p(M::box(0.12f, 0.07f, 0.19f), c.shoe, leg, vec3(0, -0.275f, 0.02f));
        _p(M::sphere(0.062f), c.shoe, leg, vec3(0, -0.285f, 0.1f), vec3(0.0f), vec3(1, 0.55f, 1.25f));
        _p(M::box(0.125f, 0.018f, 0.25f), DARK, leg, vec3(0, -0.312f, 0.05f));
    } else if (shoes == "tenis" || shoes == "cano") {
        // The high version is taller but keeps nearly the same underside: the box bottoms lie at
        // -0.315 and -0.31. The flat white strip is centred 0.002 above the box top in both cases,
        // at -0.173 over -0.175 and at -0.228 over -0.23, so box and strip heights must change
        // together.
        bool high = shoes == "cano";
        _p(M::box(0.13f, high ? 0.14f : 0.08f, 0.21f), c.shoe, leg, vec3(0, high ? -0.245f : -0.27f, 0.03f));
        _p(M::box(0.136f, 0.03f, 0.216f), WHITE, leg, vec3(0, -0.305f, 0.03f));
        _p(M::box(0.06f, 0.012f, 0.07f), WHITE, leg, vec3(0, high ? -0.173f : -0.228f, 0.075f), vec3(0.0f),
           vec3(1.0f), true);
    } else {
        // Any id not matched above ends here with a bare foot, and chinelo adds a sole and two
        // straps to it.
        _p(M::sphere(0.07f), c.skin, leg, vec3(0, -0.285f, 0.045f), vec3(0.0f), vec3(1, 0.55f, 1.5f));
        if (shoes == "chinelo") {
            _p(M::box(0.12f, 0.025f, 0.22f), c.shoe, leg, vec3(0, -0.315f, 0.04f));
            for (float s : {1.0f, -1.0f}) {
                _p(M::box(0.014f, 0.02f, 0.085f), c.shoe, leg, vec3(0.028f * s, -0.283f, 0.085f),
                   vec3(0, 0.55f * s, 0));
            }
        }
    }
}

// Layers are kept apart by radius: skin 0.07, socks about 0.076, stripe 0.079, knee pad 0.083 and
// trousers up to 0.09. A new garment needs a radius between its neighbours or the surfaces will
// cut through each other. Long pieces come in an upper and a lower part because _add_joint moves
// whole parts, and a single one could not bend at the knee.
void Chibi::_legs(const nlohmann::ordered_json& look, const Colors& c, engine::Node3D* leg) {
    _p(M::capsule(0.07f, 0.18f), c.skin, leg, vec3(0, -0.07f, 0));
    _p(M::capsule(0.068f, 0.19f), c.skin, leg, vec3(0, -0.225f, 0));
    std::string socks = text_of(look, "socks");
    if (socks == "curta") {
        _p(M::cylinder(0.076f, 0.076f, 0.06f), c.sock, leg, vec3(0, -0.215f, 0));
    } else if (socks == "alta") {
        _p(M::cylinder(0.076f, 0.076f, 0.08f), c.sock, leg, vec3(0, -0.115f, 0));
        _p(M::cylinder(0.075f, 0.075f, 0.1f), c.sock, leg, vec3(0, -0.2f, 0));
        _p(M::cylinder(0.079f, 0.079f, 0.025f), c.stripe, leg, vec3(0, -0.09f, 0));
    } else if (socks == "meiao") {
        _p(M::cylinder(0.077f, 0.077f, 0.1f), c.sock, leg, vec3(0, -0.095f, 0));
        _p(M::cylinder(0.076f, 0.076f, 0.15f), c.sock, leg, vec3(0, -0.215f, 0));
        _p(M::cylinder(0.079f, 0.079f, 0.025f), c.stripe, leg, vec3(0, -0.07f, 0));
    }
    if (text_of(look, "knee") == "com")
        _p(M::cylinder(0.083f, 0.083f, 0.075f), c.knee, leg, vec3(0, -0.125f, 0));
    _shoes(text_of(look, "shoes"), c, leg);
    std::string bottom = text_of(look, "bottom");
    if (bottom == "bermuda") {
        _p(M::cylinder(0.092f, 0.087f, 0.15f), c.bottom, leg, vec3(0, -0.05f, 0));
    } else if (bottom == "calca") {
        _p(M::cylinder(0.09f, 0.087f, 0.17f), c.bottom, leg, vec3(0, -0.065f, 0));
        _p(M::cylinder(0.087f, 0.083f, 0.16f), c.bottom, leg, vec3(0, -0.215f, 0));
    }
}

// A bare torso takes the first branch and returns early, so pattern, phrase and number appear only
// on a shirt. The depth factor of 0.85 is shared with the lower body and the chains, which keeps
// their surfaces in line.
void Chibi::_torso(const nlohmann::ordered_json& look, const Colors& c, engine::Node3D* rig) {
    std::string top = text_of(look, "top");
    std::string outfit = text_of(look, "outfit");
    std::string pattern = text_of(look, "pattern");
    vec3 torso_scale(c.bx, 1.0f, 0.85f);
    if (top == "sem") {
        _p(M::capsule(0.2f, 0.5f), c.skin, rig, vec3(0, 0.6f, 0), vec3(0.0f), torso_scale);
        bool plain_chest = is_one_of(outfit, {"robo", "tiozao", "dino", "astronauta"});
        bool fem = text_of(look, "body") == "fem";
        if (!plain_chest && !fem) {
            std::vector<glm::vec2> profile;
            // Samples 15 heights from 0.45 to 0.78 and stays 0.002 outside the skin, so the
            // painted layer does not fight with it for depth. The lathe covers an arc from -1.15
            // to 1.15 and not the full circle.
            for (int i = 0; i < 15; ++i) {
                float y = 0.45f + 0.33f * float(i) / 14.0f;
                profile.emplace_back(_torso_r_low(y) + 0.002f, y);
            }
            auto mat = ChibiMaterials::_tex_material(ChibiTextures::_abs_texture(c.skin), true, false, true);
            _pm(M::lathe(profile, 32, -1.15f, 2.3f), mat, rig, vec3(0.0f), vec3(0.0f), torso_scale, false);
        } else if (!plain_chest) {
            std::vector<glm::vec2> profile;
            // Nine heights from 0.6 to 0.76, set 0.012 outside the torso, form the band; the
            // straps below follow the narrower body through c.bx.
            for (int i = 0; i < 9; ++i) {
                float y = 0.6f + 0.16f * float(i) / 8.0f;
                profile.emplace_back(torso_radius(y) + 0.012f, y);
            }
            _p(M::lathe(profile, 28), c.top, rig, vec3(0.0f), vec3(0.0f), torso_scale);
            for (float s : {1.0f, -1.0f}) {
                float x1 = 0.085f * s * c.bx;
                float x2 = 0.1f * s * c.bx;
                _p(M::tube(
                       {{x1, 0.755f, 0.13f}, {x2, 0.835f, 0.06f}, {x2, 0.85f, -0.04f}, {x1, 0.755f, -0.13f}},
                       16, 0.016f, 6),
                   c.top, rig, vec3(0.0f));
            }
            _p(M::cylinder(0.215f, 0.215f, 0.02f), c.top2, rig, vec3(0, 0.607f, 0), vec3(0.0f), torso_scale);
        }
        return;
    }
    std::optional<Color> regata_skin;
    if (top == "regata") regata_skin = c.skin;
    auto shirt =
        ChibiTextures::_shirt_material(ChibiTextures::painted_pattern(pattern), c.top, c.top2, regata_skin);
    _pm(M::capsule(0.2f, 0.5f), shirt, rig, vec3(0, 0.6f, 0), vec3(0.0f), torso_scale);
    std::vector<std::string> lines = ChibiPrint::phrase_lines(pattern);
    if (!lines.empty()) {
        // Three lines at 178 would need 534 of the 420 available, while at 128 they need 384. The
        // 1024 and 420 given to both calls have to agree.
        float px = lines.size() > 2 ? 128.0f : 178.0f;
        ChibiPrint::_print(rig, lines, ChibiPrint::anton(), px, 1.04f, 1024, 420, Color::from_rgb24(0x111111),
                           ChibiPrint::_torso_place(c.bx, 0.515f, 0.74f, -1.15f, 2.3f, 1024, 420));
    }
    // Zero means no number. The negative z puts the print on the back, opposite the phrase and the
    // neck items.
    int number = number_of(look, "number");
    if (number != 0) ChibiPrint::_number(rig, number, vec3(0, 0.625f, -0.178f));
}

void Chibi::_finger(engine::Node3D* hand, const vec3& pos, float length, const vec3& rot,
                    const Color& colour) {
    _pm(M::capsule(0.017f, length), ChibiMaterials::toon_material(colour, true, false, true), hand, pos, rot);
}

// The hand is one child of the arm, so the elbow cut moves it with all its fingers.
void Chibi::_hand(engine::Node3D* arm, const Color& colour) {
    engine::Node3D* hand = _node(arm, vec3(0, -0.25f, 0));
    hand->set_name("Hand");
    _p(M::sphere(0.062f), colour, hand, vec3(0.0f), vec3(0.0f), vec3(0.62f, 1.05f, 1.0f));
    struct Finger {
        float z, length;
    };
    for (Finger f : {Finger{-0.033f, 0.062f}, {-0.011f, 0.076f}, {0.011f, 0.073f}, {0.033f, 0.064f}}) {
        // Subtracting half the length makes the four fingers start at the same height, -0.05, and
        // differ only at the tips: a length of 0.076 is centred at -0.088 and reaches -0.126.
        _finger(hand, vec3(0, -0.05f - f.length / 2.0f, f.z), f.length, vec3(0.0f), colour);
    }
    _finger(hand, vec3(0, -0.03f, 0.062f), 0.06f, vec3(-0.75f, 0, 0), colour);
}

// The left flag decides the one-sided items: a single sleeve and the watch go on the left arm, the
// bracelets on the right. Skin and long sleeves are built in two pieces so the elbow can separate
// them. On the upper arm the shirt is wider than the arm sleeve (0.07 or 0.073 against 0.069) and
// covers it.
void Chibi::_arm(const nlohmann::ordered_json& look, const Colors& c, engine::Node3D* arm, bool left) {
    _p(M::capsule(0.06f, 0.15f), c.skin, arm, vec3(0, -0.06f, 0));
    _p(M::capsule(0.058f, 0.15f), c.skin, arm, vec3(0, -0.19f, 0));
    _hand(arm, c.hand);
    std::string top = text_of(look, "top");
    if (top == "camiseta") {
        _p(M::capsule(0.073f, 0.17f), c.top, arm, vec3(0, -0.035f, 0));
    } else if (top == "longa") {
        _p(M::capsule(0.07f, 0.16f), c.top, arm, vec3(0, -0.05f, 0));
        _p(M::capsule(0.068f, 0.15f), c.top, arm, vec3(0, -0.19f, 0));
    }
    std::string sleeve = text_of(look, "armSleeve");
    if (sleeve == "dois" || (sleeve == "um" && left)) {
        _p(M::capsule(0.069f, 0.18f), c.accessory, arm, vec3(0, -0.055f, 0));
        _p(M::capsule(0.068f, 0.19f), c.accessory, arm, vec3(0, -0.175f, 0));
    }
    std::string wrist = text_of(look, "wrist");
    if (wrist == "munhequeira") _p(M::cylinder(0.074f, 0.074f, 0.06f), c.accessory, arm, vec3(0, -0.2f, 0));
    if (wrist == "relogio" && left) {
        _p(M::cylinder(0.068f, 0.068f, 0.035f), DARK, arm, vec3(0, -0.2f, 0));
        _p(M::cylinder(0.036f, 0.036f, 0.02f), c.accessory, arm, vec3(0.066f, -0.2f, 0), vec3(0, 0, PI / 2));
        _p(M::cylinder(0.026f, 0.026f, 0.006f), WHITE, arm, vec3(0.078f, -0.2f, 0), vec3(0, 0, PI / 2),
           vec3(1.0f), true);
    }
    if (wrist == "pulseiras" && !left) {
        const Color colours[3] = {c.accessory, Color::from_rgb24(0xf2bf1a), Color::from_rgb24(0xe05aa0)};
        const float ys[3] = {-0.17f, -0.19f, -0.21f};
        for (int i = 0; i < 3; ++i)
            _p(M::cylinder(0.071f, 0.071f, 0.016f), colours[i], arm, vec3(0, ys[i], 0));
    }
}

// Pendants are placed by hand to meet the lowest bead of their chain. For cordao the chain drops
// to 0.8 - 0.1 = 0.7 and the disc, centred at 0.66 with radius 0.045, reaches 0.705. A change to
// the drop therefore needs a matching change to the pendant.
void Chibi::_neck(std::string_view neck, const Colors& c, engine::Node3D* rig) {
    if (neck == "havaiano") {
        _chain(rig, 16, 0.042f,
               {Color::from_rgb24(0xe05aa0), Color::from_rgb24(0xf2bf1a), Color::from_rgb24(0xf2683c), WHITE,
                Color::from_rgb24(0x8a5cf6)},
               0.07f, c.bx);
    } else if (neck == "apito") {
        _chain(rig, 44, 0.011f, {DARK}, 0.12f, c.bx);
        _p(M::cylinder(0.026f, 0.026f, 0.07f), METAL, rig, vec3(0, 0.66f, 0.2f), vec3(0, 0, PI / 2));
        _p(M::box(0.03f, 0.03f, 0.04f), METAL, rig, vec3(0.03f, 0.66f, 0.215f));
    } else if (neck == "cordao") {
        _chain(rig, 44, 0.014f, {GOLD}, 0.1f, c.bx);
        _p(M::cylinder(0.045f, 0.045f, 0.016f), GOLD, rig, vec3(0, 0.66f, 0.19f), vec3(PI / 2, 0, 0));
    } else if (neck == "medalha") {
        for (float s : {1.0f, -1.0f}) {
            _p(M::box(0.035f, 0.17f, 0.012f), c.accessory, rig, vec3(0.05f * s, 0.74f, 0.175f),
               vec3(-0.25f, 0, 0.32f * s));
        }
        _p(M::cylinder(0.068f, 0.068f, 0.02f), GOLD, rig, vec3(0, 0.62f, 0.19f), vec3(PI / 2, 0, 0));
        _p(M::cylinder(0.04f, 0.04f, 0.005f), Color(1.0f, 0.9f, 0.45f), rig, vec3(0, 0.62f, 0.202f),
           vec3(PI / 2, 0, 0), vec3(1.0f), true);
    } else if (neck == "toalha") {
        float r = torso_radius(0.8f) + 0.035f;
        // Scale acts before the quarter turn about x, so the 0.85 on y ends up as depth and
        // flattens the ring to match the torso.
        _p(M::torus(r, 0.042f, 10, 36), WHITE, rig, vec3(0, 0.81f, 0), vec3(PI / 2, 0, 0),
           vec3(c.bx, 0.85f, 1.0f));
        for (float s : {1.0f, -1.0f}) {
            vec3 rot(-0.12f, 0, 0.14f * s);
            _p(M::box(0.085f, 0.24f, 0.03f), WHITE, rig, vec3(0.085f * s, 0.7f, 0.175f), rot);
            _p(M::box(0.088f, 0.025f, 0.033f), c.accessory, rig, vec3(0.078f * s, 0.63f, 0.184f), rot);
            _p(M::box(0.088f, 0.012f, 0.033f), c.accessory, rig, vec3(0.076f * s, 0.605f, 0.187f), rot);
        }
    }
}

void Chibi::_chest(std::string_view chest, const Colors& c, engine::Node3D* rig) {
    if (chest == "microfone") {
        _p(M::tube({{0.03f, 0.66f, 0.172f},
                    {0.045f, 0.7f, 0.235f},
                    {0.035f, 0.76f, 0.272f},
                    {0.02f, 0.8f, 0.275f}},
                   20, 0.011f, 8),
           DARK, rig, vec3(0.0f));
        _p(M::box(0.045f, 0.03f, 0.02f), DARK, rig, vec3(0.03f, 0.66f, 0.168f));
        _p(M::cylinder(0.018f, 0.024f, 0.07f), DARK, rig, vec3(0.02f, 0.835f, 0.273f));
        _p(M::sphere(0.029f), METAL, rig, vec3(0.02f, 0.875f, 0.273f));
    } else if (chest == "cracha") {
        _p(M::box(0.075f, 0.095f, 0.006f), WHITE, rig, vec3(-0.09f, 0.6f, 0.176f), vec3(0, -0.45f, 0));
        _p(M::box(0.055f, 0.02f, 0.004f), c.accessory, rig, vec3(-0.088f, 0.625f, 0.18f), vec3(0, -0.45f, 0),
           vec3(1.0f), true);
    } else if (chest == "flor") {
        _p(M::sphere(0.022f), Color::from_rgb24(0xf2bf1a), rig, vec3(0.1f, 0.74f, 0.16f));
        // Six petals sit 60 degrees apart on a circle of radius 0.032, slightly behind the centre,
        // so the yellow ball stands out in front.
        for (int i = 0; i < 6; ++i) {
            float a = float(i) * TAU / 6.0f;
            _p(M::sphere(0.022f), Color(0.86f, 0.15f, 0.2f), rig,
               vec3(0.1f + 0.032f * std::cos(a), 0.74f + 0.032f * std::sin(a), 0.155f), vec3(0.0f),
               vec3(1, 1, 0.5f));
        }
    }
}

// A ball at the joint's centre fills the gap that opens between upper and lower arm when the elbow
// bends. Its colour follows the outermost layer, so a long shirt is tested before the arm sleeve.
// Short sleeves need no ball of their own, and the bare one shows.
void Chibi::_fill_elbow(const nlohmann::ordered_json& look, const Colors& c, engine::Node3D* node,
                        bool left) {
    _p(M::sphere(0.059f), c.skin, node, vec3(0.0f));
    std::string sleeve = text_of(look, "armSleeve");
    bool has_sleeve = sleeve == "dois" || (sleeve == "um" && left);
    if (text_of(look, "top") == "longa") {
        _p(M::sphere(0.07f), c.top, node, vec3(0.0f));
    } else if (has_sleeve) {
        _p(M::sphere(0.068f), c.accessory, node, vec3(0.0f));
    }
}

// Does for the knee what _fill_elbow does for the elbow, but trousers and long socks can both add
// a ball; the trouser one is larger and hides the sock. The rapper outfit uses 0.104 in place of
// 0.088.
void Chibi::_fill_knee(const nlohmann::ordered_json& look, const Colors& c, engine::Node3D* node) {
    _p(M::sphere(0.069f), c.skin, node, vec3(0.0f));
    if (text_of(look, "bottom") == "calca") {
        _p(M::sphere(text_of(look, "outfit") == "rapper" ? 0.104f : 0.088f), c.bottom, node, vec3(0.0f));
    }
    std::string socks = text_of(look, "socks");
    if (socks == "meiao" || socks == "alta") _p(M::sphere(0.077f), c.sock, node, vec3(0.0f));
}

// --- assembly -----------------------------------------------------------------

Chibi::Rig Chibi::build(engine::Node3D* visual, const nlohmann::ordered_json& raw_look,
                        const Color& team_color) {
    // Everything below reads this sanitized copy; raw_look must not be used past this point.
    const nlohmann::ordered_json look = Look::sanitize(raw_look);
    const Colors c = _colors(look, team_color);
    const std::string outfit = text_of(look, "outfit");

    Rig rig;
    // The half turn makes the front of the model, built towards +z, face the visual node's -z.
    // Scaling here lets the offsets below stay in unscaled body units.
    rig.body = _node(visual, vec3(0.0f));
    rig.body->set_name("Body");
    rig.body->set_scale(vec3(Feel::K_V));
    rig.body->set_rotation(vec3(0, PI, 0));
    rig.root = _node(rig.body, vec3(0.0f));
    rig.root->set_name("Rig");

    // Index 0 is the left side at +x and index 1 the right side at -x, for arms and legs alike;
    // the rig arrays keep that order.
    Joint legs[2] = {_joint(rig.root, vec3(0.09f, 0.32f, 0)), _joint(rig.root, vec3(-0.09f, 0.32f, 0))};
    for (Joint& leg : legs) _legs(look, c, leg.node);

    _pm(M::lathe(_lower_body(text_of(look, "bottom") == "sunga"), 24),
        ChibiMaterials::toon_material(c.bottom), rig.root, vec3(0.0f), vec3(0.0f), vec3(1, 1, 0.85f));
    _torso(look, c, rig.root);

    Joint arms[2] = {_joint(rig.root, vec3(c.sx, 0.77f, 0)), _joint(rig.root, vec3(-c.sx, 0.77f, 0))};
    _arm(look, c, arms[0].node, true);
    _arm(look, c, arms[1].node, false);
    _neck(text_of(look, "neck"), c, rig.root);
    _chest(text_of(look, "chest"), c, rig.root);

    Joint head = _joint(rig.root, vec3(0, HEAD_Y, 0));
    head.mount->set_name("HeadMount");
    _p(M::sphere(HEAD_R), c.skin, head.node, vec3(0.0f));
    ChibiHead::build(look, c, head.node);

    // The second leg is hidden, not removed, so its hip and knee pivots stay valid for posing
    // code. The other leg moves to x = 0 under the body's centre.
    if (outfit == "saci") {
        legs[1].mount->hide();
        legs[0].mount->set_position(vec3(0.0f, legs[0].mount->position().y, 0.0f));
        rig.one_leg = true;
    }

    ChibiOutfits::Limbs limbs{arms[0].node, arms[1].node, legs[0].node, legs[1].node, rig.body};
    // The outfit has to be on before the cuts below, since parts it adds straight to a limb node
    // are then divided between upper and lower half like the rest.
    rig.fx = ChibiOutfits::_outfit(outfit, rig.root, head.node, limbs, c, text_of(look, "top"));

    Joint elbows[2];
    Joint knees[2];
    for (int i = 0; i < 2; ++i) {
        // The filler balls go in after the cut and straight onto the new joint's node, so they
        // turn with the lower half and are not considered by the cut themselves.
        elbows[i] = _add_joint(arms[i].node, ELBOW_CUT);
        _fill_elbow(look, c, elbows[i].node, i == 0);
        knees[i] = _add_joint(legs[i].node, KNEE_CUT);
        _fill_knee(look, c, knees[i].node);
    }

    // Props need the right elbow's node, so they can only come after the cuts. Merging follows
    // once all the parts built here are under the root.
    rig.props = ChibiOutfits::_props(rig.root, rig.body, elbows[1].node);
    ChibiMerge::_merge(rig.root);
    ChibiCoarse::attach(rig.body);

    // The rig exposes pivots, not limb nodes, because only they may turn without breaking the
    // joints' cancelling half turns. Mounts are kept as well, with the arms' rest positions, so
    // code that shifts an arm can put it back.
    rig.head = head.pivot;
    for (int i = 0; i < 2; ++i) {
        rig.shoulders[size_t(i)] = arms[i].pivot;
        rig.elbows[size_t(i)] = elbows[i].pivot;
        rig.hips[size_t(i)] = legs[i].pivot;
        rig.knees[size_t(i)] = knees[i].pivot;
        rig.arm_mounts[size_t(i)] = arms[i].mount;
        rig.leg_mounts[size_t(i)] = legs[i].mount;
        rig.arm_home[size_t(i)] = arms[i].mount->position();
    }
    // Opposite signs swing the hanging arms outwards: a positive z angle takes the left hand
    // towards +x, a negative one the right hand towards -x. This is the pose a new rig starts in.
    set_rot(rig.shoulders[0], vec3(0, 0, SPREAD));
    set_rot(rig.shoulders[1], vec3(0, 0, -SPREAD));
    return rig;
}

void Chibi::update_fx(Rig& rig, double now, bool walking, float hop) {
    ChibiOutfits::update_fx(rig.fx, now, walking, hop);
}

}  // namespace tarku
