/*
 * Fills buffers from OpenSSL's RAND_bytes; bytes() and hex() build on fill() and pass its failure
 * on as an empty optional, not as partly random data.
 */
#include "engine/crypto/secure_random.hpp"

#include <openssl/rand.h>

#include <climits>

#include "engine/crypto/sha256.hpp"

namespace engine {

bool SecureRandom::fill(void* out, size_t size) {
    auto* p = static_cast<unsigned char*>(out);
    while (size > 0) {
        // RAND_bytes takes an int count, so larger requests go in pieces of at most INT_MAX bytes.
        int chunk = size > size_t(INT_MAX) ? INT_MAX : int(size);
        if (RAND_bytes(p, chunk) != 1) return false;
        p += chunk;
        size -= size_t(chunk);
    }
    return true;
}

std::optional<std::string> SecureRandom::bytes(size_t size) {
    std::string out(size, '\0');
    if (!fill(out.data(), size)) return std::nullopt;
    return out;
}

std::optional<std::string> SecureRandom::hex(size_t size) {
    auto raw = bytes(size);
    if (!raw) return std::nullopt;
    return Sha256::to_hex(*raw);
}

}  // namespace engine
