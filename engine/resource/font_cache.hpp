#pragma once

#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "engine/resource/font_face.hpp"

namespace engine {

// Every face opened in the process, per (file, weight, size). Fonts are cheap
// handles that look their faces up here; faces are never closed, so glyph
// atlases and shaped lines may keep pointers to them.
class FontCache {
public:
    static FontCache& get();

    // Null when the file cannot be opened (logged once per file).
    FontFace* face(const std::string& path, int weight, int size);
    // The last-resort face for code points the asked font lacks.
    FontFace* fallback(int size);

private:
    FontCache();

    void* _library = nullptr;
    std::map<std::tuple<std::string, int, int>, std::unique_ptr<FontFace>> _faces;
    std::map<std::string, bool> _failed;
};

}  // namespace engine
