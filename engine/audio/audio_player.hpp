#pragma once

#include <memory>

#include <glm/vec3.hpp>

#include "engine/audio/audio_server.hpp"
#include "engine/audio/audio_stream.hpp"

namespace engine {

// One voice of the mixer: a stream with a pitch and a gain in dB, heard flat
// or from a point in the world (full level within unit_size of the listener,
// falling as unit_size / distance beyond it, panned left or right). Playing
// again restarts it. Inert while the mixer has no output.
class AudioPlayer {
public:
    AudioPlayer();
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    void set_stream(std::shared_ptr<const AudioStream> stream);
    const std::shared_ptr<const AudioStream>& stream() const { return _stream; }
    void set_volume_db(float db);
    float volume_db() const { return _volume_db; }
    // Clamped to [1/64, 16]: a stopped or reversed clock is not a pitch.
    void set_pitch_scale(float pitch);
    float pitch_scale() const { return _pitch; }

    void set_positional(bool positional);
    bool positional() const { return _positional; }
    void set_position(glm::vec3 position);
    glm::vec3 position() const { return _position; }
    void set_unit_size(float unit_size);
    float unit_size() const { return _unit_size; }

    void play(double from_seconds = 0.0);
    void stop();
    bool is_playing() const;
    // Seconds into the stream.
    double playback_position() const;

private:
    void _push_settings();

    // Shared with the mixer's playing list; the mixer thread reads it under the mixer's lock.
    std::shared_ptr<AudioServer::Voice> _voice;
    std::shared_ptr<const AudioStream> _stream;
    float _volume_db = 0.0f;
    float _pitch = 1.0f;
    bool _positional = false;
    glm::vec3 _position{0.0f};
    float _unit_size = 10.0f;
};

}  // namespace engine
