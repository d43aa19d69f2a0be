#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// SHA-256 over bytes held in std::string (raw 32-byte digests) with a
// hexadecimal form for manifests and logs.
class Sha256 {
public:
    static constexpr size_t DIGEST_SIZE = 32;

    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(std::string_view bytes);
    // The raw digest; the object starts over afterwards.
    std::string finish();

    static std::string digest(std::string_view bytes);
    // Empty when the file cannot be opened or read to its end.
    static std::optional<std::string> file_digest(const std::string& path);
    // Lower-case hexadecimal of any bytes.
    static std::string to_hex(std::string_view bytes);

private:
    void _reset();
    struct State;
    State* _state;
};

}  // namespace engine
