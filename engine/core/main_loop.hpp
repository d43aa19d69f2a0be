#pragma once

#include <chrono>
#include <functional>

namespace engine {

class SceneTree;

// The headless frame loop: runs tree frames at a frame-rate cap (changeable
// while running), measures the frames per second and stops cleanly on
// SIGINT/SIGTERM or when the tree asks to quit. App drives the same loop with
// a window on top through the two hooks.
class MainLoop {
public:
    explicit MainLoop(SceneTree& tree) : _tree(tree) {}

    // 0 = no cap.
    void set_max_fps(int fps) { _max_fps = fps < 0 ? 0 : fps; }
    int max_fps() const { return _max_fps; }
    double measured_fps() const { return _measured_fps; }

    // Before each frame (event polling) and after it (drawing, presenting).
    std::function<void()> before_frame;
    std::function<void()> after_frame;

    // Runs until a stop; returns the exit code.
    int run();
    // One frame of the given real length (no waiting).
    void run_frame(double real_delta);
    void request_stop(int exit_code = 0);
    bool stopping() const;

    // SIGINT and SIGTERM set a flag that every running loop sees.
    static void install_signal_handlers();
    static bool stop_signalled();
    static void clear_stop_signal();

private:
    SceneTree& _tree;
    int _max_fps = 60;
    double _measured_fps = 0.0;
    bool _stop = false;
    int _exit_code = 0;
    int _frames_in_window = 0;
    std::chrono::steady_clock::time_point _window_start{};
};

}  // namespace engine
