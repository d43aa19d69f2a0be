/*
 * Rasterises shapes into an image `ss` times the size of the finished texture, then shrinks that
 * image with a Lanczos filter. Curved and outlined shapes hand `_shape` a bounding box and an
 * inside test, and it sends the pixels whose centre passes on to `_plot`, which blends them.
 * `rect` needs no test and snaps its edges to image pixels instead. Shapes are composited in call
 * order over what the image already holds, so the order of painting matters, and `alpha` has to be
 * set before the call it should affect.
 */
#include "src/player/paint.hpp"

#include <algorithm>
#include <cmath>

namespace tarku {

namespace {

// Rounds to the nearest byte: 0.5 gives 127.5, which becomes 128. The negated comparison also
// sends NaN to 0, where a plain `v <= 0` would let it through to `lround`.
uint8_t to_byte(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return uint8_t(std::lround(v * 255.0f));
}

glm::u8vec4 to_bytes(const engine::Color& c) {
    return glm::u8vec4(to_byte(c.r), to_byte(c.g), to_byte(c.b), to_byte(c.a));
}

// A whole pixel coordinate clamped to [0, limit]; NaN counts as 0, so a
// broken coordinate paints nothing rather than reaching past the image.
int clamp_index(double v, int limit) {
    if (!(v > 0.0)) return 0;
    // The limit is tested before the cast because converting a double outside the range of int is
    // undefined.
    if (v >= double(limit)) return limit;
    return int(v);
}

float segment_distance(const glm::vec2& p, const glm::vec2& a, const glm::vec2& b) {
    glm::vec2 ab = b - a;
    float len2 = glm::dot(ab, ab);
    // The projection of p is clamped to the segment, so a point beyond an end is measured to that
    // end, which gives strokes their round caps. Two equal endpoints take t = 0 instead of
    // dividing 0 by 0.
    float t = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::distance(p, a + ab * t);
}

double lanczos(double x) {
    static constexpr double PI = 3.14159265358979323846;
    double a = Paint::LANCZOS_LOBES;
    // The formula would be 0/0 here; the limit of the kernel at 0 is 1.
    if (x == 0.0) return 1.0;
    if (std::abs(x) >= a) return 0.0;
    double px = PI * x;
    return a * std::sin(px) * std::sin(px / a) / (px * px);
}

struct Tap {
    int index;
    double weight;
};

// Weights of the source pixels behind each target pixel along one axis,
// normalised; indices past the edges are clamped onto them.
std::vector<std::vector<Tap>> lanczos_taps(int target, int factor, int source) {
    std::vector<std::vector<Tap>> taps(static_cast<size_t>(target));
    // The kernel is stretched by the factor so that it averages enough source pixels. With factor
    // 2, target pixel 0 has its centre at 1.0 and a support of 6, so s runs from -5 to 7, and s =
    // 7 drops out with weight 0.
    double support = double(Paint::LANCZOS_LOBES) * factor;
    for (int i = 0; i < target; ++i) {
        double centre = (i + 0.5) * factor;
        int first = int(std::floor(centre - support));
        int last = int(std::ceil(centre + support));
        double total = 0.0;
        for (int s = first; s <= last; ++s) {
            double w = lanczos((s + 0.5 - centre) / factor);
            if (w == 0.0) continue;
            taps[size_t(i)].push_back(Tap{std::clamp(s, 0, source - 1), w});
            total += w;
        }
        // Weights that add up to 1 keep a flat area at its own colour, also at the borders, where
        // several taps share one clamped index.
        for (Tap& t : taps[size_t(i)]) t.weight /= total;
    }
    return taps;
}

}  // namespace

// `img` is declared before `ss` and therefore initialised first, so its size clamps `supersample`
// itself instead of reading `ss`. Keeping `ss` at 1 or more lets it serve as a divisor.
Paint::Paint(int w, int h, int supersample, const engine::Color& clear)
    : img(std::max(w, 0) * std::max(supersample, 1), std::max(h, 0) * std::max(supersample, 1),
          to_bytes(clear)),
      ss(std::max(supersample, 1)) {}

void Paint::fill(const engine::Color& c) {
    img.fill(to_bytes(c));
}

void Paint::_plot(int px, int py, const engine::Color& c) {
    if (!img.contains(px, py)) return;
    float sa = c.a * alpha;
    if (sa >= 1.0f) {
        img.set_pixel(px, py, to_bytes(c.with_alpha(1.0f)));
        return;
    }
    if (!(sa > 0.0f)) return;
    glm::u8vec4 d = img.get_pixel(px, py);
    float da = d.w / 255.0f;
    // The "over" rule for colours that are not premultiplied. Half-opaque red on opaque white
    // gives keep 0.5 and oa 1, hence red 1 and green 0.5. On a fully transparent pixel keep is 0,
    // so the red stays pure and oa is 0.5. The early return for sa <= 0 keeps oa above zero for
    // the division.
    float keep = da * (1.0f - sa);
    float oa = sa + keep;
    auto mix = [&](float src, uint8_t dst) { return (src * sa + dst / 255.0f * keep) / oa; };
    img.set_pixel(px, py, to_bytes(engine::Color(mix(c.r, d.x), mix(c.g, d.y), mix(c.b, d.z), oa)));
}

void Paint::rect(float x, float y, float w, float h, const engine::Color& c) {
    // Both edges are rounded, not the width, so rectangles that share an edge neither overlap nor
    // leave a gap. With ss = 2, x = 1.3 and w = 1 cover pixels 3 and 4; a very thin rectangle can
    // round away to nothing.
    int x0 = clamp_index(std::round(double(x) * ss), img.width());
    int y0 = clamp_index(std::round(double(y) * ss), img.height());
    int x1 = clamp_index(std::round((double(x) + w) * ss), img.width());
    int y1 = clamp_index(std::round((double(y) + h) * ss), img.height());
    if (x1 <= x0 || y1 <= y0) return;
    bool opaque = c.a * alpha >= 1.0f;
    glm::u8vec4 bytes = to_bytes(c.with_alpha(1.0f));
    for (int py = y0; py < y1; ++py) {
        for (int px = x0; px < x1; ++px) {
            if (opaque) {
                // Gives the same result as `_plot` at full opacity; its bounds check is not needed
                // because the loop limits are already clamped to the image.
                img.set_pixel(px, py, bytes);
            } else {
                _plot(px, py, c);
            }
        }
    }
}

Paint::Span Paint::_cover(float lo, float hi, int limit) const {
    // Rounds outwards, so a pixel the interval merely touches is still tested by its centre: with
    // ss = 2, 1.3 to 2.3 gives pixels 2 to 4.
    return Span{clamp_index(std::floor(double(lo) * ss), limit),
                clamp_index(std::ceil(double(hi) * ss), limit)};
}

// A call plots a pixel at most once, so a translucent stroke does not darken where its segments
// overlap.
template <class Inside>
void Paint::_shape(float x_min, float y_min, float x_max, float y_max, const engine::Color& c,
                   Inside&& inside) {
    Span cols = _cover(x_min, x_max, img.width());
    Span rows = _cover(y_min, y_max, img.height());
    for (int py = rows.from; py < rows.to; ++py) {
        for (int px = cols.from; px < cols.to; ++px) {
            // Back to logical units, in which the shapes are given: with ss = 4, pixel 10 has its
            // centre at 2.625.
            glm::vec2 centre((px + 0.5f) / float(ss), (py + 0.5f) / float(ss));
            if (inside(centre)) _plot(px, py, c);
        }
    }
}

void Paint::ellipse(float cx, float cy, float rx, float ry, const engine::Color& c) {
    _shape(cx - rx, cy - ry, cx + rx, cy + ry, c, [&](const glm::vec2& p) {
        // A zero radius divides to infinity or NaN, and both fail the test below, so nothing is
        // painted.
        float dx = (p.x - cx) / rx;
        float dy = (p.y - cy) / ry;
        return dx * dx + dy * dy <= 1.0f;
    });
}

void Paint::circle(float cx, float cy, float r, const engine::Color& c) {
    ellipse(cx, cy, r, r, c);
}

void Paint::ellipse_ring(float cx, float cy, float rx, float ry, float w, const engine::Color& c) {
    float half = w / 2.0f;
    _shape(cx - rx - half, cy - ry - half, cx + rx + half, cy + ry + half, c, [&](const glm::vec2& p) {
        float dx = p.x - cx;
        float dy = p.y - cy;
        float f = std::sqrt((dx / rx) * (dx / rx) + (dy / ry) * (dy / ry));
        if (f == 0.0f) return false;
        // Distance to the outline to first order: |f - 1| over the gradient.
        float g = glm::length(glm::vec2(dx / (rx * rx), dy / (ry * ry))) / f;
        // For a circle this is the exact distance: with r = 10 and w = 2, a point 10.8 from the
        // centre has f = 1.08 and g = 0.1, so 0.8 <= 1 puts it in the band.
        return std::abs(f - 1.0f) / g <= half;
    });
}

void Paint::polygon(const std::vector<glm::vec2>& points, const engine::Color& c) {
    if (points.size() < 3) return;
    glm::vec2 lo = points[0];
    glm::vec2 hi = points[0];
    for (const glm::vec2& p : points) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    _shape(lo.x, lo.y, hi.x, hi.y, c, [&](const glm::vec2& p) {
        bool in = false;
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const glm::vec2& a = points[i];
            const glm::vec2& b = points[j];
            // Even-odd rule: each edge crossed to the right of p flips `in`, so doubly covered
            // areas become holes. The strict comparison on both ends counts a shared vertex once
            // and skips horizontal edges, which would divide by zero.
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
        }
        return in;
    });
}

