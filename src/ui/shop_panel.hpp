#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/signal.hpp"
#include "engine/math/color.hpp"
#include "engine/ui/vbox_container.hpp"

namespace engine {
class Button;
class Control;
class GridContainer;
class HBoxContainer;
class Label;
class PanelContainer;
class StyleBoxFlat;
class TextureRect;
}  // namespace engine

namespace tarku {

class EarnPanel;
class Shop;

// "Loja da semana": this week's items as a featured card and a two-column
// grid, try-on on the menu's preview, buying with a confirming second press,
// equipping, the daily bonus and the balance, with the earn page inside.
// Every economy state comes from Shop; the page sends nothing itself.
class ShopPanel : public engine::VBoxContainer {
public:
    using Json = nlohmann::ordered_json;

    static constexpr double CONFIRM_TIME = 3.0;
    static constexpr float FEATURED_HEIGHT = 132.0f;
    static constexpr float CARD_HEIGHT = 112.0f;
    static constexpr double TOAST_TIME = 3.2;
    static constexpr double TOAST_FADE = 0.4;
    static constexpr engine::Color GREEN = engine::Color::from_rgb24(0x2fbf71);
    static constexpr float STATUS_HEIGHT = FEATURED_HEIGHT + 2.0f * CARD_HEIGHT + 22.0f;
    static constexpr double COUNT_TIME = 0.6;

    static constexpr std::string_view OPENING = "Abrindo a loja...";
    static constexpr std::string_view NO_CONNECTION = "Sem conexão com a loja. Confira a internet.";

    // One card of the shop list.
    struct Card {
        engine::PanelContainer* card = nullptr;
        engine::Button* button = nullptr;
        std::shared_ptr<engine::StyleBoxFlat> style;
        engine::Control* owned_tag = nullptr;
        Json item;
    };

    ShopPanel();
    ~ShopPanel() override;

    engine::Signal<> back;
    engine::Signal<const Json&> try_on;
    engine::Signal<> cheer;

    // The menu calls it each time it shows the page.
    void focus();

    // --- actions, as the controls run them -------------------------------------------------
    void press_card(const std::string& id);
    void press_buy(const std::string& id);
    void toggle_earn();
    void retry();
    void equip(const std::string& id);

    // "%dd %dh", "%dh %02dmin" or "%dmin %02ds".
    static std::string duration(int64_t seconds);
    // A shop list entry with every missing, mistyped or out-of-range field
    // taken from the catalogue's record of its id.
    static Json clean_item(const Json& entry);

    // --- read by the tests -------------------------------------------------------------------
    const std::map<std::string, Card>& cards() const { return _cards; }
    const std::string& trying() const { return _trying; }
    const std::string& confirm_id() const { return _confirm_id; }
    double confirm_left() const { return _confirm_left; }
    int64_t shown_coins() const { return _shown_coins; }
    double toast_left() const { return _toast_left; }
    engine::Label* status_label() const { return _status; }
    engine::Button* retry_button() const { return _retry; }
    engine::Label* rotation_label() const { return _rotation; }
    engine::Label* coins_label() const { return _coins_label; }
    engine::Label* toast_label() const { return _toast; }
    engine::Button* earn_button() const { return _earn_toggle; }
    engine::Button* bonus_button() const { return _bonus; }
    EarnPanel* earn_panel() const { return _earn; }
    engine::Control* featured_slot() const { return _featured; }
    engine::GridContainer* grid() const { return _grid; }

    void ready() override;
    void process(double delta) override;

private:
    void _build();
    void _connect();
    void _rebuild();
    void _refresh();
    void _update_timers();
    void _update_blocks();
    void _set_status(std::string text, bool can_retry);
    Card _make_card(const Json& item, bool featured, int index);
    void _style_button(Card& card);
    void _count_pill();
    void _show_toast(const std::string& text, const engine::Color& color);
    void _shake(engine::Control* card);
    void _pop(engine::Control* card);
    void _on_failed(const std::string& reason);
    void _on_account_changed();
    bool _worn(const Json& item) const;
    Shop* _shop() const;

    std::map<std::string, Card> _cards;
    std::string _trying;
    std::string _confirm_id;
    double _confirm_left = 0.0;
    int64_t _shown_coins = 0;
    double _toast_left = 0.0;
    double _clock = 0.0;
    bool _connected = false;
    bool _earn_shown = false;
    // A confirmed buy waiting for the account reply that carries its answer.
    std::string _buying;
    size_t _owned_before = 0;

    engine::Label* _coins_label = nullptr;
    engine::PanelContainer* _coin_pill = nullptr;
    engine::Label* _rotation = nullptr;
    engine::VBoxContainer* _status_box = nullptr;
    engine::Label* _status = nullptr;
    engine::Button* _retry = nullptr;
    engine::Control* _featured = nullptr;
    engine::GridContainer* _grid = nullptr;
    EarnPanel* _earn = nullptr;
    engine::Label* _toast = nullptr;
    engine::Button* _earn_toggle = nullptr;
    engine::Button* _bonus = nullptr;
};

}  // namespace tarku
