#pragma once

namespace tarku {

// What the renderer's frame statistics add a match screen's cost up by: each
// tag is set once on the root of the subtree it covers (0 is everything
// else: the ball, the guides, the name tags).
enum StatsGroup : int {
    STATS_OTHER = 0,
    STATS_VENUE = 1,       // floor, lines, net, hall, stands
    STATS_DRESSING = 2,    // the show: beams, boards, flags, props, beach life
    STATS_CROWD = 3,       // the spectators
    STATS_CHARACTERS = 4,  // the players' bodies
    STATS_PARTICLES = 5,   // bursts of the rally
};

// The name a bench prints for a group.
inline const char* stats_group_name(int group) {
    switch (group) {
        case STATS_VENUE:
            return "venue";
        case STATS_DRESSING:
            return "dressing";
        case STATS_CROWD:
            return "crowd";
        case STATS_CHARACTERS:
            return "characters";
        case STATS_PARTICLES:
            return "particles";
        default:
            return "other";
    }
}

}  // namespace tarku
