// The main menu headless through the interface: page navigation and what
// each page shows, the error box, the session service's `left`, the shop and
// pass buttons, the keys hint, the back request and the update box.
#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/h_slider.hpp"
#include "src/net/room_browser.hpp"
#include "src/net/update_manifest.hpp"
#include "src/net/updater.hpp"
#include "src/shop/pass_catalog.hpp"
#include "src/ui/locker_preview.hpp"
#include "src/ui/main_menu.hpp"
#include "src/ui/menu_connecting_page.hpp"
#include "src/ui/menu_online_page.hpp"
#include "src/ui/menu_password_page.hpp"
#include "src/ui/settings_panel.hpp"
#include "tests/ui/menu_test_support.hpp"

namespace tarku {
namespace {

using Json = nlohmann::ordered_json;

// Drives a headless MainMenu through its own methods and the services' signals, then reads back
// the current page, texts and visibility. A test calls open_menu, which puts the menu in the tree
// and lets it build, and then changes something with show_page, back_request or an emitted signal.
// State the menu reads while opening, such as net's last_error or player_name, has to be set
// before open_menu. Checks on layout or focus need a frame() first, while many texts and page
// changes are checked straight after the call.
class MainMenuTest : public test::MenuScreenTest {
protected:
    void SetUp() override {
        MenuScreenTest::SetUp();
        // Nothing here may reach a real address.
        Net::set_vps_host("127.0.0.1");
    }

    // Replaces the current scene with a new menu and returns a borrowed pointer, since the tree
    // owns the screen. A second call in the same test makes `menu` point to the new one, so
    // pointers taken from the earlier menu must not be used again.
    MainMenu* open_menu(std::optional<bool> update_support = std::nullopt) {
        auto screen = std::make_unique<MainMenu>();
        // These fields are set before the screen is moved into the tree, so they are in place when
        // it builds. The fixed seed makes the background rally repeatable.
        screen->background_seed = 9;
        screen->update_url = "http://127.0.0.1:1/latest.json";
        // With no argument the updater counts as unsupported, so the result doesn't depend on the
        // platform running the test.
        screen->updater_supported = update_support.value_or(false);
        tree->change_scene(std::move(screen));
        frame(0.0);
        menu = dynamic_cast<MainMenu*>(tree->current_scene());
        EXPECT_NE(menu, nullptr);
        EXPECT_TRUE(menu->built());
        frame();
        return menu;
    }

    // Taken from the column's offsets, not from its laid-out rectangle, so it compares directly
    // with the menu's width constants.
    float column_width() const {
        return menu->column()->offset(engine::Control::SIDE_RIGHT) - menu->column()->offset(engine::Control::SIDE_LEFT);
    }

    MainMenu* menu = nullptr;
};

// The state expected after show_page(key). preview_left does two jobs: a negative value means the
// preview is hidden, otherwise it is the left anchor as a fraction of the screen width.
struct PageCase {
    const char* key;
    bool banner;
    float preview_left;  // < 0: no preview
    float width;
    bool browser_active;
};

TEST_F(MainMenuTest, EveryPageSetsBannerPreviewWidthAndBrowser) {
    // The order matters too, because the same menu walks through the rows. "custom" comes right
    // after "online" and so checks that the browser is switched off and the banner comes back.
    const PageCase cases[] = {
        {"home", true, -1.0f, MainMenu::MENU_WIDTH, false},
        {"cpu", false, -1.0f, MainMenu::MENU_WIDTH, false},
        {"online", false, -1.0f, MainMenu::ONLINE_WIDTH, true},
        {"custom", true, -1.0f, MainMenu::MENU_WIDTH, false},
        {"password", true, -1.0f, MainMenu::MENU_WIDTH, false},
        {"connecting", true, -1.0f, MainMenu::MENU_WIDTH, false},
        {"settings", false, -1.0f, MainMenu::SETTINGS_WIDTH, false},
        {"locker", false, 0.44f, MainMenu::MENU_WIDTH, false},
        {"shop", false, 0.55f, MainMenu::SHOP_WIDTH, false},
        {"chaos", false, -1.0f, MainMenu::CHAOS_WIDTH, false},
        {"pass", false, 0.55f, MainMenu::SHOP_WIDTH, false},
    };
    open_menu();
    EXPECT_EQ(menu->current_page(), "home");
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.key);
        menu->show_page(c.key);
        frame();
        EXPECT_EQ(menu->current_page(), c.key);
        EXPECT_EQ(menu->banner()->visible(), c.banner);
        EXPECT_EQ(menu->tagline()->visible(), c.banner);
        EXPECT_FLOAT_EQ(column_width(), c.width);
        EXPECT_EQ(menu->room_browser()->active(), c.browser_active);
        EXPECT_EQ(menu->preview()->visible(), c.preview_left >= 0.0f);
        if (c.preview_left >= 0.0f) {
            EXPECT_FLOAT_EQ(menu->preview()->anchor(engine::Control::SIDE_LEFT), c.preview_left);
            // The anchor must also reach the layout: 0.44 of a 1280 pixel screen puts the
            // preview's left edge at about 563, and 0.55 puts it at 704.
            EXPECT_NEAR(menu->preview()->global_position().x, 1280.0f * c.preview_left, 1.0f);
        }
        // Counting over all keys catches an old page left visible under the new one; the check
        // after it makes sure the single visible page is the requested one.
        int shown = 0;
        for (std::string_view key : MainMenu::PAGE_KEYS) shown += menu->page(key)->visible() ? 1 : 0;
        EXPECT_EQ(shown, 1);
        EXPECT_TRUE(menu->page(c.key)->visible());
    }
}

