/*
 * Moves bytes over one non-blocking socket and tracks how much of the conversation remains.
 * write() appends to a queue and tries to send at once; update() retries the rest and then peeks
 * for the end of input. End of input still permits writing, while a failed send or receive ends
 * both directions. The descriptor stays open after such a failure until close() or the destructor
 * runs.
 */
#include "engine/http/tcp_stream.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/net/endpoint_guard.hpp"

namespace engine {

namespace {

void describe_peer(int fd, std::string& ip, int& port) {
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return;
    char text[INET6_ADDRSTRLEN] = {};
    if (ss.ss_family == AF_INET) {
        auto* in = reinterpret_cast<sockaddr_in*>(&ss);
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        port = ntohs(in->sin_port);
    } else if (ss.ss_family == AF_INET6) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&ss);
        inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
        port = ntohs(in6->sin6_port);
    }
    ip = text;
    // An IPv4 client on a dual-stack socket shows as ::ffff:a.b.c.d.
    if (ip.starts_with("::ffff:") && ip.find('.') != std::string::npos) ip = ip.substr(7);
}

}  // namespace

TcpStream::TcpStream(int fd) : _fd(fd) {
    if (_fd < 0) {
        _status = Status::CLOSED;
        return;
    }
    int flags = fcntl(_fd, F_GETFL, 0);
    fcntl(_fd, F_SETFL, flags | O_NONBLOCK);
    int one = 1;
    // Without this, small writes could be held back until earlier data is acknowledged.
    setsockopt(_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    describe_peer(_fd, _peer_ip, _peer_port);
}

TcpStream::~TcpStream() {
    // Unlike close(), this makes no last attempt to send the queue.
    if (_fd >= 0) ::close(_fd);
}

std::unique_ptr<TcpStream> TcpStream::connect(std::string_view ip, int port, int timeout_ms,
                                              std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<TcpStream> {
        if (error) *error = why;
        return nullptr;
    };
    if (port < 1 || port > 65535) return fail("porta inválida");
    // The guard decides before any socket exists, so a refused address sees no traffic.
    if (!EndpointGuard::allows(ip)) return fail("endereço recusado: " + std::string(ip));
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::string host(ip), service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found)
        return fail("endereço inválido");
    int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        freeaddrinfo(found);
        return fail(std::strerror(errno));
    }
    int rc = ::connect(fd, found->ai_addr, found->ai_addrlen);
    freeaddrinfo(found);
    if (rc != 0 && errno != EINPROGRESS) {
        // The text is taken before ::close, which may overwrite errno.
        std::string why = std::strerror(errno);
        ::close(fd);
        return fail(why);
    }
    if (rc != 0) {
        pollfd p{fd, POLLOUT, 0};
        int soerr = 0;
        socklen_t len = sizeof soerr;
        // The socket turns writable when the attempt ends, whether it worked or not, so SO_ERROR
        // has to tell which. After a timeout soerr is still 0, and that selects the timeout
        // message.
        if (::poll(&p, 1, timeout_ms) != 1 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &soerr, &len) != 0 ||
            soerr != 0) {
            ::close(fd);
            return fail(soerr ? std::strerror(soerr) : "tempo esgotado");
        }
    }
    return std::make_unique<TcpStream>(fd);
}

void TcpStream::_set_error(int error) {
    _error = error;
    // A peer that went away counts as CLOSED, other failures as ERROR; can_write() is false for
    // both.
    _status = (error == EPIPE || error == ECONNRESET) ? Status::CLOSED : Status::ERROR;
}

TcpStream::Status TcpStream::update() {
    if (!can_write()) return _status;
    _flush();
    if (_status != Status::CONNECTED) return _status;
    // A zero-byte peek means the other end is done sending and nothing is left to read.
    char probe;
    // Peeking leaves the byte in place for read(), so unread data keeps the stream CONNECTED even
    // if the peer has finished sending.
    ssize_t got = ::recv(_fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    if (got == 0)
        _status = Status::INPUT_ENDED;
    else if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
        _set_error(errno);
    return _status;
}

size_t TcpStream::read(std::string& out, size_t max_bytes) {
    size_t total = 0;
    char block[16384];
    while (_status == Status::CONNECTED && total < max_bytes) {
        // With max_bytes 20000, a full first block of 16384 leaves 3616 to ask for next.
        size_t want = std::min(sizeof block, max_bytes - total);
        ssize_t got = ::recv(_fd, block, want, MSG_DONTWAIT);
        if (got > 0) {
            out.append(block, size_t(got));
            total += size_t(got);
            continue;
        }
        if (got == 0) {
            _status = Status::INPUT_ENDED;
        } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            _set_error(errno);
        }
        break;
    }
    return total;
}

bool TcpStream::write(std::string_view bytes) {
    if (!can_write()) return false;
    if (_output_start == _output.size()) {
        _output.clear();
        _output_start = 0;
    }
    _output.append(bytes);
    _flush();
    return can_write();
}

void TcpStream::_flush() {
    while (_output_start < _output.size()) {
        ssize_t sent = ::send(_fd, _output.data() + _output_start, _output.size() - _output_start,
                              MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            // A partial send only moves the start: with 100 bytes queued and 60 taken,
            // pending_output() is 40 and the next send begins at byte 60.
            _output_start += size_t(sent);
            continue;
        }
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
        _set_error(sent < 0 ? errno : EPIPE);
        return;
    }
    _output.clear();
    _output_start = 0;
}

void TcpStream::close() {
    if (_fd < 0) return;
    if (can_write()) {
        _flush();
        // Closing with unread input makes the kernel reset the connection,
        // and the reset can overtake the reply on its way: say we are done
        // writing, then throw away what already waits.
        ::shutdown(_fd, SHUT_WR);
        char sink[4096];
        // At most 16 reads of 4096 bytes, 65536 in all, so a peer that keeps sending cannot hold
        // up the close.
        for (int i = 0; i < 16 && ::recv(_fd, sink, sizeof sink, MSG_DONTWAIT) > 0; ++i) {
        }
    }
    ::close(_fd);
    _fd = -1;
    _status = Status::CLOSED;
}

bool TcpStream::peer_is_loopback() const {
    return EndpointGuard::is_loopback(_peer_ip);
}

}  // namespace engine
