#pragma once

#include <functional>
#include <memory>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/main_loop.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/signal.hpp"

union SDL_Event;
struct SDL_Window;

namespace engine {

struct AppOptions {
    std::string title = "Tarku";
    int width = 1280;
    int height = 720;
    bool headless = false;  // never open a window (the room host, tools)
    bool vsync = true;
    int msaa = 4;
    // Shrinks the window, keeping its shape, to fit the display's usable area
    // (the screen less task bars) and centres it there.
    bool fit_display = false;
};

// The process's application: a scene tree on the core frame loop, with a
// window and a GL 3.3 core context on top when a display exists. Without one
// (asked for, or no video driver starts) it runs the loop alone and nothing
// touches GL or the audio device.
class App {
public:
    explicit App(AppOptions options);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // A window of `wanted` size placed in `usable` (x, y, w, h): as it is
    // when it fits, else shrunk keeping its shape; centred. Returns x, y, w, h.
    static glm::ivec4 fit_window(glm::ivec2 wanted, glm::ivec4 usable);

    // The running application, or null (tests build trees without one).
    static App* get();

    bool has_display() const { return _window != nullptr; }
    SceneTree& tree() { return _tree; }
    MainLoop& loop() { return _loop; }
    SDL_Window* window() const { return _window; }
    glm::ivec2 window_size() const;
    // Size of the drawable in pixels (differs from the window size on high-DPI screens).
    glm::ivec2 drawable_size() const;

    void set_clear_color(glm::vec4 srgb) { _clear = srgb; }
    glm::vec4 clear_color() const { return _clear; }

    // Runs frames until the tree quits or a stop signal; returns the exit code.
    int run();
    // One frame of the given length: events, the tree, drawing, present.
    void run_frame(double real_delta);

    // Every SDL event of a frame, before the tree runs (input, the UI).
    Signal<const SDL_Event&> sdl_event;
    // Draws the frame after the default clear (the renderer hooks in here).
    std::function<void()> draw;
    // The window was asked to close.
    Signal<> close_requested;

private:
    bool _open_display();
    void _fit_frame_to_display();
    void _poll_events();
    void _present();
    void _start_devices();

    AppOptions _options;
    SceneTree _tree;
    MainLoop _loop;
    SDL_Window* _window = nullptr;
    void* _gl = nullptr;
    glm::vec4 _clear{0.08f, 0.09f, 0.12f, 1.0f};
    bool _sdl_started = false;
    bool _devices_started = false;
};

}  // namespace engine
