/*
 * Runs a real session between two game processes' worth of state, a host and a guest joined over
 * loopback, and reads the lobby screen each of them shows. The fixture leaves both on the Lobby
 * scene with two members listed. A test then changes the room through a session service or a
 * screen action, waits where needed until the other copy has caught up, and looks nodes up by
 * path. Those paths are part of what is tested, so renaming a node in the lobby breaks the
 * lookups. The last test uses no session and expects an empty screen.
 */
#include "src/ui/lobby.hpp"

#include <gtest/gtest.h>

#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/ui_root.hpp"
#include "src/net/lobby_rules.hpp"
#include "tests/net/session_fixture.hpp"

namespace tarku {
namespace {

using namespace tarku::testing;

// A listen host ("Dona", the leader) and a member who joined it ("Bia"),
// each a whole game process with its own session service and screens.
class LobbyScreen : public ::testing::Test {
protected:
    // The fatal assertions matter here: when one fails in SetUp, the test body is skipped, so no
    // test reads a screen that was never built.
    void SetUp() override {
        port = free_room_port();
        ASSERT_GT(port, 0);
        host.net->player_name = "Dona";
        guest.net->player_name = "Bia";
        engine::UiRoot::of(host.tree).set_viewport_size({1280, 720});
        engine::UiRoot::of(guest.tree).set_viewport_size({1280, 720});
        // host() and join() answer with a text, and the empty one means success, so a failure
        // prints its reason.
        ASSERT_EQ(host.net->host(port, false), "");
        ASSERT_EQ(guest.net->join("127.0.0.1:" + std::to_string(port)), "");
        ASSERT_TRUE(settle([&] { return guest.screen() == "Lobby" && host.screen() == "Lobby"; }));
        // Showing the screen is not enough. The guest's own copy of the lobby must list both
        // members before a test reads rows or counts from it.
        ASSERT_TRUE(settle([&] { return LobbyRules::member_count(guest.net->lobby()) == 2; }));
    }
    // Hands both machines to pump, because a change reaches the other side only while both keep
    // running. The result is false if `done` did not come true.
    bool settle(const std::function<bool()>& done) { return pump({&host, &guest}, {}, done); }
    // Waits until both copies of the lobby agree on a value read from it.
    bool settle_on(const std::function<bool(const Json&)>& holds) {
        return settle([&] { return holds(host.net->lobby()) && holds(guest.net->lobby()); });
    }

    // Null when the current scene is not a Lobby; find() depends on that.
    static Lobby* screen(Machine& m) { return dynamic_cast<Lobby*>(m.tree.current_scene()); }
    template <class T>
    static T* find(Machine& m, const std::string& path) {
        // Gives null for a missing lobby, an interface not built yet, a wrong path or a node of
        // another type. Callers that use the pointer directly rely on the fixture having settled.
        Lobby* lobby = screen(m);
        return lobby && lobby->ui() ? dynamic_cast<T*>(lobby->ui()->get_node(path)) : nullptr;
    }
    static std::string text(Machine& m, const std::string& path) {
        auto* l = find<engine::Label>(m, path);
        // A wrong path shows up as a readable text in the failed comparison instead of a null
        // pointer.
        return l ? l->text() : "<missing " + path + ">";
    }
    // Options count from 0 inside their block. In "Arena" option 1 is the beach, and in "Mode"
    // option 2 is the one for teams of four.
    static engine::Button* option(Machine& m, const std::string& block, int i) {
        return find<engine::Button>(m, "Margin/Column/Settings/Column/Blocks/" + block + "/Segmented/Option" +
                                           std::to_string(i));
    }
    static engine::Control* block(Machine& m, const std::string& name) {
        return find<engine::Control>(m, "Margin/Column/Settings/Column/Blocks/" + name);
    }
    static engine::Button* action(Machine& m, const std::string& name) {
        return find<engine::Button>(m, "Margin/Column/Settings/Column/Actions/" + name);
    }

