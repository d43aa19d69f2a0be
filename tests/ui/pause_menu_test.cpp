// The pause overlay over a stand-in match screen: titles, buttons and help
// offline and as an online room leader, the pause itself, Esc on its pages,
// `closed`, the pointer, the Chaos entry and the help following the binds.
#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <memory>
#include <string>

#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "src/ui/chaos_panel.hpp"
#include "src/ui/pause_menu.hpp"
#include "src/ui/settings_panel.hpp"
#include "tests/net/session_fixture.hpp"
#include "tests/ui/menu_test_support.hpp"

namespace tarku {
namespace {

// Counts its fixed steps, as the match does: it stops when the tree pauses.
class TickCounter : public engine::Node {
public:
    TickCounter() : engine::Node("Match") {}
    // The step length is ignored, so the count rises by one for each call however long the step
    // is.
    void physics_process(double) override { ++ticks; }
    int ticks = 0;
};

// Counts newlines and adds one: "a\nb" has one newline and gives 2. Empty text gives 0, and a
// newline at the very end would count as one more line.
int line_count(const std::string& text) {
    return text.empty() ? 0 : int(std::count(text.begin(), text.end(), '\n')) + 1;
}

// Looks at direct children only and keeps their order, so comparing the result with a list checks
// the order of the buttons as well as which ones show.
std::vector<std::string> shown_buttons(const engine::Control* page) {
    std::vector<std::string> out;
    for (const auto& child : page->children())
        if (auto* button = dynamic_cast<engine::Button*>(child.get()); button && button->visible())
            out.push_back(button->text());
    return out;
}

// The first direct child with exactly this text wins. A miss is recorded with ADD_FAILURE, which
// does not stop the test, and yields null.
engine::Button* shown_button(const engine::Control* page, const std::string& text) {
    for (const auto& child : page->children())
        if (auto* button = dynamic_cast<engine::Button*>(child.get()); button && button->text() == text) return button;
    ADD_FAILURE() << "no button " << text;
    return nullptr;
}

class PauseMenuTest : public test::MenuScreenTest {
protected:
    // Leaves the overlay built but not opened. Tests that need a room or a setting in place
    // arrange it before calling this.
    PauseMenu* make_overlay() {
        auto screen = std::make_unique<TickCounter>();
        counter = screen.get();
        pause = screen->make_child<PauseMenu>();
        // Counting the emissions, rather than setting a flag, lets a test tell one `closed` from
        // two.
        pause->closed.connect([this] { ++closed; });
        // The move hands the screen to the tree, so `counter` and `pause` are borrowed pointers,
        // taken beforehand because `screen` is null afterwards.
        tree->change_scene(std::move(screen));
        frame(0.0);
        return pause;
    }

