/*
 * Drives the card overlay in a bare scene tree, by stepping frames and handing it key events, then
 * reads back its state. The fixture builds a fresh overlay for each test, and a test shows cards
 * or opens a vote before running time, since the flips and the final flight depend on elapsed
 * frames. Picks and skips are observed through the overlay's signals, so those are connected
 * before the input is sent.
 */
#include "src/game/king/card_show.hpp"

#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>

#include "engine/core/scene_tree.hpp"
#include "engine/input/input.hpp"
#include "engine/input/input_event.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/ui_root.hpp"

namespace tarku {
namespace {

using engine::InputEvent;

CardView card(const std::string& title, bool legendary = false) {
    CardView v;
    v.team_name = "Azul";
    v.team_color = engine::Color::from_rgb24(0x3373e6);
    v.icon = "★";
    v.title = title;
    v.desc = "Vale em dobro por 2 pontos.";
    v.rarity_name = legendary ? "Lendária" : "Comum";
    v.rarity_color = engine::Color::from_rgb24(legendary ? 0xffc928 : 0x9aa5b8);
    v.legendary = legendary;
    return v;
}

class CardShowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The expected card positions are computed from this size, so the two have to change
        // together.
        engine::UiRoot::of(tree).set_viewport_size({1280.0f, 720.0f});
        show = tree.root()->make_child<CardShow>();
        tree.frame(0.0);
    }
    void run(double seconds) {
        // The 1e-9 slack keeps rounding in the summed steps from adding a frame: run(0.1) makes 6
        // steps, not 7.
        for (double t = 0.0; t < seconds - 1e-9; t += 1.0 / 60.0) tree.frame(1.0 / 60.0);
    }
    // Calls the overlay directly, past the global input; the result tells whether it took the key.
    static bool key(CardShow* show, int scancode, bool repeat = false) {
        return show->take_key(InputEvent::key(scancode, true, 0, repeat));
    }

    engine::SceneTree tree;
    // Held by the tree. The pointer goes stale once a flight has ended, because the overlay frees
    // itself.
    CardShow* show = nullptr;
};

TEST_F(CardShowTest, EachCardRisesOnItsOwnSideAndFlipsAtItsTeamsTime) {
    show->show_cards({CardView{}, card("Estrela")});
    EXPECT_FALSE(show->has_card(0));
    ASSERT_TRUE(show->has_card(1));
    run(1.3);
    EXPECT_FALSE(show->card_face_up(1)) << "team 1's card flips at 1.4 s";
    const glm::vec2 pos = show->root()->get_node_as<engine::Control>("Card1")->position();
    // Comes to 640 + 139 - 115 = 664, and below to 302.4 - 153.5 = 148.9: the card's centre, then
    // half a card back to its top left corner.
    EXPECT_NEAR(pos.x, 1280.0f / 2.0f + (230.0f + 48.0f) / 2.0f - 115.0f, 0.5f);
    EXPECT_NEAR(pos.y, 0.42f * 720.0f - 307.0f / 2.0f, 0.5f);
    run(0.4);
    EXPECT_TRUE(show->card_face_up(1));

    // Showing cards again restarts the clock: 1.7 s have already run, yet the new card is still
    // face down after 0.5 s.
    show->show_cards({card("Roubo"), CardView{}});
    run(0.5);
    EXPECT_FALSE(show->card_face_up(0));
    run(0.3);
    EXPECT_TRUE(show->card_face_up(0)) << "team 0's card flips at 0.6 s";
}

TEST_F(CardShowTest, TextsOnlyChangeCardsThatExist) {
    show->show_cards({card("Estrela"), CardView{}});
    show->set_text(0, "Carta dupla: Roubo e Estrela", "");
    show->set_text(1, "ignored", "Ana");
    EXPECT_EQ(show->card_desc(0), "Carta dupla: Roubo e Estrela");
    EXPECT_EQ(show->card_player(0), "");
    show->set_text(0, "Vale em dobro.", "Ana  ·  nº 7");
    EXPECT_EQ(show->card_player(0), "Ana  ·  nº 7");
    EXPECT_EQ(show->card_desc(1), "");
}

