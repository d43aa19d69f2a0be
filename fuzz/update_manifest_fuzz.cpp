// The download site's manifest is outside input: any bytes must be refused
// cleanly or give a manifest whose texts are whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/io/json_util.hpp"
#include "src/net/update_manifest.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto manifest = tarku::UpdateManifest::parse(text);
    if (!manifest) return 0;
    if (!engine::is_valid_utf8(manifest->zip) || !engine::is_valid_utf8(manifest->sha256)) std::abort();
    if (manifest->name && !engine::is_valid_utf8(*manifest->name)) std::abort();
    (void)manifest->display_version();
    return 0;
}
