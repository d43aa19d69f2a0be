/*
 * Exercises whole-file replacement, synced appends, removal and size-limited reads against real
 * files, each test working in its own TempDir. The engine calls report success as an empty string
 * and failure as a message, so a test compares the result with "" and then looks at the disk for
 * surviving bytes and stray entries. Two tests provoke a half-finished write by lowering the
 * process-wide RLIMIT_FSIZE; they put the limit and the SIGXFSZ handler back before they check the
 * outcome.
 */
#include "engine/io/atomic_file.hpp"

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>

#include <gtest/gtest.h>

#include "temp_dir.hpp"

namespace {

using engine::read_file;
using engine::write_file_atomic;

TEST(AtomicFile, ReplacesContentsAndLeavesNoTemporary) {
    TempDir dir;
    std::string path = dir.file("settings.cfg");
    ASSERT_EQ(write_file_atomic(path, "first"), "");
    // The length 15 is 6 for "second", 1 for the nul and 8 for "with nul". Without it the
    // std::string would end at the nul and the test could not show that later bytes survive.
    ASSERT_EQ(write_file_atomic(path, std::string("second\0with nul", 15)), "");
    EXPECT_EQ(TempDir::read(path), std::string("second\0with nul", 15));
    EXPECT_EQ(dir.entry_count(), 1u);
}

TEST(AtomicFile, KeepsThePermissionsOfTheFileItReplaces) {
    TempDir dir;
    std::string path = dir.file("private.json");
    TempDir::write(path, "old");
    // 0600 is narrower than the 0644 a new file gets under the usual umask, so a replacement that
    // did not carry the old mode over would show up below.
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    ASSERT_EQ(write_file_atomic(path, "new"), "");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(AtomicFile, RefusedTargetsReportAnErrorAndChangeNothing) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("folder"));
    TempDir::write(dir.file("folder/inside"), "keep");
    const std::string targets[] = {
        dir.file("missing/settings.cfg"),  // the folder does not exist
        dir.file("folder"),                // the target is a folder
        dir.file("folder/"),               // no file name at all
        "",
    };
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        EXPECT_NE(write_file_atomic(target, "data"), "");
    }
    EXPECT_EQ(TempDir::read(dir.file("folder/inside")), "keep");
    // The count does not descend, so this 1 is "folder" itself; a temporary left beside it would
    // make it 2.
    EXPECT_EQ(dir.entry_count(), 1u);
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
}

// A write that fails halfway (here: the process may not grow files past a
// few bytes) must leave the old file whole and remove the partial copy.
TEST(AtomicFile, FailedWriteKeepsTheOldFile) {
    TempDir dir;
    std::string path = dir.file("loja.json");
    TempDir::write(path, "old contents");
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Growing a file past the limit raises SIGXFSZ, which ends the process by default. Once it is
    // ignored, the write fails with an error code that the engine can report.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = saved;
    // Only the soft limit moves. An unprivileged process cannot raise a lowered hard limit again,
    // so the restore below depends on rlim_max staying as it was.
    tiny.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    std::string error = write_file_atomic(path, std::string(4096, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_NE(error, "");
    EXPECT_NE(error.find("loja.json"), std::string::npos) << error;
    EXPECT_EQ(TempDir::read(path), "old contents");
    EXPECT_EQ(dir.entry_count(), 1u);
}

// A journal's records: each append is whole on disk or not there at all.
TEST(AppendFile, AppendsCreatesAndCutsAFailedAppendBack) {
    TempDir dir;
    std::string path = dir.file("loja.json.journal");
    ASSERT_EQ(engine::append_file_synced(path, "first\n"), "");
    ASSERT_EQ(engine::append_file_synced(path, "second\n"), "");
    EXPECT_EQ(TempDir::read(path), "first\nsecond\n");

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = saved;
    // The file already holds 13 bytes (6 + 7), so 19 of the 4096 new ones fit before the limit;
    // those 19 must be gone again afterwards.
    tiny.rlim_cur = 32;  // the append stops halfway
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    // Starts as true so that the check below proves the call itself stored false.
    bool cut_back_failed = true;
    std::string error = engine::append_file_synced(path, std::string(4096, 'x'), &cut_back_failed);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_NE(error.find("loja.json.journal"), std::string::npos) << error;
    EXPECT_FALSE(cut_back_failed);
    EXPECT_EQ(TempDir::read(path), "first\nsecond\n");

    EXPECT_NE(engine::append_file_synced(dir.file("sem-pasta/x"), "a"), "");
    EXPECT_FALSE(std::filesystem::exists(dir.file("sem-pasta")));
    EXPECT_EQ(engine::remove_file_synced(path), "");
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(engine::remove_file_synced(path), "");  // already gone is fine
}

TEST(ReadFile, ReadsUpToTheLimitAndRefusesMore) {
    TempDir dir;
    std::string path = dir.file("data");
    TempDir::write(path, "0123456789");
    std::string out = "untouched";
    EXPECT_EQ(read_file(path, 10, out), "");
    EXPECT_EQ(out, "0123456789");

    out = "untouched";
    // One byte over the limit is an error, not a shortened read, and the failed calls leave out as
    // it was.
    EXPECT_NE(read_file(path, 9, out), "");
    EXPECT_NE(read_file(dir.file("missing"), 100, out), "");
    EXPECT_NE(read_file(dir.path(), 100, out), "");  // a folder is not a file
    EXPECT_EQ(out, "untouched");
}

TEST(ReadFile, ReadsAnEmptyFile) {
    TempDir dir;
    std::string path = dir.file("empty");
    TempDir::write(path, "");
    // The old "x" shows that reading zero bytes still clears out, and that a limit of 0 admits an
    // empty file.
    std::string out = "x";
    EXPECT_EQ(read_file(path, 0, out), "");
    EXPECT_EQ(out, "");
}

}  // namespace
