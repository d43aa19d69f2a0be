#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/scene_tree.hpp"
#include "src/ball/ball.hpp"
#include "src/game/cpu/cpu_brain.hpp"
#include "src/game/match/court.hpp"
#include "src/game/match/game.hpp"
#include "src/net/net.hpp"

namespace tarku::testing {

struct MatchOptions {
    int team_size = 2;
    int arena = Court::GYM;
    int match_length = Rules::SHORT;
    int game_mode = Game::NORMAL;
    int king_minutes = 0;
    bool cpu_vs_cpu = false;
    uint64_t seed = 1234;
};

// A headless offline match screen in its own tree, stepped by hand.
struct MatchMachine {
    engine::SceneTree tree;
    Net* net = nullptr;
    Game* game = nullptr;
    std::vector<std::string> events;

    explicit MatchMachine(const MatchOptions& o = {}) {
        net = tree.services()->make_child<Net>();
        net->persist_settings = false;
        net->player_name = "  Ana  ";
        auto g = std::make_unique<Game>();
        g->team_size = o.team_size;
        g->arena = o.arena;
        g->match_length = o.match_length;
        g->game_mode = o.game_mode;
        g->king_minutes = o.king_minutes;
        g->cpu_vs_cpu = o.cpu_vs_cpu;
        g->seed = o.seed;
        g->force_headless = true;
        g->event_tap = [this](std::string_view name, const nlohmann::ordered_json&) {
            events.emplace_back(name);
        };
        game = tree.root()->add_child(std::move(g));
    }

    ~MatchMachine() { Court::setup(1); }

    void steps(int n) {
        for (int i = 0; i < n; ++i) tree.physics_step();
    }
    // Runs until `done` or `limit` steps; true when done.
    template <class F>
    bool run_until(F done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            tree.physics_step();
        }
        return done();
    }

    // Every body becomes a puppet that stays where it is put and has no brain,
    // so a test decides every position, floor state and press itself.
    void puppets() {
        game->_cpus.clear();
        for (Player* p : game->players) {
            p->remote = true;
            p->remote_on_floor = true;
            p->lag_ticks = 0;
            p->velocity = glm::vec3(0.0f);
        }
    }

    Player* body(int id) const { return game->players[size_t(id)]; }

    // The ball in play on this flight, as a rally in progress.
    void rally(const glm::vec3& from, const glm::vec3& velocity, int touching_team, int touches) {
        game->phase = Game::RALLY;
        game->_serve_in_flight = false;
        game->rules.touching_team = touching_team;
        game->rules.touches = touches;
        game->ball->launch(from, velocity, game->tick);
    }
};

}  // namespace tarku::testing