    TickCounter* counter = nullptr;
    PauseMenu* pause = nullptr;
    int closed = 0;
};

TEST_F(PauseMenuTest, OfflineOverlayPausesTheMatchAndStillWorks) {
    make_overlay();
    EXPECT_FALSE(pause->is_open());
    EXPECT_EQ(pause->layer(), 10);
    EXPECT_EQ(pause->title_label()->text(), "Pausa");
    EXPECT_EQ(pause->leave_button()->text(), "Sair para o menu");
    pause->open();
    frame();
    EXPECT_TRUE(pause->is_open());
    EXPECT_FALSE(pause->end_button()->visible());
    EXPECT_EQ(shown_buttons(pause->main_page()),
              (std::vector<std::string>{"Continuar", "Configurações", "Sair para o menu"}));
    EXPECT_EQ(line_count(pause->help_text()), 4);
    EXPECT_FALSE(engine::Input::get().mouse_captured());
    EXPECT_TRUE(tree->paused());
    // This baseline serves twice: the count must equal it after ten paused frames and exceed it
    // once the overlay has closed.
    int ticks = counter->ticks;
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(counter->ticks, ticks) << "the match stands while the overlay is open";
    // The overlay's own buttons still answer while paused.
    click(shown_button(pause->main_page(), "Configurações"));
    EXPECT_TRUE(pause->settings_page()->visible());
    EXPECT_FALSE(pause->main_page()->visible());
    // Closes straight from the settings page, without going back to the main page first.
    pause->close();
    EXPECT_FALSE(tree->paused());
    EXPECT_TRUE(engine::Input::get().mouse_captured());
    // Closing only lifts the pause; a frame has to run before the count can rise.
    frame();
    EXPECT_GT(counter->ticks, ticks);
}

TEST_F(PauseMenuTest, EscReturnsFromSettingsThenClosesOnce) {
    make_overlay();
    pause->open();
    click(shown_button(pause->main_page(), "Configurações"));
    ASSERT_TRUE(pause->settings_page()->visible());
    // On a subpage Esc goes back one level. The overlay still claims the press, though it stays
    // open and `closed` is not emitted.
    press_key(SDL_SCANCODE_ESCAPE);
    EXPECT_TRUE(pause->pause_press_taken());
    EXPECT_TRUE(pause->is_open());
    EXPECT_TRUE(pause->main_page()->visible());
    EXPECT_FALSE(pause->settings_page()->visible());
    EXPECT_EQ(closed, 0);
    press_key(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(pause->is_open());
    EXPECT_EQ(closed, 1);
    // Hidden, Esc is the match controller's: the overlay leaves it alone.
    engine::Input::get().end_frame();
    press_key(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(pause->pause_press_taken());
    EXPECT_EQ(closed, 1);
    pause->close();
    EXPECT_EQ(closed, 1) << "close() while hidden emits nothing";
}

TEST_F(PauseMenuTest, ReopeningStartsOnTheMainPage) {
    make_overlay();
    pause->open();
    click(shown_button(pause->main_page(), "Configurações"));
    // Closing with the settings page showing is what gives the reopening something to reset.
    pause->close();
    pause->open();
    EXPECT_TRUE(pause->main_page()->visible());
    EXPECT_FALSE(pause->settings_page()->visible());
}

TEST_F(PauseMenuTest, PointerStaysFreeWithTouchControls) {
    make_tree(true);
    settings->set_touch_controls(true);
    make_overlay();
    pause->open();
    pause->close();
    // With the touch setting off, the same close captures the mouse, as the offline test expects.
    EXPECT_FALSE(engine::Input::get().mouse_captured());
}

TEST_F(PauseMenuTest, ChaosEntryComesRightAfterSettings) {
    make_overlay();
    // Comes before open(), so the extra entry is already there when the list is read.
    pause->enable_chaos();
    pause->open();
    EXPECT_EQ(shown_buttons(pause->main_page()),
              (std::vector<std::string>{"Continuar", "Configurações", "Regras e poderes (Confusão)",
                                        "Sair para o menu"}));
    EXPECT_EQ(pause->chaos_button()->theme_type_variation(), "GhostButton");
    click(pause->chaos_button());
    EXPECT_TRUE(pause->chaos_page()->visible());
    EXPECT_FALSE(pause->main_page()->visible());
    // Emits the page's own signal instead of clicking a button, which tests the overlay's reaction
    // to it alone.
    pause->chaos_page()->back.emit();
    EXPECT_TRUE(pause->main_page()->visible());
}

TEST_F(PauseMenuTest, HelpNamesANewBind) {
    make_overlay();
    EXPECT_NE(pause->help_text().find("Espaço pular"), std::string::npos) << pause->help_text();
    settings->set_bind("p1_jump", 0, SDL_SCANCODE_G);
    // No frame runs between the new bind and this read, so the help text must already be up to
    // date when it is asked for.
    EXPECT_NE(pause->help_text().find("G pular"), std::string::npos) << pause->help_text();
}

TEST_F(PauseMenuTest, EscDuringACaptureCancelsOnlyTheCapture) {
    make_overlay();
    pause->open();
    click(shown_button(pause->main_page(), "Configurações"));
    pause->settings_page()->show_tab(1);
    pause->settings_page()->start_capture("p1_jump", 0);
    // Esc undoes one layer per press: first a running capture, then the settings page, then the
    // overlay. Here it may take only the first.
    press_key(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(pause->settings_page()->capturing());
    EXPECT_TRUE(pause->settings_page()->visible());
    EXPECT_TRUE(pause->is_open());
    EXPECT_EQ(closed, 0);
}

TEST_F(PauseMenuTest, OnlineLeaderSeesTheEndButtonAndTheMatchRunsOn) {
    net->persist_settings = false;
    const int port = testing::free_room_port();
    ASSERT_GT(port, 0);
    // host() reports success as an empty string; any other text is the error and is printed when
    // the assertion fails.
    ASSERT_EQ(net->host(port, false), "");
    frame(0.0);  // the service opens its lobby screen; the match screen replaces it
    make_overlay();
    EXPECT_EQ(pause->title_label()->text(), "Menu");
    EXPECT_EQ(pause->leave_button()->text(), "Sair da sala");
    pause->open();
    // The counterpart of the offline case: same overlay, but hosting the room gives this player
    // the button.
    EXPECT_TRUE(pause->end_button()->visible());
    EXPECT_EQ(line_count(pause->help_text()), 3);
    EXPECT_FALSE(tree->paused());
    // The frames run with the overlay open, so a rising count shows that opening it online does
    // not pause the tree.
    int ticks = counter->ticks;
    frame();
    frame();
    EXPECT_GT(counter->ticks, ticks) << "online the match runs on behind the overlay";
    pause->close();
    net->leave();
}

}  // namespace
}  // namespace tarku

namespace tarku {
namespace {

// A member who does not lead: another process's room (a listen host, which
// leads its own room) with this process joining it second.
TEST_F(PauseMenuTest, OnlineMemberWithoutTheLeadSeesNoEndButton) {
    // The second machine has its own tree and network service, but nothing runs it in the
    // background: it advances only when this test steps it.
    testing::Machine host;
    const int port = testing::free_room_port();
    ASSERT_GT(port, 0);
    ASSERT_EQ(host.net->host(port, false), "");
    net->persist_settings = false;
    ASSERT_EQ(net->join("127.0.0.1:" + std::to_string(port)), "");
    engine::SceneTree* mine = tree.get();
    // Both trees are stepped in turn, since the join needs each side to handle the other's
    // messages. Being a client is not enough; the wait also asks for a lobby with members in it.
    ASSERT_TRUE(test_support::wait_until([&] { return net->is_client() && !net->lobby().empty(); }, [&] {
        host.tree.frame(1.0 / 60.0);
        mine->frame(1.0 / 60.0);
    }));
    // Guards the setup: if this process led the room, the hidden end button checked below would
    // prove nothing.
    ASSERT_FALSE(net->is_leader());
    make_overlay();
    EXPECT_EQ(pause->title_label()->text(), "Menu");
    EXPECT_EQ(pause->leave_button()->text(), "Sair da sala");
    pause->open();
    EXPECT_FALSE(pause->end_button()->visible());
    EXPECT_EQ(line_count(pause->help_text()), 3);
    EXPECT_FALSE(tree->paused());
    pause->close();
    net->leave();
    host.net->leave();
}

}  // namespace
}  // namespace tarku
