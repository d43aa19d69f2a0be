#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/net/net_address.hpp"

namespace engine {

struct UdpDatagram {
    std::string data;
    NetAddress from;
};

// A non-blocking IPv4 datagram socket (status queries, room browsing).
// Failures come back as a message (empty = success); error_code() keeps the
// operating system's error number of the last failure.
class UdpSocket {
public:
    static constexpr size_t MAX_DATAGRAM = 65507;

    UdpSocket() = default;
    ~UdpSocket();
    UdpSocket(UdpSocket&& other) noexcept;
    UdpSocket& operator=(UdpSocket&& other) noexcept;
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Port 0 picks a free port. No address reuse: a port in use fails.
    std::string bind(int port, std::string_view address = "0.0.0.0");
    void close();
    bool is_open() const { return _fd >= 0; }
    int local_port() const { return _port; }
    int error_code() const { return _error; }
    int fd() const { return _fd; }

    bool send_to(const NetAddress& to, std::string_view bytes);
    // The next waiting datagram, or nothing when none waits.
    std::optional<UdpDatagram> receive();

private:
    std::string _fail(const std::string& what, int error);
    int _fd = -1;
    int _port = 0;
    int _error = 0;
};

}  // namespace engine
