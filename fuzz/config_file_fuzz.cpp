// Settings files can be edited by hand or damaged on disk: parsing any bytes
// must fail cleanly, and whatever parses must write back to text that parses
// to the same contents.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/io/config_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::ConfigFile config;
    if (!config.parse(text).empty()) return 0;
    std::string written = config.to_text();
    engine::ConfigFile reread;
    if (!reread.parse(written).empty()) std::abort();
    if (reread.to_text() != written) std::abort();
    return 0;
}
