/*
 * Checks the samples that playing voices add to the mix. A test gives a player a stream, sets
 * gain, pitch or position, calls play() and then pulls frames from the one shared AudioServer.
 * With the offline output, voices move forward only when the test pulls, so frame numbers can be
 * worked out exactly. An output must be open before play(), or the player stays stopped. The last
 * two tests leave the fixture and open or close the server themselves, one of them on a device
 * whose own thread does the pulling.
 */
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_player.hpp"
#include "engine/audio/audio_server.hpp"
#include "engine/audio/audio_stream.hpp"
#include "tests/support/socket_wait.hpp"

namespace engine {
namespace {

constexpr int RATE = 8000;

// A flat signal makes the expected level easy to state: a 16-bit value comes out as value / 32768,
// so 8192 mixes to 0.25.
std::shared_ptr<const AudioStream> constant(int16_t value, size_t count, bool loop = false, int rate = RATE) {
    return std::make_shared<const AudioStream>(std::vector<int16_t>(count, value), rate, loop);
}

// An offline output pulled by hand at the streams' own rate, so one stream
// sample is one output frame.
class MixerTest : public ::testing::Test {
protected:
    // The server outlives a single test, so what a test may have changed is put back here: the
    // gain test leaves the master at SILENT_DB and the camera test leaves the listener turned.
    void SetUp() override {
        server.open_offline(RATE);
        server.set_master_volume_db(0.0f);
        server.set_master_mute(false);
        server.set_listener(glm::vec3(0.0f), glm::mat3(1.0f));
    }
    void TearDown() override { server.close(); }

    // Returns interleaved stereo: frame f has its left sample at 2 * f and its right one at 2 * f
    // + 1. The 99.0 fill lies outside full scale, so a sample the mixer failed to write cannot
    // pass for silence.
    std::vector<float> mix(int frames) {
        std::vector<float> out(2 * size_t(frames), 99.0f);
        server.mix(out.data(), frames);
        return out;
    }

