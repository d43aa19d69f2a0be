#include "src/shop/server/shop_main.hpp"

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "engine/core/command_line.hpp"
#include "engine/core/log.hpp"
#include "engine/core/main_loop.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/io/user_data.hpp"

namespace tarku {

ShopMain::Options ShopMain::read_options(const std::vector<std::string>& args) {
    Options options;
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--port") {
            auto port = engine::parse_int(args[i + 1]);
            if (port && *port >= 0 && *port <= 65535) options.port = int(*port);
        } else if (args[i] == "--data") {
            options.data_path = args[i + 1];
        }
    }
    return options;
}

ShopServer::Settings ShopMain::settings_from_environment() {
    ShopServer::Settings settings;
    if (const char* site = std::getenv("TARKU_SITE_URL"); site && *site) settings.site_url = site;
    if (const char* keys = std::getenv("TARKU_KEYS_URL"); keys && *keys) settings.keys_url = keys;
    // Tests fold a small journal to reach every step of a fold quickly.
    if (const char* fold = std::getenv("TARKU_SHOP_FOLD_BYTES"); fold && *fold) {
        if (auto bytes = engine::parse_int(fold); bytes && *bytes > 0)
            settings.sources.fold_bytes = size_t(*bytes);
    }
    return settings;
}

int ShopMain::run(const std::vector<std::string>& args) {
    Options options = read_options(args);
    if (options.data_path.empty()) options.data_path = engine::user_path("loja.json");

    engine::SceneTree tree;
    engine::MainLoop loop(tree);
    engine::MainLoop::install_signal_handlers();
    loop.set_max_fps(FPS);
    auto* server = tree.root()->make_child<ShopServer>(settings_from_environment());
    std::string error = server->start(options.port, options.data_path);
    if (!error.empty()) {
        engine::print_error(error);
        return 1;
    }

    // Frames keep the timers at 30 a second; between them the loop sleeps on
    // the sockets, so a request is answered as soon as its last byte arrives.
    // A stop signal is only looked at between requests: none is cut between
    // its change and its save.
    using clock = std::chrono::steady_clock;
    const auto frame_length =
        std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / FPS));
    auto last_frame = clock::now();
    auto next_frame = last_frame;
    while (!loop.stopping()) {
        auto now = clock::now();
        if (now >= next_frame) {
            loop.run_frame(std::chrono::duration<double>(now - last_frame).count());
            last_frame = now;
            next_frame += frame_length;
            if (next_frame < now) next_frame = now + frame_length;
        }
        auto wait = std::chrono::duration<double, std::milli>(next_frame - clock::now()).count();
        server->serve(std::max(0, int(std::ceil(wait))));
    }
    return 0;
}

}  // namespace tarku
