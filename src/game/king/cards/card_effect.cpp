/*
 * Builds card effects from their JSON records and supplies the default behaviour that each card
 * class can override. create looks the id up in a table and fills in the owner, target and time;
 * apply and remove switch the active flag, while tick and consume move the effect towards
 * is_finished. The card record stays with the effect, and id, colour, rule and texts are read from
 * it on each call. to_array and from_array carry the changing state between copies and share one
 * fixed field order.
 */
#include "src/game/king/cards/card_effect.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <utility>

#include "engine/io/json_util.hpp"
#include "src/game/king/cards/congelado.hpp"
#include "src/game/king/cards/dupla_cartada.hpp"
#include "src/game/king/cards/escudo.hpp"
#include "src/game/king/cards/estrela.hpp"
#include "src/game/king/cards/ponto_dobro_jogador.hpp"
#include "src/game/king/cards/ponto_dobro_time.hpp"
#include "src/game/king/cards/rede_alta.hpp"
#include "src/game/king/cards/roubo.hpp"
#include "src/game/king/cards/saque_bomba.hpp"
#include "src/game/king/cards/um_a_menos.hpp"
#include "src/game/match/game.hpp"

namespace tarku {

namespace {

using Json = nlohmann::ordered_json;
using Factory = CardEffectPtr (*)();

template <typename T>
CardEffectPtr make_effect() {
    return std::make_shared<T>();
}

// The one table from a card id to its class.
constexpr std::pair<std::string_view, Factory> CARD_CLASSES[] = {
    {"congelado", &make_effect<Congelado>},
    {"dupla_cartada", &make_effect<DuplaCartada>},
    {"escudo", &make_effect<Escudo>},
    {"estrela", &make_effect<Estrela>},
    {"ponto_dobro_jogador", &make_effect<PontoDobroJogador>},
    {"ponto_dobro_time", &make_effect<PontoDobroTime>},
    {"rede_alta", &make_effect<RedeAlta>},
    {"roubo", &make_effect<Roubo>},
    {"saque_bomba", &make_effect<SaqueBomba>},
    {"um_a_menos", &make_effect<UmAMenos>},
};

constexpr size_t MAX_TEXT = 400;
std::string team_name(int team) {
    return std::string(Game::TEAM_NAMES[team == 0 ? 0 : 1]);
}

// The search resumes after the inserted text, so a replacement that contains the placeholder
// cannot loop forever. The placeholder itself must not be empty.
void replace_all(std::string& text, std::string_view from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The integer check comes first, so a string or a fraction is turned down before its value is
// read.
bool is_team(const Json& value) {
    return value.is_number_integer() && (value.get<int64_t>() == 0 || value.get<int64_t>() == 1);
}

}  // namespace

// Gives null for a record that is not an object or whose id is not in the table, so callers must
// check the result.
CardEffectPtr CardEffect::create(const Json& card, int team) {
    if (!card.is_object()) return nullptr;
    std::string id = engine::get_string(card, "id", "", 64);
    for (const auto& [name, factory] : CARD_CLASSES) {
        if (name != id) continue;
        CardEffectPtr effect = factory();
        effect->card = card;
        effect->team = team;
        // The effect starts out aimed at its owner's own team, with no target player.
        effect->target_team = team;
        effect->remaining = engine::get_real(card, "duracao", 0.0, 0.0, 1e6);
        return effect;
    }
    return nullptr;
}

bool CardEffect::is_card_id(std::string_view id) {
    return std::any_of(std::begin(CARD_CLASSES), std::end(CARD_CLASSES),
                       [&](const auto& entry) { return entry.first == id; });
}

std::string CardEffect::id() const {
    return engine::get_string(card, "id", "", 64);
}

void CardEffect::setup(CardGame&, engine::Rng&) {}

// The rule is named by the card record; a missing or unknown name lets the card apply. The rival
// rule needs at least two rival players on court and also no equal effect on the same target.
bool CardEffect::can_apply(const CardGame& game) const {
    std::string rule = engine::get_string(card, "pode_aplicar", ALWAYS, 64);
    if (rule == RIVAL_HAS_MORE_THAN_ONE)
        return game.card_on_court(1 - team).size() > 1 && _no_same_active(game);
    if (rule == NO_SAME_ACTIVE) return _no_same_active(game);
    return true;
}

void CardEffect::apply(CardGame&) {
    active = true;
}

void CardEffect::tick(CardGame&, double dt) {
    // Clamping at zero matters because a negative value means untimed: 0.1 left with a step of
    // 0.25 must end at 0, not at -0.15. Untimed effects are left as they are.
    if (remaining > 0.0) remaining = std::max(0.0, remaining - dt);
}

bool CardEffect::is_finished() const {
    // A timed effect ends when its time reaches exactly 0, and consume does not shorten it. An
    // untimed one, at -1, ends only once consumed.
    return remaining == 0.0 || (remaining < 0.0 && consumed);
}

void CardEffect::remove(CardGame&) {
    active = false;
}

int CardEffect::point_multiplier(int, int) const {
    return 1;
}

bool CardEffect::cancels_point(int) const {
    return false;
}

void CardEffect::consume() {
    consumed = true;
}

double CardEffect::speed_multiplier(int) const {
    return 1.0;
}

double CardEffect::spike_speed(int) const {
    return 0.0;
}

double CardEffect::net_bonus(int) const {
    return 0.0;
}

bool CardEffect::bomb_serve(int) const {
    return false;
}

void CardEffect::used_bomb() {}

bool CardEffect::waiting(const CardGame&) const {
    return false;
}

HighlightMarking CardEffect::highlight(const CardGame&) const {
    return {};
}

// Empty for untimed effects as well as for those that have run out.
std::string CardEffect::chip_text() const {
    return remaining > 0.0 ? time_text() : std::string();
}

std::string CardEffect::time_text() const {
    // Rounds up, so the clock reads 0:00 only when no time is left: 65.2 seconds become 66 and
    // show as 1:06.
    int seconds = int(std::ceil(std::max(remaining, 0.0)));
    std::string secs = std::to_string(seconds % 60);
    if (secs.size() < 2) secs = "0" + secs;
    return std::to_string(seconds / 60) + ":" + secs;
}

engine::Color CardEffect::color() const {
    static const engine::Color WHITE = engine::Color::from_rgb24(0xffffff);
    return engine::Color::from_hex_or(engine::get_string(card, "cor_efeito", DEFAULT_COLOR, 16), WHITE);
}

std::string CardEffect::describe(const CardGame& game) const {
    // The targeted wording needs both a target player and a record that has it; otherwise the
    // general description is used.
    const bool targeted = target_pid >= 0 && engine::find_member(card, "descricao_alvo");
    std::string text = engine::get_string(card, targeted ? "descricao_alvo" : "descricao", "", MAX_TEXT);
    std::string player = target_pid >= 0 ? game.card_player_name(target_pid) : std::string();
    // Taken from the record, not from the time remaining, so the text does not change as the
    // effect runs down. A duration of 12.7 is written as 12.
    double seconds = engine::get_real(card, "duracao", 0.0, 0.0, 1e6);
    replace_all(text, "{jogador}", player);
    replace_all(text, "{duracao}", std::to_string(int64_t(std::floor(seconds))));
    replace_all(text, "{time}", team_name(team));
    replace_all(text, "{rival}", team_name(1 - team));
    return text;
}

// Compares card and target but not the owner, so the same card played by either team on one target
// counts as equal.
bool CardEffect::same_as(const CardEffect& other) const {
    return id() == other.id() && target_team == other.target_team && target_pid == other.target_pid;
}

Json CardEffect::to_array() const {
    // The order is the sync format: from_array reads these fields by position, so both must change
    // together, along with SYNC_SIZE.
    return Json::array({id(), team, target_team, target_pid, remaining, consumed, active, data});
}

std::string CardEffect::from_array(const Json& array) {
    // An array one short is accepted as having no data object. All checks run before the first
    // assignment, so a rejected array leaves the effect untouched; an empty string means success.
    if (!array.is_array() || array.size() < SYNC_SIZE - 1 || array.size() > SYNC_SIZE)
        return "carta com formato inválido";
    if (!is_team(array[1]) || !is_team(array[2])) return "time inválido na carta";
    if (!array[3].is_number_integer() || array[3].get<int64_t>() < -1 || array[3].get<int64_t>() > 1000)
        return "jogador inválido na carta";
    if (!engine::is_finite_number(array[4]) || array[4].get<double>() < -1.0 || array[4].get<double>() > 1e6)
        return "tempo inválido na carta";
    if (!array[5].is_boolean() || !array[6].is_boolean()) return "estado inválido na carta";
    if (array.size() == SYNC_SIZE && !array[7].is_object()) return "dados inválidos na carta";
    // The id in slot 0 is not read here; the card record already held by the effect decides its
    // id.
    team = array[1].get<int>();
    target_team = array[2].get<int>();
    target_pid = array[3].get<int>();
    remaining = array[4].get<double>();
    consumed = array[5].get<bool>();
    active = array[6].get<bool>();
    // A seven-element array keeps whatever data the effect already had.
    if (array.size() == SYNC_SIZE) data = array[7];
    return {};
}

bool CardEffect::_no_same_active(const CardGame& game) const {
    const std::string own_id = id();
    for (const CardEffectPtr& other : game.card_effects()) {
        if (!other || other.get() == this || other->id() != own_id) continue;
        // With a target player only that player counts, so the same card on a teammate does not
        // block it; without one, the target team is compared.
        if (target_pid >= 0 ? other->target_pid == target_pid : other->target_team == target_team)
            return false;
    }
    return true;
}

int CardEffect::_random_on_court(const CardGame& game, int team_index, engine::Rng& rng) {
    std::vector<int> ids = game.card_on_court(team_index);
    // An empty list would give the draw an upper bound of -1, so it is answered here.
    if (ids.empty()) return -1;
    return ids[size_t(rng.randi_range(0, int64_t(ids.size()) - 1))];
}

HighlightMarking CardEffect::_marked(std::string_view particles) const {
    HighlightMarking marking;
    marking.ring = true;
    marking.color = color();
    marking.icon = engine::get_string(card, "icone", "", 16);
    marking.particles = std::string(particles);
    return marking;
}

}  // namespace tarku
