#pragma once

#include <string_view>

namespace engine {

// Named steps of the file writes in atomic_file ("temp", "temp_sync",
// "rename", "folder_sync", "append", "append_sync", "append_folder_sync",
// "remove", "remove_folder_sync") where a test can stop a
// real process dead or make one call fail, to prove that a crash or an error
// at that step loses nothing. Armed by the environment variable
// TARKU_FAULT_AT, read once, or by arm(): "<step>@<n>:kill" sends SIGKILL to the process
// just before the n-th time (from 1) it reaches the step; "<step>@<n>:fail"
// makes that one call fail with EIO instead, and "<step>@<n>+:fail" that
// call and every later one. Several rules may be given,
// separated by commas. Unset, every step simply goes on.
class FaultPoint {
public:
    // 0: go on with the step. Otherwise the errno the step fails with.
    static int reach(std::string_view step);
    // Replaces the rules (same form as the variable) and starts every count
    // again: for a test that drives the writes in its own process.
    static void arm(std::string_view rules);
};

}  // namespace engine
