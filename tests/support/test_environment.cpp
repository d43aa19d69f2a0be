// Linked into every test program: the environment the tests expect, however
// they are started (ctest, by hand, under a debugger).
#include <cstdlib>
#include <string>

namespace {

struct TestEnvironment {
    TestEnvironment() {
        // Pictures render on Mesa with no X server; sound goes nowhere.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // Tests that write user data set their own folder; the rest stay out of $HOME.
        setenv("XDG_DATA_HOME", TARKU_TEST_DATA_DIR, 0);
    }
} const environment;

}  // namespace

// The leak checker reads these before main(). Only the graphics and
// windowing stack's own allocations are suppressed (see the file).
extern "C" const char* __lsan_default_options() {
    return "suppressions=" TARKU_SOURCE_DIR "/tools/lsan.supp";
}
