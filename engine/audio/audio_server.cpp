/*
 * Mixes the playing voices into interleaved stereo, either from the SDL device thread or from a
 * caller pulling an offline output. A voice enters the list through _start and leaves through
 * _stop, close() or the end of its stream. One mutex guards the list, the voices in it, the output
 * state, the master bus and the listener, so game calls and the device thread can overlap. Opening
 * either output first closes the other kind.
 */
#include "engine/audio/audio_server.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <SDL2/SDL.h>

#include "engine/core/log.hpp"

namespace engine {

namespace {

constexpr int DEVICE_BUFFER_FRAMES = 512;  // about 12 ms at 44.1 kHz
// Brings 16-bit samples to the float range: -32768 becomes -1.0 and 16384 becomes 0.5.
constexpr float SAMPLE_SCALE = 1.0f / 32768.0f;

}  // namespace

AudioServer& AudioServer::get() {
    // Never destroyed: the device thread may still call in during static teardown.
    static AudioServer* instance = new AudioServer();
    return *instance;
}

float AudioServer::db_to_linear(float db) {
    // Written as a negated comparison so that NaN also gives silence. Above the threshold, -20 dB
    // gives 0.1 and 0 dB gives 1.
    if (!(db > SILENT_DB)) return 0.0f;
    return std::pow(10.0f, db / 20.0f);
}

// --- output -----------------------------------------------------------------------

std::string AudioServer::open_device() {
    // An open device is kept as it is, with its voices still playing; an offline output is closed
    // first.
    if (is_device_open()) return "";
    close();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return std::string("Não foi possível iniciar o áudio: ") + SDL_GetError();
    SDL_AudioSpec want{};
    want.freq = DEFAULT_MIX_RATE;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = DEVICE_BUFFER_FRAMES;
    want.callback = &AudioServer::_sdl_callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Format and channel count are ours to fix (SDL converts); the rate and
    // buffer size may follow the hardware.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(
        nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device == 0) {
        std::string message = std::string("Não foi possível abrir o áudio: ") + SDL_GetError();
        // Balances the SDL_InitSubSystem above, since close() only quits the subsystem when a
        // device was opened.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return message;
    }
    {
        std::lock_guard lock(_mutex);
        _device = device;
        // Voices are resampled to the rate the device really got, not the one asked for; otherwise
        // they would play at the wrong speed and pitch.
        _mix_rate = have.freq > 0 ? have.freq : DEFAULT_MIX_RATE;
    }
    // SDL opens devices paused. Starting only now means the first callback already finds the final
    // mix rate.
    SDL_PauseAudioDevice(device, 0);
    return "";
}

void AudioServer::open_offline(int mix_rate) {
    close();
    std::lock_guard lock(_mutex);
    _offline = true;
    _mix_rate = mix_rate > 0 ? mix_rate : DEFAULT_MIX_RATE;
}

