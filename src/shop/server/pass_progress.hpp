#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tarku {

// One account's season pass progress, kept under "passe" in its player
// record. Field names are the stored keys.
class PassProgress {
public:
    using Json = nlohmann::ordered_json;

    struct Mission {
        std::string id;
        int64_t prog = 0;
        bool operator==(const Mission&) const = default;
    };

    int64_t temporada = 0;  // 0 only for a stored record whose season could not be read
    int64_t xp = 0;
    bool premium = false;
    // "pegos": the levels claimed on each track.
    std::vector<int64_t> pegos_gratis;
    std::vector<int64_t> pegos_premium;
    // False when the stored "pegos" was not an object: nobody knows what was
    // claimed, so closing that season hands out nothing.
    bool pegos_known = true;
    int64_t dia = -1;
    std::vector<Mission> diarias;
    int64_t semana = -1;
    std::vector<Mission> semanais;
    int64_t partidas_dia = -1;
    int64_t partidas = 0;
    int64_t ultima = 0;

    // The start of a season's progress.
    bool operator==(const PassProgress&) const = default;

    static PassProgress fresh(int64_t season);
    // A stored record read field by field; a field of the wrong type reads as its start value.
    static PassProgress from_json(const Json& record);
    Json to_json() const;

    // The claimed list of "gratis" or "premium" (any other name: the premium list is never returned
    // for it; callers check the name first).
    std::vector<int64_t>& claimed(std::string_view track_name);
    const std::vector<int64_t>& claimed(std::string_view track_name) const;
    bool is_claimed(std::string_view track_name, int64_t level) const;
};

}  // namespace tarku
