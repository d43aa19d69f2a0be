#pragma once

#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tarku {

// Integers from the data file and from request bodies. Both may carry a
// whole number written as a real (2.0), and a request may carry any real at
// all, so a real is clamped while it is still a real and only then cut to
// its integer part: 1e300 becomes `max`, never an undefined conversion.
class WholeNumber {
public:
    using Json = nlohmann::ordered_json;

    // Far beyond any coin balance, time or counter, and exact in a double,
    // so sums of stored values can never overflow.
    static constexpr int64_t LIMIT = (int64_t{1} << 53) - 1;

    // An integer, or a finite real cut toward zero, held in [min, max]; NaN
    // counts as 0; anything else (text, boolean, null) reads as `fallback`.
    static int64_t of(const Json& value, int64_t fallback, int64_t min = -LIMIT, int64_t max = LIMIT);
    // The same for member `key`; a missing key or a non-object reads as `fallback`.
    static int64_t member(const Json& object, std::string_view key, int64_t fallback, int64_t min = -LIMIT,
                          int64_t max = LIMIT);
};

}  // namespace tarku
