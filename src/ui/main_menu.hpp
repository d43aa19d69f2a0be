#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/node.hpp"
#include "engine/ui/hbox_container.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/vbox_container.hpp"
#include "src/ui/chaos_panel.hpp"
#include "src/ui/column_fit.hpp"
#include "src/ui/settings_panel.hpp"
#include "src/ui/ui_theme.hpp"

namespace engine {
class Button;
class CanvasLayer;
class Control;
class Label;
class LineEdit;
class TextureRect;
}  // namespace engine

namespace tarku {

class LockerPanel;
class LockerPreview;
class MenuBackground;
class MenuConnectingPage;
class MenuCpuPage;
class MenuCustomPage;
class MenuOnlinePage;
class MenuPasswordPage;
class PassPanel;
class RoomBrowser;
class ShopPanel;
class Updater;

// The screen the program opens on and returns to after every session: the
// demo rally behind a column with the banner, the update box, one card of
// eleven pages (one shown at a time) and the error box. Built anew each
// time; it keeps nothing between builds and reads everything back from the
// services. A dedicated room host builds nothing here.
class MainMenu : public engine::Node {
public:
    static constexpr std::array<std::string_view, 11> PAGE_KEYS{
        "home", "cpu", "online", "custom", "password", "connecting", "settings", "locker", "shop", "chaos", "pass"};
    // The banner is hidden on these to leave room for the content.
    static constexpr std::array<std::string_view, 7> TALL_PAGES{"cpu",    "online", "settings", "locker",
                                                                "shop",   "chaos",  "pass"};
    static constexpr float MENU_WIDTH = 440.0f;
    static constexpr float ONLINE_WIDTH = 760.0f;
    static constexpr float SHOP_WIDTH = 620.0f;
    // The rules and settings pages need their own least widths inside the card's margins.
    static constexpr float CHAOS_WIDTH = ChaosPanel::MIN_WIDTH + 2.0f * UiTheme::PANEL_MARGIN;
    static constexpr float SETTINGS_WIDTH = SettingsPanel::MIN_WIDTH + 2.0f * UiTheme::PANEL_MARGIN;
    static constexpr float COLUMN_LEFT = 72.0f;
    static constexpr float COLUMN_MARGIN_Y = 40.0f;
    static constexpr int COLUMN_SPACING = 18;
    static constexpr float ICON_SIZE = 104.0f;
    // Below this the banner gives way instead of shrinking further.
    static constexpr float BANNER_MIN_SCALE = 0.6f;
    static constexpr float FADE_WIDTH = 760.0f;
    static constexpr float FADE_ALPHA = 0.6f;
    static constexpr double PAGE_FADE_TIME = 0.18;
    static constexpr float LOCKER_PREVIEW_LEFT = 0.44f;
    static constexpr float SHOP_PREVIEW_LEFT = 0.55f;
    static constexpr float PREVIEW_TOP = 30.0f;
    static constexpr float PREVIEW_BOTTOM = 60.0f;
    static constexpr std::string_view TAGLINE = "arcade · até 6x6 com os amigos";
    static constexpr std::string_view KEYS_HINT =
        "<move> mover · mouse mirar · <p1_action> tocar · <p1_jump> pular · <p1_sprint> correr";
    static constexpr std::string_view PREVIEW_CAPTION = "arraste para girar";

    MainMenu();
    ~MainMenu() override;

    // Tests point the update check at a loopback address and may force the
    // update box on where the updater is not supported.
    std::string update_url;
    std::optional<bool> updater_supported;
    // Tests fix the demo rally.
    std::optional<uint64_t> background_seed;

