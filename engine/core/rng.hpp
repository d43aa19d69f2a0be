#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

// PCG32 (XSH RR). The one generator behind every seeded draw, so every build
// that plays together draws the same numbers from the same seed.
class Rng {
public:
    explicit Rng(uint64_t seed = 0x853c49e6748fea9bULL) { seed_with(seed); }

    // A generator seeded from the operating system's entropy.
    static Rng from_entropy();

    void seed_with(uint64_t seed);
    void randomize();  // reseed from entropy

    uint32_t next_u32();
    // Uniform real in [0, 1).
    double randf();
    // Uniform real in [from, to).
    double randf_range(double from, double to);
    // Uniform integer in [from, to], both ends included, with no modulo bias.
    int64_t randi_range(int64_t from, int64_t to);
    // Normal draw (Box-Muller).
    double randfn(double mean = 0.0, double deviation = 1.0);

    uint64_t state() const { return _state; }

private:
    uint64_t _state = 0;
    uint64_t _inc = 0;
};

// Fixed integer hash (splitmix64 folded to 32 bits); the same on every build.
uint32_t hash_int(int64_t value);
// Fixed string hash (FNV-1a, 32-bit) over the UTF-8 bytes.
uint32_t hash_string(std::string_view text);

}  // namespace engine
