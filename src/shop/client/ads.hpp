#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"
#include "src/shop/client/ad_plugin.hpp"

namespace tarku {

// The rewarded video: keeps one video loaded through the advertising
// plug-in, shows it with the shop account id for the network's server-side
// verification and says whether the player earned the reward. It pays
// nothing; the shop server pays against the network's verified callback.
//
// Without a plug-in (every desktop build) it stays unavailable and does
// nothing. "--fake-ads" puts a simulated video in its place that always ends
// rewarded, on any platform.
class Ads : public engine::Node {
public:
    // The network's published test unit for rewarded videos.
    static constexpr std::string_view REWARDED_UNIT = "ca-app-pub-3940256099942544/5224354917";
    static constexpr double RETRY = 30.0;
    static constexpr double FAKE_LENGTH = 1.5;
    static constexpr std::string_view FAKE_SWITCH = "--fake-ads";

    using Done = std::function<void(bool rewarded)>;

    // `plugin` may be null: no videos on this device.
    explicit Ads(std::unique_ptr<AdPlugin> plugin = nullptr);
    ~Ads() override;

    bool available = false;
    bool loaded = false;
    bool showing = false;
    std::string rewarded_unit{REWARDED_UNIT};

    // `done` runs exactly once: at the end of the video, or at once when
    // nothing can be shown.
    void show_ad(const std::string& user_id, Done done);

    // A video finished loading, or one started showing (never in simulation).
    engine::Signal<> changed;

    void process(double delta) override;

    double retry_left() const { return _retry_left; }
    bool fake() const { return _fake; }

private:
    void _load();
    void _on_loaded(AdPlugin::AdId ad);
    void _on_load_failed(const AdPlugin::Error& error);
    void _finish(bool rewarded);
    static std::string _error_text(const AdPlugin::Error& error);

    bool _fake = false;
    // Held for the whole life of Ads, used or not; `_api` is set only when in use.
    std::unique_ptr<AdPlugin> _plugin;
    AdPlugin* _api = nullptr;
    AdPlugin::AdId _ad = 0;
    AdPlugin::AdId _shown = 0;
    double _retry_left = 0.0;
    double _fake_left = 0.0;
    bool _loading = false;
    bool _reward_flag = false;
    Done _done;
};

}  // namespace tarku
