// The shop server: a headless process on the core frame loop.
#include "engine/core/command_line.hpp"
#include "engine/core/log.hpp"
#include "engine/core/main_loop.hpp"
#include "engine/core/scene_tree.hpp"

int main(int argc, char** argv) {
    engine::CommandLine::set(argc, argv);
    engine::SceneTree tree;
    engine::MainLoop loop(tree);
    engine::MainLoop::install_signal_handlers();
    loop.set_max_fps(30);
    return loop.run();
}
