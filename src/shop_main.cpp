// The shop server: a headless process with no display, sound or interface.
#include "engine/core/command_line.hpp"
#include "src/shop/server/shop_main.hpp"

int main(int argc, char** argv) {
    engine::CommandLine::set(argc, argv);
    return tarku::ShopMain::run(engine::CommandLine::args());
}
