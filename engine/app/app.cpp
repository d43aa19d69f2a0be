#include "engine/app/app.hpp"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/audio/audio_server.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"

namespace engine {

namespace {
App* g_app = nullptr;

float srgb_channel_to_linear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}


// Keeps the GL driver's libraries loaded until the process ends. SDL unloads
// the driver when video shuts down; the driver's few allocations that live
// until exit would then sit in an unloaded library, where the leak checker of
// the test build can no longer tell they are the driver's.
void pin_gl_driver() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* name = info->dlpi_name;
            if (!name || !*name) return 0;
            for (const char* part : {"mesa", "gallium", "dri", "LLVM", "glapi", "libEGL", "libGLX", "libGL."})
                if (std::strstr(name, part)) {
                    dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
                    break;
                }
            return 0;
        },
        nullptr);
}

}  // namespace

App* App::get() { return g_app; }

glm::ivec4 App::fit_window(glm::ivec2 wanted, glm::ivec4 usable) {
    glm::ivec2 room(usable.z, usable.w);
    if (wanted.x <= 0 || wanted.y <= 0 || room.x <= 0 || room.y <= 0)
        return {usable.x, usable.y, std::max(wanted.x, 1), std::max(wanted.y, 1)};
    glm::ivec2 size = wanted;
    if (size.x > room.x || size.y > room.y) {
        // Whichever side runs out first sets the size; the other keeps the shape.
        const int64_t w = wanted.x, h = wanted.y;
        if (int64_t(room.y) * w <= int64_t(room.x) * h)
            size = glm::ivec2(int((w * room.y + h / 2) / h), room.y);
        else
            size = glm::ivec2(room.x, int((h * room.x + w / 2) / w));
        size = glm::clamp(size, glm::ivec2(1), room);
    }
    glm::ivec2 at = glm::ivec2(usable.x, usable.y) + (room - size) / 2;
    return {at.x, at.y, size.x, size.y};
}

App::App(AppOptions options) : _options(std::move(options)), _loop(_tree) {
    g_app = this;
    MainLoop::install_signal_handlers();
    if (!_options.headless && !_open_display())
        print_error("tarku: nenhuma tela disponível; rodando sem janela");
    if (has_display()) _start_devices();
    Input::get().follow_steps(_tree);
    _loop.before_frame = [this] { _poll_events(); };
    _loop.after_frame = [this] {
        _present();
        // "Just pressed" lasts until the end of the frame that saw the press.
        Input::get().end_frame();
    };
    // With vsync the display paces the frames; otherwise cap them.
    _loop.set_max_fps(has_display() && _options.vsync ? 0 : 60);
}

App::~App() {
    // Screens and services go while the context still exists.
    _tree.root()->remove_child(_tree.current_scene());
    Node* services = _tree.services();
    while (services->child_count() > 0) services->remove_child(services->child(-1));
    if (_devices_started) {
        AudioServer::get().close();
        Input::get().shutdown_gamepads();
    }
    if (_gl) SDL_GL_DeleteContext(_gl);
    if (_window) SDL_DestroyWindow(_window);
    if (_sdl_started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (g_app == this) g_app = nullptr;
}

bool App::_open_display() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log_warn(std::string("SDL video: ") + SDL_GetError());
        return false;
    }
    _sdl_started = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    glm::ivec4 frame(SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, _options.width, _options.height);
    SDL_Rect usable;
    if (_options.fit_display && SDL_GetDisplayUsableBounds(0, &usable) == 0)
        frame = fit_window({_options.width, _options.height}, {usable.x, usable.y, usable.w, usable.h});
    _window = SDL_CreateWindow(_options.title.c_str(), frame.x, frame.y, frame.z, frame.w, flags);
    if (!_window) {
        log_warn(std::string("SDL window: ") + SDL_GetError());
        return false;
    }
    if (_options.fit_display) _fit_frame_to_display();
    _gl = SDL_GL_CreateContext(_window);
    if (!_gl) {
        log_warn(std::string("OpenGL 3.3: ") + SDL_GetError());
        SDL_DestroyWindow(_window);
        _window = nullptr;
        return false;
    }
    SDL_GL_SetSwapInterval(_options.vsync ? 1 : 0);
    pin_gl_driver();
    return true;
}

// The title bar and borders come on top of the window's size, and the
// window manager tells them only once the window is up: shrink again if the
// whole frame would not fit the usable area.
void App::_fit_frame_to_display() {
    SDL_PumpEvents();
    int top = 0, left = 0, bottom = 0, right = 0;
    SDL_Rect usable;
    if (SDL_GetWindowBordersSize(_window, &top, &left, &bottom, &right) != 0 ||
        SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(_window), &usable) != 0)
        return;
    if (top + left + bottom + right <= 0) return;
    glm::ivec4 room(usable.x + left, usable.y + top, usable.w - left - right, usable.h - top - bottom);
    glm::ivec4 frame = fit_window(window_size(), room);
    SDL_SetWindowSize(_window, frame.z, frame.w);
    SDL_SetWindowPosition(_window, frame.x, frame.y);
}

void App::_start_devices() {
    _devices_started = true;
    std::string pads = Input::get().init_gamepads();
    if (!pads.empty()) log_warn(pads);
    // Sound only with a display: the room host and the tests without one stay silent.
    std::string audio = AudioServer::get().open_device();
    if (!audio.empty()) log_warn(audio);
}

glm::ivec2 App::window_size() const {
    if (!_window) return {_options.width, _options.height};
    int w = 0, h = 0;
    SDL_GetWindowSize(_window, &w, &h);
    return {w, h};
}

glm::ivec2 App::drawable_size() const {
    if (!_window) return {_options.width, _options.height};
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    return {w, h};
}

void App::_poll_events() {
    if (!_sdl_started) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) {
            close_requested.emit();
            if (close_requested.listener_count() == 0) _tree.quit(0);
        }
        Input::get().feed_sdl_event(e);
        sdl_event.emit(e);
    }
}

void App::_present() {
    if (!_window) return;
    glm::ivec2 size = drawable_size();
    glViewport(0, 0, size.x, size.y);
    // The clear colour is given in sRGB; the framebuffer is linear with sRGB output.
    glEnable(GL_FRAMEBUFFER_SRGB);
    glClearColor(srgb_channel_to_linear(_clear.x), srgb_channel_to_linear(_clear.y),
                 srgb_channel_to_linear(_clear.z), _clear.w);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (draw) draw();
    SDL_GL_SwapWindow(_window);
}

int App::run() { return _loop.run(); }

void App::run_frame(double real_delta) { _loop.run_frame(real_delta); }

}  // namespace engine
