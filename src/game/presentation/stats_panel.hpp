#pragma once

#include <array>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math/color.hpp"
#include "engine/ui/canvas_layer.hpp"
#include "src/game/match/match_stats.hpp"

namespace engine {
class Control;
class Label;
class ProgressBar;
class VBoxContainer;
}  // namespace engine

namespace tarku {

// The statistics card of a match end (and of King of the Court's halftime):
// the result, the best player, every player's row, and later the season
// pass box whose XP counts up on game time.
class StatsPanel : public engine::CanvasLayer {
public:
    static constexpr int LAYER = 5;
    static constexpr engine::Color PASS_COLOR = engine::Color::from_rgb24(0xf2a20c);
    static constexpr engine::Color MISSION_COLOR = engine::Color::from_rgb24(0x2fbf71);
    static constexpr float CARD_TOP = 184.0f;
    static constexpr double COUNT_DELAY = 0.3;
    static constexpr double COUNT_TIME = 1.4;
    static constexpr int DEFAULT_XP_PER_LEVEL = 800;
    static constexpr int DEFAULT_LEVELS = 40;
    static constexpr double XP_LIMIT = 1e9;

    // The pass report's values, each checked and defaulted.
    struct PassReport {
        int gained = 0;
        int per_level = DEFAULT_XP_PER_LEVEL;
        int levels = DEFAULT_LEVELS;
        int total = 0;
        struct Mission {
            std::string text;
            int xp = 0;
        };
        std::vector<Mission> missions;
    };
    // Level and bar of a shown XP total.
    struct PassLevel {
        int level = 0;
        int bar = 0;  // of per_level
    };

    explicit StatsPanel(std::string name = "StatsPanel");

    void show_stats(const std::array<std::string, 2>& team_names, const std::array<engine::Color, 2>& team_colors,
                    const std::vector<std::string>& names, const std::vector<int>& teams, const MatchStats& stats,
                    const std::array<int, 2>& result, int local_id, const std::string& heading = "");
    void show_pass(const nlohmann::ordered_json& report);

    static PassReport read_pass_report(const nlohmann::ordered_json& report);
    static PassLevel level_of(int total, int per_level, int levels);
    // "★ Destaque: Ana (1 ponto)"
    static std::string best_line(const std::string& name, int points);
    static std::string title_line(const std::string& winner, int winner_result, int other_result);

    // Read back by tests.
    engine::Control* card() const { return _card; }
    engine::Control* pass_box() const { return _pass; }
    int shown_xp() const { return _shown_xp; }
    std::string level_text() const;
    // The bar's value (of the XP per level); -1 without a pass box.
    double bar_value() const;

    void process(double delta) override;

private:
    void _build_root();
    void _show_xp(int total);

    engine::Control* _root = nullptr;
    engine::Control* _card = nullptr;
    engine::VBoxContainer* _body = nullptr;
    engine::Control* _pass = nullptr;
    engine::Label* _level_label = nullptr;
    engine::ProgressBar* _bar = nullptr;
    PassReport _report;
    int _shown_xp = 0;
    int _count_from = 0;
    double _count_t = -1.0;  // game time since the pass box showed; < 0 = not counting
};

}  // namespace tarku
