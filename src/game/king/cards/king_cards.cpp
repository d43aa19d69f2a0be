/*
 * Loads the card catalogue from JSON, leaves out records it cannot use, and makes card effects
 * from the rest. A file goes through load() and parse() into one process-wide document, which
 * catalog() hands out and fills on demand. draw() picks a record by rarity weight, builds the
 * effect, runs its setup and keeps it only if it can apply; make() does the same for a given id.
 * effect_from_array() rebuilds an effect from its array instead, without setup. None of them
 * applies the effect; that is left to the caller.
 */
#include "src/game/king/cards/king_cards.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/core/log.hpp"
#include "engine/io/atomic_file.hpp"
#include "engine/io/json_util.hpp"
#include "engine/io/program.hpp"

namespace tarku {

namespace {

using Json = nlohmann::ordered_json;

constexpr int MAX_DEPTH = 8;
constexpr size_t MAX_NAME = 80;
constexpr size_t MAX_TEXT = 400;
constexpr size_t MAX_ICON = 16;
constexpr int64_t MAX_WEIGHT = 1000000;
constexpr std::string_view DATA_FILE = "data/king_cards.json";

// Cards that stay in play for a while need a time to run.
bool is_timed_card(std::string_view id) {
    // These three may leave out "duracao" or set it to zero; every other id needs a positive one,
    // or card_problem() refuses the record.
    return id != "dupla_cartada" && id != "roubo" && id != "saque_bomba";
}

bool is_text(const Json& record, std::string_view key, size_t max_length) {
    const Json* value = engine::find_member(record, key);
    // The "\x01" fallback stands out from normal text, so getting it back means as_string()
    // refused the value.
    return value && value->is_string() && engine::as_string(*value, "\x01", max_length) != "\x01";
}

bool is_colour(const Json& record, std::string_view key) {
    const Json* value = engine::find_member(record, key);
    return value && value->is_string() && engine::Color::from_hex(value->get<std::string>()).has_value();
}

// Why a card record cannot be used, empty when it can.
std::string card_problem(const Json& record) {
    if (!record.is_object()) return "registro que não é objeto";
    if (!is_text(record, "id", MAX_NAME)) return "carta sem \"id\"";
    const std::string id = record["id"].get<std::string>();
    if (!CardEffect::is_card_id(id)) return "carta desconhecida \"" + id + "\"";
    for (std::string_view key : {"raridade", "nome", "descricao"})
        if (!is_text(record, key, key == "descricao" ? MAX_TEXT : MAX_NAME))
            return "\"" + id + "\" sem \"" + std::string(key) + "\"";
    if (!is_text(record, "icone", MAX_ICON)) return "\"" + id + "\" sem \"icone\"";
    // Optional fields may be missing, but a present one that is malformed drops the whole card.
    if (engine::find_member(record, "descricao_alvo") && !is_text(record, "descricao_alvo", MAX_TEXT))
        return "\"" + id + "\" com \"descricao_alvo\" inválida";
    if (engine::find_member(record, "pode_aplicar") && !is_text(record, "pode_aplicar", MAX_NAME))
        return "\"" + id + "\" com \"pode_aplicar\" inválido";
    if (engine::find_member(record, "cor_efeito") && !is_colour(record, "cor_efeito"))
        return "\"" + id + "\" com \"cor_efeito\" inválida";
    const Json* seconds = engine::find_member(record, "duracao");
    if (seconds && (!engine::is_finite_number(*seconds) || seconds->get<double>() < 0.0))
        return "\"" + id + "\" com \"duracao\" inválida";
    if (is_timed_card(id) && (!seconds || seconds->get<double>() <= 0.0))
        return "\"" + id + "\" sem \"duracao\" positiva";
    // Benching a player must never empty a team.
    if (id == "um_a_menos" &&
        engine::get_string(record, "pode_aplicar", "", MAX_NAME) != CardEffect::RIVAL_HAS_MORE_THAN_ONE)
        return "\"um_a_menos\" sem a condição \"rival_com_mais_de_1\"";
    return {};
}

bool is_rarity(const Json& record) {
    const Json* weight = engine::find_member(record, "peso");
    // A weight of 0 is valid: the rarity keeps its name and color but is never drawn.
    return record.is_object() && is_text(record, "nome", MAX_NAME) && is_colour(record, "cor") && weight &&
           weight->is_number_integer() && weight->get<int64_t>() >= 0 && weight->get<int64_t>() <= MAX_WEIGHT;
}

bool in_filter(const std::vector<std::string>& rarities, const std::string& rarity) {
    if (rarities.empty()) return true;
    for (const std::string& r : rarities)
        if (r == rarity) return true;
    return false;
}

Json fallback_rarity(std::string_view id) {
    return Json{
        {"nome", std::string(id)}, {"peso", 0}, {"cor", std::string(KingCards::FALLBACK_RARITY_COLOR)}};
}

Json rarity_in(const Json& catalog, std::string_view id) {
    // A card of an unlisted rarity weighs 0: pick() never chooses it, though make() can still
    // build it by id.
    const Json* found = engine::find_member(engine::get_object(catalog, "raridades"), id);
    return found ? *found : fallback_rarity(id);
}

}  // namespace

std::string KingCards::default_path() {
    return engine::beside_executable(DATA_FILE);
}

Json& KingCards::_holder() {
    // Never destroyed: effects may still read it while the process exits.
    static Json* holder = new Json(Json::object());
    return *holder;
}

const Json& KingCards::catalog() {
    Json& held = _holder();
    // No cards means not loaded yet or failed last time, so the file is read again. parse()
    // reports an empty list as an error, so a successful load ends the rereading.
    if (engine::get_array(held, "cartas").empty()) load(default_path());
    return held;
}

std::string KingCards::load(const std::string& path) {
    std::string text;
    std::string error = engine::read_file(path, MAX_FILE_BYTES, text);
    Json raw;
    if (error.empty() && !engine::parse_json_limited(text, MAX_FILE_BYTES, MAX_DEPTH, raw, &error))
        error = "JSON inválido: " + error;
    Json parsed;
    if (error.empty()) parsed = parse(raw, &error);
    if (!error.empty()) {
        engine::log_warn("Cartas do Rei da Quadra: nenhuma carta (" + path + ": " + error + ")");
        // A failed load also drops the catalogue held before, rather than keeping old cards.
        _holder() = Json::object();
        return error;
    }
    // Record pointers that pick() gave out from the old catalogue are invalid after this.
    _holder() = std::move(parsed);
    return {};
}

Json KingCards::parse(const Json& raw, std::string* error) {
    Json result{{"cartas", Json::array()}, {"raridades", Json::object()}};
    const Json* cards = engine::find_member(raw, "cartas");
    if (!raw.is_object() || !cards || !cards->is_array()) {
        if (error) *error = "falta a lista \"cartas\"";
        return result;
    }
    for (const Json& record : *cards) {
        std::string problem = card_problem(record);
        if (problem.empty())
            result["cartas"].push_back(record);
        else
            engine::log_warn("Cartas do Rei da Quadra: ignorando " + problem);
    }
    for (const auto& [id, record] : engine::get_object(raw, "raridades").items()) {
        if (is_rarity(record))
            result["raridades"][id] = record;
        else
            engine::log_warn("Cartas do Rei da Quadra: raridade \"" + id + "\" inválida, vale peso 0");
    }
    if (result["cartas"].empty() && error) *error = "nenhuma carta válida";
    return result;
}

Json KingCards::card(std::string_view id) {
    // The first record with the id wins; parse() does not remove duplicates, and pick() counts
    // each one.
    for (const Json& record : engine::get_array(catalog(), "cartas"))
        if (engine::get_string(record, "id", "", MAX_NAME) == id) return record;
    return Json::object();
}

Json KingCards::rarity(std::string_view id) {
    return rarity_in(catalog(), id);
}

engine::Color KingCards::rarity_color(std::string_view id) {
    static const engine::Color GREY = engine::Color::from_rgb24(0x9aa0a6);
    return engine::Color::from_hex_or(engine::get_string(rarity(id), "cor", FALLBACK_RARITY_COLOR, 16), GREY);
}

// The rarity is rolled first, then a card within it, so adding cards to a rarity does not make
// that rarity likelier. The returned pointer leads into `catalog` and lasts only while that
// document is unchanged.
const Json* KingCards::pick(const Json& catalog, engine::Rng& rng, const std::vector<std::string>& rarities) {
    struct Group {
        std::string rarity;
        int64_t weight = 0;
        std::vector<const Json*> cards;
    };
    std::vector<Group> groups;
    for (const Json& record : engine::get_array(catalog, "cartas")) {
        std::string rarity = engine::get_string(record, "raridade", "", MAX_NAME);
        if (!in_filter(rarities, rarity)) continue;
        auto group =
            std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.rarity == rarity; });
        if (group == groups.end()) {
            // Only rarities with a card past the filter become groups, so the rest do not count in
            // the total: with weights 70, 25 and 5 and the first filtered out, the roll runs from
            // 1 to 30.
            int64_t weight = engine::get_int(rarity_in(catalog, rarity), "peso", 0, 0, MAX_WEIGHT);
            groups.push_back({rarity, weight, {}});
            group = groups.end() - 1;
        }
        group->cards.push_back(&record);
    }
    int64_t total = 0;
    for (const Group& group : groups) total += group.weight;
    if (total <= 0) return nullptr;
    int64_t roll = rng.randi_range(1, total);
    for (const Group& group : groups) {
        // With weights 70, 25 and 5, a roll of 80 goes to 10, then -15, and takes the second
        // group. The roll stays above zero until a group is hit, so a group of weight 0 cannot
        // win.
        roll -= group.weight;
        if (roll <= 0) return group.cards[size_t(rng.randi_range(0, int64_t(group.cards.size()) - 1))];
    }
    return nullptr;
}

