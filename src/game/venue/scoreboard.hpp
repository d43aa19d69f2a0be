#pragma once

#include <array>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

#include "engine/math/color.hpp"
#include "engine/scene/node_3d.hpp"

namespace engine {
class Label3D;
class MeshInstance3D;
}  // namespace engine

namespace tarku {

// A 3D arena board: both teams' names and two-digit points, the set number
// and the sets won (or, in King of the Court, the period and the clock) and
// a dot beside the serving team's points. +z is the readable front.
class Scoreboard : public engine::Node3D {
public:
    static constexpr glm::vec2 SIZE{8.4f, 3.8f};
    static constexpr engine::Color PANEL_COLOR{0.05f, 0.06f, 0.09f};
    static constexpr engine::Color FRAME_COLOR{0.85f, 0.87f, 0.92f};
    static constexpr engine::Color DIGIT_COLOR{1.0f, 0.86f, 0.3f};
    static constexpr std::array<engine::Color, 2> TEAM_COLORS{engine::Color(0.45f, 0.68f, 1.0f),
                                                              engine::Color(1.0f, 0.45f, 0.42f)};
    static constexpr engine::Color LINE_COLOR{0.8f, 0.82f, 0.9f};
    static constexpr engine::Color MIDDLE_COLOR{0.55f, 0.58f, 0.68f};
    static constexpr float COLUMN_X = 2.45f;
    static constexpr float TEXT_Z = 0.17f;
    static constexpr float PIXEL_SIZE = 0.01f;
    static constexpr int TEXT_WEIGHT = 700;
    static constexpr float POP_SCALE = 1.25f;
    static constexpr double POP_TIME = 0.35;
    static constexpr float SERVE_DOT_X = 4.2f;
    static constexpr float SERVE_DOT_RADIUS = 0.16f;

    explicit Scoreboard(std::string name = "Scoreboard");

    void show_score(const std::array<std::string_view, 2>& names, const std::array<int, 2>& score,
                    const std::array<int, 2>& sets, int serving_team);
    // King of the Court: the set lines become the period and the clock for good.
    void show_clock(const std::string& period, const std::string& clock);

    // Read back by tests.
    engine::Label3D* name_label(int team) const { return _names[size_t(team & 1)]; }
    engine::Label3D* points_label(int team) const { return _points[size_t(team & 1)]; }
    engine::Label3D* set_label() const { return _set_line; }
    engine::Label3D* sets_label() const { return _sets_line; }
    engine::MeshInstance3D* serve_dot() const { return _serve_dot; }
    bool clock_mode() const { return _clock_mode; }

private:
    void _build();
    engine::Label3D* _text(const std::string& text, const glm::vec2& at, int size, const engine::Color& color);
    void _pop(engine::Label3D* label);

    std::array<engine::Label3D*, 2> _names{nullptr, nullptr};
    std::array<engine::Label3D*, 2> _points{nullptr, nullptr};
    engine::Label3D* _set_line = nullptr;
    engine::Label3D* _sets_line = nullptr;
    engine::MeshInstance3D* _serve_dot = nullptr;
    std::array<int, 2> _shown{-1, -1};
    bool _clock_mode = false;
};

}  // namespace tarku
