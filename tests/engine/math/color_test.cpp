/*
 * Pins down colour parsing, printing, conversion and mixing against values worked out by hand. Hex
 * text goes through from_hex and back out through to_hex, while the HSV and sRGB tables run each
 * row in both directions, so an error in one direction can't hide behind the other. Alpha is
 * compared along with the colour channels.
 */
#include "engine/math/color.hpp"

#include <gtest/gtest.h>

namespace {

using engine::Color;

// The default tolerance is far below one hex digit step (1/255, about 0.0039), so a digit that is
// off by one fails.
void expect_color_near(const Color& got, const Color& want, float tolerance = 1e-5f) {
    EXPECT_NEAR(got.r, want.r, tolerance);
    EXPECT_NEAR(got.g, want.g, tolerance);
    EXPECT_NEAR(got.b, want.b, tolerance);
    EXPECT_NEAR(got.a, want.a, tolerance);
}

TEST(ColorHex, ParsesTheWrittenForms) {
    struct Case {
        const char* text;
        Color want;
    };
    // Three digits are each doubled, so abc reads as aabbcc. Two extra digits carry alpha, 0x80
    // being 128/255; without them alpha is 1.
    const Case cases[] = {
        {"#ffd23f", Color::from_rgb24(0xffd23f)}, {"ffd23f", Color::from_rgb24(0xffd23f)},
        {"#FFD23F", Color::from_rgb24(0xffd23f)}, {"#ffd23f80", Color::from_rgb24(0xffd23f, 128.0f / 255.0f)},
        {"#abc", Color::from_rgb24(0xaabbcc)},    {"#000", Color(0, 0, 0, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::optional<Color> got = Color::from_hex(c.text);
        // Fatal on purpose: the next line dereferences the optional.
        ASSERT_TRUE(got.has_value());
        expect_color_near(*got, c.want);
    }
}

TEST(ColorHex, RefusesEverythingElse) {
    // Only 3, 6 or 8 digits will do, so 4, 5, 7 and 9 are refused. The rest have stray characters
    // or spaces, a second hash or a 0x prefix.
    for (const char* text : {"", "#", "#ff", "#ffd2", "#ffd23", "#ffd23f8", "#ffd23f800", "#ggg", "ff d23f",
                             "#ffd23f ", "##ffd23f", "0xffd23f"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Color::from_hex(text).has_value());
    }
    expect_color_near(Color::from_hex_or("nope", Color(1, 0, 0)), Color(1, 0, 0));
}

// Channels are scaled by 255, rounded and clamped: 0.5 gives 127.5, written as 80. In the last
// check 255, 210 and 63 times 0.65 give 165.75, 136.5 and 40.95, hence a6, 89 and 29.
TEST(ColorHex, WritesRoundedClampedDigits) {
    EXPECT_EQ(Color::from_rgb24(0x3fa2e1).to_hex(), "#3fa2e1");
    EXPECT_EQ(Color(0.5f, 0.5f, 0.5f, 0.5f).to_hex(true), "#80808080");
    EXPECT_EQ(Color(2.0f, -1.0f, 0.0f).to_hex(), "#ff0000");
    // The knob rim: the gold darkened by 0.35 is #a68929.
    EXPECT_EQ(Color::from_hex_or("#ffd23f", Color()).darkened(0.35f).to_hex(), "#a68929");
}

TEST(ColorHsv, KnownColoursBothWays) {
    struct Case {
        float h, s, v;
        Color rgb;
    };
    // Hue is a fraction of a full turn, so yellow sits at 1/6. Grey has no hue of its own, and
    // to_hsv must report 0 for it.
    const Case cases[] = {
        {0.0f, 1.0f, 1.0f, Color(1, 0, 0)},
        {1.0f / 6.0f, 1.0f, 1.0f, Color(1, 1, 0)},
        {1.0f / 3.0f, 1.0f, 1.0f, Color(0, 1, 0)},
        {0.5f, 0.5f, 1.0f, Color(0.5f, 1, 1)},
        {2.0f / 3.0f, 1.0f, 0.5f, Color(0, 0, 0.5f)},
        {5.0f / 6.0f, 1.0f, 1.0f, Color(1, 0, 1)},
        {0.0f, 0.0f, 0.25f, Color(0.25f, 0.25f, 0.25f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << " " << c.s << " " << c.v);
        expect_color_near(Color::from_hsv(c.h, c.s, c.v), c.rgb);
        Color::Hsv back = c.rgb.to_hsv();
        EXPECT_NEAR(back.h, c.h, 1e-5f);
        EXPECT_NEAR(back.s, c.s, 1e-5f);
        EXPECT_NEAR(back.v, c.v, 1e-5f);
    }
}

TEST(ColorHsv, HueWrapsAroundAndAlphaPassesThrough) {
    // A hue that keeps growing with time cycles through the wheel.
    expect_color_near(Color::from_hsv(1.25f, 1.0f, 1.0f, 0.5f), Color(0.5f, 1, 0, 0.5f));
    // Adding a whole turn to -0.75 gives 0.25, the same hue as 1.25 above: halfway from yellow
    // (1/6) to green (1/3), so red is at 0.5.
    expect_color_near(Color::from_hsv(-0.75f, 1.0f, 1.0f), Color(0.5f, 1, 0));
}

TEST(ColorSrgb, ExactCurveAtKnownPoints) {
    struct Case {
        float srgb, linear;
    };
    // 0.04045 is where the straight part of the curve meets the power part: 0.04045 / 12.92 is
    // 0.0031308. A wrong threshold or slope shows up there.
    const Case cases[] = {
        {0.0f, 0.0f}, {1.0f, 1.0f}, {0.04045f, 0.0031308f}, {0.5f, 0.2140411f}, {0.2f, 0.0331048f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.srgb);
        EXPECT_NEAR(Color::srgb_to_linear(c.srgb), c.linear, 1e-6f);
        EXPECT_NEAR(Color::linear_to_srgb(c.linear), c.srgb, 1e-5f);
    }
    Color converted = Color(0.5f, 0.2f, 1.0f, 0.3f).srgb_to_linear();
    expect_color_near(converted, Color(0.2140411f, 0.0331048f, 1.0f, 0.3f));
    expect_color_near(converted.linear_to_srgb(), Color(0.5f, 0.2f, 1.0f, 0.3f));
}

TEST(ColorMix, LightenDarkenAndLerpLeaveAlphaAsTheyShould) {
    Color base(0.2f, 0.4f, 0.6f, 0.5f);
    expect_color_near(base.lightened(0.5f), Color(0.6f, 0.7f, 0.8f, 0.5f));
    expect_color_near(base.darkened(0.25f), Color(0.15f, 0.3f, 0.45f, 0.5f));
    // Unlike the calls above, lerp mixes alpha as well: halfway from 0.5 to 1 is 0.75.
    expect_color_near(base.lerp(Color(1, 1, 1, 1), 0.5f), Color(0.6f, 0.7f, 0.8f, 0.75f));
    expect_color_near(base.with_alpha(1.0f), Color(0.2f, 0.4f, 0.6f, 1.0f));
    expect_color_near(Color::from_vec4(base.to_vec4()), base);
}

}  // namespace
