/*
 * Synthesizes the game's sounds from oscillators and filtered noise and plays them through fixed
 * pools of audio players. For a named sound, dry_sound picks the generator, room adds echoes where
 * an amount is listed, and to_pcm16 levels the result into an audio stream. Sfx::stream keeps each
 * finished stream in a process-wide cache. ready must run before play can be heard: it prepares
 * the streams, fills the pools and starts the crowd loop, but only if the audio output is open.
 * The crowd sounds are generated at CROWD_RATE and the others at RATE, and synthesize must label
 * each stream with the rate it was made at.
 */
#include "src/game/sound/sfx.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <string>

#include "engine/audio/audio_server.hpp"
#include "engine/core/log.hpp"

namespace tarku {

namespace {

using Buffer = std::vector<double>;
constexpr double TAU = 2.0 * std::numbers::pi;

// Whole samples in `seconds`. Lengths such as 1.4 s or 0.03 s are not exact
// in binary, and their product with the rate would land a hair under the
// integer it stands for; the small bias keeps those whole.
size_t whole_samples(double rate, double seconds) {
    return size_t(std::floor(rate * seconds + 1e-6));
}

double lerp(double a, double b, double x) {
    return a + (b - a) * x;
}

// Adds up phase sample by sample, so the frequency may change on every call without a jump in the
// wave. Computing sin(TAU * f * t) with a moving f would bend the pitch wrongly.
class Oscillator {
public:
    double next(double frequency, double rate) {
        _phase += TAU * frequency / rate;
        return std::sin(_phase);
    }
    double phase() const { return _phase; }

private:
    double _phase = 0.0;
};

// The noise of one sound: seeded by its name, so every build makes the
// same samples.
class Noise {
public:
    // Each sound draws from this one sequence in a fixed order, so an added or removed draw
    // changes all the noise after it in that sound.
    explicit Noise(std::string_view name) : _rng(engine::hash_string(name)) {}
    // Stretches a draw from 0 to 1 into a sample from -1 to 1.
    double next() { return _rng.randf() * 2.0 - 1.0; }
    double unit() { return _rng.randf(); }
    double range(double from, double to) { return _rng.randf_range(from, to); }
    // count must be at least 1, since the last valid index is count - 1.
    int64_t index(int64_t count) { return _rng.randi_range(0, count - 1); }

private:
    engine::Rng _rng;
};

// A pitched body and a noise slap on top. slap is the level of the noise against a body of 1; the
// two times are decay times in seconds, after which each part has fallen to about 37 percent.
struct HitShape {
    double body_hz, slap, body_time, slap_time;
};

// The length follows the body's decay: 0.055 s gives 5 * 0.055 + 0.02 = 0.295 s, by which time the
// body is under one percent and the end makes no click. The pitch starts at 1.8 times body_hz and
// drops quickly, so a 210 Hz body begins near 378 Hz.
Buffer hit(Noise& noise, const HitShape& h) {
    Buffer out(whole_samples(Sfx::RATE, 5.0 * h.body_time + 0.02));
    Oscillator body;
    double lp = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / Sfx::RATE;
        double b =
            body.next(h.body_hz * (1.0 + 0.8 * std::exp(-45.0 * t)), Sfx::RATE) * std::exp(-t / h.body_time);
        // A one-pole low-pass: lp moves 45 percent of the way to each new noise sample. The other
        // generators use smaller factors for duller noise.
        lp += (noise.next() - lp) * 0.45;
        double click = lp * h.slap * std::exp(-t / h.slap_time);
        // A ramp of 0.6 ms from zero, so the sound does not start with a step.
        out[i] = (b + click) * std::min(1.0, t / 0.0006);
    }
    return out;
}

// Dull noise whose level swings between 0.5 and 1 at 31 Hz, over a low thud that dies away more
// than twice as fast.
Buffer net_rattle(Noise& noise) {
    Buffer out(whole_samples(Sfx::RATE, 0.45));
    Oscillator thud;
    double lp = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / Sfx::RATE;
        lp += (noise.next() - lp) * 0.12;
        double rattle = lp * 2.5 * (0.75 + 0.25 * std::sin(TAU * 31.0 * t)) * std::exp(-t / 0.12);
        double low = thud.next(85.0, Sfx::RATE) * 0.5 * std::exp(-t / 0.05);
        out[i] = (rattle + low) * std::min(1.0, t / 0.005);
    }
    return out;
}

