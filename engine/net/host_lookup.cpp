#include "engine/net/host_lookup.hpp"

#include <algorithm>
#include <mutex>
#include <thread>

#include "engine/net/endpoint_guard.hpp"
#include "engine/net/host_resolver.hpp"

namespace engine {

struct HostLookup::Job {
    mutable std::mutex mutex;
    std::map<std::string, std::string> answers;
    bool done = false;
};

namespace {

// The look-up threads outlive the look-ups that started them, so a closed
// menu never waits for a name server. Each is joined once it is done, at the
// latest when the program ends.
class LookupThreads {
public:
    void add(std::thread thread, std::function<bool()> done) {
        std::lock_guard lock(_mutex);
        std::erase_if(_running, [](Running& r) {
            if (!r.done()) return false;
            r.thread.join();
            return true;
        });
        _running.push_back({std::move(thread), std::move(done)});
    }

    ~LookupThreads() {
        std::lock_guard lock(_mutex);
        for (Running& r : _running) r.thread.join();
    }

private:
    struct Running {
        std::thread thread;
        std::function<bool()> done;
    };
    std::mutex _mutex;
    std::vector<Running> _running;
};

LookupThreads& lookup_threads() {
    static LookupThreads threads;
    return threads;
}

}  // namespace

HostLookup::HostLookup(const std::vector<std::string>& hosts, Resolve resolve)
    : _job(std::make_shared<Job>()) {
    const bool name_server = !resolve;
    if (name_server) resolve = &HostResolver::resolve_ipv4;
    std::vector<std::string> names;
    for (const std::string& host : hosts) {
        if (_job->answers.count(host)) continue;
        // A literal needs no name server, and a name the guard refuses never
        // reaches one (refused here, on the caller's thread).
        if (HostResolver::is_ipv4_literal(host))
            _job->answers[host] = host;
        else if (!HostResolver::is_name(host) || (name_server && !EndpointGuard::allows(host)))
            _job->answers[host] = "";
        else if (std::find(names.begin(), names.end(), host) == names.end())
            names.push_back(host);
    }
    if (names.empty()) {
        _job->done = true;
        return;
    }
    std::thread worker([job = _job, names = std::move(names), resolve = std::move(resolve)] {
        for (const std::string& name : names) {
            std::string ip = resolve(name);
            std::lock_guard lock(job->mutex);
            job->answers[name] = std::move(ip);
        }
        std::lock_guard lock(job->mutex);
        job->done = true;
    });
    lookup_threads().add(std::move(worker), [job = _job] {
        std::lock_guard lock(job->mutex);
        return job->done;
    });
}

HostLookup::~HostLookup() = default;

bool HostLookup::done() const {
    std::lock_guard lock(_job->mutex);
    return _job->done;
}

std::map<std::string, std::string> HostLookup::answers() const {
    std::lock_guard lock(_job->mutex);
    return _job->answers;
}

}  // namespace engine
