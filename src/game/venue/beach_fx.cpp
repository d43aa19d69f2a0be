/*
 * Builds a beach around the court and keeps it moving: stands, sea, flags, palms, sunbathers, a
 * lifeguard, gulls and beach balls. setup must come first, because it derives the stand and shore
 * distances from Court that the building and per-frame code read. It hands the seats to
 * _setup_common and builds the scenery when that allows a visible show. The builders fill lists of
 * animated parts, which _update_extra then poses from the inherited _time, the frame delta and the
 * cheer state. Positive z holds one stand and negative z the other, with the sea beyond the
 * negative side.
 */
#include "src/game/venue/beach_fx.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/rng.hpp"
#include "engine/resource/material.hpp"
#include "engine/resource/primitive_meshes.hpp"
#include "engine/scene/mesh_instance_3d.hpp"
#include "src/game/match/court.hpp"
#include "src/game/match/feel.hpp"
#include "src/game/venue/cloth_mesh.hpp"
#include "src/game/venue/venue_programs.hpp"
#include "src/player/chibi_materials.hpp"
#include "src/player/chibi_mesh.hpp"
#include "src/player/look.hpp"

namespace tarku {

namespace {

using engine::Color;
using engine::Material;
using M = ChibiMesh;
constexpr float PI = std::numbers::pi_v<float>;
constexpr float TAU = 2.0f * PI;

// Toon-lit wood without an ink outline; the rows cast no shadow onto the sand.
std::shared_ptr<Material> wood_material(const Color& color) {
    auto material = Material::create(Material::Kind::TOON);
    float albedo = Feel::toon_albedo();
    // The toon albedo factor scales red, green and blue but leaves alpha alone, so a colour's
    // opacity passes through unchanged.
    material->set_albedo(Color(color.r * albedo, color.g * albedo, color.b * albedo, color.a));
    return material;
}

// Vertex-coloured toon cloth seen from both sides, with the shared ink outline.
std::shared_ptr<Material> canopy_material() {
    // A function-local static, so the material is created on the first call and shared by all the
    // umbrellas. Changing it through one canopy would change the others too.
    static const std::shared_ptr<Material> material = [] {
        auto m = Material::create(Material::Kind::TOON);
        float albedo = Feel::toon_albedo();
        // A neutral grey, because the hue comes from the vertex colours that canopy_mesh writes.
        m->set_albedo(Color(albedo, albedo, albedo));
        m->set_vertex_colors(true);
        m->set_specular_enabled(false);
        // The canopy is a single layer of triangles, so with culling on it would vanish when seen
        // from underneath.
        m->set_cull_mode(Material::CullMode::DISABLED);
        m->set_next_pass(ChibiMaterials::outline_material());
        return m;
    }();
    return material;
}

// Ten flat-shaded triangles from the apex down to the rim, the umbrella's
// colour and white in turn.
std::shared_ptr<engine::Mesh> canopy_mesh(const Color& color) {
    // An even count keeps the stripes alternating where the ring closes: slice 9 is white and
    // meets slice 0 in the umbrella's colour. An odd count would put two coloured slices side by
    // side.
    constexpr int SLICES = 10;
    const glm::vec3 apex(0.0f, 2.6f, 0.0f);
    engine::Mesh::Surface s;
    for (int i = 0; i < SLICES; ++i) {
        float a0 = TAU * float(i) / float(SLICES);
        float a1 = TAU * float(i + 1) / float(SLICES);
        glm::vec3 r0(1.4f * std::cos(a0), 2.15f, 1.4f * std::sin(a0));
        glm::vec3 r1(1.4f * std::cos(a1), 2.15f, 1.4f * std::sin(a1));
        // The operand order makes the normal point up and outward. For slice 0 the y component is
        // about 1.4 * 1.4 * sin(36°) = 1.15 before normalizing; swapping the operands would turn
        // it downward.
        glm::vec3 normal = glm::normalize(glm::cross(r1 - apex, r0 - apex));
        glm::vec4 c = (i % 2 == 0 ? color : Color(0.98f, 0.98f, 0.95f)).to_vec4();
        // Slices share no vertices, so neither normal nor colour is blended across an edge. The
        // first index runs 0, 3, 6 and so on up to 27, for 30 vertices in all.
        auto first = uint32_t(s.positions.size());
        for (const glm::vec3& p : {apex, r0, r1}) {
            s.positions.push_back(p);
            s.normals.push_back(normal);
            s.uvs.emplace_back(0.0f, 0.0f);
            s.colors.push_back(c);
        }
        // Clockwise seen from above, the side the normal faces.
        s.indices.insert(s.indices.end(), {first, first + 1, first + 2});
    }
    return engine::Mesh::from_surface(std::move(s));
}

// The beach ball's segments come from its own program; the ink outline is its second pass.
std::shared_ptr<Material> beach_ball_material() {
    auto m = Material::create(Material::Kind::CUSTOM);
    m->set_program(BeachFx::BALL_SHADER);
    m->set_specular_enabled(false);
    m->set_roughness(1.0f);
    m->set_next_pass(ChibiMaterials::outline_material());
    return m;
}

}  // namespace

// The three distances are set before anything is built, since the stands, sea, flags, palms and
// balls are placed from them.
void BeachFx::setup(std::shared_ptr<engine::Environment> env) {
    _stand_z = Court::half_width() + STAND_GAP;
    _stand_x = Court::half_length() + STAND_EXTRA;
    // Negative because the sea lies toward -z; a larger SHORE_GAP moves the water further from the
    // court.
    _shore = -(Court::half_width() + SHORE_GAP);
    std::vector<SpectatorSeat> seats = _build_stands();
    // Headless the beach stops at its stands and crowd.
    if (!_setup_common(std::move(seats), std::move(env), true)) return;
    // Past the early return the show is visible. Without this part the lists of palms, gulls,
    // balls and people stay empty and their update loops do nothing. The programs are registered
    // before the sea and ball materials name them.
    VenuePrograms::register_beach();
    _build_sea();
    _build_flags();
    // The palms, gulls and beach balls take their numbers from the shared _rng, so changing the
    // order of these calls, or adding a draw in one, changes what a given show_seed produces.
    _build_palms();
    _build_umbrellas();
    _build_lifeguard();
    _build_sandcastle();
    _build_gulls();
    _build_beach_balls();
}

// Each call advances the show's generator by a draw, at build time and during play alike, as when
// a beach ball is knocked up.
float BeachFx::_draw(float from, float to) {
    return float(_rng.randf_range(from, to));
}

// Runs before _setup_common and also without a display, so it must not rely on anything that call
// prepares.
std::vector<SpectatorSeat> BeachFx::_build_stands() {
    // A generator of its own with a fixed seed, so the taken seats do not depend on show_seed and
    // the show's draws are not shifted by the seating.
    engine::Rng rng(SEAT_SEED);
    std::array<std::shared_ptr<Material>, 2> wood{wood_material(WOOD[0]), wood_material(WOOD[1])};
    std::vector<SpectatorSeat> seats;
    float length = 2.0f * _stand_x;
    // The number of gaps between seats, not of seats: the loop below runs to count inclusive, so
    // 10 gaps give 11 places. The minimum of 1 keeps the division by count valid on a very short
    // stand.
    int count = std::max(1, static_cast<int>(std::floor(length / SEAT_SPACING)));
    for (float side : {-1.0f, 1.0f}) {
        // Both stands face the court.
        float yaw = side > 0.0f ? 0.0f : PI;
        for (int row = 0; row < STAND_ROWS; ++row) {
            // Half a row is added to reach the middle of the step: row 0 is centred 0.5 row depths
            // behind the stand's front edge, row 1 at 1.5.
            float z = side * (_stand_z + (static_cast<float>(row) + 0.5f) * STAND_ROW_DEPTH);
            // Blocks are solid down to the sand, which is why each is centred at half its top.
            // With a rise of r, row 2 is a box 3r high with its spectators at 3r.
            float top = static_cast<float>(row + 1) * STAND_ROW_RISE;
            auto* block = make_child<engine::MeshInstance3D>("Stand");
            block->set_mesh(engine::PrimitiveMeshes::make(
                engine::PrimitiveMeshes::box(glm::vec3(length, top, STAND_ROW_DEPTH))));
            block->set_material_override(wood[row % 2]);
            block->set_cast_shadow(false);
            block->set_position(glm::vec3(0.0f, top * 0.5f, z));
            for (int i = 0; i <= count; ++i) {
                // One number is drawn per place whether or not it is filled, so CROWD_DENSITY is
                // the expected share of taken seats and a higher density only adds people to the
                // same pattern.
                if (rng.randf() >= CROWD_DENSITY) continue;
                float x =
                    -_stand_x + 0.3f + (length - 0.6f) * static_cast<float>(i) / static_cast<float>(count);
                seats.push_back(SpectatorSeat{glm::vec3(x, top, z), yaw});
            }
        }
    }
    return seats;
}

std::vector<ArenaFx::CheerleaderSpot> BeachFx::_cheerleader_spots() const {
    // Two a team, just outside the court's corners.
    float hl = Court::half_length();
    float hw = Court::half_width();
    std::vector<CheerleaderSpot> spots;
    // Team 0's two spots come first, then team 1's. Court::side_sign decides which end of the
    // court a team gets, so the sides are not fixed here.
    for (int team = 0; team < 2; ++team)
        for (float side : {-1.0f, 1.0f})
            spots.push_back(
                {glm::vec3(Court::side_sign(team) * (hl + 1.6f), 0.0f, side * (hw + 1.2f)), team});
    return spots;
}

// Points 2.2 outside both court lines, a little further out than the cheerleaders at 1.6 and 1.2,
// so the two sets do not coincide.
std::vector<glm::vec3> BeachFx::_corners() const {
    float x = Court::half_length() + 2.2f;
    float z = Court::half_width() + 2.2f;
    return {{-x, 0.0f, -z}, {-x, 0.0f, z}, {x, 0.0f, -z}, {x, 0.0f, z}};
}

// Positions are built from the court's half length and half width, so the shots follow a resized
// court. The last one moves between no points and passes nullopt for both optional ones.
std::vector<IntroShot> BeachFx::intro_shots() const {
    float hl = Court::half_length();
    float hw = Court::half_width();
    return {
        {2.6f,
         {-hl - 6.0f, 11.0f, hw + 13.0f},
         glm::vec3(0.3f * hl, 9.5f, hw + 14.0f),
         {0.0f, 0.5f, -5.0f},
         glm::vec3(2.0f, 0.5f, -6.0f)},
        {1.9f,
         {-hl - 1.0f, 1.5f, -hw - 1.4f},
         glm::vec3(-0.2f * hl, 1.7f, -hw - 1.4f),
         {-hl - 3.0f, 2.2f, -hw - 8.0f},
         glm::vec3(-0.4f * hl, 2.4f, -hw - 8.0f)},
        {1.9f,
         {hl - 2.0f, 1.4f, -2.8f},
         glm::vec3(hl - 0.2f, 1.3f, -0.6f),
         {hl + 3.0f, 1.0f, -1.6f},
         glm::vec3(hl + 3.0f, 1.1f, 0.4f)},
        {1.8f, {-4.0f, 11.0f, 0.0f}, std::nullopt, {3.0f, 0.0f, 0.0f}, std::nullopt},
    };
}

nlohmann::ordered_json BeachFx::sunbather_look(int index) {
    // Shirts in white, f2bf1a, e05aa0, 7fd6f2 and f2683c.
    static constexpr std::array<int, UMBRELLAS> TOPS{4, 0, 6, 9, 2};
    // Out-of-range indices fall back to the nearest sunbather: -1 gives the first look, anything
    // past the end the last. The look is derived from the index and not from _rng, so a sunbather
    // looks the same in every show.
    int i = std::clamp(index, 0, UMBRELLAS - 1);
    return Look::with(Look::random(SUNBATHER_SEED + i), "topColor", TOPS[size_t(i)]);
}

nlohmann::ordered_json BeachFx::lifeguard_look() {
    return Look::with(Look::random(LIFEGUARD_SEED), "outfit", "salvavidas");
}

// Turns a distance from the centre line into the height of the heads there, using the row tops of
// _build_stands plus 1.15. A point 1.5 rows deep floors to 1 and gives 2 * STAND_ROW_RISE + 1.15.
// In front of the stand the first row counts; the 3.99 bound stops at the fourth row and is not
// derived from STAND_ROWS.
float BeachFx::head_height(float abs_z) const {
    float depth = std::clamp((abs_z - _stand_z) / STAND_ROW_DEPTH, 0.0f, 3.99f);
    return (std::floor(depth) + 1.0f) * STAND_ROW_RISE + 1.15f;
}

// ---------------------------------------------------------------- sea and flags

void BeachFx::_build_sea() {
    auto material = Material::create(Material::Kind::CUSTOM);
    material->set_program(SEA_SHADER);
    material->set_receive_shadows(false);
    material->set_parameter("shore", _shore);
    material->set_parameter("shallow", Material::ColorParam{Color(0.3f, 0.82f, 0.85f)});
    material->set_parameter("deep", Material::ColorParam{Color(0.12f, 0.5f, 0.82f)});
    material->set_parameter("wet", Material::ColorParam{Color(0.8f, 0.72f, 0.53f)});
    _sea = make_child<engine::MeshInstance3D>("Sea");
    // The plane is centred on its node, so half its 220 depth is taken off in the position below:
    // it reaches from _shore + 6 to _shore - 214.
    _sea->set_mesh(engine::PrimitiveMeshes::make(engine::PrimitiveMeshes::plane(glm::vec2(400.0f, 220.0f))));
    _sea->set_material_override(material);
    _sea->set_cast_shadow(false);
    // From 6 m landward of the shore line out to sea.
    _sea->set_position(glm::vec3(0.0f, 0.015f, _shore + 6.0f - 110.0f));
}

void BeachFx::_build_flags() {
    // Just behind the last row, so the poles stand clear of the blocks and the flags show above
    // the crowd.
    float back = _stand_z + float(STAND_ROWS) * STAND_ROW_DEPTH + 0.3f;
    auto pole = M::cylinder(0.05f, 0.06f, 5.6f);
    auto flag = engine::Mesh::from_surface(ClothMesh::grid(1.1f, 1.8f, 1, 7));
    for (float sx : {-1.0f, 1.0f}) {
        for (float sz : {-1.0f, 1.0f}) {
            glm::vec3 foot(sx * (_stand_x - 1.0f), 0.0f, sz * back);
            Chibi::part(this, pole, foot + glm::vec3(0.0f, 2.8f, 0.0f), Color(0.95f, 0.95f, 0.95f));
            // Beside the pole on the side of the centre line, facing the court.
            engine::Transform3D place =
                engine::Transform3D::from_trs(foot + glm::vec3(-sx * 0.6f, 4.65f, 0.0f),
                                              glm::vec3(0.0f, sz < 0.0f ? 0.0f : PI, 0.0f), glm::vec3(1.0f));
            // Team 0's colour hangs on the negative x half and team 1's on the positive, the same
            // split _update_beach_balls uses to pick the cheering team.
            auto* cloth = _cloth(flag, 1, TEAM_COLORS[sx < 0.0f ? 0 : 1], place);
            cloth->set_name("Flag");
            _flags.push_back(cloth);
        }
    }
}

// ---------------------------------------------------------------- palms

void BeachFx::_build_palms() {
    float hl = Court::half_length();
    float hw = Court::half_width();
    // Each pair is x and z on the sand; the vector's y becomes the world z in the loop below.
    const std::array<glm::vec2, PALMS> places{
        glm::vec2(-hl - 6.0f, -hw - 6.5f),     glm::vec2(hl + 6.0f, -hw - 7.0f),
        glm::vec2(-hl - 9.0f, -hw - 11.0f),    glm::vec2(hl + 9.5f, -1.0f),
        glm::vec2(hl + 7.0f, hw + 7.5f),       glm::vec2(-hl - 7.5f, hw + 7.0f),
        glm::vec2(-2.0f, _shore + 2.5f),       glm::vec2(hl + 14.0f, _shore + 4.0f),
        glm::vec2(-hl - 15.0f, _shore + 5.0f), glm::vec2(hl + 16.0f, 6.0f)};
    for (size_t i = 0; i < places.size(); ++i) {
        // Drawn into locals because C++ does not fix the order in which function arguments are
        // evaluated. Inside the call, height and lean could swap draws between builds.
        float height = _draw(4.6f, 6.2f);
        float lean = _draw(0.0f, TAU);
        _palm(glm::vec3(places[i].x, 0.0f, places[i].y), height, lean, 1.7f * float(i));
    }
}

void BeachFx::_palm(const glm::vec3& at, float height, float lean_yaw, float phase) {
    auto* root = make_child<engine::Node3D>("Palm");
    root->set_position(at);
    // All joints tilt about their own z axis, so this yaw alone chooses the direction in which the
    // trunk bends.
    root->set_rotation_y(lean_yaw);
    // Seven segments, each joint tilted a little further: a trunk bent by 0.42 rad.
    float h = height / 7.0f;
    engine::Node3D* joint = root;
    for (int i = 0; i < 7; ++i) {
        float fi = float(i);
        Color bark = i % 2 == 0 ? Color(0.62f, 0.45f, 0.28f) : Color(0.54f, 0.38f, 0.23f);
        // Slightly longer than the joint spacing, so neighbouring segments overlap by 5% and the
        // bends show no gaps. The radii shrink by 0.008 per segment to taper the trunk.
        Chibi::part(joint, M::cylinder(0.16f - 0.008f * fi, 0.2f - 0.008f * fi, 1.05f * h, 10),
                    glm::vec3(0.0f, h * 0.5f, 0.0f), bark);
        // Each joint is a child of the one before, so the tilts add up: 7 * 0.06 = 0.42 at the
        // crown.
        joint = Chibi::pivot(joint, glm::vec3(0.0f, h, 0.0f));
        joint->set_rotation_z(0.06f);
    }
    Palm palm;
    palm.phase = phase;
    palm.crown = Chibi::pivot(joint, glm::vec3(0.0f));
    palm.crown->set_rotation_z(-0.42f);  // the crown sits level
    auto leaf = M::capsule(0.24f, 1.8f, 8, 2);
    for (int k = 0; k < 8; ++k) {
        auto* turn = Chibi::pivot(palm.crown, glm::vec3(0.0f));
        turn->set_rotation_y(float(k) * PI / 4.0f + 0.2f);
        Leaf frond;
        // The rest angle that _update_palms sways around. Zero would stand the frond upright and
        // -PI/2 lay it flat, so even fronds rise 0.35 rad above level and odd ones 0.5, giving two
        // tiers.
        frond.base = -(PI / 2.0f - 0.35f - 0.15f * float(k % 2));
        frond.pivot = Chibi::pivot(turn, glm::vec3(0.0f));
        frond.pivot->set_rotation_z(frond.base);
        Color green = k % 2 == 0 ? Color(0.28f, 0.66f, 0.26f) : Color(0.38f, 0.76f, 0.3f);
        Chibi::_p(leaf, green, frond.pivot, glm::vec3(0.0f, 0.85f, 0.0f), glm::vec3(0.0f),
                  glm::vec3(0.28f, 1.0f, 1.0f));
        // The outer half hangs from the frond's own pivot and so follows its sway. Its extra -0.55
        // takes an even frond from 0.35 rad above level to 0.2 below, which makes the drooping
        // end.
        auto* tip = Chibi::pivot(frond.pivot, glm::vec3(0.0f, 1.6f, 0.0f));
        tip->set_rotation_z(-0.55f);
        Chibi::_p(leaf, green, tip, glm::vec3(0.0f, 0.55f, 0.0f), glm::vec3(0.0f),
                  glm::vec3(0.25f, 0.75f, 0.85f));
        palm.leaves.push_back(frond);
    }
    for (int k = 0; k < 3; ++k) {
        float a = float(k) * TAU / 3.0f;
        Chibi::part(palm.crown, _ball_mesh(0.17f), glm::vec3(0.2f * std::cos(a), -0.18f, 0.2f * std::sin(a)),
                    Color(0.45f, 0.3f, 0.16f));
    }
    _palms.push_back(palm);
}

// ---------------------------------------------------------------- umbrellas and people

void BeachFx::_build_umbrellas() {
    float hl = Court::half_length();
    float hw = Court::half_width();
    const std::array<glm::vec2, UMBRELLAS> places{
        glm::vec2(-hl - 3.0f, _shore + 4.0f), glm::vec2(3.0f, _shore + 3.5f),
        glm::vec2(hl + 9.0f, _shore + 5.0f), glm::vec2(-hl - 12.0f, hw + 2.0f),
        glm::vec2(hl + 12.0f, hw + 3.0f)};
    const std::array<Color, UMBRELLAS> colors{Color(0.95f, 0.25f, 0.3f), Color(0.2f, 0.55f, 0.95f),
                                              Color(1.0f, 0.6f, 0.1f), Color(0.2f, 0.75f, 0.55f),
                                              Color(0.95f, 0.35f, 0.65f)};
    for (int i = 0; i < UMBRELLAS; ++i)
        _umbrella(glm::vec3(places[size_t(i)].x, 0.0f, places[size_t(i)].y), colors[size_t(i)], i);
}

void BeachFx::_umbrella(const glm::vec3& at, const Color& color, int index) {
    Chibi::part(this, M::cylinder(0.035f, 0.035f, 2.5f), at + glm::vec3(0.0f, 1.25f, 0.0f),
                Color(0.96f, 0.96f, 0.96f));
    auto* canopy = make_child<engine::MeshInstance3D>("Umbrella");
    // The colour is baked into the vertices, so each umbrella needs its own mesh even though the
    // material is shared. The mesh already carries its heights of 2.15 to 2.6, so the node sits at
    // ground level.
    canopy->set_mesh(canopy_mesh(color));
    canopy->set_material_override(canopy_material());
    canopy->set_position(at);
    Chibi::part(this, M::box(0.9f, 0.03f, 1.9f), at + glm::vec3(0.9f, 0.02f, 0.0f), color.lightened(0.3f),
                false);
    // On their back on the towel, head toward +z.
    auto* body = make_child<engine::Node3D>("Sunbather");
    body->set_position(at + glm::vec3(0.9f, 0.2f, -0.85f));
    // A quarter turn about x takes the body's up axis to +z and its front, which faces -z at rest,
    // up to the sky. The feet start near the towel's -z edge.
    body->set_rotation_x(PI * 0.5f);
    _people.push_back({Chibi::build(body, sunbather_look(index), color), 1.3f * float(index)});
}

void BeachFx::_build_lifeguard() {
    // The chair's parts are all offsets from this foot point. The platform's top is at 2.2 + 0.075
    // = 2.275, and the guard is placed at 2.28 to stand on it.
    glm::vec3 at(Court::half_length() + 4.0f, 0.0f, _shore + 3.0f);
    const Color red(0.92f, 0.22f, 0.2f);
    const Color white(0.95f, 0.95f, 0.95f);
    auto leg = M::cylinder(0.06f, 0.06f, 2.2f);
    for (float sx : {-0.7f, 0.7f})
        for (float sz : {-0.7f, 0.7f}) Chibi::part(this, leg, at + glm::vec3(sx, 1.1f, sz), white);
    Chibi::part(this, M::box(1.8f, 0.15f, 1.8f), at + glm::vec3(0.0f, 2.2f, 0.0f), red);
    // The backrest on the sea side.
    Chibi::part(this, M::box(1.5f, 0.3f, 0.7f), at + glm::vec3(0.0f, 2.45f, -0.5f), red);
    Chibi::part(this, M::box(1.5f, 0.3f, 0.7f), at + glm::vec3(0.0f, 2.75f, -0.5f),
                Color(0.97f, 0.97f, 0.97f));
    Chibi::part(this, M::cylinder(0.025f, 0.025f, 1.4f), at + glm::vec3(0.6f, 3.6f, -0.5f), white);
    Chibi::part(this, M::box(0.6f, 0.4f, 0.02f), at + glm::vec3(0.92f, 4.1f, -0.5f), red);
    // Facing the court, back to the sea.
    auto* guard = make_child<engine::Node3D>("Lifeguard");
    guard->set_position(at + glm::vec3(0.0f, 2.28f, 0.6f));
    guard->set_rotation_y(PI);
    _people.push_back({Chibi::build(guard, lifeguard_look(), red), 0.5f});
}

void BeachFx::_build_sandcastle() {
    auto* castle = make_child<engine::Node3D>("Sandcastle");
    castle->set_position(glm::vec3(Court::half_length() + 3.6f, 0.0f, -Court::half_width() - 1.4f));
    Chibi::part(castle, M::cylinder(0.55f, 0.65f, 0.3f), glm::vec3(0.0f, 0.15f, 0.0f), SAND_DARK);
    Color roof = SAND_DARK.darkened(0.1f);
    // Four towers a quarter turn apart. Each spans 0.275 to 0.725, sunk slightly into the base
    // whose top is at 0.3, and its roof starts at 0.72, so the parts overlap without gaps.
    for (int k = 0; k < 4; ++k) {
        float a = float(k) * PI * 0.5f;
        glm::vec3 at(0.4f * std::cos(a), 0.0f, 0.4f * std::sin(a));
        Chibi::part(castle, M::cylinder(0.13f, 0.15f, 0.45f), at + glm::vec3(0.0f, 0.5f, 0.0f), SAND_DARK);
        Chibi::part(castle, M::cylinder(0.0f, 0.16f, 0.22f), at + glm::vec3(0.0f, 0.83f, 0.0f), roof);
    }
    Chibi::part(castle, M::cylinder(0.2f, 0.24f, 0.7f), glm::vec3(0.0f, 0.65f, 0.0f), SAND_DARK);
    Chibi::part(castle, M::cylinder(0.012f, 0.012f, 0.4f), glm::vec3(0.0f, 1.2f, 0.0f),
                Color(0.4f, 0.3f, 0.2f), false);
    Chibi::part(castle, M::box(0.22f, 0.13f, 0.01f), glm::vec3(0.11f, 1.33f, 0.0f), TEAM_COLORS[1], false);
}

// ---------------------------------------------------------------- gulls and balls

void BeachFx::_build_gulls() {
    const Color white(0.97f, 0.97f, 0.97f);
    for (int i = 0; i < GULLS; ++i) {
        Gull gull;
        gull.node = make_child<engine::Node3D>("Gull");
        Chibi::_p(M::capsule(0.13f, 0.5f), white, gull.node, glm::vec3(0.0f),
                  glm::vec3(PI * 0.5f, 0.0f, 0.0f));
        // Head and beak sit toward -z, the direction _update_gulls turns along the flight path.
        Chibi::part(gull.node, M::sphere(0.11f), glm::vec3(0.0f, 0.06f, -0.26f), white);
        Chibi::_p(M::cylinder(0.0f, 0.035f, 0.12f), Color(1.0f, 0.65f, 0.15f), gull.node,
                  glm::vec3(0.0f, 0.05f, -0.4f), glm::vec3(-PI * 0.5f, 0.0f, 0.0f));
        for (int w = 0; w < 2; ++w) {
            float s = w == 0 ? -1.0f : 1.0f;
            // The hinge is at the body's side and the wing box is shifted outward by half its
            // length, so turning the pivot flaps the wing from its root rather than about its
            // middle.
            engine::Node3D* wing = Chibi::pivot(gull.node, glm::vec3(0.1f * s, 0.05f, 0.0f));
            Chibi::part(wing, M::box(0.55f, 0.03f, 0.22f), glm::vec3(0.28f * s, 0.0f, 0.0f),
                        Color(0.93f, 0.93f, 0.95f));
            // Thicker than the wing by 0.001, so the dark tip's faces do not coincide with the
            // wing's and flicker.
            Chibi::part(wing, M::box(0.18f, 0.031f, 0.16f), glm::vec3(0.5f * s, 0.0f, 0.02f),
                        Color(0.2f, 0.2f, 0.24f));
            gull.wings[size_t(w)] = wing;
        }
        float cx = _draw(-8.0f, 8.0f);
        float cz = _draw(-12.0f, 2.0f);
        gull.center = glm::vec3(cx, 0.0f, cz);
        gull.radius = _draw(7.0f, 14.0f);
        // Even gulls circle one way and odd ones the other; the sign also decides heading and bank
        // in _update_gulls.
        gull.speed = _draw(0.25f, 0.4f) * (i % 2 == 0 ? 1.0f : -1.0f);
        gull.angle = _draw(0.0f, TAU);
        gull.height = _draw(6.5f, 10.0f);
        gull.phase = _draw(0.0f, TAU);
        _gulls.push_back(gull);
    }
    // A zero delta places the gulls on their circles without advancing them, so they do not start
    // at the origin.
    _update_gulls(0.0f);
}

void BeachFx::_build_beach_balls() {
    auto material = beach_ball_material();
    auto mesh = _ball_mesh(BEACH_BALL_R);
    for (int i = 0; i < BEACH_BALLS; ++i) {
        BeachBall ball;
        // Fixed for the ball's life: it names the stand the ball belongs to, and the update uses
        // it to keep the ball there.
        ball.side = i % 2 == 0 ? -1.0f : 1.0f;
        auto* node = make_child<engine::MeshInstance3D>("BeachBall");
        node->set_mesh(mesh);
        node->set_material_override(material);
        float x = 0.8f * _draw(-_stand_x, _stand_x);
        float z = ball.side * (_stand_z + _draw(0.5f, 3.1f));
        node->set_position(glm::vec3(x, 3.0f + 0.4f * float(i), z));
        ball.vel = glm::vec3(_draw(-1.0f, 1.0f), 0.0f, 0.0f);
        ball.node = node;
        _balls.push_back(ball);
    }
}

// ---------------------------------------------------------------- per frame

void BeachFx::_update_extra(float delta, float any) {
    _update_palms();
    _update_gulls(delta);
    _update_beach_balls(delta);
    _update_people(delta, any);
}

void BeachFx::_update_palms() {
    for (Palm& palm : _palms) {
        float ph = palm.phase;
        // This replaces the crown's whole rotation, so the -0.42 that levels it must be repeated
        // here and match the trunk's total bend in _palm.
        palm.crown->set_rotation(
            glm::vec3(0.06f * std::sin(0.8f * _time + ph), 0.1f * std::sin(0.5f * _time + ph), -0.42f));
        for (size_t k = 0; k < palm.leaves.size(); ++k) {
            Leaf& leaf = palm.leaves[k];
            // Computed from the stored base each frame, so the sway stays within 0.07 rad and
            // cannot drift. The 0.9 step per leaf keeps neighbours out of time with each other.
            leaf.pivot->set_rotation_z(leaf.base + 0.07f * std::sin(1.6f * _time + ph + 0.9f * float(k)));
        }
    }
}

void BeachFx::_update_gulls(float delta) {
    for (Gull& gull : _gulls) {
        gull.angle += gull.speed * delta;
        float turn = gull.speed < 0.0f ? -1.0f : 1.0f;
        glm::vec3 pos = gull.center + glm::vec3(gull.radius * std::cos(gull.angle),
                                                gull.height + 0.6f * std::sin(0.6f * _time + gull.phase),
                                                gull.radius * std::sin(gull.angle));
        // The tangent of the circle, reversed for gulls with negative speed so they fly head
        // first. At angle 0 the gull is on the +x side and heads to +z, or to -z when reversed.
        glm::vec3 forward = glm::vec3(-std::sin(gull.angle), 0.0f, std::cos(gull.angle)) * turn;
        // Banked into the turn: the wing on the inside of the circle rises.
        glm::mat3 basis = engine::Transform3D::basis_looking_at(forward) *
                          engine::Transform3D::basis_from_euler(glm::vec3(0.0f, 0.0f, 0.35f * turn));
        gull.node->set_transform(engine::Transform3D(basis, pos));
        // Flapping for the first 1.3 s of every 3 s, gliding with the wings a little raised after.
        float cycle = std::fmod(_time + gull.phase, 3.0f);
        float flap = cycle < 1.3f ? 0.6f * std::sin(11.0f * _time + gull.phase) : 0.12f;
        // The wings mirror each other, so opposite signs move them together; a positive flap
        // raises both.
        gull.wings[0]->set_rotation_z(-flap);
        gull.wings[1]->set_rotation_z(flap);
    }
}

void BeachFx::_update_beach_balls(float delta) {
    const float near = _stand_z + 0.4f;
    const float far = _stand_z + float(STAND_ROWS) * STAND_ROW_DEPTH - 0.4f;
    for (BeachBall& ball : _balls) {
        ball.vel.y -= BEACH_BALL_GRAVITY * delta;
        glm::vec3 pos = ball.node->position() + ball.vel * delta;
        float head = head_height(std::abs(pos.z));
        // The check for downward speed lets a ball that drifts over a higher row while rising
        // carry on, and it is knocked once it falls.
        if (pos.y < head && ball.vel.y < 0.0f) {
            // A spectator knocks it back up; the team cheering on that half hits harder.
            int team = pos.x < 0.0f ? 0 : 1;
            float boost = _cheer[size_t(team)] > 0.0f ? 1.25f : 1.0f;
            ball.vel.y = _draw(2.6f, 3.6f) * boost;
            // The sideways push adds to the present speed and is then capped: 1.5 plus 1.0 becomes
            // 2.0, not 2.5. Without the cap repeated knocks could build up speed.
            ball.vel.x = std::clamp(ball.vel.x + _draw(-1.2f, 1.2f), -2.0f, 2.0f);
            ball.vel.z = _draw(-0.6f, 0.6f);
            pos.y = head;
        }
        // The sign is set toward the middle rather than flipped, because x is not clamped: a ball
        // still outside on the next frame keeps heading inward.
        if (std::abs(pos.x) > _stand_x - 0.5f)
            ball.vel.x = pos.x > 0.0f ? -std::abs(ball.vel.x) : std::abs(ball.vel.x);
        float depth = std::abs(pos.z);
        if (depth < near || depth > far) {
            ball.vel.z = -ball.vel.z;
            // Depth has lost its sign, so ball.side puts the clamped position back on the ball's
            // own stand.
            pos.z = ball.side * std::clamp(depth, near, far);
        }
        ball.node->set_position(pos);
        // Spin follows the travel direction like a rolling ball: a speed of 1 along +x turns it by
        // -2 rad per second about z.
        ball.node->set_rotation(ball.node->rotation() +
                                glm::vec3(ball.vel.z, 0.0f, -ball.vel.x) * 2.0f * delta);
    }
}

void BeachFx::_update_people(float delta, float any) {
    // Exponential easing makes the arm's speed nearly independent of the frame rate. At 1/60 s k
    // is about 0.125, and for long frames it approaches 1 without passing it, so the arm does not
    // overshoot.
    float k = 1.0f - std::exp(-8.0f * delta);
    for (Person& person : _people) {
        engine::Node3D* shoulder = person.rig.shoulders[1];
        // A rig without this shoulder is skipped, since the lines below read and write its
        // rotation.
        if (!shoulder) continue;
        // Waving the raised right arm while anyone cheers, else resting it.
        float target = any > 0.0f ? 2.6f + 0.4f * std::sin(10.0f * _time + person.phase) : 0.2f;
        float x = shoulder->rotation().x;
        shoulder->set_rotation_x(x + (target - x) * k);
    }
}

}  // namespace tarku
