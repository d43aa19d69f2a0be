/*
 * Keeps the arguments and callbacks of each ad request and runs those callbacks only when the
 * caller asks. load_rewarded arms a pair that finish_load or fail_load settles; show arms three
 * that dismiss or fail_show settles. Settling one outcome clears its alternatives, so a load
 * cannot both succeed and fail.
 */
#include "src/shop/client/scripted_ad_plugin.hpp"

#include <utility>

namespace tarku {

void ScriptedAdPlugin::initialize() {
    ++initialize_calls;
}

// A second load before the first is settled replaces both callbacks, and the first pair never
// runs.
void ScriptedAdPlugin::load_rewarded(const std::string& unit_id, std::function<void(AdId)> loaded,
                                     std::function<void(const Error&)> failed) {
    ++load_calls;
    last_unit = unit_id;
    _loaded = std::move(loaded);
    _load_failed = std::move(failed);
}

void ScriptedAdPlugin::set_verification_user(AdId ad, const std::string& user_id) {
    verification_users.emplace_back(ad, user_id);
}

void ScriptedAdPlugin::show(AdId ad, std::function<void()> rewarded, std::function<void()> dismissed,
                            std::function<void(const Error&)> show_failed) {
    shown.push_back(ad);
    _rewarded = std::move(rewarded);
    _dismissed = std::move(dismissed);
    _show_failed = std::move(show_failed);
}

void ScriptedAdPlugin::destroy(AdId ad) {
    destroyed.push_back(ad);
}

// Each report is taken out before it runs, since it may start the next load
// or show, which sets a new one.
bool ScriptedAdPlugin::finish_load() {
    if (!_loaded) return false;
    auto report = std::exchange(_loaded, nullptr);
    _load_failed = nullptr;
    // Ids count up from 1; a failed load uses none up.
    report(_next_ad++);
    return true;
}

bool ScriptedAdPlugin::fail_load(const Error& error) {
    if (!_load_failed) return false;
    auto report = std::exchange(_load_failed, nullptr);
    _loaded = nullptr;
    report(error);
    return true;
}

// The callback stays armed here, unlike in the other reports: a reward does not end the show, so
// dismiss can still follow it.
bool ScriptedAdPlugin::reward() {
    if (!_rewarded) return false;
    _rewarded();
    return true;
}

bool ScriptedAdPlugin::dismiss() {
    if (!_dismissed) return false;
    auto report = std::exchange(_dismissed, nullptr);
    _rewarded = nullptr;
    _show_failed = nullptr;
    report();
    return true;
}

bool ScriptedAdPlugin::fail_show(const Error& error) {
    if (!_show_failed) return false;
    auto report = std::exchange(_show_failed, nullptr);
    _rewarded = nullptr;
    _dismissed = nullptr;
    report(error);
    return true;
}

}  // namespace tarku
