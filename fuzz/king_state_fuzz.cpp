// The King of the Court state array reaches clients from the host inside
// every state record: any bytes must be refused cleanly, and an accepted
// array must survive a second trip unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/io/json_util.hpp"
#include "src/game/king/king_mode.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static tarku::KingMode* mode = new tarku::KingMode(tarku::KingConfig{}, 5);
    engine::Json array;
    if (!engine::parse_msgpack_limited(std::span<const uint8_t>(data, size), 64 * 1024, 8, array)) return 0;
    const engine::Json before = mode->to_array();
    if (!mode->from_array(array, 12).empty()) {
        if (mode->to_array() != before) std::abort();
        return 0;
    }
    const engine::Json applied = mode->to_array();
    tarku::KingMode copy(tarku::KingConfig{}, 5);
    if (!copy.from_array(applied, 12).empty() || copy.to_array() != applied) std::abort();
    (void)mode->clock_text();
    (void)mode->period_text();
    return 0;
}
