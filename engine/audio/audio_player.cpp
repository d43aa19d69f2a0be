/*
 * Controls one mixer voice from the game side. Setters validate and keep their own copy of each
 * setting, then _push_settings copies them all into the shared voice under the mixer's lock, where
 * the device thread reads them. play() places the cursor and hands the voice to the server, whose
 * playing list holds it until it ends or is stopped.
 */
#include "engine/audio/audio_player.hpp"

#include <cmath>

#include "engine/core/math_util.hpp"

namespace engine {

AudioPlayer::AudioPlayer() : _voice(std::make_shared<AudioServer::Voice>()) {}

AudioPlayer::~AudioPlayer() {
    AudioServer::get()._stop(_voice);
}

void AudioPlayer::set_stream(std::shared_ptr<const AudioStream> stream) {
    AudioServer& server = AudioServer::get();
    // The cursor must also go back to zero: one left over from a longer stream could index past
    // the end of a shorter one.
    server._stop(_voice);  // a new stream starts over from play()
    _stream = std::move(stream);
    std::lock_guard lock(server._mutex);
    _voice->stream = _stream;
    _voice->cursor = 0.0;
}

void AudioPlayer::set_volume_db(float db) {
    if (!std::isfinite(db)) return;
    _volume_db = db;
    _push_settings();
}

void AudioPlayer::set_pitch_scale(float pitch) {
    if (!std::isfinite(pitch)) return;
    // A pitch above zero keeps the mixer's cursor moving forward.
    _pitch = clampv(pitch, 1.0f / 64.0f, 16.0f);
    _push_settings();
}

void AudioPlayer::set_positional(bool positional) {
    _positional = positional;
    _push_settings();
}

void AudioPlayer::set_position(glm::vec3 position) {
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z)) return;
    _position = position;
    _push_settings();
}

void AudioPlayer::set_unit_size(float unit_size) {
    if (!std::isfinite(unit_size) || unit_size <= 0.0f) return;
    _unit_size = unit_size;
    _push_settings();
}

// One lock covers all five values, so a mix never sees half of an update.
void AudioPlayer::_push_settings() {
    AudioServer& server = AudioServer::get();
    std::lock_guard lock(server._mutex);
    _voice->gain = AudioServer::db_to_linear(_volume_db);
    _voice->pitch = _pitch;
    _voice->positional = _positional;
    _voice->position = _position;
    _voice->unit_size = _unit_size;
}

void AudioPlayer::play(double from_seconds) {
    AudioServer& server = AudioServer::get();
    if (!_stream || _stream->sample_count() == 0 || !server.is_output_open()) return;
    // Seconds become stream samples: 1.5 s at 44100 Hz starts at sample 66150. Negative and
    // non-finite times start at 0.
    double start = std::isfinite(from_seconds) ? std::max(0.0, from_seconds) * _stream->rate() : 0.0;
    // The mixer reads samples[cursor] before any bounds check, so a start at or past the end is
    // refused here.
    if (start >= double(_stream->sample_count())) return;
    {
        std::lock_guard lock(server._mutex);
        _voice->cursor = start;
    }
    _push_settings();
    server._start(_voice);
}

void AudioPlayer::stop() {
    AudioServer::get()._stop(_voice);
}

bool AudioPlayer::is_playing() const {
    // The mixer clears the flag itself when a stream runs out, hence the lock.
    std::lock_guard lock(AudioServer::get()._mutex);
    return _voice->playing;
}

double AudioPlayer::playback_position() const {
    if (!_stream) return 0.0;
    std::lock_guard lock(AudioServer::get()._mutex);
    return _voice->cursor / _stream->rate();
}

}  // namespace engine
