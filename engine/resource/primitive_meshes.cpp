/*
 * Generates the vertices and triangles of basic solids and flat shapes as mesh surfaces. Each
 * shape adds rows of vertices with outward normals to a Builder, has grid() or a fan join them,
 * and takes the finished surface out. The round shapes repeat their first column at the end of a
 * row, so the texture can run from 0 to 1 without wrapping back. Winding and collapsed triangles
 * are settled in tri(), so the shapes list triangles without special cases.
 */
#include "engine/resource/primitive_meshes.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

constexpr float PI = std::numbers::pi_v<float>;
constexpr float TAU = 2.0f * PI;

// Collects vertices and stores each triangle wound clockwise as seen from the
// side its vertex normals point to, whatever order a shape lists it in, so a
// shape only has to get its normals right.
class Builder {
public:
    // The three arrays grow together, which keeps their lengths equal as Mesh::validate() demands.
    // The returned index is what tri() expects.
    uint32_t add(const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv) {
        _s.positions.push_back(p);
        _s.normals.push_back(n);
        _s.uvs.push_back(uv);
        return uint32_t(_s.positions.size() - 1);
    }

    void tri(uint32_t a, uint32_t b, uint32_t c) {
        const glm::vec3 &pa = _s.positions[a], &pb = _s.positions[b], &pc = _s.positions[c];
        glm::vec3 ab = pb - pa, ac = pc - pa;
        glm::vec3 f = glm::cross(ab, ac);
        // Degenerate (a pole, a cone's tip): nothing to draw.
        float f2 = glm::dot(f, f);
        // The squared cross product is compared with the squared edge lengths, so the test
        // measures the angle at a (a sine of about 1e-6) and not the size; tiny but well-shaped
        // triangles survive.
        if (f2 <= 1e-12f * glm::dot(ab, ab) * glm::dot(ac, ac) || f2 == 0.0f) return;
        glm::vec3 facing = _s.normals[a] + _s.normals[b] + _s.normals[c];
        // With a = (0, 0, 0), b = (1, 0, 0), c = (0, 1, 0) and normals along +Z, the cross product
        // is (0, 0, 1) and the dot is positive, so the triangle is stored as a, c, b. Only the
        // sign matters, so the normals are summed without averaging.
        bool counter_clockwise_from_front = glm::dot(f, facing) > 0.0f;
        _s.indices.insert(_s.indices.end(),
                          {a, counter_clockwise_from_front ? c : b, counter_clockwise_from_front ? b : c});
    }

    // Joins `rows` consecutive rows of `row` vertices each, starting at `first`.
    void grid(uint32_t first, int rows, int row) {
        // The vertices must already lie row after row from first. Each cell between two rows
        // becomes two triangles: with first 0, row 3, k 0 and i 1, these are (1, 4, 2) and (4, 5,
        // 2).
        for (int k = 0; k + 1 < rows; ++k) {
            for (int i = 0; i + 1 < row; ++i) {
                uint32_t a = first + uint32_t(k * row + i), r = uint32_t(row);
                tri(a, a + r, a + 1);
                tri(a + r, a + r + 1, a + 1);
            }
        }
    }

    uint32_t count() const { return uint32_t(_s.positions.size()); }
    // Moves the arrays out, so it is the last call on a builder.
    Mesh::Surface take() { return std::move(_s); }

private:
    Mesh::Surface _s;
};

// sin/cos of a fraction of a turn, exact at the quarter turns so poles and
// seams land on exactly the same point.
void turn(float fraction, float& s, float& c) {
    float angle = fraction * TAU;
    s = std::sin(angle);
    c = std::cos(angle);
    // The sine of a float near pi is not exactly 0, so quarter turns are replaced by exact values.
    // A fraction of 1 gives q = 4 % 4 = 0, the same point as fraction 0, which closes the seam
    // without a gap.
    for (float quarter : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
        if (std::abs(fraction - quarter) < 1e-7f) {
            int q = int(std::lround(quarter * 4.0f)) % 4;
            s = q == 1 ? 1.0f : (q == 3 ? -1.0f : 0.0f);
            c = q == 0 ? 1.0f : (q == 2 ? -1.0f : 0.0f);
        }
    }
}

