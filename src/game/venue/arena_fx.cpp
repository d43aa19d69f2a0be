/*
 * Runs the show around the match: cheer timers, a crowd wave, dancing cheerleaders, confetti,
 * sparks and a tint of the ambient light. _setup_common has to run first, since it builds the
 * crowd, dancers and particle pools that the rest works on. After that, point() and intro() set
 * timers and launch particles, and process() turns the timers into motion each frame. Nearly
 * everything reads the two per-team cheer timers, while one random generator feeds the variation.
 * Without a display the crowd is still built, but nothing is animated.
 */
#include "src/game/venue/arena_fx.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

#include "engine/app/app.hpp"
#include "engine/render/custom_shader.hpp"
#include "engine/render/shader_library.hpp"
#include "engine/resource/material.hpp"
#include "engine/resource/primitive_meshes.hpp"
#include "engine/scene/multi_mesh_instance_3d.hpp"
#include "src/game/match/court.hpp"
#include "src/game/match/feel.hpp"
#include "src/game/presentation/stats_group.hpp"
#include "src/game/venue/crowd.hpp"
#include "src/player/look.hpp"

namespace tarku {

namespace {

using engine::Color;
constexpr float PI = std::numbers::pi_v<float>;
constexpr float TAU = 2.0f * PI;

// Eased ramp from 0 at a to 1 at b, flat outside that range. The two edges must differ, because
// their distance is the divisor.
float smoothstep01(float a, float b, float x) {
    float u = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return u * u * (3.0f - 2.0f * u);
}

float lerpf(float a, float b, float t) {
    return a + (b - a) * t;
}

glm::vec3 lerp3(const glm::vec3& a, const glm::vec3& b, float t) {
    return a + (b - a) * t;
}

// Brings an angle into the range from -PI up to PI, so that a difference of two yaws gives the
// short way round. For 3.5, the sum 6.642 leaves 0.358 after fmod, which gives -2.783. fmod keeps
// the sign of its input, hence the extra turn for negative results.
float wrap_angle(float a) {
    a = std::fmod(a + PI, TAU);
    if (a < 0.0f) a += TAU;
    return a - PI;
}

// The target white takes the alpha of c, so blending changes the colour but not the opacity.
Color toward_white(const Color& c, float amount) {
    return c.lerp(Color(1.0f, 1.0f, 1.0f, c.a), amount);
}

// A zero basis collapses an instance to a point, which hides a single pool slot without changing
// the instance count.
const engine::Transform3D HIDDEN(glm::mat3(0.0f), glm::vec3(0.0f));

// Cloth waves on the renderer's clock and the vertex's place in the venue, so
// the swing travels across the hall; the top edge (v = 0) never moves.
constexpr const char* CLOTH_COMMON = R"(
uniform int banner;
uniform vec4 team_color;
uniform vec4 ink;
uniform float sway;
uniform float speed;
uniform float shade;
)";

// The phase is taken from the world position, but the offset is added to the local vertex: along z
// for banners, along x for other cloth.
constexpr const char* CLOTH_VERTEX = R"(
    COLOR = srgb_to_linear(COLOR);
    vec3 w = (MODEL_MATRIX * vec4(VERTEX, 1.0)).xyz;
    float v = UV.y;
    float wave = sin(TIME * speed + 0.5 * w.x + 0.6 * w.z + 2.5 * v) * sway * v;
    if (banner == 1) VERTEX.z += wave; else VERTEX.x += wave;
)";

// Layers are painted in order and later tests overwrite earlier ones, so the ink border goes last.
// The hem is cut at v = 0.86 in the middle and at 1.0 at the sides, which leaves a notch. Banner
// colours are mixed in sRGB and converted once at the end; the other branch uses COLOR, which the
// vertex stage has already converted.
constexpr const char* CLOTH_FRAGMENT = R"(
    vec3 color;
    if (banner == 1) {
        float u = UV.x;
        float v = UV.y;
        if (v > 0.86 + 0.28 * abs(u - 0.5)) discard;
        color = team_color.rgb;
        if (abs(v - 0.12) <= 0.03) color = vec3(1.0);
        vec2 q = vec2(u - 0.5, 1.9 * (v - 0.42));
        float d = length(q);
        if (d <= 0.3) color = vec3(1.0, 0.85, 0.25);
        if (abs(d - 0.3) <= 0.025) color = ink.rgb;
        if (abs(q.x) <= 0.02 && d <= 0.3) color = ink.rgb;
        if (min(min(u, 1.0 - u), v) <= 0.03) color = ink.rgb;
        color = srgb_to_linear(color);
    } else {
        color = COLOR.rgb;
    }
    ALBEDO = color * shade;
)";

