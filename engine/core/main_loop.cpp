/*
 * Repeats tree frames until the loop, the tree or a signal asks to stop. Each pass times the gap
 * since the previous one, runs the hooks around the tree's frame, updates the measured rate and
 * then waits out the cap.
 */
#include "engine/core/main_loop.hpp"

#include <atomic>
#include <csignal>
#include <thread>

#include "engine/core/scene_tree.hpp"

namespace engine {

namespace {

// Shared by all loops and kept until clear_stop_signal(); until then a new run() returns without a
// frame.
std::atomic<bool> g_stop_signal{false};

// A handler may interrupt any code, so it does no more than store the flag.
extern "C" void on_stop_signal(int) { g_stop_signal.store(true); }

}  // namespace

void MainLoop::install_signal_handlers() {
    struct sigaction sa {};
    sa.sa_handler = on_stop_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

bool MainLoop::stop_signalled() { return g_stop_signal.load(); }
void MainLoop::clear_stop_signal() { g_stop_signal.store(false); }

void MainLoop::request_stop(int exit_code) {
    _stop = true;
    _exit_code = exit_code;
}

bool MainLoop::stopping() const { return _stop || _tree.quit_requested() || stop_signalled(); }

void MainLoop::run_frame(double real_delta) {
    if (before_frame) before_frame();
    _tree.frame(real_delta);
    if (after_frame) after_frame();
}

int MainLoop::run() {
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    _window_start = last;
    _frames_in_window = 0;
    while (!stopping()) {
        auto now = clock::now();
        // The time between frame starts, waiting included; the first frame gets nearly zero.
        double delta = std::chrono::duration<double>(now - last).count();
        last = now;
        run_frame(delta);

        ++_frames_in_window;
        double window = std::chrono::duration<double>(clock::now() - _window_start).count();
        // Averages over at least half a second: 30 frames in 0.5 s read as 60.
        if (window >= 0.5) {
            _measured_fps = _frames_in_window / window;
            _frames_in_window = 0;
            _window_start = clock::now();
        }
        if (_max_fps > 0) {
            // Counted from the frame's start, so work uses up part of the wait: at 50 fps, a frame
            // that took 15 ms waits 5 more. A late frame does not shorten the next one.
            auto next = now + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / _max_fps));
            // Sleep in short slices so a stop signal is seen quickly.
            while (!stopping() && clock::now() < next)
                std::this_thread::sleep_for(std::min<clock::duration>(next - clock::now(), std::chrono::milliseconds(20)));
        }
    }
    // The tree's exit code wins over the one given to request_stop().
    if (_tree.quit_requested()) return _tree.exit_code();
    return _exit_code;
}

}  // namespace engine