    int port = 0;
    // Declared before the guest, so it is destroyed after it: members go in reverse order.
    Machine host;
    Machine guest;
};

TEST_F(LobbyScreen, TheLeaderHoldsTheControlsAndOthersWatch) {
    ASSERT_TRUE(screen(guest)->built());
    EXPECT_EQ(text(host, "Margin/Column/Top/Heading/Title"), "Sala");
    EXPECT_TRUE(text(host, "Margin/Column/Top/Heading/Subtitle").starts_with("Sala neste PC · porta 7777 (UDP) · rede local: "));
    EXPECT_EQ(text(guest, "Margin/Column/Top/Heading/Subtitle"), "Conectado em 127.0.0.1:" + std::to_string(port));
    host.tree.frame(1.0 / 60.0);
    // The host has no connection to itself to measure, so the ping text stays empty even after a
    // frame.
    EXPECT_EQ(text(host, "Margin/Column/Top/Ping"), "");

    // The first option stands for its block: usable for the leader, shown but disabled for the
    // member.
    for (const char* name : {"Mode", "Level", "Game", "Length"}) {
        EXPECT_FALSE(option(host, name, 0)->disabled()) << name;
        EXPECT_TRUE(option(guest, name, 0)->disabled()) << name;
    }
    EXPECT_TRUE(action(host, "Start")->visible());
    EXPECT_FALSE(action(guest, "Start")->visible());
    EXPECT_FALSE(action(guest, "Shuffle")->visible());
    EXPECT_FALSE(find<engine::LineEdit>(guest, "Margin/Column/Top/LockBox/Row/Password")->visible());
    EXPECT_FALSE(find<engine::Button>(guest, "Margin/Column/Top/LockBox/Row/Lock")->visible());
    EXPECT_EQ(text(guest, "Margin/Column/Settings/Column/Actions/Status"), "Esperando Dona começar a partida");
}

TEST_F(LobbyScreen, RowsTagsAndJoinButtonsFollowTheTeams) {
    guest.net->request_team(1);
    ASSERT_TRUE(settle_on([](const Json& l) { return LobbyRules::members_of(l, 1).size() == 1; }));
    guest.tree.frame(1.0 / 60.0);
    // The button is disabled only on the card the member already sits in; the other two stay open
    // as places to move to.
    EXPECT_TRUE(find<engine::Button>(guest, "Margin/Column/Teams/RedCard/Column/Join")->disabled());
    EXPECT_FALSE(find<engine::Button>(guest, "Margin/Column/Teams/BlueCard/Column/Join")->disabled());
    EXPECT_FALSE(find<engine::Button>(guest, "Margin/Column/Teams/BenchCard/Column/Join")->disabled());
    // One member seated out of a team size of two.
    EXPECT_EQ(text(guest, "Margin/Column/Teams/RedCard/Column/Head/Count"), "1/2");
    // Row nodes carry the member's id in their name, so the path has to be built from the id given
    // by the session.
    const int me = guest.net->my_id();
    EXPECT_EQ(text(guest, "Margin/Column/Teams/RedCard/Column/Rows/Member" + std::to_string(me) + "/Line/Tags"),
              "você");
    EXPECT_EQ(text(host, "Margin/Column/Settings/Column/Actions/Status"), "Vagas vazias viram CPU");
    EXPECT_FALSE(action(host, "Start")->disabled());
}

TEST_F(LobbyScreen, BigTeamsLoseTheBeachAndKingHidesTheMatchRows) {
    // The first value is the team size, which the wait below confirms on both copies.
    host.net->request_settings(4, 1);
    ASSERT_TRUE(settle_on([](const Json& l) { return LobbyRules::team_size(l) == 4; }));
    EXPECT_TRUE(option(host, "Arena", 1)->disabled());
    EXPECT_EQ(option(host, "Arena", 1)->tooltip_text(), "Praia só no 2 x 2 e no 3 x 3");
    EXPECT_FALSE(option(host, "Arena", 0)->disabled());
    // The "Button" variation marks the chosen option of a row.
    EXPECT_EQ(option(host, "Mode", 2)->theme_type_variation(), "Button");

    host.net->request_game_mode(LobbyRules::MODE_KING);
    ASSERT_TRUE(settle_on([](const Json& l) { return l.value("game_mode", 0) == LobbyRules::MODE_KING; }));
    // King mode swaps the blocks for everyone, so the member's screen is checked as well as the
    // leader's.
    for (Machine* m : {&host, &guest}) {
        EXPECT_FALSE(block(*m, "Mode")->visible());
        EXPECT_FALSE(block(*m, "Arena")->visible());
        EXPECT_FALSE(block(*m, "Length")->visible());
        EXPECT_TRUE(block(*m, "King")->visible());
    }
    EXPECT_EQ(text(host, "Margin/Column/Settings/Column/Blocks/King/Title"), "Tempo (são 2)  ·  6 x 6 no ginásio");
}

TEST_F(LobbyScreen, LockingNeedsAPasswordAndEmptiesTheField) {
    auto* field = find<engine::LineEdit>(host, "Margin/Column/Top/LockBox/Row/Password");
    // Spaces alone count as no password, so the room stays open.
    field->set_text("   ");
    screen(host)->lock_action();
    EXPECT_FALSE(host.net->is_locked());
    field->set_text("abc");
    screen(host)->lock_action();
    EXPECT_TRUE(host.net->is_locked());
    EXPECT_EQ(field->text(), "");
    // The guest learns of the lock through the session, so its label is read only after this wait.
    ASSERT_TRUE(settle([&] { return guest.net->is_locked(); }));
    EXPECT_EQ(text(guest, "Margin/Column/Top/LockBox/Row/LockLabel"), "Essa sala está com senha.");
    EXPECT_EQ(find<engine::Button>(host, "Margin/Column/Top/LockBox/Row/Lock")->text(), "Abrir sala");
    EXPECT_FALSE(field->visible());
    // The same action works both ways: on a locked room it unlocks, and needs no text in the
    // field.
    screen(host)->lock_action();
    EXPECT_FALSE(host.net->is_locked());
}

TEST_F(LobbyScreen, TheChaosRulesOpenOverTheRoomAndCloseOnBack) {
    action(guest, "ChaosRules")->press();
    // Two nodes share this name. The button sits under Actions, while the overlay is a direct
    // child of the interface root.
    auto* overlay = find<engine::Control>(guest, "ChaosRules");
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->visible());
    screen(guest)->show_chaos_rules(false);
    EXPECT_FALSE(overlay->visible());
}

TEST_F(LobbyScreen, TheTitleNamesAPublicRoomAndOnlyThat) {
    // The member's title follows the address it joined; the host always reads "Sala".
    const struct {
        const char* what;
        std::string address;
        std::string title;
    } cases[] = {
        {"a public room", Net::rooms().at(2).address, Net::rooms().at(2).name},
        {"joined by address", "10.20.30.40:7777", "Sala"},
        {"joined by the address of this test's room", "127.0.0.1:" + std::to_string(port), "Sala"},
    };
    for (const auto& c : cases) {
        // The address is written straight into the service without a new join, so refresh() has to
        // be called by hand to redraw the title.
        guest.net->last_address = c.address;
        screen(guest)->refresh();
        EXPECT_EQ(text(guest, "Margin/Column/Top/Heading/Title"), c.title) << c.what;
        // The host gets the same address, a public room's included, to show that its role decides
        // the title and not the address.
        host.net->last_address = c.address;
        screen(host)->refresh();
        EXPECT_EQ(text(host, "Margin/Column/Top/Heading/Title"), "Sala") << c.what;
    }
}

TEST(LobbyOffline, BuildsNothingWithoutARoom) {
    Machine alone;
    auto* lobby = alone.tree.root()->make_child<Lobby>();
    alone.tree.frame(1.0 / 60.0);
    // Without a session there is no lobby to show, so the node must survive a frame with no
    // children at all.
    EXPECT_FALSE(lobby->built());
    EXPECT_EQ(lobby->child_count(), 0);
}

}  // namespace
}  // namespace tarku
