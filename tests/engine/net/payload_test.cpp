/*
 * Tests the path of a remote call's bytes, from the raw check up to the decoded message.
 * MsgpackValidator judges packed bytes, WireValue judges and converts single values, and RpcCodec
 * packs and unpacks whole calls and notices. Refusal is an ordinary result at each stage, an error
 * text, false or an empty result, so bad input from the network must not throw or crash. The
 * tables pair inputs that are refused with near neighbours that are accepted.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/core/rng.hpp"
#include "engine/net/msgpack_validator.hpp"
#include "engine/net/rpc_codec.hpp"
#include "engine/net/wire_value.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

namespace {

// Takes ints so that values above 0x7f can be listed without a narrowing error. Zero bytes are
// kept, which a C string literal would cut short.
std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s.push_back(char(b));
    return s;
}

struct BadPack {
    const char* name;
    std::string data;
};

TEST(MsgpackValidator, RefusesWhatTheParserMustNeverSee) {
    // Several entries announce far more data than follows. A parser that reserved memory by the
    // announced count would ask for a huge block because of a few bytes, so the count has to be
    // weighed against what is left.
    const BadPack cases[] = {
        {"empty", ""},
        {"nested too deep", std::string(100, char(0x91)) + char(0x01)},
        {"array count larger than the data", bytes({0xdd, 0x7f, 0xff, 0xff, 0xff, 0x01})},
        {"map count larger than the data", bytes({0xdf, 0x00, 0x10, 0x00, 0x00})},
        {"string longer than the data", bytes({0xdb, 0x00, 0x00, 0x10, 0x00, 'a'})},
        {"binary longer than the data", bytes({0xc6, 0xff, 0xff, 0xff, 0xff})},
        {"invalid utf-8", bytes({0xa2, 0xc3, 0x28})},
        {"utf-8 surrogate", bytes({0xa3, 0xed, 0xa0, 0x80})},
        {"overlong utf-8", bytes({0xa2, 0xc0, 0xaf})},
        {"integer map key", bytes({0x81, 0x01, 0x02})},
        {"NaN float64", bytes({0xcb, 0x7f, 0xf8, 0, 0, 0, 0, 0, 0})},
        {"infinite float32", bytes({0xca, 0x7f, 0x80, 0, 0})},
        {"extension type", bytes({0xd4, 0x01, 0x02})},
        {"never-used tag", bytes({0xc1})},
        {"trailing bytes", bytes({0x01, 0x02})},
        {"truncated array", bytes({0x93, 0x01, 0x02})},
        {"truncated integer", bytes({0xcd, 0x01})},
    };
    // An empty text means accepted, anything else is the reason for refusal.
    for (const auto& c : cases) EXPECT_NE(MsgpackValidator::check(c.data), "") << c.name;
}

TEST(MsgpackValidator, AcceptsEveryShapeTheGameSends) {
    // Values are picked to need different encodings: 5000000000 doesn't fit in 32 bits, and a
    // length of 70000 doesn't fit in 16.
    Json record = {{"name", "João ☺"},
                   {"nums", {1, -1, 300, -70000, 5000000000LL, 1.5, 0.1}},
                   {"flags", {true, false, nullptr}},
                   {"nested", {{"a", Json::array()}, {"b", Json::object()}}},
                   {"blob", Json::binary({1, 2, 3})},
                   {"big", std::string(70000, 'x')}};
    std::string packed;
    Json::to_msgpack(record, packed);
    EXPECT_EQ(MsgpackValidator::check(packed), "");
    // 23 one-element arrays around an empty one make 24 levels, which must pass; the table above
    // refuses 100.
    EXPECT_EQ(MsgpackValidator::check(std::string(23, char(0x91)) + char(0x90)), "");  // 24 deep
}

TEST(WireValue, VectorsAndFloatBlocksRoundTrip) {
    glm::vec3 v(1.25f, -2.5f, 3.0e-3f), back;
    ASSERT_TRUE(WireValue::to_vec3(WireValue::from_vec3(v), back));
    // Exact equality is intended: a float widened to double and narrowed again keeps its value.
    EXPECT_EQ(back, v);
    std::vector<float> block = {0.0f, -1.5f, 2.42f, 1e-30f}, out;
    // Goes through real MessagePack inside an array, as arguments do, so the block must also keep
    // its binary type on the way.
    Json packed_back = Json::from_msgpack(Json::to_msgpack(Json::array({WireValue::from_floats(block)})));
    ASSERT_TRUE(WireValue::to_floats(packed_back[0], out));
    EXPECT_EQ(out, block);
    // Little-endian on the wire whatever the machine.
    EXPECT_EQ(WireValue::from_floats(std::vector<float>{1.0f}).get_binary(),
              (std::vector<uint8_t>{0, 0, 0x80, 0x3f}));
}

struct TypeCase {
    Json value;
    WireType type;
    bool ok;
};

TEST(WireValue, TypeChecks) {
    const double huge = 1e300;
    // Types are strict: 1 is no BOOL and 1.0 is no INT, though NUMBER takes both integers and
    // fractions. The largest uint64 doesn't fit a signed 64-bit integer. 1e300 is a finite double
    // but would be infinite as a float, so NUMBER and VEC3 refuse it. FLOATS needs a multiple of
    // four bytes, and three are refused.
    const TypeCase cases[] = {
        {true, WireType::BOOL, true},
        {1, WireType::BOOL, false},
        {7, WireType::INT, true},
        {-7, WireType::INT, true},
        {1.0, WireType::INT, false},
        {std::numeric_limits<uint64_t>::max(), WireType::INT, false},
        {"7", WireType::INT, false},
        {3, WireType::NUMBER, true},
        {0.5, WireType::NUMBER, true},
        {huge, WireType::NUMBER, false},
        {"x", WireType::STRING, true},
        {Json::array({1, 2.5, 3}), WireType::VEC3, true},
        {Json::array({1, 2}), WireType::VEC3, false},
        {Json::array({1, 2, "3"}), WireType::VEC3, false},
        {Json::array({1, 2, huge}), WireType::VEC3, false},
        {Json::binary({0, 0, 0x80, 0x3f}), WireType::FLOATS, true},
        {Json::binary({0, 0, 0x80}), WireType::FLOATS, false},
        {Json::binary({0, 0, 0xc0, 0x7f}), WireType::FLOATS, false},  // NaN
        {Json::array({1, 2}), WireType::FLOATS, false},
        {Json::object(), WireType::OBJECT, true},
        {Json::array(), WireType::OBJECT, false},
        {nullptr, WireType::ANY, true},
    };
    for (const auto& c : cases) EXPECT_EQ(WireValue::matches(c.value, c.type), c.ok) << c.value.dump();
    const WireType sig[] = {WireType::INT, WireType::STRING};
    // The argument count has to match exactly, so both a missing and a surplus argument are
    // refused.
    EXPECT_TRUE(WireValue::matches_all(Json::array({1, "a"}), sig));
    EXPECT_FALSE(WireValue::matches_all(Json::array({1}), sig));
    EXPECT_FALSE(WireValue::matches_all(Json::array({1, "a", 2}), sig));
    EXPECT_FALSE(WireValue::matches_all(Json::object(), sig));
}

TEST(RpcCodec, CallsAndNoticesRoundTrip) {
    Json args = Json::array({17, "nome", WireValue::from_vec3({1, 2, 3}), Json{{"k", 1}}});
    auto m = RpcCodec::decode(RpcCodec::encode_call("Net", "_rpc_hello", args));
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->notice);
    EXPECT_EQ(m->target, "Net");
    EXPECT_EQ(m->method, "_rpc_hello");
    EXPECT_EQ(m->args, args);
    auto n = RpcCodec::decode(RpcCodec::encode_notice(1, 42));
    // One decoder serves both kinds of message; the notice flag tells which fields to read.
    ASSERT_TRUE(n && n->notice);
    EXPECT_EQ(n->notice_kind, 1);
    EXPECT_EQ(n->notice_value, 42);
}

TEST(RpcCodec, RefusesWhatCannotBeACall) {
    EXPECT_EQ(RpcCodec::encode_call("", "m", Json::array()), "");
    EXPECT_EQ(RpcCodec::encode_call("T", "m", Json::object()), "");
    // The argument alone already has MAX_PAYLOAD bytes, so names and headers push the packed call
    // over the limit.
    EXPECT_EQ(RpcCodec::encode_call("T", "m", Json::array({std::string(RpcCodec::MAX_PAYLOAD, 'x')})), "");
    // Packed directly, because encode_call would not produce some of them. Each is valid
    // MessagePack, so it's the shape that decode has to refuse: a missing part, a wrong type, an
    // empty target or a method name of 200 characters.
    const Json shapes[] = {
        Json::object(),
        Json::array({"T", "m"}),
        Json::array({"T", "m", Json::object()}),
        Json::array({"", "m", Json::array()}),
        Json::array({1, "m", Json::array()}),
        Json::array({0, 5}),
        Json::array({"T", std::string(200, 'm'), Json::array()}),
    };
    for (const Json& s : shapes) {
        std::string packed;
        Json::to_msgpack(s, packed);
        EXPECT_FALSE(RpcCodec::decode(packed)) << s.dump();
    }
}

TEST(RpcCodec, EveryTruncationAndRandomBytesAreRefusedQuietly) {
    std::string whole = RpcCodec::encode_call(
        "Sync", "_rpc_input", Json::array({3, 1200, WireValue::from_vec3({1, 0, 2}), true, 0.75}));
    // Stops one byte short of the whole call, since the full length is valid.
    for (size_t n = 0; n < whole.size(); ++n) EXPECT_FALSE(RpcCodec::decode(whole.substr(0, n))) << n;
    // The fixed seed repeats the same junk on each run, so a failure can be reproduced.
    Rng rng(1234);
    for (int i = 0; i < 5000; ++i) {
        std::string junk(size_t(rng.randi_range(1, 64)), '\0');
        for (char& c : junk) c = char(rng.randi_range(0, 255));
        if (i % 2) junk[0] = char(0x93);  // often start like a real call
        // The result is ignored because junk may happen to be a valid message; what counts is that
        // decoding returns at all.
        RpcCodec::decode(junk);
    }
}

}  // namespace
