#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/resource/mesh.hpp"

namespace tarku {

// The geometry kit every character is built from: stateless generators of
// small meshes plus the 2D outlines of hearts, stars, boxes and lenses.
//
// Every generator is cached by the text of its parameters, so equal
// parameters hand back the very same mesh object for the rest of the process:
// all characters share their part meshes, and caches keyed on mesh identity
// (the scaled copies of the merge) find them again. Generated surfaces face
// the way their normals point (see Builder). Main thread only.
class ChibiMesh {
public:
    class Builder;
    class Outline;

    static constexpr float TAU = 6.28318530717958647692f;
    static constexpr float PI = 3.14159265358979323846f;

    // Segment counts of round parts left to the kit: as many as the part's
    // size needs, see round_segments.
    static constexpr int AUTO = -1;
    // The farthest a round part's outline may stray from the true circle, in
    // rig units: what the head's 32 segments give it. A smaller part needs
    // fewer segments for the same smoothness on screen, in every view up to
    // the dressing room's close-up.
    static constexpr float ROUND_TOLERANCE = 0.0016f;
    // The coarse cut's: four times as far, about half the segments around. A
    // character drawn at fewer than MAX_COARSE_PIXELS_PER_UNIT pixels a rig
    // unit strays at most half a pixel from its fine cut.
    static constexpr float COARSE_TOLERANCE = 4.0f * ROUND_TOLERANCE;
    static constexpr float MAX_COARSE_PIXELS_PER_UNIT = 0.5f / COARSE_TOLERANCE;

    // Segments around a circle of radius r that keep its outline within
    // tolerance: a multiple of 4 (so front, back and sides keep a vertex
    // each), at least 8 and at most `most`.
    static int round_segments(float r, int most, float tolerance = ROUND_TOLERANCE);

    // The coarse cut of a mesh this kit generated: the same shape with the
    // segments COARSE_TOLERANCE needs (the same surface, texture mapping and
    // profile rows); the mesh itself where no segment can go. Every round
    // generator makes both cuts.
    static std::shared_ptr<engine::Mesh> coarse(const std::shared_ptr<engine::Mesh>& mesh);

    // Platform primitives with the kit's settings; a sphere gets the segments
    // its radius needs (32 around and 16 rings at the head's size).
    static std::shared_ptr<engine::Mesh> sphere(float r);
    static std::shared_ptr<engine::Mesh> cylinder(float top, float bottom, float h, int radial = AUTO);
    static std::shared_ptr<engine::Mesh> box(float x, float y, float z);

    // Surface of revolution about y of a profile listed bottom to top (x = the
    // distance from the axis). Phi 0 is the front (+z), pi/2 is +x.
    static std::shared_ptr<engine::Mesh> lathe(const std::vector<glm::vec2>& points, int segments,
                                               float phi_start = 0.0f, float phi_length = TAU);
    // AUTO segments: up to 24 around and 8 steps per end cap, as the radius needs.
    static std::shared_ptr<engine::Mesh> capsule(float r, float h, int radial = AUTO, int arc = AUTO);
    static std::vector<glm::vec2> capsule_profile(float r, float h, int arc = 8);
    static std::shared_ptr<engine::Mesh> sphere_part(float r, int w_seg, int h_seg, float phi_start = 0.0f,
                                                     float phi_length = TAU, float theta_start = 0.0f,
                                                     float theta_length = PI);
    static std::shared_ptr<engine::Mesh> cylinder_open(float top, float bottom, float h, int radial,
                                                       float theta_start, float theta_length);
    // In the x-y plane around z; a partial arc starts at +x and turns toward +y.
    static std::shared_ptr<engine::Mesh> torus(float radius, float tube, int radial_seg = 8,
                                               int tubular_seg = 32, float arc = TAU);
    static std::shared_ptr<engine::Mesh> tube(const std::vector<glm::vec3>& points, int tubular, float radius,
                                              int radial, bool closed = false);
    // Centripetal Catmull-Rom through every control point, t in [0, 1].
    static glm::vec3 catmull_rom(const std::vector<glm::vec3>& points, float t, bool closed);

