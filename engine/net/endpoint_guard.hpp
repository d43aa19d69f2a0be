#pragma once

#include <functional>
#include <string_view>

namespace engine {

// The one gate every name look-up and every outgoing connection or datagram
// of the engine passes: the room transport, the status sockets, HTTP and TCP.
// The game lets everything through. A program that must stay on this machine
// (the test programs) installs a check, and a refused host then behaves as
// one that does not answer.
class EndpointGuard {
public:
    // `host` is what the caller was given: a name, or an IPv4 or IPv6 literal.
    using Check = std::function<bool(std::string_view host)>;

    // Install before any network use; the check may run on worker threads.
    static void set_check(Check check);
    static bool allows(std::string_view host);
    // The one rule for "this machine": "localhost", 127.0.0.0/8, ::1 and
    // 127.0.0.0/8 mapped into IPv6 ("::ffff:127.0.0.1"), with or without brackets.
    static bool is_loopback(std::string_view host);
};

}  // namespace engine
