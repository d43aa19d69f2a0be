/*
 * Runs a cycle of load, show and reload over the plug-in. A ready video sits in `_ad`; show_ad
 * moves it to `_shown`, and _finish releases it, answers `done` and starts the next load. A failed
 * load waits in process() for RETRY seconds. In simulation `_api` stays null and process() alone
 * ends the video.
 */
#include "src/shop/client/ads.hpp"

#include <utility>

#include "engine/core/command_line.hpp"
#include "engine/core/log.hpp"

namespace tarku {

Ads::Ads(std::unique_ptr<AdPlugin> plugin) : engine::Node("Ads"), _plugin(std::move(plugin)) {
    // Videos go on while a match is paused under the pause overlay.
    set_pause_mode(PauseMode::ALWAYS);
    if (engine::CommandLine::has(FAKE_SWITCH)) {
        _fake = true;
        available = true;
        loaded = true;
        return;
    }
    if (!_plugin || !_plugin->present()) return;
    _api = _plugin.get();
    _api->initialize();
    available = true;
    _load();
}

Ads::~Ads() {
    if (_api && _ad != 0) _api->destroy(_ad);
}

void Ads::_load() {
    // One load at a time, and none while a video is ready.
    if (_loading || loaded || !_api) return;
    _loading = true;
    engine::Ref<Ads> self(this);
    _api->load_rewarded(
        rewarded_unit,
        [self](AdPlugin::AdId ad) {
            if (self) self->_on_loaded(ad);
        },
        [self](const AdPlugin::Error& error) {
            if (self) self->_on_load_failed(error);
        });
}

void Ads::_on_loaded(AdPlugin::AdId ad) {
    _loading = false;
    _ad = ad;
    loaded = true;
    changed.emit();
}

void Ads::_on_load_failed(const AdPlugin::Error& error) {
    _loading = false;
    engine::log_warn("AdMob: vídeo não carregou (" + _error_text(error) + ")");
    _retry_left = RETRY;
}

std::string Ads::_error_text(const AdPlugin::Error& error) {
    if (error.is_object()) {
        auto it = error.find("message");
        if (it != error.end()) return it->is_string() ? it->get<std::string>() : it->dump();
        return error.dump();
    }
    if (error.is_string()) return error.get<std::string>();
    return error.dump();
}

void Ads::process(double delta) {
    if (_retry_left > 0.0) {
        _retry_left -= delta;
        if (_retry_left <= 0.0) {
            // Cleared before _load(), since a failure reported during that call sets it to RETRY
            // again.
            _retry_left = 0.0;
            _load();
        }
    }
    if (_fake && showing) {
        _fake_left -= delta;
        if (_fake_left <= 0.0) {
            showing = false;
            // `showing` and `_done` are cleared before the call, so `done` may start another video
            // without the new callback being lost.
            Done done = std::exchange(_done, nullptr);
            if (done) done(true);
        }
    }
}

void Ads::show_ad(const std::string& user_id, Done done) {
    if (!loaded || showing) {
        if (done) done(false);
        return;
    }
    showing = true;
    _done = std::move(done);
    if (_fake) {
        _fake_left = FAKE_LENGTH;
        return;
    }
    _shown = std::exchange(_ad, 0);
    loaded = false;
    _api->set_verification_user(_shown, user_id);
    // Cleared before show(), or a reward from the previous video would count for this one.
    _reward_flag = false;
    engine::Ref<Ads> self(this);
    _api->show(
        _shown,
        [self] {
            if (self) self->_reward_flag = true;
        },
        [self] {
            if (self) self->_finish(self->_reward_flag);
        },
        [self](const AdPlugin::Error&) {
            if (self) self->_finish(false);
        });
    changed.emit();
}

void Ads::_finish(bool rewarded) {
    if (!showing) return;  // a plug-in that reports twice is not believed twice
    showing = false;
    _api->destroy(std::exchange(_shown, 0));
    Done done = std::exchange(_done, nullptr);
    // Runs before _load(), so a show_ad made from inside `done` finds `loaded` false and is
    // answered false at once.
    if (done) done(rewarded);
    _load();
}

}  // namespace tarku
