#pragma once

#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>
#include <span>
#include <vector>

namespace engine {

// What a remote-call argument must be before its handler sees it.
enum class WireType {
    ANY,
    BOOL,
    INT,     // an integer that fits int64
    NUMBER,  // an integer or a real, finite and within float range
    STRING,
    VEC3,    // an array of 3 NUMBERs
    FLOATS,  // a binary block of little-endian float32, all finite
    ARRAY,
    OBJECT,
};

// The shapes records take on the wire: vectors as 3 numbers, float32 blocks
// as binary, so that both ends read them back the same way.
class WireValue {
public:
    using Json = nlohmann::ordered_json;

    static Json from_vec3(const glm::vec3& v);
    // False (and `out` untouched) unless the value is a VEC3.
    static bool to_vec3(const Json& value, glm::vec3& out);

    static Json from_floats(std::span<const float> values);
    static bool to_floats(const Json& value, std::vector<float>& out);

    static bool matches(const Json& value, WireType type);
    // `args` is an array with exactly one value per type, each matching.
    static bool matches_all(const Json& args, std::span<const WireType> types);
};

}  // namespace engine
