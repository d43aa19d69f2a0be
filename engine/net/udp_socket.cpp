/*
 * Carries datagrams over one IPv4 socket: bind() opens it, send_to() and receive() then move data
 * without waiting, and close() ends it. The descriptor _fd is the shared state; below zero it
 * means closed, and sending and receiving then give up before reaching the system. bind(),
 * destruction and move assignment all go through close(), so one object holds at most one
 * descriptor.
 */
#include "engine/net/udp_socket.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "engine/net/endpoint_guard.hpp"

namespace engine {

UdpSocket::~UdpSocket() {
    close();
}

// The source is left with -1, so its destructor does not close the descriptor that now belongs
// here.
UdpSocket::UdpSocket(UdpSocket&& other) noexcept
    : _fd(std::exchange(other._fd, -1)), _port(std::exchange(other._port, 0)), _error(other._error) {}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
    if (this != &other) {
        close();
        _fd = std::exchange(other._fd, -1);
        _port = std::exchange(other._port, 0);
        _error = other._error;
    }
    return *this;
}

// The error number arrives as a copy, so close() may change errno without altering the message.
// bind() returns this text directly, with the socket already closed.
std::string UdpSocket::_fail(const std::string& what, int error) {
    _error = error;
    close();
    return what + " (erro " + std::to_string(error) + ": " + std::strerror(error) + ")";
}

std::string UdpSocket::bind(int port, std::string_view address) {
    close();
    auto local = NetAddress::from_ip(address, port);
    if (!local) {
        _error = EINVAL;
        return "endereço inválido para UDP: " + std::string(address) + ":" + std::to_string(port);
    }
    _fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (_fd < 0) return _fail("não deu para criar o socket UDP", errno);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = local->raw_ip();
    sa.sin_port = htons(uint16_t(port));
    if (::bind(_fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0)
        return _fail("não deu para abrir a porta UDP " + std::to_string(port), errno);
    socklen_t len = sizeof sa;
    // Asks the system which port was bound: after a request for port 0, only this gives the real
    // number.
    getsockname(_fd, reinterpret_cast<sockaddr*>(&sa), &len);
    _port = ntohs(sa.sin_port);
    _error = 0;
    return {};
}

void UdpSocket::close() {
    if (_fd >= 0) ::close(_fd);
    _fd = -1;
    _port = 0;
}

bool UdpSocket::send_to(const NetAddress& to, std::string_view bytes) {
    // A refusal here returns false and leaves error_code() as it was, since no system call has
    // failed.
    if (_fd < 0 || bytes.size() > MAX_DATAGRAM || !EndpointGuard::allows(to.ip())) return false;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = to.raw_ip();
    sa.sin_port = htons(uint16_t(to.port()));
    ssize_t sent =
        ::sendto(_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    if (sent < 0) {
        _error = errno;
        return false;
    }
    return size_t(sent) == bytes.size();
}

std::optional<UdpDatagram> UdpSocket::receive() {
    if (_fd < 0) return std::nullopt;
    // Loop past errors left by earlier sends (an ICMP "port unreachable"
    // surfaces here as ECONNREFUSED): they say nothing about waiting data.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // One scratch buffer per thread: polling every frame must not allocate 64 KiB.
        thread_local std::string scratch(MAX_DATAGRAM, '\0');
        sockaddr_in sa{};
        socklen_t len = sizeof sa;
        ssize_t got =
            ::recvfrom(_fd, scratch.data(), scratch.size(), 0, reinterpret_cast<sockaddr*>(&sa), &len);
        // Zero is a valid length: an empty datagram is returned with empty data, unlike nullopt.
        // The substr copy lets the next call reuse the buffer.
        if (got >= 0) {
            return UdpDatagram{scratch.substr(0, size_t(got)),
                               NetAddress::from_raw(sa.sin_addr.s_addr, ntohs(sa.sin_port))};
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) return std::nullopt;
        _error = errno;
        if (errno != ECONNREFUSED && errno != EINTR) return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace engine
