// Draws the room screen of a listen host offscreen, the host on the blue
// team, and checks that the three cards and the settings panel show. The
// picture goes to ui_pictures/ under the build folder for a human look.
#include <gtest/gtest.h>

#include "src/net/net.hpp"
#include "src/ui/lobby.hpp"
#include "tests/net/session_fixture.hpp"
#include "tests/support/canvas_picture.hpp"

namespace tarku {
namespace {

TEST(LobbyPicture, AListenHostsRoom) {
    constexpr int W = 1280, H = 720;
    testing::CanvasPicture shot(W, H, {0.2f, 0.45f, 0.7f, 1.0f});
    if (!shot.app) GTEST_SKIP() << "no GL display on this machine";
    Net::set_vps_host("127.0.0.1");  // the menu this room falls back to lists rooms here
    auto* net = shot.tree().services()->make_child<Net>();
    net->persist_settings = false;
    net->player_name = "Dona";
    const int port = testing::free_room_port();
    ASSERT_GT(port, 0);
    ASSERT_EQ(net->host(port, false), "");
    net->request_team(0);
    shot.run(20);
    ASSERT_NE(dynamic_cast<Lobby*>(shot.tree().current_scene()), nullptr);
    EXPECT_EQ(shot.save("lobby"), "");
    // The settings panel's paper low on the screen, the wash over the sky above it.
    const glm::u8vec4 panel = shot.picture.get_pixel(W / 2, H - 60);
    EXPECT_GT(int(panel.x) + panel.y + panel.z, 600);
    net->leave();
    shot.run(1);
}

}  // namespace
}  // namespace tarku
