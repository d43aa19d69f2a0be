/*
 * Works out a team's line-up from the roster, the size and the sent-off list on each call and
 * keeps no state. on_court filters the result of plan, so both follow the same rule.
 */
#include "src/game/king/king_lineup.hpp"

#include <algorithm>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

namespace tarku {

std::vector<KingLineup::Place> KingLineup::plan(const std::vector<int>& roster, int size,
                                                const std::vector<int>& sent_off) {
    std::vector<Place> places;
    places.reserve(roster.size());
    int slot = 0;
    for (size_t i = 0; i < roster.size(); ++i) {
        Place place;
        place.pid = roster[i];
        place.seat = int(i);
        const bool benched_by_card = std::find(sent_off.begin(), sent_off.end(), roster[i]) != sent_off.end();
        // The size counts roster seats, not bodies on court. With roster 4, 7, 9, 2, size 3 and 7
        // sent off, the slots are 0, -1, 1, -1: player 2 does not fill the gap.
        place.on_court = int(i) < size && !benched_by_card;
        place.slot = place.on_court ? slot++ : -1;
        places.push_back(place);
    }
    return places;
}

std::vector<int> KingLineup::on_court(const std::vector<int>& roster, int size,
                                      const std::vector<int>& sent_off) {
    std::vector<int> ids;
    for (const Place& place : plan(roster, size, sent_off))
        if (place.on_court) ids.push_back(place.pid);
    return ids;
}

bool KingLineup::arrived(const glm::vec3& at, const glm::vec3& home) {
    return glm::length(glm::vec2(at.x - home.x, at.z - home.z)) < ARRIVE_DISTANCE;
}

}  // namespace tarku
