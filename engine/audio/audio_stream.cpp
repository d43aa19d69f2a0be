/*
 * Builds the immutable sample data that players and the mixer share.
 */
#include "engine/audio/audio_stream.hpp"

#include <utility>

namespace engine {

// The rate is at least 1 because durations divide by it. The loop test reads the member, as the
// parameter has been moved from.
AudioStream::AudioStream(std::vector<int16_t> samples, int rate, bool loop)
    : _samples(std::move(samples)), _rate(rate > 0 ? rate : 1), _loop(loop && !_samples.empty()) {}

}  // namespace engine
