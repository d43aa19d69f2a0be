#pragma once

#include <memory>
#include <string>

namespace engine {
class Image;
class Texture;
}  // namespace engine

namespace tarku {

// The game's own icon, shipped as a PNG beside the fonts, and the fade
// picture behind the menu column.
class MenuIcon {
public:
    static constexpr const char* ICON_FILE = "images/icon.png";
    static constexpr int FADE_WIDTH = 256;

    static std::string icon_path();
    // Reads a PNG (or any picture stb_image knows) as RGBA; null and a message when it cannot.
    static std::shared_ptr<engine::Image> read_picture(const std::string& path, std::string& error);
    // The icon texture, or null (logged) when the file is missing or broken.
    static std::shared_ptr<engine::Texture> icon();
    // One row running from `left_alpha` to 0 in `color`, to be stretched.
    static std::shared_ptr<engine::Texture> fade(float r, float g, float b, float left_alpha);
};

}  // namespace tarku
