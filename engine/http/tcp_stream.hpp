#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace engine {

// One non-blocking TCP connection. Output that the kernel does not take at
// once is queued and sent by later update() calls. Writing to a stream the
// other end has closed never raises SIGPIPE.
class TcpStream {
public:
    // INPUT_ENDED: the other end has sent all it will (it may only have shut
    // down its sending side, as some clients do after a request), so there
    // is nothing more to read but an answer can still be written.
    enum class Status { CONNECTED, INPUT_ENDED, CLOSED, ERROR };

    // Takes ownership of a connected socket.
    explicit TcpStream(int fd);
    ~TcpStream();
    TcpStream(const TcpStream&) = delete;
    TcpStream& operator=(const TcpStream&) = delete;

    // A blocking connect to a numeric IPv4 or IPv6 address (tools, tests);
    // nothing on failure, with the reason in `error`.
    static std::unique_ptr<TcpStream> connect(std::string_view ip, int port, int timeout_ms,
                                              std::string* error = nullptr);

    // Sends queued output and notices a closed connection.
    Status update();
    Status status() const { return _status; }
    bool is_connected() const { return _status == Status::CONNECTED; }
    bool can_write() const { return _status == Status::CONNECTED || _status == Status::INPUT_ENDED; }
    // Appends at most max_bytes of what waits now; returns how many.
    size_t read(std::string& out, size_t max_bytes);
    // Queues the bytes and sends what it can now; false once it cannot write.
    bool write(std::string_view bytes);
    size_t pending_output() const { return _output.size() - _output_start; }
    // Sends what it can of the queue, then closes (the kernel delivers what it took).
    void close();

    std::string peer_ip() const { return _peer_ip; }
    int peer_port() const { return _peer_port; }
    bool peer_is_loopback() const;
    int fd() const { return _fd; }
    int error_code() const { return _error; }

private:
    void _flush();
    void _set_error(int error);
    int _fd = -1;
    Status _status = Status::CONNECTED;
    std::string _output;
    size_t _output_start = 0;
    std::string _peer_ip;
    int _peer_port = 0;
    int _error = 0;
};

}  // namespace engine
