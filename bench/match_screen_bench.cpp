// The whole game's frame: a real match screen (the match controller with its
// CPU players, the dressed venue, the crowd, the HUD, the particles) drawn
// offscreen at 1280x720 without multisampling, through the wide view, while
// the rally runs. Reports the median frame time over the frames and where one
// frame's triangles and draw calls went, by pass and by scene group.
// Goal: the 6-a-side gym at 30 frames per second or more.
//
// TARKU_BENCH_PICTURES=<folder> also saves the wide, the follow and the TV
// view of the gym 6v6 and the beach 3v3 there, for a look before and after a
// change.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include "bench/frame_table.hpp"
#include "engine/app/app.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/input/input.hpp"
#include "engine/render/canvas_renderer.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/ui_root.hpp"
#include "src/game/match/court.hpp"
#include "src/game/match/game.hpp"
#include "src/game/presentation/intro.hpp"
#include "src/settings/settings.hpp"

namespace {

using namespace engine;

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;
constexpr double FRAME = 1.0 / 60.0;

double main_thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1.0e6;
}

int frames() {
    const char* env = std::getenv("TARKU_BENCH_FRAMES");
    int n = env ? std::atoi(env) : 0;
    return n > 0 ? n : 200;
}

// A match screen in a window of its own, with a user data folder of its own
// so nothing of the player's is read or written.
class MatchScreen {
public:
    MatchScreen(int arena, int team_size) {
        _home = std::filesystem::temp_directory_path() / ("match_screen_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(_home);
        ::setenv("XDG_DATA_HOME", _home.c_str(), 1);
        _app = std::make_unique<App>(AppOptions{.width = WIDTH, .height = HEIGHT, .vsync = false});
        if (!_app->has_display()) return;
        Renderer::get().attach(*_app);
        Renderer::get().set_msaa_samples(1);
        _canvas.attach(*_app);
        // Every draw done before the clock stops.
        Renderer::get().overlay.connect(&_owner, [] { glFinish(); });
        UiRoot::of(_app->tree()).set_viewport_size({float(WIDTH), float(HEIGHT)});
        _app->tree().services()->make_child<tarku::Settings>();
        auto screen = std::make_unique<tarku::Game>();
        screen->team_size = team_size;
        screen->arena = arena;
        screen->seed = 11;
        _game = _app->tree().root()->add_child(std::move(screen));
        _game->_set_difficulty(_game->difficulty);
        if (_game->_intro) _game->_intro->skip();
        _app->tree().frame(FRAME);
    }
    ~MatchScreen() {
        if (_app && _game) _app->tree().root()->remove_child(_game);
        _app.reset();
        tarku::Court::setup(1);
        std::filesystem::remove_all(_home);
    }

    bool ready() const { return _game != nullptr; }

    // wide: the chase camera's wide framing; follow: the chase camera close; tv: the fixed camera.
    void view(const std::string& name) {
        _game->proto_view = name != "follow";
        _game->_set_chase_view(name != "tv");
    }

    // One drawn frame of play; the local player serves when it is his turn,
    // a short press once the serve's delay is over.
    double frame(bool drawn = true) {
        if (_serve_hold > 0 && --_serve_hold == 0) Input::get().action_release("p1_action");
        _serve_wait = _game->local_serving() ? _serve_wait + 1 : 0;
        if (_serve_hold == 0 && _serve_wait > SERVE_DELAY_FRAMES) {
            Input::get().action_press("p1_action", 1.0f);
            _serve_hold = 4;
            _serve_wait = 0;
        }
        auto start = std::chrono::steady_clock::now();
        double cpu_start = main_thread_cpu_ms();
        if (drawn)
            _app->run_frame(FRAME);
        else
            _app->tree().frame(FRAME);
        last_cpu_ms = main_thread_cpu_ms() - cpu_start;
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }

    // The main thread's own CPU time in the last frame: on a shared machine
    // it moves far less with the load than the wall clock does.
    double last_cpu_ms = 0.0;

    // Plays on undrawn until the ball is in the air.
    void until_rally(int limit) {
        for (int i = 0; i < limit; ++i) {
            if (_game->phase == tarku::Game::RALLY) return;
            frame(false);
        }
    }

    void save(const std::string& path) {
        Renderer::get().request_screenshot(path);
        frame();
    }

private:
    std::filesystem::path _home;
    std::unique_ptr<App> _app;
    CanvasRenderer _canvas;
    Object _owner;
    tarku::Game* _game = nullptr;
    static constexpr int SERVE_DELAY_FRAMES = 60;
    int _serve_hold = 0;
    int _serve_wait = 0;
};

// range(0): the arena; range(1): players a side.
void BM_MatchScreen(benchmark::State& state) {
    int arena = int(state.range(0)), size = int(state.range(1));
    MatchScreen screen(arena, size);
    if (!screen.ready()) {
        state.SkipWithError("no GL display");
        return;
    }
    screen.view("wide");
    screen.until_rally(600);
    for (int i = 0; i < 5; ++i) screen.frame();  // programs and uploads
    std::vector<double> times;
    std::vector<double> cpu_times;
    for (auto _ : state) {
        for (int i = 0; i < frames(); ++i) {
            times.push_back(screen.frame());
            cpu_times.push_back(screen.last_cpu_ms);
        }
    }
    auto median_of = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    double median = median_of(times);
    state.counters["main_cpu_ms"] = median_of(cpu_times);
    const FrameStats& stats = Renderer::get().stats();
    state.counters["ms_median"] = median;
    state.counters["fps"] = median > 0.0 ? 1000.0 / median : 0.0;
    state.counters["draw_calls"] = stats.draw_calls;
    state.counters["triangles"] = double(stats.triangles);
    tarku::print_frame_table(std::string(arena == tarku::Court::GYM ? "gym " : "beach ") +
                                 std::to_string(size) + "v" + std::to_string(size) +
                                 ", wide view, last frame",
                             stats);

    const char* pictures = std::getenv("TARKU_BENCH_PICTURES");
    if (pictures && *pictures) {
        std::filesystem::create_directories(pictures);
        std::string stem = std::string(pictures) + "/" + (arena == tarku::Court::GYM ? "gym" : "beach") +
                           std::to_string(size) + "v" + std::to_string(size) + "_";
        for (const char* v : {"wide", "follow", "tv"}) {
            screen.view(v);
            for (int i = 0; i < 3; ++i) screen.frame();
            screen.save(stem + v + ".png");
        }
    }
}

BENCHMARK(BM_MatchScreen)
    ->Args({tarku::Court::GYM, 6})
    ->Args({tarku::Court::BEACH, 3})
    ->ArgNames({"arena", "size"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