    // 2D outlines are closed polygons without a repeated closing point, in
    // either orientation.
    static std::shared_ptr<engine::Mesh> extrude_ring(const std::vector<glm::vec2>& outer,
                                                      const std::vector<glm::vec2>& inner, float depth);
    static std::shared_ptr<engine::Mesh> extrude_shape(const std::vector<glm::vec2>& poly, float depth);
    static std::shared_ptr<engine::Mesh> flat_shape(const std::vector<glm::vec2>& poly);

    static std::vector<glm::vec2> heart(float k);
    static std::vector<glm::vec2> star(float k);
    static std::vector<glm::vec2> round_rect(float hw, float hh, float r);
    // The left lens of a spectacles style (+x toward the temple); empty for an
    // unknown style.
    static std::vector<glm::vec2> lens_outline(std::string_view type, float k);

    // Shortest text that reads back as the same float, so two different
    // parameters never share a cache key (and -0 reads as 0).
    static std::string key_number(float value);
    static std::string key_points(const std::vector<glm::vec2>& points);
    static std::string key_points(const std::vector<glm::vec3>& points);

    // Number of meshes generated so far (the cache only grows).
    static size_t cache_size();

private:
    template <class Make>
    static std::shared_ptr<engine::Mesh> _cached(const std::string& key, Make&& make);
    // Records the coarse cut of fine (made once, on its first call).
    template <class Make>
    static void _pair(const std::shared_ptr<engine::Mesh>& fine, Make&& make_coarse);
    // The coarse cut's share of n segments over `turn` whole turns at radius
    // r; never more than n, never below 8 (or n where n is smaller).
    static int _coarse_count(float r, int n, float turn = 1.0f);
    // Half the steps along a curve, never below 8 (or n where n is smaller).
    static int _coarse_steps(int n);

    static std::shared_ptr<engine::Mesh> _cylinder_cut(float top, float bottom, float h, int radial);
    static std::shared_ptr<engine::Mesh> _lathe_cut(const std::vector<glm::vec2>& points, int segments,
                                                    float phi_start, float phi_length);
    static std::shared_ptr<engine::Mesh> _sphere_part_cut(float r, int w_seg, int h_seg, float phi_start,
                                                          float phi_length, float theta_start,
                                                          float theta_length);
    static std::shared_ptr<engine::Mesh> _cylinder_open_cut(float top, float bottom, float h, int radial,
                                                            float theta_start, float theta_length);
    static std::shared_ptr<engine::Mesh> _torus_cut(float radius, float tube, int radial_seg, int tubular_seg,
                                                    float arc);
    static std::shared_ptr<engine::Mesh> _tube_cut(const std::vector<glm::vec3>& points, int tubular,
                                                   float radius, int radial, bool closed);

    static std::shared_ptr<engine::Mesh> _lathe_mesh(const std::vector<glm::vec2>& points, int segments,
                                                     float phi_start, float phi_length);
    static std::shared_ptr<engine::Mesh> _sphere_part_mesh(float r, int w_seg, int h_seg, float phi_start,
                                                           float phi_length, float theta_start,
                                                           float theta_length);
    static std::shared_ptr<engine::Mesh> _cylinder_open_mesh(float top, float bottom, float h, int radial,
                                                             float theta_start, float theta_length);
    static std::shared_ptr<engine::Mesh> _torus_mesh(float radius, float tube, int radial_seg,
                                                     int tubular_seg, float arc);
    static std::shared_ptr<engine::Mesh> _tube_mesh(const std::vector<glm::vec3>& points, int tubular,
                                                    float radius, int radial, bool closed);
    static std::shared_ptr<engine::Mesh> _extrude_ring_mesh(const std::vector<glm::vec2>& outer,
                                                            const std::vector<glm::vec2>& inner, float depth);
    static std::shared_ptr<engine::Mesh> _extrude_shape_mesh(const std::vector<glm::vec2>& poly, float depth);
    static std::shared_ptr<engine::Mesh> _flat_shape_mesh(const std::vector<glm::vec2>& poly);

    static void _wall(Builder& builder, const std::vector<glm::vec2>& poly, float depth, bool outward);
    static float _signed_area(const std::vector<glm::vec2>& poly);
    // Ear clipping of a simple polygon; three indices into poly per triangle.
    static std::vector<uint32_t> _triangulate(const std::vector<glm::vec2>& poly);
};

}  // namespace tarku
