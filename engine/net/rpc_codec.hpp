#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// One remote call or transport notice as it travels in one packet:
// MessagePack of [target, method, args] for a call, [kind, value] for a
// notice of the transport itself (kind is a positive integer).
struct RpcMessage {
    bool notice = false;
    std::string target;
    std::string method;
    nlohmann::ordered_json args = nlohmann::ordered_json::array();
    int64_t notice_kind = 0;
    int64_t notice_value = 0;
};

class RpcCodec {
public:
    using Json = nlohmann::ordered_json;

    static constexpr size_t MAX_PAYLOAD = 256 * 1024;
    static constexpr size_t MAX_NAME = 128;

    // Empty when the call cannot be encoded (args no array, too large).
    static std::string encode_call(std::string_view target, std::string_view method, const Json& args);
    static std::string encode_notice(int64_t kind, int64_t value);
    // Nothing for anything but a well-formed message; `why` says what failed.
    static std::optional<RpcMessage> decode(std::string_view bytes, std::string* why = nullptr);
};

}  // namespace engine
