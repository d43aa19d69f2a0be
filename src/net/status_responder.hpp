#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/net/udp_socket.hpp"

namespace tarku {

// The room host's status port: answers every well-formed query with one
// datagram holding the room's status.
//
// The reply is larger than the query and goes to whatever source address the
// query claims, so answers are rate-limited: per source IP (the room list
// asks each room once every 2 s, far below the limit) and in total, so a
// forged flood cannot turn the port into an amplifier.
class StatusResponder {
public:
    static constexpr std::string_view MAGIC = "TARKU?";
    static constexpr size_t QUERY_SIZE = 64;
    // Datagrams read per call at most, so a flood cannot stall a frame.
    static constexpr int MAX_READS_PER_CALL = 512;
    // Sources remembered at most; beyond that only the total limit applies.
    static constexpr size_t MAX_SOURCES = 4096;

    struct Limits {
        double per_source_rate = 10.0;  // answers per second
        double per_source_burst = 20.0;
        double total_rate = 200.0;
        double total_burst = 200.0;
    };

    // Empty on success, else the system's reason.
    std::string open(int port, std::string_view address = "0.0.0.0");
    void close();
    bool is_open() const { return _socket.is_open(); }
    int port() const { return _socket.local_port(); }

    // Reads the waiting datagrams and answers the queries among them;
    // `reply` is asked at most once per call. Returns the answers sent.
    int answer(const std::function<std::string()>& reply);

    static bool is_query(std::string_view datagram);

    Limits limits;

private:
    using Clock = std::chrono::steady_clock;
    struct Bucket {
        double tokens = 0.0;
        Clock::time_point last{};
    };
    bool _allow(uint32_t source_ip, Clock::time_point now);
    static bool _take(Bucket& bucket, double rate, double burst, Clock::time_point now);
    void _forget_idle_sources(Clock::time_point now);

    engine::UdpSocket _socket;
    std::unordered_map<uint32_t, Bucket> _sources;
    Bucket _total;
    bool _total_started = false;
};

}  // namespace tarku
