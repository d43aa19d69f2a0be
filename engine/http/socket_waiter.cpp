/*
 * Keeps a list of descriptors with the events wanted for each, and hands the whole list to
 * poll(2). An index from add() is a position in that list, so it holds until clear(). The queries
 * read what the latest wait() stored, and report nothing for an index out of range.
 */
#include "engine/http/socket_waiter.hpp"

#include <poll.h>

#include <cerrno>

#include "engine/http/tcp_listener.hpp"
#include "engine/http/tcp_stream.hpp"
#include "engine/net/udp_socket.hpp"

namespace engine {

struct SocketWaiter::Impl {
    std::vector<pollfd> fds;
};

SocketWaiter::SocketWaiter() : _impl(new Impl) {}

SocketWaiter::~SocketWaiter() {
    delete _impl;
}

void SocketWaiter::clear() {
    _impl->fds.clear();
}

int SocketWaiter::add(int fd, bool read, bool write) {
    short events = short((read ? POLLIN : 0) | (write ? POLLOUT : 0));
    // A negative descriptor is ignored by poll(2): it keeps the index valid.
    _impl->fds.push_back(pollfd{fd, events, 0});
    return int(_impl->fds.size()) - 1;
}

int SocketWaiter::add(const TcpStream& stream, bool write) {
    // Asks for write readiness only with output queued or on request: an idle socket is nearly
    // always writable and would end each wait at once.
    return add(stream.fd(), true, write || stream.pending_output() > 0);
}

int SocketWaiter::add(const TcpListener& listener) {
    return add(listener.fd(), true, false);
}

int SocketWaiter::add(const UdpSocket& socket) {
    return add(socket.fd(), true, false);
}

int SocketWaiter::size() const {
    return int(_impl->fds.size());
}

int SocketWaiter::wait(int timeout_ms) {
    for (auto& p : _impl->fds) p.revents = 0;
    for (;;) {
        int n = ::poll(_impl->fds.data(), nfds_t(_impl->fds.size()), timeout_ms);
        if (n < 0 && errno == EINTR) continue;
        return n;
    }
}

short SocketWaiter::_events(int index) const {
    if (index < 0 || index >= int(_impl->fds.size())) return 0;
    return _impl->fds[size_t(index)].revents;
}

bool SocketWaiter::readable(int index) const {
    // Hang-ups and errors count as readable, so the caller's next read meets them.
    return _events(index) & (POLLIN | POLLHUP | POLLERR);
}

bool SocketWaiter::writable(int index) const {
    return _events(index) & POLLOUT;
}

bool SocketWaiter::hung_up(int index) const {
    return _events(index) & (POLLHUP | POLLERR | POLLNVAL);
}

}  // namespace engine
