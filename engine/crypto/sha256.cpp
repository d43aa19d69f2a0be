/*
 * Hashes bytes with OpenSSL's EVP digest. The constructor makes the context ready, update() may be
 * called many times, and finish() returns the digest and resets the context for a new message;
 * digest() and file_digest() run that sequence on a local object.
 */
#include "engine/crypto/sha256.hpp"

#include <openssl/evp.h>

#include <fstream>
#include <vector>

namespace engine {

struct Sha256::State {
    EVP_MD_CTX* ctx = nullptr;
};

Sha256::Sha256() : _state(new State) {
    _state->ctx = EVP_MD_CTX_new();
    _reset();
}

Sha256::~Sha256() {
    EVP_MD_CTX_free(_state->ctx);
    delete _state;
}

void Sha256::_reset() {
    EVP_DigestInit_ex(_state->ctx, EVP_sha256(), nullptr);
}

void Sha256::update(std::string_view bytes) {
    if (!bytes.empty()) EVP_DigestUpdate(_state->ctx, bytes.data(), bytes.size());
}

std::string Sha256::finish() {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(_state->ctx, out, &length);
    _reset();
    return std::string(reinterpret_cast<const char*>(out), length);
}

std::string Sha256::digest(std::string_view bytes) {
    Sha256 hash;
    hash.update(bytes);
    return hash.finish();
}

std::optional<std::string> Sha256::file_digest(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    Sha256 hash;
    // Update archives run to tens of megabytes: read in blocks, never whole.
    std::vector<char> block(1 << 16);
    // The last block is usually short: read() then sets eof and fail, but gcount() still tells how
    // many bytes to hash.
    while (in) {
        in.read(block.data(), std::streamsize(block.size()));
        hash.update(std::string_view(block.data(), size_t(in.gcount())));
    }
    // The loop also ends on a read error; without eof the digest would cover only part of the
    // file.
    if (!in.eof()) return std::nullopt;
    return hash.finish();
}

std::string Sha256::to_hex(std::string_view bytes) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        // High half first: 0x4D gives "4d".
        out.push_back(DIGITS[c >> 4]);
        out.push_back(DIGITS[c & 15]);
    }
    return out;
}

}  // namespace engine
