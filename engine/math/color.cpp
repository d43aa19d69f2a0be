/*
 * Converts colours between hex text, HSV, sRGB and linear floats, and blends them. Channels are
 * plain floats that the arithmetic here leaves unclamped; to_hex() is where they are forced into
 * byte range. Hex parsing answers nullopt for malformed text, which from_hex_or() replaces with
 * the caller's colour.
 */
#include "engine/math/color.hpp"

#include <cmath>

namespace engine {

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Two digits at `at` as a byte, or -1.
int hex_byte(std::string_view text, size_t at) {
    // Both characters are read without a bounds check, so the caller must know that at + 1 lies
    // inside the text. from_hex() ensures it by accepting only lengths 6 and 8 before calling.
    int hi = hex_digit(text[at]);
    int lo = hex_digit(text[at + 1]);
    return (hi < 0 || lo < 0) ? -1 : hi * 16 + lo;
}

int channel_to_byte(float c) {
    if (!(c > 0.0f)) return 0;  // also catches NaN
    if (c >= 1.0f) return 255;
    // Rounds to nearest instead of truncating: 0.5 gives 127.5 and so 128. A channel parsed from a
    // byte therefore prints as the same byte.
    return static_cast<int>(std::lround(c * 255.0f));
}

void append_hex_byte(std::string& out, int value) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    out.push_back(DIGITS[(value >> 4) & 0xf]);
    out.push_back(DIGITS[value & 0xf]);
}

}  // namespace

std::optional<Color> Color::from_hex(std::string_view text) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() == 3) {
        // Doubling a digit d means d * 16 + d, hence the factor 17 below: 'a' is 10 and becomes
        // 170, or 0xaa.
        int ch[3];
        for (size_t i = 0; i < 3; ++i) {
            ch[i] = hex_digit(text[i]);
            if (ch[i] < 0) return std::nullopt;
        }
        // "#abc" is "#aabbcc".
        return Color(static_cast<float>(ch[0] * 17) / 255.0f, static_cast<float>(ch[1] * 17) / 255.0f,
                     static_cast<float>(ch[2] * 17) / 255.0f);
    }
    if (text.size() != 6 && text.size() != 8) return std::nullopt;
    // Alpha starts at 255, so six digits, which fill three entries, give an opaque colour.
    int bytes[4] = {0, 0, 0, 255};
    for (size_t i = 0; i * 2 < text.size(); ++i) {
        bytes[i] = hex_byte(text, i * 2);
        if (bytes[i] < 0) return std::nullopt;
    }
    return Color(static_cast<float>(bytes[0]) / 255.0f, static_cast<float>(bytes[1]) / 255.0f,
                 static_cast<float>(bytes[2]) / 255.0f, static_cast<float>(bytes[3]) / 255.0f);
}

Color Color::from_hex_or(std::string_view text, Color fallback) {
    return from_hex(text).value_or(fallback);
}

std::string Color::to_hex(bool with_alpha) const {
    std::string out = "#";
    append_hex_byte(out, channel_to_byte(r));
    append_hex_byte(out, channel_to_byte(g));
    append_hex_byte(out, channel_to_byte(b));
    if (with_alpha) append_hex_byte(out, channel_to_byte(a));
    return out;
}

Color Color::from_hsv(float h, float s, float v, float alpha) {
    // Subtracting the floor wraps negative hues too: -0.25 becomes 0.75.
    float hue = h - std::floor(h);
    if (!(hue < 1.0f)) hue = 0.0f;  // rounding of tiny negative hues, or NaN
    float sector = hue * 6.0f;
    // The whole part picks one of six sectors of the wheel and `f` is the position inside it. For
    // h = 0.25, s = v = 1, sector is 1.5, so index 1 and f 0.5 give q = 0.5, p = 0 and the colour
    // (0.5, 1, 0).
    int index = static_cast<int>(sector);
    float f = sector - static_cast<float>(index);
    float p = v * (1.0f - s);
    float q = v * (1.0f - s * f);
    float t = v * (1.0f - s * (1.0f - f));
    switch (index) {
        case 0:
            return Color(v, t, p, alpha);
        case 1:
            return Color(q, v, p, alpha);
        case 2:
            return Color(p, v, t, alpha);
        case 3:
            return Color(p, q, v, alpha);
        case 4:
            return Color(t, p, v, alpha);
        default:
            return Color(v, p, q, alpha);
    }
}

Color::Hsv Color::to_hsv() const {
    float max_c = std::fmax(r, std::fmax(g, b));
    float min_c = std::fmin(r, std::fmin(g, b));
    float delta = max_c - min_c;
    Hsv out;
    out.v = max_c;
    // Black would divide by zero, so it gets saturation 0.
    out.s = max_c > 0.0f ? delta / max_c : 0.0f;
    if (delta <= 0.0f) return out;  // grey: the hue is undefined, call it 0
    float hue;
    // The largest channel sets the base in sixths of a turn (red 0, green 2, blue 4) and the other
    // two shift it by up to one. (0.5, 1, 0) gives 2 - 0.5 = 1.5, then 0.25 after the division,
    // undoing from_hsv().
    if (max_c == r) {
        hue = (g - b) / delta;
    } else if (max_c == g) {
        hue = 2.0f + (b - r) / delta;
    } else {
        hue = 4.0f + (r - g) / delta;
    }
    hue /= 6.0f;
    // Negative when red is largest and blue exceeds green: (1, 0, 0.5) gives about -0.083, which
    // wraps to 0.917.
    if (hue < 0.0f) hue += 1.0f;
    out.h = hue;
    return out;
}

float Color::srgb_to_linear(float c) {
    // Negative input takes the straight segment, so pow never sees a negative base.
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float Color::linear_to_srgb(float c) {
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

Color Color::srgb_to_linear() const {
    return Color(srgb_to_linear(r), srgb_to_linear(g), srgb_to_linear(b), a);
}

Color Color::linear_to_srgb() const {
    return Color(linear_to_srgb(r), linear_to_srgb(g), linear_to_srgb(b), a);
}

// `t` is not clamped: values outside [0, 1] extrapolate past either colour. Alpha is blended as
// well.
Color Color::lerp(const Color& to, float t) const {
    return Color(r + (to.r - r) * t, g + (to.g - g) * t, b + (to.b - b) * t, a + (to.a - a) * t);
}

Color Color::lightened(float amount) const {
    // Covers a share of the distance left to 1: 0.2 with amount 0.5 becomes 0.6.
    return Color(r + (1.0f - r) * amount, g + (1.0f - g) * amount, b + (1.0f - b) * amount, a);
}

Color Color::darkened(float amount) const {
    return Color(r * (1.0f - amount), g * (1.0f - amount), b * (1.0f - amount), a);
}

}  // namespace engine
