/*
 * Draws the play aids on the court: a marker where the ball will land, a spinning aim cross, a
 * dotted preview of an attack and a ribbon behind the ball. The meshes are built once in the
 * constructor; update() then reads the game's state and moves, shows or hides each piece. Without
 * a game everything is hidden. The trail alone keeps a history, one ball position per update, and
 * rebuilds its mesh from it.
 */
#include "src/game/presentation/play_guides.hpp"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/math/transform3d.hpp"
#include "engine/resource/material.hpp"
#include "engine/resource/mesh.hpp"
#include "engine/resource/multi_mesh.hpp"
#include "engine/resource/primitive_meshes.hpp"
#include "engine/scene/camera_3d.hpp"
#include "engine/scene/mesh_instance_3d.hpp"
#include "engine/scene/multi_mesh_instance_3d.hpp"
#include "src/ball/ball.hpp"
#include "src/ball/ball_trajectory.hpp"
#include "src/game/match/feel.hpp"
#include "src/game/match/game.hpp"

namespace tarku {

namespace {

constexpr float HALF_PI = 1.57079632679489661923f;
constexpr float QUARTER_PI = 0.78539816339744830962f;
constexpr int PREVIEW_SEGMENTS = 8;
constexpr int PREVIEW_RINGS = 4;
constexpr int RING_SEGMENTS = 8;

// Appends `part` to `into`, its positions turned about y by `yaw` and scaled
// on y by `squash`; both are flat colour, so normals and uvs are not kept.
void append(engine::Mesh::Surface& into, const engine::Mesh::Surface& part, float yaw = 0.0f, float squash = 1.0f) {
    // Taken before any position is added, since the part's indices count from zero: with 8
    // positions already there, its index 3 becomes 11.
    const auto base = uint32_t(into.positions.size());
    const float c = std::cos(yaw);
    const float s = std::sin(yaw);
    for (const glm::vec3& p : part.positions) {
        into.positions.emplace_back(c * p.x + s * p.z, p.y * squash, -s * p.x + c * p.z);
    }
    for (uint32_t i : part.indices) into.indices.push_back(base + i);
}

// The marker's shape: a flat ring and a cross of two bars, each part grown by `grow`.
engine::Mesh::Surface marker_shape(float grow) {
    engine::Mesh::Surface shape;
    // Growing moves both edges of the ring, inward and outward, so a grown copy shows as a border
    // on either side.
    auto ring = engine::PrimitiveMeshes::torus(Feel::MARKER_RING_INNER - grow, Feel::MARKER_RING_OUTER + grow,
                                               PlayGuides::MARKER_SEGMENTS, RING_SEGMENTS);
    append(shape, ring, 0.0f, PlayGuides::MARKER_SQUASH);
    // Twice `grow`, because a centred box gains it at both ends. The height stays the same.
    const glm::vec3 bar(Feel::MARKER_CROSS.length + 2.0f * grow, PlayGuides::MARKER_BAR_HEIGHT,
                        Feel::MARKER_CROSS.width + 2.0f * grow);
    const auto box = engine::PrimitiveMeshes::box(bar);
    append(shape, box, 0.0f);
    append(shape, box, HALF_PI);
    return shape;
}

engine::Mesh::Surface aim_shape() {
    engine::Mesh::Surface shape;
    const auto box = engine::PrimitiveMeshes::box(
        glm::vec3(Feel::AIM_BAR.length, PlayGuides::AIM_BAR_HEIGHT, Feel::AIM_BAR.width));
    // The two bars lie 90 degrees apart and form an X.
    append(shape, box, QUARTER_PI);
    append(shape, box, -QUARTER_PI);
    return shape;
}

// The parent owns the piece. It is top level because it is placed with world positions, and it
// starts hidden until an update has a place for it.
engine::MeshInstance3D* guide_piece(engine::Node* parent, const char* name, engine::Mesh::Surface shape,
                                    std::shared_ptr<engine::Material> material) {
    auto* piece = parent->make_child<engine::MeshInstance3D>(name);
    piece->set_mesh(engine::Mesh::from_surface(std::move(shape), std::move(material)));
    piece->set_cast_shadow(false);
    piece->set_top_level(true);
    piece->hide();
    return piece;
}

}  // namespace

// Without depth writes, overlapping guides do not cut each other out, so `priority` decides which
// is laid over which.
std::shared_ptr<engine::Material> PlayGuides::flat_material(const engine::Color& color, int priority) {
    auto material = engine::Material::create(engine::Material::Kind::UNSHADED);
    material->set_albedo(color);
    material->set_transparent(true);
    material->set_depth_write(false);
    material->set_render_priority(priority);
    material->set_receive_shadows(false);
    return material;
}

PlayGuides::PlayGuides(std::string name) : engine::Node3D(std::move(name)) { _build(); }

PlayGuides::~PlayGuides() = default;

void PlayGuides::ready() {}

void PlayGuides::_build() {
    // The ink copy goes first in the transparent pass so the colour lies over it.
    _marker_ink = guide_piece(this, "MarkerInk", marker_shape(INK_GROW), flat_material(INK.with_alpha(INK_ALPHA), 0));
    _marker = guide_piece(this, "Marker", marker_shape(0.0f), flat_material(Feel::MARKER_COLOR, 1));
    _aim = guide_piece(this, "AimCross", aim_shape(), flat_material(Feel::AIM_COLOR, 1));

    _preview_dots = engine::MultiMesh::create();
    _preview_dots->set_mesh(engine::PrimitiveMeshes::make(
        engine::PrimitiveMeshes::sphere(Feel::PREVIEW_DOT_RADIUS, PREVIEW_SEGMENTS, PREVIEW_RINGS),
        flat_material(Feel::PREVIEW_COLOR, 1)));
    // All dots are allocated once; _update_preview() only rewrites their transforms.
    _preview_dots->set_instance_count(Feel::PREVIEW_DOTS);
    _preview = make_child<engine::MultiMeshInstance3D>("Preview");
    _preview->set_multimesh(_preview_dots);
    _preview->set_cast_shadow(false);
    _preview->set_top_level(true);
    _preview->hide();

    _trail_material = engine::Material::create(engine::Material::Kind::UNSHADED);
    // Vertex colours carry the trail's fade, as alpha differs along its length.
    _trail_material->set_vertex_colors(true);
    _trail_material->set_transparent(true);
    _trail_material->set_depth_write(false);
    // The ribbon is turned toward the camera point by point, so its triangles may face either way.
    _trail_material->set_cull_mode(engine::Material::CullMode::DISABLED);
    _trail_material->set_receive_shadows(false);
    _trail_mesh = engine::Mesh::create();
    _trail = make_child<engine::MeshInstance3D>("Trail");
    _trail->set_mesh(_trail_mesh);
    _trail->set_cast_shadow(false);
    _trail->set_top_level(true);
    _trail->hide();
}

// The clock drives the marker's pulse and runs on while the marker is hidden.
void PlayGuides::update(double delta) {
    _clock += delta;
    _update_marker();
    _update_aim(delta);
    _update_preview();
    _update_trail();
}

void PlayGuides::_update_marker() {
    const Ball* ball = game ? game->ball : nullptr;
    // The trajectory is tested last and read below only when this holds, so a ball without one
    // hides the marker.
    const bool shown = ball && !hidden && game->phase == Game::RALLY && ball->is_flying() && ball->trajectory();
    _marker->set_visible(shown);
    _marker_ink->set_visible(shown);
    if (!shown) return;
    const glm::vec3 landing = ball->trajectory()->landing_point();
    // The size follows the time left to land. The pulse is applied after the clamp, so it can pass
    // the limits slightly, and Feel::k() scales the result.
    const float size = std::clamp(Feel::MARKER_SCALE_MIN + ball->time_to_land() * Feel::MARKER_SCALE_PER_SECOND,
                                  Feel::MARKER_SCALE_MIN, Feel::MARKER_SCALE_MAX) *
                       (1.0f + float(std::sin(_clock * Feel::MARKER_PULSE_SPEED)) * Feel::MARKER_PULSE) * Feel::k();
    // Both copies need the same place and scale, or the ink border would slip out from under the
    // colour.
    for (engine::MeshInstance3D* piece : {_marker_ink, _marker}) {
        piece->set_position(glm::vec3(landing.x, Feel::MARKER_Y, landing.z));
        piece->set_scale(glm::vec3(size));
    }
}

void PlayGuides::_update_aim(double delta) {
    const Player* local = game ? game->local_player : nullptr;
    bool shown = local && !local->cpu;
    if (shown) {
        const Game::Phase phase = game->phase;
        // During a serve the cross shows only if the local player is the one serving; in a toss or
        // rally it shows for any local player not run by the CPU.
        shown = phase == Game::RALLY || phase == Game::TOSS || (phase == Game::SERVING && game->server() == local);
    }
    _aim->set_visible(shown);
    if (!shown) return;
    const glm::vec3 aim = game->_aim_point;
    _aim->set_position(glm::vec3(aim.x, Feel::MARKER_Y + AIM_LIFT, aim.z));
    // Adds to the present angle, so the spin pauses while hidden and goes on from there.
    _aim->set_rotation_y(_aim->rotation().y + Feel::AIM_SPIN * float(delta));
    _aim->set_scale(glm::vec3(Feel::k()));
}

void PlayGuides::_update_preview() {
    const std::vector<glm::vec3> launch = game ? game->attack_preview() : std::vector<glm::vec3>();
    // The first two entries are needed to build the flight; a shorter list means there is nothing
    // to preview.
    if (launch.size() < 2) {
        _preview->hide();
        return;
    }
    const BallTrajectory flight(launch[0], launch[1], 0);
    const float landing_time = flight.landing_time();
    // Written as a negation so that NaN is refused along with zero and negative times.
    if (!(landing_time > 0.0f)) {
        _preview->hide();
        return;
    }
    const int dots = Feel::PREVIEW_DOTS;
    const float k = Feel::k();
    for (int i = 0; i < dots; ++i) {
        // Even steps in time, not distance, so dots spread out where the ball is faster. The first
        // is at launch and the last at landing: 5 dots over 1 s would fall at 0, 0.25, 0.5, 0.75
        // and 1. This needs at least two dots.
        const float t = landing_time * float(i) / float(dots - 1);
        _preview_dots->set_instance_transform(i, engine::Transform3D(glm::mat3(k), flight.position_at_time(t)));
    }
    _preview->show();
}

void PlayGuides::_update_trail() {
    const Ball* ball = game ? game->ball : nullptr;
    if (!ball || ball->is_held() || hidden) {
        // Dropping the history keeps the next trail from starting with a streak from the old
        // position.
        _trail_points.clear();
        _trail->hide();
        return;
    }
    // One point per update, so the trail covers a number of frames rather than a fixed time.
    _trail_points.push_back(ball->global_position());
    while (int(_trail_points.size()) > Feel::TRAIL_POINTS) _trail_points.pop_front();
    const engine::Camera3D* camera = engine::Camera3D::current_of_world(this);
    // Points are still gathered without a camera, so the ribbon can appear as soon as there is
    // one.
    if (_trail_points.size() < 3 || !camera) {
        _trail->hide();
        return;
    }
    _rebuild_trail_mesh(camera->global_position());
    _trail->show();
}

// Needs at least two points, as the fade divides by n - 1; the caller ensures three.
void PlayGuides::_rebuild_trail_mesh(const glm::vec3& camera_pos) {
    const engine::Color white(1.0f, 1.0f, 1.0f, 1.0f);
    const engine::Color color = white.lerp(FIRE_COLOR, std::clamp(fire, 0.0f, 1.0f));
    const float half_width = TRAIL_WIDTH * BallTrajectory::RADIUS;
    const int n = int(_trail_points.size());
    engine::Mesh::Surface strip;
    strip.positions.reserve(size_t(n) * 2);
    strip.colors.reserve(size_t(n) * 2);
    for (int i = 0; i < n; ++i) {
        const glm::vec3& p = _trail_points[size_t(i)];
        // The ends have one neighbour, so the clamped index makes them use their own point as the
        // other.
        const glm::vec3& next = _trail_points[size_t(std::min(i + 1, n - 1))];
        const glm::vec3& prev = _trail_points[size_t(std::max(i - 1, 0))];
        const glm::vec3 along = next - prev;
        // Perpendicular to both the path and the line to the camera, which turns the ribbon's flat
        // side to the viewer.
        glm::vec3 side = glm::cross(along, camera_pos - p);
        const float length2 = glm::dot(side, side);
        // The cross product nearly vanishes when the ball stands still or flies straight along the
        // view line. Up is used then, as normalising would divide by almost zero. The limit is
        // compared with the squared length.
        side = length2 < TRAIL_MIN_CROSS ? glm::vec3(0.0f, 1.0f, 0.0f) : side / std::sqrt(length2);
        // Runs from 0 at the oldest point to 1 at the newest, scaling both width and alpha, so the
        // tail narrows to a transparent tip.
        const float f = float(i) / float(n - 1);
        const glm::vec4 rgba(color.r, color.g, color.b, Feel::TRAIL_ALPHA * f);
        strip.positions.push_back(p + side * half_width * f);
        strip.positions.push_back(p - side * half_width * f);
        strip.colors.push_back(rgba);
        strip.colors.push_back(rgba);
    }
    for (int i = 0; i + 1 < n; ++i) {
        const auto a = uint32_t(2 * i);
        // Each pair of neighbouring points makes a quad of two triangles; for i = 0 they are 0, 1,
        // 2 and 1, 3, 2.
        strip.indices.insert(strip.indices.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
    }
    // The same mesh object is refilled, so `_trail` keeps its reference. The material belongs to
    // the surface and must be set again after each rebuild.
    _trail_mesh->clear();
    _trail_mesh->add_surface(std::move(strip));
    _trail_mesh->set_surface_material(0, _trail_material);
}

}  // namespace tarku
