#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/signal.hpp"
#include "engine/math/color.hpp"
#include "engine/ui/vbox_container.hpp"

namespace engine {
class Button;
class Control;
class GridContainer;
class Label;
class LineEdit;
class PanelContainer;
class ScrollContainer;
}  // namespace engine

namespace tarku {

class Settings;
class Shop;

// The dressing room "Vestiário": the player dresses their own character
// category by category. Every accepted change is saved to `look` of
// Settings at once and announced through `changed`; options the account
// does not own are never worn from here, the lock note says where to get
// them. Needs Settings and Shop among the tree's services.
class LockerPanel : public engine::VBoxContainer {
public:
    using Json = nlohmann::ordered_json;

    static constexpr engine::Color TEAM_SWATCH_BLUE = engine::Color::from_rgb24(0x3373e6);
    static constexpr engine::Color TEAM_SWATCH_RED = engine::Color::from_rgb24(0xe8432e);
    static constexpr int SWATCH_SIZE = 26;
    static constexpr int CHIP_FONT = 16;
    static constexpr engine::Color CORAL = engine::Color::from_rgb24(0xf2683c);
    static constexpr engine::Color PASS_TAG = engine::Color::from_rgb24(0xc48cff);
    static constexpr engine::Color OWNED_TAG = engine::Color::from_rgb24(0x2fbf71);
    static constexpr engine::Color PILL_YELLOW = engine::Color::from_rgb24(0xf2bf1a);
    static constexpr float CONTENT_HEIGHT = 400.0f;
    static constexpr float UNOWNED_FADE = 0.6f;
    static constexpr float DISABLED_FADE = 0.35f;

    LockerPanel();
    ~LockerPanel() override;

    engine::Signal<> back;
    engine::Signal<const Json&> changed;
    engine::Signal<> cheer;
    engine::Signal<> open_shop;
    engine::Signal<> open_pass;

    // The menu calls it each time it shows the page.
    void focus();
    // "Voltar" and the platform's back request: closes an open category, else leaves.
    void _on_back();

    // --- actions, as the buttons run them --------------------------------------------
    void apply_change(std::string_view key, const Json& value);
    void randomize();
    void reset();
    void open_category(int tab);
    void close_category();
    void refresh();

    // --- read by the tests -------------------------------------------------------------
    const Json& working_look() const { return _look; }
    int open_tab() const { return _open_tab; }
    engine::Button* chip(std::string_view key, std::string_view id) const;
    engine::Button* swatch(std::string_view key, int value) const;
    engine::Button* tab_button(int tab) const;
    engine::LineEdit* number_box() const { return _number_box; }
    engine::Button* number_minus() const { return _minus; }
    engine::Button* number_plus() const { return _plus; }
    engine::Label* pill() const { return _pill_label; }
    engine::PanelContainer* pill_box() const { return _pill; }
    engine::PanelContainer* lock_note() const { return _note; }
    engine::Label* lock_text() const { return _note_text; }
    engine::Button* lock_button() const { return _note_button; }
    engine::Label* phrase_note() const { return _phrase_note; }
    bool note_leads_to_pass() const { return _note_to_pass; }
    // The tag text on a chip ("" when none) and its colour.
    static std::string tag_of(const engine::Button* chip);

    // The count of premium values a look wears.
    static int premium_count(const Json& look);
    // The pass level text of an option for the season at `now` (Unix seconds).
    static std::string pass_level_text(std::string_view key, std::string_view id, int64_t now);

    void ready() override;

private:
    struct FieldRefresh {
        std::function<void()> run;
    };

    void _build();
    void _build_category(int tab);
    void _add_field(engine::Control* into, std::string_view key, std::string_view title);
    void _add_chips(engine::Control* into, std::string_view key);
    void _add_swatches(engine::Control* into, std::string_view key, std::string_view palette);
    void _add_number(engine::Control* into);
    void _pick_chip(std::string_view key, std::string_view id);
    void _show_lock_note(std::string_view key, std::string_view id);
    void _commit();
    void _recount_pill();
    void _on_number_typed(const std::string& text);
    bool _owns(std::string_view key, const Json& value) const;
    Shop* _shop() const;
    Settings* _settings() const;

    Json _look = Json::object();
    std::vector<FieldRefresh> _refreshers;
    bool _note_to_pass = false;
    bool _connected = false;
    int _open_tab = -1;

    engine::PanelContainer* _pill = nullptr;
    engine::Label* _pill_label = nullptr;
    engine::GridContainer* _tabs = nullptr;
    std::vector<engine::Button*> _tab_buttons;
    engine::VBoxContainer* _category = nullptr;
    engine::Button* _category_back = nullptr;
    engine::Label* _category_title = nullptr;
    engine::ScrollContainer* _scroll = nullptr;
    std::vector<engine::VBoxContainer*> _tab_fields;
    engine::PanelContainer* _note = nullptr;
    engine::Label* _note_text = nullptr;
    engine::Button* _note_button = nullptr;
    engine::Label* _phrase_note = nullptr;
    engine::LineEdit* _number_box = nullptr;
    engine::Button* _minus = nullptr;
    engine::Button* _plus = nullptr;
};

}  // namespace tarku
