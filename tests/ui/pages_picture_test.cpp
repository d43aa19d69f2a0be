// Renders the dressing room, the shop page and the pass page beside the 3D
// preview offscreen, checks a few facts about each picture (the character
// shows in the preview's box, the page card is drawn) and writes them to
// ui_pictures/ under the build folder for a human look.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>

#include "engine/app/app.hpp"
#include "engine/core/command_line.hpp"
#include "engine/render/canvas_renderer.hpp"
#include "engine/render/renderer.hpp"
#include "engine/resource/image.hpp"
#include "engine/ui/color_rect.hpp"
#include "engine/ui/hbox_container.hpp"
#include "engine/ui/margin_container.hpp"
#include "engine/ui/panel_container.hpp"
#include "src/net/net.hpp"
#include "src/player/look.hpp"
#include "src/settings/settings.hpp"
#include "src/shop/catalog.hpp"
#include "src/shop/client/passe.hpp"
#include "src/shop/client/shop.hpp"
#include "src/shop/pass_catalog.hpp"
#include "src/ui/locker_panel.hpp"
#include "src/ui/locker_preview.hpp"
#include "src/ui/pass_panel.hpp"
#include "src/ui/shop_panel.hpp"
#include "src/ui/ui_theme.hpp"
#include "tests/support/gl_driver.hpp"
#include "tests/ui/season_state.hpp"

namespace tarku::testing {
namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// The pixel checks depend on this size: card_is_paper looks at a point measured from HEIGHT, and
// the card and the preview share the width left inside the margin.
constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;
// figure_pixels spells the same colour out as 0x2a, 0x4d and 0x8c. A new backdrop has to be
// changed there too, or the empty background would count as the character.
constexpr engine::Color BACKDROP = engine::Color::from_rgb24(0x2a4d8c);

// Runs a real App with the menu's services and lays out a card beside the 3D preview. A test puts
// one page into the card, feeds it state by hand and calls frame; after that, picture holds what
// was drawn and the pixel checks read from it.
class PagesPicture : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::keep_gl_driver_loaded();
        // The name holds the process id but not the test's name, so tests run in one process share
        // the path. Clearing it first keeps one test's files from reaching the next.
        _home = fs::temp_directory_path() / ("tarku_pages_picture_" + std::to_string(::getpid()));
        fs::remove_all(_home);
        fs::create_directories(_home);
        ::setenv("XDG_DATA_HOME", _home.c_str(), 1);
        // Set before Shop is made below. The tests hand the services their account and shop data
        // themselves.
        engine::CommandLine::set(std::vector<std::string>{"--shop-url=http://127.0.0.1:9"});
        app = std::make_unique<engine::App>(engine::AppOptions{.width = WIDTH, .height = HEIGHT, .vsync = false});
        // A skip returns from SetUp here and the test body does not run, but TearDown still does,
        // with screen and preview null.
        if (!app->has_display()) GTEST_SKIP() << "no GL display on this machine";
        auto& tree = app->tree();
        tree.services()->make_child<Net>()->persist_settings = false;
        settings = tree.services()->make_child<Settings>();
        shop = tree.services()->make_child<Shop>();
        passe = tree.services()->make_child<Passe>();
        auto& renderer = engine::Renderer::get();
        renderer.attach(*app);
        // The interface is drawn first and the framebuffer read second; the other way round, the
        // picture would lack this frame's card and page.
        renderer.overlay.connect(&_owner, [this] {
            _canvas.draw(app->tree(), glm::vec2(app->window_size()), app->drawable_size());
            picture = engine::Renderer::get().capture_framebuffer(app->drawable_size());
        });

