#pragma once

#include <functional>
#include <string>
#include <vector>

#include "src/shop/client/ad_plugin.hpp"

namespace tarku {

// A plug-in of our own that does exactly what it is told: it records every
// call and holds each pending report until the caller fires it. Tests use it
// to play the ad network; it never shows anything.
class ScriptedAdPlugin : public AdPlugin {
public:
    bool is_present = true;

    // What was asked of the plug-in.
    int initialize_calls = 0;
    int load_calls = 0;
    std::string last_unit;
    std::vector<std::pair<AdId, std::string>> verification_users;
    std::vector<AdId> shown;
    std::vector<AdId> destroyed;

    bool present() const override { return is_present; }
    void initialize() override;
    void load_rewarded(const std::string& unit_id, std::function<void(AdId)> loaded,
                       std::function<void(const Error&)> failed) override;
    void set_verification_user(AdId ad, const std::string& user_id) override;
    void show(AdId ad, std::function<void()> rewarded, std::function<void()> dismissed,
              std::function<void(const Error&)> show_failed) override;
    void destroy(AdId ad) override;

    // --- the network's reports; each returns false when none is pending ------
    bool load_pending() const { return bool(_loaded); }
    bool finish_load();
    bool fail_load(const Error& error);
    bool showing_pending() const { return bool(_dismissed); }
    bool reward();
    bool dismiss();
    bool fail_show(const Error& error);

private:
    AdId _next_ad = 1;
    std::function<void(AdId)> _loaded;
    std::function<void(const Error&)> _load_failed;
    std::function<void()> _rewarded;
    std::function<void()> _dismissed;
    std::function<void(const Error&)> _show_failed;
};

}  // namespace tarku
