#pragma once

#include <string>
#include <string_view>

namespace engine {

// Where the shipped fonts (and the other files of assets/) live: in the
// assets/ folder beside the program, where every build copies them and an
// install puts them, as it does data/. A program run without those copies
// (built by hand, say) falls back to the source tree's assets/.
class FontFiles {
public:
    static constexpr std::string_view UI_FONT = "Inter-roman.var.ttf";
    static constexpr std::string_view DISPLAY_FONT = "BebasNeue-Regular.otf";
    static constexpr std::string_view FALLBACK_FONT = "DejaVuSans.ttf";

    // assets/<relative>, beside the program or else in the source tree.
    static std::string asset_path(std::string_view relative);
    // The assets/ folder in use, decided once per process.
    static const std::string& assets_folder();
    static std::string ui_font() { return font_path(UI_FONT); }
    static std::string display_font() { return font_path(DISPLAY_FONT); }
    static std::string fallback_font() { return font_path(FALLBACK_FONT); }
    static std::string font_path(std::string_view file);
};

}  // namespace engine
