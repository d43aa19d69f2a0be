/*
 * Fires bursts into a particle pool, steps it at 60 Hz and reads the outcome from its slots and
 * its multimesh. burst() fills slots in ring order, and step() then moves them, ages them and
 * refreshes the instances that are drawn, so the cases about visible instances step first.
 * Expected speeds and sizes are built from the same Feel constants the game uses, not from copied
 * numbers. The court setup is shared state, so the fixture sets it before each test and puts it
 * back afterwards.
 */
#include "src/game/presentation/particles.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "engine/resource/multi_mesh.hpp"
#include "src/game/match/court.hpp"
#include "src/game/match/feel.hpp"

namespace tarku {
namespace {

constexpr double DT = 1.0 / 60.0;

class ParticlesTest : public ::testing::Test {
protected:
    void SetUp() override { Court::setup(2); }
    void TearDown() override { Court::setup(1); }
    Particles pool;
};

TEST_F(ParticlesTest, BurstFillsSlotsWithDrawsInsideTheirRanges) {
    const engine::Color orange = engine::Color::from_rgb24(0xff8a2a);
    pool.burst(glm::vec3(1.0f, 2.0f, 3.0f), 40, orange, 3.5f, 3.0f);
    EXPECT_FALSE(pool.idle());
    EXPECT_EQ(pool.next_slot(), 40);
    const float k = Feel::k();
    for (int i = 0; i < 40; ++i) {
        const Particles::Slot& s = pool.slot(i);
        EXPECT_EQ(s.pos, glm::vec3(1.0f, 2.0f, 3.0f));
        const float horizontal = std::hypot(s.vel.x, s.vel.z);
        // The hypotenuse drops the random direction and leaves the speed: 0.3 to 1.0 of the 3.5
        // asked for, so 1.05 to 3.5 before scaling by k. Upward speed runs from 0.4 to 1.0 of 3.0
        // in the same way.
        EXPECT_GE(horizontal, 0.3f * 3.5f * k - 1e-4f);
        EXPECT_LE(horizontal, 1.0f * 3.5f * k + 1e-4f);
        EXPECT_GE(s.vel.y, 0.4f * 3.0f * Feel::K_V - 1e-4f);
        EXPECT_LE(s.vel.y, 3.0f * Feel::K_V + 1e-4f);
        EXPECT_GE(s.full_life, Feel::PARTICLE_LIFE.min);
        EXPECT_LE(s.full_life, Feel::PARTICLE_LIFE.max);
        EXPECT_EQ(s.life, s.full_life);
        // Mixed toward white by at most a quarter: red stays at 1, blue rises from its own value.
        const float white_mix = (s.color.b - orange.b) / (1.0f - orange.b);
        // A mix of w turns blue into b + (1 - b) * w, and the line above solves that for w. The
        // burst colour needs a blue below 1, or the divisor would be zero.
        EXPECT_GE(white_mix, -1e-4f);
        EXPECT_LE(white_mix, Particles::WHITE_MIX_MAX + 1e-4f);
    }
}

TEST_F(ParticlesTest, StepAppliesGravityAndDrawsOnlyTheLiving) {
    pool.burst(glm::vec3(0.0f, 3.0f, 0.0f), 5, engine::Color(1, 1, 1), 1.0f, 1.0f);
    // This has to be a copy: step() changes the slot in place, and a reference would compare the
    // new state with itself.
    const Particles::Slot before = pool.slot(0);
    pool.step(DT);
    const Particles::Slot& after = pool.slot(0);
    const float g = Feel::PARTICLE_GRAVITY * Feel::K_V;
    EXPECT_NEAR(after.vel.y, before.vel.y - g * float(DT), 1e-5f);
    // Velocity is updated before position, so the height moves by the new speed. Sideways speed
    // does not change in the air, which is why x can use the old one.
    EXPECT_NEAR(after.pos.y, 3.0f + after.vel.y * float(DT), 1e-5f);
    EXPECT_NEAR(after.pos.x, before.vel.x * float(DT), 1e-5f);
    EXPECT_EQ(pool.alive(), 5);
    EXPECT_EQ(pool.multimesh()->visible_count(), 5);
}

TEST_F(ParticlesTest, FloorBounceKeepsThirtyPercentUpAndSixtyPercentAcross) {
    pool.burst(glm::vec3(0.0f, 0.2f, 0.0f), 1, engine::Color(1, 1, 1), 1.0f, 1.0f);
    const float floor_y = Feel::PARTICLE_SIZE * 0.5f;
    int bounces = 0;
    glm::vec3 last_vel = pool.slot(0).vel;
    for (int i = 0; i < 60 && pool.slot(0).life > 0.0f; ++i) {
        const glm::vec3 v0 = pool.slot(0).vel;
        pool.step(DT);
        const Particles::Slot& s = pool.slot(0);
        if (s.life <= 0.0f) break;
        EXPECT_GE(s.pos.y, floor_y - 1e-6f);
        // A bounce is a step that ends moving up although gravity alone would have left the
        // particle falling. With a fall of -1.0 and a bounce of 0.3, it leaves at +0.3.
        if (s.vel.y > 0.0f && v0.y - Feel::PARTICLE_GRAVITY * Feel::K_V * float(DT) < 0.0f) {
            const float falling = v0.y - Feel::PARTICLE_GRAVITY * Feel::K_V * float(DT);
            EXPECT_NEAR(s.vel.y, -falling * Feel::PARTICLE_BOUNCE, 1e-4f);
            EXPECT_NEAR(s.vel.x, v0.x * Particles::FLOOR_FRICTION, 1e-5f);
            EXPECT_NEAR(s.vel.z, v0.z * Particles::FLOOR_FRICTION, 1e-5f);
            EXPECT_EQ(s.pos.y, floor_y);
            ++bounces;
        }
        last_vel = s.vel;
    }
    EXPECT_GE(bounces, 1);
}

TEST_F(ParticlesTest, ShrinksOverTheLastThirdOfItsLifeThenGoesIdle) {
    pool.burst(glm::vec3(0.0f, 5.0f, 0.0f), 1, engine::Color(1, 1, 1), 0.0f, 0.0f);
    const float full = pool.slot(0).full_life;
    const float k = Feel::k();
    pool.step(DT);
    EXPECT_NEAR(pool.multimesh()->instance_transform(0).basis[0][0], k, 1e-5f);
    // Step until 20% of the life is left: the scale is 0.2 / 0.35 of full.
    double lived = DT;
    while (pool.slot(0).life > 0.2f * full) {
        pool.step(DT);
        lived += DT;
    }
    // The loop stops at the first step at or below 20%, a little past it, so the expected scale
    // uses the life really left.
    const float left = pool.slot(0).life;
    EXPECT_NEAR(pool.multimesh()->instance_transform(0).basis[0][0], left / (0.35f * full) * k, 1e-4f);
    // The cap of 120 steps, two seconds, makes a pool that never goes idle fail the test instead
    // of hanging it.
    for (int i = 0; i < 120 && !pool.idle(); ++i) pool.step(DT);
    EXPECT_TRUE(pool.idle());
    EXPECT_EQ(pool.alive(), 0);
    EXPECT_EQ(pool.multimesh()->visible_count(), 0);
}

TEST_F(ParticlesTest, RingOverwritesTheOldestBeyondTheMaximum) {
    pool.burst(glm::vec3(1.0f, 1.0f, 0.0f), 300, engine::Color(1, 1, 1), 1.0f, 1.0f);
    pool.burst(glm::vec3(-7.0f, 1.0f, 0.0f), 30, engine::Color(1, 1, 1), 1.0f, 1.0f);
    // The 330 particles run past the end of the ring and wrap: the last ten land on slots 0 to 9,
    // while slot 10 still holds one from the first burst.
    EXPECT_EQ(pool.next_slot(), 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(pool.slot(i).pos.x, -7.0f) << i;
    EXPECT_EQ(pool.slot(10).pos.x, 1.0f);
    pool.step(DT);
    EXPECT_EQ(pool.alive(), Particles::MAX);
    EXPECT_EQ(pool.multimesh()->visible_count(), Particles::MAX);
    EXPECT_EQ(pool.multimesh()->instance_count(), Particles::MAX);
}

TEST_F(ParticlesTest, DisabledPoolIgnoresBursts) {
    pool.set_enabled(false);
    pool.burst(glm::vec3(0.0f), 10, engine::Color(1, 1, 1), 1.0f, 1.0f);
    EXPECT_TRUE(pool.idle());
    // The ring position stays at 0, so an ignored burst does not use up slots either.
    EXPECT_EQ(pool.next_slot(), 0);
    pool.step(DT);
    EXPECT_EQ(pool.alive(), 0);
}

}  // namespace
}  // namespace tarku
