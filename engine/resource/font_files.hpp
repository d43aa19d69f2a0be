#pragma once

#include <string>
#include <string_view>

namespace engine {

// Where the shipped font files live. Fonts are part of the source tree
// (assets/fonts), so the build hands us the tree's location.
class FontFiles {
public:
    static constexpr std::string_view UI_FONT = "Inter-roman.var.ttf";
    static constexpr std::string_view DISPLAY_FONT = "BebasNeue-Regular.otf";
    static constexpr std::string_view FALLBACK_FONT = "DejaVuSans.ttf";

    // assets/<relative> under the source tree.
    static std::string asset_path(std::string_view relative);
    static std::string ui_font() { return font_path(UI_FONT); }
    static std::string display_font() { return font_path(DISPLAY_FONT); }
    static std::string fallback_font() { return font_path(FALLBACK_FONT); }
    static std::string font_path(std::string_view file);
};

}  // namespace engine
