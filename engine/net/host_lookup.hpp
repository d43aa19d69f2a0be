#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Resolves host names to IPv4 addresses on a worker thread, so a slow or
// absent name server never holds up a frame. Literal addresses need no
// look-up and are known at once. Neither dropping the look-up nor ending the
// program waits for the worker: it finishes on its own (or dies with the
// process) and its answers are thrown away.
class HostLookup {
public:
    // Dotted-quad text of a host, or empty when it does not resolve. Blocks.
    using Resolve = std::function<std::string(std::string_view host)>;

    explicit HostLookup(const std::vector<std::string>& hosts, Resolve resolve = {});
    ~HostLookup();
    HostLookup(const HostLookup&) = delete;
    HostLookup& operator=(const HostLookup&) = delete;

    // True once every host has its answer.
    bool done() const;
    // Host -> dotted quad (empty for one that does not resolve), for every
    // host answered so far; all of them once done().
    std::map<std::string, std::string> answers() const;

private:
    struct Job;
    std::shared_ptr<Job> _job;
};

}  // namespace engine
