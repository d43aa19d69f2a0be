/*
 * Keeps the state of a match in ticks of 1/60 second and applies its rules; the caller asks what
 * is due and carries it out. run_clock moves the ticks, the due checks compare them with the
 * length of the half, and end_of_rally picks the next phase. That method switches on the golden
 * point and the shoot-out itself, while a halftime needs start_halftime and then tick_halftime
 * until it returns true. Scoring, speed and net rules are worked out from the shared effects list,
 * which apply_card fills and expire_effects empties. to_array and from_array carry the state
 * between machines by position.
 */
#include "src/game/king/king_mode.hpp"

#include <algorithm>
#include <cmath>

#include "src/game/king/cards/king_cards.hpp"

namespace tarku {

namespace {

using Json = nlohmann::ordered_json;

std::string two_digits(int value) {
    std::string text = std::to_string(value);
    return text.size() < 2 ? "0" + text : text;
}

bool is_int_in(const Json& value, int64_t low, int64_t high) {
    // A real number is refused even when it is whole, so 3.0 does not pass as 3.
    if (!value.is_number_integer()) return false;
    int64_t v = value.get<int64_t>();
    return v >= low && v <= high;
}

// A pair of whole numbers, as the shoot-out tallies travel.
bool is_pair(const Json& value, int64_t high) {
    return value.is_array() && value.size() == 2 && is_int_in(value[0], 0, high) &&
           is_int_in(value[1], 0, high);
}

constexpr int64_t MAX_SHOOTOUT_SERVES = 100000;
constexpr size_t MAX_SYNCED_EFFECTS = 64;
// The settings record allows halftimes of up to an hour.
constexpr int64_t MAX_HALFTIME_TICKS = 3600 * KingMode::TICKS_PER_SECOND;

}  // namespace

KingMode::KingMode(int minutes) : KingMode(KingConfig::load(), minutes) {}

KingMode::KingMode(const KingConfig& settings, int minutes) : config(settings) {
    // Must come before reset, which draws the card moment from the length of the half.
    half_minutes = minutes > 0 ? minutes : config.half_minutes;
    reset();
}

void KingMode::reset() {
    half = 1;
    ticks = 0;
    size = config.start_size;
    golden_point = false;
    halftime = false;
    golden_minute = false;
    shootout = false;
    halftime_left = 0;
    effects.clear();
    sent_off.clear();
    shoot_scores = {0, 0};
    shoot_taken = {0, 0};
    shoot_turn = 0;
    // Seeding comes before the draw in _schedule_cards, so the same seed and settings give the
    // same card moments after each reset.
    rng.seed_with(match_seed);
    _schedule_cards();
}

int KingMode::half_ticks() const {
    return half_minutes * 60 * TICKS_PER_SECOND;
}

bool KingMode::time_up() const {
    return ticks >= half_ticks();
}

void KingMode::advance() {
    if (golden_point || halftime) return;
    // Held at the end of the half, so a rally that outlasts it leaves the clock at 0:00 and ticks
    // stay in the range from_array accepts.
    ticks = std::min(ticks + 1, half_ticks());
}

int KingMode::due_size() const {
    const int steps = config.team_size - config.start_size;
    if (half == 2 || steps <= 0) return config.team_size;
    // Spreads the entries evenly so that the team is full at full_team_at of the half. With the
    // defaults a half has 18000 ticks, and 18000 * 0.8 / 4 gives an entry each 3600 ticks: at tick
    // 7200 two have joined and the size due is 4.
    const double every = double(half_ticks()) * config.full_team_at / double(steps);
    // A full_team_at of 0 asks for the full team at once, and this also avoids the division by
    // zero below.
    if (every <= 0.0) return config.team_size;
    const int grown = int(std::floor(double(ticks) / every));
    return std::min(config.start_size + grown, config.team_size);
}

bool KingMode::entry_due() const {
    // Stays true while size lags behind, so several missed entries are made up by one add_player
    // call each.
    return !golden_point && !shootout && due_size() > size;
}

int KingMode::add_player() {
    size = std::min(size + 1, config.team_size);
    return size;
}

bool KingMode::cards_due() const {
    // A moment that passes while the caller cannot draw stays due until cards_drawn is set,
    // because ticks are compared with >= and not ==.
    return config.cards_enabled && !cards_drawn && !golden_point && !shootout && !halftime &&
           ticks >= card_at;
}

bool KingMode::golden_minute_due() const {
    // With 60 seconds this is 3600 ticks, so a five-minute half turns golden at tick 14400. A
    // golden minute longer than the half is due from its first tick.
    const int golden_ticks = int(std::lround(config.golden_minute_seconds * TICKS_PER_SECOND));
    return config.golden_minute && half == 2 && !golden_minute && !golden_point && !shootout &&
           ticks >= half_ticks() - golden_ticks;
}

std::string KingMode::clock_text() const {
    if (shootout) return "DUELO";
    if (golden_point) return "OURO";
    const int left_ticks = std::max(half_ticks() - ticks, 0);
    // Rounds up, so 0:00 shows only when the time is really up: one tick left gives (1 + 59) / 60
    // = 1 second.
    const int seconds = (left_ticks + TICKS_PER_SECOND - 1) / TICKS_PER_SECOND;
    return std::to_string(seconds / 60) + ":" + two_digits(seconds % 60);
}

std::string KingMode::period_text() const {
    if (halftime) return "Intervalo";
    if (shootout)
        return "Duelo de saques " + std::to_string(shoot_scores[0]) + " x " + std::to_string(shoot_scores[1]);
    // Tested before the golden minute, whose flag stays set when a level match goes on to the
    // golden point.
    if (golden_point) return "Ponto de ouro";
    if (golden_minute) return "Minuto de ouro";
    return std::to_string(half) + "º tempo";
}

KingMode::Outcome KingMode::end_of_rally(const std::array<int, 2>& score) {
    // Serves of the shoot-out are judged by shootout_result, not here.
    if (shootout) return CONTINUE;
    // The first rally to end settles the match without a look at the score; points_for keeps a
    // shield from cancelling that point.
    if (golden_point) return MATCH_OVER;
    // Running out of time does not cut a rally short, it takes effect when the rally ends.
    // HALFTIME is just an answer: the state changes once start_halftime is called.
    if (!time_up()) return CONTINUE;
    if (half == 1) return HALFTIME;
    if (score[0] == score[1]) {
        if (config.tie_break == TIE_SHOOTOUT) {
            shootout = true;
            return SHOOTOUT;
        }
        golden_point = true;
        return GOLDEN_POINT;
    }
    return MATCH_OVER;
}

int KingMode::shootout_result(bool scored) {
    const int serving = shoot_turn == 0 ? 0 : 1;
    shoot_taken[serving] += 1;
    if (scored) shoot_scores[serving] += 1;
    shoot_turn = 1 - serving;

    const int a = shoot_scores[0];
    const int b = shoot_scores[1];
    if (shoot_taken[0] <= SHOOTOUT_ROUNDS && shoot_taken[1] <= SHOOTOUT_ROUNDS) {
        const int left_a = std::max(SHOOTOUT_ROUNDS - shoot_taken[0], 0);
        const int left_b = std::max(SHOOTOUT_ROUNDS - shoot_taken[1], 0);
        // Within the regular rounds a side wins as soon as the other cannot catch up. At 2 to 0
        // after two serves each, the trailing side has one left and 2 > 0 + 1. After three each
        // nothing is left, so any lead wins and a level score goes on to sudden death.
        if (a > b + left_b) return 0;
        if (b > a + left_a) return 1;
        return -1;
    }
    // Sudden death: decided only once both sides have served as often.
    if (shoot_taken[0] == shoot_taken[1] && a != b) return a > b ? 0 : 1;
    return -1;
}

void KingMode::start_halftime() {
    halftime = true;
    halftime_left = int(std::lround(config.halftime_seconds * TICKS_PER_SECOND));
}

bool KingMode::tick_halftime() {
    // Does not look at the halftime flag, so call it only during one. Ten seconds end on the 600th
    // call, and a halftime of zero length ends on the first.
    halftime_left -= 1;
    if (halftime_left > 0) return false;
    halftime_left = 0;
    halftime = false;
    half = 2;
    ticks = 0;
    size = config.team_size;
    // Needs the new half set above, which selects the card window. Active effects and the sent-off
    // list carry over into the second half.
    _schedule_cards();
    return true;
}

bool KingMode::is_sent_off(int pid) const {
    return std::find(sent_off.begin(), sent_off.end(), pid) != sent_off.end();
}

Json KingMode::to_array() const {
    Json cards = Json::array();
    for (const CardEffectPtr& effect : effects)
        if (effect) cards.push_back(effect->to_array());
    // The order is the format: from_array reads by index, for example size at 6 and the cards at
    // 10. A new element needs a change here, in from_array and in STATE_SIZE.
    return Json::array({half, ticks, golden_point, halftime, halftime_left, half_minutes, size, card_at,
                        cards_drawn, sent_off, cards, golden_minute, shootout, shoot_scores, shoot_taken,
                        shoot_turn});
}

std::string KingMode::from_array(const Json& array, int player_count) {
    if (!array.is_array() || array.size() != STATE_SIZE) return "estado do Rei da Quadra com tamanho errado";
    const int64_t minutes_max = KingConfig::MAX_HALF_MINUTES;
    // Checked before the clock because the received minutes, not the local ones, set the limit for
    // ticks and card_at.
    if (!is_int_in(array[5], 1, minutes_max)) return "minutos por tempo inválidos";
    const int64_t length = array[5].get<int64_t>() * 60 * TICKS_PER_SECOND;
    if (!is_int_in(array[0], 1, 2)) return "tempo de jogo inválido";
    if (!is_int_in(array[1], 0, length)) return "relógio fora do tempo";
    if (!array[2].is_boolean() || !array[3].is_boolean() || !array[8].is_boolean() ||
        !array[11].is_boolean() || !array[12].is_boolean())
        return "estado do Rei da Quadra inválido";
    if (!is_int_in(array[4], 0, MAX_HALFTIME_TICKS)) return "intervalo inválido";
    if (!is_int_in(array[6], 1, config.team_size)) return "tamanho de time inválido";
    if (!is_int_in(array[7], -1, length)) return "hora das cartas inválida";
    // Twelve players allow ids up to 11. A negative count means the number is not known, and 1000
    // serves as a loose ceiling.
    const int64_t max_pid = player_count >= 0 ? int64_t(player_count) - 1 : int64_t(1000);
    if (!array[9].is_array() || array[9].size() > size_t(2 * KingConfig::MAX_TEAM_SIZE))
        return "expulsos inválidos";
    for (const Json& pid : array[9])
        if (!is_int_in(pid, 0, max_pid)) return "jogador expulso inválido";
    if (!array[10].is_array() || array[10].size() > MAX_SYNCED_EFFECTS) return "cartas inválidas";
    // Built aside and moved in at the end, so a bad card late in the list leaves the current
    // effects alone.
    std::vector<CardEffectPtr> rebuilt;
    for (const Json& sync : array[10]) {
        CardEffectPtr effect = KingCards::effect_from_array(sync);
        if (!effect) return "carta que não dá para refazer";
        if (effect->target_pid > max_pid) return "alvo de carta inválido";
        rebuilt.push_back(std::move(effect));
    }
    if (!is_pair(array[13], MAX_SHOOTOUT_SERVES) || !is_pair(array[14], MAX_SHOOTOUT_SERVES))
        return "placar do duelo inválido";
    if (!is_int_in(array[15], 0, 1)) return "vez do duelo inválida";

    // Nothing below returns an error. config, match_seed and rng are not part of the array, so
    // those of this machine stay in use.
    half = array[0].get<int>();
    ticks = array[1].get<int>();
    golden_point = array[2].get<bool>();
    halftime = array[3].get<bool>();
    halftime_left = array[4].get<int>();
    half_minutes = array[5].get<int>();
    size = array[6].get<int>();
    card_at = array[7].get<int>();
    cards_drawn = array[8].get<bool>();
    sent_off.clear();
    for (const Json& pid : array[9]) sent_off.push_back(pid.get<int>());
    effects = std::move(rebuilt);
    golden_minute = array[11].get<bool>();
    shootout = array[12].get<bool>();
    shoot_scores = {array[13][0].get<int>(), array[13][1].get<int>()};
    shoot_taken = {array[14][0].get<int>(), array[14][1].get<int>()};
    shoot_turn = array[15].get<int>();
    return {};
}

int KingMode::points_for(int winner, int scorer, std::string& shield_note) {
    shield_note.clear();
    for (const CardEffectPtr& effect : effects) {
        if (!effect || !effect->cancels_point(winner)) continue;
        // The shield is neither spent nor obeyed here; the loop stops and the point is counted
        // below.
        if (golden_point) {
            shield_note = "ESCUDO NÃO VALE NO PONTO DE OURO";
            break;
        }
        // One shield is spent for one rally, and a second one stays for later.
        effect->consume();
        shield_note = "ESCUDO!";
        return 0;
    }
    int value = 1;
    // Multipliers do not stack: a double-points card in the golden minute still gives 2, not 4.
    for (const CardEffectPtr& effect : effects)
        if (effect) value = std::max(value, effect->point_multiplier(winner, scorer));
    if (golden_minute) value = std::max(value, 2);
    return value;
}

double KingMode::speed_factor(int pid) const {
    double slow = 1.0;
    double fast = 1.0;
    for (const CardEffectPtr& effect : effects) {
        if (!effect) continue;
        const double factor = effect->speed_multiplier(pid);
        slow = std::min(slow, factor);
        fast = std::max(fast, factor);
    }
    // Cards of the same kind do not add up: factors 0.5, 0.8, 1.2 and 1.5 give 0.5 * 1.5 = 0.75.
    return slow * fast;
}

double KingMode::net_bonus(int team) const {
    double bonus = 0.0;
    for (const CardEffectPtr& effect : effects)
        if (effect) bonus = std::max(bonus, effect->net_bonus(team));
    return bonus;
}

double KingMode::spike_speed(int pid) const {
    double speed = 0.0;
    for (const CardEffectPtr& effect : effects)
        if (effect) speed = std::max(speed, effect->spike_speed(pid));
    return speed;
}

CardEffectPtr KingMode::bomb_card(int team) const {
    for (const CardEffectPtr& effect : effects)
        if (effect && effect->bomb_serve(team)) return effect;
    return nullptr;
}

int KingMode::x2_target(const CardGame& game, int team) const {
    for (const CardEffectPtr& effect : effects) {
        if (!effect || !effect->active || effect->team != team || effect->id() != "ponto_dobro_jogador")
            continue;
        // A card whose target sits on the bench is passed over, and the search goes on to later
        // ones.
        if (effect->target_pid >= 0 && game.card_is_on_court(effect->target_pid)) return effect->target_pid;
    }
    return -1;
}

void KingMode::tick_effects(CardGame& game, double dt) {
    // A card may change the list while it ticks (it never does today), so walk a copy.
    const std::vector<CardEffectPtr> running = effects;
    for (const CardEffectPtr& effect : running)
        if (effect && effect->active) effect->tick(game, dt);
}

void KingMode::run_clock(CardGame& game) {
    // Read before the clock moves, so the tick that reaches the end of the half still counts for
    // the cards and the next one does not.
    const bool cards_run = !golden_point && !time_up();
    advance();
    if (cards_run) tick_effects(game, 1.0 / TICKS_PER_SECOND);
}

std::vector<CardEffectPtr> KingMode::expire_effects(CardGame& game) {
    std::vector<CardEffectPtr> ended;
    for (size_t i = 0; i < effects.size();) {
        CardEffectPtr effect = effects[i];
        if (!effect || !effect->is_finished()) {
            ++i;
            continue;
        }
        // The entry leaves the list before its end step, so remove runs with the list already
        // updated; the local pointer keeps the effect alive. The index stays put because the next
        // entry has moved into this place.
        effects.erase(effects.begin() + std::ptrdiff_t(i));
        effect->remove(game);
        ended.push_back(std::move(effect));
    }
    return ended;
}

void KingMode::apply_card(CardGame& game, const CardEffectPtr& effect) {
    if (!effect) return;
    if (effect->instant()) {
        effect->apply(game);
        return;
    }
    for (const CardEffectPtr& other : effects) {
        if (other && other->active && other->same_as(*effect)) {
            // With 12 left, a new card of 20 raises it to 20 and one of 5 changes nothing. The new
            // card is not applied, so its start step does not run twice.
            other->remaining = std::max(other->remaining, effect->remaining);
            return;
        }
    }
    effects.push_back(effect);
    effect->apply(game);
}

void KingMode::drop_effects() {
    effects.clear();
    sent_off.clear();
}

std::array<int, 2> KingMode::duel_pair(const std::vector<int>& turn_roster,
                                       const std::vector<int>& other_roster) const {
    const int turn = shoot_turn == 0 ? 0 : 1;
    auto at = [](const std::vector<int>& roster, int taken) {
        // The rosters are walked in a circle: after 7 serves a roster of 6 is at index 1. The
        // defender is picked by his own team's serves, so he is also the next to serve for that
        // side.
        return roster.empty() ? -1 : roster[size_t(taken) % roster.size()];
    };
    return {at(turn_roster, shoot_taken[size_t(turn)]), at(other_roster, shoot_taken[size_t(1 - turn)])};
}

void KingMode::_schedule_cards() {
    const glm::dvec2 window = half == 1 ? config.card_window_1 : config.card_window_2;
    // One number is drawn even when cards are switched off, so the setting does not shift later
    // draws. In a half of 18000 ticks, 0.5 puts the cards at tick 9000.
    const double u = rng.randf_range(window.x, window.y);
    card_at = int(std::lround(double(half_ticks()) * u));
    cards_drawn = false;
}

}  // namespace tarku
