/*
 * Builds the paths of shipped files by joining names onto the assets folder, which is worked out
 * on first use and then kept.
 */
#include "engine/resource/font_files.hpp"

#include "engine/io/program.hpp"

#ifndef TARKU_SOURCE_DIR
#define TARKU_SOURCE_DIR ""
#endif

namespace engine {

const std::string& FontFiles::assets_folder() {
    static const std::string folder = shipped_folder("assets", executable_folder(), TARKU_SOURCE_DIR);
    return folder;
}

std::string FontFiles::asset_path(std::string_view relative) {
    std::string path = assets_folder();
    // The separator is added here, so `relative` comes without a leading slash, as in "fonts/"
    // plus a file name.
    path += '/';
    path += relative;
    return path;
}

std::string FontFiles::font_path(std::string_view file) {
    std::string relative = "fonts/";
    relative += file;
    return asset_path(relative);
}

}  // namespace engine