// Every _cloth call comes through here, but call_once lets the program be registered a single time
// per process.
void register_cloth_program() {
    static std::once_flag once;
    std::call_once(once, [] {
        engine::CustomShader shader;
        shader.common = CLOTH_COMMON;
        shader.vertex = CLOTH_VERTEX;
        shader.fragment = CLOTH_FRAGMENT;
        shader.lighting = engine::CustomShader::Lighting::UNSHADED;
        engine::ShaderLibrary::get().add_program(ArenaFx::CLOTH_SHADER, std::move(shader));
    });
}

}  // namespace

// Effects need both a running App and a display; with no App the node counts as disabled.
ArenaFx::ArenaFx() : engine::Node3D(NODE_NAME) {
    set_stats_group(STATS_DRESSING);
    engine::App* app = engine::App::get();
    _enabled = app != nullptr && app->has_display();
}

// Takes the display state from the caller instead of asking App.
ArenaFx::ArenaFx(bool display) : engine::Node3D(NODE_NAME), _enabled(display) {
    set_stats_group(STATS_DRESSING);
}

float ArenaFx::_draw(float from, float to) {
    return float(_rng.randf_range(from, to));
}

// Returns true only if the animated parts were built, so a caller can tell whether to add its own.
// The node takes over the seats and shares the environment, which may be null.
bool ArenaFx::_setup_common(std::vector<SpectatorSeat> seats, std::shared_ptr<engine::Environment> env,
                            bool beach) {
    _seats = std::move(seats);
    _beach = beach;
    // The fixed seed comes before the crowd is built, so the crowd starts from the same random
    // state in every run. The generator is seeded again below for the show itself.
    _rng.seed_with(CROWD_SEED);
    _crowd = make_child<Crowd>();
    _crowd->set_stats_group(STATS_CROWD);
    _crowd->build(_seats, TEAM_COLORS, _rng, beach);
    _env = std::move(env);
    // Kept as the base colour that _update_ambient blends from. It has to be read before the first
    // tint is written.
    _ambient = _env ? _env->ambient_color() : Color();
    if (!_enabled) {
        _crowd->set_processing(false);
        set_processing(false);
        return false;
    }
    // A given show_seed makes the show's random sequence start from a known state; otherwise each
    // run differs.
    if (show_seed)
        _rng.seed_with(*show_seed);
    else
        _rng.randomize();
    // The first wave comes sooner than later ones, after 40% of a normal wait.
    _ola_wait = _draw(OLA_EVERY_MIN, OLA_EVERY_MAX) * 0.4f;
    _build_cheerleaders();
    _build_particles();
    return true;
}

// Strength of a team's cheer from 0 to 1. It stays at 1 while more than CHEER_FADE seconds remain,
// then falls in a straight line to 0. The team is used as an index, so it must be 0 or 1.
float ArenaFx::_cheer_amount(int team) const {
    return std::clamp(_cheer[size_t(team)] / CHEER_FADE, 0.0f, 1.0f);
}

float ArenaFx::cheer_amount(int team) const {
    return _cheer_amount(team);
}

void ArenaFx::process(double delta_d) {
    if (!_enabled) return;
    auto delta = float(delta_d);
    _time += delta;
    // Timers run down before anything reads them, so all the steps below see the same cheer state
    // unless a demo point changes it.
    for (float& timer : _cheer) timer = std::max(0.0f, timer - delta);
    float any = std::max(_cheer_amount(0), _cheer_amount(1));
    float hype_goal = rally ? 1.0f : HYPE_IDLE;
    // Moves hype toward its goal by at most HYPE_SPEED per second, so the crowd's mood slides when
    // a rally starts or ends. The clamp also stops it from overshooting.
    _hype += std::clamp(hype_goal - _hype, -HYPE_SPEED * delta, HYPE_SPEED * delta);
    if (demo) _update_demo(delta);
    _update_ola(delta, any);
    if (_crowd) {
        _crowd->cheer = glm::vec2(_cheer_amount(0), _cheer_amount(1));
        _crowd->hype = _hype;
        _crowd->ball = ball_pos;
    }
    _update_dancers(delta);
    _update_confetti(delta);
    _update_sparks(delta);
    _update_extra(delta, any);
    _update_ambient(any);
}

