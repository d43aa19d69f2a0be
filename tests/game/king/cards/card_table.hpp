#pragma once

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "src/game/king/cards/card_effect.hpp"
#include "src/game/king/cards/card_game.hpp"

namespace tarku::testing {

// The match as the cards see it, reduced to two teams of player ids: who is
// on court, their names, and a log of the actions the cards ask for. The
// bench moves of send_off / bring_back are carried out, like the controller
// does, so effects that watch who is on court can be followed through.
class CardTable : public CardGame {
public:
    std::array<std::vector<int>, 2> court{};
    std::vector<std::shared_ptr<CardEffect>> effects;
    std::array<int, 2> score{0, 0};
    std::vector<std::string> log;

    CardTable(std::vector<int> team0, std::vector<int> team1) : court{std::move(team0), std::move(team1)} {}

    const std::vector<std::shared_ptr<CardEffect>>& card_effects() const override { return effects; }
    std::vector<int> card_on_court(int team) const override { return court[team == 0 ? 0 : 1]; }
    bool card_is_on_court(int pid) const override {
        for (const auto& side : court)
            if (std::find(side.begin(), side.end(), pid) != side.end()) return true;
        return false;
    }
    std::string card_player_name(int pid) const override { return "Jogador " + std::to_string(pid); }

    void steal_point(int team) override {
        log.push_back("steal " + std::to_string(team));
        score[1 - team] = std::max(0, score[1 - team] - 1);
        score[team] += 1;
    }
    void draw_extra_cards(int team, int count) override {
        log.push_back("extra " + std::to_string(team) + " " + std::to_string(count));
    }
    void card_send_off(int pid) override {
        log.push_back("off " + std::to_string(pid));
        for (auto& side : court) side.erase(std::remove(side.begin(), side.end(), pid), side.end());
    }
    void card_bring_back(int pid) override {
        log.push_back("back " + std::to_string(pid));
        court[team_of(pid)].push_back(pid);
        std::sort(court[team_of(pid)].begin(), court[team_of(pid)].end());
    }

    // Ids 0 to 5 play for team 0, from 6 on for team 1.
    static int team_of(int pid) { return pid < 6 ? 0 : 1; }
};

}  // namespace tarku::testing
