#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// An IPv4 address and port, as the room sockets use them.
class NetAddress {
public:
    NetAddress() = default;
    // The address from dotted-quad text; nothing for names or bad ports.
    static std::optional<NetAddress> from_ip(std::string_view ip, int port);
    static NetAddress from_raw(uint32_t ip_network_order, uint16_t port) {
        return NetAddress(ip_network_order, port);
    }

    uint32_t raw_ip() const { return _ip; }  // network byte order
    int port() const { return _port; }
    std::string ip() const;
    // "ip:port", the form room lists key their targets by.
    std::string to_string() const;
    bool is_loopback() const;

    bool operator==(const NetAddress&) const = default;

private:
    NetAddress(uint32_t ip, uint16_t port) : _ip(ip), _port(port) {}
    uint32_t _ip = 0;
    uint16_t _port = 0;
};

}  // namespace engine
