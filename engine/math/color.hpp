#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <glm/vec4.hpp>

namespace engine {

// An RGBA colour in floats. Colours are written in sRGB space, as artists and
// the game's tables give them; the renderer converts to linear itself.
class Color {
public:
    struct Hsv {
        float h = 0.0f;  // hue in [0, 1), one full turn of the colour wheel
        float s = 0.0f;
        float v = 0.0f;
    };

    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float red, float green, float blue, float alpha = 1.0f)
        : r(red), g(green), b(blue), a(alpha) {}

    // 0xRRGGBB, for colour constants written the way they are picked.
    static constexpr Color from_rgb24(uint32_t rrggbb, float alpha = 1.0f) {
        return Color(static_cast<float>((rrggbb >> 16) & 0xffu) / 255.0f,
                     static_cast<float>((rrggbb >> 8) & 0xffu) / 255.0f,
                     static_cast<float>(rrggbb & 0xffu) / 255.0f, alpha);
    }
    // "#rrggbb", "#rrggbbaa" or "#rgb", with or without the '#'; nothing when
    // the text is not one of those.
    static std::optional<Color> from_hex(std::string_view text);
    static Color from_hex_or(std::string_view text, Color fallback);
    // "#rrggbb", or "#rrggbbaa" with the alpha; channels are clamped to [0, 1].
    std::string to_hex(bool with_alpha = false) const;

    // Hue wraps around, so any real hue is accepted.
    static Color from_hsv(float h, float s, float v, float alpha = 1.0f);
    Hsv to_hsv() const;

    // The exact sRGB transfer curve, per channel; alpha is linear already.
    static float srgb_to_linear(float c);
    static float linear_to_srgb(float c);
    Color srgb_to_linear() const;
    Color linear_to_srgb() const;

    Color lerp(const Color& to, float t) const;
    // Moves each colour channel `amount` of the way toward white / black; alpha stays.
    Color lightened(float amount) const;
    Color darkened(float amount) const;
    constexpr Color with_alpha(float alpha) const { return Color(r, g, b, alpha); }

    glm::vec4 to_vec4() const { return glm::vec4(r, g, b, a); }
    static Color from_vec4(const glm::vec4& v) { return Color(v.x, v.y, v.z, v.w); }

    // Component-wise product, the way a modulate colour tints another.
    constexpr Color operator*(const Color& o) const { return Color(r * o.r, g * o.g, b * o.b, a * o.a); }
    constexpr bool operator==(const Color&) const = default;
};

}  // namespace engine
