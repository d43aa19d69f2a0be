#pragma once

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

namespace engine {

// Records on the wire and in files keep their keys in the order written.
using Json = nlohmann::ordered_json;

// Helpers for JSON that comes from outside (packets, HTTP bodies, files).
// Nothing here throws: a bad value reads as the caller's default.

// Parses `text` only after checking that it is at most `max_bytes` long and
// nests at most `max_depth` arrays/objects (a scan that skips string
// contents), so hostile input cannot exhaust memory or time in the parser.
// Every number must be finite. On failure `out` is untouched and `error`
// (when given) gets a short message.
bool parse_json_limited(std::string_view text, size_t max_bytes, int max_depth, Json& out,
                        std::string* error = nullptr);

// The deepest nesting of arrays/objects in JSON text, strings skipped;
// stops counting once `give_up_above` is passed.
int json_text_depth(std::string_view text, int give_up_above);

// MessagePack of the value, the network's payload form.
std::vector<uint8_t> dump_msgpack(const Json& value);
// The MessagePack twin of parse_json_limited; the structure is walked
// before parsing, so declared sizes larger than the payload are refused.
bool parse_msgpack_limited(std::span<const uint8_t> bytes, size_t max_bytes, int max_depth, Json& out,
                           std::string* error = nullptr);

// Compact JSON text that never throws: invalid UTF-8 in strings (which only
// MessagePack can carry in) becomes U+FFFD.
std::string dump_json(const Json& value);

bool is_finite_number(const Json& value);
// True when no number anywhere inside `value` is NaN or infinite.
bool all_numbers_finite(const Json& value);
bool is_valid_utf8(std::string_view text);

// Typed reads of one value. A wrong type reads as `fallback`; a number out
// of [min, max] is clamped into it.
int64_t as_int(const Json& value, int64_t fallback, int64_t min = INT64_MIN, int64_t max = INT64_MAX);
// Integers are accepted as reals; NaN and infinities read as `fallback`.
double as_real(const Json& value, double fallback, double min = -DBL_MAX, double max = DBL_MAX);
bool as_bool(const Json& value, bool fallback);
// A string of valid UTF-8 with at most `max_length` code points, else `fallback`.
std::string as_string(const Json& value, std::string_view fallback, size_t max_length);
// An array of exactly 3 numbers, each finite as a float, else `fallback`.
glm::vec3 as_vec3(const Json& value, const glm::vec3& fallback);

// The same reads of member `key` of an object; a missing key or a value that
// is not an object reads as `fallback`.
int64_t get_int(const Json& object, std::string_view key, int64_t fallback, int64_t min = INT64_MIN,
                int64_t max = INT64_MAX);
double get_real(const Json& object, std::string_view key, double fallback, double min = -DBL_MAX,
                double max = DBL_MAX);
bool get_bool(const Json& object, std::string_view key, bool fallback);
std::string get_string(const Json& object, std::string_view key, std::string_view fallback,
                       size_t max_length);
glm::vec3 get_vec3(const Json& object, std::string_view key, const glm::vec3& fallback);
// The member when it is an array / object, else a shared empty one.
const Json& get_array(const Json& object, std::string_view key);
const Json& get_object(const Json& object, std::string_view key);
// The member, or nullptr when `object` is not an object or lacks `key`.
const Json* find_member(const Json& object, std::string_view key);

}  // namespace engine
