/*
 * Tests the synthesized sounds first as plain streams, then through the node that plays them. The
 * stream tests fetch sounds by name and compare rate, length, peak and samples, once against a
 * child process running the same test binary. The node tests open the audio server offline before
 * adding an Sfx node to a scene tree, because a node added after the server is closed stays
 * disabled and has no players. They compare streams by address, which works because repeated
 * requests for a name return the same object.
 */
#include "src/game/sound/sfx.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_server.hpp"
#include "engine/core/rng.hpp"
#include "engine/core/scene_tree.hpp"

extern char** environ;

namespace tarku {
namespace {

// Hashes the raw bytes, two per sample, so the result depends on byte order. The two processes
// compared run on one machine.
uint32_t checksum(const engine::AudioStream& s) {
    const auto& v = s.samples();
    return engine::hash_string(
        std::string_view(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(int16_t)));
}

std::string all_checksums() {
    std::ostringstream out;
    for (const auto& sound : Sfx::SOUNDS)
        out << sound.name << " " << checksum(*Sfx::synthesize(sound.name)) << "\n";
    return out.str();
}

TEST(SfxStreams, EachSoundHasItsRateLengthAndLoop) {
    struct Case {
        const char* name;
        int rate;
        size_t samples;
    };
    // The dry length at its rate, plus 0.35 s of room tail (7717 samples) where the sound has a room.
    for (const Case& c : {
             // The tail is truncated: 0.35 x 22050 = 7717.5 gives 7717. Bump is thus 14221
             // samples, about 0.64 s, while cheer, crowd and quake have no tail; crowd lasts 64000
             // / 16000 = 4 s.
             Case{"bump", 22050, 6504 + 7717},
             Case{"set", 22050, 4299 + 7717},
             Case{"spike", 22050, 8158 + 7717},
             Case{"serve", 22050, 7056 + 7717},
             Case{"block", 22050, 7056 + 7717},
             Case{"floor", 22050, 10363 + 7717},
             Case{"net", 22050, 9922 + 7717},
             Case{"jump", 22050, 3528 + 7717},
             Case{"whistle", 22050, 12127 + 7717},
             Case{"whistle_long", 22050, 28665 + 7717},
             Case{"cheer", 16000, 51200},
             Case{"crowd", 16000, 64000},
             Case{"power", 22050, 16537 + 7717},
             Case{"boing", 22050, 11025 + 7717},
             Case{"quake", 22050, 30870},
             Case{"poof", 22050, 5512 + 7717},
         }) {
        SCOPED_TRACE(c.name);
        auto s = Sfx::stream(c.name);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->rate(), c.rate);
        EXPECT_EQ(s->sample_count(), c.samples);
        EXPECT_EQ(s->loop(), std::string(c.name) == "crowd");
    }
}

TEST(SfxStreams, LoudestSampleIsNineTenthsOfFullScaleAndNothingClips) {
    for (const auto& sound : Sfx::SOUNDS) {
        SCOPED_TRACE(std::string(sound.name));
        auto s = Sfx::stream(sound.name);
        ASSERT_TRUE(s);
        int peak = 0;
        for (int16_t v : s->samples()) peak = std::max(peak, std::abs(int(v)));
        EXPECT_EQ(peak, 29490);  // 0.9 x 32767, truncated
    }
}

TEST(SfxStreams, SecondRequestReturnsTheCachedStream) {
    auto first = Sfx::stream("bump");
    auto second = Sfx::stream("bump");
    ASSERT_TRUE(first);
    EXPECT_EQ(first.get(), second.get());
}

TEST(SfxStreams, SameSamplesOnEverySynthesis) {
    for (const char* name : {"net", "cheer", "quake"}) {
        EXPECT_EQ(Sfx::synthesize(name)->samples(), Sfx::stream(name)->samples()) << name;
    }
}

// The noise is seeded by the sound's name: a second process makes the same samples.
TEST(SfxStreams, SameSamplesInAnotherProcess) {
    // The child's side of the test: with the variable set, this run only writes its checksums and
    // returns. Without the early return it would spawn a child of its own, and so on.
    if (const char* out = std::getenv("TARKU_SFX_CHECKSUMS")) {
        // The stream is a temporary, so the file is flushed and closed when this statement ends.
        std::ofstream(out) << all_checksums();
        return;
    }
    auto path = std::filesystem::temp_directory_path() / ("tarku_sfx_" + std::to_string(getpid()) + ".txt");
    // The environment and argument arrays hold pointers into these strings, which must stay alive
    // and unchanged until posix_spawn returns.
    std::string env_var = "TARKU_SFX_CHECKSUMS=" + path.string();
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    env.push_back(env_var.data());
    env.push_back(nullptr);
    std::string filter = "--gtest_filter=SfxStreams.SameSamplesInAnotherProcess";
    char exe[] = "/proc/self/exe";
    char* argv[] = {exe, filter.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 of the child goes to /dev/null, which keeps its test report out of this one.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, exe, &actions, nullptr, argv, env.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A child that crashed or failed a test stops the test here. One that could not write its file
    // still exits with 0, but then the text read back is empty and the comparison below fails.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::ifstream in(path);
    std::stringstream theirs;
    theirs << in.rdbuf();
    std::filesystem::remove(path);
    EXPECT_EQ(theirs.str(), all_checksums());
}

TEST(SfxStreams, CrowdLoopRunsOnIntoItsStart) {
    auto s = Sfx::stream("crowd");
    const auto& v = s->samples();
    int largest_step = 0;
    // The int16_t operands are promoted to int, so even a step of 65535 does not overflow. The
    // jump from the last sample to the first may be no larger than the biggest step inside the
    // loop.
    for (size_t i = 1; i < v.size(); ++i) largest_step = std::max(largest_step, std::abs(v[i] - v[i - 1]));
    EXPECT_LE(std::abs(v.back() - v.front()), largest_step) << "no seam where the loop wraps";
}

TEST(SfxStreams, UnknownNameLogsAndYieldsNoStream) {
    testing::internal::CaptureStderr();
    auto s = Sfx::stream("trombone");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(s);
    EXPECT_EQ(err, "som desconhecido: trombone\n");
}

// --- the node -------------------------------------------------------------------------

class SfxNodeTest : public ::testing::Test {
protected:
    void SetUp() override { engine::AudioServer::get().open_offline(); }
    // Runs before the fixture's members are destroyed, so the server is already closed when the
    // tree goes away.
    void TearDown() override { engine::AudioServer::get().close(); }

    Sfx* add_node() { return tree.root()->make_child<Sfx>(); }
    engine::SceneTree tree;
};

TEST_F(SfxNodeTest, CrowdLoopsFromCreation) {
    Sfx* sfx = add_node();
    ASSERT_TRUE(sfx->enabled());
    ASSERT_TRUE(sfx->crowd_player());
    EXPECT_TRUE(sfx->crowd_player()->is_playing());
    EXPECT_EQ(sfx->crowd_player()->stream().get(), Sfx::stream("crowd").get());
    EXPECT_FLOAT_EQ(sfx->crowd_player()->volume_db(), -17.0f);
}

TEST_F(SfxNodeTest, NewestSoundTakesTheOldestPlayerOfItsPool) {
    Sfx* sfx = add_node();
    for (int i = 0; i < Sfx::POOL_3D; ++i) sfx->play("bump", glm::vec3(float(i), 0, 0));
    // The pool is full, so this sound wraps round to player 0, the one started longest ago.
    sfx->play("spike", glm::vec3(1, 2, 3), 4.0f);
    const engine::AudioPlayer* first = sfx->positional_player(0);
    EXPECT_EQ(first->stream().get(), Sfx::stream("spike").get());
    EXPECT_EQ(first->position(), glm::vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(first->volume_db(), 5.0f);
    EXPECT_GE(first->pitch_scale(), Sfx::PITCH_MIN);
    EXPECT_LE(first->pitch_scale(), Sfx::PITCH_MAX);
    EXPECT_TRUE(first->positional());
    EXPECT_FLOAT_EQ(first->unit_size(), 10.0f);

    // Flat sounds use players 0, 1 and 2 in turn, so the fourth name, cheer, lands on player 0
    // again.
    for (const char* name : {"whistle", "power", "quake", "cheer"}) sfx->play(name);
    EXPECT_EQ(sfx->flat_player(0)->stream().get(), Sfx::stream("cheer").get());
    EXPECT_FLOAT_EQ(sfx->flat_player(0)->pitch_scale(), 1.0f);
    EXPECT_TRUE(sfx->crowd_player()->is_playing()) << "the crowd has its own player";
}

TEST_F(SfxNodeTest, PointPlaysWhistleThenCheer) {
    struct Case {
        bool big;
        const char* whistle;
        float whistle_db, cheer_db;
    };
    for (const Case& c : {Case{true, "whistle_long", -8.0f, -3.0f}, Case{false, "whistle", -9.0f, -7.0f}}) {
        // A new node per case starts with unused players, so the whistle lands on 0 and the cheer
        // on 1.
        Sfx* sfx = add_node();
        sfx->point(c.big);
        EXPECT_EQ(sfx->flat_player(0)->stream().get(), Sfx::stream(c.whistle).get());
        EXPECT_FLOAT_EQ(sfx->flat_player(0)->volume_db(), c.whistle_db);
        EXPECT_EQ(sfx->flat_player(1)->stream().get(), Sfx::stream("cheer").get());
        EXPECT_FLOAT_EQ(sfx->flat_player(1)->volume_db(), c.cheer_db);
        EXPECT_TRUE(sfx->flat_player(1)->is_playing());
    }
}

TEST_F(SfxNodeTest, WithoutOutputTheNodeDoesNothingButStreamsStillWork) {
    // SetUp opened the server, so it has to be closed before the node is created. TearDown then
    // closes it a second time.
    engine::AudioServer::get().close();
    Sfx* sfx = add_node();
    EXPECT_FALSE(sfx->enabled());
    EXPECT_EQ(sfx->crowd_player(), nullptr);
    EXPECT_EQ(sfx->positional_player(0), nullptr);
    sfx->play("bump");
    sfx->point(true);
    EXPECT_TRUE(Sfx::stream("poof"));
}

TEST_F(SfxNodeTest, UnknownNamePlaysNothing) {
    Sfx* sfx = add_node();
    sfx->play("trombone");
    EXPECT_FALSE(sfx->flat_player(0)->is_playing());
    EXPECT_FALSE(sfx->positional_player(0)->is_playing());
}

}  // namespace
}  // namespace tarku