// u and v are half sides, reaching from the centre to the edges. The first row lies on the +v
// side, so texture coordinate (0, 0) falls on the corner at -u + v. Every face gets four vertices
// of its own, so neighbouring faces share no normals and edges stay sharp.
void flat_face(Builder& b, const glm::vec3& center, const glm::vec3& u, const glm::vec3& v,
               const glm::vec3& n) {
    uint32_t first = b.count();
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 2; ++i) {
            float su = i == 0 ? -1.0f : 1.0f, sv = j == 0 ? 1.0f : -1.0f;
            b.add(center + u * su + v * sv, n, glm::vec2(float(i), float(j)));
        }
    }
    b.grid(first, 2, 2);
}

// A disc at height y facing `up_sign` (+1 up, -1 down).
void cap(Builder& b, float radius, float y, float up_sign, int segments) {
    // A cone's tip has no disc to close, so nothing is added.
    if (radius <= 0.0f) return;
    glm::vec3 n(0.0f, up_sign, 0.0f);
    uint32_t centre = b.add(glm::vec3(0.0f, y, 0.0f), n, glm::vec2(0.5f));
    uint32_t first = b.count();
    for (int i = 0; i <= segments; ++i) {
        float s, c;
        turn(float(i) / float(segments), s, c);
        // The rim gets its own vertices, since the side's normals point elsewhere. Multiplying by
        // up_sign mirrors the texture's second coordinate on a downward disc.
        b.add(glm::vec3(radius * s, y, radius * c), n, glm::vec2(0.5f + 0.5f * s, 0.5f + 0.5f * c * up_sign));
    }
    for (int i = 0; i < segments; ++i) b.tri(centre, first + uint32_t(i), first + uint32_t(i + 1));
}

}  // namespace

Mesh::Surface PrimitiveMeshes::box(const glm::vec3& size) {
    Builder b;
    glm::vec3 h = size * 0.5f;
    glm::vec3 x(h.x, 0, 0), y(0, h.y, 0), z(0, 0, h.z);
    // On the four upright faces v is +Y, so the top of the texture is up; u is chosen to run to
    // the right as seen from outside.
    flat_face(b, z, x, y, glm::vec3(0, 0, 1));     // front
    flat_face(b, -z, -x, y, glm::vec3(0, 0, -1));  // back
    flat_face(b, x, -z, y, glm::vec3(1, 0, 0));    // right
    flat_face(b, -x, z, y, glm::vec3(-1, 0, 0));   // left
    flat_face(b, y, x, -z, glm::vec3(0, 1, 0));    // top
    flat_face(b, -y, x, z, glm::vec3(0, -1, 0));   // bottom
    return b.take();
}

Mesh::Surface PrimitiveMeshes::plane(const glm::vec2& size) {
    Builder b;
    // v points to -Z, so the texture's first row lies on the far, negative Z edge.
    flat_face(b, glm::vec3(0.0f), glm::vec3(size.x * 0.5f, 0, 0), glm::vec3(0, 0, -size.y * 0.5f),
              glm::vec3(0, 1, 0));
    return b.take();
}

Mesh::Surface PrimitiveMeshes::quad(const glm::vec2& size) {
    Builder b;
    flat_face(b, glm::vec3(0.0f), glm::vec3(size.x * 0.5f, 0, 0), glm::vec3(0, size.y * 0.5f, 0),
              glm::vec3(0, 0, 1));
    return b.take();
}

Mesh::Surface PrimitiveMeshes::sphere(float radius, int segments, int rings) {
    // Fewer than 3 segments or 2 rings would enclose no volume.
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    Builder b;
    for (int j = 0; j <= rings; ++j) {
        float st, ct;
        turn(0.5f * float(j) / float(rings), st, ct);  // polar angle 0..pi
        // At a pole st is 0 and the whole row falls on one point, so tri() drops one triangle of
        // each cell there. With 4 segments and 2 rings, 16 listed triangles become the 8 of an
        // octahedron.
        for (int i = 0; i <= segments; ++i) {
            float sp, cp;
            turn(float(i) / float(segments), sp, cp);
            glm::vec3 n(st * sp, ct, st * cp);
            b.add(n * radius, n, glm::vec2(float(i) / float(segments), float(j) / float(rings)));
        }
    }
    b.grid(0, rings + 1, segments + 1);
    return b.take();
}

