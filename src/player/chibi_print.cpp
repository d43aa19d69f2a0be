/*
 * Turns text into Label3D nodes on a character, either as one flat back number or as separate
 * glyphs laid on a curved surface. _print does the layout on a flat virtual canvas and knows
 * nothing of the body. It calls a Place function for the centre of each glyph, and the frame that
 * comes back sets the label's position, tilt and scale. _torso_place and _cylinder_place build
 * such functions, and both finish through _frame.
 */
#include "src/player/chibi_print.hpp"

#include <algorithm>
#include <cmath>

#include "engine/resource/font_utf8.hpp"
#include "src/game/match/feel.hpp"
#include "src/player/chibi_torso.hpp"

namespace tarku {

engine::Font ChibiPrint::anton() {
    return engine::Font(engine::FontFiles::font_path(ANTON));
}

std::vector<std::string> ChibiPrint::phrase_lines(std::string_view pattern) {
    for (const Phrase& phrase : PHRASES) {
        if (phrase.id != pattern) continue;
        std::vector<std::string> lines;
        // Stops at count, so the empty third entry of a two-line phrase is not returned.
        for (int i = 0; i < phrase.count; ++i) lines.emplace_back(phrase.lines[size_t(i)]);
        return lines;
    }
    return {};
}

engine::Label3D* ChibiPrint::_number(engine::Node* parent, int number, const glm::vec3& pos) {
    auto* label = parent->make_child<engine::Label3D>();
    label->set_text(std::to_string(number));
    label->set_font(engine::Font::ui(NUMBER_WEIGHT));
    label->set_font_size(NUMBER_SIZE);
    label->set_outline_size(NUMBER_OUTLINE);
    label->set_outline_modulate(Feel::INK);
    label->set_modulate(engine::Color(1.0f, 1.0f, 1.0f, 1.0f));
    label->set_pixel_size(NUMBER_PIXEL);
    label->set_billboard(false);
    label->set_double_sided(false);
    label->set_alpha_cut(engine::Label3D::AlphaCut::OPAQUE_PREPASS);
    // Printed on the back, so it reads from behind.
    label->set_rotation(glm::vec3(0.0f, 3.14159265358979323846f, 0.0f));
    label->set_position(pos);
    return label;
}

std::vector<engine::Label3D*> ChibiPrint::_print(engine::Node* parent, const std::vector<std::string>& lines,
                                                 const engine::Font& font, float px, float lh, float w,
                                                 float h, const engine::Color& color, const Place& place) {
    std::vector<engine::Label3D*> labels;
    // Canvas pixels per font pixel: px 32 gives 32 / 64 = 0.5. The frame's axes then turn canvas
    // pixels into scene units.
    float k = px / float(FS);
    float pitch = px * lh;
    // Height of the first row: three lines with h 100 and pitch 20 give 50 - 20 = 30, so the rows
    // sit at 30, 50 and 70. The size test stops the unsigned size() - 1 from wrapping when there
    // are no lines.
    float y0 = h / 2.0f - float(lines.size() > 0 ? lines.size() - 1 : 0) * pitch / 2.0f;
    for (size_t li = 0; li < lines.size(); ++li) {
        // Code points, never bytes: "LIMÃO" is five glyphs.
        std::u32string line = engine::utf8_to_u32(lines[li]);
        float full = font.shape(std::u32string_view(line), FS).width * k;
        float squeeze = full > 0.0f ? std::min(1.0f, FIT * w / full) : 1.0f;
        float x0 = w / 2.0f - full * squeeze / 2.0f;
        float y = y0 + float(li) * pitch;
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == U' ') continue;
            // Prefix widths, so kerning and the skipped spaces count.
            float before = font.shape(std::u32string_view(line).substr(0, i), FS).width * k * squeeze;
            float cw = font.shape(std::u32string_view(line).substr(i, 1), FS).width * k * squeeze;
            engine::Transform3D frame = place(glm::vec2(x0 + before + cw / 2.0f, y));
            // Narrows the glyph itself to match the squeezed advances; height and depth stay as
            // they were.
            frame.basis[0] *= squeeze;

            auto* label = parent->make_child<engine::Label3D>();
            label->set_text(engine::u32_to_utf8(line.substr(i, 1)));
            label->set_font(font);
            label->set_font_size(FS);
            label->set_outline_size(0);
            label->set_pixel_size(k);
            label->set_modulate(color);
            label->set_billboard(false);
            label->set_double_sided(false);
            label->set_alpha_cut(engine::Label3D::AlphaCut::OPAQUE_PREPASS);
            label->set_position(frame.origin);
            label->set_basis(frame.basis);
            labels.push_back(label);
        }
    }
    return labels;
}

engine::Transform3D ChibiPrint::_frame(const glm::vec3& origin, const glm::vec3& x_axis,
                                       const glm::vec3& y_axis) {
    // The operand order makes z point out of the body; swapping the axes would turn the glyph
    // inward. x and y keep their lengths because those carry the scale, and only z is normalised.
    glm::vec3 z = glm::cross(x_axis, y_axis);
    float len = glm::length(z);
    z = len > 0.0f ? z / len : glm::vec3(0.0f, 0.0f, 1.0f);
    return engine::Transform3D(glm::mat3(x_axis, y_axis, z), origin);
}

ChibiPrint::Place ChibiPrint::_torso_place(float bx, float y_bottom, float y_top, float phi0, float phi_len,
                                           float w, float h) {
    // Captures by value, since the returned function outlives this call's parameters. Both w and h
    // must be non-zero.
    return [=](const glm::vec2& canvas) {
        float phi = phi0 + canvas.x / w * phi_len;
        float y = y_top - canvas.y / h * (y_top - y_bottom);
        float r = ChibiTorso::torso_radius(y) + LIFT;
        // The glyphs lean with the chest's curve.
        float dr = (ChibiTorso::torso_radius(y + 0.001f) - ChibiTorso::torso_radius(y - 0.001f)) / 0.002f;
        float s = std::sin(phi);
        float c = std::cos(phi);
        float depth = ChibiTorso::DEPTH_SCALE;
        glm::vec3 origin(s * r * bx, y, c * r * depth);
        // Derivative of origin by angle, times radians per canvas pixel. With radius 0.2, bx 1,
        // phi_len 1 and w 200, a pixel at the front is 0.001 units wide.
        glm::vec3 x_axis = glm::vec3(c * r * bx, 0.0f, -s * r * depth) * (phi_len / w);
        glm::vec3 y_axis = glm::vec3(s * dr * bx, 1.0f, c * dr * depth) * ((y_top - y_bottom) / h);
        return _frame(origin, x_axis, y_axis);
    };
}

ChibiPrint::Place ChibiPrint::_cylinder_place(const glm::vec3& center, float r, float theta0, float theta_len,
                                              float height, float w, float h) {
    return [=](const glm::vec2& canvas) {
        float th = theta0 + canvas.x / w * theta_len;
        // center is the middle of the cylinder, so canvas y 0 lands height / 2 above it and canvas
        // y h the same distance below.
        glm::vec3 origin =
            center + glm::vec3(r * std::sin(th), height / 2.0f - canvas.y / h * height, r * std::cos(th));
        glm::vec3 x_axis = glm::vec3(r * std::cos(th), 0.0f, -r * std::sin(th)) * (theta_len / w);
        glm::vec3 y_axis(0.0f, height / h, 0.0f);
        return _frame(origin, x_axis, y_axis);
    };
}

}  // namespace tarku
