#include "src/player/chibi_print.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/node_3d.hpp"
#include "src/game/match/feel.hpp"
#include "src/player/chibi_torso.hpp"

namespace tarku {
namespace {

using engine::Label3D;
using engine::Transform3D;

const engine::Color PRINT = engine::Color::from_rgb24(0x111111);

// A flat canvas: one unit per canvas pixel, y flipped so canvas y runs down.
ChibiPrint::Place flat_place(float h) {
    return [h](const glm::vec2& c) {
        return Transform3D(glm::mat3(glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1)),
                           glm::vec3(c.x, h - c.y, 0));
    };
}

class PrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ChibiPrint::anton().valid()) GTEST_SKIP() << "the display font is missing";
    }
    engine::Node3D root;
};

TEST(Phrases, LinesOfEachPhrasePattern) {
    EXPECT_EQ(ChibiPrint::phrase_lines("perdoe"),
              (std::vector<std::string>{"DEUS PERDOE", "ESSAS PESSOAS", "RUINS"}));
    EXPECT_EQ(ChibiPrint::phrase_lines("jesus"), (std::vector<std::string>{"I BELONG", "TO JESUS"}));
    EXPECT_TRUE(ChibiPrint::phrase_lines("liso").empty());
}

TEST_F(PrintTest, OneFixedFrontOnlyLabelPerCodePointThatIsNotASpace) {
    auto labels = ChibiPrint::_print(&root, {"LIMÃO", "A B"}, ChibiPrint::anton(), 70, 1.12f, 512, 96, PRINT,
                                     flat_place(96));
    ASSERT_EQ(labels.size(), 7u);
    EXPECT_EQ(root.child_count(), 7);
    EXPECT_EQ(labels[3]->text(), "Ã");
    for (Label3D* l : labels) {
        EXPECT_EQ(l->font_size(), 64);
        EXPECT_FLOAT_EQ(l->pixel_size(), 70.0f / 64.0f);
        EXPECT_EQ(l->outline_size(), 0);
        EXPECT_FALSE(l->billboard());
        EXPECT_FALSE(l->double_sided());
        EXPECT_EQ(l->alpha_cut(), Label3D::AlphaCut::OPAQUE_PREPASS);
        EXPECT_EQ(l->modulate(), PRINT);
        EXPECT_EQ(l->font(), ChibiPrint::anton());
    }
}

TEST_F(PrintTest, BlockIsCentredAndShortLinesKeepTheirWidth) {
    float px = 70, lh = 1.12f, w = 512, h = 96;
    auto labels =
        ChibiPrint::_print(&root, {"MATE", "LIMÃO"}, ChibiPrint::anton(), px, lh, w, h, PRINT, flat_place(h));
    ASSERT_EQ(labels.size(), 9u);
    // Line centres at h/2 -+ half the pitch (canvas y down, frame y up).
    EXPECT_FLOAT_EQ(h - labels[0]->position().y, h / 2 - px * lh / 2);
    EXPECT_FLOAT_EQ(h - labels[4]->position().y, h / 2 + px * lh / 2);
    // Each line straddles the canvas centre, unsqueezed.
    for (auto [first, last] : {std::pair{0, 3}, std::pair{4, 8}}) {
        float left = labels[size_t(first)]->position().x;
        float right = labels[size_t(last)]->position().x;
        EXPECT_LT(left, w / 2);
        EXPECT_GT(right, w / 2);
        EXPECT_FLOAT_EQ(glm::length(labels[size_t(first)]->basis()[0]), 1.0f);
    }
    // Letters run left to right in order.
    for (size_t i = 1; i < 4; ++i) EXPECT_GT(labels[i]->position().x, labels[i - 1]->position().x);
}

TEST_F(PrintTest, WideLinesAreSqueezedToNinetySevenPercentAndCentred) {
    engine::Font font = ChibiPrint::anton();
    float px = 128, w = 1024;
    float natural = font.width("ESSAS PESSOAS", 64) * px / 64;
    auto labels =
        ChibiPrint::_print(&root, {"ESSAS PESSOAS"}, font, px, 1.04f, w, 420, PRINT, flat_place(420));
    ASSERT_EQ(labels.size(), 12u);
    float squeeze = glm::length(labels[0]->basis()[0]);
    if (natural > 0.97f * w) {
        EXPECT_NEAR(squeeze, 0.97f * w / natural, 1e-5f);
    } else {
        EXPECT_FLOAT_EQ(squeeze, 1.0f);
    }
    // A line far too wide for a narrow canvas: squeezed to fit, about the centre.
    engine::Node3D other;
    auto narrow =
        ChibiPrint::_print(&other, {"DEUS PERDOE"}, font, 178, 1.04f, 300, 420, PRINT, flat_place(420));
    float s = glm::length(narrow[0]->basis()[0]);
    float wide = font.width("DEUS PERDOE", 64) * 178 / 64;
    EXPECT_NEAR(s, 0.97f * 300 / wide, 1e-5f);
    float half_first = font.width("D", 64) * 178 / 64 * s / 2;
    float half_last = font.width("E", 64) * 178 / 64 * s / 2;
    float left_edge = narrow.front()->position().x - half_first;
    float right_edge = narrow.back()->position().x + half_last;
    EXPECT_NEAR(left_edge + right_edge, 300.0f, 2.0f);
    EXPECT_NEAR(right_edge - left_edge, 0.97f * 300, 4.0f);
}