// Starts the celebration for one team; a team other than 0 or 1 is ignored. A new point replaces
// the running cheer, since the other team's timer is cleared. Clearing _both lets the ambient tint
// show again after an intro.
void ArenaFx::point(int team, bool big) {
    if (!_enabled || team < 0 || team > 1) return;
    _cheer[size_t(team)] = big ? CHEER_TIME_BIG : CHEER_TIME;
    _cheer[size_t(1 - team)] = 0.0f;
    _cheer_team = team;
    _cheer_big = big;
    _both = false;
    _stop_ola();
    for (Dancer& d : _dancers)
        if (d.team == team) d.spin = 1.0f;
    _confetti_cannons(team);
    if (big) {
        _confetti_rain(team);
        _sparks_t = SPARKS_TIME;
    }
}

// Both teams cheer for the given time, with cannons on both sides. _both keeps the ambient light
// at its base colour, as no single team should tint it.
void ArenaFx::intro(float duration) {
    if (!_enabled) return;
    _cheer = {duration, duration};
    _cheer_big = false;
    _both = true;
    _stop_ola();
    _sparks_t = SPARKS_TIME;
    _confetti_cannons(0);
    _confetti_cannons(1);
    for (Dancer& d : _dancers) d.spin = 1.0f;
}

// A negative _ola_t means no wave is running. _ola_wait is left alone: it is already at or below
// zero during a wave, so after an interruption a new wave can start as soon as _update_ola gets
// any == 0.
void ArenaFx::_stop_ola() {
    _ola_t = -1.0f;
}

// Plays random points on a timer, with one in five big. It goes through point(), so demo
// celebrations follow the same path as real ones.
void ArenaFx::_update_demo(float delta) {
    _demo_wait -= delta;
    if (_demo_wait > 0.0f) return;
    _demo_wait = _draw(DEMO_POINT_MIN, DEMO_POINT_MAX);
    int team = int(_rng.randi_range(0, 1));
    bool big = _rng.randf() < 0.2;
    point(team, big);
}

// Two states share this method: idle counts _ola_wait down, and running advances _ola_t for 10
// seconds. A wave starts only when the wait is over and the passed cheer strength is exactly 0.
void ArenaFx::_update_ola(float delta, float any) {
    if (_ola_t < 0.0f) {
        _ola_wait -= delta;
        if (_ola_wait <= 0.0f && any == 0.0f) {
            _ola_t = 0.0f;
            _ola_start = float(_rng.randf());
        }
        if (_crowd) _crowd->ola_amp = 0.0f;
        return;
    }
    _ola_t += delta;
    if (_crowd) {
        _crowd->ola_pos = _ola_start + _ola_t / OLA_LAP * 1.1f;
        // Fades in over the first second and out between seconds 9 and 10; at 9.5 the amplitude is
        // 0.5. It has reached 0 when the wave ends, so nothing jumps.
        _crowd->ola_amp = smoothstep01(0.0f, 1.0f, _ola_t) * (1.0f - smoothstep01(9.0f, 10.0f, _ola_t));
    }
    if (_ola_t > 10.0f) {
        _ola_t = -1.0f;
        _ola_wait =
            demo ? _draw(OLA_EVERY_DEMO_MIN, OLA_EVERY_DEMO_MAX) : _draw(OLA_EVERY_MIN, OLA_EVERY_MAX);
    }
}

// ---------------------------------------------------------------- cheerleaders

