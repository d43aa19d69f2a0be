#pragma once

#include <string_view>

namespace engine {

// Whether the current GL context rasterises on the CPU (Mesa's llvmpipe and
// softpipe, SwiftShader, the generic software rasteriser). There every
// multisample costs a whole extra fragment, so callers can choose plainer
// settings.
class SoftwareGl {
public:
    // Needs a current context; false without one.
    static bool current();
    // The test behind current(), on a GL_RENDERER string.
    static bool names_software(std::string_view renderer);
};

}  // namespace engine
