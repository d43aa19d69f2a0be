// Costume effects and celebration props: which outfits register effects,
// update_fx as a function of time, and the props as built.

#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include <cmath>

#include "src/player/chibi.hpp"
#include "src/player/chibi_merge.hpp"
#include "src/player/chibi_outfits.hpp"
#include "src/player/look.hpp"

namespace tarku {
namespace {

using glm::vec3;

// Builds a character per outfit and checks its effect handles, its animation and its props. Most
// tests go through build_outfit, which changes only the outfit of the default look and returns a
// rig whose handles point into the tree under the given node, so that node has to outlive the rig.
// Chibi::update_fx is then called with chosen times, and the nodes' transforms and materials are
// read back. Two tests call the ChibiOutfits builders directly, because parts can be counted
// singly there, while a full build merges them.
Chibi::Rig build_outfit(engine::Node3D& visual, const char* outfit) {
    auto look = Look::with(Look::defaults(), "outfit", outfit);
    return Chibi::build(&visual, look, engine::Color(0.2f, 0.4f, 0.9f));
}

TEST(ChibiOutfits, OnlyFourOutfitsRegisterEffects) {
    for (const Look::Option& o : Look::options("outfit")) {
        engine::Node3D visual;
        // The temporary string lives until the end of this full expression, so the pointer stays
        // valid for the whole call.
        Chibi::Rig rig = build_outfit(visual, std::string(o.id).c_str());
        const Chibi::Fx& fx = rig.fx;
        std::string id(o.id);
        // Each check works both ways: the named outfit must have exactly this many parts and every
        // other option must have none, so a new outfit with effects has to be added here.
        EXPECT_EQ(fx.sway.size(), id == "ninja" ? 2u : 0u) << id;
        EXPECT_EQ(fx.aura != nullptr, id == "lutador") << id;
        EXPECT_EQ(fx.flames.size(), id == "lutador" ? 8u : 0u) << id;
        EXPECT_EQ(fx.smoke.size(), id == "saci" ? 3u : 0u) << id;
        EXPECT_EQ(fx.rgb.size(), id == "streamer" ? 2u : 0u) << id;
        // Animated parts stay out of the merge.
        for (auto* m : fx.flames) EXPECT_TRUE(ChibiMerge::is_kept(m));
        for (auto* m : fx.rgb) EXPECT_TRUE(ChibiMerge::is_kept(m));
    }
}

TEST(ChibiOutfits, UpdateFxIsAFunctionOfTime) {
    engine::Node3D a, b, c, d;
    Chibi::Rig ninja = build_outfit(a, "ninja");
    Chibi::Rig lutador = build_outfit(b, "lutador");
    Chibi::Rig saci = build_outfit(c, "saci");
    Chibi::Rig streamer = build_outfit(d, "streamer");

    // Tails swing 0.6 +- 0.12, kick back 0.5 while walking and lift by the hop.
    float lo = 10, hi = -10;
    // Samples run from 0 to about 2.59 s. The 0.002 tolerance on an amplitude of 0.12 is met by a
    // sample within about 0.18 rad of each peak.
    for (int i = 0; i < 200; ++i) {
        Chibi::update_fx(ninja, i * 0.013, false, 0.0f);
        lo = std::min(lo, ninja.fx.sway[0].n->rotation().x);
        hi = std::max(hi, ninja.fx.sway[0].n->rotation().x);
    }
    EXPECT_NEAR(lo, 0.48f, 0.002f);
    EXPECT_NEAR(hi, 0.72f, 0.002f);
    Chibi::update_fx(ninja, 0.0, true, 0.1f);
    // At time 0 the swing stands at phase 1.3, so the terms are 0.6 + 0.1156 + 0.5 for walking +
    // 0.1 for the hop, about 1.316.
    EXPECT_NEAR(ninja.fx.sway[0].n->rotation().x, 0.6f + std::sin(1.3f) * 0.12f + 0.5f + 0.1f, 1e-5f);

    // Rings a third of a hue turn apart; at 0 the first is pure red in hue.
    Chibi::update_fx(streamer, 0.0, false, 0.0f);
    engine::Color ring0 = streamer.fx.rgb[0]->material_override()->albedo();
    EXPECT_NEAR(ring0.r, 1.0f, 1e-5f);
    // Green and blue at 0.1 beside a red of 1 mean saturation 0.9 at full value.
    EXPECT_NEAR(ring0.g, 0.1f, 1e-5f);
    EXPECT_NEAR(ring0.b, 0.1f, 1e-5f);
    for (double now : {0.7, 2.0, 3.9}) {
        Chibi::update_fx(streamer, now, false, 0.0f);
        auto h0 = streamer.fx.rgb[0]->material_override()->albedo().to_hsv().h;
        auto h1 = streamer.fx.rgb[1]->material_override()->albedo().to_hsv().h;
        // Adding 1 before fmod handles the hue wrapping round: 0.23 - 0.90 is -0.67, which becomes
        // 0.33. Without it fmod would keep the negative sign.
        EXPECT_NEAR(std::fmod(h1 - h0 + 1.0f, 1.0f), 0.33f, 0.01f) << now;
    }
    // The rings show different hues at the same moment, so a shared material would give both the
    // last colour written.
    EXPECT_NE(streamer.fx.rgb[0]->material_override(), streamer.fx.rgb[1]->material_override());

    // A puff's life: back at the pipe at u = 0, nearly gone at u close to 1.
    Chibi::update_fx(saci, 0.0, false, 0.0f);
    auto* puff = saci.fx.smoke[0].m;
    EXPECT_NEAR(puff->material_override()->albedo().a, 0.55f, 1e-5f);
    EXPECT_NEAR(puff->scale().x, 0.6f, 1e-5f);
    EXPECT_NEAR(puff->position().y, -0.15f, 1e-5f);
    // This puff's cycle lasts 1 / 0.45, about 2.22 s. Stopping at 0.999 of it stays just short of
    // the wrap, where size and alpha jump back to their starting values.
    Chibi::update_fx(saci, 0.999 / 0.45, false, 0.0f);
    EXPECT_LT(puff->material_override()->albedo().a, 0.001f);
    EXPECT_NEAR(puff->scale().x, 2.2f, 0.002f);
    EXPECT_NE(saci.fx.smoke[0].m->material_override(), saci.fx.smoke[1].m->material_override());

    // Flames: base kept between 0.19 and 0.215; aura pulses.
    for (double now : {0.0, 0.1, 0.37, 1.9}) {
        Chibi::update_fx(lutador, now, false, 0.0f);
        for (auto* f : lutador.fx.flames) {
            float sy = f->scale().y;
            EXPECT_GE(sy, 0.7f - 1e-5f);
            EXPECT_LE(sy, 1.2f + 1e-5f);
            // The centre rises with the stretch, from 0.39 at scale 0.7 to 0.49 at 1.2. The base
            // heights quoted above correspond to a half-height of 0.25: 0.39 - 0.175 = 0.215 and
            // 0.49 - 0.3 = 0.19.
            EXPECT_NEAR(f->position().y, 0.25f + sy * 0.2f, 1e-6f);
        }
        float p = 1.0f + float(std::sin(now * 6.0)) * 0.04f;
        EXPECT_NEAR(lutador.fx.aura->scale().y, 1.55f * p, 1e-5f);
        EXPECT_NEAR(lutador.fx.aura->material_override()->albedo().a,
                    0.13f + 0.07f * float(std::abs(std::sin(now * 9.0))), 1e-5f);
    }
    // Unlike rings and puffs, the flames differ only in transform here, so the first and last must
    // share one material.
    EXPECT_EQ(lutador.fx.flames[0]->material_override(), lutador.fx.flames[7]->material_override());
}

TEST(ChibiOutfits, UpdateFxWithoutEffectsChangesNothing) {
    engine::Node3D visual;
    Chibi::Rig rig = build_outfit(visual, "nenhuma");
    vec3 before = rig.root->position();
    // Walking and a non-zero hop are passed on purpose, so that movement leaking into the root
    // would show.
    Chibi::update_fx(rig, 3.0, true, 0.2f);
    EXPECT_EQ(rig.root->position(), before);
    EXPECT_TRUE(rig.fx.empty());
}

TEST(ChibiProps, TrophyHasEightPartsMergedInItsHiddenHolder) {
    engine::Node3D rig, body, elbow;
    // Calling the builder directly gives the props before merging, which is why the trophy has
    // eight children here and one after a full build.
    Chibi::Props bare = ChibiOutfits::_props(&rig, &body, &elbow);
    EXPECT_EQ(bare.trophy->child_count(), 8);
    EXPECT_EQ(bare.bat->child_count(), 1);
    EXPECT_EQ(bare.heart_big->child_count(), 1);
    EXPECT_EQ(bare.heart->child_count(), 5);
    EXPECT_EQ(bare.ball->parent(), &body);

    engine::Node3D visual;
    Chibi::Rig built = build_outfit(visual, "nenhuma");
    EXPECT_FALSE(built.props.trophy->visible());
    // ASSERT rather than EXPECT, because the next statement indexes the first child.
    ASSERT_EQ(built.props.trophy->child_count(), 1);
    auto* merged = static_cast<engine::MeshInstance3D*>(built.props.trophy->children()[0].get());
    // Dark base, gold, darker rim and white star: plain colours of one kind,
    // painted on one surface.
    ASSERT_EQ(merged->mesh()->surface_count(), 1);
    std::set<std::tuple<float, float, float>> colours;
    // The set reduces the vertices to distinct colours, compared exactly and without alpha, so a
    // colour off by a rounding step would count as a fifth.
    for (const glm::vec4& c : merged->mesh()->surface(0)->colors) colours.emplace(c.x, c.y, c.z);
    EXPECT_EQ(colours.size(), 4u);
    EXPECT_FLOAT_EQ(built.props.trophy->rotation().z, Chibi::PI);
    for (auto* small : built.props.heart_small) {
        EXPECT_TRUE(ChibiMerge::is_kept(small));
        EXPECT_EQ(small->parent(), built.props.heart);
    }
    // Separate materials let one small heart change its look without the other.
    EXPECT_NE(built.props.heart_small[0]->material_override(),
              built.props.heart_small[1]->material_override());
}

TEST(ChibiOutfits, TiozaoDressedKeepsBellyButNoCroppedShirt) {
    auto count_parts = [](const char* top) {
        engine::Node3D rig, head, arm_l, arm_r, leg_l, leg_r, body;
        // Limbs only points at these local nodes, so the lambda returns plain counts and nothing
        // refers to them afterwards.
        ChibiOutfits::Limbs limbs{&arm_l, &arm_r, &leg_l, &leg_r, &body};
        auto colours = Chibi::_colors(Look::defaults(), engine::Color(0, 0, 1));
        ChibiOutfits::_outfit("tiozao", &rig, &head, limbs, colours, top);
        return std::make_pair(rig.child_count(), arm_l.child_count());
    };
    // Belly, navel, three canvas strips and two frame tubes; plus the shirt.
    EXPECT_EQ(count_parts("camiseta"), std::make_pair(7, 0));
    // With "sem" as the top, the outfit brings its own shirt: one more part on the body rig (7 +
    // 1) and one on the left arm.
    EXPECT_EQ(count_parts("sem"), std::make_pair(8, 1));
}

}  // namespace
}  // namespace tarku
