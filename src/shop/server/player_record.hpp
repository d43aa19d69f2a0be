#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "src/shop/server/pass_progress.hpp"

namespace tarku {

// One account of the shop's data file. Field names are the stored keys; the
// id is the account's key in "players" and is not stored inside the record.
class PlayerRecord {
public:
    using Json = nlohmann::ordered_json;

    std::string id;
    std::string token;  // SHA-256 of the account's token as 64 lower-case hex digits, never the token
    int64_t moedas = 0;
    std::vector<std::string> inventario;
    int64_t criado = 0;
    int64_t bonus_dia = -1;
    int64_t partidas_dia = -1;
    int64_t partidas = 0;
    int64_t ultima_partida = 0;
    std::string codigo;
    std::string convidado_por;
    bool convite_pago = false;
    int64_t amigos = 0;
    int64_t convites_dia = -1;
    int64_t convites_hoje = 0;
    int64_t anuncio_periodo = -1;
    int64_t anuncios = 0;
    int64_t ultimo_anuncio = 0;
    int64_t anuncios_ok = 0;
    std::optional<PassProgress> passe;

    bool owns(std::string_view item_id) const;
    bool operator==(const PlayerRecord&) const = default;

    // A stored record read field by field: a field of the wrong type, or a
    // record that is no object at all, reads as the field's absent value.
    static PlayerRecord from_json(std::string id, const Json& record);
    // The stored form as compact JSON text; keys that may be absent are left
    // out while they hold their absent value. Written directly: the whole
    // data file is this for every account, so at 100,000 accounts building
    // a JSON tree per record would cost most of the write.
    void append_json(std::string& out) const;
    // The same record as a JSON tree, read back from append_json's text.
    Json to_json() const;
};

}  // namespace tarku