// The square root makes the pitch climb fastest at the start: a quarter of the way in, at 0.04 s,
// it is already halfway from 190 to 540 Hz, at 365 Hz before the 4 percent wobble.
Buffer small_boing() {
    Buffer out(whole_samples(Sfx::RATE, 0.16));
    Oscillator osc;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / Sfx::RATE;
        double f = lerp(190.0, 540.0, std::sqrt(t / 0.16)) * (1.0 + 0.04 * std::sin(TAU * 38.0 * t));
        out[i] = osc.next(f, Sfx::RATE) * 0.6 * std::exp(-14.0 * t) * std::min(1.0, t / 0.003);
    }
    return out;
}

// One slow oscillator moves both pitch and loudness: the carrier swings 130 Hz either side of 2950
// Hz while the tone's level swings between 0.24 and 1.
Buffer whistle(Noise& noise, double length) {
    Buffer out(whole_samples(Sfx::RATE, length));
    Oscillator trill, carrier;
    double previous_noise = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / Sfx::RATE;
        double wobble = trill.next(40.0 + 5.0 * std::sin(TAU * 1.7 * t), Sfx::RATE);
        // Called only to advance the phase. The tone and its two overtones are all taken from that
        // phase, so they stay locked together while the pitch moves.
        carrier.next(2950.0 + 130.0 * wobble, Sfx::RATE);
        double phi = carrier.phase();
        double tone = std::sin(phi) + 0.22 * std::sin(2.0 * phi) + 0.06 * std::sin(3.0 * phi);
        double n = noise.next();
        // The difference of neighbouring noise samples removes the low part and leaves a thin
        // hiss.
        double breath = n - previous_noise;
        previous_noise = n;
        // Fades in over 20 ms and out over the last 60 ms, whatever the length, so both whistles
        // end the same way.
        double envelope = std::min(1.0, t / 0.02) * std::min(1.0, (length - t) / 0.06);
        out[i] = (tone * (0.62 + 0.38 * wobble) + 0.05 * breath) * envelope;
    }
    return out;
}

// The pitch climbs from 160 to 900 Hz until 0.55 s, slowly at first, and then holds while the
// level decays. The noise grows with t, which makes the rise rougher toward its top.
Buffer power_rise(Noise& noise) {
    Buffer out(whole_samples(Sfx::RATE, 0.75));
    Oscillator low, high;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / Sfx::RATE;
        double f = lerp(160.0, 900.0, std::pow(std::min(t / 0.55, 1.0), 1.6));
        double a = low.next(f, Sfx::RATE);
        // Slightly more than a pure fifth of 1.5, so the two tones drift against each other
        // instead of fusing.
        double b = high.next(1.505 * f, Sfx::RATE);
        double envelope = std::min(1.0, t / 0.02) * (t < 0.55 ? 1.0 : std::exp(-14.0 * (t - 0.55)));
        double tremolo = 0.7 + 0.3 * std::sin(TAU * 22.0 * t);
        out[i] = (0.5 * a + 0.25 * b + 0.12 * t * noise.next()) * envelope * tremolo;
    }
    return out;
}

Buffer big_boing() {
    Buffer out(whole_samples(Sfx::RATE, 0.5));
    Oscillator osc;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / Sfx::RATE;
        double f = lerp(90.0, 330.0, std::sqrt(t / 0.5)) * (1.0 + 0.08 * std::sin(TAU * 18.0 * t));
        out[i] = osc.next(f, Sfx::RATE) * std::exp(-4.5 * t) * std::min(1.0, t / 0.004);
    }
    return out;
}

Buffer rumble(Noise& noise) {
    Buffer out(whole_samples(Sfx::RATE, 1.4));
    double lp = 0.0, lp2 = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / Sfx::RATE;
        // Two very slow low-passes in a row leave only the deepest part of the noise, at a small
        // level that the factor 8 below brings back up.
        lp += (noise.next() - lp) * 0.02;
        lp2 += (lp - lp2) * 0.05;
        double shake = 0.6 + 0.4 * std::sin(TAU * 7.0 * t);
        out[i] = 8.0 * lp2 * shake * std::min(1.0, t / 0.03) * std::exp(-1.8 * t);
    }
    return out;
}

Buffer puff(Noise& noise) {
    Buffer out(whole_samples(Sfx::RATE, 0.25));
    double lp = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / Sfx::RATE;
        lp += (noise.next() - lp) * 0.3;
        out[i] = lp * std::min(1.0, t / 0.01) * std::exp(-18.0 * t);
    }
    return out;
}

