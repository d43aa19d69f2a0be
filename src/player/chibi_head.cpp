/*
 * Dresses a head node with a face, hair, glasses and headgear, each made of small primitives
 * placed in the head's own space, with +y up and +z towards the face. The look is first reduced to
 * a plan that settles which parts the outfit permits and how much hair a hat hides; build then
 * calls one builder per permitted part. Hair comes in two halves: what sits on the scalp, which
 * depends on the coverage, and what hangs below it, which is the same with or without a hat.
 * Nothing is kept between calls, and offsets are tuned to a skull of radius Chibi::HEAD_R, so
 * changing that radius means retuning them.
 */
#include "src/player/chibi_head.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "src/player/chibi_materials.hpp"
#include "src/player/chibi_mesh.hpp"
#include "src/player/chibi_print.hpp"
#include "src/ui/ui_theme.hpp"

namespace tarku {

namespace {

using engine::Color;
using M = ChibiMesh;
using glm::vec3;
constexpr float PI = Chibi::PI;
constexpr float TAU = Chibi::TAU;
// Full white, against 0.96 per channel in Chibi::WHITE; used for the eye highlights and the
// forehead band.
const Color PURE_WHITE(1.0f, 1.0f, 1.0f);
const Color PINK(0.95f, 0.3f, 0.45f);

// A key that is absent or holds something other than a string reads as empty instead of throwing,
// so the builders can compare ids without checking the look first.
std::string text_of(const nlohmann::ordered_json& look, const char* key) {
    const auto it = look.find(key);
    return it != look.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool is_one_of(std::string_view value, std::initializer_list<std::string_view> ids) {
    return std::find(ids.begin(), ids.end(), value) != ids.end();
}

// Chibi::_p with its flat flag set, for face details drawn straight onto the skin.
engine::MeshInstance3D* flat(std::shared_ptr<engine::Mesh> mesh, const Color& colour, engine::Node3D* head,
                             const vec3& pos, const vec3& rot = vec3(0.0f), const vec3& scale = vec3(1.0f)) {
    return Chibi::_p(std::move(mesh), colour, head, pos, rot, scale, true);
}

// Lenses cast no shadow, as the last argument turns it off, and take their tint and opacity from a
// lens material instead of a plain colour.
engine::MeshInstance3D* lens_part(std::shared_ptr<engine::Mesh> mesh, const Color& tint, float opacity,
                                  engine::Node3D* head, const vec3& pos, const vec3& scale = vec3(1.0f)) {
    return Chibi::_pm(std::move(mesh), ChibiMaterials::_lens(tint, opacity), head, pos, vec3(0.0f), scale,
                      false);
}

struct Tint {
    std::string_view id;
    uint32_t colour;
    float opacity;
};
// The first entry doubles as the fallback for an unknown lens id, and its id is the one _glasses
// treats as clear, so it has to stay first.
constexpr Tint LENS[] = {{"clara", 0xffffff, 0.16f}, {"escura", 0x111118, 0.88f},
                         {"azul", 0x3d7ad6, 0.72f},  {"rosa", 0xff6fa8, 0.6f},
                         {"verde", 0x2fd17a, 0.6f},  {"dourada", 0xf2bf1a, 0.65f}};

// k is the size of the outer lens outline and hole the fraction of it left open for the glass: k
// 0.07 with hole 0.8 gives an inner outline of 0.056. A smaller hole therefore means a thicker
// rim.
struct GlassShape {
    std::string_view style;
    float k, hole;
    bool wire, twin_bridge;
};
constexpr GlassShape GLASS_SHAPES[] = {
    {"redondo", 0.07f, 0.86f, true, false},   {"quadrado", 0.07f, 0.8f, false, false},
    {"nerd", 0.074f, 0.66f, false, false},    {"aviador", 0.075f, 0.88f, true, true},
    {"gatinho", 0.07f, 0.76f, false, false},  {"escuro", 0.072f, 0.74f, false, false},
    {"coracao", 0.072f, 0.74f, false, false}, {"estrela", 0.07f, 0.7f, false, false},
};

}  // namespace

// Styles that leave the scalp bare enough for headgear to sit lower. The tall mohawk and the fade
// are not among them, so under a hat they get the same covered hair as full styles.
bool ChibiHead::is_bald(std::string_view style) {
    return is_one_of(style, {"careca", "moicano", "raspado"});
}

// Works out every conflict between outfit and look without building anything. An outfit in the
// acc_allowed list overrides the chosen head accessory, and some of those outfits also set the
// hair coverage themselves.
ChibiHead::Plan ChibiHead::plan(const nlohmann::ordered_json& look) {
    std::string outfit = text_of(look, "outfit");
    std::string acc = text_of(look, "headAcc");
    Plan p;
    p.robo_face = outfit == "robo";
    p.eyelashes = !p.robo_face && text_of(look, "body") == "fem";
    bool acc_allowed =
        !is_one_of(outfit, {"pirata", "dino", "astronauta", "robo", "ninja", "lutador", "piloto", "saci",
                            "sertanejo", "funkeiro", "rapper", "streamer", "campeao"});
    // The brimmed case is tested first. With outfit sertanejo and headAcc touca, acc_allowed is
    // false, so the accessory is dropped and the outfit alone selects ABA.
    if ((acc_allowed && acc == "chapeu") || outfit == "sertanejo") {
        p.coverage = Coverage::ABA;
    } else if ((acc_allowed && (acc == "bone" || acc == "touca")) ||
               is_one_of(outfit, {"pirata", "funkeiro", "rapper"})) {
        p.coverage = Coverage::CUPULA;
    }
    // These outfits get no hair at all, hanging parts included, whereas a covering hat still lets
    // the hair below it show.
    p.hair = !is_one_of(outfit, {"robo", "dino", "piloto", "saci"});
    p.forehead_band = text_of(look, "forehead") == "jesus" &&
                      !is_one_of(outfit, {"piloto", "astronauta", "robo", "dino", "saci", "pirata"});
    p.glasses = outfit != "piloto";
    p.head_accessory = acc_allowed;
    return p;
}

// The robot face replaces the ordinary one completely, so expression, blush and eyelashes have no
// effect with it. Glasses do not depend on that choice and can sit on either face.
void ChibiHead::build(const nlohmann::ordered_json& look, const Chibi::Colors& c, engine::Node3D* head) {
    Plan p = plan(look);
    std::string style = text_of(look, "hairStyle");
    if (p.robo_face) {
        _robo_face(head);
    } else {
        _face(text_of(look, "face"), text_of(look, "blush") == "sim", p.eyelashes, c, head);
    }
    if (p.hair) _hair_custom(style, p.coverage, c, head);
    if (p.forehead_band) _forehead_band(style, head);
    if (p.glasses) _glasses(text_of(look, "glasses"), text_of(look, "glassesLens"), c.frame, head);
    if (p.head_accessory) _head_acc(text_of(look, "headAcc"), style, c.head_item, head);
}

// Draws each eye with its blush, brow and lashes, then one mouth. An unknown face id still gets
// open eyes but no mouth.
void ChibiHead::_face(std::string_view face, bool blush, bool fem, const Chibi::Colors& c,
                      engine::Node3D* head) {
    bool wink = face == "piscadinha";
    float eye_r = 0.045f * (face == "empolgado" ? 1.15f : 1.0f);
    for (float s : {1.0f, -1.0f}) {
        bool closed = wink && s > 0.0f;
        // The wink closes the eye on +x, the rig's left. It is a half ring, and the mouth below
        // uses the same half ring turned by PI, so the two curve opposite ways.
        if (closed) {
            flat(M::torus(0.035f, 0.01f, 6, 14, PI), Chibi::INK, head, vec3(0.11f, -0.04f, 0.3f));
        } else {
            flat(M::sphere(eye_r), Chibi::INK, head, vec3(0.11f * s, -0.03f, 0.29f), vec3(0.0f),
                 vec3(1, 1.35f, 0.6f));
            // The offset of 0.015 is not multiplied by s, so both highlights shift towards +x, to
            // 0.125 and -0.095, as if lit from one side. Their z puts them in front of the eye,
            // whose surface ends near 0.317.
            flat(M::sphere(0.016f), PURE_WHITE, head, vec3(0.11f * s + 0.015f, 0.005f, 0.322f));
        }
        if (blush) {
            flat(M::sphere(0.05f), Color(1.0f, 0.62f, 0.62f), head, vec3(0.18f * s, -0.1f, 0.25f), vec3(0.0f),
                 vec3(1, 0.55f, 0.35f));
        }
        // Brows take the hair colour and exist for this expression alone; multiplying the tilt by
        // s mirrors them.
        if (face == "bravo") {
            flat(M::box(0.1f, 0.022f, 0.015f), c.hair, head, vec3(0.11f * s, 0.07f, 0.293f),
                 vec3(0, 0, 0.35f * s));
        }
        // Three lashes fan around the outer upper edge of the eye, turning from nearly level at
        // the corner to more upright near the top. A winking eye has no round edge to carry them
        // and gets none.
        if (fem && !closed) {
            flat(M::box(0.011f, 0.04f, 0.01f), Chibi::INK, head, vec3(0.152f * s, 0, 0.3f),
                 vec3(0, 0, -1.15f * s));
            flat(M::box(0.011f, 0.04f, 0.01f), Chibi::INK, head, vec3(0.145f * s, 0.028f, 0.3f),
                 vec3(0, 0, -0.75f * s));
            flat(M::box(0.011f, 0.04f, 0.01f), Chibi::INK, head, vec3(0.128f * s, 0.046f, 0.3f),
                 vec3(0, 0, -0.38f * s));
        }
    }
    if (face == "feliz" || wink) {
        flat(M::torus(0.045f, 0.01f, 6, 14, PI), Chibi::MOUTH, head, vec3(0, -0.12f, 0.298f), vec3(0, 0, PI));
    } else if (face == "empolgado") {
        flat(M::sphere(0.045f), Chibi::MOUTH, head, vec3(0, -0.145f, 0.288f), vec3(0.0f),
             vec3(1.15f, 0.9f, 0.35f));
        // Stands just proud of the mouth: its front reaches about 0.309 in z against 0.304 for the
        // mouth, so it is not swallowed by it.
        flat(M::sphere(0.022f), Color(1.0f, 0.5f, 0.55f), head, vec3(0, -0.165f, 0.3f), vec3(0.0f),
             vec3(1.2f, 0.7f, 0.4f));
    } else if (face == "serio" || face == "bravo") {
        flat(M::box(0.07f, 0.014f, 0.01f), Chibi::MOUTH, head, vec3(0, -0.14f, 0.29f));
    }
}

// Details are layered by depth. The face panel ends at z 0.315 and the eyes reach 0.323, so they
// show in front of it; the mouth bars clear their plate in the same way, 0.298 against 0.294.
void ChibiHead::_robo_face(engine::Node3D* head) {
    const Color cyan(0.35f, 0.95f, 1.0f);
    Chibi::_p(M::box(0.3f, 0.12f, 0.02f), Chibi::DARK, head, vec3(0, -0.02f, 0.305f));
    for (float s : {1.0f, -1.0f}) {
        flat(M::box(0.065f, 0.045f, 0.01f), cyan, head, vec3(0.075f * s, -0.02f, 0.318f));
        Chibi::_p(M::cylinder(0.05f, 0.05f, 0.05f), Chibi::DARK, head, vec3(0.325f * s, 0, 0),
                  vec3(0, 0, PI / 2));
    }
    Chibi::_p(M::box(0.12f, 0.03f, 0.012f), Chibi::DARK, head, vec3(0, -0.15f, 0.288f));
    for (float x : {-0.03f, 0.0f, 0.03f})
        flat(M::box(0.008f, 0.032f, 0.014f), cyan, head, vec3(x, -0.15f, 0.291f));
    // The rod spans y 0.31 to 0.47, so its foot sinks into the skull of radius 0.32 and the ball
    // at 0.48 hides its tip.
    Chibi::_p(M::cylinder(0.012f, 0.012f, 0.16f), Chibi::ROBOT_SKIN, head, vec3(0, 0.39f, 0));
    Chibi::_p(M::sphere(0.035f), Color(0.9f, 0.2f, 0.2f), head, vec3(0, 0.48f, 0));
}

// Spreads balls evenly over a sphere by stepping y down from 1 to -1 while turning by the golden
// angle, then skips those over the face or too low. n must be at least 2, because the step divides
// by n - 1. Returns how many balls were placed, not n.
int ChibiHead::_fib(engine::Node3D* head, const Color& hair, int n, float rad, float r, bool afro,
                    const vec3& centre) {
    int made = 0;
    const float golden = PI * (3.0f - std::sqrt(5.0f));
    for (int i = 0; i < n; ++i) {
        float y = 1.0f - 2.0f * float(i) / float(n - 1);
        // Rounding could push 1 - y * y slightly below zero near the poles, and the clamp keeps
        // the root from becoming NaN.
        float rho = std::sqrt(std::max(0.0f, 1.0f - y * y));
        float a = float(i) * golden;
        vec3 d(std::cos(a) * rho, y, std::sin(a) * rho);
        // The first test cuts the hairline at the bottom, the second opens the face, where z is
        // large and y low. With n = 46, index 28 has y = 1 - 56/45, about -0.24, so it and every
        // later ball are dropped even for the afro.
        bool keep =
            afro ? d.y >= -0.2f && !(d.z > 0.4f && d.y < 0.45f) : d.y > -0.1f && !(d.z > 0.45f && d.y < 0.4f);
        if (!keep) continue;
        Chibi::_p(M::sphere(r), hair, head, centre + d * rad);
        ++made;
    }
    return made;
}

// Builds the scalp hair and ends by adding the hanging part. Under a hat the style's own shape is
// replaced by a plain one, so spikes, buns and quiffs cannot poke through it.
void ChibiHead::_hair_custom(std::string_view style, Coverage coverage, const Chibi::Colors& c,
                             engine::Node3D* head) {
    const Color& hair = c.hair;
    auto cap = [&] {
        Chibi::_p(M::sphere(0.345f), hair, head, vec3(0, 0.07f, -0.03f), vec3(0.0f), vec3(1, 0.85f, 1));
    };
    // A bald style adds nothing under a hat. ABA keeps the full cap beneath the brim; the other
    // coverage needs hair just around the sides, as the headgear itself takes the place of the
    // top.
    if (coverage != Coverage::NONE) {
        if (is_bald(style)) return;
        if (coverage == Coverage::ABA) {
            cap();
        } else {
            std::vector<glm::vec2> band;
            for (int i = 0; i < 9; ++i) {
                // The profile follows the skull, 0.1024 being 0.32 squared, and stays 0.016
                // outside it. At y = -0.16 the radius is 0.277 + 0.016 = 0.293; at the top, y =
                // 0.01, it is about 0.336.
                float y = -0.16f + 0.17f * float(i) / 8.0f;
                band.emplace_back(std::sqrt(0.1024f - y * y) + 0.016f, y);
            }
            // Starting at 0.95 and sweeping TAU - 1.9 leaves an opening of 1.9 rad centred on
            // angle zero.
            Chibi::_p(M::lathe(band, 24, 0.95f, TAU - 1.9f), hair, head, vec3(0.0f));
        }
        _hair_hanging(style, hair, head);
        return;
    }
    auto spikes = [&](const vec3& origin, float dist, float r, float h, std::initializer_list<vec3> dirs) {
        for (const vec3& d : dirs) Chibi::_spike(hair, head, origin, d, dist, r, h);
    };
    // The styles with loose hair share the short cap here and differ by what _hair_hanging adds. A
    // style that matches no branch, such as careca, leaves the scalp bare.
    if (style == "curto" || is_one_of(style, {"dreads", "trancas", "chiquinha", "rabo", "liso"})) {
        cap();
    } else if (style == "raspado") {
        Chibi::_p(M::sphere(0.328f), hair.lerp(c.skin_look, 0.35f), head, vec3(0, 0.03f, -0.02f), vec3(0.0f),
                  vec3(1, 0.9f, 1));
    } else if (style == "degrade") {
        // The lower shell is blended halfway to the skin and the upper one keeps the full hair
        // colour, which makes the fade.
        Chibi::_p(M::sphere(0.326f), hair.lerp(c.skin_look, 0.5f), head, vec3(0, 0, -0.03f), vec3(0.0f),
                  vec3(1, 0.8f, 1));
        Chibi::_p(M::sphere(0.33f), hair, head, vec3(0, 0.12f, -0.02f), vec3(0.0f), vec3(1, 0.62f, 1));
    } else if (style == "topete") {
        Chibi::_p(M::sphere(0.33f), hair, head, vec3(0, 0.1f, -0.04f), vec3(0.0f), vec3(1, 0.72f, 1));
        Chibi::_p(M::sphere(0.2f), hair, head, vec3(0, 0.3f, 0.14f), vec3(-0.4f, 0, 0),
                  vec3(1.1f, 0.7f, 1.25f));
        Chibi::_p(M::sphere(0.13f), hair, head, vec3(0, 0.4f, 0.24f), vec3(-0.5f, 0, 0),
                  vec3(1.1f, 0.7f, 1.1f));
    } else if (style == "espetado") {
        cap();
        spikes(vec3(0.0f), 0.3f, 0.09f, 0.24f,
               {{0, 1, 0},
                {0.5f, 0.8f, -0.1f},
                {-0.5f, 0.8f, -0.1f},
                {0.25f, 0.75f, 0.45f},
                {-0.25f, 0.75f, 0.45f},
                {0, 0.6f, -0.7f},
                {0.6f, 0.45f, -0.5f},
                {-0.6f, 0.45f, -0.5f}});
    } else if (style == "superespetado") {
        cap();
        spikes(vec3(0, 0.03f, -0.02f), 0.28f, 0.11f, 0.42f,
               {{0, 1, -0.1f},
                {0.55f, 0.85f, -0.2f},
                {-0.55f, 0.85f, -0.2f},
                {0.3f, 0.8f, 0.4f},
                {-0.3f, 0.8f, 0.4f},
                {0, 0.55f, -0.8f},
                {0.75f, 0.4f, -0.5f},
                {-0.75f, 0.4f, -0.5f},
                {0, 0.85f, 0.5f}});
    } else if (style == "moicano") {
        // Six spikes run from front to back, z 0.28 to -0.32, and each leans the way it is placed,
        // since its direction uses 1.6 times that z.
        for (int i = 0; i <= 5; ++i) {
            float z = 0.28f - 0.6f * float(i) / 5.0f;
            Chibi::_spike(hair, head, vec3(0.0f), vec3(0, 1, 1.6f * z), 0.28f, 0.075f, 0.2f);
        }
    } else if (style == "moicanoalto") {
        Chibi::_p(M::sphere(0.326f), hair.lerp(c.skin_look, 0.55f), head, vec3(0, 0, -0.03f), vec3(0.0f),
                  vec3(1, 0.8f, 1));
        // t is the angle from the crown, positive towards the face, running from 0.95 down to
        // -2.6. Turning each ball by t about x points its y along the radius, so its long z axis
        // follows the arc. Centres lie about 0.052 apart with a half length of 0.085, which closes
        // them into one ridge.
        for (int i = 0; i <= 22; ++i) {
            float t = 0.95f - 3.55f * float(i) / 22.0f;
            Chibi::_p(M::sphere(0.085f), hair, head, vec3(0, 0.325f * std::cos(t), 0.325f * std::sin(t)),
                      vec3(t, 0, 0), vec3(0.5f, 0.6f, 1.0f));
        }
        // Pairs of angle from the crown and spike height, tallest at the crown and shorter towards
        // both ends.
        const glm::vec2 eh[] = {{0.75f, 0.16f}, {0.5f, 0.24f}, {0.25f, 0.3f},  {0.0f, 0.32f}, {-0.25f, 0.3f},
                                {-0.5f, 0.26f}, {-0.8f, 0.2f}, {-1.1f, 0.15f}, {-1.4f, 0.1f}};
        for (const glm::vec2& p : eh) {
            // Subtracting 0.25 from z sweeps the crest backwards: the crown spike points along (0,
            // 1, -0.25) instead of straight up.
            Chibi::_spike(hair, head, vec3(0.0f), vec3(0, std::cos(p.x), std::sin(p.x) - 0.25f), 0.3f, 0.06f,
                          p.y);
        }
    } else if (style == "tigelinha") {
        Chibi::_p(M::sphere(0.355f), hair, head, vec3(0, 0.08f, -0.02f), vec3(0.0f),
                  vec3(1.02f, 0.82f, 1.02f));
        Chibi::_p(M::cylinder(0.36f, 0.36f, 0.05f), hair, head, vec3(0, 0.085f, -0.02f));
    } else if (style == "franja") {
        cap();
        Chibi::_p(M::sphere(0.26f), hair, head, vec3(0, 0.19f, 0.2f), vec3(0.0f), vec3(1.05f, 0.38f, 0.55f));
    } else if (style == "emo") {
        cap();
        Chibi::_p(M::sphere(0.24f), hair, head, vec3(0.06f, 0.1f, 0.24f), vec3(0, 0, -0.55f),
                  vec3(1.15f, 0.5f, 0.45f));
    } else if (style == "cacheado" || style == "cachos") {
        // Both curly styles share this scalp; cachos also gets the hanging ringlets.
        _fib(head, hair, 70, 0.3f, 0.085f, false, vec3(0, 0.07f, -0.03f));
    } else if (style == "afro") {
        _fib(head, hair, 46, 0.31f, 0.13f, true, vec3(0, 0.08f, -0.04f));
    } else if (style == "coque") {
        cap();
        Chibi::_p(M::sphere(0.13f), hair, head, vec3(0, 0.33f, -0.18f));
    } else if (style == "coquealto") {
        cap();
        Chibi::_p(M::sphere(0.12f), hair, head, vec3(0, 0.43f, -0.03f));
        Chibi::_p(M::torus(0.07f, 0.022f, 8, 20), PINK, head, vec3(0, 0.37f, -0.03f), vec3(PI / 2, 0, 0));
    }
    _hair_hanging(style, hair, head);
}

// Adds the hair that falls below a hat's edge, which is why the covered and uncovered paths both
// call it. Styles with no loose hair add nothing.
void ChibiHead::_hair_hanging(std::string_view style, const Color& hair, engine::Node3D* head) {
    if (style == "rabo") {
        Chibi::_p(M::sphere(0.07f), hair, head, vec3(0, 0.1f, -0.34f));
        Chibi::_p(M::capsule(0.09f, 0.42f), hair, head, vec3(0, -0.08f, -0.38f), vec3(0.35f, 0, 0));
    } else if (style == "trancas") {
        for (float s : {1.0f, -1.0f}) {
            for (int i = 0; i < 6; ++i) {
                float fi = float(i);
                Chibi::_p(M::sphere(0.052f - 0.003f * fi), hair, head,
                          vec3(0.15f * s, -0.02f - 0.075f * fi, -0.27f - 0.012f * fi), vec3(0.0f),
                          vec3(1, 0.85f, 1));
            }
            Chibi::_p(M::sphere(0.03f), PINK, head, vec3(0.15f * s, -0.47f, -0.34f));
        }
    } else if (style == "chiquinha") {
        for (float s : {1.0f, -1.0f}) {
            Chibi::_p(M::sphere(0.05f), PINK, head, vec3(0.33f * s, 0.13f, -0.05f));
            Chibi::_p(M::capsule(0.085f, 0.36f), hair, head, vec3(0.43f * s, -0.03f, -0.06f),
                      vec3(0, 0, 0.42f * s));
        }
    } else if (style == "liso") {
        Chibi::_p(M::capsule(0.2f, 0.72f), hair, head, vec3(0, -0.16f, -0.17f), vec3(0.0f),
                  vec3(1.4f, 1, 0.55f));
        for (float s : {1.0f, -1.0f})
            Chibi::_p(M::capsule(0.07f, 0.46f), hair, head, vec3(0.27f * s, -0.13f, 0.02f));
    } else if (style == "cachos") {
        for (int i = 0; i < 10; ++i) {
            // Angle zero is the face, as x uses the sine and z the cosine. Ten columns from 68 to
            // 293 degrees leave 68 and 67 degrees free on the two sides of it.
            float a = glm::radians(68.0f + 25.0f * float(i));
            float bx = 0.31f * std::sin(a), bz = 0.31f * std::cos(a);
            for (int j = 0; j < 4; ++j) {
                float fj = float(j);
                // The wobble comes from the column and bead indices and not from a random source,
                // so the same look gives the same curls on every build.
                float w = 0.018f * std::sin(2.1f * fj + float(i));
                Chibi::_p(M::sphere(0.052f - 0.004f * fj), hair, head,
                          vec3(bx * (1 + 0.05f * fj) + w, -0.03f - 0.07f * fj, bz * (1 + 0.05f * fj) - w));
            }
        }
    } else if (style == "dreads") {
        for (int i = 0; i <= 10; ++i) {
            float a = glm::radians(65.0f + 23.0f * float(i));
            float x = 0.3f * std::sin(a), z = 0.3f * std::cos(a);
            // The tilt grows with the offset from the centre and swings the lower end outwards, so
            // the locks spread away from the neck. At the back, where z is -0.3, it is 0.15 rad.
            Chibi::_p(M::capsule(0.036f, 0.4f), hair, head, vec3(1.05f * x, -0.13f, 1.05f * z),
                      vec3(-0.5f * z, 0, 0.5f * x));
        }
    }
}

void ChibiHead::_forehead_band(std::string_view style, engine::Node3D* head) {
    // The radius must clear what lies beneath. This list is longer than is_bald because the tall
    // mohawk and the fade have thin side shells of radius 0.326, which 0.33 already covers, while
    // the 0.345 cap needs 0.355.
    float r = is_one_of(style, {"careca", "raspado", "moicano", "moicanoalto", "degrade"}) ? 0.33f : 0.355f;
    Chibi::_p(M::cylinder_open(r, r, 0.075f, 48, PI, TAU), PURE_WHITE, head, vec3(0, 0.12f, -0.01f));
    // The print reuses the band's centre, start angle, sweep and height, so these have to change
    // together. It lies 0.003 outside the band to keep the two surfaces from fighting for depth,
    // and 1024 by 72 must match in both calls. Starting at PI puts the seam at the back.
    ChibiPrint::_print(
        head, {"100% JESUS"}, UiTheme::font(700), 46, 1.12f, 1024, 72, Color::from_rgb24(0x1c1a24),
        ChibiPrint::_cylinder_place(vec3(0, 0.12f, -0.01f), r + 0.003f, PI, TAU, 0.075f, 1024, 72));
}

// Joins the frame edge at (x0, z0) to a fixed point beside the head at (0.31, 0.06), once per
// side. Each box is centred on the midpoint and turned so its length lies along that line; for x0
// 0.3 and z0 0.17 the length is about 0.11.
void ChibiHead::_temples(engine::Node3D* head, const Color& colour, float x0, float z0) {
    float dx = 0.31f - x0, dz = 0.06f - z0;
    float length = std::sqrt(dx * dx + dz * dz);
    for (float s : {1.0f, -1.0f}) {
        Chibi::_p(M::box(0.014f, 0.014f, length), colour, head,
                  vec3(s * (x0 + 0.31f) / 2, -0.02f, (z0 + 0.06f) / 2), vec3(0, std::atan2(dx * s, dz), 0));
    }
}

// The two wraparound styles are built by hand and return early; the others come from the shape
// table. A style found in neither adds nothing.
void ChibiHead::_glasses(std::string_view style, std::string_view lens, const Color& frame,
                         engine::Node3D* head) {
    if (style == "nenhum") return;
    Tint tint = LENS[0];
    for (const Tint& t : LENS) {
        if (t.id == lens) tint = t;
    }
    Color lens_colour = Color::from_rgb24(tint.colour);
    float opacity = tint.opacity;
    bool clear = tint.id == "clara";
    if (style == "esportivo") {
        // A clear lens is swapped for a coloured one on this style; any other tint is kept.
        if (clear) lens_colour = Color::from_rgb24(0xf2683c), opacity = 0.75f;
        lens_part(M::cylinder_open(0.35f, 0.35f, 0.1f, 28, -1.05f, 2.1f), lens_colour, opacity, head,
                  vec3(0, -0.02f, 0));
        // The frame strip is slightly larger in radius than the lens and runs 0.03 rad past it at
        // each end, so it covers the lens edge.
        Chibi::_p(M::cylinder_open(0.352f, 0.352f, 0.022f, 28, -1.08f, 2.16f), frame, head,
                  vec3(0, 0.035f, 0));
        for (float s : {1.0f, -1.0f}) {
            Chibi::_p(M::box(0.03f, 0.09f, 0.05f), frame, head, vec3(0.3f * s, -0.02f, 0.17f),
                      vec3(0, 0.95f * s, 0));
        }
        _temples(head, frame, 0.3f, 0.17f);
        return;
    }
    if (style == "natacao") {
        if (clear) lens_colour = Color::from_rgb24(0x3d7ad6), opacity = 0.6f;
        for (float s : {1.0f, -1.0f}) {
            lens_part(M::sphere_part(0.078f, 20, 14), lens_colour, opacity, head,
                      vec3(0.115f * s, -0.03f, 0.33f), vec3(1.25f, 0.9f, 0.5f));
            Chibi::_p(M::torus(0.08f, 0.016f, 8, 28), frame, head, vec3(0.115f * s, -0.03f, 0.335f),
                      vec3(0.0f), vec3(1.22f, 0.9f, 1));
        }
        Chibi::_p(M::box(0.05f, 0.016f, 0.016f), frame, head, vec3(0, -0.025f, 0.34f));
        // The strap ring is turned by PI / 2 about x to lie level around the head, just outside
        // the skull at radius 0.335.
        Chibi::_p(M::torus(0.335f, 0.012f, 6, 48), frame, head, vec3(0, -0.03f, -0.01f), vec3(PI / 2, 0, 0));
        return;
    }
    const GlassShape* shape = nullptr;
    for (const GlassShape& g : GLASS_SHAPES) {
        if (g.style == style) shape = &g;
    }
    if (!shape) return;
    for (float s : {1.0f, -1.0f}) {
        engine::Node3D* g = Chibi::_node(head, vec3(0.11f * s, -0.03f, 0.335f));
        auto outer = M::lens_outline(style, shape->k);
        auto inner = M::lens_outline(style, shape->k * shape->hole);
        // The -x lens is the mirror image of the other. Both outlines have to be flipped, or the
        // opening would no longer match the rim, and the glass below reuses the flipped inner one.
        if (s < 0.0f) {
            for (auto& p : outer) p.x = -p.x;
            for (auto& p : inner) p.x = -p.x;
        }
        Chibi::_p(M::extrude_ring(outer, inner, 0.016f), frame, g, vec3(0, 0, -0.008f));
        lens_part(M::flat_shape(inner), lens_colour, opacity, g, vec3(0, 0, 0.001f));
        if (shape->wire)
            Chibi::_p(M::sphere(0.012f), Color(0.8f, 0.82f, 0.86f), head, vec3(0.045f * s, -0.065f, 0.315f));
        Chibi::_p(M::box(0.022f, 0.024f, 0.026f), frame, head,
                  vec3(s * (0.11f + 1.12f * shape->k), 0, 0.325f));
    }
    if (shape->twin_bridge) {
        Chibi::_p(M::box(0.075f, 0.009f, 0.01f), frame, head, vec3(0, 0.012f, 0.336f));
        Chibi::_p(M::box(0.06f, 0.009f, 0.01f), frame, head, vec3(0, -0.015f, 0.336f));
    } else {
        // The comparison is strict, so nerd at 0.66 gets the thick bridge while estrela, at
        // exactly 0.7, keeps the thin one.
        Chibi::_p(M::box(0.075f, shape->hole < 0.7f ? 0.02f : 0.013f, 0.014f), frame, head,
                  vec3(0, -0.012f, 0.335f));
    }
    // The arms start at the same x and z as the hinge blocks placed above, so the two must change
    // together. With k 0.07 that x is 0.11 + 0.0784, about 0.188.
    _temples(head, frame, 0.11f + 1.12f * shape->k, 0.325f);
}

// Headgear is sized to rest on hair, and several pieces shrink or drop for a bald style. An
// unknown id adds nothing.
void ChibiHead::_head_acc(std::string_view acc, std::string_view style, const Color& colour,
                          engine::Node3D* head) {
    bool bald = is_bald(style);
    // Used by the crown alone: it is centred at y 0.39 over hair and at 0.35 on a bare scalp.
    float cap_top = bald ? 0.32f : 0.36f;
    if (acc == "bone") {
        Chibi::_p(M::sphere(0.35f), colour, head, vec3(0, 0.06f, -0.02f), vec3(0.0f), vec3(1, 0.78f, 1));
        Chibi::_p(M::box(0.34f, 0.025f, 0.22f), colour, head, vec3(0, 0.12f, 0.33f), vec3(0.15f, 0, 0));
        Chibi::_p(M::sphere(0.03f), colour, head, vec3(0, 0.335f, -0.02f));
    } else if (acc == "viseira") {
        float r = bald ? 0.31f : 0.35f;
        Chibi::_p(M::torus(r, 0.028f, 8, 40), colour, head, vec3(0, 0.11f, -0.02f), vec3(PI / 2, 0, 0));
        Chibi::_p(M::box(0.34f, 0.022f, 0.2f), colour, head, vec3(0, 0.12f, r - 0.01f), vec3(0.12f, 0, 0));
    } else if (acc == "faixa") {
        Chibi::_p(M::torus(bald ? 0.315f : 0.35f, 0.035f, 8, 40), colour, head, vec3(0, 0.12f, -0.02f),
                  vec3(PI / 2, 0, 0));
    } else if (acc == "chapeu") {
        Chibi::_p(M::cylinder(0.25f, 0.28f, 0.2f), Chibi::STRAW, head, vec3(0, 0.33f, -0.02f));
        Chibi::_p(M::cylinder(0.58f, 0.58f, 0.025f), Chibi::STRAW, head, vec3(0, 0.235f, -0.02f));
        // The ribbon's radius of 0.283 is just over the 0.28 at the base of the hat, so it shows
        // around it.
        Chibi::_p(M::cylinder(0.283f, 0.283f, 0.06f), colour, head, vec3(0, 0.27f, -0.02f));
    } else if (acc == "touca") {
        Chibi::_p(M::sphere(0.36f), colour, head, vec3(0, 0.1f, -0.02f), vec3(0.0f), vec3(1, 0.82f, 1));
        Chibi::_p(M::torus(0.33f, 0.05f, 10, 40), Chibi::WHITE, head, vec3(0, 0.075f, -0.02f),
                  vec3(PI / 2, 0, 0));
        Chibi::_p(M::sphere(0.075f), Chibi::WHITE, head, vec3(0, 0.41f, -0.04f));
    } else if (acc == "fone") {
        Chibi::_p(M::torus(0.37f, 0.025f, 8, 32, PI), colour, head, vec3(0, 0.02f, 0));
        for (float s : {1.0f, -1.0f}) {
            Chibi::_p(M::cylinder(0.1f, 0.1f, 0.07f), colour, head, vec3(0.355f * s, 0, 0),
                      vec3(0, 0, PI / 2));
            // The dark pad is set further in than the cup, at 0.315 against 0.355, so it meets the
            // side of the head.
            Chibi::_p(M::cylinder(0.085f, 0.085f, 0.02f), Chibi::DARK, head, vec3(0.315f * s, 0, 0),
                      vec3(0, 0, PI / 2));
        }
    } else if (acc == "coroa") {
        float y = cap_top + 0.03f;
        Chibi::_p(M::cylinder(0.2f, 0.18f, 0.11f), Chibi::GOLD, head, vec3(0, y, -0.02f));
        for (int i = 0; i < 5; ++i) {
            // The first point is at angle zero, facing front, directly above the jewel.
            float a = float(i) * TAU / 5.0f;
            Chibi::_p(M::cylinder(0.0f, 0.045f, 0.1f), Chibi::GOLD, head,
                      vec3(0.19f * std::sin(a), y + 0.1f, 0.19f * std::cos(a) - 0.02f));
        }
        Chibi::_p(M::sphere(0.028f), Color(0.86f, 0.15f, 0.2f), head, vec3(0, y, 0.18f));
    } else if (acc == "louros") {
        _laurel(head, bald);
    }
}

// Builds a wreath open at the front, from leaves that alternate in height, tilt and shade, with
// one stem per side.
void ChibiHead::_laurel(engine::Node3D* head, bool bald) {
    float r = bald ? 0.335f : 0.39f;
    for (int i = 0; i < 22; ++i) {
        float a = float(i) * TAU / 22.0f;
        // Wrapping to the range around zero lets one test cut both sides of the front gap. The
        // step is about 0.286, so indices 0, 1 and 21 are skipped and 19 leaves remain.
        float wrapped = a >= PI ? a - TAU : a;
        if (std::abs(wrapped) < 0.55f) continue;
        float up = i % 2 == 0 ? 1.0f : -1.0f;
        Color colour = i % 2 == 0 ? Chibi::GOLD : Chibi::GOLD.darkened(0.15f);
        // The yaw of a + PI / 2 lays the leaf's long z axis along the ring instead of pointing
        // outwards.
        Chibi::_p(M::sphere(0.058f), colour, head,
                  vec3(r * std::sin(a), 0.13f + 0.025f * up, r * std::cos(a) - 0.02f),
                  vec3(0.45f * up, a + PI / 2, 0), vec3(0.5f, 0.28f, 1.0f));
    }
    for (float s : {1.0f, -1.0f}) {
        std::vector<vec3> points;
        for (int k = 0; k <= 8; ++k) {
            // Each stem starts at the same 0.55 as the leaf gap and ends at PI, so the two meet at
            // the back. They run 0.01 inside the leaves.
            float b = s * (0.55f + (PI - 0.55f) * float(k) / 8.0f);
            points.emplace_back((r - 0.01f) * std::sin(b), 0.13f, (r - 0.01f) * std::cos(b) - 0.02f);
        }
        Chibi::_p(M::tube(points, 24, 0.012f, 6), Chibi::GOLD.darkened(0.25f), head, vec3(0.0f));
    }
}

}  // namespace tarku
