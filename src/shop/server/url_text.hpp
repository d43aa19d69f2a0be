#pragma once

#include <string>
#include <string_view>

namespace tarku {

// Percent-encoding of URL paths and queries, as invite links and ad-network
// callbacks carry them.
class UrlText {
public:
    // "%XX" becomes its byte; a "%" without two hex digits after it stays as it is.
    // "+" stays "+": signatures in callbacks may hold it literally.
    static std::string percent_decode(std::string_view text);
    // Everything but ASCII letters, digits and "-._~" as "%XX" (upper-case hex).
    static std::string percent_encode(std::string_view text);

private:
    static int _hex_value(char c);
};

}  // namespace tarku