        screen = tree.root()->make_child<engine::ColorRect>("Screen", BACKDROP);
        screen->set_anchors_and_offsets_preset(engine::Control::LayoutPreset::FULL_RECT);
        screen->set_theme(UiTheme::make());
        auto* margin = screen->make_child<engine::MarginContainer>("Margin");
        margin->set_anchors_and_offsets_preset(engine::Control::LayoutPreset::FULL_RECT);
        margin->set_margin_all(24);
        row = margin->make_child<engine::HBoxContainer>("Row");
        row->add_theme_constant_override("separation", 20);
        card = row->make_child<engine::PanelContainer>("Card");
        // With the card at this minimum the preview gets the rest: 1280 less two margins of 24 is
        // 1232, and less 660 and the separation of 20 that leaves 552.
        card->set_custom_minimum_size(glm::vec2(660.0f, 0.0f));
        preview = row->make_child<LockerPreview>(settings->look);
        preview->set_size_flags_horizontal(engine::Control::SIZE_EXPAND_FILL);
    }
    void TearDown() override {
        // screen is null when SetUp skipped. Otherwise the page leaves the tree while the App and
        // the services it works with still exist.
        if (app && screen) app->tree().root()->remove_child(screen);
        app.reset();
        engine::CommandLine::set(std::vector<std::string>{});
        fs::remove_all(_home);
    }
    // Steps the app by a fixed sixtieth of a second, so 12 frames are 0.2 s of animation whatever
    // the machine's speed, and keeps the last capture. The returned reference is to picture
    // itself, so the next call overwrites it. save_png reports success as an empty string.
    const engine::Image& frame(const std::string& name, int frames = 30) {
        for (int i = 0; i < frames; ++i) app->run_frame(1.0 / 60.0);
        fs::create_directories("ui_pictures");
        EXPECT_EQ(picture.save_png("ui_pictures/" + name + ".png"), "");
        return picture;
    }
    // Pixels inside the preview's box that differ from the backdrop.
    int figure_pixels() const {
        // The box is in interface units and is used directly as pixel coordinates, which needs a
        // drawable as large as the window.
        engine::Rect2 box = preview->global_rect();
        int n = 0;
        // Every second pixel is looked at in both directions, so a count of 2000 stands for about
        // 8000 pixels. The lowest 70 rows of the box are left out.
        for (int y = int(box.position.y); y < int(box.end().y) - 70; y += 2)
            for (int x = int(box.position.x); x < int(box.end().x); x += 2) {
                glm::u8vec4 p = picture.get_pixel(x, y);
                // The sum of the three channel distances from BACKDROP. A pixel 20 off in two
                // channels gives 40 and still counts as background; 41 is the first gap that
                // counts as figure.
                int gap = std::abs(int(p.x) - 0x2a) + std::abs(int(p.y) - 0x4d) + std::abs(int(p.z) - 0x8c);
                n += gap > 40 ? 1 : 0;
            }
        return n;
    }
    // Samples (40, 680). The margin puts the card's left edge at 24 and its bottom edge at 696, so
    // the point lies 16 pixels inside that corner.
    bool card_is_paper() const {
        glm::u8vec4 p = picture.get_pixel(40, HEIGHT - 40);
        return p.x > 200 && p.y > 200 && p.z > 200;
    }
    Json account(const Json& fields) const {
        Json r{{"moedas", 1250}, {"inventario", Json::array()}, {"bonus_disponivel", true},
               {"anuncios_restantes", 5}, {"codigo", "ABC234"}, {"amigos", 2}, {"pode_usar_convite", true},
               {"agora", Shop::now()}};
        for (const auto& [k, v] : fields.items()) r[k] = v;
        return r;
    }

    std::unique_ptr<engine::App> app;
    Settings* settings = nullptr;
    Shop* shop = nullptr;
    Passe* passe = nullptr;
    engine::ColorRect* screen = nullptr;
    engine::HBoxContainer* row = nullptr;
    engine::PanelContainer* card = nullptr;
    LockerPreview* preview = nullptr;
    engine::Image picture;

private:
    engine::CanvasRenderer _canvas;
    engine::Object _owner;
    fs::path _home;
};

TEST_F(PagesPicture, DressingRoomCategoryBesideThePreview) {
    auto* page = card->make_child<LockerPanel>();
    shop->items = {Catalog::item("outfit:robo")};
    shop->shop_changed.emit();
    shop->_apply_account(account({{"inventario", Json::array({"outfit:pirata"})}}));
    page->open_category(0);
    page->apply_change("outfit", Json("pirata"));
    // Connected after the outfit was changed, so the preview has missed that change and is given
    // the working look once by hand.
    page->changed.connect([this](const Json& look) { preview->set_look(look); });
    preview->set_look(page->working_look());
    frame("locker_outfits", 12);
    EXPECT_GT(figure_pixels(), 2000) << "the character shows in the preview";
    EXPECT_TRUE(card_is_paper());
    page->open_category(3);
    frame("locker_shirt", 2);
}

TEST_F(PagesPicture, ShopPageBesideThePreview) {
    auto* page = card->make_child<ShopPanel>();
    page->try_on.connect([this](const Json& look) { preview->set_look(look); });
    Json featured = Catalog::item("outfit:robo");
    shop->items = {featured, Catalog::item("celebration:mortal"), Catalog::item("glasses:coracao"),
                   Catalog::item("hairStyle:afro"), Catalog::item("headAcc:coroa")};
    shop->rotates_at = Shop::now() + 3 * 86400;
    shop->shop_changed.emit();
    shop->_apply_account(account({{"inventario", Json::array({"glasses:coracao"})}}));
    page->press_card("outfit:robo");
    frame("shop_page", 12);
    EXPECT_GT(figure_pixels(), 2000);
    EXPECT_TRUE(card_is_paper());
    page->toggle_earn();
    frame("shop_earn_page", 2);
}

TEST_F(PagesPicture, PassPageBesideThePreview) {
    auto* page = card->make_child<PassPanel>();
    page->try_on.connect([this](const Json& look) { preview->set_look(look); });
    Json s = account({{"moedas", 640}});
    s = season_state(s, Json::array({Json{{"id", "jogar"},
                                          {"texto", "Jogue 3 partidas"},
                                          {"meta", 3},
                                          {"prog", 1},
                                          {"xp", 100},
                                          {"feita", false}},
                                     Json{{"id", "vencer"},
                                          {"texto", "Vença 1 partida"},
                                          {"meta", 1},
                                          {"prog", 1},
                                          {"xp", 150},
                                          {"feita", true}}}));
    // One record serves both services, because season_state builds on the account reply. The data
    // is in place before changed is emitted, so a listener reads the new state.
    passe->data = s;
    shop->_apply_account(s);
    passe->changed.emit();
    frame("pass_page", 12);
    EXPECT_GT(figure_pixels(), 2000);
    EXPECT_TRUE(card_is_paper());
}

}  // namespace
}  // namespace tarku::testing
