#pragma once

#include <vector>

#include <glm/vec3.hpp>

namespace tarku {

// Who of a team plays and who sits in King of the Court: the first `size`
// roster players play, minus those a card sent off, whose places stay empty.
class KingLineup {
public:
    static constexpr float ARRIVE_DISTANCE = 0.4f;

    struct Place {
        int pid = -1;
        int seat = 0;  // roster index: the bench seat he owns for the match
        bool on_court = false;
        int slot = -1;  // index among the team's on-court players, -1 on the bench
    };

    // One place per roster player (all the team's bodies in id order).
    static std::vector<Place> plan(const std::vector<int>& roster, int size,
                                   const std::vector<int>& sent_off);
    static std::vector<int> on_court(const std::vector<int>& roster, int size,
                                     const std::vector<int>& sent_off);
    // Within 0.4 m of home, measured on the floor plane.
    static bool arrived(const glm::vec3& at, const glm::vec3& home);
};

}  // namespace tarku
