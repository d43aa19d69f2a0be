#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Name resolution and the machine's own addresses, IPv4 only (the room
// transport speaks IPv4). Resolution blocks the calling thread.
class HostResolver {
public:
    static bool is_ipv4_literal(std::string_view text);
    // Whether `host` could be a DNS name at all; anything else is refused
    // without asking a resolver.
    static bool is_name(std::string_view host);
    // Dotted-quad text of the first IPv4 address of `host`, or empty when it
    // does not resolve. A literal comes back as it is, without a lookup.
    static std::string resolve_ipv4(std::string_view host);
    // Addresses of the machine's interfaces that are up.
    static std::vector<std::string> local_ipv4_addresses(bool include_loopback = false);
};

}  // namespace engine
