/*
 * Plays an Intro by hand, step by step, and checks its clock, fade, title, letterbox bars and
 * camera path against exact times. The fixture sets up a match camera as the target; play hands it
 * to the intro, which takes over the view and gives it back when it ends or is skipped, emitting
 * finished once. Tree frames of zero seconds serve only to let an ended intro leave the tree.
 */
#include "src/game/presentation/intro.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/scene_tree.hpp"
#include "engine/input/input.hpp"
#include "engine/input/input_event.hpp"
#include "engine/scene/camera_3d.hpp"

namespace tarku {
namespace {

// The lengths add up to 2.6 + 1.9 + 1.9 + 1.8 = 8.2 s. The last shot leaves both optional end
// points empty, and it starts where the fallback shot does.
const std::vector<IntroShot> GYM_SHOTS{
    {2.6f, {-14.0f, 6.0f, 10.0f}, glm::vec3(-6.0f, 4.0f, 9.0f), {0.0f, 1.0f, 0.0f}, glm::vec3(0.0f, 1.5f, 0.0f)},
    {1.9f, {10.0f, 3.0f, -8.0f}, glm::vec3(4.0f, 2.0f, -7.0f), {0.0f, 1.0f, 0.0f}, glm::vec3(0.0f, 2.0f, 0.0f)},
    {1.9f, {0.0f, 2.0f, 9.0f}, glm::vec3(0.0f, 5.0f, 9.0f), {0.0f, 2.4f, 0.0f}, glm::vec3(0.0f, 1.0f, 0.0f)},
    {1.8f, {-4.0f, 11.0f, 0.0f}, {}, {3.0f, 0.0f, 0.0f}, {}},
};

// Repeats the intro's camera sway, so a change to its frequencies or phases must be made here too.
// It isn't zero at t = 0: the offset is about (0, 0.84, 0.91) times HANDHELD, which is why even
// the first position check adds it.
glm::vec3 sway_at(float t) {
    return glm::vec3(std::sin(1.7f * t), std::sin(2.3f * t + 1.0f), std::sin(1.3f * t + 2.0f)) * Intro::HANDHELD;
}

class IntroTest : public ::testing::Test {
protected:
    // The match camera is current before any intro starts, so the tests can see the view leave it
    // and come back. Its position, aim and 70 degree field of view are what the last shot must
    // blend into. Counting finished, instead of setting a flag, exposes a second emission.
    void SetUp() override {
        target = tree.root()->make_child<engine::Camera3D>("MatchCamera");
        target->set_position(glm::vec3(-9.0f, 5.0f, 0.0f));
        target->look_at(glm::vec3(0.0f, 1.0f, 0.0f));
        target->set_fov(70.0f);
        target->make_current();
        intro = tree.root()->make_child<Intro>();
        intro->finished.connect([this] { ++finished; });
    }
    void play(const std::vector<IntroShot>& shots) { intro->start(target, shots, "[color=#3373e6]AZUL[/color]", "1x1"); }
    // Steps whole frames of 1/20 s until the intro's clock reaches `t`.
    void run_to(double t) {
        while (intro->is_playing() && intro->time() + 1e-9 < t) intro->step(std::min(Intro::MAX_STEP, t - intro->time()));
    }
    engine::SceneTree tree;
    engine::Camera3D* target = nullptr;
    Intro* intro = nullptr;
    int finished = 0;
};

TEST_F(IntroTest, FallbackShotLastsTwoSecondsWithItsFadeTitleAndBars) {
    play({});
    EXPECT_DOUBLE_EQ(intro->duration(), 2.0);
    ASSERT_TRUE(intro->is_playing());
    EXPECT_TRUE(intro->camera()->current());
    EXPECT_FALSE(target->current());
    EXPECT_FLOAT_EQ(intro->fade_alpha(), 1.0f);
    EXPECT_FLOAT_EQ(intro->title_alpha(), 0.0f);
    EXPECT_NEAR(glm::distance(intro->camera()->global_position(), glm::vec3(-4.0f, 11.0f, 0.0f) + sway_at(0.0f)),
                0.0f, 1e-4f);
    run_to(0.5);
    EXPECT_NEAR(intro->fade_alpha(), 0.0f, 1e-5f);
    run_to(0.7);
    EXPECT_NEAR(intro->title_alpha(), 1.0f, 1e-5f);
    run_to(1.6);
    EXPECT_NEAR(intro->bar_factor(), 1.0f, 1e-5f);
    EXPECT_NEAR(intro->title_alpha(), 1.0f, 1e-5f);
    // The bars leave over the last 0.4 s, so with 0.2 s to go they are at 0.2 / 0.4 = 0.5.
    run_to(1.8);
    EXPECT_NEAR(intro->bar_factor(), 0.5f, 1e-4f);
    EXPECT_TRUE(intro->is_playing());
    run_to(2.0);
    EXPECT_FALSE(intro->is_playing());
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(target->current());
    // run_to still reads the intro after the step that ends it, so the node must live until the
    // tree's next frame and be gone after it.
    tree.frame(0.0);
    EXPECT_EQ(tree.root()->find_child("Intro", false), nullptr);
}

TEST_F(IntroTest, GymShotsLastEightPointTwoSecondsAndMoveWithSmoothstep) {
    play(GYM_SHOTS);
    EXPECT_NEAR(intro->duration(), 8.2, 1e-5);
    run_to(2.6);
    EXPECT_NEAR(intro->title_alpha(), 0.0f, 1e-5f);
    // Halfway through the second shot: smoothstep(0.5) = 0.5 between its ends.
    run_to(2.6 + 0.95);
    // Without sway, the midpoint of (10, 3, -8) and (4, 2, -7) is (7, 2.5, -7.5).
    const IntroShot& second = GYM_SHOTS[1];
    const glm::vec3 expected = glm::mix(second.from, *second.to, 0.5f) + sway_at(float(intro->time()));
    EXPECT_NEAR(glm::distance(intro->camera()->global_position(), expected), 0.0f, 1e-3f);
    // The same 0.4 s as in the short intro, now counted back from 8.2 s: the bars follow the end
    // of the whole intro, not of a shot.
    run_to(8.2 - 0.4);
    EXPECT_NEAR(intro->bar_factor(), 1.0f, 1e-4f);
    run_to(8.2 - 0.2);
    EXPECT_NEAR(intro->bar_factor(), 0.5f, 1e-3f);
}

TEST_F(IntroTest, LastShotBlendsIntoTheMatchCamera) {
    play({});
    // Stops one step short of the end, while the intro's own camera still has the view. By then it
    // must almost match the target, so the switch doesn't show: a dot product of 0.9999 between
    // the view directions allows less than one degree.
    run_to(2.0 - Intro::MAX_STEP);
    const engine::Transform3D goal = target->global_transform();
    const engine::Transform3D got = intro->camera()->global_transform();
    EXPECT_LT(glm::distance(got.origin, goal.origin), 0.01f);
    EXPECT_GT(glm::dot(glm::normalize(-got.basis[2]), glm::normalize(-goal.basis[2])), 0.9999f);
    EXPECT_NEAR(intro->camera()->fov(), 70.0f, 0.05f);
}

TEST_F(IntroTest, ASlowFrameAdvancesOnlyTheCappedStep) {
    play(GYM_SHOTS);
    // Half a second counts as one step of 0.05 s, and a negative step leaves the clock where it
    // was.
    intro->step(0.5);
    EXPECT_NEAR(intro->time(), 0.05, 1e-9);
    intro->step(-1.0);
    EXPECT_NEAR(intro->time(), 0.05, 1e-9);
}

TEST_F(IntroTest, FreshPressesSkipAndRepeatsOrMotionDoNot) {
    struct Case {
        const char* name;
        engine::InputEvent event;
        bool skips;
    };
    const Case cases[] = {
        {"key repeat", engine::InputEvent::key(44, true, 0, true), false},
        {"key release", engine::InputEvent::key(44, false), false},
        {"mouse motion", engine::InputEvent::mouse_motion({10.0f, 10.0f}, {1.0f, 0.0f}), false},
        {"key press", engine::InputEvent::key(41, true), true},
        {"mouse press", engine::InputEvent::mouse_button_event(1, true), true},
        {"pad press", engine::InputEvent::pad_button_event(0, 0, true), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new intro, because the frame at the end of the loop removes the one
        // that was played.
        intro = tree.root()->make_child<Intro>();
        finished = 0;
        intro->finished.connect([this] { ++finished; });
        play({});
        run_to(0.8);
        EXPECT_EQ(intro->handle_input(c.event), c.skips);
        EXPECT_EQ(finished, c.skips ? 1 : 0);
        EXPECT_EQ(target->current(), c.skips);
        // For events that don't skip, the first call ends the intro and the second must do
        // nothing. For those that do, both come after the end. The count is 1 either way.
        intro->skip();
        intro->skip();
        EXPECT_EQ(finished, 1) << "finished is emitted once";
        tree.frame(0.0);
    }
}

TEST_F(IntroTest, TheSkippingPressIsConsumedBeforeTheInterface) {
    play({});
    int seen = 0;
    engine::Object listener;
    // This listener stands in for the interface. It hears the release but not the press, since the
    // intro took that one.
    engine::Input::get().event.connect(&listener, [&seen](const engine::InputEvent&) { ++seen; });
    engine::Input::get().parse_event(engine::InputEvent::key(41, true));  // Escape
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(seen, 0);
    engine::Input::get().parse_event(engine::InputEvent::key(41, false));
    EXPECT_EQ(seen, 1) << "after the intro, events reach the interface again";
    // Input is shared by the whole process, so its frame is closed here instead of being left open
    // for the next test.
    engine::Input::get().end_frame();
}

}  // namespace
}  // namespace tarku
