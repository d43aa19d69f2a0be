/*
 * Converts bytes to base64 text and back. The public functions only choose an alphabet; _encode
 * looks characters up by 6-bit index, and _decode reverses that through sextet(). Nothing is kept
 * between calls.
 */
#include "engine/crypto/base64.hpp"

#include <cstdint>

namespace engine {

namespace {

// A character's position is its 6-bit value, so the order must match the ranges in sextet().
constexpr char STANDARD[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char URL_SAFE[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Gives 0 to 63, or -1 for a character outside the chosen alphabet, '=' included; 'b' gives 1 + 26
// = 27.
int sextet(char c, bool url) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == (url ? '-' : '+')) return 62;
    if (c == (url ? '_' : '/')) return 63;
    return -1;
}

}  // namespace

std::string Base64::encode(std::string_view bytes, bool padding) {
    return _encode(bytes, STANDARD, padding);
}

std::string Base64::encode_url(std::string_view bytes, bool padding) {
    return _encode(bytes, URL_SAFE, padding);
}

std::optional<std::string> Base64::decode(std::string_view text) {
    return _decode(text, false);
}

std::optional<std::string> Base64::decode_url(std::string_view text) {
    return _decode(text, true);
}

std::string Base64::_encode(std::string_view bytes, const char* alphabet, bool padding) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The cast through uint8_t keeps a byte above 127 from sign-extending into its neighbours'
        // bits.
        uint32_t v =
            uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]);
        out.push_back(alphabet[v >> 18 & 63]);
        out.push_back(alphabet[v >> 12 & 63]);
        out.push_back(alphabet[v >> 6 & 63]);
        out.push_back(alphabet[v & 63]);
    }
    size_t rest = bytes.size() - i;
    if (rest == 0) return out;
    // One or two bytes remain and the missing ones count as zero: "M" (0x4D) gives the indexes 19
    // and 16, so "TQ", or "TQ==" with padding.
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
    if (rest == 2) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    out.push_back(alphabet[v >> 18 & 63]);
    out.push_back(alphabet[v >> 12 & 63]);
    if (rest == 2) out.push_back(alphabet[v >> 6 & 63]);
    if (padding) out.append(rest == 1 ? "==" : "=");
    return out;
}

// Empty text decodes to an empty string, not to nothing.
std::optional<std::string> Base64::_decode(std::string_view text, bool url) {
    // Padding, when present, must complete the last group exactly.
    size_t pad = 0;
    while (pad < text.size() && pad < 2 && text[text.size() - 1 - pad] == '=') ++pad;
    std::string_view body = text.substr(0, text.size() - pad);
    if (pad > 0 && text.size() % 4 != 0) return std::nullopt;
    // A lone last character holds 6 bits, too few for a byte.
    if (body.size() % 4 == 1) return std::nullopt;
    std::string out;
    out.reserve(body.size() / 4 * 3 + 2);
    uint32_t acc = 0;
    int bits = 0;
    for (char c : body) {
        int s = sextet(c, url);
        if (s < 0) return std::nullopt;
        // Old bits may fall off the top of acc: at most 12 are still wanted at a time.
        acc = (acc << 6) | uint32_t(s);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(char((acc >> bits) & 0xFF));
        }
    }
    // Left-over bits must be zero, or two texts would decode to the same bytes.
    if (bits > 0 && (acc & ((1u << bits) - 1)) != 0) return std::nullopt;
    return out;
}

}  // namespace engine
