// Tarku: the game, or with --server the dedicated room host.
#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "engine/app/app.hpp"
#include "engine/core/command_line.hpp"
#include "engine/core/log.hpp"
#include "engine/render/canvas_renderer.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/software_gl.hpp"
#include "engine/ui/ui_root.hpp"
#include "src/game/match/body_test_scene.hpp"
#include "src/net/net.hpp"
#include "src/settings/settings.hpp"
#include "src/shop/client/passe.hpp"
#include "src/shop/client/shop.hpp"
#include "src/ui/main_menu.hpp"
#include "src/ui/ui_theme.hpp"

namespace {

// "--port N" or "--port=N", the later one winning; nothing when the last one
// given is not a port number (it would otherwise host on a port nobody meant).
std::optional<int> room_port() {
    int port = tarku::Net::DEFAULT_PORT;
    const auto& args = engine::CommandLine::args();
    for (size_t i = 0; i < args.size(); ++i) {
        std::optional<long long> v;
        if (args[i] == "--port" && i + 1 < args.size())
            v = engine::parse_int(args[i + 1]);
        else if (args[i].rfind("--port=", 0) == 0)
            v = engine::parse_int(args[i].substr(7));
        else
            continue;
        port = v && *v >= 1 && *v <= 65535 ? int(*v) : 0;
    }
    if (port == 0) return std::nullopt;
    return port;
}

// Test switch "--test-clock=N" (1 to 8): the room host plays N match ticks
// per frame of 1/60 s, so that a whole match fits in a short test. Absent or
// out of range, the clock is the real one.
int test_clock() {
    const auto& args = engine::CommandLine::args();
    for (const std::string& a : args) {
        if (a.rfind("--test-clock=", 0) != 0) continue;
        std::optional<long long> v = engine::parse_int(a.substr(13));
        if (v && *v >= 1 && *v <= engine::SceneTree::MAX_STEPS) return int(*v);
    }
    return 1;
}

// Frames of a fixed length, each `steps` fixed steps long, at the loop's cap.
int run_fast_clock(engine::App& app, int steps) {
    using clock = std::chrono::steady_clock;
    engine::MainLoop& loop = app.loop();
    while (!loop.stopping()) {
        const auto next = clock::now() + std::chrono::microseconds(1000000 / std::max(loop.max_fps(), 1));
        loop.run_frame(engine::SceneTree::STEP * steps);
        while (!loop.stopping() && clock::now() < next) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return app.tree().quit_requested() ? app.tree().exit_code() : 0;
}

// No screens and no member of its own room: the session service runs the
// room and switches between the (empty) lobby and the match screens.
int run_room_host() {
    std::optional<int> port = room_port();
    if (!port) {
        engine::print_error("Porta inválida: use um número de 1 a 65535.");
        return 1;
    }
    engine::AppOptions options;
    options.headless = true;
    engine::App app(options);
    app.loop().set_max_fps(60);
    auto* net = app.tree().services()->make_child<tarku::Net>();
    // The economy services exist in every mode; the room host never asks them to send anything.
    app.tree().services()->make_child<tarku::Shop>();
    app.tree().services()->make_child<tarku::Passe>();
    std::string error = net->host(*port, true);
    if (!error.empty()) {
        engine::print_error(error);
        return 1;
    }
    const int steps = test_clock();
    int code = steps > 1 ? run_fast_clock(app, steps) : app.run();
    // Closing the room tells every client at once instead of leaving them to time out.
    net->leave();
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    engine::CommandLine::set(argc, argv);
    if (engine::CommandLine::has("--server")) return run_room_host();
    engine::App app(engine::AppOptions{.fit_display = true});
    engine::CanvasRenderer canvas;
    if (app.has_display()) {
        engine::Renderer::get().attach(app);
        canvas.attach(app);
        // On a CPU rasteriser four samples a pixel cost a third of the frame; edges go plain there.
        if (engine::SoftwareGl::current()) {
            engine::Renderer::get().set_msaa_samples(1);
            engine::log_info("Renderização por software: sem suavização de bordas");
        }
    }
    engine::UiRoot::attach(app).set_design_size(tarku::UiTheme::DESIGN_SIZE);
    app.tree().services()->make_child<tarku::Net>();
    app.tree().services()->make_child<tarku::Settings>();
    app.tree().services()->make_child<tarku::Shop>();
    app.tree().services()->make_child<tarku::Passe>();
    if (engine::CommandLine::has("--body-test"))
        app.tree().change_scene(std::make_unique<tarku::BodyTestScene>());
    else
        app.tree().change_scene(std::make_unique<tarku::MainMenu>());
    return app.run();
}
