/*
 * Turns a 64-bit seed into a repeatable stream of 32-bit values and shapes it into reals, bounded
 * integers and normal draws. Those draws all go through next_u32, which advances the state, so the
 * number and order of calls is part of the result: one extra draw shifts whatever follows. The two
 * hashes at the end keep no state.
 */
#include "engine/core/rng.hpp"

#include <cmath>
#include <random>

namespace engine {

namespace {
constexpr uint64_t kMultiplier = 6364136223846793005ULL;
constexpr double kTwoPi = 6.283185307179586476925286766559;
}  // namespace

Rng Rng::from_entropy() {
    Rng r;
    r.randomize();
    return r;
}

void Rng::seed_with(uint64_t seed) {
    _state = 0;
    // The low bit is forced on because the generator reaches its full period only with an odd
    // increment; seed 5 gives 11.
    _inc = (seed << 1u) | 1u;
    next_u32();
    _state += seed;
    next_u32();
}

void Rng::randomize() {
    std::random_device dev;
    uint64_t seed = (uint64_t(dev()) << 32) ^ dev();
    seed_with(seed);
}

uint32_t Rng::next_u32() {
    uint64_t old = _state;
    _state = old * kMultiplier + _inc;
    uint32_t xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
    uint32_t rot = uint32_t(old >> 59u);
    // The mask keeps the left shift below 32 when rot is 0; a shift by 32 would be undefined.
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31u));
}

double Rng::randf() {
    // 53 random bits from two draws: uniform on [0, 1) with full double precision.
    uint64_t hi = next_u32() >> 5;  // 27 bits
    uint64_t lo = next_u32() >> 6;  // 26 bits
    return double((hi << 26) | lo) * (1.0 / 9007199254740992.0);
}

double Rng::randf_range(double from, double to) { return from + (to - from) * randf(); }

int64_t Rng::randi_range(int64_t from, int64_t to) {
    if (to < from) std::swap(from, to);
    uint64_t span = uint64_t(to) - uint64_t(from);
    if (span == 0) return from;
    // A span of 0xffffffff belongs here too: adding 1 would wrap the 32-bit range below to 0.
    if (span >= 0xffffffffULL) {
        // Wide ranges: rejection on 64-bit draws.
        uint64_t range = span + 1;  // may wrap to 0 for the full range
        for (;;) {
            uint64_t v = (uint64_t(next_u32()) << 32) | next_u32();
            if (range == 0) return int64_t(v);
            uint64_t limit = UINT64_MAX - (UINT64_MAX % range);
            if (v < limit) return int64_t(uint64_t(from) + v % range);
        }
    }
    uint32_t range = uint32_t(span + 1);
    // For range 6 the threshold is 4: draws 0 to 3 are rejected and the 4294967292 left divide
    // evenly by 6.
    uint32_t threshold = uint32_t(-range) % range;  // 2^32 mod range
    for (;;) {
        uint32_t v = next_u32();
        if (v >= threshold) return from + int64_t(v % range);
    }
}

double Rng::randfn(double mean, double deviation) {
    double u1 = randf();
    double u2 = randf();
    // randf can return 0, whose logarithm is minus infinity.
    if (u1 < 1e-300) u1 = 1e-300;
    return mean + deviation * std::sqrt(-2.0 * std::log(u1)) * std::cos(kTwoPi * u2);
}

uint32_t hash_int(int64_t value) {
    // splitmix64's finaliser: zero and small seeds spread as well as any.
    uint64_t x = uint64_t(value) + 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return uint32_t(x ^ (x >> 32));
}

uint32_t hash_string(std::string_view text) {
    uint32_t h = 2166136261u;
    // Unsigned bytes keep values above 127 from being sign-extended into the upper bits.
    for (unsigned char c : text) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

}  // namespace engine
