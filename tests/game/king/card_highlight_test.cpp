/*
 * Puts a CardHighlight under a small body in a scene tree, feeds it markings through show_marking
 * and checks the nodes and mesh overlays that result. The highlight's own parts hang on the
 * marker, while the outline is set as an overlay on the body's meshes, so both places are checked
 * when a marking changes or goes away. The fixture builds the body's meshes before the marker. The
 * spark tests need no marker: they create CardSparks directly under a body and call step
 * themselves, so they choose how much time passes before and after the body moves.
 */
#include "src/game/king/card_highlight.hpp"

#include <gtest/gtest.h>

#include "engine/core/scene_tree.hpp"
#include "engine/resource/material.hpp"
#include "engine/resource/primitive_meshes.hpp"
#include "engine/scene/label_3d.hpp"
#include "engine/scene/mesh_instance_3d.hpp"
#include "src/game/king/card_sparks.hpp"
#include "src/player/chibi_materials.hpp"

namespace tarku {
namespace {

const engine::Color GOLD = engine::Color::from_rgb24(0xffd23f);
const engine::Color PINK = engine::Color::from_rgb24(0xff5470);

// A stand-in body: one inked mesh, as the character kit draws them, and one
// plain mesh (a prop) that must keep no outline.
class CardHighlightTest : public ::testing::Test {
protected:
    // The inked mesh sits one level down, under "Rig", so the outline has to reach nested meshes.
    // Its skin carries the outline as a next pass, which the plain mesh lacks.
    void SetUp() override {
        body = tree.root()->make_child<engine::Node3D>("Player");
        auto skin = engine::Material::create(engine::Material::Kind::TOON);
        skin->set_next_pass(ChibiMaterials::outline_material());
        inked = body->make_child<engine::Node3D>("Rig")->make_child<engine::MeshInstance3D>("Torso");
        inked->set_mesh(engine::PrimitiveMeshes::make(engine::PrimitiveMeshes::box({0.4f, 0.6f, 0.3f}), skin));
        plain = body->make_child<engine::MeshInstance3D>("Prop");
        plain->set_mesh(engine::PrimitiveMeshes::make(engine::PrimitiveMeshes::box({0.1f, 0.1f, 0.1f})));
        mark = body->make_child<CardHighlight>(true);
    }
    static HighlightMarking ring(const engine::Color& c, std::string particles = "") {
        HighlightMarking s;
        s.ring = true;
        s.color = c;
        s.particles = std::move(particles);
        return s;
    }

