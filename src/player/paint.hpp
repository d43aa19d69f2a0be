#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/math/color.hpp"
#include "engine/resource/image.hpp"
#include "engine/resource/texture.hpp"

namespace tarku {

// A small software painter for the textures the characters wear. Coordinates
// are logical pixels of the finished texture (x right, y down, origin top
// left); the picture is worked at `ss` times that resolution and smoothed
// only by resampling it down in `texture()`. One painter per texture.
class Paint {
public:
    engine::Image img;
    int ss = 1;
    // Scales the opacity of everything painted while it is set.
    float alpha = 1.0f;

    Paint(int w, int h, int supersample = 1,
          const engine::Color& clear = engine::Color(0.0f, 0.0f, 0.0f, 0.0f));

    // Logical size.
    int width() const { return img.width() / ss; }
    int height() const { return img.height() / ss; }

    // Every pixel set to c, no blending and no `alpha`.
    void fill(const engine::Color& c);
    void rect(float x, float y, float w, float h, const engine::Color& c);
    void ellipse(float cx, float cy, float rx, float ry, const engine::Color& c);
    // A band of width w centred on the ellipse's outline.
    void ellipse_ring(float cx, float cy, float rx, float ry, float w, const engine::Color& c);
    void circle(float cx, float cy, float r, const engine::Color& c);
    void polygon(const std::vector<glm::vec2>& points, const engine::Color& c);
    // A quadratic Bezier curve stroked w wide (33 points along it).
    void stroke_quad(const glm::vec2& a, const glm::vec2& ctl, const glm::vec2& b, float w,
                     const engine::Color& c);
    // A polyline stroked w wide, with round ends and joins.
    void stroke(const std::vector<glm::vec2>& points, float w, const engine::Color& c);

    // The finished texture: resampled to the logical size when supersampled,
    // with mipmaps built here.
    std::shared_ptr<engine::Texture> texture();

    // Lanczos (a = 3) reduction by an integer factor, filtered with
    // premultiplied alpha so transparent texels lend no colour to edges.
    static engine::Image lanczos_downsample(const engine::Image& source, int factor);

    static constexpr int STROKE_QUAD_STEPS = 32;
    static constexpr int LANCZOS_LOBES = 3;

private:
    struct Span {
        int from = 0;
        int to = 0;  // excluded
    };
    // Image pixels covered by a logical interval, for the shape primitives.
    Span _cover(float lo, float hi, int limit) const;
    // Writes one image pixel: replaced at full opacity, else composited over.
    void _plot(int px, int py, const engine::Color& c);
    // Visits the pixels of a logical box and plots those whose centre passes.
    template <class Inside>
    void _shape(float x_min, float y_min, float x_max, float y_max, const engine::Color& c, Inside&& inside);
};

}  // namespace tarku
