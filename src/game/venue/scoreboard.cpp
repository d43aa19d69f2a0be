/*
 * Builds the board once, in the constructor, from boxes, labels and a sphere, and keeps pointers
 * to the children that change later. After that show_score() rewrites names and points, moves the
 * serve dot and pops the points label of a team whose score rose. show_clock() takes over the two
 * set lines, and the flag it raises keeps later show_score() calls from writing over them.
 */
#include "src/game/venue/scoreboard.hpp"

#include <cstdio>

#include "engine/core/tween.hpp"
#include "engine/resource/font.hpp"
#include "engine/resource/font_utf8.hpp"
#include "engine/resource/material.hpp"
#include "engine/resource/primitive_meshes.hpp"
#include "engine/scene/label_3d.hpp"
#include "engine/scene/mesh_instance_3d.hpp"
#include "engine/ui/text_layout.hpp"

namespace tarku {

namespace {

constexpr glm::vec3 FRAME_SIZE{8.7f, 4.1f, 0.2f};
// The frame spans z -0.22 to -0.02 and the panel -0.15 to 0.15, so the panel's front stands clear
// of the frame, which shows as a border 0.15 wide. Text at TEXT_Z floats 0.02 ahead of the panel;
// anything set below 0.15 would vanish inside it.
constexpr float FRAME_Z = -0.12f;
constexpr float PANEL_DEPTH = 0.3f;
constexpr float NAME_Y = 1.3f;
constexpr float POINTS_Y = -0.2f;
constexpr float MIDDLE_Y = -0.1f;
constexpr float SETS_Y = -1.45f;
// With a radius of 0.16 the dot reaches from 0.04 to 0.36, so it is partly sunk into the panel's
// depth.
constexpr float SERVE_DOT_Z = 0.2f;
constexpr int NAME_SIZE = 44;
constexpr int POINTS_SIZE = 170;
constexpr int LINE_SIZE = 34;
constexpr int MIDDLE_SIZE = 60;

std::shared_ptr<engine::Material> lit(const engine::Color& color) {
    auto material = engine::Material::create(engine::Material::Kind::STANDARD);
    material->set_albedo(color);
    return material;
}

engine::MeshInstance3D* box(engine::Node* parent, const char* name, const glm::vec3& size, float z,
                            const engine::Color& color) {
    auto* mesh = parent->make_child<engine::MeshInstance3D>(name);
    mesh->set_mesh(engine::PrimitiveMeshes::make(engine::PrimitiveMeshes::box(size), lit(color)));
    mesh->set_position(glm::vec3(0.0f, 0.0f, z));
    mesh->set_cast_shadow(false);
    return mesh;
}

// Goes through whole code points, since an accented letter takes several bytes in UTF-8.
std::string upper(std::string_view text) {
    return engine::u32_to_utf8(engine::TextLayout::upper(engine::utf8_to_u32(text)));
}

// Two digits are a minimum, not a limit: 7 gives "07" and 100 stays "100".
std::string two_digits(int points) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", points);
    return text;
}

std::string sets_text(int a, int b) {
    char text[48];
    std::snprintf(text, sizeof text, "SETS  %d  -  %d", a, b);
    return text;
}

}  // namespace

Scoreboard::Scoreboard(std::string name) : engine::Node3D(std::move(name)) { _build(); }

