/*
 * Converts between UTF-8 and UTF-32, putting U+FFFD in place of malformed input instead of
 * reporting an error. The conversion and the count share one decoder, so utf8_length() agrees with
 * the size of utf8_to_u32()'s result.
 */
#include "engine/resource/font_utf8.hpp"

namespace engine {

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

// Decodes one code point at `i`, moving `i` past it.
char32_t decode_one(std::string_view text, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    int extra = 0;
    char32_t cp = 0;
    // The smallest value that needs this many bytes, used to refuse overlong forms: C0 80 decodes
    // to 0, below 0x80.
    char32_t min = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, min = 0x10000;
    } else {
        ++i;
        return REPLACEMENT;
    }
    for (int k = 1; k <= extra; ++k) {
        if (i + k >= text.size() || (byte(i + k) & 0xC0) != 0x80) {
            // Only the lead byte is skipped, so a good character after a cut sequence survives: E2
            // 82 41 gives two replacements and then 'A'.
            ++i;
            return REPLACEMENT;
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return REPLACEMENT;
    }
    i += extra + 1;
    return cp;
}

}  // namespace

std::u32string utf8_to_u32(std::string_view text) {
    std::u32string out;
    // A code point takes at least one byte, so the byte count is always enough room.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) out.push_back(decode_one(text, i));
    return out;
}

void append_utf8(std::string& out, char32_t cp) {
    // Surrogates and values past the Unicode range have no valid UTF-8 form, so they are replaced
    // before the length is chosen.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = REPLACEMENT;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        // 0xE9, for example, becomes C3 A9: the top bits go in the lead byte and the low six in
        // the next.
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string u32_to_utf8(std::u32string_view text) {
    std::string out;
    // Exact for ASCII only; other text grows the string as it is appended.
    out.reserve(text.size());
    for (char32_t cp : text) append_utf8(out, cp);
    return out;
}

size_t utf8_length(std::string_view text) {
    size_t n = 0;
    size_t i = 0;
    while (i < text.size()) {
        decode_one(text, i);
        ++n;
    }
    return n;
}

}  // namespace engine
