// The match set-up against the CPU and the public room list, drawn offscreen
// in a menu card over a dark backdrop. The room list is fed by real status
// ports on loopback. Checks a few facts about each picture and writes it to
// ui_pictures/ under the build folder for a human look.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "engine/render/canvas_renderer.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/color_rect.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/panel_container.hpp"
#include "src/game/king/king_mode.hpp"
#include "src/game/match/court.hpp"
#include "src/net/room_browser.hpp"
#include "src/net/status_responder.hpp"
#include "src/ui/lobby.hpp"
#include "src/ui/menu_background.hpp"
#include "src/ui/menu_cpu_page.hpp"
#include "src/ui/menu_icon.hpp"
#include "src/ui/menu_online_page.hpp"
#include "src/ui/ui_theme.hpp"
#include "tests/net/session_fixture.hpp"
#include "tests/support/canvas_picture.hpp"
#include "tests/support/gl_driver.hpp"

namespace tarku {
namespace {

using Json = nlohmann::ordered_json;

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;

// Each test puts its page into a card on screen, runs some frames, saves the picture and then
// reads single pixels from it. Positions are in pixels of the 1280 by 720 picture.
class SetupPagesPicture : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::keep_gl_driver_loaded();
        shot = std::make_unique<testing::CanvasPicture>(WIDTH, HEIGHT);
        // GoogleTest still calls TearDown() after a skip here, with screen still null, hence the
        // checks there.
        if (!shot->app) GTEST_SKIP() << "no GL display on this machine";
        screen =
            shot->tree().root()->make_child<engine::ColorRect>("Screen", engine::Color::from_rgb24(0x1b2f57));
        screen->set_anchors_and_offsets_preset(engine::Control::LayoutPreset::FULL_RECT);
        screen->set_theme(UiTheme::make());
    }
    void TearDown() override {
        // The screen leaves the tree before shot is reset, because the tree belongs to what shot
        // holds.
        if (shot && shot->app && screen) shot->tree().root()->remove_child(screen);
        shot.reset();
    }
    // The menu's card: 72 px from the left, 40 px from the top.
    engine::PanelContainer* card(float width) {
        auto* c = screen->make_child<engine::PanelContainer>("Card");
        c->set_offset(engine::Control::SIDE_LEFT, 72.0f);
        c->set_offset(engine::Control::SIDE_TOP, 40.0f);
        // Sides are positions, not sizes: a width of 440 puts the right side at 512.
        c->set_offset(engine::Control::SIDE_RIGHT, 72.0f + width);
        c->set_custom_minimum_size(glm::vec2(width, 0.0f));
        return c;
    }
    // A pixel just inside the left edge of `control`, half way down.
    glm::u8vec4 edge_pixel(const engine::Node* node) const {
        // Takes a Node because child() hands one out. Something that isn't a control gives
        // transparent black, which is_paper() doesn't accept.
        auto* control = dynamic_cast<const engine::Control*>(node);
        if (!control) return {0, 0, 0, 0};
        engine::Rect2 r = control->global_rect();
        return shot->picture.get_pixel(int(r.position.x) + 5, int(r.position.y + r.size.y * 0.5f));
    }
    // Each channel has to be above 200. The backdrop, 27, 47, 87, is far below that, so a missing
    // card fails the check.
    static bool is_paper(glm::u8vec4 p) { return p.x > 200 && p.y > 200 && p.z > 200; }

    std::unique_ptr<testing::CanvasPicture> shot;
    engine::ColorRect* screen = nullptr;
};

TEST_F(SetupPagesPicture, CpuPageInEachMode) {
    auto* frame = card(440.0f);
    auto* page = frame->add_child(std::make_unique<MenuCpuPage>(KingMode(0)));
    shot->run(3);
    EXPECT_EQ(shot->save("setup_cpu_normal"), "");
    // This point is 18 px right of and 20 px below the card's corner at 72, 40.
    EXPECT_TRUE(is_paper(shot->picture.get_pixel(90, 60))) << "the card is drawn";
    // The pressed option stands out from the card.
    EXPECT_FALSE(is_paper(edge_pixel(page->mode_row()->child(0))));

    // The mode constants serve as child indexes, so the buttons must stand in the row in the order
    // of those constants.
    dynamic_cast<engine::Button*>(page->mode_row()->child(Net::MODE_CHAOS))->press();
    shot->run(2);
    EXPECT_EQ(shot->save("setup_cpu_chaos"), "");
    // Content wider than the card would stretch it beyond 440.
    EXPECT_FLOAT_EQ(frame->global_rect().size.x, 440.0f) << "the page fits the menu's column";

    dynamic_cast<engine::Button*>(page->mode_row()->child(Net::MODE_KING))->press();
    shot->run(2);
    EXPECT_EQ(shot->save("setup_cpu_king"), "");
    EXPECT_TRUE(page->king_note()->line_count() >= 2) << "the note wraps inside the card";
}

