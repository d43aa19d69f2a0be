/*
 * Checks the Paint canvas by drawing on small images and comparing exact pixels. Shapes are given
 * in logical units while the tests read p.img in image pixels, which are finer by the
 * supersampling factor, so expected values have to be scaled. The helpers painted and box turn an
 * image and a rectangle into pixel sets that can be compared directly. The last three tests follow
 * the canvas through texture(), which brings a supersampled image back to logical size and adds
 * mipmaps.
 */
#include "src/player/paint.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <utility>

namespace tarku {
namespace {

using engine::Color;

const Color RED(1, 0, 0, 1);
const Color BLUE(0, 0, 1, 1);
// Transparent black, the state of an untouched pixel. A pixel counts as painted when it differs
// from this in any channel, alpha included.
const glm::u8vec4 CLEAR(0, 0, 0, 0);

using Pixels = std::set<std::pair<int, int>>;

// Coordinates in the result are image pixels, not logical units: on a canvas with factor 2,
// logical x 2 shows up as columns 4 and 5.
Pixels painted(const Paint& p) {
    Pixels out;
    for (int y = 0; y < p.img.height(); ++y)
        for (int x = 0; x < p.img.width(); ++x)
            if (p.img.get_pixel(x, y) != CLEAR) out.insert({x, y});
    return out;
}

// The far edges are exclusive, so box(1, 1, 3, 3) holds the four pixels 1..2 by 1..2, and a box
// with x1 <= x0 is empty.
Pixels box(int x0, int y0, int x1, int y1) {
    Pixels out;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) out.insert({x, y});
    return out;
}

TEST(Paint, SizesAreLogicalAndTheImageSupersampled) {
    Paint p(128, 64, 2, Color(1, 1, 1, 1));
    EXPECT_EQ(p.img.width(), 256);
    EXPECT_EQ(p.img.height(), 128);
    EXPECT_EQ(p.width(), 128);
    EXPECT_EQ(p.height(), 64);
    // The last image pixel, so the background colour has to cover the whole supersampled image and
    // not just its logical 128 by 64 corner.
    EXPECT_EQ(p.img.get_pixel(255, 127), glm::u8vec4(255));
    EXPECT_FALSE(p.img.has_mipmaps());
}

TEST(Paint, RectRoundsItsEdgesHalvesAwayFromZeroAndClips) {
    struct Case {
        float x, y, w, h;
        int ss;
        Pixels expected;
    };
    // Both edges are rounded, not the size: 0.4 goes to 0 and 0.4 + 1.2 = 1.6 goes to 2, so a
    // rectangle 1.2 wide covers two pixels. The one from -3 with width 5 ends at 2 and keeps
    // columns 0 and 1. Zero width, negative height and a start beyond the canvas paint nothing.
    std::vector<Case> cases{
        {1, 1, 2, 2, 1, box(1, 1, 3, 3)},
        {0.5f, 0.5f, 1, 1, 1, box(1, 1, 2, 2)},  // 0.5 -> 1, 1.5 -> 2
        {0.4f, 0.4f, 1.2f, 1.2f, 1, box(0, 0, 2, 2)},
        {0.25f, 0, 1, 1, 2, box(1, 0, 3, 2)},  // 0.5 -> 1 and 2.5 -> 3 image pixels
        {-3, -3, 5, 5, 1, box(0, 0, 2, 2)},
        {6, 6, 10, 10, 1, box(6, 6, 8, 8)},
        {2, 2, 0, 3, 1, {}},
        {2, 2, 3, -1, 1, {}},
        {9, 9, 2, 2, 1, {}},
    };
    for (const Case& c : cases) {
        // Dividing by the factor keeps the image at 8 by 8 pixels in all cases, so the expected
        // boxes share one scale.
        Paint p(8 / c.ss, 8 / c.ss, c.ss);
        p.rect(c.x, c.y, c.w, c.h, RED);
        EXPECT_EQ(painted(p), c.expected) << c.x << "," << c.y << " " << c.w << "x" << c.h << " ss " << c.ss;
    }
}

TEST(Paint, FullOpacityOverwritesAndPartialOpacityComposites) {
    Paint p(4, 1, 1, BLUE);
    p.rect(0, 0, 1, 1, RED);
    p.rect(1, 0, 1, 1, RED.with_alpha(0.5f));
    p.alpha = 0.5f;
    // The global alpha multiplies the colour's own, so opaque red at p.alpha 0.5 must match
    // half-transparent red at p.alpha 1. Over opaque blue both give 127.5, stored as 128, in red
    // and blue.
    p.rect(2, 0, 1, 1, RED);
    p.alpha = 1.0f;
    EXPECT_EQ(p.img.get_pixel(0, 0), glm::u8vec4(255, 0, 0, 255));
    EXPECT_EQ(p.img.get_pixel(1, 0), glm::u8vec4(128, 0, 128, 255));
    EXPECT_EQ(p.img.get_pixel(2, 0), glm::u8vec4(128, 0, 128, 255));
    EXPECT_EQ(p.img.get_pixel(3, 0), glm::u8vec4(0, 0, 255, 255));

    Paint clear(1, 1);
    clear.rect(0, 0, 1, 1, RED.with_alpha(0.5f));
    // Colour is stored unmultiplied: half-transparent red on an empty canvas keeps red at 255 and
    // carries the opacity in alpha alone.
    EXPECT_EQ(clear.img.get_pixel(0, 0), glm::u8vec4(255, 0, 0, 128));
    clear.rect(0, 0, 1, 1, BLUE.with_alpha(0.5f));
    // Out alpha 0.75; red weighs 0.25 of it, blue 0.5.
    glm::u8vec4 both = clear.img.get_pixel(0, 0);
    EXPECT_EQ(both.x, 85);
    EXPECT_EQ(both.z, 170);
    // The first layer was stored as 128, not 127.5, so the sum is 127.5 + 64 = 191.5. The
    // tolerance accepts 191 or 192.
    EXPECT_NEAR(both.w, 191.5, 0.6);
}

TEST(Paint, FillIgnoresTheGlobalAlpha) {
    Paint p(2, 2);
    p.alpha = 0.2f;
    p.fill(RED.with_alpha(0.5f));
    // Had the global 0.2 been applied, alpha would be about 26 instead of 128.
    EXPECT_EQ(p.img.get_pixel(1, 1), glm::u8vec4(255, 0, 0, 128));
}

TEST(Paint, ShapesTestPixelCentres) {
    Paint p(4, 4);
    // Pixel centres at 1.5 and 2.5 lie 0.71 from (2, 2) and are inside the radius; the next ones,
    // at 0.5 and 3.5, are at least 1.5 away.
    p.circle(2, 2, 1, RED);
    EXPECT_EQ(painted(p), box(1, 1, 3, 3));

    Paint q(4, 4, 2);
    q.ellipse(2, 2, 1, 0.5f, RED);
    // Centres at 1.25..2.75 across, 1.75 and 2.25 down.
    EXPECT_EQ(painted(q), box(2, 3, 6, 5));
}

TEST(Paint, ShapesReachingPastTheCanvasAreClippedNeverWrapped) {
    Paint p(8, 8);
    p.circle(0, 0, 3, RED);
    p.circle(8, 8, 1.2f, RED);
    // Lies wholly left of the canvas. Writing x -1 of row 3 without a clip would hit index 3 * 8 -
    // 1 = 23, which is pixel (7, 2), outside both regions allowed below.
    p.polygon({{-5, 3}, {-1, 3}, {-3, 7}}, RED);
    p.stroke({{-4, -4}, {-2, -2}}, 1, RED);
    for (auto [x, y] : painted(p)) {
        bool near_origin = x < 3 && y < 3;
        bool near_corner = x >= 6 && y >= 6;
        EXPECT_TRUE(near_origin || near_corner) << x << "," << y;
    }
    // These two checks keep the loop above from passing on an empty canvas.
    EXPECT_EQ(p.img.get_pixel(0, 0), glm::u8vec4(255, 0, 0, 255));
    EXPECT_EQ(p.img.get_pixel(7, 7), glm::u8vec4(255, 0, 0, 255));
    // Not a number paints nothing, and nothing breaks.
    float nan = std::numeric_limits<float>::quiet_NaN();
    Paint n(4, 4);
    n.rect(nan, 0, 2, 2, RED);
    n.circle(nan, nan, 1, RED);
    EXPECT_TRUE(painted(n).empty());
}

TEST(Paint, EllipseRingIsABandAroundTheOutline) {
    Paint p(20, 20);
    p.ellipse_ring(10, 10, 6, 4, 2, RED);
    EXPECT_EQ(p.img.get_pixel(10, 10), CLEAR);                       // the centre
    EXPECT_EQ(p.img.get_pixel(15, 9), glm::u8vec4(255, 0, 0, 255));  // centre 15.5: on the outline
    EXPECT_EQ(p.img.get_pixel(13, 9), CLEAR);                        // 2.5 inside
    // The thickness is split across the outline: this centre is 4.5 below the middle, beyond the
    // radius 4 but within the band from 3 to 5.
    EXPECT_EQ(p.img.get_pixel(10, 14), glm::u8vec4(255, 0, 0, 255));
    EXPECT_EQ(p.img.get_pixel(10, 16), CLEAR);
}

TEST(Paint, PolygonAndStrokes) {
    Paint p(10, 10);
    p.polygon({{1, 1}, {9, 1}, {1, 9}}, RED);
    // The slanted side runs along x + y = 10. This centre sums to 5 and is inside; the one at
    // (8.5, 8.5) sums to 17.
    EXPECT_EQ(p.img.get_pixel(2, 2), glm::u8vec4(255, 0, 0, 255));
    EXPECT_EQ(p.img.get_pixel(8, 8), CLEAR);

    Paint s(12, 6);
    s.stroke({{3, 3}, {9, 3}}, 2, RED);
    EXPECT_EQ(s.img.get_pixel(6, 2), glm::u8vec4(255, 0, 0, 255));
    EXPECT_EQ(s.img.get_pixel(6, 4), CLEAR);                        // centre 4.5: 1.5 off the line
    EXPECT_EQ(s.img.get_pixel(9, 2), glm::u8vec4(255, 0, 0, 255));  // inside the round end
    EXPECT_EQ(s.img.get_pixel(10, 3), CLEAR);                       // centre (10.5, 3.5) is 1.58 from the end

    Paint q(12, 12);
    // The middle point steers the curve without lying on it: halfway along, y is 0.25 * 10 + 0.5 *
    // -4 + 0.25 * 10 = 3.
    q.stroke_quad({1, 10}, {6, -4}, {11, 10}, 2, RED);
    EXPECT_EQ(q.img.get_pixel(6, 3), glm::u8vec4(255, 0, 0, 255));  // the curve's top at y 3
    EXPECT_EQ(q.img.get_pixel(6, 8), CLEAR);
}

TEST(Paint, TextureWithoutSupersamplingKeepsThePixels) {
    Paint p(8, 4);
    p.rect(0, 0, 3, 4, RED);
    // Half-transparent pixels beside empty ones show that texture() leaves both alone when there
    // is nothing to resample.
    p.circle(6, 2, 1, BLUE.with_alpha(0.5f));
    engine::Image before = p.img;
    auto tex = p.texture();
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->image()->data(), before.data());
    EXPECT_TRUE(tex->image()->has_mipmaps());
    EXPECT_TRUE(tex->mipmaps());
}