    AudioServer& server = AudioServer::get();
};

TEST_F(MixerTest, TwoVoicesSum) {
    AudioPlayer a, b;
    a.set_stream(constant(8192, 100));  // 0.25
    b.set_stream(constant(4096, 100));  // 0.125
    a.play();
    b.play();
    std::vector<float> out = mix(10);
    for (float s : out) EXPECT_NEAR(s, 0.375f, 1e-5);
}

// Ten frames over four samples go round twice and stop at the second sample of the third round,
// with no gap or repeated sample at the seam.
TEST_F(MixerTest, LoopWrapsToTheStart) {
    AudioPlayer p;
    p.set_stream(
        std::make_shared<const AudioStream>(std::vector<int16_t>{1000, 2000, 3000, 4000}, RATE, true));
    p.play();
    std::vector<float> out = mix(10);
    const float expected[] = {1000, 2000, 3000, 4000, 1000, 2000, 3000, 4000, 1000, 2000};
    for (int f = 0; f < 10; ++f) EXPECT_NEAR(out[2 * f] * 32768.0f, expected[f], 0.01f) << "frame " << f;
    EXPECT_TRUE(p.is_playing());
}

TEST_F(MixerTest, OneShotEndsAndThenIsSilent) {
    AudioPlayer p;
    p.set_stream(constant(8192, 6));
    p.play();
    std::vector<float> out = mix(10);
    // Frame 5 plays the last of the six samples; frame 6 must be exact silence in the same pull,
    // not from the next one on.
    EXPECT_NEAR(out[2 * 5], 0.25f, 1e-5);
    EXPECT_EQ(out[2 * 6], 0.0f);
    EXPECT_FALSE(p.is_playing());
    EXPECT_EQ(server.playing_voice_count(), 0);
}

TEST_F(MixerTest, PitchTwoHalvesTheLength) {
    AudioPlayer p;
    p.set_stream(constant(8192, 100));
    p.set_pitch_scale(2.0f);
    p.play();
    // At pitch 2 a frame moves two samples, so 49 frames read samples 0 to 96 and leave the voice
    // at 98 of 100, still playing.
    std::vector<float> out = mix(49);
    EXPECT_TRUE(p.is_playing());
    out = mix(2);
    EXPECT_FALSE(p.is_playing());
    EXPECT_NEAR(out[0], 0.25f, 1e-5);  // frame 49 reads sample 98, the last but one
    EXPECT_EQ(out[2], 0.0f);
}

TEST_F(MixerTest, VoicesAtAnotherRateAreResampled) {
    AudioPlayer p;
    p.set_stream(std::make_shared<const AudioStream>(std::vector<int16_t>{0, 8000}, RATE / 2));
    p.play();
    // A 4000 Hz stream moves half a sample per 8000 Hz frame: frame 1 falls between 0 and 8000,
    // frame 2 lands on 8000, and four frames use up both samples.
    std::vector<float> out = mix(4);
    EXPECT_NEAR(out[2] * 32768.0f, 4000.0f, 0.01f) << "halfway between the two samples";
    EXPECT_NEAR(out[4] * 32768.0f, 8000.0f, 0.01f);
    EXPECT_FALSE(p.is_playing());
}

TEST_F(MixerTest, GainAndMasterBusInDecibels) {
    AudioPlayer p;
    p.set_stream(constant(16384, 1000, true));  // 0.5
    // -6.0206 dB is a factor of 10^(-6.0206 / 20) = 0.5, so the voice drops from 0.5 to 0.25, and
    // the same cut on the master halves it again.
    p.set_volume_db(-6.0206f);
    p.play();
    EXPECT_NEAR(mix(1)[0], 0.25f, 1e-4);

    server.set_master_volume_db(-6.0206f);
    EXPECT_NEAR(mix(1)[0], 0.125f, 1e-4);

    server.set_master_mute(true);
    EXPECT_EQ(mix(1)[0], 0.0f);
    EXPECT_TRUE(p.is_playing()) << "muting does not stop voices";

    server.set_master_mute(false);
    // The floor value must give exact zero, not merely a very small gain.
    server.set_master_volume_db(AudioServer::SILENT_DB);
    EXPECT_EQ(mix(1)[0], 0.0f);
}

// The two voices add up to 60000 / 32768, about 1.83, which has to be held at 1.0.
TEST_F(MixerTest, SumIsClampedToFullScale) {
    AudioPlayer a, b;
    a.set_stream(constant(30000, 10));
    b.set_stream(constant(30000, 10));
    a.play();
    b.play();
    for (float s : mix(5)) EXPECT_EQ(s, 1.0f);
}

// The stream's level is 0.5. The far channel loses the sideways part of the direction while the
// near one stays full: at (-3, 0, -3) that part is 0.707, which leaves 0.146 on the right. Within
// the unit size there is no fade; at 20 units, twice that size, the level halves.
TEST_F(MixerTest, PositionalVoicesPanAndFadeWithDistance) {
    struct Case {
        glm::vec3 position;
        float left, right;
    };
    // Listener at the origin looking down -z; reference distance 10.
    for (const Case& c : {
             Case{{-5.0f, 0.0f, 0.0f}, 0.5f, 0.0f},     // hard left, inside the reference distance
             Case{{5.0f, 0.0f, 0.0f}, 0.0f, 0.5f},      // hard right
             Case{{0.0f, 0.0f, -20.0f}, 0.25f, 0.25f},  // ahead, twice the reference distance
             Case{{-3.0f, 0.0f, -3.0f}, 0.5f, 0.5f * (1.0f - std::sqrt(0.5f))},
         }) {
        SCOPED_TRACE(testing::Message() << c.position.x << "," << c.position.z);
        AudioPlayer p;
        p.set_stream(constant(16384, 100));
        p.set_positional(true);
        p.set_unit_size(10.0f);
        p.set_position(c.position);
        p.play();
        std::vector<float> out = mix(1);
        EXPECT_NEAR(out[0], c.left, 1e-4);
        EXPECT_NEAR(out[1], c.right, 1e-4);
    }
}

TEST_F(MixerTest, ListenerTurnsWithTheCamera) {
    // A camera turned to face +x has its right along +z; a sound at -z is on its left.
    glm::mat3 facing_plus_x(glm::vec3(0, 0, 1), glm::vec3(0, 1, 0), glm::vec3(-1, 0, 0));
    // The matrix columns are the listener's right, up and back axes. The sound's offset dotted
    // with the right axis is -4, hence left.
    server.set_listener(glm::vec3(0.0f), facing_plus_x);
    AudioPlayer p;
    p.set_stream(constant(16384, 100));
    p.set_positional(true);
    p.set_position(glm::vec3(0.0f, 0.0f, -4.0f));
    p.play();
    std::vector<float> out = mix(1);
    EXPECT_GT(out[0], out[1]);
}

TEST_F(MixerTest, PlayingAgainRestartsAndStopSilences) {
    AudioPlayer p;
    p.set_stream(std::make_shared<const AudioStream>(std::vector<int16_t>{1000, 2000, 3000}, RATE));
    p.play();
    // Uses up 1000 and 2000, so a player that carried on instead of restarting would give 3000
    // next.
    mix(2);
    p.play();
    EXPECT_NEAR(mix(1)[0] * 32768.0f, 1000.0f, 0.01f);
    p.stop();
    EXPECT_FALSE(p.is_playing());
    EXPECT_EQ(mix(1)[0], 0.0f);
}

// play() with no output open must neither mark the player as playing nor leave a voice waiting in
// the server.
TEST(MixerWithoutOutput, PlayersAreInert) {
    AudioServer& server = AudioServer::get();
    server.close();
    AudioPlayer p;
    p.set_stream(constant(8192, 100));
    p.play();
    EXPECT_FALSE(p.is_playing());
    EXPECT_EQ(server.playing_voice_count(), 0);
}

TEST(MixerOnDevice, DummyDeviceConsumesVoices) {
    AudioServer& server = AudioServer::get();
    // open_device() returns an error text, empty on success.
    ASSERT_EQ(server.open_device(), "");
    EXPECT_TRUE(server.is_device_open());
    EXPECT_GT(server.mix_rate(), 0);
    {
        // The inner scope destroys the player before the server is closed.
        AudioPlayer p;
        p.set_stream(constant(8192, 400, false, 8000));  // 50 ms
        p.play();
        ASSERT_TRUE(p.is_playing());
        test_support::wait_until([&] { return !p.is_playing(); }, {}, test_support::SOCKET_WAIT_MS, 5);
        EXPECT_FALSE(p.is_playing()) << "the device thread pulls the voice to its end";
    }
    server.close();
    EXPECT_FALSE(server.is_output_open());
}

}  // namespace
}  // namespace engine
