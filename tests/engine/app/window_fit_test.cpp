// Where the game's window opens on displays of every size.
#include <gtest/gtest.h>

#include "engine/app/app.hpp"

namespace {

// One display and the frame expected on it; in all three vectors, z and w of an ivec4 are width
// and height.
struct FitCase {
    const char* name;
    glm::ivec2 wanted;
    glm::ivec4 usable;  // x, y, w, h
    glm::ivec4 frame;
};

// On the 1366x708 area the height limits: 708 * 16 / 9 rounds to 1259 wide, and half the spare 107
// pixels, cut to 53, is the left edge.
const FitCase CASES[] = {
    {"fits: as asked, centred", {1280, 720}, {0, 0, 1920, 1080}, {320, 180, 1280, 720}},
    {"exactly the display", {1280, 720}, {0, 0, 1280, 720}, {0, 0, 1280, 720}},
    {"small display keeps 16:9", {1280, 720}, {0, 0, 960, 540}, {0, 0, 960, 540}},
    {"task bar under a laptop screen", {1280, 720}, {0, 0, 1366, 708}, {53, 0, 1259, 708}},
    {"narrow portrait display", {1280, 720}, {0, 0, 800, 1280}, {0, 415, 800, 450}},
    {"usable area off the origin", {1280, 720}, {1920, 40, 1280, 680}, {1955, 40, 1209, 680}},
    {"no usable area known", {1280, 720}, {0, 0, 0, 0}, {0, 0, 1280, 720}},
};

TEST(WindowFit, OpensInsideTheUsableArea) {
    for (const FitCase& c : CASES) {
        SCOPED_TRACE(c.name);
        const glm::ivec4 frame = engine::App::fit_window(c.wanted, c.usable);
        EXPECT_EQ(frame, c.frame);
        // Without a usable area the asked size opens at 0,0, which could not pass the bounds
        // checks below.
        if (c.usable.z <= 0) continue;
        EXPECT_GE(frame.x, c.usable.x);
        EXPECT_GE(frame.y, c.usable.y);
        EXPECT_LE(frame.x + frame.z, c.usable.x + c.usable.z);
        EXPECT_LE(frame.y + frame.w, c.usable.y + c.usable.w);
    }
}

}  // namespace
