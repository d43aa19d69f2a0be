/*
 * Poses a character rig for a celebration as a function of the elapsed time t. start() settles the
 * rig, apply() is then called with a growing t, and finish() hands the rig back. On each call
 * apply() clears most of the rig, runs the one pose method picked by the kind string, and writes
 * the height and pitch that method left in its Pose. Poses are rebuilt from t instead of
 * accumulated, but what _reset() leaves alone, the shoulders and the hips' y and z, carries over
 * between calls. Limb and head angles go through small helpers that handle the sign, while root
 * angles are written directly.
 */
#include "src/player/celebrations.hpp"

#include <algorithm>
#include <cmath>

namespace tarku {

namespace {

using glm::vec3;
constexpr float PI = Chibi::PI;
constexpr float TAU = Chibi::TAU;
constexpr int LEFT = 0;
constexpr int RIGHT = 1;

void whole(engine::Node3D* pivot, const vec3& r) {
    Chibi::set_rot(pivot, r);
}
// One rig-frame angle, stored negated on x and z.
void x_of(engine::Node3D* pivot, float a) {
    pivot->set_rotation_x(-a);
}
void z_of(engine::Node3D* pivot, float a) {
    pivot->set_rotation_z(-a);
}
void yaw_of(engine::Node3D* pivot, float a) {
    pivot->set_rotation_y(a);
}

// Blends from the arm's home, not from where the mount is now, so e = 0 is home, e = 1 is the
// target and repeated frames do not drift. _reset() puts the mount back for poses that do not call
// this.
void mount_to(Chibi::Rig& rig, int side, const vec3& target, float e) {
    const vec3& home = rig.arm_home[size_t(side)];
    rig.arm_mounts[size_t(side)]->set_position(home + (target - home) * e);
}

// Height is kept because apply() sets it from the pose's hop after the pose has run; a y written
// here would be lost anyway.
void set_offset(Chibi::Rig& rig, float x, float z) {
    vec3 p = rig.root->position();
    rig.root->set_position(vec3(x, p.y, z));
}

float fract(float x) {
    return x - std::floor(x);
}

}  // namespace

float Celebrations::duration(std::string_view kind) {
    for (const Entry& e : DURATION) {
        if (e.id == kind) return e.duration;
    }
    return FALLBACK_DURATION;
}

// Runs at the start of each apply(), so props are hidden again unless the pose shows them in that
// same call. Shoulders are not touched and hips lose only x: a pose that skips them keeps the
// angles of the previous call, and the hip spread of _giro lasts until whole() or finish()
// overwrites it.
void Celebrations::_reset(Chibi::Rig& rig) {
    rig.root->set_position(vec3(0.0f));
    rig.root->set_rotation(vec3(0.0f));
    rig.head->set_rotation(vec3(0.0f));
    for (int i = 0; i < 2; ++i) {
        rig.knees[size_t(i)]->set_rotation(vec3(0.0f));
        rig.elbows[size_t(i)]->set_rotation(vec3(0.0f));
        rig.arm_mounts[size_t(i)]->set_position(rig.arm_home[size_t(i)]);
        rig.hips[size_t(i)]->set_rotation_x(0.0f);
    }
    Chibi::Props& p = rig.props;
    p.heart->hide();
    p.bat->hide();
    p.ball->hide();
    p.trophy->hide();
    p.bat->set_rotation(vec3(0.0f));
}

// Belongs before the first apply() of a celebration: it clears the shoulders and the hips' y and
// z, which _reset() leaves alone.
void Celebrations::start(Chibi::Rig& rig) {
    finish(rig, true);
}

void Celebrations::finish(Chibi::Rig& rig, bool snap_arms) {
    // Saved before _reset() zeroes them. They are raw stored values and go back through
    // set_rotation_x(), because x_of() would flip their sign.
    float hip_x[2] = {rig.hips[0]->rotation().x, rig.hips[1]->rotation().x};
    _reset(rig);
    for (int i = 0; i < 2; ++i) {
        rig.hips[size_t(i)]->set_rotation(vec3(0.0f));
        rig.knees[size_t(i)]->set_rotation(vec3(0.0f));
        rig.elbows[size_t(i)]->set_rotation(vec3(0.0f));
    }
    if (snap_arms) {
        whole(rig.shoulders[LEFT], vec3(0, 0, S));
        whole(rig.shoulders[RIGHT], vec3(0, 0, -S));
    } else {
        for (int i = 0; i < 2; ++i) rig.hips[size_t(i)]->set_rotation_x(hip_x[i]);
    }
}

// A pose method may set the root's x, z, yaw and roll itself, but must hand height and pitch over
// through its Pose, since both are overwritten at the end. An unknown kind plays _vibrar. The
// returned hop can be negative, for poses that sink such as _joelho.
float Celebrations::apply(Chibi::Rig& rig, std::string_view kind, float t) {
    _reset(rig);
    Pose pose;
    if (kind == "aviao") {
        _aviao(rig, t, pose);
    } else if (kind == "ouvido") {
        _ouvido(rig, t, pose);
    } else if (kind == "ceu") {
        _ceu(rig, t, pose);
    } else if (kind == "dancinha") {
        _dancinha(rig, t, pose);
    } else if (kind == "coracao") {
        _coracao(rig, t, pose);
    } else if (kind == "mortal") {
        _mortal(rig, t, pose);
    } else if (kind == "robo") {
        _robo(rig, t, pose);
    } else if (kind == "joelho") {
        _joelho(rig, t, pose);
    } else if (kind == "zen") {
        _zen(rig, t, pose);
    } else if (kind == "passinho") {
        _passinho(rig, t, pose);
    } else if (kind == "mortalcompleto") {
        _mortalcompleto(rig, t, pose);
    } else if (kind == "baseball") {
        _baseball(rig, t, pose);
    } else if (kind == "mascara") {
        _mascara(rig, t, pose);
    } else if (kind == "continencia") {
        _continencia(rig, t, pose);
    } else if (kind == "giro") {
        _giro(rig, t, pose);
    } else if (kind == "testa") {
        _testa(rig, t, pose);
    } else if (kind == "taca") {
        _taca(rig, t, pose);
    } else {
        _vibrar(rig, t, pose);
    }
    vec3 p = rig.root->position();
    rig.root->set_position(vec3(p.x, pose.hop, p.z));
    rig.root->set_rotation_x(pose.pitch);
    return pose.hop;
}

void Celebrations::_vibrar(Chibi::Rig& rig, float t, Pose& pose) {
    float w = std::sin(20 * t);
    whole(rig.shoulders[LEFT], vec3(-2.8f + 0.2f * w, 0, 0.3f));
    whole(rig.shoulders[RIGHT], vec3(-2.8f - 0.2f * w, 0, -0.3f));
    pose.hop = 0.22f * std::abs(std::sin(12 * t));
}

void Celebrations::_aviao(Chibi::Rig& rig, float t, Pose& pose) {
    float a = 2.6f * t;
    // A circle of radius 0.45 that begins at the origin: the minus one puts its centre at z =
    // -0.45. The yaw leads the angle by a quarter turn, which points the rig's +z side along the
    // path; at t = 0 both face +x.
    set_offset(rig, 0.45f * std::sin(a), 0.45f * (std::cos(a) - 1));
    rig.root->set_rotation_y(a + PI / 2);
    rig.root->set_rotation_z(-0.35f * std::min(1.0f, 3 * t));
    whole(rig.shoulders[LEFT], vec3(0, 0, 1.45f));
    whole(rig.shoulders[RIGHT], vec3(0, 0, -1.45f));
    x_of(rig.hips[LEFT], 0.6f * std::sin(14 * t));
    x_of(rig.hips[RIGHT], -0.6f * std::sin(14 * t));
    pose.hop = 0.05f * std::abs(std::sin(14 * t));
}

void Celebrations::_ouvido(Chibi::Rig& rig, float t, Pose& pose) {
    whole(rig.shoulders[RIGHT], vec3(-0.3f, 0, -2.5f));
    whole(rig.shoulders[LEFT], vec3(0, 0, 0.5f));
    // The root angle is stored as written while z_of() negates, so 0.18 here and -0.25 on the head
    // both tilt the same way.
    rig.root->set_rotation_z(0.18f);
    z_of(rig.head, -0.25f);
    pose.hop = 0.05f * std::abs(std::sin(5 * t));
}

void Celebrations::_ceu(Chibi::Rig& rig, float t, Pose& pose) {
    whole(rig.shoulders[LEFT], vec3(-3.0f + 0.08f * std::sin(6 * t), 0, 0.12f));
    whole(rig.shoulders[RIGHT], vec3(-3.0f - 0.08f * std::sin(6 * t), 0, -0.12f));
    x_of(rig.head, -0.35f);
    // Rises to 0.2 at t = 0.3, then sinks at 0.6 per unit of t: 0.11 at t = 0.45 and down at about
    // 0.63. The min() stops it from going below zero.
    pose.hop = t < 0.3f ? 0.2f * t / 0.3f : 0.2f - std::min(0.2f, 0.6f * (t - 0.3f));
}

void Celebrations::_dancinha(Chibi::Rig& rig, float t, Pose& pose) {
    float b = 8 * t;
    float sb = std::sin(b);
    rig.root->set_rotation_z(0.18f * sb);
    set_offset(rig, 0.05f * sb, 0.0f);
    whole(rig.shoulders[LEFT], vec3(-1.4f + 1.2f * sb, 0, 0.5f));
    whole(rig.shoulders[RIGHT], vec3(-1.4f - 1.2f * sb, 0, -0.5f));
    x_of(rig.hips[LEFT], -0.5f * std::max(0.0f, sb));
    x_of(rig.hips[RIGHT], -0.5f * std::max(0.0f, -sb));
    z_of(rig.head, -0.15f * sb);
    pose.hop = 0.06f * std::abs(std::cos(b));
}

void Celebrations::_coracao(Chibi::Rig& rig, float t, Pose& pose) {
    float e = std::min(t / 0.2f, 1.0f);
    whole(rig.shoulders[LEFT], vec3(-1.3f * e, 0, S + (-0.62f - S) * e));
    whole(rig.shoulders[RIGHT], vec3(-1.3f * e, 0, -S + (0.62f + S) * e));
    x_of(rig.head, 0.12f * e);
    Chibi::Props& p = rig.props;
    p.heart->show();
    float scale = 0.0f;
    if (t < 0.4f) {
        // x runs from -1 to 0, and the cubic starts at zero, overshoots to about 1.1 near t = 0.23
        // and settles on 1, so the heart pops in.
        float x = std::min(t / 0.4f, 1.0f) - 1.0f;
        scale = 1.0f + 2.70158f * x * x * x + 1.70158f * x * x;
    } else {
        scale = 1.0f + 0.07f * std::sin(9 * t);
    }
    p.heart_big->set_scale(vec3(std::max(0.001f, scale)));
    for (int i = 0; i < 4; ++i) {
        // The four hearts are a quarter cycle apart, so at t = 1 they sit at 0.7, 0.95, 0.2 and
        // 0.45 of their rise. They fade to nothing as u nears 1, which hides the jump back to the
        // bottom.
        float u = fract(0.7f * t + float(i) / 4.0f);
        engine::MeshInstance3D* small = p.heart_small[size_t(i)];
        small->set_position(vec3(0.18f * u * std::sin(2.1f * float(i)), 0.12f + 0.5f * u, 0.02f));
        small->set_scale(vec3(0.6f + u));
        const auto& mat = small->material_override();
        // The colour is changed on the material itself, so each small heart needs a material
        // override of its own, and it must not be null.
        mat->set_albedo(mat->albedo().with_alpha(t < 0.4f ? 0.0f : 1.0f - u));
        small->show();
    }
    pose.hop = 0.03f * std::abs(std::sin(3 * t));
}

void Celebrations::_mortal(Chibi::Rig& rig, float t, Pose& pose) {
    float u = std::min(t / 1.0f, 1.0f);
    float theta = -TAU * u;
    pose.pitch = theta;
    // The root turns about its own origin, so z and height are shifted to hold a point 0.6 above
    // it in place; that point then follows only the 0.9 arc. Halfway, hop is 0.9 + 0.6 + 0.6 = 2.1
    // with the body upside down, putting the point at 1.5.
    set_offset(rig, 0.0f, -0.6f * std::sin(theta));
    whole(rig.shoulders[LEFT], vec3(-2.6f, 0, 0.3f));
    whole(rig.shoulders[RIGHT], vec3(-2.6f, 0, -0.3f));
    for (int i = 0; i < 2; ++i) {
        x_of(rig.hips[size_t(i)], -1.3f * std::sin(PI * u));
        x_of(rig.knees[size_t(i)], 1.9f * std::sin(PI * u));
    }
    pose.hop = 0.9f * std::sin(PI * u) + 0.6f - 0.6f * std::cos(theta);
}

void Celebrations::_robo(Chibi::Rig& rig, float t, Pose& pose) {
    struct Step {
        vec3 left, right;
        float yaw, hop;
    };
    static constexpr Step STEPS[4] = {
        {{-1.57f, 0, S}, {0, 0, -S}, 0.4f, 0.0f},
        {{0, 0, 1.57f}, {0, 0, -1.57f}, -0.4f, 0.03f},
        {{-1.57f, 0, S}, {-1.57f, 0, -S}, 0.4f, 0.0f},
        {{-3.0f, 0, S}, {0, 0, -S}, -0.4f, 0.03f},
    };
    // One step per quarter of t, so t = 0.6 gives floor(2.4) = 2. The remainder of a negative
    // number is negative in C++, so -1 is moved up to 3 to stay inside the table.
    int step = int(std::floor(4 * t)) % 4;
    if (step < 0) step += 4;
    const Step& s = STEPS[step];
    whole(rig.shoulders[LEFT], s.left);
    whole(rig.shoulders[RIGHT], s.right);
    yaw_of(rig.head, s.yaw);
    pose.hop = s.hop;
}

void Celebrations::_joelho(Chibi::Rig& rig, float t, Pose& pose) {
    float u = std::min(t / 0.35f, 1.0f);
    // Equal and opposite hip and knee angles keep the left shin parallel to the body, while those
    // of the right leg add up to 1.75 and fold its shin back. The negative hop lowers the body to
    // match.
    x_of(rig.hips[LEFT], -1.45f * u);
    x_of(rig.knees[LEFT], 1.45f * u);
    x_of(rig.hips[RIGHT], 0.25f * u);
    x_of(rig.knees[RIGHT], 1.5f * u);
    pose.pitch = -0.25f * u;
    whole(rig.shoulders[LEFT], vec3(-0.3f, 0, 1.3f * u + S * (1 - u)));
    whole(rig.shoulders[RIGHT], vec3(-0.3f, 0, -1.3f * u - S * (1 - u)));
    x_of(rig.head, -0.3f * u);
    pose.hop = -0.13f * u;
}

void Celebrations::_zen(Chibi::Rig& rig, float t, Pose& pose) {
    float e = ease(std::min(t / 0.45f, 1.0f));
    whole(rig.hips[LEFT], vec3(-1.5f * e, 0.6f * e, 0));
    whole(rig.hips[RIGHT], vec3(-1.5f * e, -0.6f * e, 0));
    whole(rig.knees[LEFT], vec3(0, 0, -2.3f * e));
    whole(rig.knees[RIGHT], vec3(0, 0, 2.3f * e));
    whole(rig.shoulders[LEFT], vec3(-0.35f * e, 0, S + (1.05f - S) * e));
    whole(rig.shoulders[RIGHT], vec3(-0.35f * e, 0, -S - (1.05f - S) * e));
    x_of(rig.head, -0.18f * e);
    pose.pitch = -0.05f * e;
    pose.hop = -0.24f * e + 0.012f * e * std::sin(2.2f * t);
}

void Celebrations::_passinho(Chibi::Rig& rig, float t, Pose& pose) {
    // Each side lasts 0.68. At t = 0.75, side is 1 and s is 0.07, so base is -1 and prev is 1, and
    // l is eased from one lean to the other during the first 0.16. The first side starts from 0,
    // the upright pose.
    float side = std::floor(t / 0.68f);
    float s = t - 0.68f * side;
    float base = int(side) % 2 == 0 ? 1.0f : -1.0f;
    float prev = side == 0.0f ? 0.0f : -base;
    float l = prev + (base - prev) * ease(std::min(s / 0.16f, 1.0f));
    // Splitting l by sign leaves at least one weight at zero, so an arm and the opposite leg act
    // together and the change of sides passes through neutral.
    float a_r = std::max(0.0f, l), a_l = std::max(0.0f, -l);
    float lift = std::sin(PI * std::fmod(s, 0.34f) / 0.34f);
    whole(rig.shoulders[RIGHT], vec3(-0.55f * a_r + 0.15f * a_l, 0, -(S + 0.4f * a_r + 0.08f * a_l)));
    whole(rig.elbows[RIGHT], vec3(-1.8f * a_r - 0.25f * a_l, 0, 0));
    whole(rig.shoulders[LEFT], vec3(-0.55f * a_l + 0.15f * a_r, 0, S + 0.4f * a_l + 0.08f * a_r));
    whole(rig.elbows[LEFT], vec3(-1.8f * a_l - 0.25f * a_r, 0, 0));
    whole(rig.hips[LEFT], vec3(-0.35f * lift * a_r, 0, 0));
    whole(rig.knees[LEFT], vec3(0.8f * lift * a_r, 0, 0));
    whole(rig.hips[RIGHT], vec3(-0.35f * lift * a_l, 0, 0));
    whole(rig.knees[RIGHT], vec3(0.8f * lift * a_l, 0, 0));
    rig.root->set_rotation_y(0.16f * l);
    rig.root->set_rotation_z(-0.17f * l);
    set_offset(rig, 0.04f * l, 0.0f);
    z_of(rig.head, 0.09f * l);
    pose.hop = -0.03f * std::abs(l) + 0.02f * lift * std::abs(l);
}

// d picks the direction: 1 turns the rig toward +x, -1 toward -x. The cycle runs on the spot; the
// caller moves the root.
void Celebrations::_run_cycle(Chibi::Rig& rig, float tau, float d, Pose& pose) {
    float s = std::sin(18 * tau);
    x_of(rig.hips[LEFT], 0.8f * s);
    x_of(rig.hips[RIGHT], -0.8f * s);
    x_of(rig.knees[LEFT], std::max(0.0f, s));
    x_of(rig.knees[RIGHT], std::max(0.0f, -s));
    whole(rig.shoulders[LEFT], vec3(-0.8f * s, 0, S));
    whole(rig.shoulders[RIGHT], vec3(0.8f * s, 0, -S));
    x_of(rig.elbows[LEFT], -0.8f);
    x_of(rig.elbows[RIGHT], -0.8f);
    rig.root->set_rotation_y(d * PI / 2);
    pose.pitch = 0.18f;
    pose.hop = 0.05f * std::abs(s);
}

// Each stage begins at the offset where the one before ended: x goes from 0 to 0.6 to 1.3 and back
// to 0, while z stays 0 until the flip takes it to -0.35 and the run home returns it. Changing a
// stage's end means changing the next one's start.
void Celebrations::_mortalcompleto(Chibi::Rig& rig, float t, Pose& pose) {
    float ox = 0.0f, oz = 0.0f;
    if (t < 0.5f) {
        ox = 0.6f * ease(t / 0.5f);
        _run_cycle(rig, t, 1.0f, pose);
    } else if (t < 1.0f) {
        float u = (t - 0.5f) / 0.5f, phi = -TAU * u;
        rig.root->set_rotation_z(phi);
        // The 0.6 sine and cosine terms hold a point 0.6 above the root steady through the
        // sideways turn, as in _mortal but on x; 0.7 * u is the real travel.
        ox = 0.6f + 0.7f * u + 0.6f * std::sin(phi);
        pose.hop = 0.6f - 0.6f * std::cos(phi) + 0.15f * std::sin(PI * u);
        whole(rig.shoulders[LEFT], vec3(-3.0f, 0, 0.25f));
        whole(rig.shoulders[RIGHT], vec3(-3.0f, 0, -0.25f));
        whole(rig.hips[LEFT], vec3(0, 0, 0.55f));
        whole(rig.hips[RIGHT], vec3(0, 0, -0.55f));
    } else if (t < 1.2f) {
        float u = (t - 1.0f) / 0.2f;
        ox = 1.3f;
        pose.hop = -0.08f * std::sin(PI * u);
        whole(rig.shoulders[LEFT], vec3(-2.4f, 0, S));
        whole(rig.shoulders[RIGHT], vec3(-2.4f, 0, -S));
        for (int i = 0; i < 2; ++i) {
            x_of(rig.hips[size_t(i)], -0.4f * std::sin(PI * u));
            x_of(rig.knees[size_t(i)], 0.8f * std::sin(PI * u));
        }
    } else if (t < 2.15f) {
        float u = (t - 1.2f) / 0.95f, theta = -TAU * u;
        pose.pitch = theta;
        ox = 1.3f;
        oz = -0.6f * std::sin(theta) - 0.35f * u;
        pose.hop = std::sin(PI * u) + 0.6f - 0.6f * std::cos(theta);
        whole(rig.shoulders[LEFT], vec3(-2.6f, 0, 0.3f));
        whole(rig.shoulders[RIGHT], vec3(-2.6f, 0, -0.3f));
        for (int i = 0; i < 2; ++i) {
            x_of(rig.hips[size_t(i)], -1.3f * std::sin(PI * u));
            x_of(rig.knees[size_t(i)], 1.9f * std::sin(PI * u));
        }
    } else if (t < 2.6f) {
        float u = (t - 2.15f) / 0.45f;
        ox = 1.3f;
        oz = -0.35f;
        whole(rig.shoulders[LEFT], vec3(-2.9f, 0, 0.5f));
        whole(rig.shoulders[RIGHT], vec3(-2.9f, 0, -0.5f));
        for (int i = 0; i < 2; ++i) {
            x_of(rig.hips[size_t(i)], -0.3f * (1 - u));
            x_of(rig.knees[size_t(i)], 0.6f * (1 - u));
        }
        pose.hop = -0.06f * (1 - u);
    } else {
        float u = std::min((t - 2.6f) / 0.9f, 1.0f), e = ease(u);
        ox = 1.3f * (1 - e);
        oz = -0.35f * (1 - e);
        // The run stops a little before the end, so the last frames face forward while the root
        // eases into place. The shoulders are not written then and keep the last running angle.
        if (u < 0.92f) {
            _run_cycle(rig, t, -1.0f, pose);
        } else {
            rig.root->set_rotation_y(0.0f);
            pose.hop = 0.0f;
        }
    }
    set_offset(rig, ox, oz);
}

void Celebrations::_baseball(Chibi::Rig& rig, float t, Pose& pose) {
    Chibi::Props& p = rig.props;
    if (t < 1.3f) p.bat->show();
    float ry = 0.0f;
    if (t < 0.5f) {
        float u = ease(std::min(t / 0.3f, 1.0f));
        ry = 0.9f * u;
        whole(rig.shoulders[RIGHT], vec3(-1.2f * u, 0, -S));
        whole(rig.shoulders[LEFT], vec3(-1.2f * u, 0, S - 0.9f * u));
        x_of(rig.elbows[RIGHT], -1.1f * u);
        x_of(rig.elbows[LEFT], -1.1f * u);
    } else if (t < 0.72f) {
        float u = ease((t - 0.5f) / 0.22f);
        ry = 0.9f - 2.3f * u;
        whole(rig.shoulders[RIGHT], vec3(-1.2f - 0.35f * u, 0, -S));
        whole(rig.shoulders[LEFT], vec3(-1.2f - 0.35f * u, 0, S - 0.9f + 0.3f * u));
        x_of(rig.elbows[RIGHT], -1.1f * (1 - u));
        x_of(rig.elbows[LEFT], -1.1f * (1 - u));
        p.bat->set_rotation_z(-1.57f * u);
    } else if (t < 1.3f) {
        float u = ease((t - 0.72f) / 0.58f);
        ry = -1.4f - 0.3f * u;
        whole(rig.shoulders[RIGHT], vec3(-1.55f - u, 0, -S - 0.3f * u));
        whole(rig.shoulders[LEFT], vec3(-1.55f - u, 0, S - 0.6f));
        x_of(rig.elbows[RIGHT], -1.2f * u);
        x_of(rig.elbows[LEFT], -1.2f * u);
        p.bat->set_rotation_z(-1.57f - 0.6f * u);
    } else {
        // From here the right arm uses the same mount and angles as _continencia. The left
        // shoulder is not written and keeps its last swing angle.
        float u = ease(std::min((t - 1.3f) / 0.35f, 1.0f));
        ry = -1.7f + 1.4f * u;
        mount_to(rig, RIGHT, vec3(-0.25f, 0.99f, 0.18f), u);
        whole(rig.shoulders[RIGHT], vec3(-2.52f * u, 0, -S + (0.3f + S) * u));
        x_of(rig.head, -0.28f * u);
        yaw_of(rig.head, 0.3f * u);
    }
    rig.root->set_rotation_y(ry);
    // The ball has its own clock, running from 0.62 to 2.42 across the body's stages. Its height
    // follows a parabola that peaks at about 1.96 near u = 0.73; from u = 1 on it is no longer
    // shown.
    if (t > 0.62f) {
        float u = std::min((t - 0.62f) / 1.8f, 1.0f);
        if (u < 1.0f) {
            p.ball->show();
            p.ball->set_position(vec3(-0.4f - 2.6f * u, 0.8f + 3.2f * u - 2.2f * u * u, 0.3f - 3.5f * u));
            p.ball->set_scale(vec3(1.0f - 0.7f * u));
        }
    }
    pose.hop = 0.0f;
}

void Celebrations::_mascara(Chibi::Rig& rig, float t, Pose& pose) {
    float e = ease(std::min(t / 0.3f, 1.0f));
    mount_to(rig, LEFT, vec3(0.17f, 0.95f, 0.24f), e);
    mount_to(rig, RIGHT, vec3(-0.17f, 0.95f, 0.24f), e);
    whole(rig.shoulders[LEFT], vec3(-2.17f * e, 0, S + (-0.39f - S) * e));
    whole(rig.shoulders[RIGHT], vec3(-2.17f * e, 0, -S + (0.39f + S) * e));
    x_of(rig.head, 0.08f * e);
    pose.pitch = 0.06f * e;
    pose.hop = 0.01f * e * std::sin(2.5f * t);
}

void Celebrations::_continencia(Chibi::Rig& rig, float t, Pose& pose) {
    float e = ease(std::min(t / 0.25f, 1.0f));
    mount_to(rig, RIGHT, vec3(-0.25f, 0.99f, 0.18f), e);
    whole(rig.shoulders[RIGHT], vec3(-2.52f * e, 0, -S + (0.3f + S) * e));
    whole(rig.shoulders[LEFT], vec3(0, 0, S * (1 - e) + 0.05f * e));
    pose.pitch = -0.05f * e;
    pose.hop = 0.0f;
}

// Five stages: turn away, run to z = -0.35, crouch, jump with a second half turn, and the landing
// pose. The two half turns make a full one, so the last stage can write yaw 0 without a visible
// jump.
void Celebrations::_giro(Chibi::Rig& rig, float t, Pose& pose) {
    float oz = 0.0f;
    if (t < 0.15f) {
        rig.root->set_rotation_y(PI * ease(t / 0.15f));
    } else if (t < 0.6f) {
        rig.root->set_rotation_y(PI);
        oz = -0.35f * ease((t - 0.15f) / 0.45f);
        float s = std::sin(20 * t);
        x_of(rig.hips[LEFT], 0.8f * s);
        x_of(rig.hips[RIGHT], -0.8f * s);
        x_of(rig.knees[LEFT], std::max(0.0f, s));
        x_of(rig.knees[RIGHT], std::max(0.0f, -s));
        whole(rig.shoulders[LEFT], vec3(-0.7f * s, 0, S));
        whole(rig.shoulders[RIGHT], vec3(0.7f * s, 0, -S));
        x_of(rig.elbows[LEFT], -0.8f);
        x_of(rig.elbows[RIGHT], -0.8f);
        pose.hop = 0.05f * std::abs(s);
    } else if (t < 0.75f) {
        float u = std::sin(PI * (t - 0.6f) / 0.15f);
        rig.root->set_rotation_y(PI);
        oz = -0.35f;
        for (int i = 0; i < 2; ++i) {
            x_of(rig.hips[size_t(i)], -0.4f * u);
            x_of(rig.knees[size_t(i)], 0.9f * u);
        }
        whole(rig.shoulders[LEFT], vec3(0.6f * u, 0, S));
        whole(rig.shoulders[RIGHT], vec3(0.6f * u, 0, -S));
        pose.hop = -0.1f * u;
    } else if (t < 1.25f) {
        float u = (t - 0.75f) / 0.5f;
        rig.root->set_rotation_y(PI + PI * ease(u));
        oz = -0.35f;
        pose.hop = 0.8f * std::sin(PI * u);
        whole(rig.shoulders[LEFT], vec3(-2.6f * std::sin(PI * u), 0, 0.3f));
        whole(rig.shoulders[RIGHT], vec3(-2.6f * std::sin(PI * u), 0, -0.3f));
        // The legs open only in the second half of the jump: w takes ease(0) until u = 0.5, and u
        // = 0.75 gives ease(0.5). The landing stage holds the same 0.45 spread.
        float w = ease(std::max(0.0f, (u - 0.5f) / 0.5f));
        whole(rig.hips[LEFT], vec3(0, 0, 0.45f * w));
        whole(rig.hips[RIGHT], vec3(0, 0, -0.45f * w));
    } else {
        float g = std::min((t - 1.25f) / 0.12f, 1.0f);
        float shake = t < 1.9f ? 0.015f * std::sin(40 * t) : 0.0f;
        rig.root->set_rotation_y(0.0f);
        oz = -0.35f;
        whole(rig.hips[LEFT], vec3(0, 0, 0.45f));
        whole(rig.hips[RIGHT], vec3(0, 0, -0.45f));
        for (int i = 0; i < 2; ++i) x_of(rig.knees[size_t(i)], 0.45f * g);
        whole(rig.shoulders[LEFT], vec3(0.55f * g + shake, 0, 0.6f * g));
        whole(rig.shoulders[RIGHT], vec3(0.55f * g - shake, 0, -0.6f * g));
        pose.pitch = -0.15f * g;
        x_of(rig.head, -0.25f * g);
        pose.hop = -0.1f * g;
    }
    set_offset(rig, 0.0f, oz);
}

void Celebrations::_testa(Chibi::Rig& rig, float t, Pose& pose) {
    float e = ease(std::min(t / 0.25f, 1.0f));
    mount_to(rig, RIGHT, vec3(-0.2f, 1.02f, 0.22f), e);
    whole(rig.shoulders[RIGHT], vec3(-2.48f * e, 0, -S + (0.486f + S) * e));
    x_of(rig.head, 0.3f * e);
    whole(rig.shoulders[LEFT], vec3(-0.4f * e, 0, S + 0.5f * e));
    x_of(rig.elbows[LEFT], -0.9f * e);
    // b counts beats of 0.28 and f is the place inside one. At t = 0.35, b is 1 and f is 0.25, so
    // it is the right leg's turn and its swing, which takes the first quarter of the beat, has
    // just finished.
    float b = std::floor(t / 0.28f);
    float f = t / 0.28f - b;
    float side = int(b) % 2 == 0 ? 1.0f : -1.0f;
    float sw = std::min(f / 0.25f, 1.0f);
    float out = ease(sw) * e;
    // The other leg comes home from the previous beat's kick; on beat 0 there was none, so it
    // stays put.
    float back = b == 0.0f ? 0.0f : (1 - ease(sw)) * e;
    float bend = 0.25f * (1 - std::sin(PI * f)) * e;
    if (side > 0.0f) {
        whole(rig.hips[LEFT], vec3(0, 0, 0.62f * out));
        whole(rig.hips[RIGHT], vec3(0, 0, -0.62f * back));
        x_of(rig.knees[RIGHT], bend);
    } else {
        whole(rig.hips[LEFT], vec3(0, 0, 0.62f * back));
        whole(rig.hips[RIGHT], vec3(0, 0, -0.62f * out));
        x_of(rig.knees[LEFT], bend);
    }
    rig.root->set_rotation_z(-0.08f * side * e);
    rig.root->set_rotation_y(0.0f);
    pose.hop = 0.09f * e * std::sin(PI * f);
}

void Celebrations::_taca(Chibi::Rig& rig, float t, Pose& pose) {
    float e = ease(std::min(t / 0.35f, 1.0f));
    Chibi::Props& p = rig.props;
    p.trophy->show();
    p.trophy->set_scale(vec3(std::max(0.001f, std::min(t / 0.2f, 1.0f))));
    // The wobble waits until the arms are up at 0.35 and fades in over the next 0.2, so it starts
    // without a jerk. The same w drives the arms, the trophy's roll and the hop, keeping them in
    // step.
    float late = std::max(0.0f, t - 0.35f);
    float w = std::sin(9 * late) * std::min(late / 0.2f, 1.0f);
    whole(rig.shoulders[RIGHT], vec3(-2.95f * e + 0.18f * w, 0, -S + (-0.55f + S) * e));
    whole(rig.shoulders[LEFT], vec3((-2.4f - 0.35f * w) * e, 0, S + (0.35f - S) * e));
    x_of(rig.elbows[LEFT], -0.6f * e * (0.5f + 0.5f * w));
    x_of(rig.head, -0.22f * e);
    p.trophy->set_rotation_z(PI + 0.18f * w);
    pose.hop = 0.12f * std::abs(w);
}

}  // namespace tarku