CardEffectPtr KingCards::draw(CardGame& game, int team, engine::Rng& rng,
                              const std::vector<std::string>& rarities) {
    // Each try draws afresh, so the same card may come up again; after MAX_TRIES misses the result
    // is null even if some other card could apply.
    for (int attempt = 0; attempt < MAX_TRIES; ++attempt) {
        const Json* record = pick(catalog(), rng, rarities);
        if (!record) return nullptr;
        CardEffectPtr effect = CardEffect::create(*record, team);
        if (!effect) continue;
        // Setup must come before can_apply(), which for several cards checks the target that setup
        // chose.
        effect->setup(game, rng);
        if (effect->can_apply(game)) return effect;
    }
    return nullptr;
}

CardEffectPtr KingCards::make(CardGame& game, int team, std::string_view id, engine::Rng& rng) {
    CardEffectPtr effect = CardEffect::create(card(id), team);
    if (!effect) {
        engine::log_warn("Cartas do Rei da Quadra: não há carta \"" + std::string(id) + "\"");
        return nullptr;
    }
    effect->setup(game, rng);
    return effect->can_apply(game) ? effect : nullptr;
}

CardEffectPtr KingCards::effect_from_array(const Json& array) {
    // One element fewer than SYNC_SIZE is still accepted.
    if (!array.is_array() || array.size() < CardEffect::SYNC_SIZE - 1 || !array[0].is_string() ||
        !array[1].is_number_integer())
        return nullptr;
    const int team = array[1].get<int64_t>() == 0 ? 0 : 1;
    CardEffectPtr effect = CardEffect::create(card(array[0].get<std::string>()), team);
    // Anything but an empty string from from_array() means the array was refused.
    if (!effect || !effect->from_array(array).empty()) return nullptr;
    return effect;
}

}  // namespace tarku
