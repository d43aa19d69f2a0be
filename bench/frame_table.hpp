#pragma once

// Prints where one frame's triangles and draw calls went: a row per scene
// group, a column per pass. The 2D canvas has no groups of its own: its cost
// is the interface row.
#include <cstdio>
#include <string>

#include "engine/render/frame_stats.hpp"
#include "src/game/presentation/stats_group.hpp"

namespace tarku {

inline void print_frame_table(const std::string& title, const engine::FrameStats& stats) {
    using engine::FrameStats;
    const char* passes[] = {"shadow", "main", "next pass", "canvas"};
    std::printf("\n%s\n%-11s", title.c_str(), "group");
    for (const char* p : passes) std::printf(" | %9s tris %5s", p, "draws");
    std::printf("\n");
    auto cell = [](const FrameStats::Cost& c) {
        std::printf(" | %14lld %5d", static_cast<long long>(c.triangles), c.draw_calls);
    };
    FrameStats::Cost none;
    for (int g = 0; g < FrameStats::GROUP_COUNT; ++g) {
        bool used = false;
        for (int p = 0; p < FrameStats::CANVAS; ++p)
            used = used || stats.by_pass[size_t(p)][size_t(g)].draw_calls > 0;
        if (!used) continue;
        std::printf("%-11s", stats_group_name(g));
        for (int p = 0; p < FrameStats::CANVAS; ++p) cell(stats.by_pass[size_t(p)][size_t(g)]);
        cell(none);
        std::printf("\n");
    }
    std::printf("%-11s", "interface");
    for (int p = 0; p < FrameStats::CANVAS; ++p) cell(none);
    cell(stats.pass_total(FrameStats::CANVAS));
    std::printf("\n%-11s", "total");
    for (int p = 0; p < FrameStats::PASS_COUNT; ++p) cell(stats.pass_total(FrameStats::Pass(p)));
    std::printf("\n");
}

}  // namespace tarku
