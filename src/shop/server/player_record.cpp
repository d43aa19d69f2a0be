/*
 * Turns a stored JSON record into an account and writes the account back as text. from_json() and
 * append_json() mirror each other: a key that the writer leaves out has to be read back as the
 * very value that made it leave the key out. A new field therefore needs both sides and the same
 * absent value in each. to_json() adds no format of its own, as it parses the writer's text.
 */
#include "src/shop/server/player_record.hpp"

#include <algorithm>

#include "engine/io/json_util.hpp"
#include "src/shop/catalog.hpp"
#include "src/shop/whole_number.hpp"

namespace tarku {

namespace {

// Longer than any token hash, account id, invite code or item id this store writes.
constexpr size_t MAX_TEXT_LENGTH = 128;

// Plain printable ASCII goes out as it is; anything that needs escaping or
// is not ASCII takes the JSON library's way, so the text never differs.
void append_text(std::string& out, const std::string& text) {
    // Bytes of a multi-byte character fail this test whether char is signed or not: they are
    // either negative or above 0x7f. "abc-12" is copied, while "ação" is not plain.
    bool plain = std::all_of(text.begin(), text.end(),
                             [](char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; });
    if (!plain) {
        out += engine::dump_json(PlayerRecord::Json(text));
        return;
    }
    out += '"';
    out += text;
    out += '"';
}

// Starts with a comma, so it cannot write the first member of an object; append_json() writes
// "token" by hand for that reason. The key is not escaped and must be plain text.
void append_member(std::string& out, std::string_view key) {
    out += ",\"";
    out += key;
    out += "\":";
}

// For "moedas" and 50 this adds ,"moedas":50 to the text.
void append_number(std::string& out, std::string_view key, int64_t value) {
    append_member(out, key);
    out += std::to_string(value);
}

}  // namespace

// Adds to the end of out without clearing it, so several records can be written into one buffer.
void PlayerRecord::append_json(std::string& out) const {
    out += "{\"token\":";
    append_text(out, token);
    append_number(out, "moedas", moedas);
    append_member(out, "inventario");
    out += '[';
    for (size_t i = 0; i < inventario.size(); ++i) {
        if (i > 0) out += ',';
        append_text(out, inventario[i]);
    }
    out += ']';
    append_number(out, "criado", criado);
    append_number(out, "bonus_dia", bonus_dia);
    append_number(out, "partidas_dia", partidas_dia);
    append_number(out, "partidas", partidas);
    append_number(out, "ultima_partida", ultima_partida);
    append_member(out, "codigo");
    append_text(out, codigo);
    if (!convidado_por.empty()) {
        append_member(out, "convidado_por");
        append_text(out, convidado_por);
    }
    // With an inviter the flag is written even when false; without one it is written only when
    // true. A missing key reads back as false, so nothing is lost.
    if (!convidado_por.empty() || convite_pago) {
        append_member(out, "convite_pago");
        out += convite_pago ? "true" : "false";
    }
    if (amigos != 0) append_number(out, "amigos", amigos);
    // The two values travel together: day 5 with a count of 0 still writes both keys.
    if (convites_dia != -1 || convites_hoje != 0) {
        append_number(out, "convites_dia", convites_dia);
        append_number(out, "convites_hoje", convites_hoje);
    }
    if (anuncio_periodo != -1 || anuncios != 0) {
        append_number(out, "anuncio_periodo", anuncio_periodo);
        append_number(out, "anuncios", anuncios);
    }
    if (ultimo_anuncio != 0) append_number(out, "ultimo_anuncio", ultimo_anuncio);
    if (anuncios_ok != 0) append_number(out, "anuncios_ok", anuncios_ok);
    // An account that never opened the pass has no key at all, and reads back as an empty optional
    // that PassStore::ensure() fills.
    if (passe) {
        append_member(out, "passe");
        out += engine::dump_json(passe->to_json());
    }
    out += '}';
}

// Exact, case-sensitive comparison, walking the whole list in the worst case.
bool PlayerRecord::owns(std::string_view item_id) const {
    return std::find(inventario.begin(), inventario.end(), item_id) != inventario.end();
}

PlayerRecord PlayerRecord::from_json(std::string id, const Json& record) {
    PlayerRecord p;
    p.id = std::move(id);
    p.token = engine::get_string(record, "token", "", MAX_TEXT_LENGTH);
    p.moedas = WholeNumber::member(record, "moedas", 0);
    for (const Json& item : engine::get_array(record, "inventario")) {
        std::string text = engine::as_string(item, "", MAX_TEXT_LENGTH);
        // Entries that read as empty text are dropped; the others keep their order, and duplicates
        // stay.
        if (!text.empty()) p.inventario.push_back(std::move(text));
    }
    p.criado = WholeNumber::member(record, "criado", 0);
    // The fallback is -1, the member's own default; the writer tests the invite and ad periods
    // against that same value.
    p.bonus_dia = WholeNumber::member(record, "bonus_dia", -1);
    p.partidas_dia = WholeNumber::member(record, "partidas_dia", -1);
    p.partidas = WholeNumber::member(record, "partidas", 0);
    p.ultima_partida = WholeNumber::member(record, "ultima_partida", 0);
    p.codigo = engine::get_string(record, "codigo", "", MAX_TEXT_LENGTH);
    p.convidado_por = engine::get_string(record, "convidado_por", "", MAX_TEXT_LENGTH);
    p.convite_pago = engine::get_bool(record, "convite_pago", false);
    p.amigos = WholeNumber::member(record, "amigos", 0);
    p.convites_dia = WholeNumber::member(record, "convites_dia", -1);
    p.convites_hoje = WholeNumber::member(record, "convites_hoje", 0);
    p.anuncio_periodo = WholeNumber::member(record, "anuncio_periodo", -1);
    p.anuncios = WholeNumber::member(record, "anuncios", 0);
    p.ultimo_anuncio = WholeNumber::member(record, "ultimo_anuncio", 0);
    // Unlike the other counters, this one is read with bounds, 0 and ADS_PER_PERIOD.
    p.anuncios_ok = WholeNumber::member(record, "anuncios_ok", 0, 0, Catalog::ADS_PER_PERIOD);
    const Json* pass = engine::find_member(record, "passe");
    // A "passe" that is not an object counts as no pass at all, while a bad field inside an object
    // affects only that field.
    if (pass != nullptr && pass->is_object()) p.passe = PassProgress::from_json(*pass);
    return p;
}

// One writer for both forms, so the journal's records and the data file
// can never describe the same account in two ways.
PlayerRecord::Json PlayerRecord::to_json() const {
    std::string text;
    append_json(text);
    return Json::parse(text);
}

}  // namespace tarku