Mesh::Surface PrimitiveMeshes::cylinder(float top, float bottom, float height, int segments, int rings,
                                        bool cap_top, bool cap_bottom) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 1);
    Builder b;
    for (int k = 0; k <= rings; ++k) {
        float t = float(k) / float(rings);
        float y = height * 0.5f - t * height;
        // Rows run from the top (t = 0) to the bottom (t = 1): radii 1 and 3 with 2 rings give 1,
        // 2 and 3.
        float r = top + (bottom - top) * t;
        for (int i = 0; i <= segments; ++i) {
            float s, c;
            turn(float(i) / float(segments), s, c);
            // Perpendicular to the slanted side: a wider bottom tilts it up.
            glm::vec3 n(s * height, bottom - top, c * height);
            float len = glm::length(n);
            // The length is 0 only when the height is 0 and the radii agree; dividing would then
            // give NaN, so the radial direction stands in.
            n = len > 0.0f ? n / len : glm::vec3(s, 0.0f, c);
            b.add(glm::vec3(r * s, y, r * c), n, glm::vec2(float(i) / float(segments), t));
        }
    }
    b.grid(0, rings + 1, segments + 1);
    if (cap_top) cap(b, top, height * 0.5f, 1.0f, segments);
    if (cap_bottom) cap(b, bottom, -height * 0.5f, -1.0f, segments);
    return b.take();
}

Mesh::Surface PrimitiveMeshes::capsule(float radius, float height, int segments, int rings) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 1);
    // height includes both half-spheres: radius 1 and height 4 leave centres at +1 and -1. A
    // height of at most twice the radius gives a plain sphere.
    float half = std::max(height * 0.5f - radius, 0.0f);
    Builder b;
    int rows = 2 * (rings + 1);
    for (int k = 0; k < rows; ++k) {
        // Top half-sphere from its pole to its equator, then the bottom one
        // from its equator to its pole; the straight side joins the equators.
        bool upper = k <= rings;
        // The equator angle is used twice, once per half. With 2 rings, j runs 0, 1, 2, 2, 3, 4,
        // so the polar angles are 0, 45, 90, 90, 135 and 180 degrees. When half is 0 the two
        // equators coincide and tri() drops the cells between them.
        int j = upper ? k : k - 1;
        float st, ct;
        turn(0.5f * float(j) / float(2 * rings), st, ct);
        float centre_y = upper ? half : -half;
        for (int i = 0; i <= segments; ++i) {
            float sp, cp;
            turn(float(i) / float(segments), sp, cp);
            glm::vec3 n(st * sp, ct, st * cp);
            b.add(glm::vec3(0.0f, centre_y, 0.0f) + n * radius, n,
                  glm::vec2(float(i) / float(segments), float(k) / float(rows - 1)));
        }
    }
    b.grid(0, rows, segments + 1);
    return b.take();
}

Mesh::Surface PrimitiveMeshes::torus(float inner_radius, float outer_radius, int rings, int ring_segments) {
    rings = std::max(rings, 3);
    ring_segments = std::max(ring_segments, 3);
    // Inner 1 and outer 3 give a tube of radius 1 around a circle of radius 2. The absolute value
    // makes the order of the two radii irrelevant.
    float major = (inner_radius + outer_radius) * 0.5f;
    float minor = std::abs(outer_radius - inner_radius) * 0.5f;
    Builder b;
    for (int i = 0; i <= rings; ++i) {
        float sp, cp;
        turn(float(i) / float(rings), sp, cp);
        glm::vec3 out(sp, 0.0f, cp);
        for (int j = 0; j <= ring_segments; ++j) {
            float st, ct;
            turn(float(j) / float(ring_segments), st, ct);
            // ct = 1 points away from the axis and reaches the outer radius; ct = -1 points
            // towards it and reaches the inner one.
            glm::vec3 n = out * ct + glm::vec3(0.0f, st, 0.0f);
            b.add(out * major + n * minor, n,
                  glm::vec2(float(i) / float(rings), float(j) / float(ring_segments)));
        }
    }
    b.grid(0, rings + 1, ring_segments + 1);
    return b.take();
}

Mesh::Surface PrimitiveMeshes::disc(float radius, int segments) {
    Builder b;
    // A radius of 0 or less yields a surface with no vertices, which Mesh::validate() still
    // accepts.
    cap(b, radius, 0.0f, 1.0f, std::max(segments, 3));
    return b.take();
}

}  // namespace engine
