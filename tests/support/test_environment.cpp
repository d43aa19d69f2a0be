// Linked into every test program: the environment the tests expect, however
// they are started (ctest, by hand, under a debugger).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/net/endpoint_guard.hpp"

namespace {

// Tests talk to this machine only. A test that reaches for anything else
// fails with the host's name, rather than passing by luck when the network
// is down and failing when it is up.
bool allow_only_this_machine(std::string_view host) {
    if (engine::EndpointGuard::is_loopback(host)) return true;
    // Reserved names that never resolve anywhere: refused as a name server
    // would refuse them, without asking one.
    if (host.ends_with(".invalid")) return false;
    ADD_FAILURE() << "a test reached for a host outside this machine: " << host;
    return false;
}

struct TestEnvironment {
    TestEnvironment() {
        // Pictures render on Mesa with no X server; sound goes nowhere.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // Tests that write user data set their own folder; the rest stay out of $HOME.
        setenv("XDG_DATA_HOME", TARKU_TEST_DATA_DIR, 0);
        // Nor does Mesa's shader cache, which would go to ~/.cache.
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
        // Every endpoint on loopback, port 9 (discard: refused at once), also
        // for the programs the tests start: the room server, the shop and the
        // shop server's reward key list. Fixtures point them at their own servers.
        setenv("TARKU_ROOM_SERVER", "127.0.0.1", 0);
        setenv("TARKU_SHOP_URL", "http://127.0.0.1:9", 0);
        setenv("TARKU_KEYS_URL", "http://127.0.0.1:9/chaves.json", 0);
        engine::EndpointGuard::set_check(allow_only_this_machine);
    }
} const environment;

}  // namespace

// The sanitizers read these before main().
// The address sanitizer's tracking of dynamic TLS misreads this glibc's
// thread vectors once the GL driver has loaded its own TLS: the leak checker
// then scans a garbage range at exit and faults ("Tracer caught signal 11"),
// failing whichever picture test happens to lay memory out that way.
// Static TLS and every thread's stack are still scanned.
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}

// The leak checker reads these before main(). Only the graphics and
// windowing stack's own allocations are suppressed (see the file).
extern "C" const char* __lsan_default_options() {
    return "suppressions=" TARKU_SOURCE_DIR "/tools/lsan.supp";
}
