// The match controller's camera views: the wide and the follow view through
// its own chase camera, the venue's TV camera, and the serve flag.
#include "engine/scene/camera_3d.hpp"
#include "src/ball/ball.hpp"
#include "src/game/match/game.hpp"
#include "src/game/presentation/chase_camera.hpp"
#include "src/game/venue/court_builder.hpp"

namespace tarku {

void Game::_make_chase_camera() {
    if (_chase_cam) return;
    auto camera = std::make_unique<ChaseCamera>();
    camera->target = local_player;
    camera->ball = ball;
    camera->proto = proto_view;
    _chase_cam = add_child(std::move(camera));
}

void Game::_set_chase_view(bool on) {
    // The camera comes with the first view choice, once the teams exist.
    if (!_chase_cam && is_inside_tree()) _make_chase_camera();
    chase_view = on && local_player != nullptr;
    if (_chase_cam) {
        _chase_cam->target = local_player;
        _chase_cam->ball = ball;
        _chase_cam->proto = proto_view;
        _chase_cam->room = CourtBuilder::hall_inside();  // a new venue may be another hall or none
        if (chase_view) _chase_cam->make_current();
    }
    if (!chase_view && _tv_cam) _tv_cam->make_current();
    if (local_player) local_player->camera_relative = chase_view;
}

void Game::_cycle_camera() {
    if (chase_view && proto_view) {
        _set_chase_view(false);
    } else if (!chase_view) {
        proto_view = false;
        _set_chase_view(true);
    } else {
        proto_view = true;
        _set_chase_view(true);
    }
}

void Game::_update_serve_view() {
    if (!_chase_cam) return;
    _chase_cam->serve_view = phase == SERVING && _server != nullptr && _server == local_player;
}

}  // namespace tarku
