#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace engine {

// Bytes from the operating system's cryptographic generator (tokens, ids).
// Never use the seeded game generator for these.
class SecureRandom {
public:
    // False when the generator failed; the buffer must not be used then.
    static bool fill(void* out, size_t size);
    static std::optional<std::string> bytes(size_t size);
    // size random bytes as 2 x size lower-case hexadecimal digits.
    static std::optional<std::string> hex(size_t size);
};

}  // namespace engine
