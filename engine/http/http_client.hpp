#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/http/http_request.hpp"

namespace engine {

class SceneTree;

// HTTP(S) on libcurl. Transfers run on one worker thread that drives all of
// them at once; their results wait until poll(), which the owner calls once
// per frame on the main thread (or attach()), and are delivered there.
class HttpClient : public Object {
public:
    using Callback = std::function<void(const HttpResponse&)>;

    struct Started {
        uint64_t id = 0;    // 0 when the request could not be started
        std::string error;  // why not
        explicit operator bool() const { return id != 0; }
    };

    HttpClient();
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // `done` runs in a later poll(); with an owner, only while it lives.
    Started start(HttpRequest request, Callback done, const Object* owner = nullptr);
    // Stops the transfer; its callback never runs. A partial download is deleted.
    void cancel(uint64_t id);
    // Bytes so far of a transfer still in flight.
    std::optional<HttpProgress> progress(uint64_t id) const;
    int in_flight() const { return int(_calls.size()); }

    void poll();
    void attach(SceneTree& tree);

    struct Transfer;

private:
    struct Call {
        Callback done;
        std::weak_ptr<void> owner;
        bool bound = false;
        std::shared_ptr<Transfer> transfer;
    };

    void _worker_main();
    void _finish(const std::shared_ptr<Transfer>& t, int code);

    std::unordered_map<uint64_t, Call> _calls;  // main thread only
    uint64_t _next_id = 1;

    mutable std::mutex _mutex;  // guards the four below
    std::vector<std::shared_ptr<Transfer>> _incoming;
    std::vector<uint64_t> _cancelled;
    std::vector<std::pair<uint64_t, HttpResponse>> _finished;
    bool _stopping = false;

    void* _multi = nullptr;
    std::thread _worker;
};

}  // namespace engine
