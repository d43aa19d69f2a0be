#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/rng.hpp"
#include "src/game/king/cards/card_effect.hpp"
#include "src/game/king/king_config.hpp"

namespace tarku {

// The state of one King of the Court match and its pure rules: the clock of
// the two halves, the growing teams, the halftime, the golden minute, the
// golden point, the serve shoot-out, the card schedule and the active cards.
// It holds no screen objects; the match controller drives it.
class KingMode {
public:
    enum Outcome : int { CONTINUE = 0, HALFTIME = 1, GOLDEN_POINT = 2, MATCH_OVER = 3, SHOOTOUT = 4 };

    static constexpr int TICKS_PER_SECOND = 60;
    static constexpr int SHOOTOUT_ROUNDS = 3;
    static constexpr std::string_view TIE_GOLDEN_POINT = KingConfig::TIE_GOLDEN_POINT;
    static constexpr std::string_view TIE_SHOOTOUT = KingConfig::TIE_SERVE_SHOOTOUT;
    // Elements of the state array that travels under "king".
    static constexpr size_t STATE_SIZE = 16;

    KingConfig config;
    int half_minutes = 5;
    int half = 1;
    int ticks = 0;
    int size = 2;
    bool golden_point = false;
    bool halftime = false;
    int halftime_left = 0;
    engine::Rng rng;
    uint64_t match_seed = 0;
    int card_at = -1;
    bool cards_drawn = false;
    std::vector<CardEffectPtr> effects;
    std::vector<int> sent_off;
    bool golden_minute = false;
    bool shootout = false;
    std::array<int, 2> shoot_scores{0, 0};
    std::array<int, 2> shoot_taken{0, 0};
    int shoot_turn = 0;

    // Reads the shipped settings record; `minutes` above 0 sets the halves.
    explicit KingMode(int minutes = 0);
    KingMode(const KingConfig& settings, int minutes);

    void reset();
    int half_ticks() const;
    bool time_up() const;
    void advance();
    int due_size() const;
    bool entry_due() const;
    int add_player();
    bool cards_due() const;
    bool golden_minute_due() const;
    std::string clock_text() const;
    std::string period_text() const;
    Outcome end_of_rally(const std::array<int, 2>& score);
    // Records one shoot-out serve of `shoot_turn`'s team: the winning team, or -1.
    int shootout_result(bool scored);
    void start_halftime();
    bool tick_halftime();

    nlohmann::ordered_json to_array() const;
    // Takes over a received state array. The array is checked whole first
    // (16 elements of the right types, half 1 or 2, a size the settings allow,
    // ticks within the half, player ids below `player_count` when it is not
    // negative, every effect rebuilt); a bad one changes nothing and gives the reason.
    std::string from_array(const nlohmann::ordered_json& array, int player_count = -1);

    bool is_sent_off(int pid) const;

    // The card rules over the active effects, for the match controller.
    // Points of a rally won by `winner` (scorer -1 for none): a shield of the
    // loser cancels it (spent; not in the golden point), else the largest
    // multiplier, at least 2 in the golden minute. `shield_note` gets
    // "ESCUDO!", "ESCUDO NÃO VALE NO PONTO DE OURO" or is emptied.
    int points_for(int winner, int scorer, std::string& shield_note);
    // The slowest factor below 1 times the fastest above 1.
    double speed_factor(int pid) const;
    // The highest extra net height for the balls of `team`, at least 0.
    double net_bonus(int team) const;
    // The highest spike speed the effects give the player (before the court scale), 0 for none.
    double spike_speed(int pid) const;
    // The first effect that makes this team's next standing serve a bomb serve.
    CardEffectPtr bomb_card(int team) const;
    // The on-court target of the team's first active double-points-player card, -1 for none.
    int x2_target(const CardGame& game, int team) const;
    // One clock tick of every active effect.
    void tick_effects(CardGame& game, double dt);
    // One running-clock tick of the match: the clock advances, and the card
    // timers run with it unless the golden point is on or the half's time
    // was already up (the last rally of a half spends no card time).
    void run_clock(CardGame& game);
    // Takes the finished effects out, in list order, each after its `remove`; the ones taken.
    std::vector<CardEffectPtr> expire_effects(CardGame& game);
    // Puts a drawn card into play: an instant card acts, the same card on the
    // same target only keeps the longer time, any other joins the list.
    void apply_card(CardGame& game, const CardEffectPtr& effect);
    // The shoot-out starts clean: every effect dropped without its end step, nobody sent off.
    void drop_effects();
    // The next shoot-out serve: {server pid, defender pid} from the two rosters
    // (all bodies, roster order) of the turn's team and of the other team.
    std::array<int, 2> duel_pair(const std::vector<int>& turn_roster,
                                 const std::vector<int>& other_roster) const;

private:
    void _schedule_cards();
};

}  // namespace tarku