void ArenaFx::_build_cheerleaders() {
    static constexpr std::array<const char*, 4> HAIR_STYLES{"rabo", "chiquinha", "coque", "rabo"};
    static constexpr std::array<int, 4> HAIR_COLOR{0, 3, 4, 1};
    static constexpr std::array<int, 4> SKIN{1, 3, 0, 4};
    std::vector<CheerleaderSpot> spots = _cheerleader_spots();
    for (size_t n = 0; n < spots.size(); ++n) {
        const CheerleaderSpot& spot = spots[n];
        int team = std::clamp(spot.team, 0, 1);
        Dancer d;
        d.team = team;
        d.root = make_child<engine::Node3D>("Cheerleader");
        d.root->set_position(spot.pos);
        d.root->set_rotation_y(Court::side_sign(team) * PI * 0.5f);
        // Two nested nodes keep the motions apart: the root holds the place and the yaw toward the
        // ball, while the visual carries hop, sway and the celebration spin.
        d.visual = d.root->make_child<engine::Node3D>("visual");
        nlohmann::ordered_json raw = {{"body", "fem"},
                                      {"hairStyle", HAIR_STYLES[n % 4]},
                                      {"hairColor", HAIR_COLOR[n % 4]},
                                      {"skin", SKIN[n % 4]},
                                      {"top", "regata"},
                                      {"topColor", Look::TEAM_COLOR},
                                      {"topColor2", 4},
                                      {"bottomColor", 4},
                                      {"headAcc", "faixa"},
                                      {"headColor", 4},
                                      {"number", 0}};
        d.rig = Chibi::build(d.visual, Look::sanitize(raw), TEAM_COLORS[size_t(team)]);
        // Even dancers get pompoms in a lightened team colour, odd ones nearly white.
        Color pom = n % 2 == 0 ? toward_white(TEAM_COLORS[size_t(team)], 0.1f) : Color(0.97f, 0.97f, 0.97f);
        for (engine::Node3D* shoulder : d.rig.shoulders)
            if (shoulder) _build_pompom(shoulder, pom);
        _dancers.push_back(d);
    }
}

void ArenaFx::_build_pompom(engine::Node3D* shoulder, const Color& color) {
    // The offset is in the shoulder's space, just past the end of the arm, so the pompom swings
    // with the arm without any update of its own.
    glm::vec3 hand(0.0f, -(Chibi::ARM_LEN + 0.06f), 0.0f);
    Chibi::part(shoulder, _ball_mesh(0.1f), hand, color);
    for (int k = 0; k < 7; ++k) {
        glm::vec3 dir(0.0f, -1.0f, 0.0f);
        // Six small balls form a ring tilted a little downward (cos 1.9 is about -0.32), and the
        // last one hangs straight down.
        if (k < 6) {
            float heading = TAU * float(k) / 7.0f;
            dir = glm::vec3(std::sin(1.9f) * std::cos(heading), std::cos(1.9f),
                            std::sin(1.9f) * std::sin(heading));
        }
        Chibi::part(shoulder, _ball_mesh(0.065f), hand + 0.09f * dir, color);
    }
}

