#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarku {

// Room addresses as players type them ("host", "host:port") and as the room
// list holds them.
class RoomAddress {
public:
    static constexpr int DEFAULT_PORT = 7777;

    std::string host;
    int port = DEFAULT_PORT;

    // An address typed to join: blanks around it are ignored; one colon that
    // is not the first character splits off a port read leniently (digits
    // only, so "7777x" is 7777); two or more colons (an IPv6 literal) and a
    // leading colon keep the whole text as the host on the default port.
    // Nothing when the host part is empty or the port is not 1 to 65535.
    static std::optional<RoomAddress> parse_join(std::string_view typed);
    // A room-list address: host before the last colon, port after it; the
    // whole text on the default port when there is no colon or it comes first.
    static RoomAddress split_room(std::string_view address);
    // The number that the digits of `text` make, in order: other characters
    // are skipped, a '.' ends the number, a '-' before the first digit makes
    // it negative, no digits give 0. Saturates far outside the port range.
    static long long lenient_int(std::string_view text);
    static std::string_view strip_blanks(std::string_view text);
};

}  // namespace tarku
