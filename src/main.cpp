// Tarku: the game, or with --server the dedicated room host.
#include <string>

#include "engine/app/app.hpp"
#include "engine/core/command_line.hpp"
#include "engine/core/log.hpp"

namespace {

constexpr int DEFAULT_PORT = 7777;

// "--port N" or "--port=N"; the later one wins.
int room_port() {
    int port = DEFAULT_PORT;
    const auto& args = engine::CommandLine::args();
    for (size_t i = 0; i < args.size(); ++i) {
        std::optional<long long> v;
        if (args[i] == "--port" && i + 1 < args.size())
            v = engine::parse_int(args[i + 1]);
        else if (args[i].rfind("--port=", 0) == 0)
            v = engine::parse_int(args[i].substr(7));
        else
            continue;
        port = v ? int(*v) : 0;
    }
    return port;
}

int run_room_host() {
    int port = room_port();
    if (port < 1 || port > 65535) {
        engine::print_error("Porta inválida: use um número de 1 a 65535.");
        return 1;
    }
    engine::AppOptions options;
    options.headless = true;
    engine::App app(options);
    app.loop().set_max_fps(60);
    engine::print_line("[sala] sala aberta na porta " + std::to_string(port));
    return app.run();
}

}  // namespace

int main(int argc, char** argv) {
    engine::CommandLine::set(argc, argv);
    if (engine::CommandLine::has("--server")) return run_room_host();
    engine::App app(engine::AppOptions{});
    app.tree().change_scene(std::make_unique<engine::Node>("Menu"));
    return app.run();
}
