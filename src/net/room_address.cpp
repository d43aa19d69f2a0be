/*
 * Splits address text into host and port by text handling alone; no name is looked up here. Both
 * splitters share one forgiving digit reader and differ in what they do with a port out of range:
 * typed text is refused, a room-list entry is clamped.
 */
#include "src/net/room_address.hpp"

#include <algorithm>

namespace tarku {

namespace {

// Capping at this value after each digit keeps value * 10 + 9 well inside long long, and a very
// long digit run stays above 65535 instead of wrapping back into the port range.
constexpr long long SATURATE = 1'000'000'000LL;
constexpr std::string_view BLANKS = " \t\r\n\v\f";

}  // namespace

std::string_view RoomAddress::strip_blanks(std::string_view text) {
    size_t first = text.find_first_not_of(BLANKS);
    if (first == std::string_view::npos) return {};
    size_t last = text.find_last_not_of(BLANKS);
    return text.substr(first, last - first + 1);
}

long long RoomAddress::lenient_int(std::string_view text) {
    long long value = 0;
    bool negative = false;
    bool any_digit = false;
    for (char c : text) {
        if (c == '.') break;
        if (c == '-' && !any_digit) {
            negative = true;
            continue;
        }
        if (c < '0' || c > '9') continue;
        any_digit = true;
        value = std::min(SATURATE, value * 10 + (c - '0'));
    }
    return negative ? -value : value;
}

std::optional<RoomAddress> RoomAddress::parse_join(std::string_view typed) {
    std::string_view text = strip_blanks(typed);
    RoomAddress result;
    result.host = std::string(text);
    size_t colon = text.find(':');
    bool one_colon = colon != std::string_view::npos && text.find(':', colon + 1) == std::string_view::npos;
    if (one_colon && colon > 0) {
        result.host = std::string(text.substr(0, colon));
        long long port = lenient_int(text.substr(colon + 1));
        // "host:" and "host:abc" both read as 0 and are refused here, while "host:80.5" reads as
        // 80 and passes.
        if (port < 1 || port > 65535) return std::nullopt;
        result.port = int(port);
    }
    if (result.host.empty()) return std::nullopt;
    return result;
}

RoomAddress RoomAddress::split_room(std::string_view address) {
    RoomAddress result;
    size_t colon = address.rfind(':');
    if (colon == std::string_view::npos || colon == 0) {
        result.host = std::string(address);
        return result;
    }
    result.host = std::string(address.substr(0, colon));
    result.port = int(std::clamp(lenient_int(address.substr(colon + 1)), 0LL, 65535LL));
    return result;
}

}  // namespace tarku
