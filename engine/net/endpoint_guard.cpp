#include "engine/net/endpoint_guard.hpp"

#include "engine/net/net_address.hpp"

namespace engine {

namespace {

EndpointGuard::Check& installed_check() {
    static EndpointGuard::Check check;
    return check;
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
    if (host == "localhost" || host == "::1") return true;
    auto address = NetAddress::from_ip(host, 0);
    return address && address->is_loopback();
}

}  // namespace engine