// Band-passed noise per band centre, each band's level wandering smoothly
// between random targets, one step at a time.
Buffer voices(Noise& noise, size_t count, std::initializer_list<double> bands, double step, double depth) {
    Buffer out(count, 0.0);
    // At least one sample, because the loop takes a remainder by it.
    const size_t step_samples = std::max<size_t>(1, whole_samples(Sfx::CROWD_RATE, step));
    for (double centre : bands) {
        // Coefficients of a standard two-pole band-pass with a Q of 1.2, divided by a0 in advance.
        // Each band starts with its own empty filter state and its own noise.
        double w = TAU * centre / Sfx::CROWD_RATE;
        double alpha = std::sin(w) / 2.4;
        double a0 = 1.0 + alpha;
        double b0 = alpha / a0, b1 = 0.0, b2 = -b0;
        double a1 = -2.0 * std::cos(w) / a0, a2 = (1.0 - alpha) / a0;
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
        // Levels lie between 1 - depth and 1: a depth of 0.55 lets a band sink to 0.45. The first
        // step moves from this draw to the next one.
        double to = 1.0 - depth * noise.unit();
        double from = to;
        for (size_t i = 0; i < count; ++i) {
            size_t into_step = i % step_samples;
            if (into_step == 0) {
                from = to;
                to = 1.0 - depth * noise.unit();
            }
            double k = double(into_step) / double(step_samples);
            // The smoothstep curve is flat at both ends, so the level passes each target without a
            // kink.
            double level = from + (to - from) * k * k * (3.0 - 2.0 * k);
            double x = noise.next();
            double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            out[i] += y * level;
        }
    }
    return out;
}

// Adds short noise bursts at random places to what the buffer already holds. A clap takes its
// level from the envelope at its start, and one that begins near the end is cut off there.
void claps(Noise& noise, Buffer& buffer, double count, double loudness,
           const std::function<double(double)>& envelope) {
    // An empty buffer has no start position to draw.
    if (buffer.empty()) return;
    const size_t clap_samples = whole_samples(Sfx::CROWD_RATE, 0.03);
    const int claps_total = int(std::floor(count));
    for (int c = 0; c < claps_total; ++c) {
        size_t start = size_t(noise.index(int64_t(buffer.size())));
        double amplitude = loudness * noise.range(0.3, 1.0) * envelope(double(start) / Sfx::CROWD_RATE);
        double previous = 0.0;
        for (size_t j = 0; j < clap_samples && start + j < buffer.size(); ++j) {
            double n = noise.next();
            // The sharpened noise decays over 96 samples, so it has almost died out by the end of
            // the 0.03 s when the rate is in the usual audio range.
            buffer[start + j] += (n - 0.6 * previous) * amplitude * std::exp(-double(j) / 96.0);
            previous = n;
        }
    }
}

// Rises for 0.2 s, holds until 0.8 s and then decays: at 1.5 s it stands at about 0.37.
double cheer_envelope(double t) {
    return std::min(1.0, t / 0.2) * (t < 0.8 ? 1.0 : std::exp(-(t - 0.8) / 0.7));
}

Buffer cheer(Noise& noise) {
    Buffer out =
        voices(noise, whole_samples(Sfx::CROWD_RATE, 3.2), {500.0, 850.0, 1400.0, 2300.0}, 0.1, 0.55);
    // The voices are shaped before the claps are added, because claps already applies the same
    // envelope; the other order would apply it to them twice.
    for (size_t i = 0; i < out.size(); ++i) out[i] *= cheer_envelope(double(i) / Sfx::CROWD_RATE);
    claps(noise, out, 96, 0.5, cheer_envelope);
    return out;
}

// Four seconds that loop without a seam: synthesized 0.3 s longer, and the
// extra tail is cross-faded into the start, so the last sample runs on into
// the first.
Buffer crowd_loop(Noise& noise) {
    constexpr double LOOP = 4.0, FADE = 0.3;
    Buffer out =
        voices(noise, whole_samples(Sfx::CROWD_RATE, LOOP + FADE), {320.0, 560.0, 950.0, 1600.0}, 0.16, 0.35);
    claps(noise, out, std::floor(1.6 * (LOOP + FADE)), 0.35, [](double) { return 1.0; });
    const size_t kept = whole_samples(Sfx::CROWD_RATE, LOOP);
    const size_t fade = whole_samples(Sfx::CROWD_RATE, FADE);
    for (size_t i = 0; i < fade; ++i) {
        double k = double(i) / double(fade);
        // At i = 0 the output is entirely the sample that follows the last kept one, and by the
        // end of the fade it is the original start again. The tail can be cut off only after this
        // mix.
        out[i] = out[i] * k + out[i + kept] * (1.0 - k);
    }
    out.resize(kept);
    return out;
}

