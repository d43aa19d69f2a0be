#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "engine/core/scene_tree.hpp"
#include "engine/scene/camera_3d.hpp"
#include "engine/ui/ui_root.hpp"
#include "src/ball/ball.hpp"
#include "src/game/match/court.hpp"
#include "src/game/match/game.hpp"

namespace tarku::presentation_test {

// A headless 1v1 match screen, built but not stepped: each test sets the
// match state it needs by hand, the way the tick loop would leave it.
class MatchScreen : public ::testing::Test {
protected:
    void SetUp() override {
        auto screen = std::make_unique<Game>();
        screen->team_size = 1;
        screen->force_headless = true;
        screen->seed = 7;
        game = tree.root()->add_child(std::move(screen));
        ASSERT_NE(game->local_player, nullptr);
        ASSERT_NE(game->ball, nullptr);
        engine::UiRoot::of(tree).set_viewport_size(glm::vec2(1280.0f, 720.0f));
    }
    void TearDown() override {
        tree.root()->remove_child(game);
        Court::setup(1);
    }

    // Puts the body on the floor (or in the air) without stepping physics.
    static void set_grounded(Player* p, bool on_floor) {
        p->remote = true;
        p->remote_on_floor = on_floor;
    }

    // A flight from `from` with `velocity`, flying now.
    void fly(const glm::vec3& from, const glm::vec3& velocity) {
        game->ball->launch(from, velocity, game->tick);
        game->ball->advance(game->tick);
    }

    // A camera of our own, current in the match screen's world.
    engine::Camera3D* camera_at(const glm::vec3& pos, const glm::vec3& look) {
        auto* cam = game->make_child<engine::Camera3D>("TestCamera");
        cam->set_position(pos);
        cam->look_at(look);
        cam->make_current();
        return cam;
    }

    engine::SceneTree tree;
    Game* game = nullptr;
};

}  // namespace tarku::presentation_test
