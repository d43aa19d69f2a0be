/*
 * Converts IPv4 addresses between dotted-quad text and the network-order integer that NetAddress
 * stores.
 */
#include "engine/net/net_address.hpp"

#include <arpa/inet.h>

namespace engine {

std::optional<NetAddress> NetAddress::from_ip(std::string_view ip, int port) {
    if (port < 0 || port > 65535 || ip.empty() || ip.size() > 15) return std::nullopt;
    std::string text(ip);
    in_addr parsed{};
    if (inet_pton(AF_INET, text.c_str(), &parsed) != 1) return std::nullopt;
    return NetAddress(parsed.s_addr, uint16_t(port));
}

std::string NetAddress::ip() const {
    in_addr a{};
    a.s_addr = _ip;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

std::string NetAddress::to_string() const {
    return ip() + ":" + std::to_string(_port);
}

bool NetAddress::is_loopback() const {
    return (ntohl(_ip) >> 24) == 127;
}

}  // namespace engine
