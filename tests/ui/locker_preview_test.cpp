/*
 * Steps the locker's 3D preview frame by frame and checks the spin, dragging, the camera and the
 * action buttons. Time passes only through the fixture's frames, so waits are given in seconds and
 * turned into a number of steps. Three things compete for the angle of the body: the steady spin,
 * a drag, which also pauses it, and a cheer, which turns the body to the camera. Most tests first
 * let some time pass, so that a reset or a pause can be told from the starting state.
 */
#include "src/ui/locker_preview.hpp"

#include <cmath>
#include <numbers>

#include "engine/core/scene_tree.hpp"
#include "engine/input/input_codes.hpp"
#include "engine/scene/camera_3d.hpp"
#include "engine/scene/sub_viewport.hpp"
#include "engine/ui/button.hpp"
#include "src/player/look.hpp"
#include "src/player/player.hpp"
#include "tests/ui/page_fixture.hpp"

namespace tarku::testing {
namespace {

// The length of one step, used to turn seconds into frames.
constexpr double DT = 1.0 / 60.0;

class LockerPreviewTest : public PageFixture {
protected:
    void SetUp() override {
        PageFixture::SetUp();
        start();
        preview = tree->root()->make_child<LockerPreview>(look_with("celebration", "vibrar"));
        preview->set_size(glm::vec2(400.0f, 500.0f));
        frames(1);
    }
    static Json look_with(const char* key, const char* value) { return Look::with(Look::defaults(), key, value); }
    // Rounded, because the division may land just under a whole number: 2.4 seconds has to be 144
    // frames, not 143.
    void seconds(double s) { frames(int(std::lround(s / DT))); }
    // A whole press, move and release at one height. The motion carries its own relative distance,
    // and 100 pixels turn the body by 1.2 radians.
    void drag(float dx) {
        using engine::InputEvent;
        preview->gui_input(InputEvent::mouse_button_event(engine::MOUSE_LEFT, true, glm::vec2(200, 200)));
        preview->gui_input(InputEvent::mouse_motion(glm::vec2(200 + dx, 200), glm::vec2(dx, 0)));
        preview->gui_input(InputEvent::mouse_button_event(engine::MOUSE_LEFT, false, glm::vec2(200 + dx, 200)));
    }
    float heading() const { return preview->player()->rotation().y; }

