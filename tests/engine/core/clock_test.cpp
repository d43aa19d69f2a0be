/*
 * Drives a SceneTree by hand with chosen frame lengths and checks what physics steps, tweens and
 * timers make of them. One call to frame() takes real seconds; the tree turns them into whole
 * physics steps and into game time scaled by the time scale. Tweens and timers follow game time
 * unless told to ignore the scale, and stop while the tree is paused unless told to go on. Nothing
 * here waits on a real clock, so the expected values are plain sums of the frame lengths.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/node.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/timer.hpp"
#include "engine/core/tween.hpp"

using engine::Node;
using engine::Ref;
using engine::SceneTree;
using engine::Timer;
using engine::Tween;

namespace {

// Keeps the delta of each physics step, so a test can check both how many ran and how long they
// were.
class StepCounter : public Node {
public:
    std::vector<double> deltas;
    void physics_process(double d) override { deltas.push_back(d); }
};

}  // namespace

// The scale changes the length of a step, not the number of steps: one real second gives 60 steps,
// each 0.35 / 60 of a game second.
TEST(Clock, StepsFollowRealTimeNotTheTimeScale) {
    SceneTree tree;
    auto* counter = tree.root()->make_child<StepCounter>();
    tree.set_time_scale(0.35);
    // One second of real time in uneven frames.
    double frames[] = {0.004, 0.020, 0.0166, 0.031, 0.0005};
    double total = 0.0;
    int i = 0;
    while (total + 1e-9 < 1.0) {
        // Cuts the last frame short so that the lengths add up to one second whatever the uneven
        // pattern.
        double d = std::min(frames[i++ % 5], 1.0 - total);
        total += d;
        tree.frame(d);
    }
    tree.frame(1e-9);  // floating error at the boundary
    ASSERT_EQ(counter->deltas.size(), 60u);
    for (double d : counter->deltas) EXPECT_DOUBLE_EQ(d, 0.35 / 60.0);
    // Both deltas describe the latest frame, the 1e-9 one, and not the whole run.
    EXPECT_NEAR(tree.game_delta(), 0.35e-9, 1e-15);
    EXPECT_DOUBLE_EQ(tree.real_delta(), 1e-9);
}

TEST(Clock, LongFramesAreClampedToEightSteps) {
    SceneTree tree;
    auto* counter = tree.root()->make_child<StepCounter>();
    // frame() returns the number of steps it ran. Two seconds are worth 120 steps; 8 run and the
    // rest must not turn up in the next frame.
    EXPECT_EQ(tree.frame(2.0), 8);
    EXPECT_EQ(tree.frame(0.0), 0) << "the stall is dropped, not replayed";
    EXPECT_EQ(counter->deltas.size(), 8u);
}

TEST(Clock, GameTimeTweensSlowWithTheTimeScaleRealTimeOnesDoNot) {
    SceneTree tree;
    auto* holder = tree.root()->make_child<Node>("Holder");
    double game_value = 0.0, real_value = 0.0;
    // Half a real second at scale 0.5 is a quarter of a game second, so this one-second tween
    // reaches 0.25 while the one that ignores the scale reaches 0.5.
    holder->create_tween()->tween_method([&](double v) { game_value = v; }, 0.0, 1.0, 1.0);
    holder->create_tween()->set_ignore_time_scale().tween_method([&](double v) { real_value = v; }, 0.0, 1.0, 1.0);
    tree.set_time_scale(0.5);
    for (int i = 0; i < 10; ++i) tree.frame(0.05);  // half a second of real time
    EXPECT_NEAR(game_value, 0.25, 1e-9);
    EXPECT_NEAR(real_value, 0.5, 1e-9);
}

TEST(Clock, TweenSequenceParallelCallbackAndLoops) {
    SceneTree tree;
    auto* holder = tree.root()->make_child<Node>("Holder");
    std::vector<std::string> events;
    double a = 0.0, b = 0.0;
    int loops_done = 0;
    // One loop lasts a second: a group of 0.5 s in which both values move, then the callback, then
    // a 0.5 s interval. A group lasts as long as its longest member, so b is done at 0.25 s while
    // a is halfway.
    Tween* t = holder->create_tween();
    t->set_loops(2);
    t->tween_method([&](double v) { a = v; }, 0.0, 1.0, 0.5);
    t->parallel().tween_method([&](double v) { b = v; }, 0.0, 2.0, 0.25);
    t->tween_callback([&] { events.push_back("cb"); });
    t->tween_interval(0.5);
    t->finished.connect([&] { events.push_back("done"); });
    t->loop_finished.connect([&] { ++loops_done; });
    tree.frame(0.25);
    EXPECT_NEAR(a, 0.5, 1e-9);
    EXPECT_NEAR(b, 2.0, 1e-9);
    EXPECT_TRUE(events.empty());
    tree.frame(0.25);  // first group ends, callback fires
    EXPECT_EQ(events, (std::vector<std::string>{"cb"}));
    tree.frame(0.5);   // interval ends: loop 1
    EXPECT_EQ(loops_done, 1);
    // Time left over from one step has to flow into the next within the same frame, or this single
    // call could not get through group, callback and interval.
    tree.frame(1.0);   // the whole second loop
    // The finished signal comes once, after the last loop, while loop_finished also counts that
    // last one.
    EXPECT_EQ(events, (std::vector<std::string>{"cb", "cb", "done"}));
    EXPECT_EQ(loops_done, 2);
}

TEST(Clock, TweenDiesWithItsNodeAndStopsWhilePaused) {
    SceneTree tree;
    auto* holder = tree.root()->make_child<Node>("Holder");
    double v = 0.0;
    // The Ref does not keep the tween alive; it turns invalid once the tween is deleted.
    Ref<Tween> t(holder->create_tween());
    t->tween_method([&](double x) { v = x; }, 0.0, 1.0, 1.0);
    tree.set_paused(true);
    tree.frame(0.5);
    EXPECT_EQ(v, 0.0);
    tree.set_paused(false);
    tree.frame(0.25);
    EXPECT_NEAR(v, 0.25, 1e-9);
    // The node lives until the end of the next frame, so its tween still moves from 0.25 to 0.5
    // there and then no further.
    holder->queue_free();
    tree.frame(0.25);  // node freed at this frame's end
    tree.frame(0.25);
    EXPECT_FALSE(t.valid());
    EXPECT_NEAR(v, 0.5, 1e-9);
}

// An easing may leave the 0 to 1 range on the way, but must meet both ends or a tweened value
// would jump.
TEST(Clock, EasingsStartAndEndInPlace) {
    using T = Tween::Trans;
    using E = Tween::Ease;
    for (T trans : {T::LINEAR, T::SINE, T::QUAD, T::CUBIC, T::BACK, T::ELASTIC})
        for (E ease : {E::IN, E::OUT, E::IN_OUT}) {
            EXPECT_NEAR(Tween::ease(0.0, trans, ease), 0.0, 1e-9);
            EXPECT_NEAR(Tween::ease(1.0, trans, ease), 1.0, 1e-9);
        }
    EXPECT_LT(Tween::ease(0.2, T::BACK, E::IN), 0.0) << "back overshoots below the start";
    EXPECT_GT(Tween::ease(0.2, T::ELASTIC, E::OUT), 1.0) << "elastic out overshoots the end";
    EXPECT_NEAR(Tween::ease(0.5, T::QUAD, E::IN_OUT), 0.5, 1e-12);
}

TEST(Clock, TimersOnGameAndRealTime) {
    SceneTree tree;
    tree.set_time_scale(0.5);
    int game_fired = 0, real_fired = 0, repeat_fired = 0;
    tree.create_timer(1.0)->timeout.connect([&] { ++game_fired; });
    tree.create_timer(1.0, true)->timeout.connect([&] { ++real_fired; });
    // Unlike the two tree timers, this node starts only on start() and then repeats: 0.5 game
    // seconds at 0.1 each make five firings.
    auto* rep = tree.root()->make_child<Timer>();
    rep->set_wait_time(0.1);
    rep->timeout.connect([&] { ++repeat_fired; });
    rep->start();
    for (int i = 0; i < 20; ++i) tree.frame(0.05);  // one real second = half a game second
    EXPECT_EQ(game_fired, 0);
    EXPECT_EQ(real_fired, 1);
    EXPECT_EQ(repeat_fired, 5);
    for (int i = 0; i < 20; ++i) tree.frame(0.05);
    EXPECT_EQ(game_fired, 1);
    EXPECT_EQ(real_fired, 1) << "one-shot";
    EXPECT_EQ(tree.services()->find_child("SceneTreeTimer"), nullptr) << "tree timers free themselves";
}

TEST(Clock, PausedTreeRunsOnlyTimersThatAskTo) {
    SceneTree tree;
    tree.set_paused(true);
    int normal = 0, always = 0;
    tree.create_timer(0.1)->timeout.connect([&] { ++normal; });
    // The third argument lets the timer run while paused. The five frames cover 0.25 s, more than
    // twice its wait, yet it fires once.
    tree.create_timer(0.1, false, true)->timeout.connect([&] { ++always; });
    for (int i = 0; i < 5; ++i) tree.frame(0.05);
    EXPECT_EQ(normal, 0);
    EXPECT_EQ(always, 1);
}
