/*
 * Copies text into a string inside the process and, while SDL video is running, into the system
 * clipboard, which reads then prefer.
 */
#include "engine/ui/clipboard.hpp"

#include <SDL2/SDL.h>

namespace engine {

namespace {

std::string& local_clipboard() {
    // Never freed, so it stays usable while other static objects are destroyed.
    static std::string* text = new std::string();
    return *text;
}

bool system_clipboard() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

}  // namespace

void Clipboard::set(std::string_view text) {
    local_clipboard() = std::string(text);
    if (system_clipboard()) SDL_SetClipboardText(local_clipboard().c_str());
}

std::string Clipboard::get() {
    if (system_clipboard() && SDL_HasClipboardText()) {
        char* text = SDL_GetClipboardText();
        std::string out = text ? text : "";
        SDL_free(text);
        return out;
    }
    return local_clipboard();
}

}  // namespace engine
