#pragma once

#include <memory>
#include <optional>
#include <string_view>

namespace engine {

// An ECDSA public key on the P-256 curve, read from PEM. Copies share the
// key. Verification takes the signature in ASN.1 DER form over the SHA-256
// digest of the message, as ad-network callbacks and signed files carry it.
class EcPublicKey {
public:
    // Nothing when the text is no PEM public key, or the key is not P-256.
    static std::optional<EcPublicKey> from_pem(std::string_view pem);

    bool verify_sha256(std::string_view message, std::string_view der_signature) const;

private:
    struct Key;
    explicit EcPublicKey(std::shared_ptr<Key> key) : _key(std::move(key)) {}
    std::shared_ptr<Key> _key;
};

}  // namespace engine
