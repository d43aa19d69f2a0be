// JSON and MessagePack from peers and HTTP clients: any bytes must be refused
// cleanly or give a value that survives a trip through both encodings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "engine/io/json_util.hpp"

namespace {

constexpr size_t MAX_BYTES = 64 * 1024;
constexpr int MAX_DEPTH = 16;

void check_round_trip(const engine::Json& value) {
    if (!engine::all_numbers_finite(value)) std::abort();
    std::vector<uint8_t> packed = engine::dump_msgpack(value);
    engine::Json unpacked;
    if (!engine::parse_msgpack_limited(packed, packed.size(), MAX_DEPTH, unpacked)) std::abort();
    if (engine::dump_json(unpacked) != engine::dump_json(value)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::Json value;
    if (engine::parse_json_limited(text, MAX_BYTES, MAX_DEPTH, value)) check_round_trip(value);

    engine::Json unpacked;
    if (engine::parse_msgpack_limited(std::span<const uint8_t>(data, size), MAX_BYTES, MAX_DEPTH, unpacked)) {
        (void)engine::get_int(unpacked, "id", 0, 0, 100);
        (void)engine::get_string(unpacked, "nome", "", 16);
        (void)engine::get_vec3(unpacked, "pos", glm::vec3(0.0f));
        (void)engine::dump_json(unpacked);
    }
    return 0;
}
