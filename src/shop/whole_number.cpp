#include "src/shop/whole_number.hpp"

#include <algorithm>
#include <cmath>

#include "engine/io/json_util.hpp"

namespace tarku {

int64_t WholeNumber::of(const Json& value, int64_t fallback, int64_t min, int64_t max) {
    if (value.is_number_integer()) return engine::as_int(value, fallback, min, max);
    if (!value.is_number_float()) return fallback;
    double real = value.get<double>();
    // NaN is no amount at all, which is 0 and not the value of a missing field.
    if (std::isnan(real)) return std::clamp<int64_t>(0, min, max);
    // Compared as reals first: the bounds may sit where a double cannot be converted back.
    if (real >= static_cast<double>(max)) return max;
    if (real <= static_cast<double>(min)) return min;
    return static_cast<int64_t>(std::trunc(real));
}

int64_t WholeNumber::member(const Json& object, std::string_view key, int64_t fallback, int64_t min,
                            int64_t max) {
    const Json* found = engine::find_member(object, key);
    return found == nullptr ? fallback : of(*found, fallback, min, max);
}

}  // namespace tarku
