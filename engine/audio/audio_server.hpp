#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

#include "engine/audio/audio_stream.hpp"

namespace engine {

class AudioPlayer;

// The process-wide mixer. Nothing is opened until asked: the app opens the
// SDL device when a display exists; tests and benchmarks open an offline
// output and pull samples with mix(). With no output, players are inert.
//
// Output is interleaved stereo float. Each voice is resampled from its
// stream's rate (linear interpolation, times its pitch), scaled by its gain
// and, when positional, by distance and pan from the listener; the sum goes
// through the master bus (dB, mute) and is clamped to full scale.
class AudioServer {
public:
    static constexpr int DEFAULT_MIX_RATE = 44100;
    static constexpr float SILENT_DB = -80.0f;  // at or below: no sound at all

    static AudioServer& get();

    // Empty on success, else a message to show.
    std::string open_device();
    void open_offline(int mix_rate = DEFAULT_MIX_RATE);
    // Stops every voice and closes whatever output is open.
    void close();
    bool is_output_open() const;
    bool is_device_open() const;
    int mix_rate() const;

    void set_master_volume_db(float db);
    float master_volume_db() const;
    void set_master_mute(bool mute);
    bool master_mute() const;

    // The listener follows the current camera: its position and its basis
    // (columns: right, up, back), as the camera's global transform gives them.
    void set_listener(glm::vec3 position, glm::mat3 basis);

    // Adds `frames` stereo frames of output into nothing: overwrites `out`.
    void mix(float* out, int frames);
    int playing_voice_count() const;

    static float db_to_linear(float db);

private:
    friend class AudioPlayer;
    struct Voice {
        std::shared_ptr<const AudioStream> stream;
        double cursor = 0.0;  // in stream samples
        float gain = 1.0f;
        float pitch = 1.0f;
        bool positional = false;
        glm::vec3 position{0.0f};
        float unit_size = 10.0f;
        bool playing = false;
    };

    AudioServer() = default;
    static void _sdl_callback(void* self, unsigned char* bytes, int length);
    void _mix_voice(Voice& voice, float* out, int frames);
    void _voice_gains(const Voice& voice, float& left, float& right) const;
    void _start(const std::shared_ptr<Voice>& voice);
    void _stop(const std::shared_ptr<Voice>& voice);

    mutable std::mutex _mutex;
    std::vector<std::shared_ptr<Voice>> _playing;
    uint32_t _device = 0;
    bool _offline = false;
    int _mix_rate = DEFAULT_MIX_RATE;
    float _master_db = 0.0f;
    bool _master_mute = false;
    glm::vec3 _listener_position{0.0f};
    glm::mat3 _listener_basis{1.0f};
};

}  // namespace engine
