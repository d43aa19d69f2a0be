#include "engine/net/endpoint_guard.hpp"

#include <arpa/inet.h>

#include <string>

#include "engine/net/net_address.hpp"

namespace engine {

namespace {

// Never destroyed: a name look-up still running on a worker while the
// program ends may ask it after every static object is gone.
EndpointGuard::Check& installed_check() {
    static auto* check = new EndpointGuard::Check;
    return *check;
}

}  // namespace

void EndpointGuard::set_check(Check check) {
    installed_check() = std::move(check);
}

bool EndpointGuard::allows(std::string_view host) {
    const Check& check = installed_check();
    return !check || check(host);
}

bool EndpointGuard::is_loopback(std::string_view host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (host == "localhost") return true;
    if (auto address = NetAddress::from_ip(host, 0)) return address->is_loopback();
    // IPv6 in any spelling: ::1, or an IPv4 loopback address mapped into IPv6,
    // as a dual-stack socket reports an IPv4 peer.
    if (host.empty() || host.size() >= INET6_ADDRSTRLEN) return false;
    in6_addr v6{};
    if (inet_pton(AF_INET6, std::string(host).c_str(), &v6) != 1) return false;
    return IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127);
}

}  // namespace engine
