/*
 * Runs engine::start_program and engine::executable_path against real processes. The start test
 * writes a shell script into a temporary folder, reaps it through wait_for and reads the file it
 * leaves behind; the failure test expects an error text and an untouched pid instead.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "engine/io/program.hpp"
#include "tests/updater/update_files.hpp"

namespace fs = std::filesystem;
using namespace tarku::test;

namespace {

// Gives -1 both when waitpid fails and when a signal ended the child, so neither can pass for exit
// code 0.
int wait_for(int pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Program, KnowsItsOwnExecutable) {
    std::string own = engine::executable_path();
    ASSERT_FALSE(own.empty());
    EXPECT_TRUE(fs::path(own).is_absolute());
    EXPECT_TRUE(fs::equivalent(own, "/proc/self/exe"));
}

// The new build must not hold the sockets of a room the old one had open.
TEST(Program, StartsWithoutArgumentsOrInheritedDescriptors) {
    fs::path folder = fresh_folder("program_start");
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);  // deliberately without close-on-exec
    constexpr int LEAK_FD = 200;
    // dup2 leaves close-on-exec off on the copy, so descriptor 200 would reach the script unless
    // start_program keeps it back.
    ASSERT_EQ(::dup2(pipe_fds[1], LEAK_FD), LEAK_FD);
    fs::path script = folder / "novo";
    fs::path marker = folder / "saida";
    write_bytes(script, "#!/bin/sh\n{ echo \"$#\"; [ -e /proc/$$/fd/" + std::to_string(LEAK_FD) +
                            " ] && echo herdou || echo limpo; } > '" + marker.string() + "'\n");
    fs::permissions(script, fs::perms(0700));
    int pid = 0;
    ASSERT_EQ(engine::start_program(script.string(), &pid), "");
    // Reaping first means the script has finished writing before its file is read.
    EXPECT_EQ(wait_for(pid), 0);
    EXPECT_EQ(read_bytes(marker), "0\nlimpo\n");
    ::close(LEAK_FD);
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    fs::remove_all(folder);
}

TEST(Program, AProgramThatCannotStartIsAnError) {
    fs::path folder = fresh_folder("program_missing");
    fs::path not_executable = folder / "texto";
    write_bytes(not_executable, "só texto");
    fs::permissions(not_executable, fs::perms(0600));
    // One path does not exist and the other lacks the execute bit; in both cases pid must keep its
    // 0.
    for (const fs::path& path : {folder / "nao-existe", not_executable}) {
        int pid = 0;
        EXPECT_NE(engine::start_program(path.string(), &pid), "") << path;
        EXPECT_EQ(pid, 0);
    }
    fs::remove_all(folder);
}

}  // namespace
