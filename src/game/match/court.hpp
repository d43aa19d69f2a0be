#pragma once

#include <array>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace tarku {

// The court frame and the geometry of the court in play. Metres; x runs along
// the court with the net plane at x = 0 (team 0 on negative x, team 1 on
// positive x), z across it centred on 0, y up with the floor at 0.
//
// One process-wide court: the match controller (and the menu's demo court)
// write it through `setup` whenever a venue is built; everything else only
// reads it, at the moment it needs it, so whatever is built after a `setup`
// sees the new court. Nothing resets it when a match ends.
class Court {
public:
    enum Arena : int { GYM = 0, BEACH = 1 };

    static constexpr std::array<std::string_view, 2> ARENA_NAMES{"Ginásio", "Praia"};
    static constexpr std::array<int, 2> BEACH_TEAM_SIZES{2, 3};
    static constexpr float NET_HEIGHT = 2.2f;
    static constexpr float ATTACK_LINE = 3.0f;
    static constexpr float PLAYER_NET_GAP = 0.4f;
    static constexpr float BASE_HALF_LENGTH = 9.0f;
    static constexpr float BASE_HALF_WIDTH = 4.5f;
    static constexpr float NET_POST_OUTSIDE = 0.5f;

    struct Size {
        int team_size;
        float half_length;
        float half_width;
    };
    // Team sizes not listed in the gym play on the base court.
    static constexpr std::array<Size, 3> GYM_SIZES{{{4, 10.0f, 5.0f}, {5, 10.5f, 5.25f}, {6, 11.0f, 5.5f}}};
    static constexpr std::array<Size, 2> BEACH_SIZES{{{2, 6.5f, 3.5f}, {3, 7.5f, 3.75f}}};

    static void setup(int team_size, int arena = GYM);
    // The beach only for the team sizes it is made for; the gym otherwise.
    static int valid_arena(int team_size, int arena);
    // How much distances laid out on the base court grow along and across.
    static glm::vec2 scale();
    static float side_sign(int team) { return team == 0 ? -1.0f : 1.0f; }
    // Lines count as inside; height is ignored.
    static bool is_inside(const glm::vec3& p, float margin = 0.0f);

    static int arena() { return _arena; }
    static float half_length() { return _half_length; }
    static float half_width() { return _half_width; }
    // Half the width of the net with its posts.
    static float net_half_width() { return _net_half_width; }

private:
    static inline int _arena = GYM;
    static inline float _half_length = BASE_HALF_LENGTH;
    static inline float _half_width = BASE_HALF_WIDTH;
    static inline float _net_half_width = BASE_HALF_WIDTH + NET_POST_OUTSIDE;
};

}  // namespace tarku