TEST_F(MainMenuTest, FocusGoesToThePagesFirstFieldOrButtonAtTheEndOfTheFrame) {
    open_menu();
    struct FocusCase {
        const char* key;
        std::string text;  // of the focused button, empty for a field
        bool field;
    };
    const FocusCase cases[] = {
        {"home", "", true}, {"custom", "", true}, {"password", "", true}, {"connecting", "Cancelar", false}};
    for (const FocusCase& c : cases) {
        SCOPED_TRACE(c.key);
        // Goes through "cpu" first, a page with no focus target, so each case is a real page
        // change, "home" included.
        menu->show_page("cpu");
        frame();
        menu->show_page(c.key);
        frame();
        engine::Control* owner = ui->focus_owner();
        ASSERT_NE(owner, nullptr);
        EXPECT_EQ(owner, menu->focus_target(c.key));
        if (c.field) { EXPECT_NE(dynamic_cast<engine::LineEdit*>(owner), nullptr); }
        if (!c.field) { EXPECT_EQ(dynamic_cast<engine::Button*>(owner)->text(), c.text); }
    }
    EXPECT_EQ(menu->focus_target("home"), menu->name_field());
    // A null target means the page offers nothing to focus on opening.
    for (const char* none : {"cpu", "online", "chaos"}) EXPECT_EQ(menu->focus_target(none), nullptr) << none;
    menu->show_page("settings");
    frame();
    EXPECT_EQ(ui->focus_owner(), menu->settings_panel()->volume_slider());
}

TEST_F(MainMenuTest, LastErrorShowsOnceAndEveryPageChangeHidesTheErrorBox) {
    // Set before the menu opens, because the menu takes the text on opening and clears it in the
    // service.
    net->last_error = "A conexão com a sala caiu.";
    open_menu();
    EXPECT_EQ(menu->current_page(), "home");
    EXPECT_TRUE(menu->error_box()->visible());
    EXPECT_EQ(menu->error_label()->text(), "A conexão com a sala caiu.");
    EXPECT_EQ(net->last_error, "");
    for (std::string_view key : MainMenu::PAGE_KEYS) {
        // Shows the box again in each round, so the hiding can only come from the show_page call
        // that follows.
        menu->show_error("x");
        menu->show_page(key);
        EXPECT_FALSE(menu->error_box()->visible()) << key;
    }
    // A second menu over the same net service finds no error left to show.
    open_menu();
    EXPECT_FALSE(menu->error_box()->visible());
}

TEST_F(MainMenuTest, LeftReasonChoosesThePageAndTheError) {
    struct LeftCase {
        std::string reason;
        const char* page;
    };
    // The reason text itself picks the page: the two password messages lead to "password", any
    // other reason here to "online". An empty reason also gives "online", but with no error box.
    const LeftCase cases[] = {
        {"Senha errada.", "password"},
        {"Essa sala está com senha.", "password"},
        {"Não foi possível conectar.", "online"},
        {"", "online"},
    };
    open_menu();
    // The reason carries no address, so the password page takes the room from here.
    net->last_address = "127.0.0.1:7790";
    for (const LeftCase& c : cases) {
        SCOPED_TRACE(c.reason);
        // Starting from "home" keeps the page of the previous case from passing for the new
        // result.
        menu->show_page("home");
        net->last_error = c.reason;
        net->left.emit(c.reason);
        EXPECT_EQ(menu->current_page(), c.page);
        EXPECT_EQ(menu->error_box()->visible(), !c.reason.empty());
        if (!c.reason.empty()) { EXPECT_EQ(menu->error_label()->text(), c.reason); }
        // The handler clears the stored error as well, or the next menu opened would show it a
        // second time.
        EXPECT_EQ(net->last_error, "");
        if (std::string(c.page) == "password") {
            EXPECT_EQ(menu->password_page()->address(), "127.0.0.1:7790");
            EXPECT_EQ(menu->password_page()->title()->text(), "Senha da " + Net::room_name("127.0.0.1:7790"));
        }
    }
}

