#pragma once

#include <vector>

struct pollfd;

namespace engine {

class TcpListener;
class TcpStream;
class UdpSocket;

// Waits until any of many sockets can be read or written (poll(2)), so a
// server loop sleeps instead of spinning. Add the sockets, wait, then ask
// each index what it is ready for.
class SocketWaiter {
public:
    SocketWaiter();
    ~SocketWaiter();

    void clear();
    // The index to ask about after wait(); closed sockets are skipped.
    int add(int fd, bool read, bool write);
    int add(const TcpStream& stream, bool write = false);
    int add(const TcpListener& listener);
    int add(const UdpSocket& socket);
    int size() const;

    // How many are ready; 0 after timeout_ms (-1 waits for ever); -1 on failure.
    int wait(int timeout_ms);
    bool readable(int index) const;
    bool writable(int index) const;
    bool hung_up(int index) const;  // closed by the other end or failed

private:
    short _events(int index) const;
    struct Impl;
    Impl* _impl;
};

}  // namespace engine
