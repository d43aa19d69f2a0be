// Ad-network callbacks and key lists are outside input: parsing, verifying
// and loading must never crash, and nothing but a real signature verifies.
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/log.hpp"
#include "src/shop/server/ad_verifier.hpp"

namespace {

constexpr int64_t NOW = 1791255600 + 13 * 3600;

std::string public_pem() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, key);
    char* text = nullptr;
    long size = BIO_get_mem_data(bio, &text);
    std::string pem(text, size_t(size));
    BIO_free(bio);
    EVP_PKEY_free(key);
    return pem;
}

tarku::AdVerifier& verifier() {
    static std::unique_ptr<tarku::AdVerifier> instance = [] {
        engine::log_set_level(engine::LogLevel::ERROR);
        auto made = std::make_unique<tarku::AdVerifier>("http://127.0.0.1:9/chaves.json", [] { return NOW; });
        std::string list = "{\"keys\":[{\"keyId\":1,\"pem\":\"";
        for (char c : public_pem()) list += c == '\n' ? std::string("\\n") : std::string(1, c);
        list += "\"}]}";
        if (made->load_keys(list) != 1) std::abort();
        return made;
    }();
    return *instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) {
        // Keys of a random list must never make a random callback hold.
        tarku::AdVerifier scratch("http://127.0.0.1:9/chaves.json", [] { return NOW; });
        scratch.load_keys(bytes);
        return 0;
    }
    (void)tarku::AdVerifier::parse_query(bytes);
    auto answer = verifier().verify(bytes);
    // Nobody but the key's owner can sign, and the fuzzer is not it.
    if (answer.verdict == tarku::AdVerifier::Verdict::VALID) std::abort();
    return 0;
}
