/*
 * Turns host names into IPv4 text through the system resolver and lists the machine's own
 * interface addresses. resolve_ipv4 settles literals first, then refuses what is_name or
 * EndpointGuard rejects, and only then blocks in getaddrinfo. A failure comes back as an empty
 * result.
 */
#include "engine/net/host_resolver.hpp"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>

#include <algorithm>

#include "engine/net/endpoint_guard.hpp"
#include "engine/net/net_address.hpp"

namespace engine {

bool HostResolver::is_ipv4_literal(std::string_view text) {
    return NetAddress::from_ip(text, 0).has_value();
}

// An embedded NUL would end the name early at c_str() in resolve_ipv4, which would then look up
// another host than the guard approved.
bool HostResolver::is_name(std::string_view host) {
    // 253 characters is the longest DNS name.
    return !host.empty() && host.size() <= 253 && host.find('\0') == std::string_view::npos;
}

std::string HostResolver::resolve_ipv4(std::string_view host) {
    if (is_ipv4_literal(host)) return std::string(host);
    if (!is_name(host) || !EndpointGuard::allows(host)) return {};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    std::string name(host);
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found) return {};
    std::string ip;
    for (addrinfo* a = found; a; a = a->ai_next) {
        if (a->ai_family != AF_INET) continue;
        auto* in = reinterpret_cast<sockaddr_in*>(a->ai_addr);
        // s_addr is already in network byte order, as from_raw expects, so it is passed on
        // unswapped.
        ip = NetAddress::from_raw(in->sin_addr.s_addr, 0).ip();
        break;
    }
    freeaddrinfo(found);
    return ip;
}

std::vector<std::string> HostResolver::local_ipv4_addresses(bool include_loopback) {
    std::vector<std::string> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return out;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        // ifa_addr can be null for an interface without an address, so it is tested before its
        // family is read.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP)) continue;
        auto* in = reinterpret_cast<sockaddr_in*>(i->ifa_addr);
        NetAddress a = NetAddress::from_raw(in->sin_addr.s_addr, 0);
        if (a.is_loopback() && !include_loopback) continue;
        std::string ip = a.ip();
        if (std::find(out.begin(), out.end(), ip) == out.end()) out.push_back(ip);
    }
    freeifaddrs(list);
    return out;
}

}  // namespace engine
