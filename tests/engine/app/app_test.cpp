#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <signal.h>
#include <stb_image_write.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/app.hpp"
#include "tests/support/socket_wait.hpp"

namespace {

// Starts a program with its output in a pipe; returns the pid.
// `out_fd` reads what the program prints, its error stream too when `errors`.
pid_t spawn(const std::vector<std::string>& argv, int* out_fd, const char* video_driver, bool errors = false) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        if (errors) dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        if (video_driver) setenv("SDL_VIDEODRIVER", video_driver, 1);
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(fds[1]);
    *out_fd = fds[0];
    return pid;
}

std::string read_line(int fd) {
    std::string line;
    char c;
    while (read(fd, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

int wait_exit(pid_t pid) {
    int status = 0;
    if (test_support::wait_until([&] { return waitpid(pid, &status, WNOHANG) == pid; }, {},
                                 test_support::SOCKET_WAIT_MS, 10))
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -2;  // did not stop
}

}  // namespace

TEST(AppProcess, RoomHostRunsHeadlessAndStopsOnSignals) {
    for (int sig : {SIGTERM, SIGINT}) {
        int out = -1;
        // No video driver at all: the room host must not need one.
        // A port of this run's own, so parallel runs do not collide.
        std::string port = std::to_string(20000 + getpid() % 20000);
        pid_t pid = spawn({TARKU_BINARY, "--server", "--port", port}, &out, "nonexistent");
        ASSERT_GT(pid, 0);
        EXPECT_EQ(read_line(out), "[sala] sala aberta na porta " + port);
        kill(pid, sig);
        EXPECT_EQ(wait_exit(pid), 0) << "signal " << sig;
        close(out);
    }
}

TEST(AppProcess, GameWithoutADisplayFallsBackToHeadless) {
    int out = -1;
    pid_t pid = spawn({TARKU_BINARY}, &out, "nonexistent", true);
    ASSERT_GT(pid, 0);
    // Said once it runs headless, its stop signals already handled.
    const std::string headless = "tarku: nenhuma tela disponível; rodando sem janela";
    std::string line;
    do line = read_line(out);
    while (line != headless && !line.empty());
    EXPECT_EQ(line, headless);
    kill(pid, SIGTERM);
    EXPECT_EQ(wait_exit(pid), 0);
    close(out);
}

// Opens the real window on the offscreen driver and reads back one frame.
TEST(AppWindow, ClearsToItsColourAndSavesAScreenshot) {
    engine::App app(engine::AppOptions{.title = "Tarku", .width = 320, .height = 180, .vsync = false});
    if (!app.has_display()) GTEST_SKIP() << "no GL display on this machine";
    app.set_clear_color({1.0f, 0.5f, 0.0f, 1.0f});
    std::array<unsigned char, 4> pixel{};
    std::vector<unsigned char> rgba;
    glm::ivec2 size = app.drawable_size();
    app.draw = [&] {
        rgba.resize(size_t(size.x) * size.y * 4);
        glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glReadPixels(size.x / 2, size.y / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    };
    app.run_frame(1.0 / 60.0);
    // sRGB in, sRGB out: the orange comes back as given.
    EXPECT_NEAR(pixel[0], 255, 2);
    EXPECT_NEAR(pixel[1], 128, 3);
    EXPECT_NEAR(pixel[2], 0, 2);
    ASSERT_FALSE(rgba.empty());
    stbi_flip_vertically_on_write(1);
    EXPECT_NE(stbi_write_png("app_window.png", size.x, size.y, 4, rgba.data(), size.x * 4), 0);
}
