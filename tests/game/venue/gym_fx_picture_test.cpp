// The dressed gym drawn offscreen from the TV camera and from each intro
// shot, checked for facts about the picture (the boards glow in the scorer's
// colour, the beams lighten the dark hall), never exact images. The pictures
// are written to render_pictures/ under the build folder for a human look.

#include <string>

#include <gtest/gtest.h>

#include "src/game/venue/gym_fx.hpp"
#include "tests/game/venue/dressed_venue_fixture.hpp"

namespace tarku {
namespace {

class GymPicture : public DressedVenuePicture<GymFx> {
protected:
    void SetUp() override {
        DressedVenuePicture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_FALSE(_show->beams().empty());
    }
    int team_size() const override { return 6; }
    int arena() const override { return Court::GYM; }
};

TEST_F(GymPicture, TvViewShowsTheBoardsIdleAndInTheScorersColour) {
    float board_z = -(Court::half_width() + 3.5f);
    glm::vec3 board(-4.0f, 0.46f, board_z + 0.1f);
    shoot("gym_dressed_tv", 1.0);
    // Idle: a dark blue screen with yellow text, never the red of a point.
    glm::u8vec4 idle = pixel_at(*_tv, board);
    EXPECT_GT(int(idle.y) * 10, int(idle.x) * 6) << "idle board";
    _show->point(1, false);
    shoot("gym_dressed_tv_point", 0.5);
    glm::u8vec4 red = pixel_at(*_tv, board);
    EXPECT_GT(int(red.x), int(red.z) + 20) << "team 1's chevrons";
}

TEST_F(GymPicture, IntroShotsFrameTheDressedHall) {
    std::vector<IntroShot> shots = _show->intro_shots();
    ASSERT_EQ(shots.size(), 4u);
    _show->intro(8.0f);
    for (size_t i = 0; i < shots.size(); ++i) {
        look(shots[i].from, shots[i].look_from);
        shoot("gym_intro_" + std::to_string(i + 1), 0.3);
        // Never a black frame: the hall, its lights and the beams fill it.
        EXPECT_GT(brightness(0, 0, WIDTH, HEIGHT), 15.0) << "shot " << i + 1;
    }
    // Seen from the first shot, the joint celebration lights the hall:
    // the beams add light under the roof compared with the quiet hall.
    look(shots[0].from, shots[0].look_from);
    shoot("gym_intro_1_cheer", 0.1);
    double cheer = brightness(0, 0, WIDTH, HEIGHT / 2);
    _show->point(0, false);
    shoot("gym_intro_1_quiet", 4.0);
    double quiet = brightness(0, 0, WIDTH, HEIGHT / 2);
    EXPECT_GT(cheer, quiet);
}

}  // namespace
}  // namespace tarku
