#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// Signed 16-bit mono samples at their own rate, optionally looping over
// their whole length. Immutable once built, so the mixer thread reads it
// without locking while the game shares it between players.
class AudioStream {
public:
    AudioStream(std::vector<int16_t> samples, int rate, bool loop = false);

    const std::vector<int16_t>& samples() const { return _samples; }
    size_t sample_count() const { return _samples.size(); }
    int rate() const { return _rate; }
    bool loop() const { return _loop; }
    double length_seconds() const { return double(_samples.size()) / double(_rate); }

private:
    std::vector<int16_t> _samples;
    int _rate;
    bool _loop;
};

}  // namespace engine
