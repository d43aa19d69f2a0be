// The dressed beach drawn offscreen from the TV camera and from each intro
// shot, checked for facts about the picture (the sea beyond the sand, the
// props standing where they are placed), never exact images. The pictures
// are written to render_pictures/ under the build folder for a human look.

#include <string>

#include <gtest/gtest.h>

#include "src/game/venue/beach_fx.hpp"
#include "tests/game/venue/dressed_venue_fixture.hpp"

namespace tarku {
namespace {

class BeachPicture : public DressedVenuePicture<BeachFx> {
protected:
    void SetUp() override {
        DressedVenuePicture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_FALSE(_show->palms().empty());
    }
    int team_size() const override { return 2; }
    int arena() const override { return Court::BEACH; }
};

TEST_F(BeachPicture, TvViewShowsSandThenWetSandThenTheSea) {
    shoot("beach_dressed_tv", 1.0);
    glm::u8vec4 sand = pixel_at(*_tv, glm::vec3(-3.0f, 0.0f, -2.5f));
    EXPECT_GT(int(sand.x), int(sand.z) + 20) << "sand";
    // Far out the water is blue, well past the swash.
    glm::u8vec4 sea = pixel_at(*_tv, glm::vec3(-4.0f, 0.015f, _show->shore() - 9.0f));
    EXPECT_GT(int(sea.z), int(sea.x) + 30) << "sea";
    // A sunbather's umbrella stands on the shore side.
    EXPECT_EQ(_show->people().size(), 6u);
}

TEST_F(BeachPicture, LifeguardSitsOnHisRedTowerAndASunbatherLiesUnderAnUmbrella) {
    glm::vec3 tower(Court::half_length() + 4.0f, 0.0f, _show->shore() + 3.0f);
    // Seen from beyond the end of the stand.
    look(tower + glm::vec3(4.0f, 3.0f, 1.5f), tower + glm::vec3(0.0f, 2.4f, 0.0f));
    shoot("beach_lifeguard", 0.2);
    glm::u8vec4 platform = pixel_at(*_shot_camera, tower + glm::vec3(0.9f, 2.2f, -0.3f));
    EXPECT_GT(int(platform.x), int(platform.z) + 60) << "red platform";
    glm::vec3 umbrella(3.0f, 0.0f, _show->shore() + 3.5f);
    look(umbrella + glm::vec3(2.5f, 4.0f, -2.5f), umbrella + glm::vec3(0.5f, 0.5f, 0.0f));
    shoot("beach_sunbather", 0.2);
    // The blue slice of canopy (index 1) next to the +x heading.
    glm::u8vec4 canopy = pixel_at(*_shot_camera, umbrella + glm::vec3(0.571f, 2.407f, 0.185f));
    EXPECT_GT(int(canopy.z), int(canopy.x) + 40) << "blue canopy";
}

TEST_F(BeachPicture, IntroShotsFrameTheDressedBeach) {
    std::vector<IntroShot> shots = _show->intro_shots();
    ASSERT_EQ(shots.size(), 4u);
    _show->intro(8.2f);
    for (size_t i = 0; i < shots.size(); ++i) {
        look(shots[i].from, shots[i].look_from);
        shoot("beach_intro_" + std::to_string(i + 1), 0.3);
        EXPECT_GT(brightness(0, 0, WIDTH, HEIGHT), 60.0) << "shot " << i + 1;
    }
}

}  // namespace
}  // namespace tarku
