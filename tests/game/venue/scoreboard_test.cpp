/*
 * Drives a Scoreboard node in a bare scene tree, with no renderer, and reads back the texts, scale
 * and dot position that its calls leave behind. The board remembers what it was last shown, so the
 * order of calls within a test matters: a rise in points is judged against the previous
 * show_score, and a show_clock changes what later scores may write. Frames are stepped by hand
 * where an animation has to run.
 */
#include "src/game/venue/scoreboard.hpp"

#include <gtest/gtest.h>

#include "engine/core/scene_tree.hpp"
#include "engine/scene/label_3d.hpp"
#include "engine/scene/mesh_instance_3d.hpp"

namespace tarku {
namespace {

constexpr std::array<std::string_view, 2> NAMES{"Azul", "Vermelho"};

class ScoreboardTest : public ::testing::Test {
protected:
    // The tree owns the board and this is a plain pointer into it, good for as long as the
    // fixture's tree lives.
    void SetUp() override { board = tree.root()->make_child<Scoreboard>(); }
    engine::SceneTree tree;
    Scoreboard* board = nullptr;
};

TEST_F(ScoreboardTest, StartsWithTheDefaultTexts) {
    EXPECT_EQ(board->name_label(0)->text(), "AZUL");
    EXPECT_EQ(board->name_label(1)->text(), "VERMELHO");
    EXPECT_EQ(board->points_label(0)->text(), "0");
    EXPECT_EQ(board->set_label()->text(), "SET 1");
    EXPECT_EQ(board->sets_label()->text(), "SETS  0  -  0");
    EXPECT_EQ(board->points_label(1)->font_size(), 170);
    EXPECT_EQ(board->points_label(1)->outline_size(), 0);
    EXPECT_FALSE(board->points_label(1)->double_sided());
}

TEST_F(ScoreboardTest, ShowScoreWritesTwoDigitsSetsAndServeDot) {
    struct Case {
        std::array<int, 2> score;
        std::array<int, 2> sets;
        int serving;
        const char* points0;
        const char* points1;
        const char* set_line;
        const char* sets_line;
        float dot_x;
    };
    // The set number is the sets won by both teams plus one, so {1, 1} gives SET 3. The dot goes
    // to negative x when team 0 serves and to positive x for team 1.
    const Case cases[] = {
        {{0, 0}, {0, 0}, 0, "00", "00", "SET 1", "SETS  0  -  0", -4.2f},
        {{7, 12}, {1, 0}, 1, "07", "12", "SET 2", "SETS  1  -  0", 4.2f},
        {{25, 3}, {1, 1}, 0, "25", "03", "SET 3", "SETS  1  -  1", -4.2f},
    };
    for (const Case& c : cases) {
        board->show_score(NAMES, c.score, c.sets, c.serving);
        EXPECT_EQ(board->points_label(0)->text(), c.points0);
        EXPECT_EQ(board->points_label(1)->text(), c.points1);
        EXPECT_EQ(board->set_label()->text(), c.set_line);
        EXPECT_EQ(board->sets_label()->text(), c.sets_line);
        EXPECT_EQ(board->serve_dot()->position(), glm::vec3(c.dot_x, -0.2f, 0.2f));
    }
}

TEST_F(ScoreboardTest, PointsPopOnlyOnARiseAndSettleBack) {
    board->show_score(NAMES, {3, 0}, {0, 0}, 0);  // first showing: no pop
    EXPECT_EQ(board->points_label(0)->scale(), glm::vec3(1.0f));
    board->show_score(NAMES, {3, 0}, {0, 0}, 0);  // unchanged
    EXPECT_EQ(board->points_label(0)->scale(), glm::vec3(1.0f));
    board->show_score(NAMES, {4, 0}, {0, 0}, 0);
    // Read before a frame runs: show_score itself puts the label at full pop scale, and frames
    // only bring it back.
    EXPECT_FLOAT_EQ(board->points_label(0)->scale().x, Scoreboard::POP_SCALE);
    EXPECT_EQ(board->points_label(1)->scale(), glm::vec3(1.0f));
    // Thirty frames of 1/60 make half a second, by which time the pop must have died out.
    for (int i = 0; i < 30; ++i) tree.frame(1.0 / 60.0);
    EXPECT_NEAR(board->points_label(0)->scale().x, 1.0f, 1e-4f);
    board->show_score(NAMES, {0, 0}, {1, 0}, 1);  // a new set goes down: no pop
    EXPECT_NEAR(board->points_label(0)->scale().x, 1.0f, 1e-4f);
}

TEST_F(ScoreboardTest, ClockModeKeepsThePeriodAndClockForGood) {
    board->show_clock("1º tempo", "4:59");
    EXPECT_TRUE(board->clock_mode());
    EXPECT_EQ(board->set_label()->text(), "1º TEMPO");
    EXPECT_EQ(board->sets_label()->text(), "4:59");
    // The accented name checks that upper-casing reaches beyond ASCII. Names, points and dot still
    // update here, while the two lines held by the clock stay.
    board->show_score({"Ação", "Vermelho"}, {5, 2}, {0, 0}, 1);
    EXPECT_EQ(board->set_label()->text(), "1º TEMPO");
    EXPECT_EQ(board->sets_label()->text(), "4:59");
    EXPECT_EQ(board->name_label(0)->text(), "AÇÃO");
    EXPECT_EQ(board->points_label(0)->text(), "05");
    EXPECT_EQ(board->serve_dot()->position().x, 4.2f);
}

}  // namespace
}  // namespace tarku
