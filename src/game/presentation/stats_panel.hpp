#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math/color.hpp"
#include "engine/ui/canvas_layer.hpp"
#include "src/game/match/match_stats.hpp"

namespace engine {
class Control;
class GridContainer;
class Label;
class ProgressBar;
class StyleBoxFlat;
class VBoxContainer;
}  // namespace engine

namespace tarku {

// The statistics card of a match end (and of King of the Court's halftime):
// the result, the best player, every player's row, and later the season
// pass box whose XP counts up on game time. A card too tall for the room
// between its top and the HUD's hint line (six a side, with the pass box)
// tightens its texts and gaps until it fits.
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
    // The card ends this far above the HUD's hint line.
    static constexpr float BOTTOM_GAP = 8.0f;
    // How far a card may tighten: its vertical gaps and margins first, down
    // to this share, then its texts.
    static constexpr float MIN_GAP_SCALE = 0.25f;
    static constexpr float GAP_STEP = 0.25f;
    static constexpr float MIN_TEXT_SCALE = 0.7f;
    static constexpr float TEXT_STEP = 0.05f;
    static constexpr int MIN_FONT_SIZE = 11;
    // The interface's design height, when the panel is in no tree.
    static constexpr float DESIGN_HEIGHT = 720.0f;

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

    void show_stats(const std::array<std::string, 2>& team_names,
                    const std::array<engine::Color, 2>& team_colors, const std::vector<std::string>& names,
                    const std::vector<int>& teams, const MatchStats& stats, const std::array<int, 2>& result,
                    int local_id, const std::string& heading = "");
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
    // How much the card is tightened: 1 and 1 at the sizes it is designed with.
    float text_scale() const { return _text_scale; }
    float gap_scale() const { return _gap_scale; }
    // The lowest the card's bottom edge may reach on the screen.
    float bottom_limit() const;

    void process(double delta) override;

private:
    // A text of the card that tightens with it, at its designed size.
    struct ScaledText {
        engine::Label* label;
        int size;
    };

    void _build_root();
    void _show_xp(int total);
    engine::Label* _text(engine::Control* parent, const std::string& name, const std::string& text,
                         int weight, int size, const engine::Color* color = nullptr, bool centred = false);
    // Tightens the card until it fits above the HUD's lines.
    void _fit();
    void _apply_scale(float texts, float gaps);

    engine::Control* _root = nullptr;
    engine::Control* _card = nullptr;
    engine::VBoxContainer* _body = nullptr;
    engine::GridContainer* _table = nullptr;
    engine::Control* _pass = nullptr;
    engine::VBoxContainer* _pass_column = nullptr;
    // The card's texts, then its pass box's.
    std::vector<ScaledText> _texts;
    size_t _card_text_count = 0;
    // The theme's card style, whose margins tighten with the gaps.
    std::shared_ptr<engine::StyleBoxFlat> _card_style;
    float _text_scale = 1.0f;
    float _gap_scale = 1.0f;
    engine::Label* _level_label = nullptr;
    engine::ProgressBar* _bar = nullptr;
    PassReport _report;
    int _shown_xp = 0;
    int _count_from = 0;
    double _count_t = -1.0;  // game time since the pass box showed; < 0 = not counting
};

}  // namespace tarku