void Paint::stroke(const std::vector<glm::vec2>& points, float w, const engine::Color& c) {
    if (points.empty()) return;
    float half = w / 2.0f;
    glm::vec2 lo = points[0];
    glm::vec2 hi = points[0];
    for (const glm::vec2& p : points) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    _shape(lo.x - half, lo.y - half, hi.x + half, hi.y + half, c, [&](const glm::vec2& p) {
        // A single point has no segments and is drawn as a disc.
        if (points.size() == 1) return glm::distance(p, points[0]) <= half;
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            if (segment_distance(p, points[i], points[i + 1]) <= half) return true;
        }
        return false;
    });
}

void Paint::stroke_quad(const glm::vec2& a, const glm::vec2& ctl, const glm::vec2& b, float w,
                        const engine::Color& c) {
    std::vector<glm::vec2> points;
    points.reserve(STROKE_QUAD_STEPS + 1);
    for (int i = 0; i <= STROKE_QUAD_STEPS; ++i) {
        float t = float(i) / float(STROKE_QUAD_STEPS);
        // Interpolates between the two interpolated legs: a = (0, 0), ctl = (1, 2) and b = (2, 0)
        // give (1, 1) at t = 0.5.
        points.push_back(glm::mix(glm::mix(a, ctl, t), glm::mix(ctl, b, t), t));
    }
    stroke(points, w, c);
}

