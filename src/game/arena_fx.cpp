/*
 * Stores what the venue hands over whether or not there is a display, and reports that display
 * flag to the caller.
 */
#include "src/game/arena_fx.hpp"

#include "engine/app/app.hpp"

namespace tarku {

ArenaFx::ArenaFx() : engine::Node3D(NODE_NAME) {
    engine::App* app = engine::App::get();
    // Without a running app the show counts as headless.
    _enabled = app != nullptr && app->has_display();
}

bool ArenaFx::_setup_common(std::vector<SpectatorSeat> seats, std::shared_ptr<engine::Environment> env,
                            bool beach) {
    _seats = std::move(seats);
    _env = std::move(env);
    _ambient = _env ? _env->ambient_color() : engine::Color();
    _beach = beach;
    return _enabled;
}

}  // namespace tarku
