/*
 * Checks which folder the engine picks for a user's files and which file names it accepts there.
 * The fixture saves HOME and XDG_DATA_HOME before a test and puts them back after it, because the
 * folder is worked out from them and a leftover value would reach later tests in the same process.
 * The name checks run without the fixture.
 */
#include "engine/io/user_data.hpp"

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "temp_dir.hpp"

namespace {

// Points HOME and XDG_DATA_HOME at test values and puts them back after.
class UserDataEnv : public ::testing::Test {
protected:
    void SetUp() override {
        save("HOME", _home);
        save("XDG_DATA_HOME", _xdg);
    }
    void TearDown() override {
        restore("HOME", _home);
        restore("XDG_DATA_HOME", _xdg);
    }

    TempDir root;

private:
    static void save(const char* name, std::optional<std::string>& slot) {
        const char* value = std::getenv(name);
        // Copied into the slot, since a later setenv may invalidate the pointer. An unset variable
        // leaves the slot empty, which keeps it apart from one set to "".
        if (value != nullptr) slot = value;
    }
    static void restore(const char* name, const std::optional<std::string>& slot) {
        if (slot) {
            ::setenv(name, slot->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    std::optional<std::string> _home;
    std::optional<std::string> _xdg;
};

TEST_F(UserDataEnv, UsesXdgDataHomeAndCreatesTheFolder) {
    ::setenv("XDG_DATA_HOME", (root.path() + "/data/nested").c_str(), 1);
    std::string dir = engine::user_data_dir();
    EXPECT_EQ(dir, root.path() + "/data/nested/tarku");
    EXPECT_TRUE(std::filesystem::is_directory(dir));
    EXPECT_EQ(engine::user_path("settings.cfg"), dir + "/settings.cfg");
}

TEST_F(UserDataEnv, FallsBackToHomeWhenXdgIsUnsetOrRelative) {
    ::setenv("HOME", root.path().c_str(), 1);
    // Unset, empty and relative values must all give the folder under HOME. The cast gives the
    // list a single element type.
    for (const char* xdg : {static_cast<const char*>(nullptr), "", "relative/path"}) {
        SCOPED_TRACE(xdg == nullptr ? "unset" : xdg);
        if (xdg == nullptr) {
            ::unsetenv("XDG_DATA_HOME");
        } else {
            ::setenv("XDG_DATA_HOME", xdg, 1);
        }
        EXPECT_EQ(engine::user_data_dir(), root.path() + "/.local/share/tarku");
    }
    EXPECT_TRUE(std::filesystem::is_directory(root.path() + "/.local/share/tarku"));
}

TEST(UserPath, RefusesNamesThatLeaveTheFolder) {
    // The explicit length 3 keeps the zero byte inside the last name; without it the string would
    // end at "a", which is a plain name.
    const std::string refused[] = {
        "", ".", "..", "../settings.cfg", "a/b", "/etc/passwd", "a\\b", "x..y", std::string("a\0b", 3)};
    for (const std::string& name : refused) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(engine::is_plain_file_name(name));
        EXPECT_EQ(engine::user_path(name), "");
    }
    EXPECT_TRUE(engine::is_plain_file_name(".hidden.cfg"));
    EXPECT_TRUE(engine::is_plain_file_name("configurações.cfg"));
}

}  // namespace
