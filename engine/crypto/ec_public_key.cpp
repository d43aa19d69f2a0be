/*
 * Reads a P-256 public key from PEM through OpenSSL and checks ECDSA signatures with it.
 * from_pem() hands out an object only after the curve has been checked, so verify_sha256() does
 * not check it again.
 */
#include "engine/crypto/ec_public_key.hpp"

#include <openssl/bio.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>
#include <openssl/pem.h>

#include <climits>
#include <cstring>

namespace engine {

// Owns the OpenSSL key, freed when the last EcPublicKey sharing it goes.
struct EcPublicKey::Key {
    EVP_PKEY* pkey = nullptr;
    ~Key() { EVP_PKEY_free(pkey); }
};

namespace {

bool is_p256(EVP_PKEY* pkey) {
    if (EVP_PKEY_get_base_id(pkey) != EVP_PKEY_EC) return false;
    char curve[64] = {};
    size_t length = 0;
    if (EVP_PKEY_get_utf8_string_param(pkey, OSSL_PKEY_PARAM_GROUP_NAME, curve, sizeof curve, &length) != 1)
        return false;
    return std::strcmp(curve, SN_X9_62_prime256v1) == 0;
}

}  // namespace

std::optional<EcPublicKey> EcPublicKey::from_pem(std::string_view pem) {
    // BIO_new_mem_buf takes an int length, so longer text is refused before the cast.
    if (pem.empty() || pem.size() > size_t(INT_MAX)) return std::nullopt;
    BIO* bio = BIO_new_mem_buf(pem.data(), int(pem.size()));
    if (!bio) return std::nullopt;
    EVP_PKEY* pkey = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    // A failed read leaves errors on this thread's queue; later OpenSSL users
    // must not mistake them for their own.
    ERR_clear_error();
    if (!pkey) return std::nullopt;
    // Key takes ownership before the curve check, so a refused key is freed on return.
    auto key = std::make_shared<Key>();
    key->pkey = pkey;
    if (!is_p256(pkey)) return std::nullopt;
    return EcPublicKey(std::move(key));
}

bool EcPublicKey::verify_sha256(std::string_view message, std::string_view der_signature) const {
    // _key is null in an object that has been moved from.
    if (!_key || der_signature.empty()) return false;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (!ctx) return false;
    // Only 1 means a match; OpenSSL may report errors with negative values, which would count as
    // true without the comparison.
    bool ok = EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, _key->pkey) == 1 &&
              EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(der_signature.data()),
                               der_signature.size(), reinterpret_cast<const unsigned char*>(message.data()),
                               message.size()) == 1;
    EVP_MD_CTX_free(ctx);
    ERR_clear_error();
    return ok;
}

}  // namespace engine
