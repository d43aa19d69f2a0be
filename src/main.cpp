// Tarku: the game, or with --server the dedicated room host.
#include <optional>
#include <string>

#include "engine/app/app.hpp"
#include "engine/core/command_line.hpp"
#include "engine/core/log.hpp"
#include "engine/render/canvas_renderer.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/ui_root.hpp"
#include "src/game/body_test_scene.hpp"
#include "src/net/net.hpp"
#include "src/shop/passe.hpp"
#include "src/shop/shop.hpp"
#include "src/ui/main_menu.hpp"
#include "src/ui/settings.hpp"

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
    int code = app.run();
    // Closing the room tells every client at once instead of leaving them to time out.
    net->leave();
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    engine::CommandLine::set(argc, argv);
    if (engine::CommandLine::has("--server")) return run_room_host();
    engine::App app(engine::AppOptions{});
    engine::CanvasRenderer canvas;
    if (app.has_display()) {
        engine::Renderer::get().attach(app);
        canvas.attach(app);
    }
    engine::UiRoot::attach(app);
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