    engine::SceneTree tree;
    // Plain pointers to nodes made inside the tree; SetUp fills them again for each test.
    engine::Node3D* body = nullptr;
    engine::MeshInstance3D* inked = nullptr;
    engine::MeshInstance3D* plain = nullptr;
    CardHighlight* mark = nullptr;
};

TEST_F(CardHighlightTest, ARingBringsTheOutlineOnInkedMeshesOnly) {
    mark->show_marking(ring(GOLD));
    ASSERT_NE(mark->ring(), nullptr);
    ASSERT_NE(mark->outline(), nullptr);
    EXPECT_EQ(inked->material_overlay(), mark->outline());
    EXPECT_EQ(plain->material_overlay(), nullptr);
    EXPECT_EQ(mark->outline()->cull_mode(), engine::Material::CullMode::FRONT);
    EXPECT_FLOAT_EQ(mark->outline()->grow(), CardHighlight::OUTLINE_GROW);

    // A default marking asks for nothing, so it has to undo the earlier ring and also take the
    // overlay off the mesh.
    mark->show_marking(HighlightMarking{});
    EXPECT_EQ(mark->ring(), nullptr);
    EXPECT_EQ(inked->material_overlay(), nullptr);
}

TEST_F(CardHighlightTest, OnlyWhatChangedIsRebuilt) {
    HighlightMarking marking = ring(GOLD, HighlightMarking::PARTICLES_FEET);
    marking.icon = "★";
    mark->show_marking(marking);
    // The addresses are kept to tell a node left alone from one built again with equal content.
    engine::Node* ring_before = mark->ring();
    engine::Node* icon_before = mark->icon();
    CardSparks* sparks_before = mark->sparks();
    ASSERT_NE(sparks_before, nullptr);
    EXPECT_EQ(sparks_before->count(), 26);

    marking.line = "x2";
    mark->show_marking(marking);
    EXPECT_EQ(mark->ring(), ring_before);
    EXPECT_EQ(mark->icon(), icon_before);
    EXPECT_EQ(mark->sparks(), sparks_before);
    ASSERT_NE(mark->line(), nullptr);
    EXPECT_EQ(mark->line()->modulate(), GOLD) << "the line takes the marking colour without its own";

    // A new colour may replace the ring, so its address is not compared. What counts is that the
    // mesh points to the current outline and that this outline is pink.
    marking.color = PINK;
    mark->show_marking(marking);
    EXPECT_NE(mark->ring(), nullptr);
    EXPECT_EQ(inked->material_overlay(), mark->outline());
    EXPECT_EQ(mark->outline()->albedo(), PINK);

    // The spark count tells the two styles apart: 26 at the feet, 18 rising.
    marking.particles = HighlightMarking::PARTICLES_RISING;
    mark->show_marking(marking);
    ASSERT_NE(mark->sparks(), nullptr);
    EXPECT_EQ(mark->sparks()->count(), 18);
}

TEST_F(CardHighlightTest, ABenchedPlayerShowsOnlyHisLine) {
    HighlightMarking marking;
    marking.line = "FORA 12 s";
    marking.line_color = engine::Color(1.0f, 0.3f, 0.3f, 1.0f);
    mark->show_marking(marking);
    EXPECT_EQ(mark->ring(), nullptr);
    EXPECT_EQ(mark->icon(), nullptr);
    EXPECT_EQ(mark->sparks(), nullptr);
    ASSERT_NE(mark->line(), nullptr);
    EXPECT_EQ(mark->line()->text(), "FORA 12 s");
    EXPECT_FLOAT_EQ(mark->line()->position().y, CardHighlight::LINE_HEIGHT);
    marking.line.clear();
    mark->show_marking(marking);
    EXPECT_EQ(mark->line(), nullptr);
}

TEST_F(CardHighlightTest, TheIconBobsOnRealTime) {
    HighlightMarking marking;
    marking.icon = "x2";
    mark->show_marking(marking);
    // The 180 frames below add up to 3 s of real time but just 0.3 s of scaled time. A bob driven
    // by scaled time would cover a tenth of its path.
    tree.set_time_scale(0.1);
    float low = 10.0f, high = -10.0f;
    for (int i = 0; i < 180; ++i) {
        tree.frame(1.0 / 60.0);
        low = std::min(low, mark->icon()->position().y);
        high = std::max(high, mark->icon()->position().y);
    }
    EXPECT_NEAR(low, CardHighlight::ICON_HEIGHT - CardHighlight::ICON_BOB, 0.01f);
    EXPECT_NEAR(high, CardHighlight::ICON_HEIGHT + CardHighlight::ICON_BOB, 0.01f);
}

TEST_F(CardHighlightTest, TheOutlineLeavesWithTheMarker) {
    mark->show_marking(ring(GOLD));
    // The overlay is held by a mesh outside the marker, so removing the marker does not clear it
    // unless the marker does so as it leaves.
    body->remove_child(mark);
    EXPECT_EQ(inked->material_overlay(), nullptr);
}

TEST_F(CardHighlightTest, NoSparksWithoutADisplay) {
    auto* headless = body->make_child<CardHighlight>(false);
    headless->show_marking(ring(GOLD, HighlightMarking::PARTICLES_RISING));
    EXPECT_EQ(headless->sparks(), nullptr);
}

TEST(CardSparksTest, FeetSparksStayBehindWhileRisingOnesFollow) {
    engine::SceneTree tree;
    auto* body = tree.root()->make_child<engine::Node3D>("Player");
    auto* feet = body->make_child<CardSparks>(HighlightMarking::PARTICLES_FEET, GOLD);
    auto* rising = body->make_child<CardSparks>(HighlightMarking::PARTICLES_RISING, GOLD);
    // This first short step comes before the move, so sparks can be born at the old place, x = 0.
    feet->step(0.01f);
    rising->step(0.01f);
    body->set_position({5.0f, 0.0f, 0.0f});
    feet->step(0.01f);
    rising->step(0.01f);
    int left_behind = 0;
    // Each comparison adds 1 or 0, which counts the sparks still near x = 0 while the body stands
    // at x = 5.
    for (const glm::vec3& p : feet->positions()) left_behind += p.x < 1.0f;
    EXPECT_GT(left_behind, 20) << "most feet sparks were born before the move";
    for (const glm::vec3& p : rising->positions()) EXPECT_GT(p.x, 4.0f);
    // Two more seconds of steps, so the height limits are checked on sparks well into their motion
    // and not just at birth.
    for (int i = 0; i < 120; ++i) rising->step(1.0f / 60.0f);
    for (const glm::vec3& p : rising->positions()) {
        EXPECT_GT(p.y, 0.2f);
        EXPECT_LT(p.y, 3.0f);
    }
}

TEST(CardSparksTest, EverySparkIsDrawnAtHalfToFullSizeThroughItsLife) {
    engine::SceneTree tree;
    auto* body = tree.root()->make_child<engine::Node3D>("Player");
    for (const char* style : {HighlightMarking::PARTICLES_FEET, HighlightMarking::PARTICLES_RISING}) {
        auto* sparks = body->make_child<CardSparks>(style, GOLD);
        // Two lives in small steps: every spark is seen young, old and reborn.
        const int steps = int(2.0f * sparks->style().life * 60.0f);
        for (int i = 0; i < steps; ++i) {
            sparks->step(1.0f / 60.0f);
            for (float scale : sparks->drawn_scales()) {
                ASSERT_GE(scale, 0.5f - 1e-4f) << style << " step " << i;
                ASSERT_LE(scale, 1.0f + 1e-4f) << style << " step " << i;
            }
        }
        body->remove_child(sparks);
    }
}

}  // namespace
}  // namespace tarku
