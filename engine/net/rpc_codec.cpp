/*
 * Packs calls and notices into MessagePack and unpacks them again. decode() runs MsgpackValidator
 * first, then the parser, and then tells the two kinds apart by shape: two integers are a notice,
 * while two names and an array are a call. encode_call signals failure with an empty string, a
 * value that decode() refuses.
 */
#include "engine/net/rpc_codec.hpp"

#include "engine/net/msgpack_validator.hpp"

namespace engine {

namespace {

std::optional<RpcMessage> refuse(std::string* why, const char* reason) {
    if (why) *why = reason;
    return std::nullopt;
}

bool valid_name(const nlohmann::ordered_json& v) {
    // get_ref throws on a value that is no string, so is_string() has to stay first.
    return v.is_string() && !v.get_ref<const std::string&>().empty() &&
           v.get_ref<const std::string&>().size() <= RpcCodec::MAX_NAME;
}

}  // namespace

std::string RpcCodec::encode_call(std::string_view target, std::string_view method, const Json& args) {
    if (!args.is_array() || target.empty() || method.empty() || target.size() > MAX_NAME ||
        method.size() > MAX_NAME)
        return {};
    Json frame = Json::array({std::string(target), std::string(method), args});
    std::string out;
    Json::to_msgpack(frame, out);
    // The same limit decode() applies, so an oversized call fails at its sender instead of being
    // dropped on arrival.
    if (out.size() > MAX_PAYLOAD) return {};
    return out;
}

std::string RpcCodec::encode_notice(int64_t kind, int64_t value) {
    std::string out;
    Json::to_msgpack(Json::array({kind, value}), out);
    return out;
}

std::optional<RpcMessage> RpcCodec::decode(std::string_view bytes, std::string* why) {
    if (bytes.empty() || bytes.size() > MAX_PAYLOAD) return refuse(why, "bad size");
    // The parser recurses and trusts counts: let nothing odd reach it.
    if (std::string problem = MsgpackValidator::check(bytes); !problem.empty()) {
        if (why) *why = problem;
        return std::nullopt;
    }
    Json frame;
    try {
        frame = Json::from_msgpack(bytes.begin(), bytes.end());
    } catch (const Json::exception&) {
        return refuse(why, "not MessagePack");
    }
    if (!frame.is_array()) return refuse(why, "not an array");
    RpcMessage m;
    // A pair that is not two integers falls through and is refused as a bad call, its size not
    // being 3.
    if (frame.size() == 2 && frame[0].is_number_integer() && frame[1].is_number_integer()) {
        if (frame[0].get<int64_t>() <= 0) return refuse(why, "bad notice");
        m.notice = true;
        m.notice_kind = frame[0].get<int64_t>();
        m.notice_value = frame[1].get<int64_t>();
        return m;
    }
    if (frame.size() != 3 || !valid_name(frame[0]) || !valid_name(frame[1]) || !frame[2].is_array())
        return refuse(why, "bad call shape");
    m.target = frame[0].get<std::string>();
    m.method = frame[1].get<std::string>();
    m.args = std::move(frame[2]);
    return m;
}

}  // namespace engine