void Scoreboard::_build() {
    box(this, "Frame", FRAME_SIZE, FRAME_Z, FRAME_COLOR);
    box(this, "Panel", glm::vec3(SIZE.x, SIZE.y, PANEL_DEPTH), 0.0f, PANEL_COLOR);
    _names[0] = _text("AZUL", {-COLUMN_X, NAME_Y}, NAME_SIZE, TEAM_COLORS[0]);
    _names[1] = _text("VERMELHO", {COLUMN_X, NAME_Y}, NAME_SIZE, TEAM_COLORS[1]);
    _points[0] = _text("0", {-COLUMN_X, POINTS_Y}, POINTS_SIZE, DIGIT_COLOR);
    _points[1] = _text("0", {COLUMN_X, POINTS_Y}, POINTS_SIZE, DIGIT_COLOR);
    _set_line = _text("SET 1", {0.0f, NAME_Y}, LINE_SIZE, LINE_COLOR);
    // No pointer is kept, because this mark never changes.
    _text("x", {0.0f, MIDDLE_Y}, MIDDLE_SIZE, MIDDLE_COLOR);
    _sets_line = _text("SETS  0  -  0", {0.0f, SETS_Y}, LINE_SIZE, LINE_COLOR);

    auto dot_material = engine::Material::create(engine::Material::Kind::UNSHADED);
    dot_material->set_albedo(DIGIT_COLOR);
    _serve_dot = make_child<engine::MeshInstance3D>("ServeDot");
    _serve_dot->set_mesh(
        engine::PrimitiveMeshes::make(engine::PrimitiveMeshes::sphere(SERVE_DOT_RADIUS, 16, 8), dot_material));
    _serve_dot->set_cast_shadow(false);
    _serve_dot->set_position(glm::vec3(-SERVE_DOT_X, POINTS_Y, SERVE_DOT_Z));
}

engine::Label3D* Scoreboard::_text(const std::string& text, const glm::vec2& at, int size,
                                   const engine::Color& color) {
    auto* label = make_child<engine::Label3D>();
    label->set_text(text);
    label->set_font(engine::Font::ui(TEXT_WEIGHT));
    label->set_font_size(size);
    label->set_outline_size(0);
    label->set_pixel_size(PIXEL_SIZE);
    label->set_modulate(color);
    label->set_double_sided(false);
    label->set_position(glm::vec3(at.x, at.y, TEXT_Z));
    return label;
}

void Scoreboard::show_score(const std::array<std::string_view, 2>& names, const std::array<int, 2>& score,
                            const std::array<int, 2>& sets, int serving_team) {
    for (size_t team = 0; team < 2; ++team) {
        _names[team]->set_text(upper(names[team]));
        _points[team]->set_text(two_digits(score[team]));
        // Compared before _shown is overwritten. The initial -1 keeps the first fill from popping,
        // and a fall back to 0 does not pop either; only a rise such as 4 to 5 does.
        if (_shown[team] >= 0 && score[team] > _shown[team]) _pop(_points[team]);
        _shown[team] = score[team];
    }
    if (!_clock_mode) {
        // The set being played is one past those finished: at 1 - 1 the line reads "SET 3".
        _set_line->set_text("SET " + std::to_string(sets[0] + sets[1] + 1));
        _sets_line->set_text(sets_text(sets[0], sets[1]));
    }
    // Any value other than 0 puts the dot on the right.
    const float side = serving_team == 0 ? -1.0f : 1.0f;
    _serve_dot->set_position(glm::vec3(side * SERVE_DOT_X, POINTS_Y, SERVE_DOT_Z));
}

void Scoreboard::show_clock(const std::string& period, const std::string& clock) {
    // Nothing lowers this again, so a board that has shown a clock needs a new Scoreboard to show
    // sets.
    _clock_mode = true;
    _set_line->set_text(upper(period));
    _sets_line->set_text(clock);
}

// On game time, so a slow motion after the point slows the pop too.
void Scoreboard::_pop(engine::Label3D* label) {
    // Set at once, so the label is already large before the tween takes its first step.
    label->set_scale(glm::vec3(POP_SCALE));
    engine::Tween* tween = label->create_tween();
    // Without a tween nothing would shrink the label again, so it returns to normal size here.
    if (!tween) {
        label->set_scale(glm::vec3(1.0f));
        return;
    }
    // BACK with OUT runs a little past its target, so the label dips just under normal size before
    // settling at 1.
    tween->tween_value<glm::vec3>([label](const glm::vec3& s) { label->set_scale(s); }, glm::vec3(POP_SCALE),
                                  glm::vec3(1.0f), POP_TIME)
        .trans(engine::Tween::Trans::BACK)
        .ease(engine::Tween::Ease::OUT);
}

}  // namespace tarku
