/*
 * Feeds literal JSON text to UpdateManifest::parse and checks what comes back, without any
 * network. The rule under test is all or nothing: a usable version, zip and sha256 must be
 * present, or there is no manifest. The name is the exception, since a bad one is dropped and the
 * rest kept.
 */
#include <gtest/gtest.h>

#include <string>

#include "src/net/update_manifest.hpp"

using tarku::UpdateManifest;

namespace {

TEST(UpdateManifest, ReadsTheOfferedBuild) {
    auto m = UpdateManifest::parse(
        R"({"version": 18, "zip": "https://tarku.app/downloads/Tarku-18.zip", "sha256": "AbC0", "name": "1.11.0"})");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->version, 18);
    EXPECT_EQ(m->zip, "https://tarku.app/downloads/Tarku-18.zip");
    EXPECT_EQ(m->sha256, "AbC0");
    EXPECT_EQ(m->name, "1.11.0");
    EXPECT_EQ(m->display_version(), "1.11.0");
}

// The fraction is cut towards zero, so -3.7 reads as -3, and the range counts after the cut:
// 2147483647.9 still fits an int, 2147483648 does not.
TEST(UpdateManifest, VersionIsTheWholePartOfAFiniteNumber) {
    struct Case {
        const char* version;
        std::optional<int> read;
    };
    const Case cases[] = {
        {"18", 18},
        {"18.9", 18},
        {"-0.5", 0},
        {"-3.7", -3},
        {"2147483647", 2147483647},
        {"2147483647.9", 2147483647},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"1e300", std::nullopt},
        {"18446744073709551615", std::nullopt},
        {"\"18\"", std::nullopt},
        {"true", std::nullopt},
        {"null", std::nullopt},
        {"[18]", std::nullopt},
    };
    for (const Case& c : cases) {
        auto m = UpdateManifest::parse(std::string(R"({"version": )") + c.version + R"(, "zip": "z", "sha256": "s"})");
        // Stops the test on a mismatch, so c.read holds a value whenever m does below.
        ASSERT_EQ(m.has_value(), c.read.has_value()) << c.version;
        if (m) {
            EXPECT_EQ(m->version, *c.read) << c.version;
        }
    }
}

TEST(UpdateManifest, ABrokenManifestIsIgnoredWhole) {
    // Besides missing and mistyped fields, the list has NaN, which JSON lacks, a byte that is not
    // valid UTF-8, and deep nesting in a field that is otherwise unused.
    for (const char* body : {
             "",
             "[]",
             "18",
             "\"texto\"",
             "{",
             R"({"zip": "z", "sha256": "s"})",
             R"({"version": 18, "sha256": "s"})",
             R"({"version": 18, "zip": "z"})",
             R"({"version": 18, "zip": 5, "sha256": "s"})",
             R"({"version": 18, "zip": "z", "sha256": ["s"]})",
             R"({"version": NaN, "zip": "z", "sha256": "s"})",
             "{\"version\": 18, \"zip\": \"\xff\", \"sha256\": \"s\"}",
             R"({"version": 18, "zip": "z", "sha256": "s", "x": [[[[[[[[[[1]]]]]]]]]]})",
         }) {
        EXPECT_FALSE(UpdateManifest::parse(body)) << body;
    }
    // The padding alone is MAX_BYTES long, so the whole text exceeds it; apart from its length the
    // manifest is well formed.
    std::string huge = R"({"version": 18, "zip": "z", "sha256": "s", "x": ")" +
                       std::string(UpdateManifest::MAX_BYTES, 'a') + "\"}";
    EXPECT_FALSE(UpdateManifest::parse(huge));
}

TEST(UpdateManifest, ANameThatIsNoTextCountsAsAbsent) {
    for (const char* name : {"5", "null", "{}", "false"}) {
        auto m = UpdateManifest::parse(std::string(R"({"version": 19, "zip": "z", "sha256": "s", "name": )") + name +
                                       "}");
        ASSERT_TRUE(m) << name;
        EXPECT_FALSE(m->name) << name;
        EXPECT_EQ(m->display_version(), "build 19");
    }
    // An empty string is still text, so it is kept as a name and not treated as absent.
    auto empty_name = UpdateManifest::parse(R"({"version": 19, "zip": "z", "sha256": "s", "name": ""})");
    ASSERT_TRUE(empty_name);
    EXPECT_EQ(empty_name->name, "");
}

}  // namespace
