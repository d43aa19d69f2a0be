#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Standard (+/) and URL-safe (-_) base64, with or without '=' padding.
// Decoding is strict: any character outside the alphabet, a misplaced '=',
// or an impossible length gives nothing.
class Base64 {
public:
    static std::string encode(std::string_view bytes, bool padding = true);
    static std::string encode_url(std::string_view bytes, bool padding = false);

    // Padding is optional on input for both alphabets.
    static std::optional<std::string> decode(std::string_view text);
    static std::optional<std::string> decode_url(std::string_view text);

private:
    static std::string _encode(std::string_view bytes, const char* alphabet, bool padding);
    static std::optional<std::string> _decode(std::string_view text, bool url);
};

}  // namespace engine
