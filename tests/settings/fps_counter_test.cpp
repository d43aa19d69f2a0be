#include <gtest/gtest.h>

#include "engine/core/scene_tree.hpp"
#include "src/settings/fps_counter.hpp"

using tarku::FpsCounter;

namespace {

// The counter as the settings service holds it: under a node that runs
// while the game is paused.
struct CounterTree {
    engine::SceneTree tree;
    FpsCounter* counter = nullptr;
    double fps = 60.0;
    CounterTree() {
        auto* service = tree.services()->make_child<engine::Node>("Service");
        service->set_pause_mode(engine::Node::PauseMode::ALWAYS);
        counter = service->make_child<FpsCounter>();
        counter->measured_fps = [this] { return fps; };
    }
    // 0.125 s frames add up exactly to the half-second period.
    void frames(int count, double length = 0.125) {
        for (int i = 0; i < count; ++i) tree.frame(length);
    }
};

TEST(FpsCounter, WritesAtOnceThenTwiceASecondOfRealTime) {
    CounterTree t;
    EXPECT_EQ(t.counter->layer(), 120);
    t.frames(1);
    EXPECT_EQ(t.counter->text(), "60 FPS");
    t.fps = 57.9;
    t.frames(3);
    EXPECT_EQ(t.counter->text(), "60 FPS");
    t.frames(1);
    EXPECT_EQ(t.counter->text(), "57 FPS");

    // Slow motion does not slow it: the period stays half a second of real time.
    t.tree.set_time_scale(0.1);
    t.fps = 30.0;
    t.frames(3);
    EXPECT_EQ(t.counter->text(), "57 FPS");
    t.frames(1);
    EXPECT_EQ(t.counter->text(), "30 FPS");
}

TEST(FpsCounter, StopsWhilePausedOrHidden) {
    CounterTree t;
    t.frames(1);
    t.fps = 20.0;
    t.tree.set_paused(true);
    t.frames(12);
    EXPECT_EQ(t.counter->text(), "60 FPS");  // keeps its last text
    t.tree.set_paused(false);
    t.counter->hide();
    t.frames(12);
    EXPECT_EQ(t.counter->text(), "60 FPS");
    t.counter->show();
    t.frames(4);
    EXPECT_EQ(t.counter->text(), "20 FPS");
}

}  // namespace
