/*
 * Opens a listening socket in the order socket, bind, listen, and hands out queued connections as
 * TcpStream objects that own their descriptors. Each listen() first closes the previous socket, so
 * a failed call leaves nothing listening. Accepting never blocks: an empty queue gives null.
 */
#include "engine/http/tcp_listener.hpp"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

TcpListener::~TcpListener() {
    close();
}

// The error comes by value, so close() may change errno without altering what is reported.
std::string TcpListener::_fail(const std::string& what, int error) {
    close();
    _error = error;
    return what + " (erro " + std::to_string(error) + ": " + std::strerror(error) + ")";
}

std::string TcpListener::listen(int port, std::string_view address, int backlog) {
    close();
    _error = 0;
    if (port < 0 || port > 65535) {
        _error = EINVAL;
        return "porta inválida: " + std::to_string(port);
    }
    addrinfo hints{};
    // Numeric-only flags keep getaddrinfo from asking a name server; a host name such as localhost
    // is refused.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | AI_PASSIVE;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::string host(address), service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
        _error = EINVAL;
        return "endereço inválido: " + host;
    }
    _fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (_fd < 0) {
        freeaddrinfo(found);
        return _fail("não deu para criar o socket", errno);
    }
    // Restarts must not wait out old connections in TIME_WAIT; a port that
    // another program listens on still fails.
    int one = 1;
    setsockopt(_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    int rc = ::bind(_fd, found->ai_addr, found->ai_addrlen);
    freeaddrinfo(found);
    if (rc != 0) return _fail("não deu para ouvir em " + host + ":" + service, errno);
    if (::listen(_fd, backlog) != 0) return _fail("não deu para ouvir em " + host + ":" + service, errno);
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    // Asks the kernel for the bound port, since with port 0 the number is known only after bind.
    getsockname(_fd, reinterpret_cast<sockaddr*>(&ss), &len);
    _port = ss.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port)
                                     : ntohs(reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
    return {};
}

void TcpListener::close() {
    if (_fd >= 0) ::close(_fd);
    _fd = -1;
    // _error is left alone, so error_code() still answers after a close.
    _port = 0;
}

std::unique_ptr<TcpStream> TcpListener::accept() {
    if (_fd < 0) return nullptr;
    for (;;) {
        int fd = ::accept4(_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) return std::make_unique<TcpStream>(fd);
        // A connection that died while queued is skipped, not an error.
        if (errno == ECONNABORTED || errno == EINTR) continue;
        // EAGAIN only means that no connection is waiting; other failures are kept for
        // error_code(), and both return null.
        if (errno != EAGAIN && errno != EWOULDBLOCK) _error = errno;
        return nullptr;
    }
}

}  // namespace engine
