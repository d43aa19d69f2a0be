/*
 * Drives the rewarded-video service through a scripted plug-in, with time moved by hand in
 * quarter-second frames. A test builds the service with make() or make_scripted(), plays the
 * plug-in's part (load finished, load failed, reward, dismissal) and then reads the service's
 * flags, the plug-in's call counters and the recorded results. Those results keep their order,
 * which shows when a refused show answers relative to the one already running.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/command_line.hpp"
#include "engine/core/scene_tree.hpp"
#include "src/shop/client/ads.hpp"
#include "src/shop/client/scripted_ad_plugin.hpp"

namespace tarku {
namespace {

using Json = nlohmann::ordered_json;

class AdsTest : public ::testing::Test {
protected:
    // The command line is shared by the whole process, so --fake-ads would otherwise reach the
    // next test.
    void TearDown() override { engine::CommandLine::set(std::vector<std::string>{}); }

    Ads* make(std::unique_ptr<AdPlugin> plugin, std::vector<std::string> args = {}) {
        // Set before Ads is made, because the tests read `available` straight after construction.
        // `changed` is connected afterwards, so `changes` leaves out anything emitted while Ads is
        // being made.
        engine::CommandLine::set(args);
        Ads* ads = tree.services()->make_child<Ads>(std::move(plugin));
        ads->changed.connect([this] { ++changes; });
        return ads;
    }
    Ads* make_scripted() {
        auto plugin = std::make_unique<ScriptedAdPlugin>();
        // Taken before the move: Ads gets the ownership, and `api` is usable only while the
        // plug-in lives.
        api = plugin.get();
        return make(std::move(plugin));
    }
    void run(double seconds) {
        // The small margin keeps rounding from adding a frame: run(1.25) makes exactly 5 frames,
        // the last starting at t = 1.0.
        for (double t = 0.0; t < seconds - 1e-9; t += 0.25) tree.frame(0.25);
    }
    // Records each call of `done`.
    Ads::Done recorder() {
        return [this](bool r) { results.push_back(r); };
    }

    engine::SceneTree tree;
    ScriptedAdPlugin* api = nullptr;
    int changes = 0;
    std::vector<bool> results;
};

TEST_F(AdsTest, WithoutPluginNothingIsEverAvailable) {
    Ads* ads = make(nullptr);
    EXPECT_FALSE(ads->available);
    ads->show_ad("id", recorder());
    // 40 seconds outlast the 30-second retry, so a load attempted late would show up too.
    run(40);
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_EQ(changes, 0);

    auto absent = std::make_unique<ScriptedAdPlugin>();
    absent->is_present = false;
    ScriptedAdPlugin* raw = absent.get();
    Ads* second = make(std::move(absent));
    EXPECT_FALSE(second->available);
    run(40);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(raw->initialize_calls + raw->load_calls, 0);
}

TEST_F(AdsTest, FakeVideoEndsRewardedAfterItsLengthAndRefusesASecondShow) {
    auto plugin = std::make_unique<ScriptedAdPlugin>();
    ScriptedAdPlugin* raw = plugin.get();
    Ads* ads = make(std::move(plugin), {"--fake-ads"});
    EXPECT_TRUE(ads->available);
    EXPECT_TRUE(ads->loaded);
    EXPECT_EQ(raw->initialize_calls + raw->load_calls, 0);  // the plug-in is never touched
    ads->show_ad("id", recorder());
    EXPECT_TRUE(ads->showing);
    ads->show_ad("id", recorder());
    // The refusal is reported at once, while the first show is still running; that is why false
    // stands before true in the final list.
    EXPECT_EQ(results, std::vector<bool>{false});
    run(1.25);
    EXPECT_EQ(results.size(), 1u);
    // This frame brings the total to 1.5 seconds, where the fake video ends.
    run(0.25);
    EXPECT_EQ(results, (std::vector<bool>{false, true}));
    EXPECT_FALSE(ads->showing);
    EXPECT_TRUE(ads->loaded);
    EXPECT_EQ(changes, 0);
}

TEST_F(AdsTest, StartInitialisesOnceAndLoadsTheUnit) {
    Ads* ads = make_scripted();
    EXPECT_TRUE(ads->available);
    EXPECT_FALSE(ads->loaded);
    EXPECT_EQ(api->initialize_calls, 1);
    EXPECT_EQ(api->load_calls, 1);
    EXPECT_EQ(api->last_unit, Ads::REWARDED_UNIT);
    ads->show_ad("id", recorder());
    EXPECT_EQ(results, std::vector<bool>{false});  // nothing loaded yet
    ASSERT_TRUE(api->finish_load());
    EXPECT_TRUE(ads->loaded);
    EXPECT_EQ(changes, 1);
    run(60);
    EXPECT_EQ(api->load_calls, 1);  // one video held, no further loads
}

TEST_F(AdsTest, FailedLoadIsRetriedEveryThirtySeconds) {
    Ads* ads = make_scripted();
    ASSERT_TRUE(api->fail_load(Json{{"message", "No fill"}}));
    EXPECT_DOUBLE_EQ(ads->retry_left(), Ads::RETRY);
    run(29.75);
    EXPECT_EQ(api->load_calls, 1);
    run(0.25);
    EXPECT_EQ(api->load_calls, 2);
    // The error may be any JSON, here a bare number instead of an object; the retry must not
    // depend on its form.
    ASSERT_TRUE(api->fail_load(Json(3)));
    run(30);
    EXPECT_EQ(api->load_calls, 3);
    EXPECT_FALSE(ads->loaded);
    EXPECT_EQ(changes, 0);
}

TEST_F(AdsTest, ShowEndsByItsReports) {
    struct Case {
        const char* name;
        bool reward;
        bool fail;
        bool expected;
    };
    const Case cases[] = {
        {"reward then dismiss", true, false, true},
        {"closed before the reward", false, false, false},
        {"failed to show", false, true, false},
    };
    for (const Case& c : cases) {
        // The fixture's records outlive a case, so they are reset, while the plug-in's counters
        // start afresh with each new plug-in.
        results.clear();
        changes = 0;
        Ads* ads = make_scripted();
        ASSERT_TRUE(api->finish_load());
        ads->show_ad("0123456789abcdef", recorder());
        EXPECT_TRUE(ads->showing) << c.name;
        EXPECT_FALSE(ads->loaded) << c.name;
        EXPECT_EQ(changes, 2) << c.name;  // loaded, then showing
        ASSERT_EQ(api->verification_users.size(), 1u);
        EXPECT_EQ(api->verification_users[0].second, "0123456789abcdef");
        ads->show_ad("x", recorder());
        EXPECT_EQ(results, std::vector<bool>{false}) << "a second show while one is on screen";
        if (c.reward) {
            ASSERT_TRUE(api->reward());
        }
        if (c.fail) {
            ASSERT_TRUE(api->fail_show(Json("internal")));
        } else {
            ASSERT_TRUE(api->dismiss());
        }
        // The leading false comes from the refused second show, the other entry from the video
        // itself.
        EXPECT_EQ(results, (std::vector<bool>{false, c.expected})) << c.name;
        EXPECT_FALSE(ads->showing);
        EXPECT_EQ(api->destroyed, api->shown) << c.name;
        EXPECT_EQ(api->load_calls, 2) << "the next video loads at once";
        EXPECT_FALSE(api->dismiss()) << "nothing is left showing";
        ads->queue_free();
        // A frame of zero seconds lets the queued removal happen without moving any timer, before
        // the next case adds its own Ads.
        tree.frame(0.0);
    }
}

}  // namespace
}  // namespace tarku
