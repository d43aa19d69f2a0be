#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace tarku {

// What the game uses of a rewarded-video advertising plug-in, and nothing
// more. Only phones carry a real one; a desktop build has none, and the tests
// drive Ads through ScriptedAdPlugin. Every report must arrive on the main
// thread: a plug-in that reports on a thread of its own hands its reports
// over to the main loop first.
class AdPlugin {
public:
    // A loaded ad; 0 is never one.
    using AdId = uint64_t;
    // An error as the network gives it: an object carrying "message", or a plain value.
    using Error = nlohmann::ordered_json;

    virtual ~AdPlugin() = default;

    // The native part is registered and its interface can be used.
    virtual bool present() const = 0;
    // Once, before the first load.
    virtual void initialize() = 0;
    // Exactly one of the two reports follows.
    virtual void load_rewarded(const std::string& unit_id, std::function<void(AdId)> loaded,
                               std::function<void(const Error&)> failed) = 0;
    // The network passes `user_id` to the shop server's verification callback.
    virtual void set_verification_user(AdId ad, const std::string& user_id) = 0;
    // Every show ends in exactly one of `dismissed` and `show_failed`; the
    // reward, when it comes, comes before `dismissed`.
    virtual void show(AdId ad, std::function<void()> rewarded, std::function<void()> dismissed,
                      std::function<void(const Error&)> show_failed) = 0;
    // Releases the ad; it is not used again.
    virtual void destroy(AdId ad) = 0;
};

}  // namespace tarku