engine::Image Paint::lanczos_downsample(const engine::Image& source, int factor) {
    if (factor <= 1 || source.empty()) return source;
    int sw = source.width();
    int sh = source.height();
    int tw = std::max(sw / factor, 1);
    int th = std::max(sh / factor, 1);
    // Premultiplied floats, rows first, then columns.
    std::vector<glm::dvec4> pre(size_t(sw) * size_t(sh));
    for (int y = 0; y < sh; ++y) {
        for (int x = 0; x < sw; ++x) {
            glm::dvec4 p = glm::dvec4(source.get_pixel(x, y)) / 255.0;
            pre[size_t(y) * size_t(sw) + size_t(x)] = glm::dvec4(glm::dvec3(p) * p.w, p.w);
        }
    }
    auto cols = lanczos_taps(tw, factor, sw);
    auto rows = lanczos_taps(th, factor, sh);
    // The kernel is separable, so two one-dimensional passes replace a square of taps for each
    // target pixel.
    std::vector<glm::dvec4> wide(size_t(tw) * size_t(sh));
    for (int y = 0; y < sh; ++y) {
        for (int x = 0; x < tw; ++x) {
            glm::dvec4 sum(0.0);
            for (const Tap& t : cols[size_t(x)])
                sum += pre[size_t(y) * size_t(sw) + size_t(t.index)] * t.weight;
            wide[size_t(y) * size_t(tw) + size_t(x)] = sum;
        }
    }
    engine::Image out(tw, th);
    for (int y = 0; y < th; ++y) {
        for (int x = 0; x < tw; ++x) {
            glm::dvec4 sum(0.0);
            for (const Tap& t : rows[size_t(y)])
                sum += wide[size_t(t.index) * size_t(tw) + size_t(x)] * t.weight;
            // The kernel has negative lobes, so sums can leave 0 to 1 near sharp edges. Dividing
            // by alpha undoes the premultiplication.
            double a = std::clamp(sum.w, 0.0, 1.0);
            glm::dvec3 rgb = a > 0.0 ? glm::clamp(glm::dvec3(sum) / a, 0.0, 1.0) : glm::dvec3(0.0);
            out.set_pixel(x, y, to_bytes(engine::Color(float(rgb.x), float(rgb.y), float(rgb.z), float(a))));
        }
    }
    return out;
}

std::shared_ptr<engine::Texture> Paint::texture() {
    auto image = std::make_shared<engine::Image>(ss > 1 ? lanczos_downsample(img, ss) : img);
    image->generate_mipmaps();
    return engine::Texture::create(std::move(image), engine::Texture::Filter::LINEAR, true);
}

}  // namespace tarku
