/*
 * Generates triangle meshes and flat outlines from numeric parameters and shares them, so equal
 * parameters give back the same mesh object for the life of the process. A call turns its
 * parameters into a text key, and only when _cached has no entry does the matching mesh function
 * fill a Builder. Most round shapes then pass _pair a callback that makes a cut with fewer
 * segments, which coarse finds later by the fine mesh's address. Outlines are plain point lists
 * that feed the extrusions and flat shapes. Since meshes are shared, a change to one shows
 * wherever it is used, and no lock guards the two maps, so calls must not overlap between threads.
 */
#include "src/player/chibi_mesh.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>

#include "engine/resource/primitive_meshes.hpp"
#include "src/player/chibi_mesh_builder.hpp"
#include "src/player/chibi_mesh_outline.hpp"

namespace tarku {

namespace {

using MeshPtr = std::shared_ptr<engine::Mesh>;

// Never destroyed: a static destructor at exit would release meshes after
// the GL context is gone.
std::unordered_map<std::string, MeshPtr>& mesh_cache() {
    static auto* cache = new std::unordered_map<std::string, MeshPtr>();
    return *cache;
}

// Each generated mesh's coarse cut, keyed by identity (the mesh cache keeps
// every key alive for the whole process).
std::unordered_map<const engine::Mesh*, MeshPtr>& coarse_cuts() {
    static auto* cuts = new std::unordered_map<const engine::Mesh*, MeshPtr>();
    return *cuts;
}

// The farthest a profile gets from its axis, used as the radius when choosing how many segments a
// turn needs. The sign of x does not matter, and an empty profile gives 0.
float widest(const std::vector<glm::vec2>& profile) {
    float r = 0.0f;
    for (const glm::vec2& p : profile) r = std::max(r, std::abs(p.x));
    return r;
}

// Coincident points have no direction, and dividing by their zero length would put NaN into the
// vertices. They yield a zero vector instead, which callers can keep computing with.
glm::vec3 normalized_or_zero(const glm::vec3& v) {
    float len = glm::length(v);
    return len > 0.0f ? v / len : glm::vec3(0.0f);
}

glm::vec2 normalized_or_zero(const glm::vec2& v) {
    float len = glm::length(v);
    return len > 0.0f ? v / len : glm::vec2(0.0f);
}

// Rodrigues' formula; axis is a unit vector.
glm::vec3 rotated(const glm::vec3& v, const glm::vec3& axis, float angle) {
    // A quarter turn of (1, 0, 0) about (0, 0, 1) leaves only the cross term and gives (0, 1, 0).
    // A vector along the axis comes back unchanged, because the last term restores what the cosine
    // takes away.
    float c = std::cos(angle);
    float s = std::sin(angle);
    return v * c + glm::cross(axis, v) * s + axis * glm::dot(axis, v) * (1.0f - c);
}

std::string key_int(int value) {
    return std::to_string(value);
}

std::string key_bool(bool value) {
    return value ? "1" : "0";
}

// "prefix" immediately followed by the parameters, separated by "|".
template <class... T>
std::string make_key(std::string_view prefix, const T&... parts) {
    // The prefix keeps generators apart when their parameters agree: a box of 1 by 2 by 3 is
    // "b1|2|3". A new generator needs a prefix of its own, and each parameter that shapes the mesh
    // must be in the key, or two different shapes would share one entry.
    std::string key(prefix);
    bool first = true;
    ((key += (first ? "" : "|"), key += parts, first = false), ...);
    return key;
}

}  // namespace

// std::to_chars without a precision writes the shortest text that reads back as the same float, so
// different values never share a key, and the decimal point does not depend on the locale. The
// buffer has ample room for that form.
std::string ChibiMesh::key_number(float value) {
    if (value == 0.0f) value = 0.0f;  // -0 is the same parameter as 0
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Points (1, 2) and (0.5, 0) become "[1,2;0.5,0]", and an empty list "[]". Order counts: the same
// outline started at another corner has another key and gets its own mesh.
std::string ChibiMesh::key_points(const std::vector<glm::vec2>& points) {
    std::string text = "[";
    for (size_t i = 0; i < points.size(); ++i) {
        if (i) text += ';';
        text += key_number(points[i].x) + ',' + key_number(points[i].y);
    }
    return text + ']';
}

std::string ChibiMesh::key_points(const std::vector<glm::vec3>& points) {
    std::string text = "[";
    for (size_t i = 0; i < points.size(); ++i) {
        if (i) text += ';';
        text += key_number(points[i].x) + ',' + key_number(points[i].y) + ',' + key_number(points[i].z);
    }
    return text + ']';
}

size_t ChibiMesh::cache_size() {
    return mesh_cache().size();
}

// Falls back to the mesh itself when no cut is registered, as for boxes, extrusions and shapes
// whose coarse count came out equal to the fine one. Callers therefore need no test of their own.
std::shared_ptr<engine::Mesh> ChibiMesh::coarse(const std::shared_ptr<engine::Mesh>& mesh) {
    auto it = coarse_cuts().find(mesh.get());
    return it != coarse_cuts().end() ? it->second : mesh;
}

// Registers the coarse cut of a fine mesh once. The first registration stays, so a later call that
// reaches the same fine mesh with another coarse count changes nothing. When both cuts have the
// same key the cache returns one pointer for both, and nothing is stored.
template <class Make>
void ChibiMesh::_pair(const std::shared_ptr<engine::Mesh>& fine, Make&& make_coarse) {
    if (coarse_cuts().contains(fine.get())) return;
    MeshPtr cut = make_coarse();
    if (cut != fine) coarse_cuts().emplace(fine.get(), std::move(cut));
}

// Segments for the coarse cut of an arc, where turn is the arc's share of a full circle and n the
// fine count. The result never exceeds n, and stays at 8 or more unless n itself is lower.
int ChibiMesh::_coarse_count(float r, int n, float turn) {
    static constexpr int FEWEST = 8;
    static constexpr int WHOLE_TURN_MOST = 4096;
    if (n < 1) return n;  // an empty mesh in both cuts
    // If a whole turn needs 20 segments, a quarter turn needs 5, which the clamp raises to 8 when
    // n is 8 or more, or to 6 when n is 6. The absolute value lets an arc run backwards.
    int needed = int(std::ceil(float(round_segments(r, WHOLE_TURN_MOST, COARSE_TOLERANCE)) * std::abs(turn)));
    return std::clamp(needed, std::min(n, FEWEST), std::max(n, 1));
}

// For steps along a path, where no radius tells how many are needed: half of n rounded up, but not
// below 8 or below n if n is smaller. So 21 gives 11, 12 gives 8 and 5 stays 5.
int ChibiMesh::_coarse_steps(int n) {
    static constexpr int FEWEST = 8;
    if (n < 1) return n;
    return std::max(std::min(n, FEWEST), (n + 1) / 2);
}

// Runs make only when the key is new. The map holds a reference to each mesh and nothing here
// removes one, so the address of a cached mesh is never reused, which the table of coarse cuts
// relies on.
template <class Make>
std::shared_ptr<engine::Mesh> ChibiMesh::_cached(const std::string& key, Make&& make) {
    auto& cache = mesh_cache();
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    MeshPtr mesh = make();
    cache.emplace(key, mesh);
    return mesh;
}

// --- platform primitives ---------------------------------------------------------

int ChibiMesh::round_segments(float r, int most, float tolerance) {
    static constexpr int FEWEST = 8;
    r = std::abs(r);
    // Past this test tolerance / r lies below 1, so the arc cosine gets a value between 0 and 1.
    // The negated comparison also sends a NaN radius down this path.
    if (!(r > tolerance)) return std::min(FEWEST, most);
    // A chord of a circle of radius r strays r (1 - cos(pi / n)) from it.
    float needed = PI / std::acos(1.0f - tolerance / r);
    // Rounds up to a multiple of four. With a tolerance of one hundredth of the radius, pi /
    // acos(0.99) is about 22.2, a quarter of that is 5.55, and the result is 24. The small
    // subtraction keeps a value that rounding left just above a multiple from gaining four more
    // segments.
    int n = int(std::ceil(needed / 4.0f - 1e-4f)) * 4;
    return std::clamp(n, std::min(FEWEST, most), most);
}

std::shared_ptr<engine::Mesh> ChibiMesh::sphere(float r) {
    static constexpr int MOST = 32;
    auto make = [r](int around) {
        return [r, around] {
            return engine::PrimitiveMeshes::make(engine::PrimitiveMeshes::sphere(r, around, around / 2));
        };
    };
    int around = round_segments(r, MOST);
    // The fine key can leave out the segment count because it follows from r alone. The coarse key
    // adds its count to stay distinct.
    MeshPtr mesh = _cached(make_key("s", key_number(r)), make(around));
    _pair(mesh, [&] {
        int coarse_around = round_segments(r, MOST, COARSE_TOLERANCE);
        // Without this test an equal count would still be built again under the longer key, and
        // _pair would take that duplicate for a real coarse cut.
        if (coarse_around == around) return mesh;
        return _cached(make_key("s", key_number(r), key_int(coarse_around)), make(coarse_around));
    });
    return mesh;
}

std::shared_ptr<engine::Mesh> ChibiMesh::cylinder(float top, float bottom, float h, int radial) {
    static constexpr int MOST = 24;
    float r = std::max(std::abs(top), std::abs(bottom));
    // Must run before radial is replaced below, since it still has to see whether the caller
    // passed AUTO. The wider end sets the radius, as it strays most from a true circle.
    int coarse_radial = radial == AUTO ? round_segments(r, MOST, COARSE_TOLERANCE) : _coarse_count(r, radial);
    if (radial == AUTO) radial = round_segments(r, MOST);
    MeshPtr mesh = _cylinder_cut(top, bottom, h, radial);
    _pair(mesh, [&] { return _cylinder_cut(top, bottom, h, coarse_radial); });
    return mesh;
}

// The key holds the resolved count, so an AUTO cylinder and one asking for the same number
// outright share a mesh.
std::shared_ptr<engine::Mesh> ChibiMesh::_cylinder_cut(float top, float bottom, float h, int radial) {
    return _cached(make_key("c", key_number(top), key_number(bottom), key_number(h), key_int(radial)), [&] {
        return engine::PrimitiveMeshes::make(engine::PrimitiveMeshes::cylinder(top, bottom, h, radial, 1));
    });
}

std::shared_ptr<engine::Mesh> ChibiMesh::box(float x, float y, float z) {
    return _cached(make_key("b", key_number(x), key_number(y), key_number(z)), [&] {
        return engine::PrimitiveMeshes::make(engine::PrimitiveMeshes::box(glm::vec3(x, y, z)));
    });
}

// --- surfaces of revolution --------------------------------------------------------

std::shared_ptr<engine::Mesh> ChibiMesh::lathe(const std::vector<glm::vec2>& points, int segments,
                                               float phi_start, float phi_length) {
    MeshPtr mesh = _lathe_cut(points, segments, phi_start, phi_length);
    _pair(mesh, [&] {
        // Only the turn gets coarser; the profile keeps all its points. A phi_length of PI is half
        // a turn, so it needs half the segments of a full one.
        int coarse_segments = _coarse_count(widest(points), segments, phi_length / TAU);
        return _lathe_cut(points, coarse_segments, phi_start, phi_length);
    });
    return mesh;
}

std::shared_ptr<engine::Mesh> ChibiMesh::_lathe_cut(const std::vector<glm::vec2>& points, int segments,
                                                    float phi_start, float phi_length) {
    return _cached(
        make_key("l", key_points(points), key_int(segments), key_number(phi_start), key_number(phi_length)),
        [&] { return _lathe_mesh(points, segments, phi_start, phi_length); });
}

// Turns a profile of (radius, height) points about the Y axis, with angle 0 on +Z and growing
// towards +X. Fewer than two points or no segment gives a mesh without triangles.
std::shared_ptr<engine::Mesh> ChibiMesh::_lathe_mesh(const std::vector<glm::vec2>& p, int segments,
                                                     float phi_start, float phi_length) {
    Builder builder;
    int n = int(p.size());
    if (n < 2 || segments < 1) return builder.mesh();
    std::vector<glm::vec2> q(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) {
        // The direction at a point runs from its previous to its next neighbour, which smooths the
        // shading along the profile; the two ends use the one neighbour they have. Turning it to
        // (t.y, -t.x) points outwards for a profile that rises: (0, 1) becomes (1, 0).
        glm::vec2 t = p[size_t(std::min(j + 1, n - 1))] - p[size_t(std::max(j - 1, 0))];
        q[size_t(j)] = normalized_or_zero(glm::vec2(t.y, -t.x));
    }
    // Runs to segments inclusive. On a full turn the last column repeats the first in place but
    // has u = 1 instead of 0, so a texture does not run backwards across the seam.
    for (int i = 0; i <= segments; ++i) {
        float phi = phi_start + float(i) / float(segments) * phi_length;
        float s = std::sin(phi);
        float c = std::cos(phi);
        for (int j = 0; j < n; ++j) {
            const glm::vec2& pj = p[size_t(j)];
            const glm::vec2& qj = q[size_t(j)];
            builder.add(glm::vec3(pj.x * s, pj.y, pj.x * c), glm::vec3(qj.x * s, qj.y, qj.x * c),
                        glm::vec2(float(i) / float(segments), 1.0f - float(j) / float(n - 1)));
        }
    }
    for (int i = 0; i < segments; ++i) {
        for (int j = 0; j < n - 1; ++j) {
            // Vertices lie column by column with n to a column, so adding n moves to the same
            // profile point one step further round.
            uint32_t a = uint32_t(j + i * n);
            uint32_t un = uint32_t(n);
            builder.tri(a, a + un, a + 1);
            builder.tri(a + un, a + un + 1, a + 1);
        }
    }
    return builder.mesh();
}

// A lathe of a capsule profile, with two counts to settle: radial around the axis and arc along
// each cap. Either may be AUTO, and the coarse values must be worked out while the caller's own
// values are still known.
std::shared_ptr<engine::Mesh> ChibiMesh::capsule(float r, float h, int radial, int arc) {
    static constexpr int MOST = 24;
    static constexpr int FEWEST_CAP_STEPS = 2;
    int coarse_radial = radial == AUTO ? round_segments(r, MOST, COARSE_TOLERANCE) : _coarse_count(r, radial);
    if (radial == AUTO) radial = round_segments(r, MOST);
    // The end caps keep the kit's ratio of 8 steps a quarter turn to 24 around.
    int coarse_arc = std::max(FEWEST_CAP_STEPS, coarse_radial / 3);
    // An explicit arc shrinks in the same proportion as the count around: 8 steps at 24 around
    // become 4 at 12. The clamp holds it between 2 and arc, or at arc itself when that is below 2,
    // and the divisor is kept above zero.
    if (arc != AUTO)
        coarse_arc =
            std::clamp(arc * coarse_radial / std::max(radial, 1), std::min(arc, FEWEST_CAP_STEPS), arc);
    if (arc == AUTO) arc = std::max(FEWEST_CAP_STEPS, radial / 3);
    // Uses _lathe_cut and not lathe, which would first register a coarse cut that thins only the
    // turn. _pair would then ignore the one with simpler caps.
    MeshPtr mesh = _lathe_cut(capsule_profile(r, h, arc), radial, 0.0f, TAU);
    _pair(mesh, [&] { return _lathe_cut(capsule_profile(r, h, coarse_arc), coarse_radial, 0.0f, TAU); });
    return mesh;
}

// Lists (radius, height) points from the bottom pole to the top one, the rising order in which the
// lathe's normals face outwards. h is the full height with both caps: for h = 2 and r = 0.5, half
// is 0.5 and the poles lie at -1 and 1.
std::vector<glm::vec2> ChibiMesh::capsule_profile(float r, float h, int arc) {
    static constexpr float POLE_RADIUS = 0.0001f;
    std::vector<glm::vec2> points;
    if (arc < 1) arc = 1;
    float half = h / 2.0f - r;
    for (int i = 0; i <= arc; ++i) {
        float a = -PI / 2.0f + float(i) / float(arc) * (PI / 2.0f);
        // Holding the radius above zero keeps a tiny ring at the pole, so the triangles there do
        // not collapse to lines, and a cosine rounded just below zero cannot cross the axis.
        points.emplace_back(std::max(r * std::cos(a), POLE_RADIUS), -half + r * std::sin(a));
    }
    for (int i = 1; i <= arc; ++i) {
        float a = float(i) / float(arc) * (PI / 2.0f);
        points.emplace_back(std::max(r * std::cos(a), POLE_RADIUS), half + r * std::sin(a));
    }
    return points;
}

// --- sphere patches, open cylinders, tori --------------------------------------------

std::shared_ptr<engine::Mesh> ChibiMesh::sphere_part(float r, int w_seg, int h_seg, float phi_start,
                                                     float phi_length, float theta_start,
                                                     float theta_length) {
    MeshPtr mesh = _sphere_part_cut(r, w_seg, h_seg, phi_start, phi_length, theta_start, theta_length);
    _pair(mesh, [&] {
        // theta runs over half a circle of the same radius.
        int coarse_w = _coarse_count(r, w_seg, phi_length / TAU);
        // From pole to pole theta_length is PI, half a turn, so a full-circle count of 24 comes to
        // 12 rows.
        int coarse_h = _coarse_count(r, h_seg, theta_length / TAU);
        return _sphere_part_cut(r, coarse_w, coarse_h, phi_start, phi_length, theta_start, theta_length);
    });
    return mesh;
}

std::shared_ptr<engine::Mesh> ChibiMesh::_sphere_part_cut(float r, int w_seg, int h_seg, float phi_start,
                                                          float phi_length, float theta_start,
                                                          float theta_length) {
    return _cached(
        make_key("sp", key_number(r), key_int(w_seg), key_int(h_seg), key_number(phi_start),
                 key_number(phi_length), key_number(theta_start), key_number(theta_length)),
        [&] { return _sphere_part_mesh(r, w_seg, h_seg, phi_start, phi_length, theta_start, theta_length); });
}

// Builds a grid of w_seg by h_seg quads on the sphere. theta is measured down from +Y, and phi
// starts on -X and turns towards +Z. Fewer than one segment either way gives a mesh without
// triangles.
std::shared_ptr<engine::Mesh> ChibiMesh::_sphere_part_mesh(float r, int w_seg, int h_seg, float phi_start,
                                                           float phi_length, float theta_start,
                                                           float theta_length) {
    Builder builder;
    if (w_seg < 1 || h_seg < 1) return builder.mesh();
    for (int iy = 0; iy <= h_seg; ++iy) {
        float v = float(iy) / float(h_seg);
        float theta = theta_start + v * theta_length;
        for (int ix = 0; ix <= w_seg; ++ix) {
            float u = float(ix) / float(w_seg);
            float phi = phi_start + u * phi_length;
            glm::vec3 pos(-r * std::cos(phi) * std::sin(theta), r * std::cos(theta),
                          r * std::sin(phi) * std::sin(theta));
            float len = glm::length(pos);
            // The sphere is centred on the origin, so a position is also its normal's direction. A
            // zero radius has none and takes straight up.
            glm::vec3 normal = len > 0.0f ? pos / len : glm::vec3(0.0f, 1.0f, 0.0f);
            builder.add(pos, normal, glm::vec2(u, v));
        }
    }
    // One more vertex than segments in each row, because both borders are stored even when phi
    // closes the circle. At a pole a row gathers on one point, and one triangle of each quad there
    // has no area.
    uint32_t row = uint32_t(w_seg + 1);
    for (uint32_t iy = 0; iy < uint32_t(h_seg); ++iy) {
        for (uint32_t ix = 0; ix < uint32_t(w_seg); ++ix) {
            uint32_t a = iy * row + ix + 1;
            uint32_t b = iy * row + ix;
            uint32_t c = (iy + 1) * row + ix;
            uint32_t d = (iy + 1) * row + ix + 1;
            builder.tri(a, b, d);
            builder.tri(b, c, d);
        }
    }
    return builder.mesh();
}

std::shared_ptr<engine::Mesh> ChibiMesh::cylinder_open(float top, float bottom, float h, int radial,
                                                       float theta_start, float theta_length) {
    MeshPtr mesh = _cylinder_open_cut(top, bottom, h, radial, theta_start, theta_length);
    _pair(mesh, [&] {
        float r = std::max(std::abs(top), std::abs(bottom));
        return _cylinder_open_cut(top, bottom, h, _coarse_count(r, radial, theta_length / TAU), theta_start,
                                  theta_length);
    });
    return mesh;
}

std::shared_ptr<engine::Mesh> ChibiMesh::_cylinder_open_cut(float top, float bottom, float h, int radial,
                                                            float theta_start, float theta_length) {
    return _cached(make_key("co", key_number(top), key_number(bottom), key_number(h), key_int(radial),
                            key_number(theta_start), key_number(theta_length)),
                   [&] { return _cylinder_open_mesh(top, bottom, h, radial, theta_start, theta_length); });
}

// Builds the side wall only, without end discs, as a top row of vertices followed by a bottom row.
// Angle 0 is on +Z and grows towards +X.
std::shared_ptr<engine::Mesh> ChibiMesh::_cylinder_open_mesh(float top, float bottom, float h, int radial,
                                                             float theta_start, float theta_length) {
    Builder builder;
    if (radial < 1) return builder.mesh();
    // Tilts the normals on a cone. With top 1, bottom 2 and h 2 the slope is 0.5, so the wall,
    // which widens downwards, faces slightly up. Zero height takes no tilt instead of dividing by
    // zero.
    float slope = h != 0.0f ? (bottom - top) / h : 0.0f;
    for (int y = 0; y <= 1; ++y) {
        float radius = float(y) * (bottom - top) + top;
        for (int x = 0; x <= radial; ++x) {
            float u = float(x) / float(radial);
            float theta = theta_start + u * theta_length;
            float s = std::sin(theta);
            float c = std::cos(theta);
            builder.add(glm::vec3(radius * s, h / 2.0f - float(y) * h, radius * c),
                        normalized_or_zero(glm::vec3(s, slope, c)), glm::vec2(u, float(y)));
        }
    }
    uint32_t row = uint32_t(radial + 1);
    for (uint32_t x = 0; x < uint32_t(radial); ++x) {
        builder.tri(x, row + x, x + 1);
        builder.tri(row + x, row + x + 1, x + 1);
    }
    return builder.mesh();
}

std::shared_ptr<engine::Mesh> ChibiMesh::torus(float radius, float tube, int radial_seg, int tubular_seg,
                                               float arc) {
    MeshPtr mesh = _torus_cut(radius, tube, radial_seg, tubular_seg, arc);
    _pair(mesh, [&] {
        int coarse_radial = _coarse_count(tube, radial_seg);
        // The two circles are judged apart: the tube by its own radius, the ring by its outermost
        // reach. arc shortens only the ring.
        int coarse_tubular = _coarse_count(std::abs(radius) + std::abs(tube), tubular_seg, arc / TAU);
        return _torus_cut(radius, tube, coarse_radial, coarse_tubular, arc);
    });
    return mesh;
}

std::shared_ptr<engine::Mesh> ChibiMesh::_torus_cut(float radius, float tube, int radial_seg, int tubular_seg,
                                                    float arc) {
    return _cached(make_key("t", key_number(radius), key_number(tube), key_int(radial_seg),
                            key_int(tubular_seg), key_number(arc)),
                   [&] { return _torus_mesh(radius, tube, radial_seg, tubular_seg, arc); });
}

// The ring lies in the XY plane about the Z axis, starting on +X. Both directions store their
// closing row, so a full torus has repeated vertices along its seams.
std::shared_ptr<engine::Mesh> ChibiMesh::_torus_mesh(float radius, float tube, int radial_seg,
                                                     int tubular_seg, float arc) {
    Builder builder;
    if (radial_seg < 1 || tubular_seg < 1) return builder.mesh();
    for (int j = 0; j <= radial_seg; ++j) {
        float v = float(j) / float(radial_seg) * TAU;
        for (int i = 0; i <= tubular_seg; ++i) {
            float u = float(i) / float(tubular_seg) * arc;
            // The normal points from the middle of the tube to the surface. A tube of zero radius
            // has both in one place and gets a zero normal.
            glm::vec3 centre(radius * std::cos(u), radius * std::sin(u), 0.0f);
            glm::vec3 pos((radius + tube * std::cos(v)) * std::cos(u),
                          (radius + tube * std::cos(v)) * std::sin(u), tube * std::sin(v));
            builder.add(pos, normalized_or_zero(pos - centre));
        }
    }
    uint32_t row = uint32_t(tubular_seg + 1);
    // Counting starts at 1 because each quad reaches back to the row and column before it.
    for (uint32_t j = 1; j <= uint32_t(radial_seg); ++j) {
        for (uint32_t i = 1; i <= uint32_t(tubular_seg); ++i) {
            uint32_t a = row * j + i - 1;
            uint32_t b = row * (j - 1) + i - 1;
            uint32_t c = row * (j - 1) + i;
            uint32_t d = row * j + i;
            builder.tri(a, b, d);
            builder.tri(b, c, d);
        }
    }
    return builder.mesh();
}

// --- tubes along curves --------------------------------------------------------------

glm::vec3 ChibiMesh::catmull_rom(const std::vector<glm::vec3>& points, float t, bool closed) {
    // Evaluates a curve that passes through the control points, for t from 0 to 1. Spans are
    // weighted by the square root of their length, which tempers overshoot where points are
    // unevenly spaced. No points give the origin and a single point is returned as it is.
    static constexpr float SHORT_SPAN = 0.0001f;
    int l = int(points.size());
    if (l == 0) return glm::vec3(0.0f);
    if (l == 1) return points[0];
    // The whole part picks the span and the rest the place within it. Four open points have three
    // spans, so t = 0.5 gives 1.5, halfway from point 1 to point 2. Closed, there is a fourth span
    // back to the start.
    float p = float(l - (closed ? 0 : 1)) * t;
    int i = int(std::floor(p));
    float w = p - float(i);
    if (closed) {
        i = ((i % l) + l) % l;
    } else {
        i = std::clamp(i, 0, l - 1);
        // At t = 1 four open points give i = 3 and w = 0, but no span begins at the last point.
        // Stepping back to the end of span 2 returns that point exactly.
        if (w == 0.0f && i == l - 1) {
            i = l - 2;
            w = 1.0f;
        }
    }
    auto at = [&](int k) { return points[size_t(((k % l) + l) % l)]; };
    glm::vec3 p1 = at(i);
    glm::vec3 p2 = at(i + 1);
    // Exactly on a control point: no rounding of the cubic below.
    if (w == 0.0f) return p1;
    if (w == 1.0f) return p2;
    // An open curve has no neighbour beyond its ends, so one is made by mirroring the second point
    // through the first, and likewise at the far end. A closed curve wraps round instead.
    glm::vec3 p0 = (closed || i > 0) ? at(i - 1) : 2.0f * points[0] - points[1];
    glm::vec3 p3 = (closed || i + 2 < l) ? at(i + 2) : 2.0f * points[size_t(l - 1)] - points[size_t(l - 2)];
    float dt0 = std::sqrt(glm::length(p1 - p0));
    float dt1 = std::sqrt(glm::length(p2 - p1));
    float dt2 = std::sqrt(glm::length(p3 - p2));
    // Repeated control points would cause a division by zero below. The middle span has to be
    // mended first because the outer two fall back on it.
    if (dt1 < SHORT_SPAN) dt1 = 1.0f;
    if (dt0 < SHORT_SPAN) dt0 = dt1;
    if (dt2 < SHORT_SPAN) dt2 = dt1;
    // Slopes at both ends of the span, multiplied by dt1 so that they fit w running from 0 to 1.
    // The cubic built from them gives p1 at w = 0 and p2 at w = 1.
    glm::vec3 m1 = ((p1 - p0) / dt0 - (p2 - p0) / (dt0 + dt1) + (p2 - p1) / dt1) * dt1;
    glm::vec3 m2 = ((p2 - p1) / dt1 - (p3 - p1) / (dt1 + dt2) + (p3 - p2) / dt2) * dt1;
    glm::vec3 c2 = -3.0f * p1 + 3.0f * p2 - 2.0f * m1 - m2;
    glm::vec3 c3 = 2.0f * p1 - 2.0f * p2 + m1 + m2;
    return p1 + m1 * w + c2 * (w * w) + c3 * (w * w * w);
}

std::shared_ptr<engine::Mesh> ChibiMesh::tube(const std::vector<glm::vec3>& points, int tubular, float radius,
                                              int radial, bool closed) {
    MeshPtr mesh = _tube_cut(points, tubular, radius, radial, closed);
    _pair(mesh, [&] {
        // The steps along the path are halved, as its curvature is not measured, while the count
        // around follows from the radius.
        return _tube_cut(points, _coarse_steps(tubular), radius, _coarse_count(radius, radial), closed);
    });
    return mesh;
}

std::shared_ptr<engine::Mesh> ChibiMesh::_tube_cut(const std::vector<glm::vec3>& points, int tubular,
                                                   float radius, int radial, bool closed) {
    return _cached(make_key("tb", key_points(points), key_int(tubular), key_number(radius), key_int(radial),
                            key_bool(closed)),
                   [&] { return _tube_mesh(points, tubular, radius, radial, closed); });
}

// Sweeps a circle along the curve: samples it, finds a direction at each sample, carries one
// sideways vector from ring to ring, then places the vertices. The ends get no caps. Fewer than
// two points, or a count below one, gives a mesh without triangles.
std::shared_ptr<engine::Mesh> ChibiMesh::_tube_mesh(const std::vector<glm::vec3>& points, int tubular,
                                                    float radius, int radial, bool closed) {
    static constexpr float PARALLEL = 0.000001f;
    Builder builder;
    if (points.size() < 2 || tubular < 1 || radial < 1) return builder.mesh();
    int count = tubular + 1;
    int last = count - 1;
    std::vector<glm::vec3> sample(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        sample[size_t(i)] = catmull_rom(points, float(i) / float(tubular), closed);

    std::vector<glm::vec3> tangent(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        glm::vec3 ahead = sample[size_t(std::min(i + 1, last))];
        glm::vec3 behind = sample[size_t(std::max(i - 1, 0))];
        // On a closed curve the first and last samples are the same point, since t = 1 wraps to
        // the start. Both take their direction across the seam, so the two end rings lie in the
        // same plane.
        if (closed && (i == 0 || i == last)) {
            ahead = sample[1];
            behind = sample[size_t(std::max(count - 2, 0))];
        }
        tangent[size_t(i)] = normalized_or_zero(ahead - behind);
    }

    const glm::vec3& t0 = tangent[0];
    // Picks the axis the curve's first direction has least of, so the cross product below cannot
    // vanish for a nonzero direction. A tube that starts along X uses Y.
    glm::vec3 seed(1.0f, 0.0f, 0.0f);
    if (std::abs(t0.y) <= std::abs(t0.x) && std::abs(t0.y) <= std::abs(t0.z)) {
        seed = glm::vec3(0.0f, 1.0f, 0.0f);
    } else if (std::abs(t0.z) <= std::abs(t0.x)) {
        seed = glm::vec3(0.0f, 0.0f, 1.0f);
    }
    std::vector<glm::vec3> normal(static_cast<size_t>(count));
    std::vector<glm::vec3> binormal(static_cast<size_t>(count));
    normal[0] = normalized_or_zero(glm::cross(t0, seed));
    binormal[0] = glm::cross(t0, normal[0]);
    for (int i = 1; i < count; ++i) {
        const glm::vec3& prev = tangent[size_t(i - 1)];
        const glm::vec3& cur = tangent[size_t(i)];
        glm::vec3 axis = glm::cross(prev, cur);
        // Each ring takes over the normal of the one before and turns it only as far as the path
        // bends. Deriving it afresh for each ring could make neighbouring rings jump and twist the
        // surface. Where the path runs straight there is no turning axis, and the normal stays as
        // it is.
        normal[size_t(i)] = normal[size_t(i - 1)];
        float len = glm::length(axis);
        if (len > PARALLEL) {
            // Rounding can push the dot product of two unit vectors just past 1, where the arc
            // cosine is NaN.
            float angle = std::acos(std::clamp(glm::dot(prev, cur), -1.0f, 1.0f));
            normal[size_t(i)] = rotated(normal[size_t(i - 1)], axis / len, angle);
        }
        binormal[size_t(i)] = glm::cross(cur, normal[size_t(i)]);
    }

    for (int i = 0; i < count; ++i) {
        for (int j = 0; j <= radial; ++j) {
            float v = float(j) / float(radial) * TAU;
            // A unit vector from the curve to the surface, so it serves as the normal and, times
            // the radius, as the offset.
            glm::vec3 dir =
                normalized_or_zero(normal[size_t(i)] * -std::cos(v) + binormal[size_t(i)] * std::sin(v));
            builder.add(sample[size_t(i)] + dir * radius, dir);
        }
    }
    uint32_t row = uint32_t(radial + 1);
    for (uint32_t i = 1; i <= uint32_t(last); ++i) {
        for (uint32_t j = 1; j <= uint32_t(radial); ++j) {
            uint32_t a = row * (i - 1) + j - 1;
            uint32_t b = row * i + j - 1;
            uint32_t c = row * i + j;
            uint32_t d = row * (i - 1) + j;
            builder.tri(a, b, d);
            builder.tri(b, c, d);
        }
    }
    return builder.mesh();
}

// --- extrusions --------------------------------------------------------------------------

float ChibiMesh::_signed_area(const std::vector<glm::vec2>& poly) {
    // Sums the cross products of neighbouring corners: positive for a counter-clockwise outline,
    // negative for a clockwise one, 0 for an empty one. The unit square from (0, 0) by way of (1,
    // 0) sums to 2 and gives 1.
    double sum = 0.0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const glm::vec2& p = poly[i];
        const glm::vec2& q = poly[(i + 1) % poly.size()];
        sum += double(p.x) * q.y - double(q.x) * p.y;
    }
    return float(sum / 2.0);
}

// Raises a strip from z = 0 to depth along a closed outline. outward is true for an outer border
// and false for the rim of a hole, whose wall faces the opening.
void ChibiMesh::_wall(Builder& builder, const std::vector<glm::vec2>& poly, float depth, bool outward) {
    bool ccw = _signed_area(poly) > 0.0f;
    for (size_t i = 0; i < poly.size(); ++i) {
        const glm::vec2& p = poly[i];
        const glm::vec2& q = poly[(i + 1) % poly.size()];
        glm::vec2 e = q - p;
        glm::vec2 side = normalized_or_zero(glm::vec2(e.y, -e.x));
        // (e.y, -e.x) is the right-hand side of an edge, which is outside when the outline runs
        // counter-clockwise: the edge (1, 0) gives (0, -1). A clockwise outline or a hole needs
        // the opposite, and both together cancel out.
        if (ccw != outward) side = -side;
        glm::vec3 n(side, 0.0f);
        // Each edge has four vertices of its own, so the corners shade as hard edges instead of
        // blending.
        uint32_t a = builder.add(glm::vec3(p, 0.0f), n);
        uint32_t b = builder.add(glm::vec3(q, 0.0f), n);
        uint32_t c = builder.add(glm::vec3(q, depth), n);
        uint32_t d = builder.add(glm::vec3(p, depth), n);
        builder.tri(a, b, c);
        builder.tri(a, c, d);
    }
}

// No coarse cut is registered here or for the other outline shapes; their detail is already fixed
// by the points passed in.
std::shared_ptr<engine::Mesh> ChibiMesh::extrude_ring(const std::vector<glm::vec2>& outer,
                                                      const std::vector<glm::vec2>& inner, float depth) {
    return _cached(make_key("er", key_points(outer), key_points(inner), key_number(depth)),
                   [&] { return _extrude_ring_mesh(outer, inner, depth); });
}

std::shared_ptr<engine::Mesh> ChibiMesh::_extrude_ring_mesh(const std::vector<glm::vec2>& outer,
                                                            const std::vector<glm::vec2>& inner,
                                                            float depth) {
    Builder builder;
    // The frame pairs the outlines point by point.
    if (outer.size() < 3 || outer.size() != inner.size()) return builder.mesh();
    size_t count = outer.size();
    for (float z : {0.0f, depth}) {
        glm::vec3 n(0.0f, 0.0f, z == 0.0f ? -1.0f : 1.0f);
        for (size_t i = 0; i < count; ++i) {
            size_t k = (i + 1) % count;
            uint32_t a = builder.add(glm::vec3(outer[i], z), n);
            uint32_t b = builder.add(glm::vec3(outer[k], z), n);
            uint32_t c = builder.add(glm::vec3(inner[k], z), n);
            uint32_t d = builder.add(glm::vec3(inner[i], z), n);
            builder.tri(a, b, c);
            builder.tri(a, c, d);
        }
    }
    _wall(builder, outer, depth, true);
    _wall(builder, inner, depth, false);
    return builder.mesh();
}

// Cuts the outline into triangles by removing one convex corner at a time whose triangle holds no
// other corner. The result is a flat list of indices into poly, three to a triangle, and n points
// give n - 2 triangles.
std::vector<uint32_t> ChibiMesh::_triangulate(const std::vector<glm::vec2>& poly) {
    std::vector<uint32_t> out;
    size_t n = poly.size();
    if (n < 3) return out;
    // Work counter-clockwise whatever the outline's own orientation.
    std::vector<uint32_t> ring(n);
    for (size_t i = 0; i < n; ++i) ring[i] = uint32_t(i);
    if (_signed_area(poly) < 0.0f) std::reverse(ring.begin(), ring.end());

    // Twice the signed area of the triangle, positive for a left turn. It is computed in double so
    // that nearly flat corners keep the right sign.
    auto cross = [&](uint32_t a, uint32_t b, uint32_t c) {
        glm::dvec2 ab = glm::dvec2(poly[b]) - glm::dvec2(poly[a]);
        glm::dvec2 ac = glm::dvec2(poly[c]) - glm::dvec2(poly[a]);
        return ab.x * ac.y - ab.y * ac.x;
    };
    // The border counts as inside, so a corner that merely touches the edge of a candidate
    // triangle also blocks it.
    auto inside = [&](uint32_t p, uint32_t a, uint32_t b, uint32_t c) {
        return cross(a, b, p) >= 0.0 && cross(b, c, p) >= 0.0 && cross(c, a, p) >= 0.0;
    };
    // Each pass removes exactly one corner. Five corners take two passes, and the three left over
    // form the last triangle.
    while (ring.size() > 3) {
        size_t m = ring.size();
        bool clipped = false;
        for (size_t i = 0; i < m && !clipped; ++i) {
            uint32_t a = ring[(i + m - 1) % m];
            uint32_t b = ring[i];
            uint32_t c = ring[(i + 1) % m];
            if (cross(a, b, c) <= 0.0) continue;  // reflex or flat corner
            bool ear = true;
            for (uint32_t other : ring) {
                if (other == a || other == b || other == c) continue;
                // An outline may visit a spot twice, for instance by ending where it began. Such a
                // twin lies on the triangle's own corner and would otherwise block a valid cut.
                if (poly[other] == poly[a] || poly[other] == poly[b] || poly[other] == poly[c]) continue;
                if (inside(other, a, b, c)) {
                    ear = false;
                    break;
                }
            }
            if (!ear) continue;
            out.insert(out.end(), {a, b, c});
            ring.erase(ring.begin() + long(i));
            clipped = true;
        }
        // A polygon that is not simple has no ear left: cut a corner anyway so
        // the loop ends (the result covers it approximately).
        if (!clipped) {
            out.insert(out.end(), {ring[m - 1], ring[0], ring[1]});
            ring.erase(ring.begin());
        }
    }
    out.insert(out.end(), {ring[0], ring[1], ring[2]});
    return out;
}

std::shared_ptr<engine::Mesh> ChibiMesh::extrude_shape(const std::vector<glm::vec2>& poly, float depth) {
    return _cached(make_key("es", key_points(poly), key_number(depth)),
                   [&] { return _extrude_shape_mesh(poly, depth); });
}

std::shared_ptr<engine::Mesh> ChibiMesh::_extrude_shape_mesh(const std::vector<glm::vec2>& poly,
                                                             float depth) {
    Builder builder;
    if (poly.size() < 3) return builder.mesh();
    std::vector<uint32_t> tris = _triangulate(poly);
    for (float z : {0.0f, depth}) {
        glm::vec3 n(0.0f, 0.0f, z == 0.0f ? -1.0f : 1.0f);
        // The triangle indices count from the first point of poly, so each face adds the number of
        // vertices already in the builder. Without it the second face would reuse those of the
        // first.
        uint32_t base = uint32_t(builder.verts.size());
        for (const glm::vec2& p : poly) builder.add(glm::vec3(p, z), n);
        for (size_t i = 0; i + 2 < tris.size(); i += 3)
            builder.tri(base + tris[i], base + tris[i + 1], base + tris[i + 2]);
    }
    _wall(builder, poly, depth, true);
    return builder.mesh();
}

std::shared_ptr<engine::Mesh> ChibiMesh::flat_shape(const std::vector<glm::vec2>& poly) {
    return _cached(make_key("fs", key_points(poly)), [&] { return _flat_shape_mesh(poly); });
}

// A single face at z = 0 whose normals point along +Z, with no back and no wall.
std::shared_ptr<engine::Mesh> ChibiMesh::_flat_shape_mesh(const std::vector<glm::vec2>& poly) {
    Builder builder;
    if (poly.size() < 3) return builder.mesh();
    for (const glm::vec2& p : poly) builder.add(glm::vec3(p, 0.0f), glm::vec3(0.0f, 0.0f, 1.0f));
    std::vector<uint32_t> tris = _triangulate(poly);
    for (size_t i = 0; i + 2 < tris.size(); i += 3) builder.tri(tris[i], tris[i + 1], tris[i + 2]);
    return builder.mesh();
}

// --- outlines --------------------------------------------------------------------------------

std::vector<glm::vec2> ChibiMesh::heart(float k) {
    // Starts at the bottom tip, goes up the left lobe to the notch at 0.45 k, and comes down the
    // right lobe as its mirror image. That order is clockwise, which the extrusions detect from
    // the signed area.
    Outline o;
    o.move_to(0.0f, -k)
        .bezier_to(-1.2f * k, -0.2f * k, -1.1f * k, 0.9f * k, -0.5f * k, 0.9f * k)
        .bezier_to(-0.15f * k, 0.9f * k, 0.0f, 0.6f * k, 0.0f, 0.45f * k)
        .bezier_to(0.0f, 0.6f * k, 0.15f * k, 0.9f * k, 0.5f * k, 0.9f * k)
        .bezier_to(1.1f * k, 0.9f * k, 1.2f * k, -0.2f * k, 0.0f, -k);
    return o.points();
}

// Ten points 36 degrees apart, counter-clockwise from the top tip. Even ones lie at distance k and
// odd ones at 0.45 k, which makes five tips.
std::vector<glm::vec2> ChibiMesh::star(float k) {
    std::vector<glm::vec2> points;
    for (int i = 0; i < 10; ++i) {
        double a = 3.14159265358979323846 / 2.0 + i * 3.14159265358979323846 / 5.0;
        double r = (i % 2 == 0) ? k : 0.45 * k;
        points.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    return points;
}

// hw and hh are half the width and height. r must not exceed either, or the straight sides would
// run backwards and the outline cross itself.
std::vector<glm::vec2> ChibiMesh::round_rect(float hw, float hh, float r) {
    Outline o;
    // Goes counter-clockwise from the lower left. Each curve takes the sharp corner as its control
    // point, so it leaves one side and meets the next without a kink.
    o.move_to(-hw + r, -hh)
        .line_to(hw - r, -hh)
        .quad_to(hw, -hh, hw, -hh + r)
        .line_to(hw, hh - r)
        .quad_to(hw, hh, hw - r, hh)
        .line_to(-hw + r, hh)
        .quad_to(-hw, hh, -hw, hh - r)
        .line_to(-hw, -hh + r)
        .quad_to(-hw, -hh, -hw + r, -hh);
    return o.points();
}

// Picks an outline by exact, case-sensitive name and scales it by k about the origin. An unknown
// name adds nothing to the path.
std::vector<glm::vec2> ChibiMesh::lens_outline(std::string_view type, float k) {
    Outline o;
    if (type == "redondo") {
        o.arc(0.0f, 0.0f, k, 0.0f, TAU);
    } else if (type == "quadrado" || type == "nerd") {
        // Half sizes of 1.15 k and 0.85 k make this lens 2.3 k wide and 1.7 k high.
        return round_rect(1.15f * k, 0.85f * k, 0.28f * k);
    } else if (type == "aviador") {
        o.move_to(-1.0f * k, 0.55f * k)
            .bezier_to(-0.3f * k, 0.78f * k, 0.6f * k, 0.78f * k, 1.08f * k, 0.5f * k)
            .bezier_to(1.18f * k, -0.25f * k, 0.6f * k, -1.08f * k, 0.0f, -1.0f * k)
            .bezier_to(-0.72f * k, -0.95f * k, -1.12f * k, -0.3f * k, -1.0f * k, 0.55f * k);
    } else if (type == "gatinho") {
        o.move_to(-1.0f * k, 0.35f * k)
            .quad_to(0.2f * k, 0.7f * k, 1.3f * k, 0.95f * k)
            .bezier_to(1.25f * k, -0.4f * k, 0.8f * k, -0.85f * k, 0.0f, -0.8f * k)
            .bezier_to(-0.7f * k, -0.78f * k, -1.08f * k, -0.35f * k, -1.0f * k, 0.35f * k);
    } else if (type == "escuro") {
        o.move_to(-1.02f * k, 0.62f * k)
            .line_to(1.18f * k, 0.78f * k)
            .bezier_to(1.2f * k, 0.1f * k, 1.05f * k, -0.62f * k, 0.55f * k, -0.7f * k)
            .line_to(-0.5f * k, -0.7f * k)
            .bezier_to(-0.95f * k, -0.62f * k, -1.08f * k, -0.1f * k, -1.02f * k, 0.62f * k);
    } else if (type == "coracao") {
        return heart(0.95f * k);
    } else if (type == "estrela") {
        return star(1.15f * k);
    }
    return o.points();
}

}  // namespace tarku
