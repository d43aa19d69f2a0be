/*
 * Checks the gates that untrusted JSON and MessagePack pass through, and the typed getters that
 * read the resulting records. Both limited parsers take a byte limit and a depth limit, return a
 * bool, can fill in an error text, and must leave the output alone when they refuse. The getters
 * do not report errors: a missing key or a value of the wrong type gives the fallback, and a
 * number outside the given range is clamped to it.
 */
#include "engine/io/json_util.hpp"

#include <limits>

#include <gtest/gtest.h>

namespace {

using engine::Json;

// A text, the limits it is parsed under and the expected verdict. The limits vary by row so that
// both sides of a boundary can be tested.
struct ParseCase {
    std::string text;
    size_t max_bytes;
    int max_depth;
    bool accepted;
};

TEST(JsonLimited, ChecksSizeDepthAndNumbersBeforeAccepting) {
    // Depth counts open containers: a bare 42 needs 0, [1] needs 1, and [[[1]]] fits a limit of 3
    // exactly. Size counts the quotes too, so ten digits make 12 bytes and pass a limit of 12,
    // while eleven make 13.
    const ParseCase cases[] = {
        {R"({"a": [1, 2.5, "x"], "b": null})", 100, 2, true},
        {"[[[1]]]", 100, 3, true},
        {"[[[[1]]]]", 100, 3, false},
        {R"({"a": {"b": {"c": {}}}})", 100, 3, false},
        {R"(["[[[[{{{{"])", 100, 1, true},      // brackets inside strings do not nest
        {R"(["\"[[[[", "]]"])", 100, 1, true},  // nor after an escaped quote
        {"42", 100, 0, true},
        {"[1]", 100, 0, false},
        {R"("0123456789")", 12, 4, true},
        {R"("01234567890")", 12, 4, false},  // one byte over
        {"NaN", 100, 4, false},
        {"[Infinity]", 100, 4, false},
        {"[-Infinity]", 100, 4, false},
        {"1e999", 100, 4, false},
        {"-1e999", 100, 4, false},
        {"", 100, 4, false},
        {"{\"a\": 1", 100, 4, false},
        {"[1] [2]", 100, 4, false},
        {"{'a': 1}", 100, 4, false},
        {"\"\xff\"", 100, 4, false},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        // A recognizable value, so that a refused parse that wrote to out is noticed.
        Json out = "untouched";
        std::string error;
        bool accepted = engine::parse_json_limited(c.text, c.max_bytes, c.max_depth, out, &error);
        EXPECT_EQ(accepted, c.accepted);
        // The error text must be empty exactly when the parse is accepted.
        EXPECT_EQ(error.empty(), c.accepted) << error;
        if (!accepted) {
            EXPECT_EQ(out, "untouched");
        }
    }
}

TEST(JsonLimited, RefusesAMillionOpenBracketsWithoutParsing) {
    // 1 << 20 is 1048576 bytes, under the byte limit of 2 << 20, so only the depth limit can
    // refuse this. Finding "64" in the message confirms it. A recursive parser let loose on such
    // input could run out of stack.
    std::string hostile(1 << 20, '[');
    Json out;
    std::string error;
    EXPECT_FALSE(engine::parse_json_limited(hostile, 2 << 20, 64, out, &error));
    EXPECT_NE(error.find("64"), std::string::npos) << error;
}

TEST(JsonLimited, KeepsKeyOrder) {
    Json out;
    // The keys are not in alphabetical order, so a sorting container would give a, m, z. The call
    // also leaves out the error argument.
    ASSERT_TRUE(engine::parse_json_limited(R"({"z": 1, "a": 2, "m": 3})", 100, 2, out));
    EXPECT_EQ(out.dump(), R"({"z":1,"a":2,"m":3})");
}

// One record holding every kind of member, read with each typed getter.
class TypedReads : public ::testing::Test {
protected:
    // "huge" is 2^64 - 1, which fits an unsigned 64-bit integer but not a signed one. The 1e300 in
    // "float_overflow" fits a double but not the floats of a vec3.
    Json record = Json::parse(R"({
        "int": 7, "negative": -3, "whole_real": 3.0, "real": 2.5, "text": "ação", "flag": true,
        "huge": 18446744073709551615, "vec": [1, 2.5, -3], "short_vec": [1, 2],
        "bad_vec": [1, "2", 3], "float_overflow": [1e300, 0, 0], "list": [1], "object": {"k": 1},
        "null": null
    })");
};

TEST_F(TypedReads, IntegersAcceptOnlyIntegersAndClamp) {
    EXPECT_EQ(engine::get_int(record, "int", 0, 0, 10), 7);
    EXPECT_EQ(engine::get_int(record, "int", 0, 0, 5), 5);
    EXPECT_EQ(engine::get_int(record, "negative", 0, 0, 10), 0);
    // Cast to int64_t first, this value would become -1 and clamp to 0; the result 99 shows that
    // it is compared as a large positive number.
    EXPECT_EQ(engine::get_int(record, "huge", 0, 0, 99), 99);
    EXPECT_EQ(engine::get_int(record, "huge", 0), std::numeric_limits<int64_t>::max());
    // 3.0 is refused despite its whole value, because the stored type decides. The fallback -1
    // lies inside the range and differs from both bounds, so it cannot be mistaken for a clamped
    // result.
    for (const char* key : {"whole_real", "text", "flag", "null", "list", "missing"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(engine::get_int(record, key, -1, -5, 5), -1);
    }
}

TEST_F(TypedReads, RealsAcceptNumbersAndClamp) {
    EXPECT_EQ(engine::get_real(record, "real", 0.0), 2.5);
    EXPECT_EQ(engine::get_real(record, "int", 0.0), 7.0);
    EXPECT_EQ(engine::get_real(record, "real", 0.0, 0.0, 1.0), 1.0);
    // -3 clamps to 0.0; the fallback 0.8 differs from that bound, which tells clamping from
    // falling back.
    EXPECT_EQ(engine::get_real(record, "negative", 0.8, 0.0, 1.0), 0.0);
    for (const char* key : {"text", "flag", "null", "vec", "missing"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(engine::get_real(record, key, 0.8, 0.0, 1.0), 0.8);
    }
    // Values built in code can hold a NaN; reading one gives the fallback.
    Json with_nan = {{"x", std::numeric_limits<double>::quiet_NaN()}};
    EXPECT_EQ(engine::get_real(with_nan, "x", 0.25), 0.25);
    EXPECT_FALSE(engine::is_finite_number(with_nan["x"]));
}

TEST_F(TypedReads, BoolsStringsVectorsAndContainersCheckTheirType) {
    EXPECT_TRUE(engine::get_bool(record, "flag", false));
    // Asked with both fallbacks, since a conversion of 7 to true would satisfy this line and fail
    // only the next.
    EXPECT_TRUE(engine::get_bool(record, "int", true));  // 7 is not a bool
    EXPECT_FALSE(engine::get_bool(record, "int", false));

    // The text takes 6 bytes in UTF-8, so it passes a limit of 4 only if code points are counted.
    // With a limit of 3 the fallback is returned, not a shortened text.
    EXPECT_EQ(engine::get_string(record, "text", "", 4), "ação");  // four code points
    EXPECT_EQ(engine::get_string(record, "text", "longo", 3), "longo");
    EXPECT_EQ(engine::get_string(record, "int", "x", 10), "x");
    // 0xc3 opens a two-byte UTF-8 sequence that "(" cannot complete, so the string counts as
    // invalid.
    EXPECT_EQ(engine::as_string(Json(std::string("\xc3(")), "x", 10), "x");

    const glm::vec3 fallback(9.0f);
    EXPECT_EQ(engine::get_vec3(record, "vec", fallback), glm::vec3(1.0f, 2.5f, -3.0f));
    // One unusable component rejects the whole vector: "bad_vec" has good numbers on both sides of
    // its string and still gives the fallback unmixed.
    for (const char* key : {"short_vec", "bad_vec", "float_overflow", "object", "missing"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(engine::get_vec3(record, key, fallback), fallback);
    }

    EXPECT_EQ(engine::get_array(record, "list").size(), 1u);
    // A wrong type reads as an empty array, so callers can loop over the result without checking
    // it first.
    EXPECT_TRUE(engine::get_array(record, "object").is_array());
    EXPECT_TRUE(engine::get_array(record, "object").empty());
    EXPECT_EQ(engine::get_object(record, "object")["k"], 1);
    EXPECT_TRUE(engine::get_object(record, "list").empty());
}

TEST_F(TypedReads, ANonObjectReadsAsEmpty) {
    for (const Json& not_object : {Json(nullptr), Json(3), Json::array({1, 2})}) {
        EXPECT_EQ(engine::get_int(not_object, "int", 4), 4);
        EXPECT_EQ(engine::find_member(not_object, "int"), nullptr);
        EXPECT_TRUE(engine::get_object(not_object, "object").empty());
    }
}

TEST(Msgpack, RoundTripKeepsTypesAndOrder) {
    Json record = Json::parse(R"({"z": [1, -2, 3.5, 1.0], "a": {"nome": "Zé", "ok": false}, "n": null})");
    // JSON text has no binary type, so this member is added after parsing.
    record["bytes"] = Json::binary({0x00, 0xff, 0x10});
    std::vector<uint8_t> packed = engine::dump_msgpack(record);
    Json back;
    std::string error;
    // The byte limit equals the payload size, which shows that the limit is inclusive.
    ASSERT_TRUE(engine::parse_msgpack_limited(packed, packed.size(), 4, back, &error)) << error;
    // Comparing dumps also catches 1.0 turning into 1 and members changing order, which == could
    // miss.
    EXPECT_EQ(back.dump(), record.dump());
}

struct MsgpackCase {
    const char* what;
    std::vector<uint8_t> bytes;
};

TEST(Msgpack, RefusesMalformedHostileAndNonFinitePayloads) {
    std::vector<uint8_t> deep(100, 0x91);  // 100 nested one-item arrays
    // With this the payload is 101 bytes, well under the 1024 allowed below, so its 100 levels
    // against a limit of 16 are what must stop it.
    deep.push_back(0xc0);
    // The "claiming" rows announce far more data than follows. A reader that reserved memory by
    // the announced count would ask for gigabytes before noticing the end of the input.
    const MsgpackCase cases[] = {
        {"empty", {}},
        {"truncated string", {0xa5, 'a', 'b'}},
        {"trailing byte", {0xc0, 0xc0}},
        {"unused tag", {0xc1}},
        {"array claiming 4 billion items", {0xdd, 0xff, 0xff, 0xff, 0xff, 0xc0}},
        {"map claiming 65535 pairs", {0xde, 0xff, 0xff, 0xc0, 0xc0}},
        {"string claiming 4 GiB", {0xdb, 0xff, 0xff, 0xff, 0xff, 'a'}},
        {"too deep", deep},
        {"integer key", {0x81, 0x01, 0x02}},
        {"NaN", {0xcb, 0x7f, 0xf8, 0, 0, 0, 0, 0, 0}},
        {"infinity in an array", {0x91, 0xca, 0x7f, 0x80, 0x00, 0x00}},
    };
    for (const MsgpackCase& c : cases) {
        SCOPED_TRACE(c.what);
        Json out = "untouched";
        std::string error;
        EXPECT_FALSE(engine::parse_msgpack_limited(c.bytes, 1024, 16, out, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(out, "untouched");
    }
    // 2000 bytes against a limit of 1024; no error argument is passed, so the refusal must work
    // without one.
    std::vector<uint8_t> big(2000, 0x90);
    Json out;
    EXPECT_FALSE(engine::parse_msgpack_limited(big, 1024, 16, out));
}

TEST(DumpJson, NeverThrowsOnBytesFromMsgpack) {
    Json bad = std::string("a\xff");
    // 0xff is not valid anywhere in UTF-8. It comes out as U+FFFD, encoded EF BF BD, and the "a"
    // before it is kept.
    EXPECT_EQ(engine::dump_json(bad), "\"a\xEF\xBF\xBD\"");
}

}  // namespace