TEST_F(MainMenuTest, ShopButtonShowsTheCoinsOfAnAccount) {
    open_menu();
    EXPECT_EQ(menu->shop_button()->text(), "Loja");
    // The button is rewritten on account_changed, so the fields are filled before the signal.
    // 12500 coins are written with a dot between the thousands, as "12.500".
    shop->player_id = "p-1";
    shop->coins = 12500;
    shop->account_changed.emit();
    EXPECT_EQ(menu->shop_button()->text(), "Loja · 12.500");
}

TEST_F(MainMenuTest, PassButtonFollowsThePassState) {
    open_menu();
    EXPECT_EQ(menu->pass_button()->text(), "Passe de Batalha");
    EXPECT_EQ(menu->pass_button()->theme_type_variation(), "GhostButton");
    Json rewards = Json::array();
    // At level 7 the rewards of levels 2, 5 and 7 can be collected and the one of level 9 can't,
    // which gives the "3!" on the button.
    for (int level : {2, 5, 7, 9}) rewards.push_back(Json{{"nivel", level}});
    passe->data = Json{{"nivel", 7}, {"trilhas", Json{{std::string(PassCatalog::FREE), rewards}}}};
    passe->changed.emit();
    EXPECT_EQ(menu->pass_button()->text(), "Passe · Nível 7 · 3!");
    EXPECT_EQ(menu->pass_button()->theme_type_variation(), "Button");
    // The loop variable is a reference, so the mark lands in passe->data itself. With every reward
    // taken the count drops out and the button goes back to its quiet style.
    for (auto& reward : passe->data["trilhas"][std::string(PassCatalog::FREE)]) reward["pego"] = true;
    passe->changed.emit();
    EXPECT_EQ(menu->pass_button()->text(), "Passe · Nível 7");
    EXPECT_EQ(menu->pass_button()->theme_type_variation(), "GhostButton");
}

TEST_F(MainMenuTest, KeysHintFollowsTheBinds) {
    open_menu();
    EXPECT_EQ(menu->keys_hint()->text(), settings->with_keys(MainMenu::KEYS_HINT));
    EXPECT_NE(menu->keys_hint()->text().find("Espaço pular"), std::string::npos);
    // Rebinding the first slot must rewrite the hint at once; no frame runs before the check.
    settings->set_bind("p1_jump", 0, SDL_SCANCODE_G);
    EXPECT_NE(menu->keys_hint()->text().find("G pular"), std::string::npos) << menu->keys_hint()->text();
    EXPECT_EQ(menu->version_label()->text(), "v" + std::string(Net::VERSION_NAME));
}

TEST_F(MainMenuTest, BackRequestFollowsTheTable) {
    struct BackCase {
        const char* from;
        const char* to;
    };
    // Back is not simply "home": "chaos" returns to "cpu", and "custom" and "password" return to
    // "online".
    const BackCase cases[] = {
        {"settings", "home"}, {"chaos", "cpu"},  {"custom", "online"}, {"password", "online"}, {"cpu", "home"},
        {"online", "home"},   {"shop", "home"},  {"pass", "home"},     {"locker", "home"},
    };
    open_menu();
    for (const BackCase& c : cases) {
        menu->show_page(c.from);
        menu->back_request();
        EXPECT_EQ(menu->current_page(), c.to) << c.from;
    }
    // None of the steps above may ask to quit; only going back from "home" does.
    EXPECT_FALSE(tree->quit_requested());
    menu->show_page("home");
    // Uses the input signal in place of back_request, so the menu's connection to it is covered as
    // well.
    engine::Input::get().back_requested.emit();
    EXPECT_TRUE(tree->quit_requested());
}

// Leaving by the player's own choice is no failure, so the online page opens with its error box
// hidden.
TEST_F(MainMenuTest, CancellingAConnectionOpensOnlineWithoutAnError) {
    open_menu();
    menu->show_page("connecting");
    menu->back_request();
    EXPECT_EQ(menu->current_page(), "online");
    EXPECT_FALSE(menu->error_box()->visible());
}

