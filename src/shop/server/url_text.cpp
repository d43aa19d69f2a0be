/*
 * Converts between raw bytes and their percent-encoded form in one pass each, without shared
 * state. Decoding what percent_encode() produced gives the original bytes back, but decoding is
 * lenient and accepts malformed input as well.
 */
#include "src/shop/server/url_text.hpp"

namespace tarku {

// Returns -1 for anything but a hex digit, so callers must check before combining two digits.
int UrlText::_hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string UrlText::percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text: "%4" is copied unchanged, while "%41" becomes "A".
        // Decoded bytes are not looked at again, so "%2541" gives "%41".
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = _hex_value(text[i + 1]), low = _hex_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += char(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string UrlText::percent_encode(std::string_view text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Unsigned, so that the shift below yields an index from 0 to 15 for bytes above 127 too.
        // The UTF-8 "é" becomes "%C3%A9".
        unsigned char byte = static_cast<unsigned char>(c);
        bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                     byte == '-' || byte == '.' || byte == '_' || byte == '~';
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += HEX[byte >> 4];
            out += HEX[byte & 15];
        }
    }
    return out;
}

}  // namespace tarku
