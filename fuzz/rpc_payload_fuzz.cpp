// Feeds arbitrary packets to the remote-call decoder and the argument checks
// a host runs before any handler sees a call.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/net/rpc_codec.hpp"
#include "engine/net/wire_value.hpp"

using engine::WireType;
using engine::WireValue;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto message = engine::RpcCodec::decode(bytes);
    if (!message || message->notice) return 0;
    static const WireType INPUT[] = {WireType::INT,    WireType::INT,  WireType::VEC3, WireType::VEC3,
                                     WireType::BOOL,   WireType::INT,  WireType::VEC3, WireType::BOOL,
                                     WireType::NUMBER, WireType::BOOL, WireType::BOOL, WireType::BOOL};
    static const WireType SNAPSHOT[] = {WireType::INT, WireType::FLOATS};
    static const WireType HELLO[] = {WireType::INT, WireType::ANY};
    WireValue::matches_all(message->args, INPUT);
    WireValue::matches_all(message->args, SNAPSHOT);
    WireValue::matches_all(message->args, HELLO);
    glm::vec3 v;
    std::vector<float> floats;
    for (const auto& arg : message->args) {
        WireValue::to_vec3(arg, v);
        WireValue::to_floats(arg, floats);
    }
    // What was accepted must encode again and dump as text (logs, status replies).
    std::string again = engine::RpcCodec::encode_call(message->target, message->method, message->args);
    if (!again.empty() && !engine::RpcCodec::decode(again)) __builtin_trap();
    (void)message->args.dump();
    return 0;
}
