// The head's rules: which items a look gets, the counts of its repeated
// parts, and the face variants.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/scene/mesh_instance_3d.hpp"
#include "src/player/chibi_head.hpp"
#include "src/player/look.hpp"

namespace tarku {
namespace {

using Coverage = ChibiHead::Coverage;

// The tests below count parts and compare positions, so the team colour given here has no bearing
// on their expected values.
Chibi::Colors colours() {
    return Chibi::_colors(Look::defaults(), engine::Color(0.2f, 0.4f, 0.9f));
}

TEST(ChibiHeadPlan, OutfitsAndHatsDecideWhatTheHeadWears) {
    struct Case {
        const char* outfit;
        const char* acc;
        const char* forehead;
        Coverage coverage;
        bool hair, band, glasses, acc_on, robo;
    };
    // The outfit beats the chosen accessory: sertanejo with bone still gives ABA and drops the
    // accessory, though bone alone gives CUPULA. The band needs forehead jesus and an outfit that
    // allows it; pirata loses it while bone, with the same CUPULA coverage, keeps it, so coverage
    // alone does not decide.
    const Case cases[] = {
        {"nenhuma", "chapeu", "nenhum", Coverage::ABA, true, false, true, true, false},
        {"nenhuma", "bone", "jesus", Coverage::CUPULA, true, true, true, true, false},
        {"nenhuma", "touca", "nenhum", Coverage::CUPULA, true, false, true, true, false},
        {"nenhuma", "coroa", "nenhum", Coverage::NONE, true, false, true, true, false},
        {"sertanejo", "nenhum", "jesus", Coverage::ABA, true, true, true, false, false},
        {"sertanejo", "bone", "nenhum", Coverage::ABA, true, false, true, false, false},
        {"pirata", "chapeu", "jesus", Coverage::CUPULA, true, false, true, false, false},
        {"funkeiro", "nenhum", "nenhum", Coverage::CUPULA, true, false, true, false, false},
        {"rapper", "nenhum", "nenhum", Coverage::CUPULA, true, false, true, false, false},
        {"ninja", "chapeu", "nenhum", Coverage::NONE, true, false, true, false, false},
        {"robo", "bone", "jesus", Coverage::NONE, false, false, true, false, true},
        {"piloto", "nenhum", "jesus", Coverage::NONE, false, false, false, false, false},
        {"dino", "nenhum", "jesus", Coverage::NONE, false, false, true, false, false},
        {"saci", "nenhum", "jesus", Coverage::NONE, false, false, true, false, false},
        {"astronauta", "nenhum", "jesus", Coverage::NONE, true, false, true, false, false},
        {"surfista", "viseira", "jesus", Coverage::NONE, true, true, true, true, false},
    };
    for (const Case& c : cases) {
        // All three keys are set for each row, so no expectation hangs on their defaults.
        auto look = Look::defaults();
        look["outfit"] = c.outfit;
        look["headAcc"] = c.acc;
        look["forehead"] = c.forehead;
        ChibiHead::Plan p = ChibiHead::plan(look);
        SCOPED_TRACE(std::string(c.outfit) + " " + c.acc);
        EXPECT_EQ(p.coverage, c.coverage);
        EXPECT_EQ(p.hair, c.hair);
        EXPECT_EQ(p.forehead_band, c.band);
        EXPECT_EQ(p.glasses, c.glasses);
        EXPECT_EQ(p.head_accessory, c.acc_on);
        EXPECT_EQ(p.robo_face, c.robo);
    }
}

// Counts the direct children of a fresh head, so parts from an earlier style or call cannot add to
// the number.
int parts_of_hair(const char* style, Coverage coverage) {
    engine::Node3D head;
    ChibiHead::_hair_custom(style, coverage, colours(), &head);
    return head.child_count();
}

TEST(ChibiHeadHair, PartCountsOfEveryStyleWithAndWithoutHats) {
    struct Case {
        const char* style;
        int bare, aba, cupula;
    };
    // Both hat columns agree in every row. raspado and moicano vanish under a hat, many others
    // shrink to one part, cachos keeps 41 of its 71, and dreads, trancas, chiquinha, rabo and liso
    // keep all of theirs.
    const Case cases[] = {
        {"curto", 1, 1, 1},        {"careca", 0, 0, 0},    {"raspado", 1, 0, 0},
        {"moicano", 6, 0, 0},      {"espetado", 9, 1, 1},  {"superespetado", 10, 1, 1},
        {"moicanoalto", 33, 1, 1}, {"cacheado", 31, 1, 1}, {"afro", 22, 1, 1},
        {"cachos", 71, 41, 41},    {"dreads", 12, 12, 12}, {"trancas", 15, 15, 15},
        {"chiquinha", 5, 5, 5},    {"rabo", 3, 3, 3},      {"liso", 4, 4, 4},
        {"coque", 2, 1, 1},        {"coquealto", 3, 1, 1}, {"topete", 3, 1, 1},
        {"tigelinha", 2, 1, 1},    {"franja", 2, 1, 1},    {"emo", 2, 1, 1},
        {"degrade", 2, 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parts_of_hair(c.style, Coverage::NONE), c.bare) << c.style;
        EXPECT_EQ(parts_of_hair(c.style, Coverage::ABA), c.aba) << c.style;
        EXPECT_EQ(parts_of_hair(c.style, Coverage::CUPULA), c.cupula) << c.style;
    }
}

TEST(ChibiHeadHair, CurlShellsLeaveTheFaceClear) {
    engine::Node3D head;
    // Of the 70 points asked for, 31 survive the cut around the face, which is also the bare part
    // count of cacheado in the table above.
    EXPECT_EQ(
        ChibiHead::_fib(&head, engine::Color(0, 0, 0), 70, 0.3f, 0.085f, false, glm::vec3(0, 0.07f, -0.03f)),
        31);
    for (const auto& child : head.children()) {
        // Undoes the placement: taking off the centre and dividing by the radius leaves a
        // direction. Both numbers must match the call above.
        glm::vec3 d =
            (static_cast<engine::Node3D*>(child.get())->position() - glm::vec3(0, 0.07f, -0.03f)) / 0.3f;
        // The zone kept clear is the front, z above 0.45, below a height of 0.4; a point at the
        // front but higher up may stay.
        EXPECT_FALSE(d.z > 0.45f && d.y < 0.4f);
        EXPECT_GT(d.y, -0.1f);
    }
    engine::Node3D afro;
    EXPECT_EQ(
        ChibiHead::_fib(&afro, engine::Color(0, 0, 0), 46, 0.31f, 0.13f, true, glm::vec3(0, 0.08f, -0.04f)),
        22);
}

TEST(ChibiHeadLaurel, NineteenAlternatingLeavesOpenAtTheFront) {
    for (bool bald : {false, true}) {
        engine::Node3D head;
        ChibiHead::_laurel(&head, bald);
        // Fatal if it fails, because the loop below indexes the first 19 children. It also relies
        // on the leaves being added before the stems.
        ASSERT_EQ(head.child_count(), 21);  // 19 leaves and two stems
        float r = bald ? 0.335f : 0.39f;
        int raised = 0;
        for (int i = 0; i < 19; ++i) {
            auto* leaf = static_cast<engine::Node3D*>(head.children()[size_t(i)].get());
            glm::vec3 p = leaf->position();
            // Measured from straight ahead, about the wreath's centre at z = -0.02. With no leaf
            // within 0.55 rad to either side, the gap at the front is at least 1.1 rad wide.
            float angle = std::atan2(p.x, p.z + 0.02f);
            EXPECT_GE(std::abs(angle), 0.55f);
            EXPECT_NEAR(glm::length(glm::vec2(p.x, p.z + 0.02f)), r, 1e-5f);
            if (p.y > 0.13f) ++raised;
        }
        EXPECT_EQ(raised, 10);  // the even slots 2 to 20
    }
}

TEST(ChibiHeadFace, ExpressionsWinkAndLashes) {
    struct Case {
        const char* face;
        bool blush, fem;
        int parts;
    };
    // eyes with highlights 4, blush 2, lashes 6, mouth 1.
    const Case cases[] = {
        {"feliz", true, false, 7},       {"feliz", true, true, 13},      {"piscadinha", true, true, 9},
        {"piscadinha", false, false, 4}, {"empolgado", false, false, 6}, {"bravo", false, false, 7},
        {"serio", false, false, 5},
    };
    // A wink needs fewer parts: piscadinha with blush and lashes is 3 for the eyes, 2 blush, 3
    // lashes and 1 mouth, 9 in all, against 13 for feliz.
    for (const Case& c : cases) {
        engine::Node3D head;
        ChibiHead::_face(c.face, c.blush, c.fem, colours(), &head);
        EXPECT_EQ(head.child_count(), c.parts) << c.face << " fem " << c.fem;
        for (const auto& child : head.children()) {
            EXPECT_FALSE(static_cast<engine::MeshInstance3D*>(child.get())->cast_shadow()) << c.face;
        }
    }
    engine::Node3D head;
    ChibiHead::_face("empolgado", false, false, colours(), &head);
    // Both highlights sit 0.015 toward the character's left of their eyes.
    auto x_of = [&](int i) {
        return static_cast<engine::Node3D*>(head.children()[size_t(i)].get())->position().x;
    };
    // The children come as eye, highlight, eye, highlight. The shift has the same sign for both
    // eyes instead of being mirrored.
    EXPECT_NEAR(x_of(1) - x_of(0), 0.015f, 1e-6f);
    EXPECT_NEAR(x_of(3) - x_of(2), 0.015f, 1e-6f);
}

TEST(ChibiHeadGlasses, BridgesAndPads) {
    struct Case {
        const char* style;
        int parts;
    };
    // Per side frame and glass (plus pad with wire, plus hinge), bridges, temples.
    const Case cases[] = {
        {"nenhum", 0},
        {"redondo", 2 * 4 + 1 + 2},
        {"nerd", 2 * 3 + 1 + 2},
        {"aviador", 2 * 4 + 2 + 2},
        {"esportivo", 2 + 2 + 2},
        {"natacao", 4 + 2},
    };
    for (const Case& c : cases) {
        engine::Node3D head;
        ChibiHead::_glasses(c.style, "azul", engine::Color(0, 0, 0), &head);
        int n = 0;
        // Parts may sit below grouping nodes, so the walk goes down the whole tree and counts
        // meshes alone; redondo gives 2 * 4 + 1 + 2 = 11. It is a std::function so that the lambda
        // can call itself by name.
        std::function<void(const engine::Node*)> walk = [&](const engine::Node* node) {
            for (const auto& ch : node->children()) {
                if (dynamic_cast<engine::MeshInstance3D*>(ch.get())) ++n;
                walk(ch.get());
            }
        };
        walk(&head);
        EXPECT_EQ(n, c.parts) << c.style;
    }
}

}  // namespace
}  // namespace tarku
