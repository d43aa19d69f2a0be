/*
 * Converts a season pass progress record to and from JSON and answers which levels are already
 * claimed. from_json() and to_json() must use the same keys, and the claim lists are stored under
 * the track names from PassCatalog. Reading fills in defaults for absent fields.
 */
#include "src/shop/server/pass_progress.hpp"

#include <algorithm>

#include "engine/io/json_util.hpp"
#include "src/shop/pass_catalog.hpp"
#include "src/shop/whole_number.hpp"

namespace tarku {

namespace {

constexpr size_t MAX_ID_LENGTH = 64;

// Skips entries that aren't numbers, so the result can be shorter than the list. Level range and
// duplicates are not checked here.
std::vector<int64_t> read_levels(const PassProgress::Json& list) {
    std::vector<int64_t> out;
    for (const auto& value : list) {
        if (value.is_number()) out.push_back(WholeNumber::of(value, 0));
    }
    return out;
}

// An object without an id is kept with an empty one; entries that aren't objects are dropped.
std::vector<PassProgress::Mission> read_missions(const PassProgress::Json& list) {
    std::vector<PassProgress::Mission> out;
    for (const auto& entry : list) {
        if (!entry.is_object()) continue;
        out.push_back(
            {engine::get_string(entry, "id", "", MAX_ID_LENGTH), WholeNumber::member(entry, "prog", 0)});
    }
    return out;
}

PassProgress::Json write_missions(const std::vector<PassProgress::Mission>& missions) {
    PassProgress::Json out = PassProgress::Json::array();
    for (const auto& m : missions) out.push_back({{"id", m.id}, {"prog", m.prog}});
    return out;
}

}  // namespace

// Sets only the season; everything else keeps its initial value from the class.
PassProgress PassProgress::fresh(int64_t season) {
    PassProgress progress;
    progress.temporada = season;
    return progress;
}

PassProgress PassProgress::from_json(const Json& record) {
    PassProgress p;
    p.temporada = WholeNumber::member(record, "temporada", 0);
    p.xp = WholeNumber::member(record, "xp", 0);
    p.premium = engine::get_bool(record, "premium", false);
    const Json* pegos = engine::find_member(record, "pegos");
    // False only when "pegos" is present but no object. An absent "pegos" counts as known with
    // nothing claimed, so callers can tell no claims from unreadable ones. to_json() doesn't write
    // this flag.
    p.pegos_known = pegos == nullptr || pegos->is_object();
    p.pegos_gratis = read_levels(engine::get_array(engine::get_object(record, "pegos"), PassCatalog::FREE));
    p.pegos_premium =
        read_levels(engine::get_array(engine::get_object(record, "pegos"), PassCatalog::PREMIUM));
    // The default is -1 because 0 could be a real day number; the week and the day of the match
    // count do the same.
    p.dia = WholeNumber::member(record, "dia", -1);
    p.diarias = read_missions(engine::get_array(record, "diarias"));
    p.semana = WholeNumber::member(record, "semana", -1);
    p.semanais = read_missions(engine::get_array(record, "semanais"));
    p.partidas_dia = WholeNumber::member(record, "partidas_dia", -1);
    p.partidas = WholeNumber::member(record, "partidas", 0);
    p.ultima = WholeNumber::member(record, "ultima", 0);
    return p;
}

PassProgress::Json PassProgress::to_json() const {
    Json out = Json::object();
    out["temporada"] = temporada;
    out["xp"] = xp;
    out["premium"] = premium;
    // Each inner pair starts with a string, so the braces build an object with one list per track.
    out["pegos"] = {{PassCatalog::FREE, pegos_gratis}, {PassCatalog::PREMIUM, pegos_premium}};
    out["dia"] = dia;
    out["diarias"] = write_missions(diarias);
    out["semana"] = semana;
    out["semanais"] = write_missions(semanais);
    out["partidas_dia"] = partidas_dia;
    out["partidas"] = partidas;
    out["ultima"] = ultima;
    return out;
}

// Any name but FREE selects the premium list, so check the name with is_track() first. The
// reference allows claims to be added directly to the record.
std::vector<int64_t>& PassProgress::claimed(std::string_view track_name) {
    return track_name == PassCatalog::FREE ? pegos_gratis : pegos_premium;
}

const std::vector<int64_t>& PassProgress::claimed(std::string_view track_name) const {
    return track_name == PassCatalog::FREE ? pegos_gratis : pegos_premium;
}

// A plain search, so the list needs no order and a duplicate level does no harm.
bool PassProgress::is_claimed(std::string_view track_name, int64_t level) const {
    const auto& levels = claimed(track_name);
    return std::find(levels.begin(), levels.end(), level) != levels.end();
}

}  // namespace tarku
