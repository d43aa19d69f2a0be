#include "engine/resource/font_files.hpp"

#ifndef TARKU_SOURCE_DIR
#define TARKU_SOURCE_DIR "."
#endif

namespace engine {

std::string FontFiles::asset_path(std::string_view relative) {
    std::string path = TARKU_SOURCE_DIR;
    path += "/assets/";
    path += relative;
    return path;
}

std::string FontFiles::font_path(std::string_view file) {
    std::string relative = "fonts/";
    relative += file;
    return asset_path(relative);
}

}  // namespace engine
