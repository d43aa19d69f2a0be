/*
 * Checks how nodes live in a SceneTree: lookup by path, the order of callbacks, pausing, and when
 * nodes and scenes are really swapped or deleted. Probe nodes write their callbacks to a log that
 * the test compares with the expected order. Deletions and scene changes asked for during a frame
 * take effect at its end, and nodes added during a pass wait for the next one. The raw pointers
 * stay usable until then, and Ref handles tell afterwards whether a node is gone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/node.hpp"
#include "engine/core/scene_tree.hpp"

using engine::Node;
using engine::Ref;
using engine::SceneTree;

namespace {

// Records every callback into a shared log.
class Probe : public Node {
public:
    // The log is borrowed. The tests declare it before the tree, so it is destroyed after the
    // probes that point to it.
    Probe(std::string name, std::vector<std::string>* log) : Node(std::move(name)), _log(log) {}
    std::function<void()> on_process;
    std::function<void()> on_physics;
    void ready() override { _log->push_back("ready " + name()); }
    void process(double) override {
        // Logged before the hook runs, so whatever the hook sets off appears later in the log.
        _log->push_back("process " + name());
        if (on_process) on_process();
    }
    void physics_process(double) override {
        _log->push_back("physics " + name());
        if (on_physics) on_physics();
    }
    void exit_tree() override { _log->push_back("exit " + name()); }

private:
    std::vector<std::string>* _log;
};

}  // namespace

TEST(NodeTree, PathsAndLookup) {
    SceneTree tree;
    auto* a = tree.root()->make_child<Node>("A");
    auto* b = a->make_child<Node>("B");
    auto* c = b->make_child<Node>("C");
    EXPECT_EQ(tree.root()->get_node("A/B/C"), c);
    EXPECT_EQ(c->get_node(".."), b);
    // Goes up twice, from C to B to A, and then down to A's child B.
    EXPECT_EQ(c->get_node("../../B"), b);
    EXPECT_EQ(c->get_node("/root/A/B"), b);
    EXPECT_EQ(c->get_node("/A/B"), nullptr) << "absolute paths start with the root's name";
    EXPECT_EQ(tree.root()->get_node("A/missing"), nullptr);
    EXPECT_EQ(tree.root()->find_child("C"), c);
    // With false the search stops at direct children, and C is three levels down.
    EXPECT_EQ(tree.root()->find_child("C", false), nullptr);
    EXPECT_TRUE(a->is_ancestor_of(c));
    EXPECT_FALSE(c->is_ancestor_of(a));
}

TEST(NodeTree, ReadyRunsChildrenFirstAndOnce) {
    std::vector<std::string> log;
    SceneTree tree;
    auto parent = std::make_unique<Probe>("P", &log);
    // The parent is not in a tree yet, so nothing is ready at this point; both callbacks run when
    // the whole branch is added below.
    parent->make_child<Probe>("C", &log);
    Node* p = tree.root()->add_child(std::move(parent));
    EXPECT_EQ(log, (std::vector<std::string>{"ready C", "ready P"}));
    // Ownership comes back to the caller, so the branch survives outside the tree and can be added
    // again.
    auto held = tree.root()->remove_child(p);
    tree.root()->add_child(std::move(held));
    EXPECT_EQ(log, (std::vector<std::string>{"ready C", "ready P", "exit C", "exit P"}))
        << "re-entering runs exit but not ready again";
}

TEST(NodeTree, QueueFreeInsideCallbacksWaitsForFrameEnd) {
    std::vector<std::string> log;
    SceneTree tree;
    auto* a = tree.root()->make_child<Probe>("A", &log);
    auto* b = tree.root()->make_child<Probe>("B", &log);
    // Plain pointers cannot tell that their node was deleted; these handles can.
    Ref<Node> ra(a), rb(b);
    // A frees itself and B while processing: B still runs this frame, both go at frame end.
    a->on_process = [&] {
        a->queue_free();
        b->queue_free();
        a->queue_free();  // twice is harmless
    };
    tree.frame(0.0);
    EXPECT_FALSE(ra.valid());
    EXPECT_FALSE(rb.valid());
    std::vector<std::string> want{"process A", "process B", "exit A", "exit B"};
    // The log opens with the two ready entries, so just the last four are compared.
    EXPECT_EQ(std::vector<std::string>(log.end() - 4, log.end()), want);
    tree.frame(0.0);  // nothing dangling is visited
}

// Both nodes end up in the queue, and P owns C, so C must be deleted once and not a second time
// through its own request.
TEST(NodeTree, FreeingAParentFreesItsSubtreeEvenIfAChildWasQueuedToo) {
    std::vector<std::string> log;
    SceneTree tree;
    auto* p = tree.root()->make_child<Probe>("P", &log);
    auto* c = p->make_child<Probe>("C", &log);
    Ref<Node> rc(c);
    // The child is queued before its parent.
    c->on_process = [&] {
        c->queue_free();
        p->queue_free();
    };
    tree.frame(0.0);
    EXPECT_FALSE(rc.valid());
    EXPECT_EQ(tree.root()->find_child("P"), nullptr);
}

TEST(NodeTree, ParentStepsBeforeChildrenAndPriorityOrders) {
    std::vector<std::string> log;
    SceneTree tree;
    auto* p = tree.root()->make_child<Probe>("P", &log);
    p->make_child<Probe>("C", &log);
    auto* late = tree.root()->make_child<Probe>("Late", &log);
    auto* early = tree.root()->make_child<Probe>("Early", &log);
    // Lower numbers run first. Late was added before Early, so the order found comes from the
    // priorities; P and C keep the default, and with it parent before child.
    late->set_process_priority(10);
    early->set_process_priority(-10);
    // Drops the ready entries written while the tree was built.
    log.clear();
    tree.physics_step();
    EXPECT_EQ(log, (std::vector<std::string>{"physics Early", "physics P", "physics C", "physics Late"}));
}

TEST(NodeTree, PauseModes) {
    std::vector<std::string> log;
    SceneTree tree;
    auto* normal = tree.root()->make_child<Probe>("N", &log);
    auto* always = tree.root()->make_child<Probe>("A", &log);
    auto* menu = tree.root()->make_child<Probe>("M", &log);
    // Sets no mode of its own, so it has to follow its parent, whose mode is set after this child
    // was made.
    auto* inherits = always->make_child<Probe>("AI", &log);
    always->set_pause_mode(Node::PauseMode::ALWAYS);
    menu->set_pause_mode(Node::PauseMode::WHEN_PAUSED);
    tree.set_paused(true);
    EXPECT_FALSE(normal->can_process());
    EXPECT_TRUE(always->can_process());
    EXPECT_TRUE(inherits->can_process());
    EXPECT_TRUE(menu->can_process());
    tree.set_paused(false);
    EXPECT_TRUE(normal->can_process());
    // WHEN_PAUSED is the reverse of the normal mode, not an addition to it: the node rests while
    // the game runs.
    EXPECT_FALSE(menu->can_process());
}

TEST(NodeTree, SceneChangeIsDeferredAndServicesStay) {
    SceneTree tree;
    auto* service = tree.services()->make_child<Node>("Net");
    Ref<Node> rs(service);
    tree.change_scene(std::make_unique<Node>("Menu"));
    // The request is only stored; the new scene takes its place at the end of the next frame, so
    // code running in the old scene never loses it midway.
    EXPECT_EQ(tree.current_scene(), nullptr);
    tree.frame(0.0);
    ASSERT_NE(tree.current_scene(), nullptr);
    Ref<Node> menu(tree.current_scene());
    tree.change_scene(std::make_unique<Node>("Match"));
    EXPECT_EQ(tree.current_scene()->name(), "Menu");
    tree.frame(0.0);
    EXPECT_FALSE(menu.valid());
    EXPECT_EQ(tree.current_scene()->name(), "Match");
    // Services hang beside the scene under the root, so replacing the scene leaves them and their
    // paths alone.
    EXPECT_TRUE(rs.valid());
    EXPECT_EQ(tree.root()->get_node("Services/Net"), service);
}

TEST(NodeTree, NodesAddedDuringAPassJoinTheNextOne) {
    std::vector<std::string> log;
    SceneTree tree;
    auto* a = tree.root()->make_child<Probe>("A", &log);
    a->on_process = [&] {
        // The check keeps the second frame from adding another New, which would put a further node
        // in the tree.
        if (!a->find_child("New")) a->make_child<Probe>("New", &log);
    };
    tree.frame(0.0);
    log.clear();
    tree.frame(0.0);
    EXPECT_EQ(log, (std::vector<std::string>{"process A", "process New"}));
}
