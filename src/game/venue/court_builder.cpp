/*
 * Puts the gym or the beach together from primitive meshes, static colliders, lights and a camera,
 * added as children of the given root. Both paths make the environment first, since the show's
 * setup takes it, then the floor, net and net wall, then the show, and the camera last. Coloured
 * parts pass through _part, which gives each its own material and stats group; the beach net's
 * mesh sets its own up by hand. In the gym one random generator is handed from stand to stand, so
 * the order of building decides who sits where.
 */
#include "src/game/venue/court_builder.hpp"

#include <cmath>
#include <functional>
#include <numbers>

#include "engine/math/geometry.hpp"
#include "engine/physics/static_box.hpp"
#include "engine/resource/image.hpp"
#include "engine/resource/material.hpp"
#include "engine/resource/primitive_meshes.hpp"
#include "engine/resource/texture.hpp"
#include "engine/scene/directional_light_3d.hpp"
#include "engine/scene/world_environment.hpp"
#include "src/game/match/court.hpp"
#include "src/game/match/feel.hpp"
#include "src/game/presentation/stats_group.hpp"
#include "src/game/venue/beach_fx.hpp"
#include "src/game/venue/gym_fx.hpp"

namespace tarku {

using engine::Color;
using engine::PrimitiveMeshes;

namespace {

constexpr float PI = std::numbers::pi_v<float>;
constexpr Color WHITE{1.0f, 1.0f, 1.0f};
constexpr Color GYM_POST_COLOR{0.75f, 0.75f, 0.8f};
constexpr Color GYM_NET_COLOR{0.05f, 0.05f, 0.08f, 0.6f};
constexpr Color LIGHT_PANEL_COLOR{1.0f, 0.97f, 0.88f};
constexpr float WALL_THICKNESS = 0.4f;
// Sizes the gym's posts and also the net wall's overhang in both venues.
constexpr float NET_POST_RADIUS = 0.07f;
// Side stands: one box per team on each side of a 0.5 m aisle at x = 0.
constexpr float SIDE_STAND_INNER = 0.25f;
constexpr float SIDE_STAND_OUTER = 14.75f;
constexpr float SIDE_SEAT_HALF = 14.5f;
constexpr float END_STAND_WIDTH = 16.0f;
constexpr float END_SEAT_HALF = 7.5f;
constexpr int NET_TEXTURE_SIZE = 64;
constexpr int NET_TEXTURE_BORDER = 2;

// Seats along a row from a to b: evenly spaced places about SEAT_SPACING
// apart, both ends included, each taken with CROWD_DENSITY. Every place
// draws once whether or not a seat is added, so the draws stay in step.
void seat_row(engine::Rng& rng, const glm::vec3& a, const glm::vec3& b, float yaw,
              const std::function<bool(const glm::vec3&)>& has_floor, std::vector<SpectatorSeat>& seats) {
    // Rounding down keeps the real spacing at or above SEAT_SPACING: a 29 m side row gives n = 44,
    // so 45 places 0.659 m apart, and a 15 m end row gives n = 23, so 24 places.
    int n = static_cast<int>(std::floor(glm::length(b - a) / CourtBuilder::SEAT_SPACING));
    for (int i = 0; i <= n; ++i) {
        bool taken = rng.randf() < CourtBuilder::CROWD_DENSITY;
        // A row shorter than one spacing has n = 0 and a single place at a; without the test it
        // would divide zero by zero.
        glm::vec3 pos = n == 0 ? a : a + (b - a) * (static_cast<float>(i) / static_cast<float>(n));
        if (taken && has_floor(pos)) seats.push_back(SpectatorSeat{pos, yaw});
    }
}

// Makes a new material on each call, so a caller can alter one part's material without touching
// another's, as _beach_floor does with the sand.
std::shared_ptr<engine::Material> plain_material(const Color& color, bool glow) {
    auto material =
        engine::Material::create(glow ? engine::Material::Kind::UNSHADED : engine::Material::Kind::STANDARD);
    material->set_albedo(color);
    // Blending is turned on just for colours with alpha below 1, such as the gym net's 0.6.
    if (color.a < 1.0f) material->set_transparent(true);
    return material;
}

engine::DirectionalLight3D* add_light(engine::Node* root, const char* name, float energy, bool shadow) {
    auto* light = root->make_child<engine::DirectionalLight3D>(name);
    light->set_energy(energy);
    light->set_shadow_enabled(shadow);
    return light;
}

void add_environment(engine::Node* root, std::shared_ptr<engine::Environment> env) {
    auto* world = root->make_child<engine::WorldEnvironment>("WorldEnvironment");
    world->set_environment(std::move(env));
}

// A node placed at `from` with its -z toward `target`, in its parent's frame.
engine::Transform3D aimed(const glm::vec3& from, const glm::vec3& target) {
    return engine::Transform3D(engine::Transform3D::basis_looking_at(target - from), from);
}

// 64 x 64, clear but for an ink border: repeated, it draws square meshes.
std::shared_ptr<engine::Texture> net_texture() {
    auto image = std::make_shared<engine::Image>(NET_TEXTURE_SIZE, NET_TEXTURE_SIZE, glm::u8vec4(0));
    // Channels go from 0..1 to bytes with rounding, so 0.5 becomes 128. They must lie in that
    // range, as a larger value would not fit the byte.
    glm::u8vec4 ink(static_cast<uint8_t>(std::lround(Feel::INK.r * 255.0f)),
                    static_cast<uint8_t>(std::lround(Feel::INK.g * 255.0f)),
                    static_cast<uint8_t>(std::lround(Feel::INK.b * 255.0f)), 255);
    for (int y = 0; y < NET_TEXTURE_SIZE; ++y) {
        for (int x = 0; x < NET_TEXTURE_SIZE; ++x) {
            bool edge = x < NET_TEXTURE_BORDER || y < NET_TEXTURE_BORDER ||
                        x >= NET_TEXTURE_SIZE - NET_TEXTURE_BORDER ||
                        y >= NET_TEXTURE_SIZE - NET_TEXTURE_BORDER;
            if (edge) image->set_pixel(x, y, ink);
        }
    }
    // Has to follow the drawing loop, because the smaller levels are computed from the finished
    // pixels.
    image->generate_mipmaps();
    return engine::Texture::create(image, engine::Texture::Filter::LINEAR, true, true);
}

}  // namespace

// A null root builds nothing and returns null; an arena other than the beach gets the gym. Sizes
// are read from Court during the call, so it must already hold the wanted arena and court size.
engine::Camera3D* CourtBuilder::build(engine::Node* root, std::optional<uint64_t> show_seed) {
    if (root == nullptr) return nullptr;
    return Court::arena() == Court::BEACH ? _build_beach(root, show_seed) : _build_gym(root, show_seed);
}

float CourtBuilder::scoreboard_x() {
    return Court::arena() == Court::BEACH ? BEACH_SCOREBOARD_X : GYM_HALF_X - 0.35f;
}

std::optional<engine::Aabb> CourtBuilder::hall_inside() {
    if (Court::arena() == Court::BEACH) return std::nullopt;
    // Walls and roof are centred on the GYM_ sizes, so half their thickness reaches inward: the
    // inner faces are at x = 20.8, z = 18.3 and y = 15.8. The box is given as its lowest corner
    // plus its full size, not as two corners.
    const float half_x = GYM_HALF_X - WALL_THICKNESS * 0.5f;
    const float half_z = GYM_HALF_Z - WALL_THICKNESS * 0.5f;
    const float height = GYM_HEIGHT - WALL_THICKNESS * 0.5f;
    return engine::Aabb{glm::vec3(-half_x, 0.0f, -half_z), glm::vec3(2.0f * half_x, height, 2.0f * half_z)};
}

// --- parts ---------------------------------------------------------------------

engine::MeshInstance3D* CourtBuilder::_box(engine::Node* root, const glm::vec3& size, const glm::vec3& pos,
                                           const Color& color, bool shadow, bool glow) {
    return _mesh(root, PrimitiveMeshes::make(PrimitiveMeshes::box(size)), pos, color, shadow, glow);
}

engine::MeshInstance3D* CourtBuilder::_plane(engine::Node* root, const glm::vec2& size, float y,
                                             const Color& color) {
    return _mesh(root, PrimitiveMeshes::make(PrimitiveMeshes::plane(size)), glm::vec3(0.0f, y, 0.0f), color,
                 false);
}

engine::MeshInstance3D* CourtBuilder::_mesh(engine::Node* root, std::shared_ptr<engine::Mesh> mesh,
                                            const glm::vec3& pos, const Color& color, bool shadow,
                                            bool glow) {
    return _part(root, std::move(mesh), engine::Transform3D(glm::mat3(1.0f), pos), color, shadow, glow);
}

// The common end of _box, _plane and _mesh. Unlike those, it takes a full transform, so a part can
// also be turned or scaled.
engine::MeshInstance3D* CourtBuilder::_part(engine::Node* root, std::shared_ptr<engine::Mesh> mesh,
                                            const engine::Transform3D& transform, const Color& color,
                                            bool shadow, bool glow) {
    auto* part = root->make_child<engine::MeshInstance3D>();
    part->set_mesh(std::move(mesh));
    part->set_transform(transform);
    part->set_material_override(plain_material(color, glow));
    part->set_cast_shadow(shadow);
    part->set_stats_group(STATS_VENUE);
    return part;
}

// --- both venues -------------------------------------------------------------------

void CourtBuilder::_floor_collider(engine::Node* root, const glm::vec2& size) {
    auto* floor = root->make_child<engine::StaticBox>("Floor", glm::vec3(size.x, 1.0f, size.y));
    floor->set_position(glm::vec3(0.0f, -0.5f, 0.0f));  // top at y = 0
    floor->set_collision_layer(COLLIDER_LAYER);
}

void CourtBuilder::_net_wall(engine::Node* root) {
    // Only bodies meet it: the ball's flights test the net themselves.
    float width = 2.0f * (Court::net_half_width() + NET_POST_RADIUS);
    // Wide enough to reach the outer faces of the gym's posts, whose centres are at the net's half
    // width. Centred at half its height, it stands on the floor.
    auto* wall = root->make_child<engine::StaticBox>("NetWall", glm::vec3(0.1f, NET_WALL_HEIGHT, width));
    wall->set_position(glm::vec3(0.0f, NET_WALL_HEIGHT * 0.5f, 0.0f));
    wall->set_collision_layer(COLLIDER_LAYER);
}

engine::Camera3D* CourtBuilder::_tv_camera(engine::Node* root) {
    auto* camera = root->make_child<engine::Camera3D>("TvCamera");
    camera->set_fov(55.0f);
    // From 10 m up on the +z side it looks down about 35 degrees at a point just above the floor
    // under the net, with the two teams to the left and right. The place is fixed and does not
    // follow the court's size.
    camera->set_transform(aimed(glm::vec3(0.0f, 10.0f, 13.5f), glm::vec3(0.0f, 0.5f, 0.0f)));
    camera->make_current();
    return camera;
}

// --- gym -----------------------------------------------------------------------------

engine::Camera3D* CourtBuilder::_build_gym(engine::Node* root, std::optional<uint64_t> show_seed) {
    std::shared_ptr<engine::Environment> env = _gym_lighting(root);
    _gym_floor(root);
    _gym_lines(root);
    _gym_net(root);
    _net_wall(root);
    _hall(root);
    auto* show = root->make_child<GymFx>();
    // Set before setup runs, so that setup already finds the seed in place.
    show->show_seed = show_seed;
    // Adds the stand boxes to root as well as listing the seats, which are then moved into the
    // show.
    std::vector<SpectatorSeat> seats = _build_stands(root);
    // These are the GYM_ sizes to the middle of the walls and roof, slightly more than the clear
    // space hall_inside gives.
    show->setup(std::move(seats), std::move(env), glm::vec3(GYM_HALF_X, GYM_HEIGHT, GYM_HALF_Z),
                glm::vec2(FREE_ZONE_X, FREE_ZONE_Z), STAND_END_START);
    return _tv_camera(root);
}

std::shared_ptr<engine::Environment> CourtBuilder::_gym_lighting(engine::Node* root) {
    auto env = engine::Environment::create();
    env->set_background(engine::Environment::Background::COLOR);
    env->set_background_color(Color(0.05f, 0.05f, 0.07f));
    env->set_ambient_color(Color(0.6f, 0.62f, 0.7f));
    env->set_ambient_energy(0.55f);
    env->set_tone_mapper(engine::Environment::ToneMapper::FILMIC);
    // The pointer is copied here, so the world node and the show handed the returned pointer share
    // one environment object.
    add_environment(root, env);
    auto* key = add_light(root, "KeyLight", 1.1f, true);
    key->set_rotation(glm::vec3(engine::deg_to_rad(-72.0f), engine::deg_to_rad(-25.0f), 0.0f));
    // The fill is turned 175 degrees from the key and so lights the sides the key leaves dark. It
    // casts no shadow, which leaves the key's as the single set on the floor.
    auto* fill = add_light(root, "FillLight", 0.3f, false);
    fill->set_rotation(glm::vec3(engine::deg_to_rad(-50.0f), engine::deg_to_rad(150.0f), 0.0f));
    return env;
}

void CourtBuilder::_gym_floor(engine::Node* root) {
    float hl = Court::half_length(), hw = Court::half_width();
    _floor_collider(root, glm::vec2(2.0f * GYM_HALF_X, 2.0f * GYM_HALF_Z));
    // The planes overlap, each smaller one a little higher than the one beneath: 0, 0.01, 0.02,
    // then 0.025 for the attack zone. At equal heights they would flicker against each other. The
    // collider's top stays at 0 under them.
    _plane(root, glm::vec2(2.0f * GYM_HALF_X, 2.0f * GYM_HALF_Z), 0.0f, GYM_FLOOR_COLOR);
    _plane(root, glm::vec2(2.0f * (hl + FREE_ZONE_X), 2.0f * (hw + FREE_ZONE_Z)), 0.01f, FREE_ZONE_COLOR);
    _plane(root, glm::vec2(2.0f * hl, 2.0f * hw), 0.02f, COURT_COLOR);
    // The attack lines stay 3 m from the net whatever the court size.
    _plane(root, glm::vec2(2.0f * Court::ATTACK_LINE, 2.0f * hw), 0.025f, ATTACK_ZONE_COLOR);
}

void CourtBuilder::_gym_lines(engine::Node* root) {
    float hl = Court::half_length(), hw = Court::half_width();
    constexpr float THICKNESS = 0.01f;
    // A centimetre-thin strip on the floor has no shadow to show; it would
    // only cost the shadow pass a draw each.
    constexpr bool NO_SHADOW = false;
    // Centred at LINE_Y, a strip spans y = 0.025 to 0.035, so its top clears the attack zone's
    // plane by 0.01.
    for (float x : {-hl, hl, 0.0f, -Court::ATTACK_LINE, Court::ATTACK_LINE})
        _box(root, glm::vec3(LINE_WIDTH, THICKNESS, 2.0f * hw), glm::vec3(x, LINE_Y, 0.0f), WHITE, NO_SHADOW);
    for (float z : {-hw, hw})
        _box(root, glm::vec3(2.0f * hl, THICKNESS, LINE_WIDTH), glm::vec3(0.0f, LINE_Y, z), WHITE, NO_SHADOW);
}

void CourtBuilder::_gym_net(engine::Node* root) {
    float h = Court::NET_HEIGHT, w = Court::net_half_width();
    float post_height = h + 0.3f;
    for (float z : {-w, w}) {
        _mesh(root,
              PrimitiveMeshes::make(PrimitiveMeshes::cylinder(NET_POST_RADIUS, NET_POST_RADIUS, post_height)),
              glm::vec3(0.0f, post_height * 0.5f, z), GYM_POST_COLOR);
    }
    // Both boxes end flush with the net's top at h: 0.9 m of mesh centred 0.45 below it, and the
    // tape 0.08 m tall centred 0.04 below. The tape is twice as thick, so it covers the mesh's
    // upper edge instead of sharing its faces.
    _box(root, glm::vec3(0.02f, 0.9f, 2.0f * w), glm::vec3(0.0f, h - 0.45f, 0.0f), GYM_NET_COLOR);
    _box(root, glm::vec3(0.04f, 0.08f, 2.0f * w), glm::vec3(0.0f, h - 0.04f, 0.0f), WHITE);
}

void CourtBuilder::_hall(engine::Node* root) {
    // The key light is directional and comes from above the roof, so a roof that cast shadows
    // would put the whole court in shade.
    constexpr bool NO_SHADOW = false;
    float mid = GYM_HEIGHT * 0.5f;
    for (float z : {-GYM_HALF_Z, GYM_HALF_Z})
        _box(root, glm::vec3(2.0f * GYM_HALF_X, GYM_HEIGHT, WALL_THICKNESS), glm::vec3(0.0f, mid, z),
             WALL_COLOR, NO_SHADOW);
    for (float x : {-GYM_HALF_X, GYM_HALF_X})
        _box(root, glm::vec3(WALL_THICKNESS, GYM_HEIGHT, 2.0f * GYM_HALF_Z), glm::vec3(x, mid, 0.0f),
             WALL_COLOR, NO_SHADOW);
    _box(root, glm::vec3(2.0f * GYM_HALF_X, WALL_THICKNESS, 2.0f * GYM_HALF_Z),
         glm::vec3(0.0f, GYM_HEIGHT, 0.0f), ROOF_COLOR, NO_SHADOW);
    // The panels span y = 15.7 to 15.8, touching the roof's inner face. Glow merely draws them
    // unlit; the hall's light comes from the two directional lights.
    for (float x : {-12.0f, -4.0f, 4.0f, 12.0f}) {
        for (float z : {-6.0f, 0.0f, 6.0f})
            _box(root, glm::vec3(3.0f, 0.1f, 1.2f), glm::vec3(x, 15.75f, z), LIGHT_PANEL_COLOR, NO_SHADOW,
                 true);
    }
    constexpr float BAND_Y = 7.5f, BAND_HEIGHT = 1.2f;
    // Each band lies flat against a wall's inner face: 20.75 plus half of 0.1 is 20.8. On the long
    // walls a band runs from x = 1.05 to 19.95, leaving a 2.1 m gap between the teams at the
    // middle.
    for (int team = 0; team < 2; ++team) {
        float s = Court::side_sign(team);
        Color band = STAND_COLORS[team].lightened(0.15f);
        _box(root, glm::vec3(0.1f, BAND_HEIGHT, 29.6f), glm::vec3(s * 20.75f, BAND_Y, 0.0f), band, NO_SHADOW);
        for (float z : {-18.25f, 18.25f})
            _box(root, glm::vec3(18.9f, BAND_HEIGHT, 0.1f), glm::vec3(s * 10.5f, BAND_Y, z), band, NO_SHADOW);
    }
}

std::vector<SpectatorSeat> CourtBuilder::_build_stands(engine::Node* root) {
    // The four stands draw from this one generator in turn. Changing their order, a row count or
    // the seat spacing shifts the draws of the seats that come after.
    engine::Rng rng(GYM_SEAT_SEED);
    std::vector<SpectatorSeat> seats;
    _side_stand(root, -1.0f, rng, seats);
    _side_stand(root, 1.0f, rng, seats);
    _end_stand(root, 0, rng, seats);
    _end_stand(root, 1, rng, seats);
    return seats;
}

void CourtBuilder::_side_stand(engine::Node* root, float side, engine::Rng& rng,
                               std::vector<SpectatorSeat>& seats) {
    // A spectator with yaw 0 faces -z, which is toward the court from the +z stand; the -z stand
    // needs half a turn.
    float yaw = side < 0.0f ? PI : 0.0f;  // facing the court
    float box_length = SIDE_STAND_OUTER - SIDE_STAND_INNER;
    float box_center = (SIDE_STAND_OUTER + SIDE_STAND_INNER) * 0.5f;
    // The middle place of a row lies over the aisle between the two teams'
    // boxes: its draw is kept, so every other seat stays where it was, but
    // nobody sits in mid-air.
    auto over_a_box = [](const glm::vec3& p) { return std::fabs(p.x) >= SIDE_STAND_INNER; };
    for (int row = 0; row < STAND_ROWS; ++row) {
        // The half step puts seats in the middle of their row: row 0 is at |z| = 9.45 with its top
        // at 0.5, row 7 at 15.75 with its top at 4. Each box reaches down to the floor, so no row
        // hangs over a gap.
        float z = side * (STAND_SIDE_START + (static_cast<float>(row) + 0.5f) * STAND_ROW_DEPTH);
        float top = static_cast<float>(row + 1) * STAND_ROW_RISE;
        for (int team = 0; team < 2; ++team) {
            Color color = row % 2 == 0 ? STAND_COLORS[team] : STAND_COLORS[team].darkened(0.25f);
            _box(root, glm::vec3(box_length, top, STAND_ROW_DEPTH),
                 glm::vec3(Court::side_sign(team) * box_center, top * 0.5f, z), color);
        }
        // With 44 steps, place 22 falls at x = 0 and is the one over_a_box turns down; its
        // neighbours are 0.66 m out, well onto the boxes.
        seat_row(rng, glm::vec3(-SIDE_SEAT_HALF, top, z), glm::vec3(SIDE_SEAT_HALF, top, z), yaw, over_a_box,
                 seats);
    }
}

void CourtBuilder::_end_stand(engine::Node* root, int team, engine::Rng& rng,
                              std::vector<SpectatorSeat>& seats) {
    float s = Court::side_sign(team);
    float yaw = s * PI * 0.5f;  // facing the court: -pi/2 turns a spectator from -z to +x
    auto anywhere = [](const glm::vec3&) { return true; };
    for (int row = 0; row < END_STAND_ROWS; ++row) {
        // Rows run outward from the court: x = 15.45 for row 0 up to 18.15 for row 3, whose back
        // edge at 18.6 stays clear of the wall.
        float x = s * (STAND_END_START + (static_cast<float>(row) + 0.5f) * STAND_ROW_DEPTH);
        float top = static_cast<float>(row + 1) * STAND_ROW_RISE;
        Color color = STAND_COLORS[team].darkened(row % 2 == 0 ? 0.1f : 0.35f);
        _box(root, glm::vec3(STAND_ROW_DEPTH, top, END_STAND_WIDTH), glm::vec3(x, top * 0.5f, 0.0f), color);
        seat_row(rng, glm::vec3(x, top, -END_SEAT_HALF), glm::vec3(x, top, END_SEAT_HALF), yaw, anywhere,
                 seats);
    }
}

// --- beach -----------------------------------------------------------------------------

engine::Camera3D* CourtBuilder::_build_beach(engine::Node* root, std::optional<uint64_t> show_seed) {
    std::shared_ptr<engine::Environment> env = _beach_lighting(root);
    // One value fills both sides of the vec2, giving a 160 m square that matches the visible sand.
    _floor_collider(root, glm::vec2(2.0f * BEACH_HALF));
    _beach_floor(root);
    _beach_net(root);
    _net_wall(root);
    auto* show = root->make_child<BeachFx>();
    show->show_seed = show_seed;
    show->setup(std::move(env));
    return _tv_camera(root);
}

std::shared_ptr<engine::Environment> CourtBuilder::_beach_lighting(engine::Node* root) {
    float k = Feel::k();
    auto env = engine::Environment::create();
    env->set_background(engine::Environment::Background::COLOR);
    env->set_background_color(BEACH_SKY);
    env->set_ambient_color(Color::from_rgb24(0xdfefff).lerp(Color::from_rgb24(0xb8a888), 0.25f));
    env->set_ambient_energy(0.27f);
    env->set_tone_mapper(engine::Environment::ToneMapper::LINEAR);
    env->set_fog_enabled(true);
    env->set_fog_color(BEACH_HORIZON);
    env->set_fog_density(1.0f);
    // Scaled by k like the court's lines; with k = 1 the fog runs from 26 to 60 m, so its end lies
    // nearer than the sand's edge 80 m from the centre.
    env->set_fog_start(BEACH_FOG.x * k);
    env->set_fog_end(BEACH_FOG.y * k);
    env->set_fog_sky_affect(0.0f);
    add_environment(root, env);
    auto* sun = add_light(root, "Sun", 0.3f, true);
    sun->set_shadow_blur(2.0f);
    // For a directional light just the aim matters, not the distance. It shines down toward +x and
    // -z, so shadows fall to the right and away from the TV camera.
    sun->set_transform(aimed(glm::vec3(-7.0f, 12.0f, 5.0f), glm::vec3(0.0f)));
    return env;
}

void CourtBuilder::_beach_floor(engine::Node* root) {
    auto* sand = _plane(root, glm::vec2(2.0f * BEACH_HALF), 0.0f, BEACH_SAND);
    // This material belongs to the sand plane alone, so making it fully rough and without
    // highlights leaves other parts as they are.
    const auto& material = sand->material_override();
    material->set_roughness(1.0f);
    material->set_specular_enabled(false);

    float hl = Court::half_length(), hw = Court::half_width();
    float t = LINE_WIDTH * Feel::k();
    constexpr float THICKNESS = 0.02f;
    constexpr bool NO_SHADOW = false, UNLIT = true;
    // These two lines are longer by t, half a line width past each side line's centre, which fills
    // the court's outer corners.
    for (float x : {-hl, hl})
        _box(root, glm::vec3(t, THICKNESS, 2.0f * hw + t), glm::vec3(x, LINE_Y, 0.0f), BEACH_LINE_COLOR,
             NO_SHADOW, UNLIT);
    for (float z : {-hw, hw})
        _box(root, glm::vec3(2.0f * hl, THICKNESS, t), glm::vec3(0.0f, LINE_Y, z), BEACH_LINE_COLOR,
             NO_SHADOW, UNLIT);
}

void CourtBuilder::_beach_net(engine::Node* root) {
    float h = Court::NET_HEIGHT, w = Court::net_half_width();
    float radius = 0.06f * Feel::k();
    float post_height = h + 0.15f;
    for (float z : {-w, w}) {
        _mesh(root, PrimitiveMeshes::make(PrimitiveMeshes::cylinder(radius, radius, post_height)),
              glm::vec3(0.0f, post_height * 0.5f, z), BEACH_POST_COLOR);
    }

    float mesh_height = NET_MESH_HEIGHT * Feel::K_V;
    auto material = engine::Material::create(engine::Material::Kind::UNSHADED);
    material->set_transparent(true);
    // The net is one flat quad seen from both teams' sides, so neither face may be culled.
    material->set_cull_mode(engine::Material::CullMode::DISABLED);
    // The clear holes belong to the quad too; if they wrote depth, they could hide things behind
    // the net that are drawn later.
    material->set_depth_write(false);
    material->set_albedo_texture(net_texture());
    // One repeat per NET_CELL keeps the meshes 0.2 m square whatever the court's size: w = 4.5
    // gives 45 across. The count need not be whole, so the last mesh may be cut off at an edge.
    material->set_uv_scale(glm::vec2(2.0f * w / NET_CELL, mesh_height / NET_CELL));
    auto* net = root->make_child<engine::MeshInstance3D>("Net");
    net->set_mesh(PrimitiveMeshes::make(PrimitiveMeshes::quad(glm::vec2(2.0f * w, mesh_height))));
    net->set_material_override(material);
    net->set_cast_shadow(false);
    net->set_stats_group(STATS_VENUE);
    // The quad stands in the x-y plane; a quarter turn puts it in the net plane.
    net->set_position(glm::vec3(0.0f, h - mesh_height * 0.5f, 0.0f));
    net->set_rotation(glm::vec3(0.0f, PI * 0.5f, 0.0f));

    // Unlike the mesh, the tape is lit and casts a shadow. With K_V = 1 it spans h - 0.06 to h +
    // 0.02 and so covers the mesh's top edge at h.
    _box(root, glm::vec3(0.03f, 0.08f * Feel::K_V, 2.0f * w), glm::vec3(0.0f, h - 0.02f, 0.0f), WHITE);
}

}  // namespace tarku