TEST(Placement, TorsoFrameSitsOnTheShirtAndFacesOut) {
    float bx = 0.9f;
    auto place = ChibiPrint::_torso_place(bx, 0.515f, 0.74f, -1.15f, 2.3f, 1024, 420);
    Transform3D centre = place({512, 210});
    float y = 0.74f - 0.5f * (0.74f - 0.515f);
    float r = ChibiTorso::torso_radius(y) + 0.006f;
    EXPECT_NEAR(centre.origin.x, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(centre.origin.y, y);
    EXPECT_FLOAT_EQ(centre.origin.z, r * 0.85f);
    // x toward the character's left at phi_len / w radians per pixel, y up, z the unit normal out of the
    // chest.
    EXPECT_NEAR(centre.basis[0].x, r * bx * 2.3f / 1024, 1e-7f);
    EXPECT_GT(centre.basis[1].y, 0.0f);
    EXPECT_NEAR(glm::length(centre.basis[2]), 1.0f, 1e-6f);
    EXPECT_GT(centre.basis[2].z, 0.9f);
    // The canvas' left edge is the character's right (-x) side; its top is higher.
    EXPECT_LT(place({0, 210}).origin.x, -0.1f);
    EXPECT_FLOAT_EQ(place({512, 0}).origin.y, 0.74f);
    // On the upper cap the glyphs lean back with the chest.
    EXPECT_LT(place({512, 0}).basis[1].z, 0.0f);
}

TEST(Placement, CylinderFrameForTheDrinkLabels) {
    glm::vec3 c(0.4f, 0.48f, 0.1f);
    auto place = ChibiPrint::_cylinder_place(c, 0.106f, 1.5707963f - 1.2f, 2.4f, 0.07f, 512, 96);
    Transform3D mid = place({256, 48});
    // The canvas centre faces the character's left (+x).
    EXPECT_NEAR(mid.origin.x, c.x + 0.106f, 1e-5f);
    EXPECT_NEAR(mid.origin.y, c.y, 1e-6f);
    EXPECT_NEAR(mid.origin.z, c.z, 1e-5f);
    EXPECT_NEAR(mid.basis[2].x, 1.0f, 1e-5f);
    EXPECT_NEAR(mid.basis[1].y, 0.07f / 96, 1e-9f);
    EXPECT_LT(mid.basis[0].z, 0.0f);  // reading on toward the back
    EXPECT_NEAR(place({256, 0}).origin.y, c.y + 0.035f, 1e-6f);
}

TEST(BackNumber, ReadsFromBehind) {
    engine::Node3D rig;
    Label3D* n = ChibiPrint::_number(&rig, 10, glm::vec3(0, 0.625f, -0.178f));
    ASSERT_EQ(rig.child_count(), 1);
    EXPECT_EQ(n->text(), "10");
    EXPECT_EQ(n->font(), engine::Font::ui(700));
    EXPECT_EQ(n->font_size(), 96);
    EXPECT_EQ(n->outline_size(), 22);
    EXPECT_EQ(n->outline_modulate(), Feel::INK);
    EXPECT_EQ(n->modulate(), engine::Color(1, 1, 1, 1));
    EXPECT_FLOAT_EQ(n->pixel_size(), 0.0019f);
    EXPECT_FALSE(n->double_sided());
    EXPECT_FALSE(n->billboard());
    EXPECT_EQ(n->alpha_cut(), Label3D::AlphaCut::OPAQUE_PREPASS);
    EXPECT_FLOAT_EQ(n->rotation().y, 3.14159265f);
    EXPECT_EQ(n->position(), glm::vec3(0, 0.625f, -0.178f));
    // Turned by half a turn, its front faces -z, the character's back.
    EXPECT_NEAR(n->transform().basis[2].z, -1.0f, 1e-6f);
}

}  // namespace
}  // namespace tarku
