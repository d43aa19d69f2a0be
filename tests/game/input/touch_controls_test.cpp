/*
 * Puts synthetic fingers on the touch overlay and checks what they do to the actions in the shared
 * Input, to the cursor and to the serve type held by the controller. Each finger gets its role
 * when it lands and keeps its entry until it is lifted or everything is released. The plain tests
 * at the end use a bare controller without the overlay, for camera views, the info line, coin
 * messages and the serving check. HUDs are locals lent to the controller by pointer, so each test
 * takes the pointer back before it ends.
 */
#include "src/game/input/touch_controls.hpp"

#include <gtest/gtest.h>

#include "engine/core/scene_tree.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/draw_list.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/ui_root.hpp"
#include "src/game/input/input_setup.hpp"
#include "src/game/match/game.hpp"
#include "src/game/presentation/hud.hpp"
#include "src/player/player.hpp"

namespace tarku {
namespace {

using engine::Input;

// The overlay in a tree at 1280 x 720, talking to a controller that stays
// out of the tree (no match is built): its roster and phase are set by hand.
class TouchControlsTest : public ::testing::Test {
protected:
    // The viewport is sized before the overlay joins the tree, because button positions are
    // measured from the screen corners. One frame is run so that tests start with an overlay the
    // tree has already stepped.
    void SetUp() override {
        InputSetup::setup(InputSetup::default_binds(), false);
        Input::get().release_all();
        engine::UiRoot::of(tree).set_viewport_size({1280.0f, 720.0f});
        game.local_player = &me;
        auto overlay = std::make_unique<TouchControls>();
        overlay->game = &game;
        // The tree takes ownership here; touch is only a borrowed pointer, usable while the tree
        // lives.
        touch = tree.root()->add_child(std::move(overlay));
        tree.frame(1.0 / 60.0);
    }
    void TearDown() override {
        Input::get().release_all();
    }
    // The lookup is dereferenced unchecked, so the name must be one the overlay knows.
    glm::vec2 center(std::string_view button) const {
        return touch->button_center(*TouchControls::button_named(button));
    }
    static bool pressed(std::string_view action) {
        return Input::get().is_action_pressed(action);
    }