TEST(Paint, SupersampledTextureIsResampledToTheLogicalSize) {
    Paint p(16, 8, 2, RED);
    auto tex = p.texture();
    ASSERT_EQ(tex->width(), 16);
    ASSERT_EQ(tex->height(), 8);
    EXPECT_EQ(tex->image()->get_pixel(0, 0), glm::u8vec4(255, 0, 0, 255));
    EXPECT_EQ(tex->image()->get_pixel(15, 7), glm::u8vec4(255, 0, 0, 255));
    // 16x8, 8x4, 4x2, 2x1 and 1x1 make five levels.
    EXPECT_EQ(tex->image()->level_count(), 5);
}

TEST(Paint, LanczosLendsNoColourFromTransparentTexels) {
    Paint p(8, 4, 2);
    p.rect(0, 0, 4, 4, RED);
    auto tex = p.texture();
    const engine::Image& img = *tex->image();
    for (int x = 0; x < 8; ++x) {
        glm::u8vec4 px = img.get_pixel(x, 2);
        // A fully transparent pixel shows no colour, so its channels are not checked.
        if (px.w == 0) continue;
        EXPECT_EQ(px.x, 255) << x;
        EXPECT_EQ(px.z, 0) << x;
    }
    EXPECT_EQ(img.get_pixel(0, 1), glm::u8vec4(255, 0, 0, 255));
    EXPECT_EQ(img.get_pixel(7, 1).w, 0);
    // The edge is smoothed, not cut.
    EXPECT_GT(img.get_pixel(4, 1).w, 0);
    EXPECT_LT(img.get_pixel(4, 1).w, 255);
}

}  // namespace
}  // namespace tarku