    // --- read and driven by tests -------------------------------------------------------
    bool built() const { return _built; }
    const std::string& current_page() const { return _current; }
    void show_page(std::string_view key) { _show_page(key); }
    // The platform's back request.
    void back_request();
    engine::Control* page(std::string_view key) const;
    // The column's width on a page.
    static float column_width(std::string_view key);
    engine::Control* column() const { return _column; }
    // The banner's row in the column: the icon and the title.
    engine::Control* banner() const { return _banner; }
    engine::Label* tagline() const { return _tagline; }
    engine::Label* title() const { return _title; }
    engine::Control* icon() const { return _icon; }
    engine::PanelContainer* error_box() const { return _error_box; }
    engine::Label* error_label() const { return _error_label; }
    engine::Label* keys_hint() const { return _keys_hint; }
    engine::Label* version_label() const { return _version; }
    engine::PanelContainer* update_box() const { return _update_box; }
    engine::Label* update_text() const { return _update_text; }
    engine::Button* update_button() const { return _update_button; }
    engine::Button* shop_button() const { return _shop_button; }
    engine::Button* pass_button() const { return _pass_button; }
    engine::LineEdit* name_field() const { return _name_field; }
    LockerPreview* preview() const { return _preview; }
    RoomBrowser* room_browser() const { return _browser; }
    Updater* updater() const { return _updater; }
    MenuBackground* background() const { return _background; }
    SettingsPanel* settings_panel() const { return _settings; }
    MenuPasswordPage* password_page() const { return _password; }
    MenuConnectingPage* connecting_page() const { return _connecting; }
    MenuCpuPage* cpu_page() const { return _cpu; }
    MenuOnlinePage* online_page() const { return _online; }
    // The control the page's focus step picks (null when the page gives none).
    engine::Control* focus_target(std::string_view key) const;
    void show_error(const std::string& message);

    void ready() override;
    void process(double delta) override;

private:
    bool _is_tall(std::string_view key) const;
    void _build();
    void _build_frame(engine::Control* root);
    void _build_banner(engine::VBoxContainer* column);
    void _build_update_box(engine::VBoxContainer* column);
    void _build_pages(engine::VBoxContainer* pages);
    void _build_home(engine::VBoxContainer* pages);
    void _build_setup_pages(engine::VBoxContainer* pages);
    void _build_panels(engine::VBoxContainer* pages, engine::Control* root);
    void _add_page(std::string_view key, engine::Control* page);
    void _show_page(std::string_view key);
    void _place_preview(float left);
    void _place_banner_row();
    // Keeps the column within its margins: the banner and tagline give way
    // first, then the page's scroll areas.
    void _fit_column();
    float _column_overflow() const;
    void _give_focus(std::string_view key);
    void _start_update_check();
    void _on_left(const std::string& reason);
    void _on_join_failed(const std::string& reason);
    void _refresh_keys_hint();
    void _refresh_shop_button();
    void _refresh_pass_button();
    void _animate_banner();
    void _remember_name();
    void _start_cpu_match();
    void _join(const std::string& address, const std::string& password = "");
    void _host();
    void _ask_password(const std::string& address);

    bool _built = false;
    double _time = 0.0;
    double _page_fade = PAGE_FADE_TIME;
    std::string _current = "home";
    // The page a join was asked from: a join that cannot start shows why there.
    std::string _join_page = "online";
    std::map<std::string, engine::Control*, std::less<>> _pages;
    MenuBackground* _background = nullptr;
    engine::CanvasLayer* _layer = nullptr;
    engine::Control* _root = nullptr;
    engine::VBoxContainer* _column = nullptr;
    engine::Control* _banner = nullptr;
    engine::HBoxContainer* _banner_row = nullptr;
    engine::Control* _icon_holder = nullptr;
    engine::Control* _icon = nullptr;
    engine::Label* _title = nullptr;
    engine::Label* _tagline = nullptr;
    engine::PanelContainer* _update_box = nullptr;
    engine::Label* _update_text = nullptr;
    engine::Button* _update_button = nullptr;
    engine::PanelContainer* _card = nullptr;
    engine::PanelContainer* _error_box = nullptr;
    engine::Label* _error_label = nullptr;
    engine::Label* _keys_hint = nullptr;
    engine::Label* _version = nullptr;
    engine::Button* _shop_button = nullptr;
    engine::Button* _pass_button = nullptr;
    engine::LineEdit* _name_field = nullptr;
    MenuCpuPage* _cpu = nullptr;
    MenuOnlinePage* _online = nullptr;
    MenuCustomPage* _custom = nullptr;
    MenuPasswordPage* _password = nullptr;
    MenuConnectingPage* _connecting = nullptr;
    SettingsPanel* _settings = nullptr;
    LockerPanel* _locker = nullptr;
    ShopPanel* _shop = nullptr;
    ChaosPanel* _chaos = nullptr;
    PassPanel* _pass = nullptr;
    LockerPreview* _preview = nullptr;
    RoomBrowser* _browser = nullptr;
    Updater* _updater = nullptr;
    ColumnFit _fit;
};

}  // namespace tarku