// A small room: four feedback combs over the sound and a tail of silence.
Buffer room(Buffer dry, double amount) {
    // The added silence gives the echoes 0.35 s to ring out after the sound itself has ended.
    dry.resize(dry.size() + whole_samples(Sfx::RATE, 0.35), 0.0);
    Buffer wet(dry.size(), 0.0);
    // The four delays have no short common multiple, so their echoes spread out instead of piling
    // up on one beat. Each pass keeps 0.6 of the last; a feedback of 1 or more would not die away.
    for (double ms : {29.0, 37.0, 43.0, 53.0}) {
        size_t d = whole_samples(Sfx::RATE, ms / 1000.0);
        Buffer comb(dry.size(), 0.0);
        for (size_t i = 0; i < dry.size(); ++i) {
            comb[i] = dry[i] + (i >= d ? 0.6 * comb[i - d] : 0.0);
            wet[i] += comb[i];
        }
    }
    // The factor 0.25 averages the four combs, so amount is the share of echo whatever their
    // number adds up to.
    for (size_t i = 0; i < dry.size(); ++i) dry[i] += wet[i] * amount * 0.25;
    return dry;
}

// Normalised so the loudest sample sits at 0.9 of full scale.
std::vector<int16_t> to_pcm16(const Buffer& buffer) {
    // The floor keeps the division below defined for a silent buffer. Since every sound is
    // levelled here, a generator's numbers set only the balance inside it; loudness between sounds
    // comes from volume_db at playback.
    double peak = 0.0001;
    for (double s : buffer) peak = std::max(peak, std::abs(s));
    double scale = 0.9 / peak;
    std::vector<int16_t> pcm(buffer.size());
    for (size_t i = 0; i < buffer.size(); ++i)
        pcm[i] = int16_t(std::clamp(buffer[i] * scale, -1.0, 1.0) * 32767.0);
    return pcm;
}

// The values follow the field order of HitShape. The keys are views of string literals, so they
// stay valid for the life of the program.
const std::map<std::string_view, HitShape>& hit_shapes() {
    static const auto* shapes = new std::map<std::string_view, HitShape>{
        {"bump", {210.0, 0.7, 0.055, 0.006}}, {"set", {320.0, 0.45, 0.035, 0.004}},
        {"spike", {250.0, 1.4, 0.07, 0.014}}, {"serve", {240.0, 1.0, 0.06, 0.009}},
        {"block", {190.0, 1.2, 0.06, 0.012}}, {"floor", {115.0, 0.6, 0.09, 0.008}},
    };
    return *shapes;
}

// Names not listed stay dry. The crowd sounds must not be added as room stands: it counts its
// delays at RATE, and its tail of silence would break the seamless loop.
const std::map<std::string_view, double>& room_amounts() {
    static const auto* amounts = new std::map<std::string_view, double>{
        {"bump", 0.18}, {"set", 0.15},   {"spike", 0.25}, {"serve", 0.2},    {"block", 0.22},
        {"floor", 0.3}, {"net", 0.12},   {"jump", 0.1},   {"whistle", 0.25}, {"whistle_long", 0.25},
        {"power", 0.3}, {"boing", 0.15}, {"poof", 0.1},
    };
    return *amounts;
}

// Names without a branch end in the puff, so a new entry in SOUNDS also needs its own line here.
Buffer dry_sound(std::string_view name, Noise& noise) {
    if (auto it = hit_shapes().find(name); it != hit_shapes().end()) return hit(noise, it->second);
    if (name == "net") return net_rattle(noise);
    if (name == "jump") return small_boing();
    if (name == "whistle") return whistle(noise, 0.55);
    if (name == "whistle_long") return whistle(noise, 1.3);
    if (name == "cheer") return cheer(noise);
    if (name == "crowd") return crowd_loop(noise);
    if (name == "power") return power_rise(noise);
    if (name == "boing") return big_boing();
    if (name == "quake") return rumble(noise);
    return puff(noise);  // "poof", the last of the table
}

// Process-wide and never destroyed, like the other caches of the game.
std::map<std::string, std::shared_ptr<const engine::AudioStream>, std::less<>>& stream_cache() {
    // The transparent std::less lets stream look up a string_view without building a string first.
    // The map has no lock, so it must be used from one thread.
    static auto* cache = new std::map<std::string, std::shared_ptr<const engine::AudioStream>, std::less<>>();
    return *cache;
}

}  // namespace

// --- streams -----------------------------------------------------------------------

const Sfx::Sound* Sfx::find_sound(std::string_view sound) {
    for (const Sound& s : SOUNDS)
        if (s.name == sound) return &s;
    return nullptr;
}

