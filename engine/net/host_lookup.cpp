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
    // Nobody waits for the worker, not a closed menu and not the end of the
    // program: a name server that never answers holds nothing up. All it
    // touches is the job it shares with the look-up, which lives as long as
    // either of them.
    worker.detach();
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
