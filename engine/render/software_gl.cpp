/*
 * Asks OpenGL for the current context's renderer name and looks in it, ignoring case, for the
 * names of known CPU rasterisers.
 */
#include "engine/render/software_gl.hpp"

#include <array>
#include <cctype>
#include <string>

#include <SDL2/SDL_video.h>
#include <epoxy/gl.h>

namespace engine {

bool SoftwareGl::current() {
    if (SDL_GL_GetCurrentContext() == nullptr) return false;
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return name != nullptr && names_software(name);
}

bool SoftwareGl::names_software(std::string_view renderer) {
    std::string lower(renderer);
    // std::tolower is undefined for negative values other than EOF, which a plain char may hold,
    // hence the cast.
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    constexpr std::array<std::string_view, 4> SOFTWARE{"llvmpipe", "softpipe", "swiftshader", "software rasterizer"};
    for (std::string_view s : SOFTWARE)
        if (lower.find(s) != std::string::npos) return true;
    return false;
}

}  // namespace engine
