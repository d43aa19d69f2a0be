/*
 * Reads painted textures back texel by texel and compares them with the colours expected at chosen
 * spots of shirts, the abs decal and the football. The tolerance follows the painting: most
 * hard-edged patterns must match exactly, while blended or resampled ones get some slack. Sharing
 * is checked by pointer: equal arguments must return the same object, and a changed colour or skin
 * a different one. The material tests also check the texture filter and the outline pass, and set
 * up a court before asking for a material.
 */
#include "src/player/chibi_textures.hpp"

#include <gtest/gtest.h>

#include "src/game/match/court.hpp"
#include "src/game/match/feel.hpp"
#include "src/player/chibi_materials.hpp"
#include "src/player/chibi_mesh.hpp"

namespace tarku {
namespace {

using engine::Color;

// The two shirt colours differ by at least 54 steps in each of red, green and blue. Even the
// widest tolerance used below, 12, cannot mistake one for the other.
const Color TOP = Color::from_rgb24(0x2a6fdb);
const Color SECOND = Color::from_rgb24(0xe63946);
const Color WHITE(1, 1, 1, 1);
const Color SKIN = Color::from_rgb24(0xe0ac8a);

// Rounds to the nearest step, so 0.5 becomes 128. Channels must lie between 0 and 1: 1.01 would
// round to 258 and wrap to 2 in a byte.
glm::u8vec4 bytes(const Color& c) {
    auto b = [](float v) { return uint8_t(std::lround(v * 255.0f)); };
    return glm::u8vec4(b(c.r), b(c.g), b(c.b), b(c.a));
}

// Within a step or two of the colour (the tank top is resampled).
void expect_near_colour(glm::u8vec4 actual, const Color& expected, int tolerance, const char* where) {
    // Alpha is compared too, so a texel of the right colour but the wrong opacity fails. The int
    // casts keep the byte values from being treated as characters.
    glm::u8vec4 e = bytes(expected);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(int(actual[i]), int(e[i]), tolerance) << where << " channel " << i;
}

// Rows count from the top of the garment: on the tank top the neckline is at y 4 and the hem at y
// 121.
glm::u8vec4 texel(const std::shared_ptr<engine::Texture>& t, int x, int y) {
    return t->image()->get_pixel(x, y);
}

TEST(ShirtMaterial, PlainShirtIsTheToonMaterialOfItsColour) {
    Court::setup(4, Court::GYM);
    auto plain = ChibiTextures::_shirt_material("liso", TOP, SECOND, std::nullopt);
    // Pointer equality: a plain shirt shares the material of any other toon part in that colour,
    // and the second colour plays no part.
    EXPECT_EQ(plain, ChibiMaterials::toon_material(TOP));
    EXPECT_EQ(plain->albedo_texture(), nullptr);
    // Phrase shirts are painted as plain ones (the words are printed apart).
    EXPECT_EQ(ChibiTextures::_shirt_material("perdoe", TOP, SECOND, std::nullopt), plain);
    EXPECT_EQ(ChibiTextures::_shirt_material("jesus", TOP, SECOND, std::nullopt), plain);
}

TEST(ShirtMaterial, PatternsAreTexturedOutlinedAndCrispUnlessATankTop) {
    Court::setup(4, Court::GYM);
    auto striped = ChibiTextures::_shirt_material("listras", TOP, SECOND, std::nullopt);
    EXPECT_EQ(ChibiTextures::_shirt_material("listras", TOP, SECOND, std::nullopt), striped);
    ASSERT_NE(striped->albedo_texture(), nullptr);
    // Nearest filtering keeps stripe edges hard. The tank top is already smoothed by resampling
    // and uses linear filtering instead.
    EXPECT_EQ(striped->albedo_texture()->filter(), engine::Texture::Filter::NEAREST);
    EXPECT_EQ(striped->next_pass(), ChibiMaterials::outline_material());
    // Passing a skin colour is what makes this a tank top. Even the plain pattern then needs a
    // texture, because skin shows in the openings.
    auto tank = ChibiTextures::_shirt_material("liso", TOP, SECOND, SKIN);
    ASSERT_NE(tank->albedo_texture(), nullptr);
    EXPECT_EQ(tank->albedo_texture()->filter(), engine::Texture::Filter::LINEAR);
    // The second colour belongs to the key; without it two striped shirts would share the first
    // one's picture.
    EXPECT_NE(ChibiTextures::_shirt_material("listras", TOP, WHITE, std::nullopt), striped);
}

TEST(ShirtTexture, PatternsPaintWhereTheyShould) {
    struct Probe {
        int x, y;
        Color colour;
    };
    struct Case {
        const char* pattern;
        int width;
        std::vector<Probe> probes;
    };
    // Probes sit on both sides of an edge, so a shift of one pixel fails. The first stripe covers
    // rows 22 to 32, with shirt colour at 21 and 33. The upright bars are 8 wide: 0 and 7 are
    // inside, 8 is outside. The suit is probed 3 pixels in from either border, at 3 and 252 of
    // 256.
    std::vector<Case> cases{
        {"listras",
         128,
         {{5, 21, TOP}, {5, 22, SECOND}, {5, 32, SECOND}, {5, 33, TOP}, {120, 88, SECOND}, {5, 99, TOP}}},
        {"verticais",
         128,
         {{0, 5, SECOND}, {7, 100, SECOND}, {8, 5, TOP}, {112, 60, SECOND}, {127, 60, TOP}}},
        {"faixa", 128, {{3, 43, TOP}, {3, 44, SECOND}, {100, 65, SECOND}, {100, 66, TOP}}},
        {"bolinhas", 128, {{3, 50, SECOND}, {3, 20, TOP}}},  // unknown ids paint the band
        {"terno",
         256,
         {{3, 30, SECOND},
          {252, 30, SECOND},
          {14, 6, WHITE},
          {128, 60, TOP},
          {0, 74, Color::from_rgb24(0x111111)}}},
    };
    for (const Case& c : cases) {
        auto tex = ChibiTextures::_shirt_texture(c.pattern, TOP, SECOND, std::nullopt);
        // The width is asserted first, since the probe positions only make sense, and stay inside
        // the image, at that size.
        ASSERT_EQ(tex->width(), c.width) << c.pattern;
        EXPECT_EQ(tex->height(), 128);
        int tolerance = std::string(c.pattern) == "terno" ? 8 : 0;
        for (const Probe& p : c.probes)
            expect_near_colour(texel(tex, p.x, p.y), p.colour, tolerance, c.pattern);
    }
}

TEST(ShirtTexture, PlaidBlendsItsBandsAndLines) {
    auto tex = ChibiTextures::_shirt_texture("xadrez", TOP, SECOND, std::nullopt);
    // In the red channel the band is 42 + 0.55 x (230 - 42), about 145. Where two bands cross, the
    // second coat goes over the first: 145 + 0.55 x (230 - 145), about 192.
    Color band = TOP.lerp(SECOND, 0.55f);
    expect_near_colour(texel(tex, 20, 5), band, 1, "vertical band");
    expect_near_colour(texel(tex, 5, 5), band.lerp(SECOND, 0.55f), 2, "bands crossing");
    expect_near_colour(texel(tex, 22, 20), TOP.lerp(WHITE, 0.35f), 1, "white line");
    expect_near_colour(texel(tex, 20, 20), TOP, 0, "open check");
}

TEST(ShirtTexture, TankTopCutShowsSkinOpeningsAndTrims) {
    struct Case {
        Color second;
        // The trim takes the second colour unless that equals the first, when it would vanish and
        // becomes white. The chest band keeps the second colour in either case.
        Color edge;
    };
    // With both top colours equal the trims are white (the cheerleaders' case).
    for (const Case& c : {Case{SECOND, SECOND}, Case{TOP, WHITE}, Case{WHITE, WHITE}}) {
        auto tex = ChibiTextures::_shirt_texture("liso", TOP, c.second, SKIN);
        ASSERT_EQ(tex->width(), 128);
        // The openings are painted in the skin colour; they are not holes in the mesh.
        expect_near_colour(texel(tex, 32, 8), SKIN, 2, "arm hole");
        expect_near_colour(texel(tex, 64, 4), SKIN, 2, "back neckline");
        expect_near_colour(texel(tex, 2, 4), SKIN, 2, "front neckline");
        // A 3.2 px band resampled down: within a few percent of its colour.
        expect_near_colour(texel(tex, 32, 51), c.edge, 12, "arm hole trim");
        expect_near_colour(texel(tex, 64, 121), c.edge, 8, "hem");
        expect_near_colour(texel(tex, 64, 55), c.second, 3, "chest band");
        expect_near_colour(texel(tex, 64, 90), TOP, 2, "body");
    }
}

TEST(ShirtTexture, OnePictureEachKey) {
    auto a = ChibiTextures::_shirt_texture("faixa", TOP, SECOND, std::nullopt);
    EXPECT_EQ(ChibiTextures::_shirt_texture("faixa", TOP, SECOND, std::nullopt), a);
    EXPECT_NE(ChibiTextures::_shirt_texture("faixa", TOP, SECOND, SKIN), a);
    // The same two colours in swapped order make another picture, so the key must keep their
    // order.
    EXPECT_NE(ChibiTextures::_shirt_texture("faixa", SECOND, TOP, std::nullopt), a);
    // A phrase id shares the plain picture because its words are separate labels, not paint.
    EXPECT_EQ(ChibiTextures::_shirt_texture("perdoe", TOP, SECOND, SKIN),
              ChibiTextures::_shirt_texture("liso", TOP, SECOND, SKIN));
}

TEST(AbsTexture, InkLinesOnATransparentDecal) {
    auto tex = ChibiTextures::_abs_texture(SKIN);
    // The skin colour is the key, since the ink is a darker shade of it.
    EXPECT_EQ(ChibiTextures::_abs_texture(SKIN), tex);
    EXPECT_NE(ChibiTextures::_abs_texture(WHITE), tex);
    ASSERT_EQ(tex->width(), 512);
    ASSERT_EQ(tex->height(), 384);
    EXPECT_EQ(texel(tex, 0, 0).w, 0);
    EXPECT_EQ(texel(tex, 511, 383).w, 0);
    // The middle line at torso height 0.6.
    glm::vec2 mid = ChibiTextures::abs_canvas_point(0.0f, 0.6f);
    EXPECT_FLOAT_EQ(mid.x, 256.0f);
    glm::u8vec4 ink = texel(tex, int(mid.x), int(mid.y));
    // 191 of 255 is about three quarters opaque, so some skin shows through the line.
    EXPECT_EQ(ink.w, 191);
    // Red is 224 x 0.7 = 156.8, stored as 157. The colour is kept at full strength beside its
    // alpha; multiplied by the alpha it would be about 118.
    EXPECT_EQ(ink.x, uint8_t(std::lround(SKIN.r * 0.7f * 255.0f)));
    // Edges of the canvas: phi -1.15 and +1.15, heights 0.78 and 0.45.
    EXPECT_NEAR(ChibiTextures::abs_canvas_point(-0.2f, 0.6f).x, (-1.5707963f + 1.15f) / 2.3f * 512.0f, 1e-3f);
    EXPECT_NEAR(ChibiTextures::abs_canvas_point(0.0f, 0.78f).y, 0.0f, 1e-3f);
    EXPECT_NEAR(ChibiTextures::abs_canvas_point(0.0f, 0.45f).y, 384.0f, 1e-3f);
}

TEST(Football, DotsAcrossTheSeamAndItsMeshAndMaterial) {
    auto tex = ChibiTextures::_ball_texture();
    EXPECT_EQ(ChibiTextures::_ball_texture(), tex);
    ASSERT_EQ(tex->width(), 128);
    ASSERT_EQ(tex->height(), 64);
    expect_near_colour(texel(tex, 16, 10), Feel::INK, 2, "dot");
    expect_near_colour(texel(tex, 32, 10), WHITE, 2, "between dots");
    // The dot is centred on the seam where the picture's left and right edges meet on the ball.
    // Both halves must be painted, or the ball shows a cut dot.
    expect_near_colour(texel(tex, 0, 32), Feel::INK, 2, "left half of the seam dot");
    expect_near_colour(texel(tex, 127, 32), Feel::INK, 2, "right half of the seam dot");
    // The same object as the shared sphere of that size, so the football adds no mesh of its own.
    EXPECT_EQ(ChibiTextures::_ball_mesh(), ChibiMesh::sphere_part(0.11f, 24, 16));
    auto m = ChibiTextures::_ball_material();
    EXPECT_EQ(m->next_pass(), ChibiMaterials::outline_material());
    EXPECT_EQ(m->albedo_texture()->filter(), engine::Texture::Filter::NEAREST);
}

}  // namespace
}  // namespace tarku
