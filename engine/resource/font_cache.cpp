/*
 * Opens a face on the first request for its path, weight and size, and returns the same pointer
 * from then on. If FreeType did not start, every request gives null.
 */
#include "engine/resource/font_cache.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/core/log.hpp"
#include "engine/resource/font_files.hpp"

namespace engine {

FontCache& FontCache::get() {
    // Never destroyed: atlases and labels keep face pointers until exit.
    static FontCache* instance = new FontCache();
    return *instance;
}

FontCache::FontCache() {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) == 0)
        _library = library;
    else
        log_error("fonte: FreeType não iniciou");
}

FontFace* FontCache::face(const std::string& path, int weight, int size) {
    if (!_library) return nullptr;
    // Clamped before the key is built, so sizes 0 and -3 share the entry of size 1.
    size = size < 1 ? 1 : size;
    auto key = std::make_tuple(path, weight, size);
    auto it = _faces.find(key);
    if (it != _faces.end()) return it->second.get();
    // Failures are kept by path alone, so a failed file is not tried again at another size or
    // weight.
    if (_failed.count(path)) return nullptr;
    std::unique_ptr<FontFace> opened = FontFace::open(_library, path, weight, size);
    if (!opened) {
        _failed[path] = true;
        log_error("fonte: não deu para abrir " + path);
        return nullptr;
    }
    FontFace* raw = opened.get();
    _faces.emplace(key, std::move(opened));
    return raw;
}

FontFace* FontCache::fallback(int size) {
    return face(FontFiles::fallback_font(), 400, size);
}

}  // namespace engine
