/*
 * Checks SHA-256, Base64, random bytes and the reading and use of ECDSA public keys. Hashes and
 * Base64 are compared with fixed texts. For ECDSA, OpenSSL makes a key pair and signs here, and
 * the engine sees just the PEM text of the public half, the message and the signature. Bad input
 * is expected to give an empty result or false.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/crypto/base64.hpp"
#include "engine/crypto/ec_public_key.hpp"
#include "engine/crypto/secure_random.hpp"
#include "engine/crypto/sha256.hpp"

using namespace engine;

namespace {

struct HashCase {
    std::string input;
    const char* hex;
};

TEST(Sha256, KnownDigests) {
    const HashCase cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    // A failure prints the input's length, since one of the inputs is a million characters long.
    for (const auto& c : cases) EXPECT_EQ(Sha256::to_hex(Sha256::digest(c.input)), c.hex) << c.input.size();
}

TEST(Sha256, IncrementalMatchesWholeAndRestarts) {
    Sha256 h;
    h.update("ab");
    // An empty update must leave the running hash as it was.
    h.update("");
    h.update("c");
    EXPECT_EQ(h.finish(), Sha256::digest("abc"));
    // finish() also resets the object, so the same one can hash again with nothing left over from
    // the first message.
    h.update("abc");
    EXPECT_EQ(h.finish(), Sha256::digest("abc"));
}

TEST(Sha256, FileDigestReadsInBlocks) {
    // The process id in the name keeps parallel runs from writing and removing each other's file.
    auto path = std::filesystem::temp_directory_path() / ("sha_test_" + std::to_string(::getpid()));
    std::string content(200000, '\0');
    for (size_t i = 0; i < content.size(); ++i) content[i] = char(i * 7 + 3);
    // The temporary stream is closed at the end of this statement, so all bytes are in the file
    // before it is read. Their number, 200000, is no multiple of a power of two above 64, so
    // blocks of such a size end with a short read.
    std::ofstream(path, std::ios::binary) << content;
    auto digest = Sha256::file_digest(path.string());
    ASSERT_TRUE(digest.has_value());
    EXPECT_EQ(*digest, Sha256::digest(content));
    std::filesystem::remove(path);
    EXPECT_FALSE(Sha256::file_digest(path.string()).has_value());
}

struct Base64Case {
    std::string bytes;
    const char* padded;
    const char* bare;
};

// Padding is optional when decoding: both spellings of a text must give the same bytes.
TEST(Base64, StandardVectorsWithAndWithoutPadding) {
    const Base64Case cases[] = {
        {"", "", ""},
        {"f", "Zg==", "Zg"},
        {"fo", "Zm8=", "Zm8"},
        {"foo", "Zm9v", "Zm9v"},
        {"foob", "Zm9vYg==", "Zm9vYg"},
        {"fooba", "Zm9vYmE=", "Zm9vYmE"},
        {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Base64::encode(c.bytes), c.padded);
        EXPECT_EQ(Base64::encode(c.bytes, false), c.bare);
        EXPECT_EQ(Base64::decode(c.padded), c.bytes);
        EXPECT_EQ(Base64::decode(c.bare), c.bytes);
    }
}

TEST(Base64, UrlSafeAlphabet) {
    // These 24 bits split into 62, 63, 63, 62, so the text is made up of just the two characters
    // in which the alphabets differ.
    const std::string bytes("\xfb\xff\xfe", 3);
    EXPECT_EQ(Base64::encode(bytes), "+//+");
    EXPECT_EQ(Base64::encode_url(bytes), "-__-");
    EXPECT_EQ(Base64::decode_url("-__-"), bytes);
    // The URL form leaves padding out unless asked, the reverse of encode().
    EXPECT_EQ(Base64::encode_url("f"), "Zg");
    EXPECT_EQ(Base64::encode_url("f", true), "Zg==");
    EXPECT_EQ(Base64::decode_url("Zg=="), "f");
    // Each alphabet refuses the other's two extra characters.
    EXPECT_FALSE(Base64::decode("-__-"));
    EXPECT_FALSE(Base64::decode_url("+//+"));
}

TEST(Base64, MalformedTextGivesNothing) {
    // A lone last character carries 6 bits, too few for a byte, which rules out Z and Zm9vY. Zh==
    // has set bits beyond its one byte; accepting it would give the byte of Zg== a second
    // spelling. The others have foreign characters or misplaced, missing or extra padding.
    const char* bad[] = {"Zm9v!", "Z", "Zm9vY", "Zm=v", "Zg=", "Zg===", "=Zg=", "Zh==", "Zm9 v", "Zg==Zg=="};
    for (const char* text : bad) {
        EXPECT_FALSE(Base64::decode(text)) << text;
        EXPECT_FALSE(Base64::decode_url(text)) << text;
    }
}

TEST(SecureRandom, GivesFreshBytesOfTheAskedSize) {
    auto a = SecureRandom::bytes(32), b = SecureRandom::bytes(32);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->size(), 32u);
    EXPECT_NE(*a, *b);
    auto h = SecureRandom::hex(16);
    ASSERT_TRUE(h);
    // The argument counts bytes, and each one takes two hex digits.
    EXPECT_EQ(h->size(), 32u);
    EXPECT_EQ(h->find_first_not_of("0123456789abcdef"), std::string::npos);
    // Asking for nothing succeeds with an empty string, which differs from the empty optional of a
    // failure.
    EXPECT_EQ(SecureRandom::bytes(0), std::string());
}

// --- ECDSA with keys made here ------------------------------------------------

struct KeyPair {
    // The deleter frees the OpenSSL key with the last copy of the pair.
    std::shared_ptr<EVP_PKEY> key;
    std::string public_pem;
};

KeyPair make_key(const char* curve) {
    EVP_PKEY* raw = EVP_EC_gen(curve);
    KeyPair kp{std::shared_ptr<EVP_PKEY>(raw, EVP_PKEY_free), {}};
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, raw);
    char* data = nullptr;
    long n = BIO_get_mem_data(bio, &data);
    // The bytes belong to the BIO, so they have to be copied before it is freed.
    kp.public_pem.assign(data, size_t(n));
    BIO_free(bio);
    return kp;
}

// Signs in two passes: the first call, without a buffer, gives the largest possible size, and the
// second writes the signature and its true length.
std::string sign(const KeyPair& kp, const std::string& message) {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    size_t n = 0;
    EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, kp.key.get());
    EVP_DigestSign(ctx, nullptr, &n, reinterpret_cast<const unsigned char*>(message.data()), message.size());
    std::string sig(n, '\0');
    EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &n,
                   reinterpret_cast<const unsigned char*>(message.data()), message.size());
    // DER-coded ECDSA signatures vary in length, so the unused tail must go or it would count as
    // part of the signature.
    sig.resize(n);
    EVP_MD_CTX_free(ctx);
    return sig;
}

class Ecdsa : public ::testing::Test {
protected:
    // The fixture is built anew for each test, so each one signs with a fresh key.
    KeyPair signer = make_key("P-256");
    std::string message = "ad_network=5450213213286189855&key_id=3335741209&user_id=42&transaction_id=abc";
};

TEST_F(Ecdsa, VerifiesItsOwnSignatureThroughUrlSafeBase64) {
    auto key = EcPublicKey::from_pem(signer.public_pem);
    ASSERT_TRUE(key);
    // Signatures reach the server as URL-safe base64 without padding.
    auto der = Base64::decode_url(Base64::encode_url(sign(signer, message)));
    ASSERT_TRUE(der);
    EXPECT_TRUE(key->verify_sha256(message, *der));
}

TEST_F(Ecdsa, RefusesTamperedMessageSignatureOrKey) {
    auto key = EcPublicKey::from_pem(signer.public_pem);
    ASSERT_TRUE(key);
    std::string sig = sign(signer, message);
    std::string tampered = message;
    // Picks a digit that differs from the one in place, so the message is sure to change while its
    // length stays the same.
    tampered[20] = tampered[20] == '1' ? '2' : '1';
    EXPECT_FALSE(key->verify_sha256(tampered, sig));
    std::string bad_sig = sig;
    // Flips a single bit, leaving the length intact.
    bad_sig[bad_sig.size() / 2] ^= 0x01;
    EXPECT_FALSE(key->verify_sha256(message, bad_sig));
    EXPECT_FALSE(key->verify_sha256(message, ""));
    EXPECT_FALSE(key->verify_sha256(message, "not der at all"));
    // A sound key of the same curve, so the refusal can come only from the mismatch with the
    // signer.
    auto other = EcPublicKey::from_pem(make_key("P-256").public_pem);
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->verify_sha256(message, sig));
}

TEST_F(Ecdsa, ReadsOnlyP256PublicKeys) {
    EXPECT_FALSE(EcPublicKey::from_pem(""));
    EXPECT_FALSE(EcPublicKey::from_pem("-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n"));
    // A valid public key in every other way, refused for its curve.
    EXPECT_FALSE(EcPublicKey::from_pem(make_key("P-384").public_pem));
    // Half the text has lost its closing line.
    std::string cut = signer.public_pem.substr(0, signer.public_pem.size() / 2);
    EXPECT_FALSE(EcPublicKey::from_pem(cut));
}

}  // namespace
