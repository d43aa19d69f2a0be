#pragma once

// SDL unloads the GL driver when its video subsystem stops; whatever Mesa
// still held then shows up as leaks in a module that no longer exists, out
// of reach of the suppressions file. Keeping the driver loaded lets the
// leak checker name it. Call it before the first window of a test.

#include <dlfcn.h>

namespace test_support {

inline void keep_gl_driver_loaded() {
    static bool done = [] {
        for (const char* lib : {"libEGL_mesa.so.0", "libglapi.so.0", "libgallium_dri.so",
                                "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
            dlopen(lib, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
        return true;
    }();
    (void)done;
}

}  // namespace test_support