// Makes the stream anew on each call, past the cache. The fresh Noise restarts the sequence, so
// repeated calls give equal samples. An unknown name gives null.
std::shared_ptr<const engine::AudioStream> Sfx::synthesize(std::string_view sound) {
    if (!find_sound(sound)) return nullptr;
    Noise noise(sound);
    Buffer samples = dry_sound(sound, noise);
    if (auto it = room_amounts().find(sound); it != room_amounts().end())
        samples = room(std::move(samples), it->second);
    bool crowd_rate = sound == "cheer" || sound == "crowd";
    return std::make_shared<const engine::AudioStream>(to_pcm16(samples), crowd_rate ? CROWD_RATE : RATE,
                                                       sound == "crowd");
}

// Synthesizes on first use and then hands out the same shared stream. An unknown name is not
// cached, so it logs again on every request.
std::shared_ptr<const engine::AudioStream> Sfx::stream(std::string_view sound) {
    auto& cache = stream_cache();
    if (auto it = cache.find(sound); it != cache.end()) return it->second;
    std::shared_ptr<const engine::AudioStream> made = synthesize(sound);
    if (!made) {
        engine::print_error("som desconhecido: " + std::string(sound));
        return nullptr;
    }
    cache.emplace(std::string(sound), made);
    return made;
}

// --- the node ------------------------------------------------------------------------

Sfx::Sfx() : engine::Node("Sfx"), _pitch_rng(engine::Rng::from_entropy()) {}

Sfx::~Sfx() = default;

void Sfx::ready() {
    // A second ready keeps the first pools, crowd player and output check, so an output opened
    // later is not noticed.
    if (_built) return;
    _built = true;
    _enabled = engine::AudioServer::get().is_output_open();
    if (!_enabled) return;
    // Fills the cache up front, so play does not have to synthesize during a rally.
    for (const Sound& s : SOUNDS) stream(s.name);
    for (int i = 0; i < POOL_3D; ++i) {
        auto player = std::make_unique<engine::AudioPlayer>();
        player->set_positional(true);
        player->set_unit_size(UNIT_SIZE);
        _pool_3d.push_back(std::move(player));
    }
    for (int i = 0; i < POOL_2D; ++i) _pool_2d.push_back(std::make_unique<engine::AudioPlayer>());
    _crowd = std::make_unique<engine::AudioPlayer>();
    _crowd->set_stream(stream("crowd"));
    // The result is used unchecked, so "crowd" must stay in SOUNDS.
    _crowd->set_volume_db(find_sound("crowd")->volume_db);
    _crowd->play();
}

// Sounds marked at_ball use the positional pool with a random pitch; the others ignore pos and
// play at normal pitch. An unknown name is dropped silently. gain_db is added to the sound's own
// level.
void Sfx::play(std::string_view sound, glm::vec3 pos, float gain_db) {
    if (!_enabled) return;
    const Sound* s = find_sound(sound);
    if (!s) return;
    engine::AudioPlayer* player = nullptr;
    float pitch = 1.0f;
    if (s->at_ball) {
        // Takes the players in turn, so a new sound replaces the one started longest ago in its
        // pool. Indexing relies on the _enabled test above, since the pools are filled only when
        // the output is open.
        player = _pool_3d[_cursor_3d].get();
        _cursor_3d = (_cursor_3d + 1) % POOL_3D;
        player->set_position(pos);
        pitch = float(_pitch_rng.randf_range(PITCH_MIN, PITCH_MAX));
    } else {
        player = _pool_2d[_cursor_2d].get();
        _cursor_2d = (_cursor_2d + 1) % POOL_2D;
    }
    player->set_stream(stream(sound));
    player->set_volume_db(s->volume_db + gain_db);
    player->set_pitch_scale(pitch);
    player->play();
}

// Whistle and cheer start together; a big point gets the long whistle and a cheer 4 dB louder.
void Sfx::point(bool big) {
    play(big ? "whistle_long" : "whistle");
    play("cheer", glm::vec3(0.0f), big ? 4.0f : 0.0f);
}

// Null for an index out of range, which is every index while the pool is empty because no output
// was open.
const engine::AudioPlayer* Sfx::positional_player(int index) const {
    return index >= 0 && index < int(_pool_3d.size()) ? _pool_3d[index].get() : nullptr;
}

const engine::AudioPlayer* Sfx::flat_player(int index) const {
    return index >= 0 && index < int(_pool_2d.size()) ? _pool_2d[index].get() : nullptr;
}

}  // namespace tarku
