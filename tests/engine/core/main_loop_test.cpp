/*
 * Runs the real loop until something stops it: a node that quits the tree with a code, or a stop
 * signal, which ends it with code 0. The stop signal is kept outside any one loop, so the test
 * that raises it also clears it.
 */
#include <gtest/gtest.h>

#include <csignal>

#include "engine/core/main_loop.hpp"
#include "engine/core/node.hpp"
#include "engine/core/scene_tree.hpp"

namespace {

// Quits the tree after a number of frames.
class QuitAfter : public engine::Node {
public:
    explicit QuitAfter(int frames) : _left(frames) {}
    int seen = 0;
    void process(double) override {
        ++seen;
        // The count reaches zero in the last wanted frame, so quit is called once.
        if (--_left == 0) tree()->quit(3);
    }

private:
    int _left;
};

}  // namespace

TEST(MainLoopTest, RunsUntilTheTreeQuitsAndReturnsItsCode) {
    engine::SceneTree tree;
    auto* q = tree.root()->make_child<QuitAfter>(3);
    engine::MainLoop loop(tree);
    loop.set_max_fps(0);
    EXPECT_EQ(loop.run(), 3);
    EXPECT_EQ(q->seen, 3);
}

TEST(MainLoopTest, StopSignalEndsTheLoopAndTheCapCanChangeWhileRunning) {
    // Must come before the raise, since SIGTERM would otherwise end the whole test program.
    engine::MainLoop::install_signal_handlers();
    engine::SceneTree tree;
    engine::MainLoop loop(tree);
    int frames = 0;
    loop.after_frame = [&] {
        ++frames;
        if (frames == 2) loop.set_max_fps(1000);
        if (frames == 5) std::raise(SIGTERM);
    };
    EXPECT_EQ(loop.run(), 0);
    EXPECT_EQ(frames, 5);
    EXPECT_EQ(loop.max_fps(), 1000);
    // A stop left pending could end a loop started later in this process.
    engine::MainLoop::clear_stop_signal();
}
