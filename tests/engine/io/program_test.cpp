#include <gtest/gtest.h>

#include <filesystem>

#include "engine/io/program.hpp"
#include "tests/engine/io/temp_dir.hpp"

using namespace engine;

namespace {

// An installed game keeps its shipped folders beside the program; a program
// run where it was built without its copies finds them in the source tree.
TEST(ShippedFolder, BesideTheProgramFirstThenTheFallback) {
    struct Case {
        const char* name;
        bool beside;
        bool fallback;
        const char* expected;  // "program" or "fallback"
    };
    const Case cases[] = {
        {"installed, sources also there", true, true, "program"},
        {"installed, away from the sources", true, false, "program"},
        {"run without copies", false, true, "fallback"},
        {"nowhere: named where an install keeps it", false, false, "program"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir root;
        const std::string program = root.file("bin"), fallback = root.file("src");
        std::filesystem::create_directories(program);
        std::filesystem::create_directories(fallback);
        if (c.beside) std::filesystem::create_directories(program + "/assets");
        if (c.fallback) std::filesystem::create_directories(fallback + "/assets");
        const std::string expected = (std::string(c.expected) == "program" ? program : fallback) + "/assets";
        EXPECT_EQ(shipped_folder("assets", program, fallback), expected);
    }
    // A file of that name is no folder.
    TempDir root;
    TempDir::write(root.file("assets"), "x");
    EXPECT_EQ(shipped_folder("assets", root.path(), ""), root.file("assets"));
}

}  // namespace