// Picks a target pose from an eight-beat routine, blends it with cheering or sulking, then eases
// the joints toward it. All dancers share one beat and so move in step.
void ArenaFx::_update_dancers(float delta) {
    if (_dancers.empty()) return;
    float beat = _time * DANCE_BPS;
    float count = std::fmod(beat, 8.0f);
    // Exponential easing covers the same share of the distance per second at any frame rate. At 60
    // frames per second it is about 0.26 per frame.
    float k = 1.0f - std::exp(-18.0f * delta);
    for (Dancer& d : _dancers) {
        float hop = 0.05f * std::abs(std::sin(PI * beat));
        float sway = 0.08f * std::sin(PI * beat);
        float head = 0.05f * std::sin(PI * beat / 2.0f);
        std::array<float, 2> legs{0.0f, 0.0f};
        std::array<glm::vec2, 2> arms;  // (raise, inward)
        // Beats 0 to 4 pump the arms in turn, 4 to 6 hold them high with bigger hops, 6 to 7 swing
        // the body, and 7 to 8 do a kick with one leg that peaks at 7.5.
        if (count < 4.0f) {
            float u = 0.5f + 0.5f * std::sin(PI * beat);
            arms[0] = {lerpf(0.5f, 3.0f, u), lerpf(-0.9f, -0.4f, u)};
            arms[1] = {lerpf(3.0f, 0.5f, u), lerpf(-0.4f, -0.9f, u)};
        } else if (count < 6.0f) {
            arms[0] = arms[1] = {2.7f, -0.7f};
            hop = 0.18f * std::abs(std::sin(PI * beat));
        } else if (count < 7.0f) {
            arms[0] = arms[1] = {1.3f, 0.5f};
            sway = 0.15f * std::sin(TAU * beat);
        } else {
            arms[0] = arms[1] = {1.6f, -1.3f};
            legs[1] = 1.5f * std::sin(PI * std::clamp(count - 7.0f, 0.0f, 1.0f));
        }
        float mine = _cheer_amount(d.team);
        // Sulking follows the other team's cheer but is scaled down by the dancer's own, so in an
        // intro with both at full strength nobody sulks.
        float sad = _cheer_amount(1 - d.team) * (1.0f - mine);
        if (mine > 0.0f) {
            float shake = 0.3f * std::sin(18.0f * _time);
            // Mixing by cheer strength lets the dancers slide back into the routine while the
            // timer fades.
            arms[0] = glm::mix(arms[0], glm::vec2(2.8f + shake, -0.7f), mine);
            arms[1] = glm::mix(arms[1], glm::vec2(2.8f - shake, -0.7f), mine);
            hop = lerpf(hop, 0.4f * std::abs(std::sin(9.0f * _time)), mine);
            legs = {0.0f, 0.0f};
            head = 0.25f;
        } else if (sad > 0.0f) {
            arms[0] = glm::mix(arms[0], glm::vec2(-0.1f, -0.1f), sad);
            arms[1] = glm::mix(arms[1], glm::vec2(-0.1f, -0.1f), sad);
            hop *= 1.0f - sad;
            sway *= 1.0f - sad;
            legs = {0.0f, 0.0f};
            head = lerpf(head, -0.35f, sad);
        }
        for (int s = 0; s < 2; ++s) {
            engine::Node3D* shoulder = d.rig.shoulders[size_t(s)];
            if (!shoulder) continue;
            // Poses store inward once for both arms; the second side needs the opposite sign to
            // mirror it.
            float inward = s == 0 ? arms[size_t(s)].y : -arms[size_t(s)].y;
            glm::vec3 target(arms[size_t(s)].x, 0.0f, inward);
            shoulder->set_rotation(lerp3(shoulder->rotation(), target, k));
            if (engine::Node3D* hip = d.rig.hips[size_t(s)])
                hip->set_rotation_x(lerpf(hip->rotation().x, legs[size_t(s)], k));
        }
        if (d.rig.head) d.rig.head->set_rotation_x(lerpf(d.rig.head->rotation().x, head, k));
        glm::vec3 pos = d.visual->position();
        // Height is set directly, without easing, because the sine already moves smoothly and
        // easing would flatten the quick hops.
        d.visual->set_position(glm::vec3(pos.x, hop * Feel::K_V, pos.z));
        d.visual->set_rotation_z(lerpf(d.visual->rotation().z, sway, k));
        if (d.spin > 0.0f) {
            // One full turn in 0.7 seconds. The yaw starts at TAU, which looks the same as 0,
            // passes three quarters of a turn at spin 0.5 and ends at 0, so both ends face
            // forward.
            d.spin = std::max(0.0f, d.spin - delta / 0.7f);
            float left = 1.0f - d.spin;
            d.visual->set_rotation_y(d.spin > 0.0f ? TAU * (1.0f - left * left) : 0.0f);
        } else {
            d.visual->set_rotation_y(0.0f);
        }
        glm::vec3 to = ball_pos - d.root->position();
        float facing = Court::side_sign(d.team) * PI * 0.5f;
        // Both signs are negated because this is the yaw that points the node's -Z axis at the
        // ball.
        float bearing = std::atan2(-to.x, -to.z);
        // The turn is limited to 0.7 radians, about 40 degrees, either side of the resting
        // direction. Wrapping before the clamp keeps a ball across the PI seam from pushing the
        // dancer to the wrong limit.
        float target = facing + std::clamp(wrap_angle(bearing - facing), -0.7f, 0.7f);
        float yaw = d.root->rotation().y;
        d.root->set_rotation_y(yaw + wrap_angle(target - yaw) * (1.0f - std::exp(-3.0f * delta)));
    }
}

// ---------------------------------------------------------------- particles

