/*
 * Grants bomb serves by count: setup stores 3 uses in `data`, bomb_serve() only checks them, and
 * used_bomb() spends one and consumes the card when none is left.
 */
#include "src/game/king/cards/saque_bomba.hpp"

#include "engine/io/json_util.hpp"

namespace tarku {

void SaqueBomba::setup(CardGame&, engine::Rng&) {
    remaining = -1.0;
    data["uses"] = USES;
}

int SaqueBomba::uses() const {
    // The stored count is read with limits of 0 and USES.
    return int(engine::get_int(data, "uses", 0, 0, USES));
}

bool SaqueBomba::bomb_serve(int serving_team) const {
    return active && serving_team == team && uses() > 0;
}

void SaqueBomba::used_bomb() {
    int left = uses() - 1;
    if (left < 0) left = 0;
    data["uses"] = left;
    if (left == 0) consume();
}

std::string SaqueBomba::chip_text() const {
    int left = uses();
    return std::to_string(left) + " saque" + (left == 1 ? "" : "s");
}

}  // namespace tarku
