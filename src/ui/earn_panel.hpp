#pragma once

#include <cstdint>
#include <string>

#include "engine/core/signal.hpp"
#include "engine/ui/scroll_container.hpp"

namespace engine {
class Button;
class HBoxContainer;
class Label;
class LineEdit;
}  // namespace engine

namespace tarku {

class Shop;

// "Ganhar moedas", inside the shop page in place of the item cards: the
// rewarded video with its allowance, and the invite section (the player's
// code, the invite link to the clipboard, the friends count, redeeming a
// friend's code). It sends nothing itself: every action is a call of Shop.
class EarnPanel : public engine::ScrollContainer {
public:
    static constexpr std::string_view INVITE_MESSAGE = "Bora jogar Tarku comigo! Baixe por aqui e ganhe %d moedas: %s";

    EarnPanel();
    ~EarnPanel() override;

    // A short message for the shop page's green toast.
    engine::Signal<const std::string&> notice;

    // "%dh %02dmin" or "%dmin %02ds"; hours are not folded into days.
    static std::string duration(int64_t seconds);

    void update_video();
    void update_invite();
    void copy_link();
    void redeem();

    // --- read by the tests -------------------------------------------------------------
    engine::Label* video_title() const { return _video_title; }
    engine::Label* video_info() const { return _video_info; }
    engine::Button* video_button() const { return _video_button; }
    engine::Label* invite_info() const { return _invite_info; }
    engine::Label* code_label() const { return _code; }
    engine::Button* copy_button() const { return _copy; }
    engine::Label* friends_label() const { return _friends; }
    engine::HBoxContainer* redeem_row() const { return _redeem_row; }
    engine::LineEdit* redeem_field() const { return _field; }
    engine::Button* redeem_button() const { return _use; }

    void ready() override;
    void process(double delta) override;

private:
    void _build();
    Shop* _shop() const;

    double _clock = 0.0;
    bool _connected = false;
    engine::Label* _video_title = nullptr;
    engine::Label* _video_info = nullptr;
    engine::Button* _video_button = nullptr;
    engine::Label* _invite_info = nullptr;
    engine::Label* _code = nullptr;
    engine::Button* _copy = nullptr;
    engine::Label* _friends = nullptr;
    engine::HBoxContainer* _redeem_row = nullptr;
    engine::LineEdit* _field = nullptr;
    engine::Button* _use = nullptr;
};

}  // namespace tarku