std::shared_ptr<engine::MultiMesh> ArenaFx::_pool_multimesh(engine::Mesh::Surface shape, int count,
                                                            bool both_faces, const char* name) {
    auto material = engine::Material::create(engine::Material::Kind::UNSHADED);
    material->set_receive_shadows(false);
    // Flat shapes need both faces, or they would vanish whenever they turn their back to the
    // camera.
    if (both_faces) material->set_cull_mode(engine::Material::CullMode::DISABLED);
    auto mm = engine::MultiMesh::create();
    mm->set_mesh(engine::Mesh::from_surface(std::move(shape), material));
    mm->set_use_colors(true);
    mm->set_instance_count(count);
    for (int i = 0; i < count; ++i) mm->set_instance_transform(i, HIDDEN);
    mm->set_visible_instance_count(0);
    auto* node = make_child<engine::MultiMeshInstance3D>(name);
    node->set_multimesh(mm);
    node->set_material_override(material);
    node->set_cast_shadow(false);
    return mm;
}

void ArenaFx::_build_particles() {
    _confetti.assign(CONFETTI_MAX, Confetti{});
    _sparks.assign(SPARKS_MAX, Spark{});
    _c_mesh = _pool_multimesh(engine::PrimitiveMeshes::quad(glm::vec2(CONFETTI_W, CONFETTI_H)), CONFETTI_MAX,
                              true, "Confetti");
    _s_mesh = _pool_multimesh(engine::PrimitiveMeshes::box(glm::vec3(0.07f)), SPARKS_MAX, false, "Sparks");
    // Cannons, confetti shots and sparks all use this list, so it is filled once here before the
    // cannons are placed.
    _corner_list = _corners();
    auto barrel = engine::PrimitiveMeshes::make(engine::PrimitiveMeshes::cylinder(0.16f, 0.2f, 0.6f, 12, 1));
    const glm::vec3 aim_at(0.0f, 8.0f, 0.0f);
    for (const glm::vec3& corner : _corner_list) {
        glm::vec3 centre = corner + glm::vec3(0.0f, 0.3f, 0.0f);
        auto* cannon = Chibi::part(this, barrel, centre, Color(0.22f, 0.22f, 0.28f));
        cannon->set_name("Cannon");
        Chibi::_aim(cannon, glm::normalize(aim_at - centre));
        _cannons.push_back(cannon);
    }
}

void ArenaFx::_confetti_cannons(int team) {
    float sign = Court::side_sign(team);
    for (const glm::vec3& c : _corner_list) {
        // Fires only from corners on the team's own half; a corner at x = 0 belongs to neither
        // side.
        if (c.x * sign <= 0.0f) continue;
        // The shot goes mostly up and leans toward the centre: a corner at x 10, z 6 gives (-0.3,
        // 1, -0.3) before normalizing.
        glm::vec3 aim = glm::normalize(glm::vec3(-0.03f * c.x, 1.0f, -0.05f * c.z));
        for (int i = 0; i < CONFETTI_CANNON; ++i) {
            float a = _draw(-0.25f, 0.25f);
            float b = _draw(-0.25f, 0.25f);
            float speed = _draw(9.0f, 15.0f);
            _add_confetti(c + glm::vec3(0.0f, 0.6f, 0.0f),
                          glm::normalize(aim + glm::vec3(a, 0.0f, b)) * speed, team);
        }
    }
}

// Drops pieces from 9 to 13 units up over the whole court plus a 2-unit margin, with no starting
// vertical speed.
void ArenaFx::_confetti_rain(int team) {
    float hl = Court::half_length() + 2.0f;
    float hw = Court::half_width() + 2.0f;
    for (int i = 0; i < CONFETTI_RAIN; ++i) {
        glm::vec3 at(_draw(-hl, hl), _draw(9.0f, 13.0f), _draw(-hw, hw));
        float vx = _draw(-0.5f, 0.5f);
        float vz = _draw(-0.5f, 0.5f);
        _add_confetti(at, glm::vec3(vx, 0.0f, vz), team);
    }
}