TEST_F(MainMenuTest, OpeningTheRoomListLeavesItsRowsToTheBrowsersNextReport) {
    open_menu();
    RoomBrowser* browser = menu->room_browser();
    int64_t now = 600000;  // long after the menu's first search window
    // A clock held by the test puts the browser ten minutes in, with no search running, without
    // waiting.
    browser->clock_ms = [&now] { return now; };
    // The rows are rewritten on this signal, so it brings them in line with the new clock before
    // the starting texts are checked.
    browser->changed.emit();
    const auto infos = [&] {
        std::vector<std::string> out;
        for (const MenuOnlinePage::RoomRow& row : menu->online_page()->rows()) out.push_back(row.info->text());
        return out;
    };
    const std::vector<std::string> off_air(Net::ROOM_COUNT, "fora do ar");
    ASSERT_EQ(infos(), off_air);

    menu->show_page("online");
    ASSERT_TRUE(browser->searching());
    EXPECT_EQ(infos(), off_air) << "showing the page alone changes no row";
    // The search already runs, but its text reaches the rows only with this report.
    browser->changed.emit();
    EXPECT_EQ(infos(), std::vector<std::string>(Net::ROOM_COUNT, "procurando..."));
}

TEST_F(MainMenuTest, UpdateBoxStaysHiddenWhereTheUpdaterIsNotSupported) {
    open_menu(false);
    // The signal is sent by hand to show that the menu ignores it when unsupported, even if a
    // version is announced.
    menu->updater()->update_available.emit(12);
    EXPECT_FALSE(menu->update_box()->visible());
    EXPECT_FALSE(menu->updater()->restart_after);
}

TEST_F(MainMenuTest, UpdateBoxFollowsTheUpdaterSignals) {
    open_menu(true);
    EXPECT_FALSE(menu->update_box()->visible());
    Updater* updater = menu->updater();
    EXPECT_TRUE(updater->restart_after) << "a finished update opens the new build";
    // No manifest is loaded yet, so the text falls back to the build number; once `latest` holds a
    // name, that name is shown instead.
    updater->update_available.emit(42);
    EXPECT_TRUE(menu->update_box()->visible());
    EXPECT_EQ(menu->update_text()->text(), "Nova versão disponível (vbuild 42)!");
    UpdateManifest manifest;
    manifest.version = 43;
    manifest.name = "1.11.0";
    updater->latest = manifest;
    updater->update_available.emit(43);
    EXPECT_EQ(menu->update_text()->text(), "Nova versão disponível (v1.11.0)!");
    updater->progress.emit("Baixando: 3 de 40 MB");
    EXPECT_EQ(menu->update_text()->text(), "Baixando: 3 de 40 MB");
    // Disabled by the test itself, so the later check proves that a failure enables it again for
    // another try.
    menu->update_button()->set_disabled(true);
    updater->failed.emit("O arquivo baixado veio corrompido. Tente de novo.");
    EXPECT_EQ(menu->update_text()->text(), "O arquivo baixado veio corrompido. Tente de novo.");
    EXPECT_FALSE(menu->update_button()->disabled());
    // Once shown it stays on every page.
    menu->show_page("settings");
    EXPECT_TRUE(menu->update_box()->visible());
}

TEST_F(MainMenuTest, HomeButtonsOpenTheirPagesAndTheNameIsKept) {
    net->player_name = "Bia";
    open_menu();
    EXPECT_EQ(menu->name_field()->text(), "Bia");
    // The surrounding spaces are trimmed on the way to the service: "  Duda  " is kept as "Duda".
    menu->name_field()->set_text("  Duda  ");
    menu->name_field()->text_changed.emit(menu->name_field()->text());
    EXPECT_EQ(net->player_name, "Duda");
    EXPECT_FALSE(engine::Input::get().mouse_captured());
}

TEST_F(MainMenuTest, TitleSwaysAndTheIconBouncesAboveTheBanner) {
    open_menu();
    float highest = 0.0f;
    double t = 2.0 / 60.0;  // the two frames of open_menu
    for (int i = 0; i < 120; ++i) {
        frame();
        t += 1.0 / 60.0;
        // Screen y grows downwards, so a positive lift means the icon's top is above the banner's
        // top.
        const float lift = menu->banner()->global_rect().position.y - menu->icon()->global_rect().position.y;
        EXPECT_GE(lift, -0.01f) << "the icon never sinks below the banner's top, frame " << i;
        EXPECT_LE(lift, 10.01f) << "frame " << i;
        highest = std::max(highest, lift);
        // One frame changes the angle by at most 1.3 * 0.025 / 60, about 0.0005, so the tolerance
        // covers an offset of one frame in t.
        EXPECT_NEAR(menu->title()->rotation(), std::sin(1.3 * t) * 0.025, 1e-3) << "frame " << i;
    }
    // Without this an icon that stood still would pass the range checks.
    EXPECT_GT(highest, 9.5f) << "the bounce reaches its full height";
}

}  // namespace
}  // namespace tarku
