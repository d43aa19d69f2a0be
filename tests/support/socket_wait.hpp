#pragma once

// Waiting for what a test cannot drive itself: a real socket, another thread
// or another process. The bound is generous, because a loaded machine is
// slow; every wait ends as soon as its condition holds, so a passing test
// never comes near it.

#include <chrono>
#include <functional>
#include <thread>

namespace test_support {

inline constexpr int SOCKET_WAIT_MS = 30000;

// Runs `step` (if any) and checks `done` until it holds or `bound_ms` pass,
// pausing `pause_ms` between rounds; whether `done` held.
inline bool wait_until(const std::function<bool()>& done, const std::function<void()>& step = {},
                       int bound_ms = SOCKET_WAIT_MS, int pause_ms = 1) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(bound_ms);
    while (true) {
        if (step) step();
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
    }
}

}  // namespace test_support
