// The built character: its rig record, the body's rules as they show in the
// merged segments, and the rotation convention of the joints.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <tuple>

#include "engine/scene/label_3d.hpp"
#include "engine/scene/mesh_instance_3d.hpp"
#include "src/game/match/feel.hpp"
#include "src/player/chibi.hpp"
#include "src/player/chibi_materials.hpp"
#include "src/player/look.hpp"

namespace tarku {
namespace {

using engine::Color;
using glm::vec3;
// Passed to each build as the team colour. A look's colour index of -1 resolves to it, so parts
// left at the team setting come out in 0x3373e6.
const Color TEAM = Color::from_rgb24(0x3373e6);

// Every material drawn directly under a segment node (merged surfaces included).
std::set<const engine::Material*> materials_of(const engine::Node* node) {
    // Raw pointers are enough because the lookup is by identity: has_toon asks for a material with
    // the same arguments and tests whether that very object is in use here.
    std::set<const engine::Material*> out;
    for (const auto& child : node->children()) {
        // Only direct children are looked at, and a pivot among them fails the cast. The forearm's
        // parts are therefore not credited to the upper arm that carries the elbow.
        auto* part = dynamic_cast<engine::MeshInstance3D*>(child.get());
        if (!part || !part->mesh()) continue;
        if (part->material_override()) out.insert(part->material_override().get());
        for (const auto& s : part->mesh()->surfaces()) {
            if (s.material) out.insert(s.material.get());
        }
    }
    return out;
}

// The limb node a pivot turns (the node below it).
engine::Node3D* limb_of(engine::Node3D* pivot) {
    // The pivot must already have a child, since front() on an empty list is undefined. The cast
    // is unchecked, so that first child must be a Node3D.
    return static_cast<engine::Node3D*>(pivot->children().front().get());
}

// Counts the node itself and then its whole subtree, so one call on the rig root finds labels at
// whatever depth they were attached.
int count_labels(const engine::Node* node) {
    int n = dynamic_cast<const engine::Label3D*>(node) ? 1 : 0;
    for (const auto& child : node->children()) n += count_labels(child.get());
    return n;
}

// Whether a segment shows colour c of that kind: a part of its own material,
// or painted on the vertices of the kind's shared surface.
bool has_toon(const engine::Node* segment, const Color& c, bool flat = false) {
    // The two flags are always opposites, the same pairing the chain bead test expects. Any other
    // pair would ask for a different material, and the pointer comparison below would miss.
    auto plain = ChibiMaterials::toon_material(c, !flat, flat);
    if (materials_of(segment).count(plain.get()) > 0) return true;
    // Merging can move a part's colour from its material onto the vertices. The surface must then
    // use this kind's painted material and also hold the exact colour. Without the material check,
    // a flat white part would answer for a non-flat white one.
    auto painted = ChibiMaterials::vertex_painted(plain);
    for (const auto& child : segment->children()) {
        auto* part = dynamic_cast<engine::MeshInstance3D*>(child.get());
        if (!part || !part->mesh()) continue;
        for (const auto& s : part->mesh()->surfaces())
            if (s.material == painted &&
                std::find(s.colors.begin(), s.colors.end(), plain->albedo().to_vec4()) != s.colors.end())
                return true;
    }
    // False is a real answer here: several rows of the item table expect a colour to be absent
    // from a segment.
    return false;
}

// Reduces a vertex colour list to its set of values, so two meshes with different vertex counts
// can be compared. For example red, blue, red gives two entries. The list is taken by value, which
// leaves the mesh's own colours in their order.
std::vector<glm::vec4> distinct_colours(std::vector<glm::vec4> colours) {
    // glm vectors have no less-than operator, so the channels are compared one after the other.
    // Any full ordering will do, as long as equal colours end up side by side.
    auto before = [](const glm::vec4& a, const glm::vec4& b) {
        return std::tie(a.x, a.y, a.z, a.w) < std::tie(b.x, b.y, b.z, b.w);
    };
    std::sort(colours.begin(), colours.end(), before);
    // std::unique drops only neighbouring repeats, which is why the sort comes first. It leaves
    // the old length in place, so the tail has to be erased.
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    return colours;
}

// Owns the node tree of the latest build. The rig record holds plain pointers into that tree, so
// it is usable only while _visual keeps the same node.
class ChibiTest : public ::testing::Test {
protected:
    // Builds a character from the default look with some keys replaced. The values are not
    // sanitized in this helper; they reach Chibi::build as given.
    Chibi::Rig build(std::initializer_list<std::pair<const char*, nlohmann::ordered_json>> changes) {
        nlohmann::ordered_json look = Look::defaults();
        for (const auto& [key, value] : changes) look[key] = value;
        // Replacing the root destroys the previous tree. A rig from an earlier build() in the same
        // test must not be read after this line.
        _visual = std::make_unique<engine::Node3D>("Visual");
        return Chibi::build(_visual.get(), look, TEAM);
    }
    std::unique_ptr<engine::Node3D> _visual;
};

// Pins the neutral pose that the other tests vary: no outfit, both legs present, no effects
// running and the props put away.
TEST_F(ChibiTest, RigRecordAtRest) {
    Chibi::Rig rig = build({});
    ASSERT_NE(rig.root, nullptr);
    EXPECT_EQ(rig.body->scale(), vec3(Feel::K_V));
    EXPECT_FLOAT_EQ(rig.body->rotation().y, Chibi::PI);
    EXPECT_EQ(rig.root->parent(), rig.body);
    // Index 0 is the arm at positive x and index 1 its mirror image. The item table further down
    // calls index 0 left.
    EXPECT_EQ(rig.arm_home[0], vec3(0.25f, 0.77f, 0.0f));
    EXPECT_EQ(rig.arm_home[1], vec3(-0.25f, 0.77f, 0.0f));
    // These are the stored node angles. set_rot flips the sign of x and z, so get_rot would report
    // 0.15 for index 0 and -0.15 for index 1, about 8.6 degrees each.
    EXPECT_EQ(rig.shoulders[0]->rotation(), vec3(0, 0, -0.15f));
    EXPECT_EQ(rig.shoulders[1]->rotation(), vec3(0, 0, 0.15f));
    // The shoulders are the only arm or leg joints with a resting angle; the joints in this list
    // start at exactly zero.
    for (engine::Node3D* p :
         {rig.head, rig.elbows[0], rig.elbows[1], rig.hips[0], rig.hips[1], rig.knees[0], rig.knees[1]}) {
        EXPECT_EQ(p->rotation(), vec3(0.0f));
    }
    EXPECT_EQ(rig.leg_mounts[0]->position(), vec3(0.09f, 0.32f, 0.0f));
    EXPECT_FALSE(rig.one_leg);
    EXPECT_TRUE(rig.fx.empty());
    // The props already exist after the build and are merely hidden, so their pointers can be
    // followed without a null check. The ball has another static type, and the cast gives the
    // braced list a single element type.
    for (engine::Node3D* prop :
         {rig.props.bat, static_cast<engine::Node3D*>(rig.props.ball), rig.props.heart, rig.props.trophy}) {
        EXPECT_FALSE(prop->visible());
    }
    EXPECT_NEAR(Chibi::head_top(), 1.7168f, 1e-5f);
    // The head joint sits at HEAD_Y in the rig, the knee cut 0.15 below the hip.
    EXPECT_EQ(rig.head->parent_node_3d()->position(), vec3(0, Chibi::HEAD_Y, 0));
    // The offset is read from the node above the pivot. The parent holds the place and the pivot
    // only the turn, so posing a joint leaves its position alone.
    EXPECT_EQ(rig.knees[0]->parent_node_3d()->position(), vec3(0, -0.15f, 0));
    EXPECT_EQ(rig.elbows[0]->parent_node_3d()->position(), vec3(0, -0.13f, 0));
}

TEST_F(ChibiTest, FemBodyNarrowsShouldersAndTorsoNotHips) {
    Chibi::Rig rig = build({{"body", "fem"}, {"hairStyle", "liso"}});
    // 0.2325 is 0.93 of the 0.25 measured on the default body. The mount must follow the recorded
    // home position, mirrored for index 1, while the leg keeps its 0.09.
    EXPECT_FLOAT_EQ(rig.arm_home[0].x, 0.2325f);
    EXPECT_FLOAT_EQ(rig.arm_mounts[1]->position().x, -0.2325f);
    EXPECT_EQ(rig.leg_mounts[0]->position().x, 0.09f);
}

// For the first vector, (0.3, -0.2, 1.1) is stored as (-0.3, -0.2, -1.1) and read back unchanged.
// Code that writes rotation() directly has to apply the same sign flips, or get_rot reports a
// mirrored angle.
TEST_F(ChibiTest, SetRotStoresTheRigFrameMirroredAndReadsItBack) {
    engine::Node3D pivot;
    // 3.5 lies beyond half a turn and must still come back exactly, so angles may not be wrapped
    // or passed through a matrix or quaternion on the way.
    for (vec3 r : {vec3(0.3f, -0.2f, 1.1f), vec3(-3.0f, 0.0f, 0.15f), vec3(0.0f, 3.5f, -2.0f)}) {
        Chibi::set_rot(&pivot, r);
        EXPECT_EQ(pivot.rotation(), vec3(-r.x, r.y, -r.z));
        EXPECT_EQ(Chibi::get_rot(&pivot), r);
    }
}

TEST_F(ChibiTest, SaciStandsOnOneCentredLeg) {
    Chibi::Rig rig = build({{"outfit", "saci"}});
    EXPECT_TRUE(rig.one_leg);
    // The second leg is hidden, not left out, so leg_mounts[1] stays a valid pointer for code that
    // handles both legs. The remaining leg moves from x 0.09 to 0 and keeps its height.
    EXPECT_FALSE(rig.leg_mounts[1]->visible());
    EXPECT_TRUE(rig.leg_mounts[0]->visible());
    EXPECT_EQ(rig.leg_mounts[0]->position(), vec3(0.0f, 0.32f, 0.0f));
    EXPECT_EQ(rig.fx.smoke.size(), 3u);
}

// Which segment carries a colour after the merge shows where each rule put
// its parts (left/right arms, above/below the elbow and knee).
TEST_F(ChibiTest, ItemsLandOnTheirSideAndSegment) {
    const Color acc = Look::cloth(2, TEAM);  // default accColor
    // One look, one segment and one question: does the segment show this colour in this kind of
    // material? The rows that expect false catch a part that lands on both sides or spills over a
    // joint.
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, nlohmann::ordered_json>> look;
        // A function and not a pointer, because the segment does not exist until the row's own rig
        // has been built.
        std::function<engine::Node3D*(const Chibi::Rig&)> segment;
        Color colour;
        bool flat;
        bool expected;
    };
    // A shoulder or hip pivot carries the part above the elbow or knee, and the elbow or knee
    // pivot the part below it.
    auto upper_l = [](const Chibi::Rig& r) { return limb_of(r.shoulders[0]); };
    auto upper_r = [](const Chibi::Rig& r) { return limb_of(r.shoulders[1]); };
    auto fore_l = [](const Chibi::Rig& r) { return limb_of(r.elbows[0]); };
    auto fore_r = [](const Chibi::Rig& r) { return limb_of(r.elbows[1]); };
    auto thigh_l = [](const Chibi::Rig& r) { return limb_of(r.hips[0]); };
    auto shin_l = [](const Chibi::Rig& r) { return limb_of(r.knees[0]); };
    const Color top = Look::cloth(0, TEAM);
    const Color red_sock = Look::cloth(8, TEAM);
    // The socks' stripe depends on the sock colour: white socks, index 4, take the shirt colour,
    // while red ones, index 8, get a white stripe. The arm sleeve is expected on both sides of the
    // elbow, but the knee pad only above the knee.
    std::vector<Case> cases = {
        {"watch strap left", {{"wrist", "relogio"}}, fore_l, Chibi::DARK, false, true},
        {"watch face flat", {{"wrist", "relogio"}}, fore_l, Chibi::WHITE, true, true},
        {"no watch right", {{"wrist", "relogio"}}, fore_r, Chibi::DARK, false, false},
        {"bracelets right", {{"wrist", "pulseiras"}}, fore_r, Color::from_rgb24(0xe05aa0), false, true},
        {"no bracelets left", {{"wrist", "pulseiras"}}, fore_l, Color::from_rgb24(0xe05aa0), false, false},
        {"one arm sleeve left", {{"armSleeve", "um"}}, upper_l, acc, false, true},
        {"one arm sleeve not right", {{"armSleeve", "um"}}, upper_r, acc, false, false},
        {"sleeve filling elbow", {{"armSleeve", "um"}}, fore_l, acc, false, true},
        {"wristbands both", {{"wrist", "munhequeira"}}, fore_r, acc, false, true},
        {"white socks top stripe",
         {{"socks", "alta"}, {"sockColor", 4}, {"topColor", 0}},
         thigh_l,
         top,
         false,
         true},
        {"red socks white stripe",
         {{"socks", "meiao"}, {"sockColor", 8}},
         thigh_l,
         Chibi::WHITE,
         false,
         true},
        {"meiao knee sphere", {{"socks", "meiao"}, {"sockColor", 8}}, shin_l, red_sock, false, true},
        {"knee pad above knee", {{"knee", "com"}, {"kneeColor", 8}}, thigh_l, red_sock, false, true},
        {"knee pad not below", {{"knee", "com"}, {"kneeColor", 8}}, shin_l, red_sock, false, false},
        {"tongue patch flat", {{"shoes", "tenis"}}, shin_l, Chibi::WHITE, true, true},
        {"studs on shin", {{"shoes", "chuteira"}}, shin_l, Chibi::DARK, false, true},
    };
    for (const Case& c : cases) {
        // Each row starts again from the defaults, so no item carries over from the row before.
        nlohmann::ordered_json look = Look::defaults();
        for (const auto& [k, v] : c.look) look[k] = v;
        // Declared before the rig so that the tree outlives the pointers used in the check.
        engine::Node3D visual;
        Chibi::Rig rig = Chibi::build(&visual, look, TEAM);
        EXPECT_EQ(has_toon(c.segment(rig), c.colour, c.flat), c.expected) << c.name;
    }
}

TEST_F(ChibiTest, ShirtPrintAndBackNumber) {
    struct Case {
        const char* top;
        const char* pattern;
        int number;
        // One label per printed letter, spaces not counted, plus a single label for the number
        // however many digits it has. Number 0 prints nothing, so "jesus" with number 7 gives 14 +
        // 1 = 15.
        int labels;
    };
    // "DEUS PERDOE ESSAS PESSOAS RUINS" has 27 letters, "I BELONG TO JESUS" 14.
    for (Case c :
         {Case{"camiseta", "perdoe", 0, 27}, Case{"camiseta", "jesus", 0, 14},
          Case{"camiseta", "liso", 10, 1}, Case{"camiseta", "liso", 0, 0}, Case{"sem", "liso", 10, 0},
          // The look's own rule puts a phrase on a shirt.
          Case{"sem", "perdoe", 0, 27}, Case{"regata", "jesus", 7, 15}}) {
        nlohmann::ordered_json look = Look::defaults();
        look["top"] = c.top;
        look["pattern"] = c.pattern;
        look["number"] = c.number;
        // Index 4 is white, the colour that sanitize gives both shirt colours under a phrase, so
        // the plain rows and the phrase rows share their colours.
        look["topColor"] = 4;
        look["topColor2"] = 4;
        engine::Node3D visual;
        Chibi::Rig rig = Chibi::build(&visual, look, TEAM);
        EXPECT_EQ(count_labels(rig.root), c.labels) << c.top << " " << c.pattern << " " << c.number;
    }
}

TEST_F(ChibiTest, BareChestDetailsFollowBodyAndOutfit) {
    // Counts the parts directly under the rig root whose override material has a texture. Textured
    // parts on the head or limbs are not included. Each call rebuilds the fixture's character.
    auto abs_or_band = [&](std::initializer_list<std::pair<const char*, nlohmann::ordered_json>> changes) {
        Chibi::Rig rig = build(changes);
        int textured = 0;
        for (const auto& child : rig.root->children()) {
            auto* part = dynamic_cast<engine::MeshInstance3D*>(child.get());
            if (part && part->material_override() && part->material_override()->albedo_texture()) ++textured;
        }
        return textured;
    };
    EXPECT_EQ(abs_or_band({{"top", "sem"}}), 1);
    EXPECT_EQ(abs_or_band({{"top", "sem"}, {"body", "fem"}, {"hairStyle", "liso"}}), 0);
    EXPECT_EQ(abs_or_band({{"top", "sem"}, {"outfit", "dino"}}), 0);
}

TEST_F(ChibiTest, ChainBeadsUnderTwoCentimetresAreFlat) {
    // Two radii below the 0.02 limit and one above it. Flat beads also cast no shadow, so both
    // properties have to switch at the same limit.
    for (float r : {0.011f, 0.014f, 0.042f}) {
        engine::Node3D rig;
        Chibi::_chain(&rig, 16, r, {Chibi::GOLD}, 0.1f, 1.0f);
        // One node per bead. The assertion stops the test before the first child is read from a
        // list that might be empty.
        ASSERT_EQ(rig.child_count(), 16);
        auto* bead = static_cast<engine::MeshInstance3D*>(rig.children()[0].get());
        bool flat = r < 0.02f;
        EXPECT_EQ(bead->material_override(), ChibiMaterials::toon_material(Chibi::GOLD, !flat, flat));
        EXPECT_EQ(bead->cast_shadow(), !flat);
        // Bead 0 hangs lowest, at the front centre.
        EXPECT_FLOAT_EQ(bead->position().y, 0.7f);
        EXPECT_GT(bead->position().z, 0.17f);
    }
}

// Both characters wear long trousers, so the difference in knee radius comes from the outfit.
TEST_F(ChibiTest, RapperTrousersGetTheLargerKnee) {
    engine::Node3D a;
    engine::Node3D b;
    nlohmann::ordered_json look = Look::defaults();
    look["bottom"] = "calca";
    Chibi::Rig plain = Chibi::build(&a, look, TEAM);
    look["outfit"] = "rapper";
    look["bottom"] = "calca";
    look = Look::sanitize(look);
    look["bottom"] = "calca";
    Chibi::Rig rapper = Chibi::build(&b, look, TEAM);
    // Measures the shin segment at the height of the knee pivot, its y of 0. With no vertex at
    // that height the result is 0, which fails both expectations.
    auto knee_radius = [](const Chibi::Rig& r) {
        float widest = 0.0f;
        for (const auto& child : limb_of(r.knees[0])->children()) {
            auto* part = dynamic_cast<engine::MeshInstance3D*>(child.get());
            if (!part) continue;
            for (const auto& s : part->mesh()->surfaces()) {
                for (const vec3& p : s.positions) {
                    // Keeps only vertices within 0.002 of the joint, or a wider part further down
                    // the shin could set the result. The length of (x, z) is the distance from the
                    // limb's axis.
                    if (std::abs(p.y) < 0.002f) widest = std::max(widest, glm::length(glm::vec2(p.x, p.z)));
                }
            }
        }
        return widest;
    };
    // The accepted ranges are 0.085 to 0.091 and 0.101 to 0.107. They do not meet, so one common
    // knee size cannot pass both lines.
    EXPECT_NEAR(knee_radius(plain), 0.088f, 0.003f);
    EXPECT_NEAR(knee_radius(rapper), 0.104f, 0.003f);
}

TEST_F(ChibiTest, SameLookGivesTheSameCharacter) {
    nlohmann::ordered_json look = Look::random(42);
    // Returns the vertex count of each surface in tree order, so a part that is added, dropped or
    // reordered between two builds changes the list. The tree is gone on return, but the counts
    // are copies.
    auto shape = [&] {
        engine::Node3D visual;
        Chibi::Rig rig = Chibi::build(&visual, look, TEAM);
        std::vector<size_t> sizes;
        std::function<void(const engine::Node*)> walk = [&](const engine::Node* n) {
            if (auto* m = dynamic_cast<const engine::MeshInstance3D*>(n)) {
                for (const auto& s : m->mesh()->surfaces()) sizes.push_back(s.positions.size());
            }
            for (const auto& c : n->children()) walk(c.get());
        };
        walk(&visual);
        return sizes;
    };
    EXPECT_EQ(shape(), shape());
}

// Seen small, a character is drawn from its coarse cuts: the same surfaces,
// materials and painted colours on fewer triangles, down to under half of
// them for a head of curls.
TEST_F(ChibiTest, EveryRoundPartHasACoarseCutOfTheSameLook) {
    struct Case {
        const char* hair;
        const char* outfit;
        double most_kept;  // of the character's triangles in its coarse cut
    };
    const Case cases[] = {
        {"cacheado", "nenhuma", 0.5}, {"afro", "nenhuma", 0.5}, {"curto", "astronauta", 0.7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.hair) + " " + c.outfit);
        build({{"hairStyle", c.hair}, {"outfit", c.outfit}});
        // Summed over the whole character, so a part that keeps its triangles can be made up for
        // by others that lose many.
        int64_t fine_triangles = 0, coarse_triangles = 0;
        std::function<void(const engine::Node*)> walk = [&](const engine::Node* n) {
            for (const auto& child : n->children()) walk(child.get());
            auto* part = dynamic_cast<const engine::MeshInstance3D*>(n);
            if (!part || !part->mesh()) return;
            const engine::Mesh& fine = *part->mesh();
            for (const auto& s : fine.surfaces()) fine_triangles += s.triangle_count();
            // A part without a coarse cut is drawn from its fine mesh at any size. It therefore
            // counts in full on both sides of the ratio.
            const engine::Mesh& coarse = part->coarse_mesh() ? *part->coarse_mesh() : fine;
            // A failed assertion leaves only this call of the walk, before a surface index could
            // run past the coarse mesh. The other nodes are still visited.
            ASSERT_EQ(coarse.surface_count(), fine.surface_count());
            for (int i = 0; i < fine.surface_count(); ++i) {
                const auto& f = *fine.surface(i);
                const auto& k = *coarse.surface(i);
                coarse_triangles += k.triangle_count();
                EXPECT_EQ(k.material, f.material);
                EXPECT_LE(k.triangle_count(), f.triangle_count());
                // The coarse cut has fewer vertices, so the lists cannot match one by one.
                // Comparing the distinct colours shows that no painted colour was lost or blended
                // into a new one.
                EXPECT_EQ(distinct_colours(k.colors), distinct_colours(f.colors));
            }
            if (part->coarse_mesh()) {
                EXPECT_GT(part->coarse_below_pixels(), 0.0f);
                // The switch must not visibly change the part's size, so the two bounding boxes
                // may differ by less than 0.02.
                EXPECT_LT(glm::length(coarse.aabb().size - fine.aabb().size), 0.02f);
            }
        };
        walk(_visual.get());
        EXPECT_LT(double(coarse_triangles), c.most_kept * double(fine_triangles))
            << coarse_triangles << " of " << fine_triangles;
    }
}

