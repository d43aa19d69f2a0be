// Settings files can be edited by hand or damaged on disk: parsing any bytes
// must fail cleanly or skip the lines that do not read, and whatever was read
// must write back to text that parses to the same contents.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/io/config_file.hpp"

namespace {

// What was read must write back to text that parses whole to the same contents.
void check_round_trip(const engine::ConfigFile& config) {
    std::string written = config.to_text();
    engine::ConfigFile reread;
    if (!reread.parse(written).empty()) std::abort();
    if (reread.to_text() != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // Line by line, the good lines are kept whatever the others hold.
    engine::ConfigFile readable;
    const bool skipped_some = !readable.parse_readable(text).empty();
    check_round_trip(readable);

    engine::ConfigFile config;
    if (!config.parse(text).empty()) return 0;
    if (skipped_some || config.to_text() != readable.to_text()) std::abort();  // a whole read loses nothing
    check_round_trip(config);
    return 0;
}
