/*
 * Turns UTF-8 text into shaped lines and keeps the last result. The text is decoded, upper-cased
 * if asked, split at newlines or wrapped by the font, cut with ellipses and then shaped, so the
 * kept strings and the shaped lines match index for index.
 */
#include "engine/ui/text_layout.hpp"

#include "engine/resource/font_utf8.hpp"

namespace engine {

std::u32string TextLayout::upper(std::u32string_view text) {
    std::u32string out(text);
    // A Latin-1 small letter lies 0x20 above its capital, so 0xE7 becomes 0xC7. 0xF7 is the
    // division sign, and the capital of 0xFF lies outside Latin-1.
    for (char32_t& c : out) {
        if (c >= U'a' && c <= U'z')
            c -= 0x20;
        else if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
            c -= 0x20;
        else if (c == 0xFF)
            c = 0x178;
    }
    return out;
}

const std::vector<TextLine>& TextLayout::lines(const Font& font, int size, std::string_view text,
                                               bool uppercase, Wrap wrap, bool ellipsis, float width) {
    bool width_matters = wrap != Wrap::OFF || ellipsis;
    // The result is a reference to the cache itself, so a later call with other inputs changes
    // what it refers to.
    if (_size == size && _font == font && _text == text && _uppercase == uppercase && _wrap == wrap &&
        _ellipsis == ellipsis && (!width_matters || _width == width))
        return _lines;
    _text = std::string(text);
    _font = font;
    _size = size;
    _uppercase = uppercase;
    _wrap = wrap;
    _ellipsis = ellipsis;
    _width = width;

    std::u32string all = utf8_to_u32(text);
    if (uppercase) all = upper(all);
    _texts.clear();
    if (wrap == Wrap::OFF) {
        size_t start = 0;
        while (true) {
            size_t end = all.find(U'\n', start);
            _texts.push_back(
                all.substr(start, end == std::u32string::npos ? std::u32string::npos : end - start));
            if (end == std::u32string::npos) break;
            start = end + 1;
        }
    } else {
        _texts = font.wrap(all, size, width, wrap == Wrap::ARBITRARY);
    }
    if (ellipsis)
        for (std::u32string& line : _texts) line = font.ellipsize(line, size, width);
    _lines.clear();
    for (const std::u32string& line : _texts) _lines.push_back(font.shape(std::u32string_view(line), size));
    return _lines;
}

}  // namespace engine