// Writes into the next slot of a ring, so a full pool loses its oldest pieces first. The pool is
// empty until _build_particles has run, and then the call does nothing.
void ArenaFx::_add_confetti(const glm::vec3& at, const glm::vec3& vel, int team) {
    if (_confetti.empty()) return;
    int slot = _c_next;
    _c_next = (_c_next + 1) % CONFETTI_MAX;
    Confetti& c = _confetti[size_t(slot)];
    c.pos = at;
    c.vel = vel;
    c.life = _draw(5.0f, 8.0f);
    glm::vec3 axis(_draw(-1.0f, 1.0f), _draw(-1.0f, 1.0f), _draw(-1.0f, 1.0f));
    // A nearly zero axis cannot be normalized without dividing by about zero, so the vertical axis
    // stands in.
    c.axis = glm::length(axis) > 1e-4f ? glm::normalize(axis) : glm::vec3(0.0f, 1.0f, 0.0f);
    c.spin = _draw(4.0f, 10.0f);
    const Color& tc = TEAM_COLORS[size_t(team)];
    // The team colour is listed twice, which gives it two chances in five.
    const std::array<Color, 5> choices{tc, toward_white(tc, 0.35f), Color(1.0f, 1.0f, 1.0f), GOLD, tc};
    _c_mesh->set_instance_color(slot, choices[size_t(_rng.randi_range(0, 4))]);
    // Not a true count: any non-zero value makes _update_confetti run again, and that stores the
    // real number.
    _c_alive = CONFETTI_MAX;
}

void ArenaFx::_update_confetti(float delta) {
    if (_c_alive == 0) return;
    int alive = 0;
    for (int i = 0; i < CONFETTI_MAX; ++i) {
        Confetti& c = _confetti[size_t(i)];
        if (c.life <= 0.0f) {
            // A life of -1 marks a slot as already hidden, so the hiding transform is written once
            // and not on every frame.
            if (c.life > -1.0f) {
                c.life = -1.0f;
                _c_mesh->set_instance_transform(i, HIDDEN);
            }
            continue;
        }
        c.life -= delta;
        ++alive;
        glm::mat3 basis;
        if (c.pos.y > 0.02f) {
            c.vel.y -= 9.0f * delta;
            float drag = std::exp(-1.6f * delta);
            c.vel.x *= drag;
            c.vel.z *= drag;
            // Limits the fall speed. Braking at 30 outweighs gravity at 9, and the min stops at
            // exactly -CONFETTI_FALL instead of bouncing above it.
            if (c.vel.y < -CONFETTI_FALL) c.vel.y = std::min(-CONFETTI_FALL, c.vel.y + 30.0f * delta);
            // Added to the position rather than the velocity, so drag does not damp it. The index
            // shifts the phase so that pieces do not flutter together.
            glm::vec3 flutter(0.6f * std::sin(3.0f * _time + float(i)), 0.0f,
                              0.6f * std::cos(2.3f * _time + 1.7f * float(i)));
            c.pos += (c.vel + flutter) * delta;
            basis = engine::Transform3D::basis_from_axis_angle(c.axis, _time * c.spin + float(i));
        } else {
            // A landed piece sits at exactly 0.02, so the height test fails from then on and it
            // stays put. It lies flat, turned by its index so the pieces do not line up.
            c.pos.y = 0.02f;
            c.vel = glm::vec3(0.0f);
            basis = engine::Transform3D::basis_from_euler(glm::vec3(-PI * 0.5f, float(i), 0.0f));
        }
        // Shrinks over the last half second: with 0.25 seconds left, the piece is at half size.
        float scale = std::clamp(c.life / 0.5f, 0.0f, 1.0f);
        _c_mesh->set_instance_transform(i, engine::Transform3D(basis * scale, c.pos));
    }
    // Live pieces can be anywhere in the ring, so the whole pool is drawn or none of it; dead
    // slots stay invisible through their zero scale.
    _c_mesh->set_visible_instance_count(alive > 0 ? CONFETTI_MAX : 0);
    _c_alive = alive;
}

