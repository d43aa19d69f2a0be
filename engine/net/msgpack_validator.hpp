#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Walks MessagePack bytes without building anything, before a parser that
// recurses and allocates by the counts it reads ever sees them. Accepts one
// value with no trailing bytes, nesting at most MAX_DEPTH deep, strings of
// valid UTF-8, string map keys, finite floats, and no extension types.
class MsgpackValidator {
public:
    static constexpr int MAX_DEPTH = 24;

    // Empty when the bytes pass, else what is wrong (for logs and counters).
    static std::string check(std::string_view bytes, int max_depth = MAX_DEPTH);
    static bool valid_utf8(std::string_view text);
};

}  // namespace engine