TEST_F(SetupPagesPicture, RoomListWithLiveReplies) {
    // Reply i goes to room i: an empty room, six players in a match, one player behind a lock, and
    // an empty room of a different version. Only the second and third have names, which gives the
    // "2 salas com gente" checked below.
    const std::vector<Json> replies{
        {{"version", Net::VERSION}, {"names", Json::array()}},
        {{"version", Net::VERSION},
         {"names", {"Ana", "Bia", "Caio", "Duda", "Edu", "Fabi"}},
         {"in_match", true}},
        {{"version", Net::VERSION}, {"names", {"Gui"}}, {"locked", true}},
        {{"version", Net::VERSION - 2}, {"version_name", "1.8.2"}, {"names", Json::array()}},
    };
    std::vector<std::unique_ptr<StatusResponder>> responders;
    std::vector<Net::Room> rooms;
    // Eight rooms but four replies: the last four never answer, yet they still count among the "8
    // salas".
    for (int i = 0; i < 8; ++i) {
        auto r = std::make_unique<StatusResponder>();
        // Port 0 lets the system pick a free one. The room's address is that port minus
        // QUERY_OFFSET, because the browser asks at the room's port plus the offset.
        ASSERT_EQ(r->open(0, "127.0.0.1"), "");
        rooms.push_back(
            {"Sala " + std::to_string(i + 1), "127.0.0.1:" + std::to_string(r->port() - Net::QUERY_OFFSET)});
        responders.push_back(std::move(r));
    }
    auto* browser = shot->tree().root()->add_child(std::make_unique<RoomBrowser>(rooms));
    auto* page = card(760.0f)->add_child(std::make_unique<MenuOnlinePage>(rooms));
    // Connected before the browser is made active, so no change goes by without the page being
    // refreshed.
    browser->changed.connect(page, [page, browser] { page->refresh_rooms(*browser); });
    browser->set_active(true);
    auto answered = [&] {
        int n = 0;
        // A status that is still empty counts as no answer yet.
        for (const auto& [address, status] : browser->status()) n += status.empty() ? 0 : 1;
        return n;
    };
    // Between checks the second function answers pending queries and runs one frame, so browser
    // and responders advance in the same thread. It has to repeat, as a query may arrive after a
    // responder was last served.
    ASSERT_TRUE(test_support::wait_until([&] { return answered() == int(replies.size()); }, [&] {
        for (size_t i = 0; i < replies.size(); ++i) responders[i]->answer([&] { return replies[i].dump(); });
        shot->run(1);
    }));
    shot->run(2);
    EXPECT_EQ(shot->save("setup_online_rooms"), "");
    EXPECT_EQ(page->summary()->text(), "8 salas · 2 salas com gente");
    // A busy row is tinted deeper than an empty one.
    glm::u8vec4 idle = edge_pixel(page->rows()[0].panel), busy = edge_pixel(page->rows()[1].panel);
    // Compares the red channel only; a deeper tint means less red.
    EXPECT_LT(int(busy.x), int(idle.x));
    // This row has the most to show, with six names and a match in progress.
    EXPECT_EQ(page->rows()[1].info->shown_lines().size(), 1u) << "the long info line stays on one line";
}

// The lobby screen as the program shows it: its interface over the demo rally.
TEST(LobbyPicture, InterfaceOverTheDemoRally) {
    test_support::keep_gl_driver_loaded();
    constexpr int W = 1280, H = 720;
    auto app = std::make_unique<engine::App>(engine::AppOptions{.width = W, .height = H, .vsync = false});
    if (!app->has_display()) GTEST_SKIP() << "no GL display on this machine";
    engine::Renderer::get().attach(*app);
    engine::Renderer::get().set_msaa_samples(1);
    engine::CanvasRenderer canvas;
    canvas.attach(*app);
    engine::UiRoot::attach(*app);
    Net::set_vps_host("127.0.0.1");  // the menu this room falls back to lists rooms here
    // Net lives among the tree's services rather than in a scene, so it stays when the lobby
    // becomes the current scene.
    Net* net = app->tree().services()->make_child<Net>();
    net->persist_settings = false;
    net->player_name = "Dona";
    int port = testing::free_room_port();
    ASSERT_GT(port, 0);
    ASSERT_EQ(net->host(port, false), "");
    // Twenty frames, a third of a second of game time, for the lobby to replace the current scene
    // and the rally to get going.
    for (int i = 0; i < 20; ++i) app->run_frame(1.0 / 60.0);
    auto* lobby = dynamic_cast<Lobby*>(app->tree().current_scene());
    ASSERT_NE(lobby, nullptr);
    ASSERT_NE(lobby->find_child("MenuBackground", false), nullptr);

    std::filesystem::create_directories("ui_pictures");
    // Starts as a failure text: if the callback doesn't run within the single frame below, the
    // check for an empty error fails.
    std::string error = "not written";
    engine::Object owner;
    engine::Renderer::get().screenshot_done.connect_once(
        &owner, [&error](const std::string&, const std::string& e) { error = e; });
    engine::Renderer::get().request_screenshot("ui_pictures/setup_lobby_rally.png");
    app->run_frame(1.0 / 60.0);
    ASSERT_EQ(error, "");
    std::string read_error;
    // Read back from the file, so the pixel checks cover what was really written.
    auto picture = MenuIcon::read_picture("ui_pictures/setup_lobby_rally.png", read_error);
    ASSERT_NE(picture, nullptr) << read_error;
    // The wash over the 3D picture is not one flat colour: the venue shows through.
    int differing = 0;
    const glm::u8vec4 first = picture->get_pixel(2, H - 3);
    // Samples every 16th pixel along a row near the bottom, 80 in all. The first is compared with
    // itself, so 79 can differ, and at least 5 must.
    for (int x = 2; x < W; x += 16) differing += picture->get_pixel(x, H - 3) != first ? 1 : 0;
    EXPECT_GT(differing, 4);
    EXPECT_TRUE(engine::Renderer::get().errors().empty());
    // Called while the app still exists, since net belongs to the app's tree and is gone after the
    // reset.
    net->leave();
    app.reset();
    // A static call whose effect outlasts the app, so tests that run later in this process find
    // the court set up with 1.
    Court::setup(1);
}

}  // namespace
}  // namespace tarku
