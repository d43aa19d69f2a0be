#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/http/tcp_stream.hpp"

namespace engine {

// A non-blocking TCP listening socket on a numeric address (IPv4 or IPv6).
// Failures come back as a message (empty = success); error_code() keeps the
// operating system's error number, which server logs quote.
class TcpListener {
public:
    TcpListener() = default;
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    // Port 0 picks a free port.
    std::string listen(int port, std::string_view address = "127.0.0.1", int backlog = 128);
    void close();
    bool is_listening() const { return _fd >= 0; }
    int local_port() const { return _port; }
    int error_code() const { return _error; }
    int fd() const { return _fd; }

    // The next waiting connection, or nothing.
    std::unique_ptr<TcpStream> accept();

private:
    std::string _fail(const std::string& what, int error);
    int _fd = -1;
    int _port = 0;
    int _error = 0;
};

}  // namespace engine
