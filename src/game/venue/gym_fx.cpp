/*
 * Dresses a sports hall with lamp beams, a follow-spot, LED boards, camera flashes, bunting and
 * banners, then animates them. Setup stores the hall's measurements, runs the common setup and, if
 * that succeeds, builds each group of nodes and keeps handles to the materials that change. The
 * per-frame update then feeds those materials the show clock and the cheer strength `any`, which
 * blends the lamps and flashes from idle to celebration. Beam aim, colour, opacity and flash rate
 * come from static functions without member state, so they can be evaluated apart from the scene.
 */
#include "src/game/venue/gym_fx.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/resource/primitive_meshes.hpp"
#include "engine/scene/multi_mesh_instance_3d.hpp"
#include "src/game/match/court.hpp"
#include "src/game/venue/cloth_mesh.hpp"
#include "src/game/venue/led_text.hpp"
#include "src/game/venue/venue_programs.hpp"
#include "src/player/chibi_mesh.hpp"
#include "src/ui/ui_theme.hpp"

namespace tarku {

namespace {

using engine::Color;
using engine::Material;
constexpr float PI = std::numbers::pi_v<float>;

// Does not clamp `t`: values outside 0 to 1 run past `a` or `b`, so callers must pass a strength
// already in range.
float lerpf(float a, float b, float t) {
    return a + (b - a) * t;
}

// Unshaded light added onto the picture, seen from both sides, never hiding
// what lies behind it.
std::shared_ptr<Material> additive_material(const char* program) {
    auto material = Material::create(Material::Kind::CUSTOM);
    material->set_program(program);
    material->set_blend_mode(Material::BlendMode::ADD);
    material->set_transparent(true);
    material->set_cull_mode(Material::CullMode::DISABLED);
    material->set_depth_write(false);
    material->set_receive_shadows(false);
    return material;
}

// The material is set on the node rather than on the mesh, so several nodes can share one mesh
// while each keeps its own parameters, as the lamp cones and the two board screens do.
engine::MeshInstance3D* add_mesh(engine::Node* parent, const char* name, std::shared_ptr<engine::Mesh> mesh,
                                 std::shared_ptr<Material> material) {
    auto* node = parent->make_child<engine::MeshInstance3D>(name);
    node->set_mesh(std::move(mesh));
    node->set_material_override(std::move(material));
    node->set_cast_shadow(false);
    return node;
}

}  // namespace

void GymFx::setup(std::vector<SpectatorSeat> seats, std::shared_ptr<engine::Environment> env,
                  const glm::vec3& gym, const glm::vec2& free_zone, float end_stand_x) {
    // The dressing's places are measured from these, so they come first.
    _gym = gym;
    _free = free_zone;
    _end_stand = end_stand_x;
    // On a false return nothing below is built: the lamp and board lists stay empty and the spot
    // and flash handles stay null, which the per-frame code tests for. `seats` has been moved away
    // by this call, so the flashes read the `_seats` member instead.
    if (!_setup_common(std::move(seats), std::move(env), false)) return;
    VenuePrograms::register_gym();
    _build_beams();
    _build_boards();
    _build_flashes(_seats);
    _build_bunting();
    _build_banners();
}

std::vector<ArenaFx::CheerleaderSpot> GymFx::_cheerleader_spots() const {
    // Just beyond the free zone, but never closer than 0.6 m to the end stands.
    float x = std::min(Court::half_length() + _free.x + 0.9f, _end_stand - 0.6f);
    std::vector<CheerleaderSpot> spots;
    // The z formula is centred for two per team: i = 0 gives -CHEERLEADER_GAP and i = 1 gives
    // +CHEERLEADER_GAP. A third would stand at three gaps, off to one side.
    for (int team = 0; team < 2; ++team)
        for (int i = 0; i < CHEERLEADERS; ++i)
            spots.push_back(
                {glm::vec3(Court::side_sign(team) * x, 0.0f, (float(i) - 0.5f) * 2.0f * CHEERLEADER_GAP),
                 team});
    return spots;
}

// The corners lie 0.4 m inside the outer edge of the free zone, on the floor, and follow the
// measurements given to setup.
std::vector<glm::vec3> GymFx::_corners() const {
    float x = Court::half_length() + _free.x - 0.4f;
    float z = Court::half_width() + _free.y - 0.4f;
    return {{-x, 0.0f, -z}, {-x, 0.0f, z}, {x, 0.0f, -z}, {x, 0.0f, z}};
}

// Only the two middle shots take coordinates from the court's size. The first and last are fixed,
// and no shot reads the hall size stored by setup, so a hall of other dimensions needs these
// numbers checked by hand.
std::vector<IntroShot> GymFx::intro_shots() const {
    float hl = Court::half_length();
    float hw = Court::half_width();
    return {
        {2.4f,
         {-15.0f, 12.0f, -12.5f},
         glm::vec3(-5.0f, 10.5f, -15.0f),
         {0.0f, 0.5f, 0.0f},
         glm::vec3(2.0f, 0.5f, 0.0f)},
        {1.9f,
         {-hl - 2.0f, 1.6f, hw + 2.4f},
         glm::vec3(-0.3f * hl, 1.8f, hw + 2.4f),
         {-hl - 4.0f, 2.6f, 13.0f},
         glm::vec3(-0.5f * hl, 2.8f, 13.0f)},
        {1.9f,
         {hl - 1.0f, 1.4f, -2.8f},
         glm::vec3(hl + 1.5f, 1.3f, -0.6f),
         {hl + 5.0f, 1.0f, -1.6f},
         glm::vec3(hl + 5.0f, 1.1f, 0.4f)},
        {1.8f, {-4.0f, 13.0f, 0.0f}, std::nullopt, {3.0f, 0.0f, 0.0f}, std::nullopt},
    };
}

// ---------------------------------------------------------------- formulas

std::array<glm::vec3, 8> GymFx::lamp_places() {
    // The order matters because the index sets each lamp's phase: 0 to 3 run along z = -8.6 from
    // low to high x, and 4 to 7 along z = 8.6. The two lists must multiply to exactly eight, the
    // size of the array being filled.
    std::array<glm::vec3, 8> places;
    size_t i = 0;
    for (float z : {-8.6f, 8.6f})
        for (float x : {-13.0f, -5.0f, 5.0f, 13.0f}) places[i++] = glm::vec3(x, BEAM_Y, z);
    return places;
}

glm::vec3 GymFx::beam_aim(const glm::vec3& lamp, float phase, float time, int team, float any) {
    // The idle target wanders over the floor within 12 m of the centre on each axis. The speeds
    // differ, about 30 s per cycle in x and 37 s in z, so the path is not one repeated line.
    glm::vec3 idle(12.0f * std::sin(0.21f * time + phase), 0.0f,
                   12.0f * std::sin(0.17f * time + 1.7f * phase));
    // The sweep's x runs from 0 to 12 on the team's side and does not cross the centre line; its z
    // runs from 5 to 13 on the lamp's side. With phase 0, time 0 and a lamp at z = -8.6, the cheer
    // target is (6s, 1.5, -9), and `any` = 0.5 aims halfway there from the origin, at (3s, 0.75,
    // -4.5).
    float s = Court::side_sign(team);
    float side = lamp.z < 0.0f ? -1.0f : 1.0f;
    // A fast sweep over the cheering team's half toward the lamp's own side stands.
    glm::vec3 cheer(s * (6.0f + 6.0f * std::sin(1.9f * time + phase)), 1.5f,
                    side * (9.0f + 4.0f * std::sin(2.6f * time + 2.0f * phase)));
    return idle + (cheer - idle) * any;
}

// With phase 1.3, time 1.0 gives floor(5.3) = 5, odd, so the blended colour shows; time 1.25 gives
// 6, even, so gold shows. Gold comes at full strength however small `any` is, and the fade is left
// to beam_alpha.
Color GymFx::beam_color(float phase, float time, int team, float any, bool big) {
    // A strobe that switches every 0.25 s, offset per lamp.
    if (big && any > 0.0f && int64_t(std::floor(4.0f * time + phase)) % 2 == 0) return GOLD;
    // The clamp keeps the index inside the two team colours even when the team number is out of
    // range.
    return BEAM_WHITE.lerp(TEAM_COLORS[size_t(std::clamp(team, 0, 1))], any);
}

float GymFx::beam_alpha(float any) {
    return lerpf(BEAM_IDLE, BEAM_POINT, any);
}

// Hype sets the base rate and the cheer then overrides it, so at `any` = 1 hype no longer counts.
// Hype 0.5 alone gives 0.055; adding `any` = 0.5 gives 0.2525.
float GymFx::flash_rate(float hype, float any) {
    return lerpf(lerpf(FLASH_RATE_IDLE, FLASH_RATE_HYPE, hype), FLASH_RATE_CHEER, any);
}

std::shared_ptr<engine::Image> GymFx::board_text_image() {
    return LedText::rasterise(BOARD_TEXT, UiTheme::font(BOARD_FONT_WEIGHT), BOARD_FONT_SIZE,
                              BOARD_TEXT_HEIGHT, BOARD_TEXT_PAD);
}

// ---------------------------------------------------------------- beams

GymFx::Beam GymFx::_lamp(const glm::vec3& at, float opacity, const Color& color) {
    // All parts hang from the pivot, so turning that one node aims housing, lens and light
    // together.
    Beam beam;
    beam.pivot = make_child<engine::Node3D>("Lamp");
    beam.pivot->set_position(at);
    // The lamp looks along its -z: the housing behind the node, the lens just in front.
    auto* housing = Chibi::part(beam.pivot, ChibiMesh::cylinder(0.28f, 0.22f, 0.55f),
                                glm::vec3(0.0f, 0.0f, 0.2f), Color(0.18f, 0.18f, 0.22f));
    // A quarter turn about x lays the upright cylinder along z, with its top toward +z, behind the
    // lamp.
    housing->set_rotation(glm::vec3(PI * 0.5f, 0.0f, 0.0f));
    // Under the roof, far above everything the key light's shadow map is fitted to:
    // their shadows would only blot the court.
    housing->set_cast_shadow(false);
    // The housing reaches forward to z = -0.075 and the lens fills -0.10 to -0.08, so their faces
    // do not coincide.
    auto* lens = Chibi::part(beam.pivot, ChibiMesh::cylinder(0.2f, 0.2f, 0.02f),
                             glm::vec3(0.0f, 0.0f, -0.09f), Color(1.0f, 0.96f, 0.85f), false, true);
    lens->set_rotation(glm::vec3(PI * 0.5f, 0.0f, 0.0f));
    lens->set_cast_shadow(false);
    // Each lamp needs its own material, because colour and opacity are set per lamp; the cone mesh
    // below is static and shared by all of them.
    beam.mat = additive_material(BEAM_SHADER);
    beam.mat->set_parameter("color", Material::ColorParam{color});
    beam.mat->set_parameter("alpha", opacity);
    beam.mat->set_parameter("beam_len", BEAM_LEN);
    // An open cone, narrow end at the lamp, running BEAM_LEN along -z.
    static const auto cone = engine::PrimitiveMeshes::make(
        engine::PrimitiveMeshes::cylinder(0.2f, 1.6f, BEAM_LEN, 20, 1, false, false));
    auto* light = add_mesh(beam.pivot, "Beam", cone, beam.mat);
    // The cone is centred on its own origin, so it moves forward by half its length to span z = 0
    // to -18. Without this half of it would stick out behind the lamp.
    light->set_position(glm::vec3(0.0f, 0.0f, -BEAM_LEN * 0.5f));
    light->set_rotation(glm::vec3(PI * 0.5f, 0.0f, 0.0f));
    return beam;
}

void GymFx::_build_beams() {
    std::array<glm::vec3, 8> places = lamp_places();
    for (size_t i = 0; i < places.size(); ++i) {
        Beam beam = _lamp(places[i], BEAM_IDLE, Color(1.0f, 1.0f, 1.0f));
        // Phases 0, 1.3, 2.6 and so on keep the lamps from moving and strobing in step.
        beam.phase = float(i) * 1.3f;
        _beams.push_back(beam);
    }
    // The follow-spot is kept out of `_beams`, so the sweep and the team colours do not touch it.
    // It starts at opacity 0 and is faded in by _update_beams.
    Beam spot = _lamp(glm::vec3(0.0f, SPOT_Y, 0.0f), 0.0f, SPOT_COLOR);
    spot.pivot->set_name("FollowSpot");
    _spot = spot.pivot;
    _spot_mat = spot.mat;
    _pool_mat = additive_material(POOL_SHADER);
    _pool_mat->set_parameter("color", Material::ColorParam{SPOT_COLOR});
    _pool_mat->set_parameter("alpha", 0.0f);
    _pool =
        add_mesh(this, "SpotPool",
                 engine::PrimitiveMeshes::make(engine::PrimitiveMeshes::plane(glm::vec2(2.6f))), _pool_mat);
    // The small height keeps the disc from sharing the floor's depth and flickering. _update_beams
    // writes the same 0.035 whenever it moves the pool, so change both together.
    _pool->set_position(glm::vec3(0.0f, 0.035f, 0.0f));
}

int GymFx::_lamp_team(const Beam& beam) const {
    // In a joint celebration each end's lamps sweep their own team's half.
    if (_both) return beam.pivot->position().x < 0.0f ? 0 : 1;
    return _cheer_team;
}

void GymFx::_update_beams(float delta, float any) {
    for (Beam& beam : _beams) {
        int team = _lamp_team(beam);
        glm::vec3 at = beam.pivot->position();
        glm::vec3 aim = beam_aim(at, beam.phase, _time, team, any);
        beam.pivot->set_basis(engine::Transform3D::basis_looking_at(aim - at));
        beam.mat->set_parameter("color",
                                Material::ColorParam{beam_color(beam.phase, _time, team, any, _cheer_big)});
        beam.mat->set_parameter("alpha", beam_alpha(any));
    }
    // Without the dressing there is no spot, and its materials used below are null too.
    if (!_spot) return;
    float goal = spot_on ? 1.0f : 0.0f;
    // Moves at a constant rate and lands exactly on the goal: at 60 frames per second a step is at
    // most 1/30, so a full fade takes 30 frames. Reaching exactly 0 is what ends the tracking
    // below.
    _spot_a += std::clamp(goal - _spot_a, -SPOT_FADE * delta, SPOT_FADE * delta);
    if (_spot_a > 0.0f) {
        glm::vec3 at = _spot->position();
        // The tiny offsets keep the aim defined for a server right below the lamp.
        glm::vec3 aim = spot_pos + glm::vec3(0.001f, 0.9f, 0.001f);
        glm::mat3 basis = engine::Transform3D::basis_looking_at(aim - at);
        // Stretches only the pivot's z axis, along which the cone runs. A server at floor level
        // right below the lamp is 15.1 away, so the scale is 15.1 / 18, about 0.84.
        basis[2] *= glm::distance(at, spot_pos) / BEAM_LEN;  // the beam ends at the server
        _spot->set_basis(basis);
        _pool->set_position(glm::vec3(spot_pos.x, 0.035f, spot_pos.z));
    }
    // Written outside the test above, because the frame that finishes a fade-out skips that block
    // and must still set both opacities to zero.
    _spot_mat->set_parameter("alpha", SPOT_ALPHA * _spot_a);
    _pool_mat->set_parameter("alpha", POOL_ALPHA * _spot_a);
}

// ---------------------------------------------------------------- boards

std::shared_ptr<engine::Texture> GymFx::_board_text() {
    std::shared_ptr<engine::Image> image = board_text_image();
    // Without a font the boards still show their dots and chevrons.
    if (!image) image = std::make_shared<engine::Image>(1, 1);
    // Repeating along x, so the text runs on end to end.
    return engine::Texture::create(std::move(image), engine::Texture::Filter::LINEAR, true, true);
}

void GymFx::_build_boards() {
    _board_tex = _board_text();
    // The screen ends 0.5 m short of the free zone at each end, and the board stands 0.5 m beyond
    // its side edge.
    float length = (Court::half_length() + _free.x) * 2.0f - 1.0f;
    float z = Court::half_width() + _free.y + 0.5f;
    auto screen = engine::PrimitiveMeshes::make(engine::PrimitiveMeshes::quad(glm::vec2(length, BOARD_H)));
    for (float side : {-1.0f, 1.0f}) {
        auto* holder = make_child<engine::Node3D>("LedBoard");
        holder->set_position(glm::vec3(0.0f, 0.46f, side * z));
        // Facing the court, tilted back so the screen looks slightly upward.
        holder->set_rotation(glm::vec3(-0.12f, side < 0.0f ? 0.0f : PI, 0.0f));
        Chibi::part(holder, ChibiMesh::box(length + 0.2f, 0.92f, 0.18f), glm::vec3(0.0f),
                    Color(0.1f, 0.1f, 0.13f), false);
        auto material = Material::create(Material::Kind::CUSTOM);
        material->set_program(LED_SHADER);
        material->set_receive_shadows(false);
        material->set_parameter("text_tex", _board_tex);
        material->set_parameter("aspect", length / BOARD_H);
        material->set_parameter("rows", float(BOARD_ROWS));
        // The boards are turned half a turn from each other, so their local x axes oppose; the
        // sign is +1 for the board at -z and -1 for the one at +z.
        material->set_parameter("dir", -side);
        material->set_parameter("t", 0.0f);
        material->set_parameter("hot", 0.0f);
        material->set_parameter("strobe", 0.0f);
        material->set_parameter("team_color", Material::ColorParam{TEAM_COLORS[0]});
        auto* face = add_mesh(holder, "Screen", screen, material);
        // The casing is 0.18 deep, so its front is at 0.09 and the screen sits 0.01 ahead of it.
        face->set_position(glm::vec3(0.0f, 0.0f, 0.1f));
        // The order is the -z board, then the +z board; _update_extra relies on it to pick a team
        // colour per board in a joint celebration.
        _boards.push_back(material);
    }
    float tex_aspect = float(_board_tex->width()) / float(std::max(_board_tex->height(), 1));
    for (auto& board : _boards) board->set_parameter("tex_aspect", tex_aspect);
}

// ---------------------------------------------------------------- flashes

void GymFx::_build_flashes(const std::vector<SpectatorSeat>& seats) {
    std::vector<glm::vec3> places;
    for (const SpectatorSeat& seat : seats) {
        // Draws one number per seat and, further down, one more per chosen seat, all from the
        // shared generator. Adding or reordering draws changes which seats flash and what later
        // users of `_rng` get.
        if (_rng.randf() >= FLASH_SHARE) continue;
        // Just in front of the spectator's face.
        glm::vec3 forward(-std::sin(seat.yaw), 0.0f, -std::cos(seat.yaw));
        // At yaw 0 forward is (0, 0, -1) and at a quarter turn it is (-1, 0, 0), matching the
        // seats' own convention.
        places.push_back(seat.pos + forward * 0.35f + glm::vec3(0.0f, 0.95f, 0.0f));
    }
    _flash_mat = additive_material(FLASH_SHADER);
    _flash_mat->set_parameter("t", 0.0f);
    _flash_mat->set_parameter("rate", FLASH_RATE_IDLE);
    _flash_mesh = engine::MultiMesh::create();
    _flash_mesh->set_mesh(
        engine::Mesh::from_surface(engine::PrimitiveMeshes::quad(glm::vec2(FLASH_SIZE)), _flash_mat));
    _flash_mesh->set_use_custom_data(true);
    // The places are gathered first because the count must be known before any instance is
    // written.
    _flash_mesh->set_instance_count(int(places.size()));
    for (size_t i = 0; i < places.size(); ++i) {
        _flash_mesh->set_instance_transform(int(i), engine::Transform3D(glm::mat3(1.0f), places[i]));
        // Time and rate are shared by the whole material, so this random number is what tells one
        // flash from another.
        _flash_mesh->set_instance_custom_data(int(i), glm::vec4(float(_rng.randf()), 0.0f, 0.0f, 0.0f));
    }
    auto* node = make_child<engine::MultiMeshInstance3D>("Flashes");
    node->set_multimesh(_flash_mesh);
    node->set_material_override(_flash_mat);
    node->set_cast_shadow(false);
}

// ---------------------------------------------------------------- cloth

void GymFx::_build_bunting() {
    const float top = _gym.y - 0.6f;
    const float half = _gym.z - 0.4f;
    const std::array<Color, 5> colors{TEAM_COLORS[0], Color(1.0f, 1.0f, 1.0f), GOLD, TEAM_COLORS[1],
                                      Color(0.2f, 0.75f, 0.45f)};
    // A parabola that meets `top` at both walls and hangs 0.6 lower in the middle; halfway to a
    // wall it is 0.45 lower.
    auto sag = [&](float z) { return top - 0.6f * (1.0f - (z / half) * (z / half)); };
    engine::Mesh::Surface s;
    // Counts on across the four lines, so the colours continue from one line to the next instead
    // of restarting.
    int pennant = 0;
    for (float x : {-10.5f, -3.5f, 3.5f, 10.5f}) {
        for (int i = 0;; ++i) {
            // Pennants are 0.45 wide at a 0.6 pitch, leaving gaps of 0.15. The break is the loop's
            // only exit, and it keeps the far corner at least 0.05 inside the line's end.
            float z = -half + 0.6f * float(i);
            if (z >= half - 0.5f) break;
            glm::vec3 a(x, sag(z), z);
            glm::vec3 b(x, sag(z + 0.45f), z + 0.45f);
            glm::vec3 tip = (a + b) * 0.5f - glm::vec3(0.0f, 0.5f, 0.0f);
            glm::vec4 color = colors[size_t(pennant % 5)].to_vec4();
            // Taken before the three corners are added, so it is the index of this pennant's first
            // vertex.
            auto first = uint32_t(s.positions.size());
            for (const glm::vec3& p : {a, b, tip}) {
                s.positions.push_back(p);
                s.normals.emplace_back(1.0f, 0.0f, 0.0f);
                s.colors.push_back(color);
            }
            // Only the tip swings.
            s.uvs.insert(s.uvs.end(), {glm::vec2(0.0f, 0.0f), glm::vec2(1.0f, 0.0f), glm::vec2(0.5f, 1.0f)});
            s.indices.insert(s.indices.end(), {first, first + 1, first + 2});
            ++pennant;
        }
    }
    // All pennants go into one mesh and one node; `s` is spent after the move.
    _bunting = engine::Mesh::from_surface(std::move(s));
    _cloth(_bunting, 0, Color(1.0f, 1.0f, 1.0f), engine::Transform3D())->set_name("Bunting");
}

void GymFx::_build_banners() {
    // One grid serves all the banners; team colour and place are given per node.
    auto mesh = engine::Mesh::from_surface(ClothMesh::grid(2.4f, 4.6f, 3, 9));
    auto banner = [&](const glm::vec3& at, float yaw, int team) {
        engine::Transform3D place =
            engine::Transform3D::from_trs(at, glm::vec3(0.0f, yaw, 0.0f), glm::vec3(1.0f));
        auto* node = _cloth(mesh, 1, TEAM_COLORS[size_t(team)], place);
        node->set_name("Banner");
        _banners.push_back(node);
    };
    for (int team = 0; team < 2; ++team) {
        float s = Court::side_sign(team);
        // Two banners per team hang on the end wall, 0.35 in from it, and four more on the side
        // walls. The yaw turns each one's +z into the hall: at positive x it is -PI/2, which
        // points +z toward -x.
        for (float z : {-9.0f, 9.0f}) banner(glm::vec3(s * (_gym.x - 0.35f), 9.8f, z), -s * PI * 0.5f, team);
        for (float x : {6.0f, 13.0f})
            for (float side : {-1.0f, 1.0f})
                banner(glm::vec3(s * x, 10.2f, side * (_gym.z - 0.35f)), side < 0.0f ? 0.0f : PI, team);
    }
}

// ---------------------------------------------------------------- per frame

void GymFx::_update_extra(float delta, float any) {
    _update_beams(delta, any);
    for (size_t i = 0; i < _boards.size(); ++i) {
        Material& board = *_boards[i];
        board.set_parameter("t", _time);
        board.set_parameter("hot", any);
        board.set_parameter("strobe", _cheer_big ? 1.0f : 0.0f);
        // In a joint celebration board 0 shows team 0 and board 1 team 1; otherwise both show the
        // cheering team. The min keeps the index within the two colours.
        const Color& team = _both ? TEAM_COLORS[std::min<size_t>(i, 1)] : TEAM_COLORS[size_t(_cheer_team)];
        board.set_parameter("team_color", Material::ColorParam{team});
    }
    if (_flash_mat) {
        _flash_mat->set_parameter("t", _time);
        _flash_mat->set_parameter("rate", flash_rate(_hype, any));
    }
}

}  // namespace tarku
