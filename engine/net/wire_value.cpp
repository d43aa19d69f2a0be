/*
 * Converts vectors and float blocks to and from JSON values, and checks values against a WireType.
 * Both readers call matches() first, so their conversions can rely on the shape, the length and
 * the float range. matches_all() applies the same check to an argument list, position by position.
 * No state is kept between calls.
 */
#include "engine/net/wire_value.hpp"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

namespace engine {

namespace {

// Narrowing a double beyond FLT_MAX to float would not give a usable number, so 1e39 is refused
// although it is finite as a double.
bool finite_float_range(double v) {
    return std::isfinite(v) && std::fabs(v) <= double(FLT_MAX);
}

// Built byte by byte, so neither the machine's byte order nor the alignment of p matters.
uint32_t read_le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

WireValue::Json WireValue::from_vec3(const glm::vec3& v) {
    return Json::array({v.x, v.y, v.z});
}

bool WireValue::to_vec3(const Json& value, glm::vec3& out) {
    if (!matches(value, WireType::VEC3)) return false;
    out = glm::vec3(value[0].get<float>(), value[1].get<float>(), value[2].get<float>());
    return true;
}

WireValue::Json WireValue::from_floats(std::span<const float> values) {
    std::vector<uint8_t> bytes(values.size() * 4);
    for (size_t i = 0; i < values.size(); ++i) {
        uint32_t bits = std::bit_cast<uint32_t>(values[i]);
        // Lowest byte first: 1.0f has the bits 0x3F800000 and is stored as 00 00 80 3F.
        for (int k = 0; k < 4; ++k) bytes[i * 4 + size_t(k)] = uint8_t(bits >> (8 * k));
    }
    return Json::binary(std::move(bytes));
}

bool WireValue::to_floats(const Json& value, std::vector<float>& out) {
    if (!matches(value, WireType::FLOATS)) return false;
    const auto& bytes = value.get_binary();
    out.resize(bytes.size() / 4);
    for (size_t i = 0; i < out.size(); ++i) out[i] = std::bit_cast<float>(read_le32(bytes.data() + i * 4));
    return true;
}

bool WireValue::matches(const Json& value, WireType type) {
    switch (type) {
        case WireType::ANY:
            return true;
        case WireType::BOOL:
            return value.is_boolean();
        case WireType::INT:
            // The library can hold a non-negative integer as unsigned, which may exceed int64:
            // 9223372036854775807 passes, one more is refused.
            return value.is_number_integer() &&
                   (!value.is_number_unsigned() ||
                    value.get<uint64_t>() <= uint64_t(std::numeric_limits<int64_t>::max()));
        case WireType::NUMBER:
            if (value.is_number_float()) return finite_float_range(value.get<double>());
            return value.is_number();
        case WireType::STRING:
            return value.is_string();
        case WireType::VEC3:
            return value.is_array() && value.size() == 3 && matches(value[0], WireType::NUMBER) &&
                   matches(value[1], WireType::NUMBER) && matches(value[2], WireType::NUMBER);
        case WireType::FLOATS: {
            if (!value.is_binary() || value.get_binary().size() % 4 != 0) return false;
            const auto& bytes = value.get_binary();
            for (size_t i = 0; i < bytes.size(); i += 4)
                if (!std::isfinite(std::bit_cast<float>(read_le32(bytes.data() + i)))) return false;
            return true;
        }
        case WireType::ARRAY:
            return value.is_array();
        case WireType::OBJECT:
            return value.is_object();
    }
    return false;
}

bool WireValue::matches_all(const Json& args, std::span<const WireType> types) {
    // The size is compared before any indexing; with no types, only an empty array passes.
    if (!args.is_array() || args.size() != types.size()) return false;
    for (size_t i = 0; i < types.size(); ++i)
        if (!matches(args[i], types[i])) return false;
    return true;
}

}  // namespace engine
