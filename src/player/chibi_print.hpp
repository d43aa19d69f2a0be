#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/node.hpp"
#include "engine/math/color.hpp"
#include "engine/math/transform3d.hpp"
#include "engine/resource/font.hpp"
#include "engine/resource/font_files.hpp"
#include "engine/scene/label_3d.hpp"

namespace tarku {

// Text worn by a character: the back number, and words set glyph by glyph
// onto the curved torso or a cylinder so that every letter lies on the
// surface. Labels are fixed in their frames, drawn from the front only and
// depth-sorted against the body by an alpha-cut pre-pass.
class ChibiPrint {
public:
    // Maps a point of the virtual canvas (x right, y down, in canvas pixels)
    // to a frame on the surface: origin on it, x and y the surface tangents
    // in units per canvas pixel, z the unit normal.
    using Place = std::function<engine::Transform3D(const glm::vec2&)>;

    // The condensed display face.
    static constexpr std::string_view ANTON = engine::FontFiles::DISPLAY_FONT;
    // Every glyph is measured and made at this size, then scaled.
    static constexpr int FS = 64;
    // A line is squeezed when wider than this share of the canvas.
    static constexpr float FIT = 0.97f;
    static constexpr float LIFT = 0.006f;

    static constexpr int NUMBER_SIZE = 96;
    static constexpr int NUMBER_OUTLINE = 22;
    static constexpr float NUMBER_PIXEL = 0.0019f;
    static constexpr int NUMBER_WEIGHT = 700;

    struct Phrase {
        std::string_view id;
        std::array<std::string_view, 3> lines;
        int count;
    };
    static constexpr std::array<Phrase, 2> PHRASES{{
        {"perdoe", {"DEUS PERDOE", "ESSAS PESSOAS", "RUINS"}, 3},
        {"jesus", {"I BELONG", "TO JESUS", ""}, 2},
    }};

    static engine::Font anton();
    // The printed lines of a phrase pattern, top first; empty for any other id.
    static std::vector<std::string> phrase_lines(std::string_view pattern);

    // The back number, reading from behind; the caller skips number 0.
    static engine::Label3D* _number(engine::Node* parent, int number, const glm::vec3& pos);
    // One label per glyph that is not a space, in reading order. Lines are
    // centred on the canvas with a pitch of px * lh; a line wider than 97% of
    // the canvas is squeezed to fit, a shorter one keeps its width.
    static std::vector<engine::Label3D*> _print(engine::Node* parent, const std::vector<std::string>& lines,
                                                const engine::Font& font, float px, float lh, float w,
                                                float h, const engine::Color& color, const Place& place);

    // Front of the torso between heights y_bottom and y_top, angles phi0 to
    // phi0 + phi_len (0 the front centre, growing toward the character's left).
    static Place _torso_place(float bx, float y_bottom, float y_top, float phi0, float phi_len, float w,
                              float h);
    // Around a vertical cylinder; theta 0 faces +z, pi/2 faces +x.
    static Place _cylinder_place(const glm::vec3& center, float r, float theta0, float theta_len,
                                 float height, float w, float h);

private:
    static engine::Transform3D _frame(const glm::vec3& origin, const glm::vec3& x_axis,
                                      const glm::vec3& y_axis);
};

}  // namespace tarku