void AudioServer::close() {
    uint32_t device = 0;
    {
        // The id is copied out so that the lock is free again before the device is closed; holding
        // it there would deadlock with a callback waiting for it.
        std::lock_guard lock(_mutex);
        device = _device;
    }
    // Closing joins the device thread, which takes the lock in its callback.
    if (device != 0) {
        SDL_CloseAudioDevice(device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    std::lock_guard lock(_mutex);
    _device = 0;
    _offline = false;
    // Players share these voices, so clearing the flag is what makes their is_playing() turn
    // false.
    for (auto& v : _playing) v->playing = false;
    _playing.clear();
}

bool AudioServer::is_output_open() const {
    std::lock_guard lock(_mutex);
    return _device != 0 || _offline;
}

bool AudioServer::is_device_open() const {
    std::lock_guard lock(_mutex);
    return _device != 0;
}

int AudioServer::mix_rate() const {
    std::lock_guard lock(_mutex);
    return _mix_rate;
}

// --- master bus and listener ----------------------------------------------------------

void AudioServer::set_master_volume_db(float db) {
    if (std::isnan(db)) return;
    std::lock_guard lock(_mutex);
    _master_db = db;
}

float AudioServer::master_volume_db() const {
    std::lock_guard lock(_mutex);
    return _master_db;
}

void AudioServer::set_master_mute(bool mute) {
    std::lock_guard lock(_mutex);
    _master_mute = mute;
}

bool AudioServer::master_mute() const {
    std::lock_guard lock(_mutex);
    return _master_mute;
}

void AudioServer::set_listener(glm::vec3 position, glm::mat3 basis) {
    std::lock_guard lock(_mutex);
    _listener_position = position;
    _listener_basis = basis;
}

// --- voices --------------------------------------------------------------------------------

void AudioServer::_start(const std::shared_ptr<Voice>& voice) {
    std::lock_guard lock(_mutex);
    voice->playing = true;
    // Playing a voice that is already listed must not add it twice, or it would be mixed twice per
    // buffer and advance at double speed.
    if (std::find(_playing.begin(), _playing.end(), voice) == _playing.end()) _playing.push_back(voice);
}

void AudioServer::_stop(const std::shared_ptr<Voice>& voice) {
    std::lock_guard lock(_mutex);
    voice->playing = false;
    std::erase(_playing, voice);
}

int AudioServer::playing_voice_count() const {
    std::lock_guard lock(_mutex);
    return int(_playing.size());
}

// --- mixing ------------------------------------------------------------------------------------

void AudioServer::_sdl_callback(void* self, unsigned char* bytes, int length) {
    auto* server = static_cast<AudioServer*>(self);
    // SDL counts bytes while mix() counts stereo frames of two floats: 4096 bytes are 512 frames.
    server->mix(reinterpret_cast<float*>(bytes), length / int(2 * sizeof(float)));
}

void AudioServer::mix(float* out, int frames) {
    if (frames <= 0) return;
    // Voices add to the buffer, so it has to start at zero; with nothing playing this is also what
    // yields silence.
    std::memset(out, 0, sizeof(float) * 2 * size_t(frames));
    std::lock_guard lock(_mutex);
    for (auto& voice : _playing) _mix_voice(*voice, out, frames);
    // _mix_voice only lowers the flag of a finished voice. Erasing happens here, after the loop,
    // because doing it inside would invalidate the iteration.
    std::erase_if(_playing, [](const std::shared_ptr<Voice>& v) { return !v->playing; });

    float master = _master_mute ? 0.0f : db_to_linear(_master_db);
    // Clamping comes after the sum and the master gain, so loud voices can still be brought back
    // into range by a lower master volume.
    for (int i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i] * master, -1.0f, 1.0f);
}

// Full level within unit_size, unit_size / distance beyond it; pan from the
// listener's right axis. The near ear stays at full level, the far one fades
// with the pan, so a sound straight ahead sounds like a flat one.
void AudioServer::_voice_gains(const Voice& voice, float& left, float& right) const {
    left = right = voice.gain;
    if (!voice.positional) return;
    glm::vec3 offset = voice.position - _listener_position;
    float distance = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
    // With unit_size 10, a sound at distance 40 plays at a quarter of its level. Since unit_size
    // is above zero, the division never sees a zero distance.
    float attenuation = distance > voice.unit_size ? voice.unit_size / distance : 1.0f;
    float pan = 0.0f;
    glm::vec3 right_axis = _listener_basis[0];
    float right_length =
        std::sqrt(right_axis.x * right_axis.x + right_axis.y * right_axis.y + right_axis.z * right_axis.z);
    // A sound on top of the listener, or a basis without a usable right axis, has no direction and
    // stays centred.
    if (distance > 1e-5f && right_length > 1e-6f) {
        float along =
            (offset.x * right_axis.x + offset.y * right_axis.y + offset.z * right_axis.z) / right_length;
        // The cosine of the angle to the right axis: 1 is fully right, -1 fully left. At 0.5 the
        // left ear gets half the level and the right ear all of it.
        pan = std::clamp(along / distance, -1.0f, 1.0f);
    }
    left = voice.gain * attenuation * std::min(1.0f, 1.0f - pan);
    right = voice.gain * attenuation * std::min(1.0f, 1.0f + pan);
}

// Adds one voice to the buffer and stores where it stopped, so the next buffer continues from the
// same fractional sample. Called with the lock held. The cursor must be below the sample count on
// entry; play(), set_stream() and the wrap at the end of the loop keep it so.
void AudioServer::_mix_voice(Voice& voice, float* out, int frames) {
    if (!voice.playing || !voice.stream) {
        voice.playing = false;
        return;
    }
    const std::vector<int16_t>& samples = voice.stream->samples();
    const size_t count = samples.size();
    const bool loop = voice.stream->loop();
    if (count == 0) {
        voice.playing = false;
        return;
    }
    float left = 0.0f, right = 0.0f;
    _voice_gains(voice, left, right);
    left *= SAMPLE_SCALE;
    right *= SAMPLE_SCALE;
    // Stream samples per output frame: a 22050 Hz stream at pitch 2 on a 44100 Hz output advances
    // exactly 1.0.
    const double step = double(voice.stream->rate()) * voice.pitch / double(_mix_rate);
    const double length = double(count);
    double cursor = voice.cursor;
    for (int f = 0; f < frames; ++f) {
        size_t i = size_t(cursor);
        float frac = float(cursor - double(i));
        float a = samples[i];
        // Past the last sample a loop blends into its first one, which avoids a click at the seam,
        // while a one-shot blends towards silence.
        float b = i + 1 < count ? samples[i + 1] : (loop ? samples[0] : 0.0f);
        // At cursor 2.25, with samples 100 and 200 on either side, this gives 125.
        float v = a + (b - a) * frac;
        out[2 * f] += v * left;
        out[2 * f + 1] += v * right;
        cursor += step;
        if (cursor >= length) {
            if (!loop) {
                voice.playing = false;
                // A finished voice goes back to the start, so its playback position reads 0 rather
                // than the stream's length.
                cursor = 0.0;
                break;
            }
            // One step can be longer than a short loop, so a single subtraction might not be
            // enough: cursor 250 in a stream of 100 wraps to 50.
            cursor = std::fmod(cursor, length);
        }
    }
    voice.cursor = cursor;
}

}  // namespace engine