void ArenaFx::_update_sparks(float delta) {
    if (_sparks.empty()) return;
    if (_sparks_t > 0.0f) {
        _sparks_t -= delta;
        // The fraction left over carries to the next frame, so the rate holds at any frame rate.
        // Each whole unit emits one spark per corner, and a long frame emits several.
        _spark_acc += SPARKS_RATE * delta;
        while (_spark_acc >= 1.0f) {
            _spark_acc -= 1.0f;
            for (const glm::vec3& corner : _corner_list) {
                int slot = _s_next;
                _s_next = (_s_next + 1) % SPARKS_MAX;
                Spark& s = _sparks[size_t(slot)];
                s.pos = corner + glm::vec3(0.0f, 0.7f, 0.0f);
                float vx = _draw(-1.0f, 1.0f);
                float vy = _draw(7.0f, 10.0f);
                float vz = _draw(-1.0f, 1.0f);
                s.vel = glm::vec3(vx, vy, vz);
                s.life = _draw(0.8f, 1.3f);
                float orange = float(_rng.randf());
                float white = float(_rng.randf()) * 0.4f;
                _s_mesh->set_instance_color(
                    slot, GOLD.lerp(Color(1.0f, 0.45f, 0.1f), orange).lerp(Color(1.0f, 1.0f, 1.0f), white));
                _s_alive = SPARKS_MAX;
            }
        }
    }
    // Checked after the emitter, so sparks already in the air finish their flight once the
    // emitting time is over.
    if (_s_alive == 0) return;
    int alive = 0;
    for (int i = 0; i < SPARKS_MAX; ++i) {
        Spark& s = _sparks[size_t(i)];
        if (s.life <= 0.0f) {
            if (s.life > -1.0f) {
                s.life = -1.0f;
                _s_mesh->set_instance_transform(i, HIDDEN);
            }
            continue;
        }
        s.life -= delta;
        ++alive;
        s.vel.y -= 12.0f * delta;
        s.pos += s.vel * delta;
        float scale = std::clamp(s.life / 0.6f, 0.0f, 1.0f);
        _s_mesh->set_instance_transform(i, engine::Transform3D(glm::mat3(scale), s.pos));
    }
    _s_mesh->set_visible_instance_count(alive > 0 ? SPARKS_MAX : 0);
    _s_alive = alive;
}

// Counts the slots themselves, because _c_alive holds the full pool size between a launch and the
// next update.
int ArenaFx::confetti_live() const {
    return int(
        std::count_if(_confetti.begin(), _confetti.end(), [](const Confetti& c) { return c.life > 0.0f; }));
}

int ArenaFx::sparks_live() const {
    return int(std::count_if(_sparks.begin(), _sparks.end(), [](const Spark& s) { return s.life > 0.0f; }));
}

void ArenaFx::_update_ambient(float any) {
    if (!_env) return;
    float since = (_cheer_big ? CHEER_TIME_BIG : CHEER_TIME) - _cheer[size_t(_cheer_team)];
    float pulse = _both ? 0.0f : any * std::clamp(1.0f - since / 1.5f, 0.0f, 1.0f);
    _env->set_ambient_color(_ambient.lerp(TEAM_COLORS[size_t(_cheer_team)], 0.4f * pulse));
}

// ---------------------------------------------------------------- services

engine::MeshInstance3D* ArenaFx::_cloth(std::shared_ptr<engine::Mesh> mesh, int banner, const Color& color,
                                        const engine::Transform3D& transform) {
    // Comes before set_program so that the material names a program that is already registered.
    register_cloth_program();
    auto material = engine::Material::create(engine::Material::Kind::CUSTOM);
    material->set_program(CLOTH_SHADER);
    material->set_cull_mode(engine::Material::CullMode::DISABLED);
    material->set_receive_shadows(false);
    // The one shader draws both kinds of cloth; 1 selects the banner pattern, which also swings
    // wider and slower than the other cloth.
    material->set_parameter("banner", banner);
    material->set_parameter("team_color", engine::Material::ColorParam{color});
    material->set_parameter("ink", engine::Material::ColorParam{Feel::INK});
    material->set_parameter("sway", banner == 1 ? 0.15f : 0.1f);
    material->set_parameter("speed", banner == 1 ? 1.2f : 1.8f);
    material->set_parameter("shade", 0.8f);
    auto* node = make_child<engine::MeshInstance3D>("Cloth");
    node->set_mesh(std::move(mesh));
    node->set_material_override(material);
    node->set_cast_shadow(false);
    node->set_transform(transform);
    return node;
}

std::shared_ptr<engine::Mesh> ArenaFx::_ball_mesh(float r) {
    return engine::PrimitiveMeshes::make(engine::PrimitiveMeshes::sphere(r, 12, 6));
}

}  // namespace tarku
