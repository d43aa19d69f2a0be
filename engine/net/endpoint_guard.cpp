#include "engine/net/endpoint_guard.hpp"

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
    if (host == "localhost" || host == "::1") return true;
    auto address = NetAddress::from_ip(host, 0);
    return address && address->is_loopback();
}

}  // namespace engine
