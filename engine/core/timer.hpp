#pragma once

#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"

namespace engine {

// Counts down on game time (slowed by the time scale) or real time and
// emits `timeout`. Runs while paused when its pause mode says so.
class Timer : public Node {
public:
    explicit Timer(std::string name = "Timer") : Node(std::move(name)) {}

    void set_wait_time(double seconds) { _wait = seconds > 0.0 ? seconds : 0.0; }
    double wait_time() const { return _wait; }
    void set_one_shot(bool on) { _one_shot = on; }
    bool one_shot() const { return _one_shot; }
    void set_autostart(bool on) { _autostart = on; }
    // Real time ignores the tree's time scale.
    void set_real_time(bool on) { _real_time = on; }
    bool real_time() const { return _real_time; }
    // Frees the timer after a one-shot timeout (timers made by the tree).
    void set_free_on_timeout(bool on) { _free_on_timeout = on; }

    void start(double seconds = -1.0);
    void stop() { _running = false; }
    bool is_stopped() const { return !_running; }
    double time_left() const { return _running ? _left : 0.0; }

    Signal<> timeout;

    void ready() override;
    void process(double delta) override;

private:
    double _wait = 1.0;
    double _left = 0.0;
    bool _one_shot = false;
    bool _autostart = false;
    bool _real_time = false;
    bool _running = false;
    bool _free_on_timeout = false;
};

}  // namespace engine
