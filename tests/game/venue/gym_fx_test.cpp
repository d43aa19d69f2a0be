// The gym's dressing built with an injected display flag (no GL needed) and
// driven frame by frame: the lamps, the follow-spot, the LED boards' inputs,
// the flashes, the bunting and the banners, and the hooks that place the
// cheerleaders, the cannons and the intro.

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/resource/environment.hpp"
#include "src/game/match/court.hpp"
#include "src/game/venue/court_builder.hpp"
#include "src/game/venue/gym_fx.hpp"
#include "src/ui/ui_theme.hpp"

namespace tarku {
namespace {

// Builds GymFx under a bare root node, advances it by calling process() at a fixed 60 Hz, and
// reads back node transforms, mesh data and material parameters, so nothing has to be drawn. The
// fixture sizes the court first, make() constructs and sets up the show, and run() steps it.
// Expected values are either fixed numbers or are recomputed from the show's own static helpers at
// fx.time(), which ties each check to the frame just processed. Material parameters are written by
// process(), so a change such as point() or spot_on shows in them only after at least one more
// frame.
constexpr double FRAME = 1.0 / 60.0;
constexpr float PI = 3.14159265f;

// Gives null both when the parameter is missing and when it holds another type. The pointer refers
// to the value inside the material, not to a copy, so read it again after a frame rather than
// keeping it.
const engine::Color* color_param(const engine::Material& m, const char* name) {
    const auto* p = m.parameter(name);
    const auto* c = p ? std::get_if<engine::Material::ColorParam>(p) : nullptr;
    return c ? &c->value : nullptr;
}

// The fallback of -999 lies far outside the values expected here. A missing or wrongly typed
// parameter therefore fails the comparison, where a fallback of 0 would pass the checks for a dark
// lamp.
float float_param(const engine::Material& m, const char* name) {
    const auto* p = m.parameter(name);
    const auto* f = p ? std::get_if<float>(p) : nullptr;
    return f ? *f : -999.0f;
}

// Alpha is not compared; opacity travels in a separate "alpha" parameter.
void expect_color(const engine::Color& got, const engine::Color& want, const std::string& what) {
    EXPECT_NEAR(got.r, want.r, 1e-4f) << what;
    EXPECT_NEAR(got.g, want.g, 1e-4f) << what;
    EXPECT_NEAR(got.b, want.b, 1e-4f) << what;
}

// Where a lamp's -z axis points.
glm::vec3 aim_of(const engine::Node3D& pivot) {
    // Column 2 of the basis is the local z axis. It has to be normalised because the follow-spot
    // stretches that axis to set its beam length.
    return -glm::normalize(pivot.basis()[2]);
}

// Court keeps its size in static state that outlives a test, so TearDown puts back size 1 for
// whatever runs next. The show's geometry depends on that size, hence Court::setup comes before
// make().
class GymDressing : public ::testing::Test {
protected:
    void SetUp() override { Court::setup(6); }
    void TearDown() override { Court::setup(1); }

    // The seed is set before setup() so that it is in place for anything drawn there. A second
    // call in one test would add another child and repoint show, leaving run() to step only the
    // newest.
    GymFx& make(bool display, std::vector<SpectatorSeat> seats = {}) {
        show = root.make_child<GymFx>(display);
        show->show_seed = 99;
        show->setup(std::move(seats), std::make_shared<engine::Environment>(), glm::vec3(21.0f, 16.0f, 18.5f),
                    glm::vec2(4.0f, 3.0f), 15.0f);
        return *show;
    }

    void run(double seconds) {
        // Rounds instead of truncating: 0.3 s divided by 1/60 may come out a hair under 18, and a
        // cast alone would then lose a frame.
        int frames = int(std::lround(seconds / FRAME));
        for (int i = 0; i < frames; ++i) show->process(FRAME);
    }

