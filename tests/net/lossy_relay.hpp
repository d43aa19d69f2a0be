#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/rng.hpp"
#include "engine/net/udp_socket.hpp"

namespace tarku::testing {

// A bad link on loopback: a UDP relay in front of a room host that drops a
// share of the datagrams and holds the others back for a fixed time, both
// ways. Clients connect to port(); each client address gets its own socket
// towards the host, so the host sees one peer per client as usual. The relay
// runs on its own thread until it is destroyed.
class LossyRelay {
public:
    LossyRelay(int host_port, double drop_share, std::chrono::microseconds delay, uint64_t seed)
        : _host(*engine::NetAddress::from_ip("127.0.0.1", host_port)), _drop(drop_share), _delay(delay),
          _rng(seed) {
        _front.bind(0, "127.0.0.1");
        _thread = std::thread([this] { _run(); });
    }
    ~LossyRelay() {
        _stop = true;
        _thread.join();
    }
    LossyRelay(const LossyRelay&) = delete;
    LossyRelay& operator=(const LossyRelay&) = delete;

    int port() const { return _front.local_port(); }
    uint64_t dropped() const { return _dropped; }
    uint64_t passed() const { return _passed; }
    // Payload bytes carried so far (the transport's own headers included, not UDP's).
    uint64_t bytes_to_host() const { return _to_host; }
    uint64_t bytes_to_clients() const { return _to_clients; }
    size_t clients() const { return _client_count; }

private:
    using Clock = std::chrono::steady_clock;
    struct Client {
        engine::NetAddress address;
        engine::UdpSocket upstream;
    };
    struct Held {
        Clock::time_point due;
        engine::UdpSocket* out;
        engine::NetAddress to;
        std::string data;
    };

    void _run() {
        while (!_stop) {
            while (auto d = _front.receive()) {
                _to_host += d->data.size();
                _hold(&_client_for(d->from)->upstream, _host, std::move(d->data));
            }
            for (auto& c : _clients)
                while (auto d = c->upstream.receive()) {
                    _to_clients += d->data.size();
                    _hold(&_front, c->address, std::move(d->data));
                }
            const Clock::time_point now = Clock::now();
            while (!_held.empty() && _held.front().due <= now) {
                _held.front().out->send_to(_held.front().to, _held.front().data);
                _held.pop_front();
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    Client* _client_for(const engine::NetAddress& from) {
        for (auto& c : _clients)
            if (c->address == from) return c.get();
        auto c = std::make_unique<Client>();
        c->address = from;
        c->upstream.bind(0, "127.0.0.1");
        _clients.push_back(std::move(c));
        _client_count = _clients.size();
        return _clients.back().get();
    }
    void _hold(engine::UdpSocket* out, const engine::NetAddress& to, std::string data) {
        if (_rng.randf() < _drop) {
            ++_dropped;
            return;
        }
        ++_passed;
        _held.push_back({Clock::now() + _delay, out, to, std::move(data)});
    }

    engine::NetAddress _host;
    double _drop;
    std::chrono::microseconds _delay;
    engine::Rng _rng;
    engine::UdpSocket _front;
    std::vector<std::unique_ptr<Client>> _clients;
    std::deque<Held> _held;
    std::atomic<bool> _stop{false};
    std::atomic<uint64_t> _dropped{0}, _passed{0}, _to_host{0}, _to_clients{0};
    std::atomic<size_t> _client_count{0};
    std::thread _thread;
};

}  // namespace tarku::testing