    LockerPreview* preview = nullptr;
};

TEST_F(LockerPreviewTest, BuildsARemoteBodyInAWorldOfItsOwn) {
    Player* body = preview->player();
    EXPECT_TRUE(body->remote);
    EXPECT_EQ(body->team, 0);
    EXPECT_TRUE(body->has_character());
    EXPECT_EQ(body->nametag(), nullptr);
    EXPECT_TRUE(preview->viewport()->transparent_background());
    EXPECT_EQ(preview->viewport()->msaa_samples(), 4);
    EXPECT_EQ(preview->viewport()->size(), glm::ivec2(400, 500));
    EXPECT_FLOAT_EQ(preview->camera()->fov(), 30.0f);
    // The buttons take no keyboard focus, so they stay out of the way of the page's own focus.
    for (engine::Button* b : {preview->walk_button(), preview->bump_button(), preview->spike_button(),
                              preview->cheer_button()})
        EXPECT_EQ(b->focus_mode(), engine::Control::FocusMode::NONE) << b->text();
    EXPECT_EQ(preview->walk_button()->text(), "Andar");
    EXPECT_EQ(preview->bump_button()->text(), "Manchete");
    EXPECT_EQ(preview->spike_button()->text(), "Cortada");
    EXPECT_EQ(preview->cheer_button()->text(), "Comemorar");
}

TEST_F(LockerPreviewTest, SpinsAtHalfARadianASecondAndTurnsTheBodyNode) {
    float start = preview->angle();
    seconds(2.0);
    // Two seconds at 0.5 radians each give 1.0; the tolerance covers between three and four frames
    // of spin.
    EXPECT_NEAR(preview->angle() - start, 1.0f, 0.03f);
    // The node is a quarter turn behind the angle, so angle 0, the one a cheer resets to, is a
    // heading of minus half pi.
    EXPECT_NEAR(heading(), -std::numbers::pi_v<float> / 2.0f + preview->angle(), 1e-4f);
}

TEST_F(LockerPreviewTest, DragTurnsAndPausesTheSpin) {
    float before = preview->angle();
    drag(100.0f);
    EXPECT_NEAR(preview->angle() - before, 1.2f, 1e-4f);
    EXPECT_FLOAT_EQ(preview->pause_left(), LockerPreview::SPIN_PAUSE);
    float held = preview->angle();
    // Shorter than the pause, so the angle must not have moved at all.
    seconds(2.4);
    EXPECT_FLOAT_EQ(preview->angle(), held);
    drag(10.0f);  // a new motion restarts the pause
    // Without a restart, the two waits of 2.4 seconds would together outlast the pause. The angle
    // has moved only by the second drag, 10 pixels or 0.12 radians.
    seconds(2.4);
    EXPECT_NEAR(preview->angle(), held + 0.12f, 1e-4f);
    seconds(1.0);
    EXPECT_GT(preview->angle(), held + 0.2f);
    // Motion without the button held turns nothing.
    float now = preview->angle();
    preview->gui_input(engine::InputEvent::mouse_motion(glm::vec2(10, 10), glm::vec2(50, 0)));
    EXPECT_FLOAT_EQ(preview->angle(), now);
}

TEST_F(LockerPreviewTest, CheerFacesTheCameraAndWaitsForTheCelebration) {
    // A second of spin moves the angle to about 0.5, so the zero after the click is the work of
    // the cheer.
    seconds(1.0);
    click(preview->cheer_button());
    EXPECT_FLOAT_EQ(preview->angle(), 0.0f);
    frames(2);
    EXPECT_TRUE(preview->player()->is_celebrating());
    seconds(2.6);
    // The celebration may already be over by now; the angle is bound to zero only while it lasts.
    if (preview->player()->is_celebrating()) {
        EXPECT_FLOAT_EQ(preview->angle(), 0.0f) << "no spin while celebrating";
    }
    ASSERT_TRUE(pump([&] { return !preview->player()->is_celebrating(); }));
    seconds(0.5);
    EXPECT_GT(preview->angle(), 0.0f);
}

TEST_F(LockerPreviewTest, CheerDuringABumpOnlyResetsTheAngle) {
    seconds(1.0);
    click(preview->bump_button());
    frames(1);
    click(preview->cheer_button());
    frames(2);
    EXPECT_FALSE(preview->player()->is_celebrating());
    EXPECT_FLOAT_EQ(preview->angle(), 0.0f);
    // The refused cheer still pauses the spin, and two frames later nearly all of that pause is
    // left.
    EXPECT_GT(preview->pause_left(), 2.4f);
}

TEST_F(LockerPreviewTest, FullFlipPullsTheCameraBackAndFollowsTheRig) {
    // The temporary string lives until the end of this statement, long enough for the pointer
    // taken from it.
    preview->set_look(look_with("celebration", std::string(LockerPreview::FLIP_CELEBRATION).c_str()));
    preview->cheer();
    float most = 1.0f;
    bool followed = false;
    // Capped at 200 frames, a little over three seconds, so a celebration that never ends cannot
    // hang the test.
    for (int i = 0; i < 200 && preview->player()->is_celebrating(); ++i) {
        frames(1);
        most = std::max(most, preview->pull_back());
        glm::vec3 cam = preview->camera()->position();
        // The pull-back scales the distance and lifts the camera a little. At 1.0 it stands at z
        // 5.0 and y 1.3; at 1.6 it is at z 8.0 and y about 1.54.
        EXPECT_NEAR(cam.z, 5.0f * preview->pull_back(), 1e-4f);
        EXPECT_NEAR(cam.y, 1.3f + (preview->pull_back() - 1.0f) * 0.35f * 1.16f, 1e-4f);
        // The camera aims for half the sideways offset of the rig. Both values must be clearly off
        // centre before it counts as following.
        float target = preview->player()->rig_root()->global_position().x * 0.5f;
        if (std::abs(target) > 0.2f && std::abs(preview->camera_x()) > 0.1f) followed = true;
    }
    EXPECT_GT(most, 1.6f);
    EXPECT_TRUE(followed) << "the camera follows the rig sideways";
    ASSERT_TRUE(pump([&] { return !preview->player()->is_celebrating(); }));
    // The return is gradual, so the camera gets time to ease back to 1.0.
    seconds(3.0);
    EXPECT_NEAR(preview->pull_back(), 1.0f, 0.01f);

    // Any other celebration keeps the camera where it is.
    preview->set_look(look_with("celebration", "vibrar"));
    preview->cheer();
    seconds(1.0);
    EXPECT_NEAR(preview->pull_back(), 1.0f, 0.01f);
}

TEST_F(LockerPreviewTest, WalkToggleSurvivesANewLook) {
    click(preview->walk_button());
    EXPECT_TRUE(preview->walking());
    EXPECT_EQ(preview->walk_button()->theme_type_variation(), "Button");
    // The walk is only a velocity given to the body; its position stays at zero, which the check
    // further down confirms.
    EXPECT_FLOAT_EQ(preview->player()->velocity.x, LockerPreview::WALK_SPEED);
    // A new look must not reset the toggle: the speed has to be there again after the change.
    preview->set_look(look_with("hairStyle", "afro"));
    frames(3);
    EXPECT_FLOAT_EQ(preview->player()->velocity.x, LockerPreview::WALK_SPEED);
    EXPECT_EQ(preview->player()->look["hairStyle"], "afro");
    EXPECT_NEAR(preview->player()->position().x, 0.0f, 1e-5f) << "walks on the spot";
    click(preview->walk_button());
    EXPECT_FALSE(preview->walking());
    EXPECT_EQ(preview->walk_button()->theme_type_variation(), "GhostButton");
    EXPECT_FLOAT_EQ(preview->player()->velocity.x, 0.0f);
}

TEST_F(LockerPreviewTest, NothingMovesWhileHidden) {
    seconds(0.5);
    preview->hide();
    float angle = preview->angle();
    glm::vec3 cam = preview->camera()->position();
    // If it were visible, the body would turn a whole radian in this time.
    seconds(2.0);
    EXPECT_FLOAT_EQ(preview->angle(), angle);
    EXPECT_EQ(preview->camera()->position(), cam);
    EXPECT_EQ(preview->viewport()->update_mode(), engine::SubViewport::UpdateMode::DISABLED);
    preview->show();
    seconds(1.0);
    // The spin goes on from the frozen angle, with nothing made up for the hidden time.
    EXPECT_NEAR(preview->angle(), angle + 0.5f, 0.03f);
}

}  // namespace
}  // namespace tarku::testing