    engine::Node3D root{"Arena"};
    GymFx* show = nullptr;
};

TEST_F(GymDressing, HeadlessBuildsNoneOfTheDressingButStillGivesTheIntro) {
    GymFx& fx = make(false);
    EXPECT_TRUE(fx.beams().empty());
    EXPECT_EQ(fx.spot(), nullptr);
    EXPECT_TRUE(fx.boards().empty());
    EXPECT_EQ(fx.flash_mesh(), nullptr);
    EXPECT_EQ(fx.bunting_mesh(), nullptr);
    EXPECT_TRUE(fx.banners().empty());
    std::vector<IntroShot> shots = fx.intro_shots();
    ASSERT_EQ(shots.size(), 4u);
    float total = 0.0f;
    for (const IntroShot& s : shots) total += s.len;
    // The shots' own lengths hold: 8.0 s.
    EXPECT_NEAR(total, 8.0f, 1e-5f);
    // The last shot has no end position and no end target, so code that moves the camera must test
    // both optionals before using them.
    EXPECT_FALSE(shots.back().to.has_value());
    EXPECT_FALSE(shots.back().look_to.has_value());
}

TEST_F(GymDressing, EightLampsAndAFollowSpotHangUnderTheRoof) {
    GymFx& fx = make(true);
    ASSERT_EQ(fx.beams().size(), 8u);
    const glm::vec3 places[8] = {{-13, 14.6f, -8.6f}, {-5, 14.6f, -8.6f}, {5, 14.6f, -8.6f},
                                 {13, 14.6f, -8.6f},  {-13, 14.6f, 8.6f}, {-5, 14.6f, 8.6f},
                                 {5, 14.6f, 8.6f},    {13, 14.6f, 8.6f}};
    // No frame has run yet, so these are the values setup() leaves behind. The phase grows by 1.3
    // per lamp, from 0 for lamp 0 to 9.1 for lamp 7, which keeps the lamps from moving and
    // strobing in step.
    for (size_t i = 0; i < 8; ++i) {
        const GymFx::Beam& b = fx.beams()[i];
        EXPECT_EQ(b.pivot->position(), places[i]) << "lamp " << i;
        EXPECT_FLOAT_EQ(b.phase, 1.3f * float(i));
        EXPECT_FLOAT_EQ(float_param(*b.mat, "beam_len"), 18.0f);
        EXPECT_FLOAT_EQ(float_param(*b.mat, "alpha"), GymFx::BEAM_IDLE);
    }
    // Every lamp compiles the same program.
    EXPECT_EQ(fx.beams()[0].mat->program(), fx.beams()[7].mat->program());
    ASSERT_NE(fx.spot(), nullptr);
    EXPECT_EQ(fx.spot()->position(), glm::vec3(0.0f, 15.1f, 0.0f));
    EXPECT_FLOAT_EQ(float_param(*fx.spot_material(), "alpha"), 0.0f);
    EXPECT_FLOAT_EQ(fx.pool()->position().y, 0.035f);
    EXPECT_FLOAT_EQ(fx.spot_alpha(), 0.0f);
}

// The state of the show as the lamps read it.
struct LampCase {
    const char* name;
    int scorer;  // -1 quiet, 2 the intro's joint celebration
    // Enters the expected colour directly, but reaches the show only through point(). Keep it
    // false for the quiet and intro cases, which never pass it on.
    bool big;
};

// GymDressing is already a testing::Test, so only the parameter interface is mixed in;
// TestWithParam would bring in a second Test base.
class GymLamps : public GymDressing, public ::testing::WithParamInterface<LampCase> {};

TEST_P(GymLamps, AimColourAndOpacityFollowTheCelebration) {
    const LampCase& c = GetParam();
    GymFx& fx = make(true);
    if (c.scorer == 2)
        fx.intro(8.0f);
    else if (c.scorer >= 0)
        fx.point(c.scorer, c.big);
    // Half a second gives the lamps 30 frames to take up their new state while the cheer is still
    // at its full 1.0, as the next check confirms.
    run(0.5);
    float any = std::max(fx.cheer_amount(0), fx.cheer_amount(1));
    EXPECT_FLOAT_EQ(any, c.scorer < 0 ? 0.0f : 1.0f);
    for (size_t i = 0; i < fx.beams().size(); ++i) {
        const GymFx::Beam& b = fx.beams()[i];
        glm::vec3 at = b.pivot->position();
        // In the joint celebration each lamp serves the half it hangs over: x = -13 gives team 0,
        // x = 5 gives team 1. When quiet, max() turns -1 into 0 so the team stays a valid index.
        int team = c.scorer == 2 ? (at.x < 0.0f ? 0 : 1) : std::max(c.scorer, 0);
        glm::vec3 aim = GymFx::beam_aim(at, b.phase, fx.time(), team, any);
        // Both vectors have unit length, so their dot product is the cosine of the angle between
        // them. A tolerance of 1e-4 allows about 0.8 degrees.
        EXPECT_NEAR(glm::dot(aim_of(*b.pivot), glm::normalize(aim - at)), 1.0f, 1e-4f) << "lamp " << i;
        EXPECT_NEAR(float_param(*b.mat, "alpha"), c.scorer < 0 ? 0.05f : 0.2f, 1e-6f);
        const engine::Color* color = color_param(*b.mat, "color");
        ASSERT_NE(color, nullptr);
        if (c.scorer < 0) {
            // The idle wander stays over the floor.
            EXPECT_EQ(aim.y, 0.0f);
            EXPECT_LE(std::abs(aim.x), 12.0f);
            expect_color(*color, GymFx::BEAM_WHITE, "idle white");
            continue;
        }
        // Cheering: a sweep over that team's half toward the lamp's own side stands.
        float s = Court::side_sign(team);
        EXPECT_GE(aim.x * s, 0.0f) << "lamp " << i;
        EXPECT_FLOAT_EQ(aim.y, 1.5f);
        // The lamps hang at z = ±8.6, so a product of at least 43 means the aim has the same sign
        // as the lamp's z and lies at least 5 m out. For a lamp at -8.6 the aim must be at -5 or
        // beyond.
        EXPECT_GE(aim.z * at.z, 5.0f * 8.6f) << "lamp " << i;
        // Even quarters are gold, and the phase shifts them from lamp to lamp. At a time of 0.5 s
        // lamp 1 gives floor(2 + 1.3) = 3, the team colour, while lamp 2 gives floor(2 + 2.6) = 4,
        // gold.
        bool gold_quarter = int(std::floor(4.0f * fx.time() + b.phase)) % 2 == 0;
        const engine::Color& want =
            c.big && gold_quarter ? ArenaFx::GOLD : ArenaFx::TEAM_COLORS[size_t(team)];
        expect_color(*color, want, std::string(c.name) + " lamp " + std::to_string(i));
    }
}

// The generator puts the case name into the test name, so each name must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(States, GymLamps,
                         ::testing::Values(LampCase{"quiet", -1, false}, LampCase{"point_blue", 0, false},
                                           LampCase{"point_red", 1, false}, LampCase{"big_red", 1, true},
                                           LampCase{"intro", 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GymDressing, ABigPointStrobesGoldEveryQuarterSecondUntilTheCheerFades) {
    GymFx& fx = make(true);
    fx.point(0, true);
    const GymFx::Beam& lamp = fx.beams()[0];
    int switches = 0;
    bool was_gold = false;
    for (int frame = 0; frame < 60; ++frame) {
        fx.process(FRAME);
        bool gold = *color_param(*lamp.mat, "color") == ArenaFx::GOLD;
        // The first frame has no earlier colour to compare with. Lamp 0 has phase 0, so its
        // changes fall near 0.25, 0.5, 0.75 and 1.0 s; the last sits on the final frame and may
        // round either way, which the tolerance of 1 absorbs.
        if (frame > 0 && gold != was_gold) ++switches;
        was_gold = gold;
    }
    EXPECT_NEAR(switches, 4, 1);  // one second: four quarters
    run(6.0);
    EXPECT_EQ(fx.cheer_amount(0), 0.0f);
    expect_color(*color_param(*lamp.mat, "color"), GymFx::BEAM_WHITE, "after the cheer");
    // An ordinary point never strobes.
    fx.point(1, false);
    // Checked on every frame, because a brief flash of gold would be missed by looking only at the
    // end.
    for (int frame = 0; frame < 60; ++frame) {
        fx.process(FRAME);
        ASSERT_FALSE(*color_param(*lamp.mat, "color") == ArenaFx::GOLD);
    }
}

TEST_F(GymDressing, FollowSpotFadesInOverHalfASecondFollowsTheServerAndFadesOut) {
    GymFx& fx = make(true);
    fx.spot_on = true;
    fx.spot_pos = glm::vec3(-12.0f, 0.0f, 2.0f);
    run(0.25);
    // A half-second fade moves 1/30, about 0.033, per frame. The tolerance of 0.02 is smaller than
    // that, so being even one frame out fails. The further 0.3 s runs past the end of the fade and
    // shows that the value stops at 1.
    EXPECT_NEAR(fx.spot_alpha(), 0.5f, 0.02f);
    run(0.3);
    EXPECT_FLOAT_EQ(fx.spot_alpha(), 1.0f);
    EXPECT_NEAR(float_param(*fx.spot_material(), "alpha"), GymFx::SPOT_ALPHA, 1e-6f);
    EXPECT_NEAR(float_param(*fx.pool_material(), "alpha"), 0.2f, 1e-6f);
    EXPECT_EQ(fx.pool()->position(), glm::vec3(-12.0f, 0.035f, 2.0f));
    // Aimed 0.9 m above the feet, the beam stretched to end at the server.
    glm::vec3 lamp = fx.spot()->position();
    // The small x and z offsets keep the aim from being exactly vertical when the server stands
    // right under the lamp.
    glm::vec3 want = glm::normalize(fx.spot_pos + glm::vec3(0.001f, 0.9f, 0.001f) - lamp);
    EXPECT_NEAR(glm::dot(aim_of(*fx.spot()), want), 1.0f, 1e-5f);
    // The length of the z axis is the beam's scale, with 18 as the unstretched length. The
    // distance runs to the feet, not to the raised aim point: from (0, 15.1, 0) to (-12, 0, 2) it
    // is about 19.39, a scale of about 1.077.
    EXPECT_NEAR(glm::length(fx.spot()->basis()[2]), glm::distance(lamp, fx.spot_pos) / 18.0f, 1e-4f);
    fx.spot_on = false;
    run(0.25);
    EXPECT_NEAR(fx.spot_alpha(), 0.5f, 0.02f);
    run(0.3);
    EXPECT_EQ(fx.spot_alpha(), 0.0f);
    EXPECT_EQ(float_param(*fx.pool_material(), "alpha"), 0.0f);
    // Dark, it no longer follows: the pool stays where it was last given.
    fx.spot_pos = glm::vec3(8.0f, 0.0f, -3.0f);
    run(0.1);
    EXPECT_EQ(fx.pool()->position(), glm::vec3(-12.0f, 0.035f, 2.0f));
}

TEST_F(GymDressing, FollowSpotKeepsADefinedAimStraightBelowTheLamp) {
    GymFx& fx = make(true);
    fx.spot_on = true;
    fx.spot_pos = glm::vec3(0.0f);
    run(0.2);
    // Aiming straight down is the degenerate case for a look-at basis: the direction is parallel
    // to the usual up vector, their cross product is zero, and normalising it yields NaN. Each
    // element is therefore checked to be finite before the direction is judged.
    glm::mat3 basis = fx.spot()->basis();
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) ASSERT_TRUE(std::isfinite(basis[c][r]));
    EXPECT_LT(aim_of(*fx.spot()).y, -0.999f);
}

struct RateCase {
    float hype;
    float any;
    float rate;
};

TEST_F(GymDressing, FlashRateFollowsTheHypeAndTheCheer) {
    // The expected rates fit a blend from 0.03 + 0.05 * hype toward 0.45 by the cheer amount. Hype
    // 1 with cheer 0.5 lies halfway between 0.08 and 0.45, giving 0.265; at full cheer the hype no
    // longer matters.
    const RateCase cases[] = {{0.0f, 0.0f, 0.03f},
                              {0.2f, 0.0f, 0.04f},
                              {1.0f, 0.0f, 0.08f},
                              {0.2f, 1.0f, 0.45f},
                              {1.0f, 0.5f, 0.265f}};
    for (const RateCase& c : cases)
        EXPECT_NEAR(GymFx::flash_rate(c.hype, c.any), c.rate, 1e-5f) << c.hype << " " << c.any;
    GymFx& fx = make(true);
    run(0.1);
    // A rate of 0.04 corresponds to a resting hype of 0.2. One second of rally raises it to the
    // rate for hype 1, and a point reaches the full cheer rate on its first frame.
    EXPECT_NEAR(float_param(*fx.flash_material(), "rate"), 0.04f, 1e-5f);
    EXPECT_FLOAT_EQ(float_param(*fx.flash_material(), "t"), fx.time());
    fx.rally = true;
    run(1.0);
    EXPECT_NEAR(float_param(*fx.flash_material(), "rate"), 0.08f, 1e-5f);
    fx.point(0, false);
    fx.process(FRAME);
    EXPECT_NEAR(float_param(*fx.flash_material(), "rate"), 0.45f, 1e-5f);
}

TEST_F(GymDressing, DemoModeKeepsTheSpotDarkAndTheFlashesIdle) {
    GymFx& fx = make(true);
    fx.demo = true;
    run(3.5);  // before the first demo point
    EXPECT_EQ(fx.spot_alpha(), 0.0f);
    EXPECT_NEAR(float_param(*fx.flash_material(), "rate"), 0.04f, 1e-5f);
}

TEST_F(GymDressing, AboutThirtyPercentOfTheSeatsFlashJustInFrontOfTheirFaces) {
    engine::Node3D hall("Hall");
    // Uses the seats of the real stands, so the share and the placement are checked against the
    // layout the game builds. make() receives a copy, which leaves this list intact for the search
    // below.
    std::vector<SpectatorSeat> seats = CourtBuilder::_build_stands(&hall);
    GymFx& fx = make(true, seats);
    ASSERT_NE(fx.flash_mesh(), nullptr);
    int n = fx.flash_mesh()->instance_count();
    // Seats are picked by chance, so the share may lie anywhere from 0.24 to 0.36.
    EXPECT_NEAR(double(n) / double(seats.size()), 0.3, 0.06);
    for (int i = 0; i < n; ++i) {
        glm::vec3 p = fx.flash_mesh()->instance_transform(i).origin;
        // 0.95 m over a seat and 0.35 m toward the court from it.
        auto near_seat = std::find_if(seats.begin(), seats.end(), [&](const SpectatorSeat& s) {
            // A yaw of 0 faces -z and a quarter turn faces -x. This must agree with the way the
            // stands orient their seats, or no seat will match.
            glm::vec3 forward(-std::sin(s.yaw), 0.0f, -std::cos(s.yaw));
            return glm::distance(s.pos + forward * 0.35f + glm::vec3(0.0f, 0.95f, 0.0f), p) < 1e-4f;
        });
        ASSERT_NE(near_seat, seats.end()) << "flash " << i;
        float custom = fx.flash_mesh()->instance_custom_data(i).x;
        EXPECT_GE(custom, 0.0f);
        EXPECT_LT(custom, 1.0f);
    }
}

TEST_F(GymDressing, BoardsScrollTheTextAndShowTheScorersChevrons) {
    GymFx& fx = make(true);
    ASSERT_EQ(fx.boards().size(), 2u);
    // The board spans the court length plus 4 m at each end, less 1 m overall. Divided by its 0.8
    // m height, this gives the aspect the shader needs to keep the text in proportion.
    float length = (Court::half_length() + 4.0f) * 2.0f - 1.0f;
    ASSERT_NE(fx.board_texture(), nullptr);
    EXPECT_TRUE(fx.board_texture()->repeat());
    for (size_t i = 0; i < 2; ++i) {
        const engine::Material& board = *fx.boards()[i];
        EXPECT_NEAR(float_param(board, "aspect"), length / 0.8f, 1e-4f);
        EXPECT_FLOAT_EQ(float_param(board, "rows"), 20.0f);
        // Both boards run their chevrons toward +x.
        EXPECT_FLOAT_EQ(float_param(board, "dir"), i == 0 ? 1.0f : -1.0f);
        EXPECT_NEAR(float_param(board, "tex_aspect"),
                    float(fx.board_texture()->width()) / float(fx.board_texture()->height()), 1e-5f);
    }
    run(0.2);
    EXPECT_FLOAT_EQ(float_param(*fx.boards()[0], "hot"), 0.0f);
    EXPECT_FLOAT_EQ(float_param(*fx.boards()[1], "t"), fx.time());
    fx.point(1, true);
    fx.process(FRAME);
    for (const auto& board : fx.boards()) {
        EXPECT_FLOAT_EQ(float_param(*board, "hot"), 1.0f);
        EXPECT_FLOAT_EQ(float_param(*board, "strobe"), 1.0f);
        expect_color(*color_param(*board, "team_color"), ArenaFx::TEAM_COLORS[1], "scorer red");
    }
    // Scored while team 1's big celebration is still running: the newest point must take over the
    // colour and clear the strobe at once.
    fx.point(0, false);
    fx.process(FRAME);
    EXPECT_FLOAT_EQ(float_param(*fx.boards()[0], "strobe"), 0.0f);
    expect_color(*color_param(*fx.boards()[1], "team_color"), ArenaFx::TEAM_COLORS[0], "scorer blue");
    // The joint celebration: board 0 blue, board 1 red.
    fx.intro(8.0f);
    fx.process(FRAME);
    expect_color(*color_param(*fx.boards()[0], "team_color"), ArenaFx::TEAM_COLORS[0], "board 0");
    expect_color(*color_param(*fx.boards()[1], "team_color"), ArenaFx::TEAM_COLORS[1], "board 1");
}

TEST(GymBoardText, EveryBulletHasThreeSpacesOnEachSideAndTheTextEndsWithOne) {
    const std::string text = GymFx::BOARD_TEXT;
    const std::string bullet = "\u2022";
    // The texture repeats, so the end of the text meets its beginning. Closing with a bullet and
    // its spaces makes that join look like the gap between any two phrases.
    const std::string tail = "   " + bullet + "   ";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    int bullets = 0;
    // Offsets are in bytes, and the bullet takes three in UTF-8. Searching on from at + 1 lands
    // inside the bullet just found, but its trailing bytes cannot match a lead byte, so no bullet
    // is counted twice.
    for (size_t at = text.find(bullet); at != std::string::npos; at = text.find(bullet, at + 1)) {
        ++bullets;
        // Index 0 as the first non-space means the fourth byte back belongs to a word, so there
        // are exactly three spaces and not more. It relies on no bullet standing in the first four
        // bytes.
        EXPECT_EQ(text.substr(at - 4, 4).find_first_not_of(' '), 0u) << "a word, then three spaces";
        EXPECT_EQ(text.substr(at - 3, 3), "   ");
        EXPECT_EQ(text.substr(at + bullet.size(), 3), "   ");
    }
    EXPECT_EQ(bullets, 5);
    EXPECT_EQ(text.rfind("ZELKORA", 0), 0u);
}

TEST(GymBoardText, IsRasterisedOnceIntoAnImageOfItsMeasuredWidthPlusEight) {
    std::shared_ptr<engine::Image> image = GymFx::board_text_image();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->height(), 128);
    float width = UiTheme::font(700).width(GymFx::BOARD_TEXT, 96);
    EXPECT_EQ(image->width(), int(std::ceil(width)) + 8);
    // Coverage only where the text runs: the pad columns, the trailing spaces
    // (so the repeat shows no join) and the top and bottom rows stay clear.
    auto column_clear = [&](int x) {
        for (int y = 0; y < image->height(); ++y)
            if (image->get_pixel(x, y).w != 0) return false;
        return true;
    };
    for (int x = 0; x < 4; ++x) EXPECT_TRUE(column_clear(x)) << x;
    // Wider than the left check because the right edge holds the trailing spaces as well as the
    // padding.
    for (int x = image->width() - 30; x < image->width(); ++x) EXPECT_TRUE(column_clear(x)) << x;
    int first = -1, last = -1, inked = 0;
    for (int y = 0; y < image->height(); ++y)
        for (int x = 0; x < image->width(); ++x)
            if (image->get_pixel(x, y).w > 128) {
                // Rows are scanned from the top, so the first is set once and the last keeps being
                // overwritten. The alpha threshold leaves out faint antialiased edges.
                if (first < 0) first = y;
                last = y;
                ++inked;
            }
    EXPECT_GT(inked, 1000);
    // Centred vertically: capitals of a 96 px face sit about the middle.
    EXPECT_GT(first, 10);
    EXPECT_LT(last, 118);
    EXPECT_NEAR((first + last) * 0.5, 64.0, 12.0);
    // The centre pixel may fall between letters, so white is required there whether or not it is
    // inked. Clear pixels of another colour would tint the glyph edges when the texture is
    // filtered.
    EXPECT_EQ(image->get_pixel(image->width() / 2, 64).x, 255);  // white, alpha carries the text
}

TEST_F(GymDressing, BuntingHangsTwoHundredFortyPennantsInTheTeamColoursCycle) {
    GymFx& fx = make(true);
    ASSERT_NE(fx.bunting_mesh(), nullptr);
    const engine::Mesh::Surface& s = *fx.bunting_mesh()->surface(0);
    // Four strings of 60 pennants, with three unshared vertices each: two on the string, then the
    // tip. So p / 60 picks the string and p % 5 the colour, and since 60 is a multiple of 5 every
    // string starts with the same colour.
    ASSERT_EQ(s.positions.size(), 240u * 3u);
    const engine::Color cycle[5] = {ArenaFx::TEAM_COLORS[0], engine::Color(1, 1, 1), ArenaFx::GOLD,
                                    ArenaFx::TEAM_COLORS[1], engine::Color(0.2f, 0.75f, 0.45f)};
    for (int p = 0; p < 240; ++p) {
        const glm::vec3& a = s.positions[size_t(3 * p)];
        const glm::vec3& b = s.positions[size_t(3 * p + 1)];
        const glm::vec3& tip = s.positions[size_t(3 * p + 2)];
        const float strings[4] = {-10.5f, -3.5f, 3.5f, 10.5f};
        EXPECT_FLOAT_EQ(a.x, strings[p / 60]);
        // The line sags from 15.4 at the walls to 14.8 in the middle.
        float sag = 15.4f - 0.6f * (1.0f - (a.z / 18.1f) * (a.z / 18.1f));
        EXPECT_NEAR(a.y, sag, 1e-4f);
        EXPECT_NEAR(b.z - a.z, 0.45f, 1e-4f);
        EXPECT_NEAR(tip.y, (a.y + b.y) * 0.5f - 0.5f, 1e-4f);
        EXPECT_EQ(s.uvs[size_t(3 * p + 2)].y, 1.0f);
        EXPECT_EQ(s.uvs[size_t(3 * p)].y, 0.0f);
        EXPECT_EQ(s.normals[size_t(3 * p)], glm::vec3(1.0f, 0.0f, 0.0f));
        EXPECT_EQ(s.colors[size_t(3 * p)], cycle[p % 5].to_vec4()) << "pennant " << p;
    }
    EXPECT_NEAR(s.positions[0].z, -18.1f, 1e-5f);
    EXPECT_NEAR(s.positions[0].y, 15.4f, 1e-4f);
    // Pennant 59 is the last on the first string. Starting below 17.6 and being 0.45 wide, it ends
    // before 18.05, short of the wall at 18.1.
    EXPECT_LT(s.positions[3 * 59].z, 17.6f);
}

TEST_F(GymDressing, TwelveBannersHangOnTheWallsFacingIntoTheHall) {
    GymFx& fx = make(true);
    ASSERT_EQ(fx.banners().size(), 12u);
    int per_team[2] = {0, 0};
    for (const engine::MeshInstance3D* banner : fx.banners()) {
        glm::vec3 p = banner->position();
        glm::vec3 facing = glm::normalize(banner->basis()[2]);
        // Facing into the hall: the normal points away from the nearest wall.
        glm::vec3 inward = std::abs(p.x) > 20.0f ? glm::vec3(-p.x, 0.0f, 0.0f) : glm::vec3(0.0f, 0.0f, -p.z);
        EXPECT_GT(glm::dot(facing, glm::normalize(inward)), 0.999f);
        if (std::abs(p.x) > 20.0f) {
            EXPECT_FLOAT_EQ(std::abs(p.x), 20.65f);
            EXPECT_FLOAT_EQ(p.y, 9.8f);
            EXPECT_FLOAT_EQ(std::abs(p.z), 9.0f);
        } else {
            EXPECT_FLOAT_EQ(std::abs(p.z), 18.15f);
            EXPECT_FLOAT_EQ(p.y, 10.2f);
            EXPECT_TRUE(std::abs(p.x) == 6.0f || std::abs(p.x) == 13.0f);
        }
        // The permitted places are 4 on the end walls and 8 on the long walls. Each side of x = 0
        // has 2 + 4 of them, hence six per team.
        ++per_team[p.x < 0.0f ? 0 : 1];
    }
    EXPECT_EQ(per_team[0], 6);
    EXPECT_EQ(per_team[1], 6);
}

// Expected distances from the centre line along x for one team size. The cheerleaders' distance is
// the same from size 4 up, while the cannons move outward with every size listed.
struct SizeCase {
    int team_size;
    float cheer_x;
    float corner_x;
};

TEST_F(GymDressing, CheerleadersAndCannonsStandByTheCourtSize) {
    const SizeCase cases[] = {{1, 13.9f, 12.6f}, {4, 14.4f, 13.6f}, {5, 14.4f, 14.1f}, {6, 14.4f, 14.6f}};
    for (const SizeCase& c : cases) {
        // The court must be resized before setup(), which places the dancers and cannons from it.
        // No frame is run, so these are their starting positions.
        Court::setup(c.team_size);
        auto* fx = root.make_child<GymFx>(true);
        fx->setup({}, std::make_shared<engine::Environment>(), glm::vec3(21.0f, 16.0f, 18.5f),
                  glm::vec2(4.0f, 3.0f), 15.0f);
        ASSERT_EQ(fx->dancers().size(), 4u);
        for (const auto& d : fx->dancers()) {
            EXPECT_NEAR(d.root->position().x, Court::side_sign(d.team) * c.cheer_x, 1e-4f) << c.team_size;
            EXPECT_NEAR(std::abs(d.root->position().z), 2.6f, 1e-5f);
        }
        ASSERT_EQ(fx->cannons().size(), 4u);
        for (const auto* cannon : fx->cannons())
            EXPECT_NEAR(std::abs(cannon->position().x), c.corner_x, 1e-4f) << c.team_size;
        // Takes this show out of the tree before the next size is built, so the shows don't pile
        // up under the root. fx must not be used after this.
        root.remove_child(fx);
    }
}

}  // namespace
}  // namespace tarku
