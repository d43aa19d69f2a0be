#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/signal.hpp"
#include "engine/math/color.hpp"
#include "engine/ui/vbox_container.hpp"

namespace engine {
class Button;
class Control;
class HBoxContainer;
class Label;
class PanelContainer;
class ProgressBar;
class ScrollContainer;
}  // namespace engine

namespace tarku {

class Passe;
class Shop;

// "Passe de Batalha": the season pass state cached by Passe shown as the
// level and XP, the grid of both reward tracks, the premium unlock and the
// missions. Rewards are claimed, the premium track bought and item rewards
// tried on from here; every rule and number is the server's.
class PassPanel : public engine::VBoxContainer {
public:
    using Json = nlohmann::ordered_json;

    static constexpr float CELL_W = 100.0f;
    static constexpr float CELL_H = 72.0f;
    static constexpr double CONFIRM_TIME = 3.0;
    static constexpr double TOAST_TIME = 3.2;
    static constexpr double TOAST_FADE = 0.4;
    static constexpr engine::Color GREEN = engine::Color::from_rgb24(0x2fbf71);
    static constexpr engine::Color PREMIUM_COLOR = engine::Color::from_rgb24(0xf2a20c);
    static constexpr engine::Color FREE_COLOR = engine::Color::from_rgb24(0x3d7ad6);
    static constexpr float STATUS_HEIGHT = 420.0f;
    static constexpr float STRIP_HEIGHT = 190.0f;
    static constexpr float COLUMN_GAP = 6.0f;
    static constexpr float HEADER_H = 20.0f;
    // Counts from the record are held to this range before they become integers.
    static constexpr int64_t COUNT_MAX = 1000000000;

    static constexpr std::string_view OPENING = "Abrindo o passe...";

    PassPanel();
    ~PassPanel() override;

    engine::Signal<> back;
    engine::Signal<const Json&> try_on;
    engine::Signal<> cheer;

    // The menu calls it each time it shows the page.
    void focus();

    // --- the page's steps ------------------------------------------------------------------
    void _set_status(const std::string& text, bool can_retry = false);
    void _refresh();
    void _build_track();
    void _update_premium();
    void _on_premium();
    void _on_cell(const std::string& track, int64_t level);
    void _try(const Json& item);
    void _on_claimed(const Json& given);
    void _refresh_missions();
    void _update_timers();
    void _show_toast(const std::string& text, const engine::Color& color);
    void _scroll_to_level(int64_t level);
    void _choose_tab(bool weekly);
    static std::string _duration(int64_t seconds);

    // --- read by the tests -------------------------------------------------------------------
    bool weekly() const { return _weekly; }
    double confirm_left() const { return _confirm_left; }
    double toast_left() const { return _toast_left; }
    const std::string& trying() const { return _trying; }
    int64_t scrolled_to() const { return _scrolled_to; }
    engine::Label* status_label() const { return _status; }
    bool waiting_premium() const { return _waiting_premium; }
    // The number of level columns on the strip.
    int column_count() const;
    // A named control of the page ("Season", "Track/Level_3", ...), or null.
    engine::Control* control(std::string_view path) const;

    // A whole count of the record, held to 0..10^9 (and to `at_least` from below).
    static int64_t count_of(const Json& record, std::string_view key, int64_t at_least = 0);
    // The levels of the season: "niveis" held to 1..LEVELS of PassCatalog.
    int64_t levels() const;

    void ready() override;
    void process(double delta) override;

private:
    void _build();
    void _connect();
    engine::Control* _make_cell(const std::string& track, int64_t level, const Json* reward);
    engine::Control* _make_mission(const Json& mission);
    void _fill_header();
    void _apply_scroll();
    static void _discard_children(engine::Control* box);
    static void _pulse(engine::Control* cell);
    const Json& _state() const;
    Passe* _passe() const;
    Shop* _shop() const;

    bool _weekly = false;
    double _confirm_left = 0.0;
    double _toast_left = 0.0;
    double _clock = 0.0;
    std::string _trying;
    int64_t _scrolled_to = -1;
    bool _waiting_premium = false;
    bool _connected = false;
    // Frames left before the strip scrolls to `_scroll_level` (new columns need their places first).
    int _scroll_wait = 0;
    int64_t _scroll_level = 1;

    engine::Label* _title = nullptr;
    engine::Label* _season = nullptr;
    engine::Label* _ends = nullptr;
    engine::Label* _coins = nullptr;
    engine::VBoxContainer* _status_box = nullptr;
    engine::Label* _status = nullptr;
    engine::Button* _retry = nullptr;
    engine::VBoxContainer* _body = nullptr;
    engine::Label* _level = nullptr;
    engine::Label* _xp = nullptr;
    engine::ProgressBar* _xp_bar = nullptr;
    engine::ScrollContainer* _strip = nullptr;
    engine::HBoxContainer* _track = nullptr;
    engine::Label* _premium_text = nullptr;
    engine::Button* _buy_premium = nullptr;
    engine::Control* _mission_tabs = nullptr;
    engine::Label* _mission_timer = nullptr;
    engine::VBoxContainer* _missions = nullptr;
    engine::Label* _toast = nullptr;
    engine::Button* _claim_all = nullptr;
};

}  // namespace tarku
