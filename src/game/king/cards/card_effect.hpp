#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/rng.hpp"
#include "engine/math/color.hpp"
#include "src/game/king/cards/card_game.hpp"
#include "src/game/king/cards/highlight_marking.hpp"

namespace tarku {

class CardEffect;
using CardEffectPtr = std::shared_ptr<CardEffect>;

// One King of the Court card in play: who owns it, whom it acts on, how long
// it lasts and how it bends the rules while active. Each card id has its own
// subclass; the base answers every rule query neutrally.
class CardEffect {
public:
    static constexpr size_t SYNC_SIZE = 8;
    static constexpr std::string_view DEFAULT_COLOR = "#ffffff";
    static constexpr std::string_view ALWAYS = "sempre";
    static constexpr std::string_view RIVAL_HAS_MORE_THAN_ONE = "rival_com_mais_de_1";
    static constexpr std::string_view NO_SAME_ACTIVE = "sem_efeito_igual_ativo";

    nlohmann::ordered_json card = nlohmann::ordered_json::object();
    int team = 0;
    int target_team = 0;
    int target_pid = -1;
    double remaining = 0.0;  // seconds; 0 run out, -1 untimed
    bool consumed = false;
    bool active = false;
    nlohmann::ordered_json data = nlohmann::ordered_json::object();

    virtual ~CardEffect() = default;

    // The effect of the class named by the record's "id", or none for an id
    // that names no card class.
    static CardEffectPtr create(const nlohmann::ordered_json& card, int team);
    static bool is_card_id(std::string_view id);

    std::string id() const;

    virtual void setup(CardGame& game, engine::Rng& rng);
    virtual bool can_apply(const CardGame& game) const;
    virtual bool needs_vote() const { return false; }
    virtual bool instant() const { return false; }
    virtual void apply(CardGame& game);
    virtual void tick(CardGame& game, double dt);
    virtual bool is_finished() const;
    virtual void remove(CardGame& game);
    virtual int point_multiplier(int scoring_team, int scorer) const;
    virtual bool cancels_point(int scoring_team) const;
    virtual void consume();
    virtual double speed_multiplier(int pid) const;
    virtual double spike_speed(int pid) const;
    virtual double net_bonus(int attacking_team) const;
    virtual bool bomb_serve(int serving_team) const;
    virtual void used_bomb();
    virtual bool waiting(const CardGame& game) const;
    virtual HighlightMarking highlight(const CardGame& game) const;
    virtual std::string chip_text() const;

    std::string time_text() const;
    engine::Color color() const;
    std::string describe(const CardGame& game) const;
    bool same_as(const CardEffect& other) const;

    nlohmann::ordered_json to_array() const;
    // Restores the synced fields; an array of the wrong shape changes nothing
    // and gives the reason.
    std::string from_array(const nlohmann::ordered_json& array);

protected:
    // No other effect of the mode is this same card on the same target.
    bool _no_same_active(const CardGame& game) const;
    // A random on-court player of `team`, -1 when the team has nobody on court.
    static int _random_on_court(const CardGame& game, int team, engine::Rng& rng);
    // The ring, icon and sparks of the cards that mark a player on court.
    HighlightMarking _marked(std::string_view particles) const;
};

}  // namespace tarku