TEST_F(CardShowTest, AVoterPicksOnceByButtonOrDigit) {
    std::vector<int> picks;
    show->voted.connect([&](int pid) { picks.push_back(pid); });
    show->show_cards({card("Um a menos"), CardView{}});
    // The ids differ from the list positions, so digit 2 has to report pid 4 and not index 1 or
    // number 2.
    show->show_vote("Vermelho", engine::Color::from_rgb24(0xe8432e), {"Ana", "Bia", "Caio"}, {3, 4, 5}, true, 10);
    EXPECT_EQ(show->vote_title(), "Vote: quem do Vermelho vai para o banco? (10 s)");
    ASSERT_EQ(show->vote_buttons().size(), 3u);
    EXPECT_EQ(show->vote_buttons()[1]->text(), "2  Bia");

    EXPECT_FALSE(key(show, SDL_SCANCODE_4)) << "no fourth candidate";
    EXPECT_FALSE(key(show, SDL_SCANCODE_2, true)) << "a repeat is no pick";
    EXPECT_TRUE(key(show, SDL_SCANCODE_2));
    EXPECT_EQ(picks, std::vector<int>{4});
    for (engine::Button* b : show->vote_buttons()) EXPECT_TRUE(b->disabled());
    EXPECT_EQ(show->vote_buttons()[1]->theme_type_variation(), "Button");
    EXPECT_FALSE(key(show, SDL_SCANCODE_1));
    show->vote_buttons()[0]->press();
    EXPECT_EQ(picks, std::vector<int>{4});

    show->update_vote(3, "Votaram 2 de 3");
    EXPECT_EQ(show->vote_title(), "Vote: quem do Vermelho vai para o banco? (3 s)");
    EXPECT_EQ(show->vote_status(), "Votaram 2 de 3");
}

TEST_F(CardShowTest, AWatchersBoxHasNoButtonsAndTakesNoKeys) {
    show->show_vote("Azul", engine::Color::from_rgb24(0x3373e6), {"CPU 1", "CPU 2"}, {0, 1}, false, 2);
    EXPECT_TRUE(show->vote_buttons().empty());
    EXPECT_EQ(show->vote_title(), "O Azul está escolhendo quem vai para o banco... (2 s)");
    EXPECT_FALSE(key(show, SDL_SCANCODE_1));
    show->close_vote();
    EXPECT_FALSE(show->vote_open());
    // An update that arrives after the box has closed is dropped, so the status stays empty.
    show->update_vote(1, "x");
    EXPECT_EQ(show->vote_status(), "");
}

TEST_F(CardShowTest, ClosingTheBoxFromItsOwnPickIsSafe) {
    show->show_vote("Azul", engine::Color::from_rgb24(0x3373e6), {"Ana"}, {0}, true, 10);
    // The handler closes the box while the pick is still being signalled; the frames run
    // afterwards would expose anything left pointing at the closed controls.
    show->voted.connect([&](int) { show->close_vote(); });
    EXPECT_TRUE(key(show, SDL_SCANCODE_1));
    EXPECT_FALSE(show->vote_open());
    run(0.1);
}

TEST_F(CardShowTest, EnterSkipsOnlyWhileTheButtonShows) {
    int skips = 0;
    show->skip_pressed.connect([&] { ++skips; });
    EXPECT_FALSE(key(show, SDL_SCANCODE_RETURN));
    show->set_skippable(true);
    EXPECT_FALSE(key(show, SDL_SCANCODE_RETURN, true));
    EXPECT_TRUE(key(show, SDL_SCANCODE_KP_ENTER));
    EXPECT_TRUE(key(show, SDL_SCANCODE_RETURN));
    EXPECT_FALSE(key(show, SDL_SCANCODE_SPACE));
    EXPECT_EQ(skips, 2);
}

TEST_F(CardShowTest, RawKeysReachTheOverlayBeforeTheGame) {
    int skips = 0, game_keys = 0;
    show->skip_pressed.connect([&] { ++skips; });
    // This listener stands for the game; it must not see a press the overlay has taken.
    engine::Input::get().event.connect(show, [&](const InputEvent&) { ++game_keys; });
    show->set_skippable(true);
    engine::Input::get().parse_event(InputEvent::key(SDL_SCANCODE_RETURN, true));
    engine::Input::get().parse_event(InputEvent::key(SDL_SCANCODE_RETURN, false));
    EXPECT_EQ(skips, 1);
    EXPECT_EQ(game_keys, 1) << "only the release goes on";
    // The input object is shared by the whole process, so held keys are cleared before the next
    // test.
    engine::Input::get().release_all();
}

TEST_F(CardShowTest, TheFlightHidesEverythingAndFreesTheOverlay) {
    show->show_cards({card("Estrela"), card("Lenda", true)});
    show->set_skippable(true);
    show->show_vote("Azul", engine::Color::from_rgb24(0x3373e6), {"Ana"}, {0}, true, 10);
    // Past both flip times, 0.6 s and 1.4 s, so the flight starts with both cards face up.
    run(1.8);
    show->fly_away();
    EXPECT_FALSE(show->skip_visible());
    EXPECT_FALSE(show->vote_open());
    show->set_skippable(true);
    EXPECT_FALSE(show->skip_visible()) << "no skipping a flight";
    // A tracking reference is needed here, since the raw pointer cannot tell that the overlay is
    // gone.
    engine::Ref<CardShow> ref(show);
    run(0.7);
    EXPECT_FALSE(ref.get()) << "the overlay frees itself once the cards are gone";
}

}  // namespace
}  // namespace tarku
