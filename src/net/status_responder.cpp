/*
 * Answers status queries on a UDP socket, with token buckets limiting how many get a reply. Each
 * datagram passes the shape check, then its source's bucket, then the bucket shared by all
 * sources, before anything is sent. Closing or reopening discards the rate-limit state.
 */
#include "src/net/status_responder.hpp"

#include <algorithm>

namespace tarku {

std::string StatusResponder::open(int port, std::string_view address) {
    close();
    return _socket.bind(port, address);
}

void StatusResponder::close() {
    _socket.close();
    _sources.clear();
    _total_started = false;
}

bool StatusResponder::is_query(std::string_view datagram) {
    return datagram.size() >= QUERY_SIZE && datagram.substr(0, MAGIC.size()) == MAGIC;
}

// At rate 2 and burst 5, a bucket holding 0.4 tokens has 1.4 after half a second, so the call
// succeeds and leaves 0.4. The time is stored on refusal too, because the refill up to now has
// already been added.
bool StatusResponder::_take(Bucket& bucket, double rate, double burst, Clock::time_point now) {
    double elapsed = std::chrono::duration<double>(now - bucket.last).count();
    bucket.tokens = std::min(burst, bucket.tokens + std::max(0.0, elapsed) * rate);
    bucket.last = now;
    if (bucket.tokens < 1.0) return false;
    bucket.tokens -= 1.0;
    return true;
}

void StatusResponder::_forget_idle_sources(Clock::time_point now) {
    // A source whose bucket has refilled completely is indistinguishable from a new one.
    double refill_s = limits.per_source_rate > 0.0 ? limits.per_source_burst / limits.per_source_rate : 0.0;
    std::erase_if(_sources, [&](const auto& entry) {
        return std::chrono::duration<double>(now - entry.second.last).count() >= refill_s;
    });
}

bool StatusResponder::_allow(uint32_t source_ip, Clock::time_point now) {
    if (!_total_started) {
        _total = Bucket{limits.total_burst, now};
        _total_started = true;
    }
    auto it = _sources.find(source_ip);
    if (it == _sources.end()) {
        if (_sources.size() >= MAX_SOURCES) _forget_idle_sources(now);
        // With the table still full, a new source gets no bucket and is held to the shared limit
        // alone, which keeps the table within MAX_SOURCES entries.
        if (_sources.size() < MAX_SOURCES)
            it = _sources.emplace(source_ip, Bucket{limits.per_source_burst, now}).first;
    }
    if (it != _sources.end()) {
        // Test without spending, so a source over its own limit costs the total nothing.
        Bucket probe = it->second;
        if (!_take(probe, limits.per_source_rate, limits.per_source_burst, now)) {
            it->second = probe;
            return false;
        }
        // A refusal by the total leaves the source's stored bucket untouched, so the source loses
        // no token.
        if (!_take(_total, limits.total_rate, limits.total_burst, now)) return false;
        it->second = probe;
        return true;
    }
    return _take(_total, limits.total_rate, limits.total_burst, now);
}

int StatusResponder::answer(const std::function<std::string()>& reply) {
    if (!_socket.is_open()) return 0;
    std::string text;
    bool built = false;
    int answered = 0;
    for (int i = 0; i < MAX_READS_PER_CALL; ++i) {
        auto datagram = _socket.receive();
        if (!datagram) break;
        if (!is_query(datagram->data)) continue;
        if (!_allow(datagram->from.raw_ip(), Clock::now())) continue;
        // The text is built at most once per call, and not at all when no query is allowed.
        if (!built) {
            text = reply();
            built = true;
        }
        if (_socket.send_to(datagram->from, text)) ++answered;
    }
    return answered;
}

}  // namespace tarku
