/*
 * Pins the output of the seeded generator and of the hashes, and checks the limits of the draws
 * and of floor division. A generator's draws depend on its seed and on how many came before, so
 * the calls in a pinned sequence must keep their order and number.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/math_util.hpp"
#include "engine/core/rng.hpp"

using engine::Rng;

// Seeded draws must agree between every build that plays together (CPU looks,
// the shop's weekly picks): these values are pinned so that any change to the
// generator or the hashes shows up here first.
TEST(RngTest, GoldenValues) {
    Rng g(12345);
    std::vector<uint32_t> u32;
    for (int i = 0; i < 4; ++i) u32.push_back(g.next_u32());
    EXPECT_EQ(u32, (std::vector<uint32_t>{3438556362u, 1751610517u, 3677906810u, 28897141u}));

    Rng h(7);
    EXPECT_DOUBLE_EQ(h.randf(), 0.94216109841463491);
    EXPECT_DOUBLE_EQ(h.randf(), 0.11404561239624156);
    EXPECT_DOUBLE_EQ(h.randf(), 0.33210218786193046);

    Rng k(99);
    std::vector<int64_t> ints;
    // Both ends can be drawn, so this range has seven values.
    for (int i = 0; i < 6; ++i) ints.push_back(k.randi_range(-3, 3));
    EXPECT_EQ(ints, (std::vector<int64_t>{-2, -2, 2, 0, 0, -2}));
}

TEST(RngTest, HashGoldenValues) {
    struct IntCase {
        int64_t in;
        uint32_t out;
    } ints[] = {{0, 2570937750u}, {1, 403206445u}, {-1, 4290534743u}, {77LL * 7919 + 13, 2096006446u},
                {123456789012LL, 1952692684u}};
    for (auto& c : ints) EXPECT_EQ(engine::hash_int(c.in), c.out) << c.in;
    struct StrCase {
        const char* in;
        uint32_t out;
    } strs[] = {{"", 2166136261u}, {"a", 3826002220u}, {"bola", 3818323541u}, {"serve_hit", 608826310u},
                {"ção", 4048326174u}};
    for (auto& c : strs) EXPECT_EQ(engine::hash_string(c.in), c.out) << c.in;
}

TEST(RngTest, DrawsStayInRangeAndCoverIt) {
    Rng r(1);
    std::map<int64_t, int> seen;
    // Five values over 20000 draws should come up about 4000 times each. The seed is fixed, so the
    // counts do not vary between runs and the margin of 300 cannot fail by chance.
    for (int i = 0; i < 20000; ++i) {
        int64_t v = r.randi_range(2, 6);
        ASSERT_GE(v, 2);
        ASSERT_LE(v, 6);
        ++seen[v];
        double f = r.randf();
        ASSERT_GE(f, 0.0);
        ASSERT_LT(f, 1.0);
        double x = r.randf_range(-1.5, 2.5);
        ASSERT_GE(x, -1.5);
        ASSERT_LT(x, 2.5);
    }
    ASSERT_EQ(seen.size(), 5u);
    for (auto& [v, n] : seen) EXPECT_NEAR(n, 4000, 300) << v;
    EXPECT_EQ(r.randi_range(4, 4), 4);
    int64_t rev = r.randi_range(9, 3);
    EXPECT_TRUE(rev >= 3 && rev <= 9) << "a reversed range draws between its ends";
    // This range holds 2^64 values, one more than a 64-bit count can express.
    int64_t wide = r.randi_range(INT64_MIN, INT64_MAX);  // no overflow on the widest range
    (void)wide;
}

TEST(RngTest, EntropySeededGeneratorsDiffer) {
    Rng a = Rng::from_entropy(), b = Rng::from_entropy();
    // XOR gives the same result whichever of the two draws is made first, which C++ leaves open.
    EXPECT_NE(a.next_u32() ^ a.next_u32(), b.next_u32() ^ b.next_u32());
}

// The quotient rounds down and the remainder takes the divisor's sign, unlike C++'s own operators:
// -7 / 2 gives -4 with remainder 1, as -4 * 2 + 1 = -7, where C++ gives -3 and -1.
TEST(MathUtil, FloorDivision) {
    struct Case {
        int64_t a, b, q, m;
    } cases[] = {{7, 2, 3, 1}, {-7, 2, -4, 1}, {7, -2, -4, -1}, {-7, -2, 3, -1}, {-6, 3, -2, 0}, {0, 5, 0, 0}};
    for (auto& c : cases) {
        EXPECT_EQ(engine::floor_div(c.a, c.b), c.q) << c.a << "/" << c.b;
        EXPECT_EQ(engine::floor_mod(c.a, c.b), c.m) << c.a << "%" << c.b;
    }
}
