#pragma once

#include <string>
#include <vector>

#include "src/shop/server/shop_server.hpp"

namespace tarku {

// The shop server process: reads the command line and the endpoint
// overrides, starts ShopServer and runs its frames until SIGINT or SIGTERM.
class ShopMain {
public:
    static constexpr int FPS = 30;

    struct Options {
        int port = ShopServer::DEFAULT_PORT;
        std::string data_path;  // empty: "loja.json" in the user's data folder
    };

    // "--port N" and "--data PATH"; anything else, and an option with
    // nothing after it, is ignored.
    static Options read_options(const std::vector<std::string>& args);
    // The built-in endpoints with TARKU_SITE_URL and TARKU_KEYS_URL applied.
    static ShopServer::Settings settings_from_environment();
    // Runs the server; the process's exit code.
    static int run(const std::vector<std::string>& args);
};

}  // namespace tarku