    engine::SceneTree tree;
    Game game;
    Player me;
    TouchControls* touch = nullptr;
};

TEST_F(TouchControlsTest, ButtonsStandFromTheirCorners) {
    // The right-hand buttons are offset from the bottom right corner: 1280 - 130 = 1150 and 720 -
    // 140 = 580. Pause and camera count from the top left, and the resting stick from the bottom
    // left, with 720 - 160 = 560.
    EXPECT_EQ(center("action"), glm::vec2(1150.0f, 580.0f));
    EXPECT_EQ(center("jump"), glm::vec2(988.0f, 632.0f));
    EXPECT_EQ(center("dive"), glm::vec2(1018.0f, 482.0f));
    EXPECT_EQ(center("pause"), glm::vec2(52.0f, 52.0f));
    EXPECT_EQ(center("camera"), glm::vec2(124.0f, 52.0f));
    EXPECT_EQ(touch->drawn_stick_base(), glm::vec2(170.0f, 560.0f));
}

// Routing order: a button first, then the stick in the left half, else aiming.
TEST_F(TouchControlsTest, FingersGoToAButtonTheStickOrTheAim) {
    touch->finger_down(1, center("camera") + glm::vec2(30.0f, 0.0f));  // within 1.15 x 30
    ASSERT_EQ(touch->fingers().at(1).kind, TouchControls::Finger::Kind::BUTTON);
    EXPECT_TRUE(touch->is_held("camera"));
    EXPECT_FALSE(touch->stick_held()) << "a button in the left half never takes the stick";

    // The stick has no fixed place: its base jumps from the resting point to wherever the finger
    // lands.
    touch->finger_down(2, {300.0f, 500.0f});
    EXPECT_EQ(touch->fingers().at(2).kind, TouchControls::Finger::Kind::STICK);
    EXPECT_EQ(touch->stick_base(), glm::vec2(300.0f, 500.0f));

    touch->finger_down(3, {200.0f, 400.0f});
    EXPECT_EQ(touch->fingers().at(3).kind, TouchControls::Finger::Kind::AIM) << "the stick is taken";
    touch->finger_down(4, {900.0f, 300.0f});
    EXPECT_EQ(touch->fingers().at(4).kind, TouchControls::Finger::Kind::AIM) << "right half, no button";

    touch->finger_up(1);
    EXPECT_FALSE(touch->is_held("camera"));
    touch->finger_up(99);  // unknown: ignored
    // Fingers 2, 3 and 4 remain; lifting an unknown id neither removes nor adds an entry.
    EXPECT_EQ(touch->fingers().size(), 3u);
}

TEST_F(TouchControlsTest, StickBaseTrailsTheFingerAndFullDeflectionRuns) {
    touch->finger_down(1, {200.0f, 500.0f});
    // The finger ends 200 px from the base, past the 64 px reach, so the base is pulled along to
    // 400 - 64 = 336. Had it stayed at 200, the finger would have to travel back 136 px before the
    // stick eased off.
    touch->finger_drag(1, {400.0f, 500.0f}, {200.0f, 0.0f});
    EXPECT_EQ(touch->stick_base(), glm::vec2(336.0f, 500.0f)) << "64 px behind the finger";
    EXPECT_EQ(touch->drawn_stick_base(), glm::vec2(336.0f, 500.0f));
    EXPECT_TRUE(pressed("p1_right"));
    EXPECT_FLOAT_EQ(Input::get().get_action_raw_strength("p1_right"), 1.0f);
    EXPECT_FALSE(pressed("p1_left"));
    EXPECT_TRUE(pressed("p1_sprint"));

    // Back toward the base: under full deflection the run lets go.
    touch->finger_drag(1, {380.0f, 500.0f}, {-20.0f, 0.0f});
    // The base only moves when the finger outruns it. Here 380 - 336 = 44 px is within reach, so
    // the base stays and the deflection drops to about 0.69, enough for the direction but not for
    // the run.
    EXPECT_EQ(touch->stick_base(), glm::vec2(336.0f, 500.0f));
    EXPECT_NEAR(touch->stick_vector().x, 44.0f / 64.0f, 1e-5f);
    EXPECT_TRUE(pressed("p1_right"));
    EXPECT_FALSE(pressed("p1_sprint"));

    touch->finger_up(1);
    EXPECT_FALSE(pressed("p1_right"));
    EXPECT_FALSE(pressed("p1_sprint"));
    EXPECT_FALSE(touch->stick_held());
}

struct DeflectionCase {
    // Offset in pixels from where the finger landed; 64 is full deflection.
    glm::vec2 drag;
    std::array<bool, 4> held;  // right, left, down, up
    bool sprint;
};

class StickDeflectionTest : public TouchControlsTest, public ::testing::WithParamInterface<DeflectionCase> {};

TEST_P(StickDeflectionTest, DirectionsPassTheirThreshold) {
    const DeflectionCase& c = GetParam();
    touch->finger_down(1, {200.0f, 400.0f});
    touch->finger_drag(1, glm::vec2(200.0f, 400.0f) + c.drag, c.drag);
    // The order must match DeflectionCase::held, which is read by the same index.
    const std::array<std::string_view, 4> actions{"p1_right", "p1_left", "p1_down", "p1_up"};
    for (size_t i = 0; i < actions.size(); ++i) EXPECT_EQ(pressed(actions[i]), c.held[i]) << actions[i];
    EXPECT_EQ(pressed("p1_sprint"), c.sprint);
}

INSTANTIATE_TEST_SUITE_P(Drags, StickDeflectionTest,
                         ::testing::Values(DeflectionCase{{1.92f, 0.0f}, {false, false, false, false}, false},
                                           DeflectionCase{{-32.0f, 0.0f}, {false, true, false, false}, false},
                                           DeflectionCase{{0.0f, -64.0f}, {false, false, false, true}, true},
                                           DeflectionCase{{40.0f, 40.0f}, {true, false, true, false}, false},
                                           DeflectionCase{{60.0f, 2.0f}, {true, false, false, false}, true}));

TEST_F(TouchControlsTest, HoldingTheActionAndDraggingAims) {
    // The drag is scaled by 1.6 before it reaches the cursor: (10, -5) moves it by (16, -8), from
    // (640, 324) to (656, 316).
    game._cursor = {640.0f, 324.0f};
    touch->finger_down(5, center("action"));
    EXPECT_TRUE(pressed("p1_action"));
    touch->finger_drag(5, center("action") + glm::vec2(10.0f, -5.0f), {10.0f, -5.0f});
    EXPECT_TRUE(pressed("p1_action")) << "the press stays while aiming";
    EXPECT_NEAR(game._cursor.x, 656.0f, 1e-4f);
    EXPECT_NEAR(game._cursor.y, 316.0f, 1e-4f);

    // Draws the overlay with the button still held and counts the glyph commands, to see that some
    // text is drawn.
    engine::DrawList list;
    touch->surface()->draw.emit(list);
    int texts = 0;
    for (const auto& cmd : list.commands()) texts += cmd.glyph ? 1 : 0;
    EXPECT_GT(texts, 0);

    touch->finger_up(5);
    EXPECT_FALSE(pressed("p1_action"));
}

TEST_F(TouchControlsTest, AimingFingerMovesTheCursorWithinTheScreen) {
    game._cursor = {640.0f, 324.0f};
    touch->finger_down(1, {900.0f, 300.0f});
    // The cursor moves by the drag delta and does not jump to the finger: with the finger at 910
    // it goes from 640 to 656.
    touch->finger_drag(1, {910.0f, 300.0f}, {10.0f, 0.0f});
    EXPECT_NEAR(game._cursor.x, 656.0f, 1e-4f);
    touch->finger_drag(1, {2000.0f, 300.0f}, {5000.0f, -5000.0f});
    EXPECT_EQ(game._cursor, glm::vec2(1280.0f, 0.0f)) << "the cursor never leaves the screen";
}

TEST_F(TouchControlsTest, ServeButtonTakesTheDivePlaceWhileTheLocalPlayerServes) {
    Hud hud;
    // The HUD is local to this test while the controller belongs to the fixture and outlives it,
    // hence the reset on the last line.
    game.hud = &hud;
    game.phase = Game::SERVING;
    game._server = &me;
    // Slot 2 holds either the serve or the dive button, depending on the controller's state at the
    // time of the call.
    EXPECT_EQ(touch->shown_buttons()[2]->name, "serve");
    me.jump_serve = false;
    touch->finger_down(1, center("serve"));
    EXPECT_TRUE(me.jump_serve);
    EXPECT_EQ(hud.flash_label()->text(), "Saque viagem");
    EXPECT_FALSE(pressed("p1_dive"));
    // The type flips once per press, so the finger has to lift and land again to flip it back.
    touch->finger_up(1);
    touch->finger_down(1, center("serve"));
    EXPECT_FALSE(me.jump_serve);
    EXPECT_EQ(hud.flash_label()->text(), "Saque normal");
    touch->finger_up(1);

    // The toss has begun: the dive is back and the serve type is locked.
    game.phase = Game::TOSS;
    EXPECT_EQ(touch->shown_buttons()[2]->name, "dive");
    // Called directly, without a button, to show that the controller itself refuses the change
    // once the toss has begun.
    game._toggle_serve_type(&me);
    EXPECT_FALSE(me.jump_serve);
    touch->finger_down(1, center("dive"));
    EXPECT_TRUE(pressed("p1_dive"));
    EXPECT_FALSE(me.jump_serve);
    game.hud = nullptr;
}

TEST_F(TouchControlsTest, ReleasingEverythingLetsGoOfEveryAction) {
    touch->finger_down(1, center("jump"));
    touch->finger_down(2, {200.0f, 400.0f});
    // Dragged past the 64 px reach so that the stick holds a direction and the run, next to the
    // jump button held by the first finger.
    touch->finger_drag(2, {400.0f, 400.0f}, {200.0f, 0.0f});
    ASSERT_TRUE(pressed("p1_jump"));
    ASSERT_TRUE(pressed("p1_sprint"));
    touch->release_all();
    EXPECT_FALSE(pressed("p1_jump"));
    EXPECT_FALSE(pressed("p1_right"));
    EXPECT_FALSE(pressed("p1_sprint"));
    EXPECT_TRUE(touch->fingers().empty());
    EXPECT_FALSE(touch->stick_held());
}

TEST_F(TouchControlsTest, HiddenOverlayIgnoresTouchEventsAndRunsWhilePaused) {
    EXPECT_FALSE(touch->shown()) << "no touch controls in the settings";
    // Visibility is checked on this event path. The other tests call finger_down directly, which
    // works even though the overlay is hidden in them too.
    touch->handle_event(engine::InputEvent::touch(engine::InputEvent::Kind::TOUCH_DOWN, 1, center("jump")));
    EXPECT_FALSE(pressed("p1_jump"));
    EXPECT_EQ(touch->pause_mode(), engine::Node::PauseMode::ALWAYS);
    EXPECT_EQ(touch->layer(), 5);
}

// --- the controller's camera views and keys -------------------------------------------------------

TEST(GameViews, CycleGoesWideTvFollowWide) {
    Game game;
    Player me;
    game.local_player = &me;
    struct Step {
        bool chase;
        bool proto;
    };
    // Both flags start out true, which is the wide view. The steps are TV, follow, wide and TV
    // again, the fourth showing that the cycle wraps.
    const std::array<Step, 4> order{{{false, true}, {true, false}, {true, true}, {false, true}}};
    EXPECT_TRUE(game.chase_view);
    EXPECT_TRUE(game.proto_view);
    for (const Step& s : order) {
        game._cycle_camera();
        EXPECT_EQ(game.chase_view, s.chase);
        EXPECT_EQ(game.proto_view, s.proto);
        // The player's controls turn with the camera only in the chase views, so this flag has to
        // change together with chase_view.
        EXPECT_EQ(me.camera_relative, s.chase);
    }
}

TEST(GameViews, WithoutALocalPlayerEveryCycleEndsOnTv) {
    Game game;
    // Four steps are more than a full cycle, so a chase view would show up if it were reachable
    // with nobody to follow.
    for (int i = 0; i < 4; ++i) {
        game._cycle_camera();
        EXPECT_FALSE(game.chase_view);
    }
}

TEST(GameInput, DifficultyRebuildsTheInfoLine) {
    Game game;
    Hud hud;
    game.hud = &hud;
    game.team_size = 3;
    game.arena = 0;
    game.online = true;  // no CPU here, but an online match names the level
    game._set_difficulty(2);
    EXPECT_EQ(game.difficulty, 2);
    EXPECT_EQ(hud.extra_info, "3x3   ·   Ginásio   ·   CPU: Difícil");
    game.online = false;
    // In this mode the last part of the line names the mode, so the level just set does not
    // appear.
    game.game_mode = Game::CHAOS;
    game.arena = 1;
    game._set_difficulty(0);
    EXPECT_EQ(hud.extra_info, "3x3   ·   Praia   ·   Confusão");
    // Locals are destroyed in reverse order, so the HUD goes before the controller that points to
    // it.
    game.hud = nullptr;
}

TEST(GameInput, CoinsFlashTheirAmount) {
    Game game;
    Hud hud;
    game.hud = &hud;
    // The reason passed along does not show up in the message, only the amount does.
    game._on_coins_earned(25, "vitória");
    EXPECT_EQ(hud.flash_label()->text(), "+25 moedas!");
    game.hud = nullptr;
}

TEST(GameInput, LocalServingNeedsTheLocalServerInTheServePhase) {
    Game game;
    Player me;
    Player other;
    // With nobody assigned the answer has to be no, even though the phase already fits: it is not
    // set before the true case below.
    EXPECT_FALSE(game.local_serving());
    game.local_player = &me;
    game._server = &other;
    EXPECT_FALSE(game.local_serving());
    game._server = &me;
    EXPECT_TRUE(game.local_serving());
    // The server is still the local player, so only the phase can turn the answer to false.
    game.phase = Game::RALLY;
    EXPECT_FALSE(game.local_serving());
    EXPECT_FALSE(game.touch_ui_visible()) << "no settings service, no touch controls";
}

}  // namespace
}  // namespace tarku
