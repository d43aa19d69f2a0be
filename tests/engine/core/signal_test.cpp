/*
 * Checks which listeners a signal calls when receivers die, or when listeners connect, disconnect
 * or emit again in the middle of an emission.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/signal.hpp"

using engine::Object;
using engine::Signal;

TEST(SignalTest, ListenersOfADeadReceiverAreDropped) {
    Signal<int> s;
    int calls = 0;
    auto receiver = std::make_unique<Object>();
    s.connect(receiver.get(), [&](int v) { calls += v; });
    s.emit(2);
    // The signal was not told to disconnect; the receiver's death alone must drop the listener, so
    // the 5 is never added.
    receiver.reset();
    s.emit(5);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(s.listener_count(), 0u);
}

TEST(SignalTest, ReceiverDyingDuringEmissionIsNotCalledAfter) {
    Signal<> s;
    auto receiver = std::make_unique<Object>();
    int later = 0;
    s.connect([&] { receiver.reset(); });
    s.connect(receiver.get(), [&] { ++later; });
    s.emit();
    EXPECT_EQ(later, 0);
}

TEST(SignalTest, ReentrantEmissionConnectAndDisconnect) {
    Signal<int> s;
    std::vector<int> seen;
    // Declared ahead of the first listener, which captures it by reference and reads it after the
    // id is assigned below.
    Signal<int>::Id second = 0;
    s.connect([&](int depth) {
        seen.push_back(depth);
        if (depth == 0) {
            s.connect([&](int d) { seen.push_back(100 + d); });  // first called by the next emission
            s.emit(1);                                           // re-entrant
            s.disconnect(second);
        }
    });
    second = s.connect([&](int d) { seen.push_back(10 + d); });
    s.emit(0);
    // Outer: listener 1 (0), inner emission: 1 (1), second (11), then second was disconnected.
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 11, 101}));
    seen.clear();
    s.emit(5);
    EXPECT_EQ(seen, (std::vector<int>{5, 105}));
}

TEST(SignalTest, ConnectOnceRunsOnceEvenWhenReemittedFromItself) {
    Signal<> s;
    int calls = 0;
    Object owner;
    // The listener has to be removed before it is called, or the emit inside would call it again
    // without end.
    s.connect_once(&owner, [&] {
        ++calls;
        s.emit();
    });
    s.emit();
    s.emit();
    EXPECT_EQ(calls, 1);
}
