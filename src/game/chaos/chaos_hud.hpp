#pragma once

#include <string>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/tween.hpp"
#include "engine/math/color.hpp"
#include "engine/ui/canvas_layer.hpp"

namespace engine {
class Control;
class ColorRect;
class DrawList;
class Label;
class PanelContainer;
class RichTextLabel;
}  // namespace engine

namespace tarku {

// What a Chaos match shows over the match HUD: the local player's ki panel,
// the list of running powers and the announcement of a fired power with its
// roulette and screen flash. Only presents; runs on real time, so slow
// motion and hit stop never drag it.
class ChaosHud : public engine::CanvasLayer {
public:
    static constexpr int LAYER = 2;
    static constexpr engine::Color KI_COLOR = engine::Color::from_rgb24(0xffd23f);
    static constexpr engine::Color KI_FULL_COLOR = engine::Color::from_rgb24(0xff6a00);
    static constexpr double ROULETTE_TIME = 0.55;
    static constexpr double ROULETTE_STEP = 0.05;
    static constexpr double ANNOUNCE_HOLD = 2.2;
    static constexpr int KI_MAX = 100;

    struct EffectLine {
        std::string name;
        std::string target;
        int seconds = 0;
        engine::Color color;
        engine::Color team_color;
    };

    ChaosHud();
    ~ChaosHud() override;

    // -1: no local player, the panel hides.
    void set_ki(int value);
    void ki_full();
    void nope();
    void set_effects(const std::vector<EffectLine>& lines);
    void announce(const std::string& caster, const engine::Color& team_color, int power);

    void process(double delta) override;

    // What shows, for tests.
    bool panel_visible() const;
    std::string value_text() const;
    std::string status_text() const;
    std::string effects_markup() const;
    bool announcing() const;
    std::string caster_text() const;
    std::string announced_name() const;
    engine::Color announced_color() const;
    float description_alpha() const;
    float flash_alpha() const;
    int shown_ki() const { return _shown; }
    engine::Control* panel() const;
    engine::Control* effects_list() const;

private:
    void _build_panel();
    void _build_announcement();
    void _draw_bar(engine::DrawList& list) const;
    std::string _power_key() const;
    void _show_roulette(int power);
    void _show_final(int power);

    engine::Control* _root = nullptr;
    engine::PanelContainer* _panel = nullptr;
    engine::Control* _bar = nullptr;
    engine::Label* _value = nullptr;
    engine::RichTextLabel* _status = nullptr;
    engine::RichTextLabel* _effects = nullptr;
    engine::Control* _announce = nullptr;
    engine::Label* _caster = nullptr;
    engine::Label* _name = nullptr;
    engine::Label* _desc = nullptr;
    engine::ColorRect* _flash = nullptr;
    // Weak: the tree frees a tween once it has run.
    engine::Ref<engine::Tween> _sequence;
    engine::Ref<engine::Tween> _pop;
    engine::Ref<engine::Tween> _shake;
    int _shown = 0;
    bool _status_set = false;
    float _panel_x = -1.0f;  // where the panel rests between shakes
    double _clock = 0.0;
};

}  // namespace tarku
