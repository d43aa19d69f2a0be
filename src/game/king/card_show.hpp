#pragma once

#include <array>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/signal.hpp"
#include "engine/ui/canvas_layer.hpp"
#include "src/game/king/card_view.hpp"

namespace engine {
class Button;
class ColorRect;
class Control;
class Label;
class PanelContainer;
struct InputEvent;
}  // namespace engine

namespace tarku {

// The card round's overlay: the two cards rise face down and flip, the bench
// vote box sits under them, a skip button waits in the corner, and at the end
// the cards fly off to the score and the overlay frees itself. It only
// presents; the round itself runs in the match controller. Real time
// throughout, so slow motion never drags it.
class CardShow : public engine::CanvasLayer {
public:
    static constexpr int LAYER = 4;
    static constexpr glm::vec2 CARD_SIZE{230.0f, 307.0f};
    static constexpr float GAP = 48.0f;
    static constexpr std::array<double, 2> FLIP_AT{0.6, 1.4};
    static constexpr double FLIP_TIME = 0.35;
    static constexpr engine::Color BACK_COLOR = engine::Color::from_rgb24(0x1d2a4d);
    static constexpr engine::Color INK = engine::Color::from_rgb24(0x1c1a24);
    static constexpr engine::Color CARD_PAPER = engine::Color::from_rgb24(0xfffaf0);
    static constexpr double DIM_ALPHA = 0.4;
    static constexpr double FLY_TIME = 0.55;

    CardShow();
    ~CardShow() override;

    void show_cards(const std::array<CardView, 2>& views);
    void set_text(int team, const std::string& desc, const std::string& player);
    void set_skippable(bool on);
    void show_vote(const std::string& team_name, const engine::Color& team_color,
                   const std::vector<std::string>& names, const std::vector<int>& ids, bool interactive,
                   int seconds);
    void update_vote(int seconds, const std::string& status);
    void close_vote();
    void fly_away();

    engine::Signal<int> voted;
    engine::Signal<> skip_pressed;

    // What the overlay shows, for the round's logic and for tests.
    bool has_card(int team) const;
    bool card_face_up(int team) const;
    std::string card_desc(int team) const;
    std::string card_player(int team) const;
    bool skip_visible() const;
    bool vote_open() const { return _vote_box != nullptr; }
    std::string vote_title() const;
    std::string vote_status() const;
    std::vector<engine::Button*> vote_buttons() const { return _vote_buttons; }
    bool flying() const { return _flying; }
    engine::Control* root() const { return _root; }

    // Keys go through here before the game sees them; true when consumed.
    bool take_key(const engine::InputEvent& event);

private:
    struct Card {
        engine::Control* pivot = nullptr;
        engine::Control* glow = nullptr;
        engine::Control* holder = nullptr;
        engine::PanelContainer* back = nullptr;
        engine::PanelContainer* front = nullptr;
        engine::Label* desc = nullptr;
        engine::Label* player = nullptr;
        engine::Control* badge = nullptr;
        bool legendary = false;
        bool face_up = false;
    };

    glm::vec2 _screen() const;
    glm::vec2 _rest(int team) const;
    void _build_card(int team, const CardView& view);
    engine::PanelContainer* _build_back(engine::Control* holder);
    engine::PanelContainer* _build_front(engine::Control* holder, const CardView& view, Card& card);
    void _rise(int team);
    void _flip(int team);
    void _flip_middle(int team);
    void _pulse_badge(int team);
    void _pick(size_t index);
    void _refresh_vote_title();

    engine::Control* _root = nullptr;
    engine::ColorRect* _dim = nullptr;
    engine::Button* _skip = nullptr;
    std::array<Card, 2> _cards{};
    engine::PanelContainer* _vote_box = nullptr;
    engine::Label* _vote_title = nullptr;
    engine::Label* _vote_status = nullptr;
    std::vector<engine::Button*> _vote_buttons;
    std::vector<int> _vote_ids;
    std::string _vote_team;
    bool _vote_interactive = false;
    int _vote_seconds = 0;
    bool _flying = false;
};

}  // namespace tarku