TEST_F(ChibiTest, SpikeSitsAlongItsDirection) {
    engine::Node3D head;
    // The direction has length 2 on purpose: the spike must land at 0.38 along z, so only the
    // direction counts and not its length.
    auto* spike = Chibi::_spike(Chibi::GOLD, &head, vec3(0.0f), vec3(0, 0, 2), 0.3f, 0.1f, 0.2f);
    EXPECT_NEAR(glm::distance(spike->position(), vec3(0, 0, 0.38f)), 0.0f, 1e-6f);
    glm::vec3 up = spike->basis() * vec3(0, 1, 0);
    EXPECT_NEAR(glm::distance(up, vec3(0, 0, 1)), 0.0f, 1e-5f);
    // Straight down is the special case of turning +Y onto a direction. The two are opposite,
    // their cross product is zero, and it gives no axis to turn about.
    Chibi::_spike(Chibi::GOLD, &head, vec3(0.0f), vec3(0, -1, 0), 0.3f, 0.1f, 0.2f);
    auto* down = static_cast<engine::Node3D*>(head.children()[1].get());
    EXPECT_NEAR(glm::distance(down->basis() * vec3(0, 1, 0), vec3(0, -1, 0)), 0.0f, 1e-5f);
}

}  // namespace
}  // namespace tarku
