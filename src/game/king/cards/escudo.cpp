/*
 * Voids rival points until consumed or out of time; cancels_point() only answers and consumes
 * nothing.
 */
#include "src/game/king/cards/escudo.hpp"

namespace tarku {

bool Escudo::is_finished() const {
    return consumed || remaining == 0.0;
}

bool Escudo::cancels_point(int scoring_team) const {
    return active && !consumed && scoring_team != team;
}

}  // namespace tarku
