#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/object.hpp"
#include "engine/math/color.hpp"
#include "engine/ui/canvas_layer.hpp"

namespace engine {
class Control;
class HBoxContainer;
class Label;
class RichTextLabel;
class Tween;
}  // namespace engine

namespace tarku {

// The match's 2D overlay: the score pill with the King of the Court chips
// beside it, the info line, the centre message, the flash line, the popup
// word, flying points, the command hint, the key help, the version and the
// golden frame. It keeps no game state: the controller (and the modes) push
// every text and number in. Everything it animates runs on real time, so hit
// stop and slow motion never slow it.
//
// Set `online` and `mode_key` before adding it to the tree: the help line is
// built when it enters.
class Hud : public engine::CanvasLayer {
public:
    static constexpr int LAYER = 1;

    // One King of the Court card in play, as its chip shows it.
    struct Chip {
        std::string text;
        engine::Color color;
    };

    static constexpr std::string_view HELP =
        "<move> mover · Mouse mirar · <p1_action+> tocar (segure: mais força)"
        " · <p1_jump> pular (segure: mais alto; na rede: bloqueio) · <p1_sprint> correr"
        "\n<p1_dive+> peixinho · <serve_type> tipo de saque · <toggle_camera> câmera";
    static constexpr std::string_view HELP_OFFLINE = " · <cycle_mode> modo (2x2 a 6x6) · 1/2/3 dificuldade";
    static constexpr std::string_view HELP_OFFLINE_FIXED = " · 1/2/3 dificuldade";
    static constexpr std::string_view HELP_CLOSING = " · Esc menu";

    static constexpr engine::Color DEFAULT_TEAM_0{0.2f, 0.45f, 0.9f};
    static constexpr engine::Color DEFAULT_TEAM_1{0.95f, 0.4f, 0.24f};
    static constexpr engine::Color GOLD = engine::Color::from_rgb24(0xffc02e);
    static constexpr engine::Color HINT_KEY = engine::Color::from_rgb24(0xffd23f);

    // Where the lines that span the whole width end: the centre message's
    // bottom edge below the top of the screen, and the hint line's top edge
    // above the bottom (the help line and the version lie under it). Other
    // layers keep their own panels outside these bands.
    static constexpr float MESSAGE_BOTTOM = 182.0f;
    static constexpr float HINT_TOP_ABOVE_BOTTOM = 94.0f;

    static constexpr float FLASH_TIME = 0.9f;
    static constexpr float FLASH_FADE = 0.3f;
    static constexpr float GOLD_WIDTH = 12.0f;
    static constexpr float GOLD_LOW = 0.55f;
    static constexpr float GOLD_HALF_PERIOD = 0.6f;

    explicit Hud(std::string name = "Hud");
    ~Hud() override;

    // --- set before entering ------------------------------------------------------
    bool online = false;
    // False in King of the Court: the sides' size is fixed there.
    bool mode_key = true;

    // --- pushed by the controller and the modes ----------------------------------------
    std::string extra_info;
    std::string period_text;
    std::array<engine::Color, 2> team_colors{DEFAULT_TEAM_0, DEFAULT_TEAM_1};

    void update_score(const std::array<std::string, 2>& names, const std::array<int, 2>& score,
                      const std::array<int, 2>& sets, int touching_team, int touches, int serving_team = -1);
    void set_clock(const std::string& text);
    void set_chips(int team, const std::vector<Chip>& chips);
    void set_gold_border(bool on);
    // `from` in screen pixels.
    void fly_points(const std::string& text, glm::vec2 from, int team);
    void show_message(const std::string& text);
    void set_hint(const std::string& text);
    void flash(const std::string& text, bool show = true);
    void popup(const std::string& text, bool big = true);

    // --- read back ------------------------------------------------------------------------
    std::string message_text() const;
    std::string middle_text() const;
    std::string info_text() const;
    // The team's chip texts joined by " | ".
    std::string chips_text(int team) const;
    // While the popup is on screen, else "".
    std::string popup_text() const;
    const std::string& hint_text() const { return _hint; }
    bool gold_border_on() const { return _gold.valid(); }
    std::string flash_text() const;
    float flash_time_left() const { return _flash_left; }
    std::string help_text() const;
    bool help_visible() const;

    // The pieces, for tests and the picture.
    engine::Label* points_label(int team) const { return _points[team]; }
    engine::Label* name_label(int team) const { return _names[team]; }
    engine::Label* popup_label() const { return _popup; }
    engine::Label* flash_label() const { return _flash; }
    engine::RichTextLabel* hint_label() const { return _hint_label; }
    engine::Control* chip_row(int team) const;
    int flying_count() const;

    // The hint's braces turned into colour spans, the rest escaped.
    static std::string hint_markup(std::string_view text);
    // The help line's text for these settings of the match.
    static std::string help_source(bool online, bool mode_key);
    // What two chip lists are compared by.
    static std::string chips_key(const std::vector<Chip>& chips);

    void enter_tree() override;
    void process(double delta) override;

private:
    void _build();
    void _build_top_bar(engine::Control* root);
    engine::Control* _build_pill();
    void _refresh_help();
    void _bump(int team);
    void _place_popup();
    engine::Label* _plain_label(engine::Control* parent, const std::string& name, int size,
                                float anchor, float top, float bottom);
    glm::vec2 _screen() const;
    void _show_flash_now();

    engine::Control* _root = nullptr;
    engine::Control* _top_bar = nullptr;
    std::array<engine::HBoxContainer*, 2> _chip_rows{nullptr, nullptr};
    std::array<engine::Control*, 2> _dots{nullptr, nullptr};
    std::array<engine::Label*, 2> _names{nullptr, nullptr};
    std::array<engine::Label*, 2> _points{nullptr, nullptr};
    engine::Label* _middle = nullptr;
    engine::Label* _popup = nullptr;
    engine::Label* _info = nullptr;
    engine::Label* _flash = nullptr;
    engine::Label* _message = nullptr;
    engine::Label* _help = nullptr;
    engine::RichTextLabel* _hint_label = nullptr;
    engine::Label* _version = nullptr;
    engine::Control* _fly_layer = nullptr;
    engine::Ref<engine::Control> _gold;

    std::array<int, 2> _shown_score{-1, -1};
    std::array<std::string, 2> _chips_key;
    std::array<engine::Ref<engine::Tween>, 2> _bump_tweens;
    float _flash_left = 0.0f;
    engine::Ref<engine::Tween> _popup_tween;
    bool _popup_running = false;
    std::string _hint;
    bool _built = false;
};

}  // namespace tarku
