// ShopServer::handle and AdVerifier in this process, with a clock the test moves.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/scene_tree.hpp"
#include "engine/crypto/base64.hpp"
#include "src/shop/server/ad_verifier.hpp"
#include "src/shop/server/player_record.hpp"
#include "src/shop/server/shop_server.hpp"
#include "tests/shop/server/shop_server_support.hpp"

namespace {

using namespace shop_test;
using tarku::AdVerifier;
using tarku::ShopServer;

// Tuesday 6 October 2026, 10:00 in the economy's UTC-3.
constexpr int64_t TUESDAY_10H = 1791255600 + 13 * 3600;
// Larger than 2147483647, so the id survives only where it is kept in more than a signed 32-bit
// integer.
constexpr int64_t KEY_ID = 3335741209;

// Copies share the one private key, which is freed with the last of them; the PEM text holds only
// the public half.
struct KeyPair {
    std::shared_ptr<EVP_PKEY> key;
    std::string public_pem;
};

KeyPair make_key() {
    EVP_PKEY* raw = EVP_EC_gen("P-256");
    // The shared pointer takes over the key here, so raw must not be freed by hand below.
    KeyPair pair{std::shared_ptr<EVP_PKEY>(raw, EVP_PKEY_free), {}};
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, raw);
    char* data = nullptr;
    // The pointer leads into the BIO's own buffer, which has no terminating zero: the text is
    // copied by length, and before BIO_free releases it.
    long size = BIO_get_mem_data(bio, &data);
    pair.public_pem.assign(data, size_t(size));
    BIO_free(bio);
    return pair;
}

std::string sign_der(const KeyPair& pair, const std::string& message) {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    size_t size = 0;
    EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, pair.key.get());
    // The first call, without an output buffer, only reports the largest size the signature can
    // have.
    EVP_DigestSign(ctx, nullptr, &size, reinterpret_cast<const unsigned char*>(message.data()), message.size());
    std::string signature(size, '\0');
    EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(signature.data()), &size,
                   reinterpret_cast<const unsigned char*>(message.data()), message.size());
    EVP_MD_CTX_free(ctx);
    // A DER-encoded ECDSA signature varies in length from one signing to the next, so the buffer
    // is cut to the size the second call reports. Leftover zero bytes would end up in the encoded
    // signature.
    signature.resize(size);
    return signature;
}

// The verifier accepts this list by its pem field; base64 is only a filler that no test relies on.
std::string key_list(const KeyPair& pair, int64_t id) {
    return Json{{"keys", Json::array({Json{{"keyId", id}, {"pem", pair.public_pem}, {"base64", "x"}}})}}.dump();
}

class ShopServerHandle : public ::testing::Test {
protected:
    void SetUp() override {
        // The list is set before the server starts, since the key server's initial body, an empty
        // object, would yield no key.
        keys.set_body(key_list(signer, KEY_ID));
        ShopServer::Settings settings;
        settings.site_url = "https://site.test/";
        settings.keys_url = keys.url();
        // The lambda reads the member on each call, so assigning to clock in a test moves the
        // server's time at once.
        settings.sources.clock = [this] { return clock; };
        server = tree.root()->make_child<ShopServer>(settings);
        ASSERT_EQ(server->start(0, dir.file("loja.json")), "");
    }

    ShopServer::Reply call(const std::string& method, const std::string& path, ShopServer::Headers headers = {},
                           const std::string& body = "", const std::string& peer = "127.0.0.1",
                           const std::string& query = "") {
        // By default the peer is the local proxy, so x-real-ip is honoured; a test that passes
        // another peer gets counted by that peer instead.
        return server->handle(method, path, headers, body, peer, query);
    }
    Json register_from(const std::string& real_ip) {
        return call("POST", "/registrar", {{"x-real-ip", real_ip}}).second;
    }
    ShopServer::Headers auth(const Json& account) {
        // The credential is the account's id and token joined by a dot. Header names are given in
        // lower case, as handle is called with them throughout.
        return {{"authorization", "Bearer " + account["id"].get<std::string>() + "." + account["token"].get<std::string>()}};
    }
    void wait_for_keys() {
        // The download advances only while frames run, so the loop drives the tree itself, with
        // short sleeps that give the key server's thread time to answer. It gives up after 10
        // seconds.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (server->verifier()->key_count() == 0 && std::chrono::steady_clock::now() < deadline) {
            tree.frame(1.0 / 30);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_GT(server->verifier()->key_count(), 0u);
    }
    // A callback as the network sends it: the signed part, then the signature and key id.
    std::string callback(const std::string& user, const std::string& transaction, int64_t sent_at,
                         int64_t key_id = KEY_ID) {
        // Only this part is signed. The timestamp goes out in milliseconds: a sent_at of
        // 1791302400 becomes 1791302400123. The signature covers the exact bytes, so the order of
        // the fields matters.
        std::string message = "ad_network=5450213213286189855&ad_unit=1234567890&reward_amount=1&reward_item=moedas"
                              "&timestamp=" + std::to_string(sent_at * 1000 + 123) +
                              "&transaction_id=" + transaction + "&user_id=" + user;
        return message + "&signature=" + engine::Base64::encode_url(sign_der(signer, message)) +
               "&key_id=" + std::to_string(key_id);
    }
    // The lookup result is dereferenced directly, so the account must already be registered.
    int ads_ok(const Json& account) { return int(server->store()->find_player(account["id"].get<std::string>())->anuncios_ok); }

    TempDir dir;
    KeyPair signer = make_key();
    // Declared before the tree and so destroyed after it: the key server outlives the shop server
    // that downloads from it.
    KeyListServer keys;
    engine::SceneTree tree;
    int64_t clock = TUESDAY_10H;
    ShopServer* server = nullptr;
};

TEST_F(ShopServerHandle, RegistrationLimitStartsAfreshAtTheClockHour) {
    // That is 10:59:55, so the clock += 5 below lands exactly on 11:00:00.
    clock = TUESDAY_10H + 3600 - 5;  // the last seconds of an hour
    // Ten registrations pass and the eleventh gets 429; after the hour turns, the same address has
    // its full ten again.
    for (int i = 1; i <= 11; ++i) EXPECT_EQ(call("POST", "/registrar", {{"x-real-ip", "203.0.113.7"}}).first, i <= 10 ? 200 : 429);
    clock += 5;
    for (int i = 1; i <= 11; ++i) EXPECT_EQ(call("POST", "/registrar", {{"x-real-ip", "203.0.113.7"}}).first, i <= 10 ? 200 : 429);
    // From a peer that is not the local proxy the header is ignored: the peer is counted.
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(call("POST", "/registrar", {{"x-real-ip", "198.51.100.1"}}, "", "192.0.2.9").first, 200);
    EXPECT_EQ(call("POST", "/registrar", {{"x-real-ip", "198.51.100.2"}}, "", "192.0.2.9").first, 429);
    EXPECT_EQ(call("POST", "/registrar", {{"x-real-ip", "198.51.100.1"}}).first, 200);
}

TEST_F(ShopServerHandle, AFailedSaveIsUndoneAndReportedAs503) {
    Json account = register_from("203.0.113.1");
    size_t accounts = server->store()->player_count();
    std::filesystem::remove_all(dir.path());  // nowhere to write now
    for (const std::string path : {"/bonus", "/registrar", "/api/partida"}) {
        // Here handle saves within the call and reports the failure itself, with no frame
        // involved.
        auto [status, reply] = call("POST", path, auth(account), "{\"venceu\":true}");
        EXPECT_EQ(status, 503) << path;
        EXPECT_EQ(reply["erro"], "A loja não conseguiu salvar agora. Tente de novo.") << path;
    }
    EXPECT_EQ(server->store()->player_count(), accounts);
    Json state = call("GET", "/conta", auth(account)).second;
    // The bonus is still on offer and the coins are those of the registration, so the failed
    // attempts left no trace in memory either. That is what lets the bonus succeed once the folder
    // is back.
    EXPECT_EQ(state["bonus_disponivel"], true);
    EXPECT_EQ(state["moedas"], account["moedas"]);

    std::filesystem::create_directories(dir.path());
    auto [status, reply] = call("POST", "/bonus", auth(account));
    EXPECT_EQ(status, 200);
    EXPECT_EQ(reply["sucesso"], true);
}

TEST_F(ShopServerHandle, InviteClickIsRecordedUnderTheUpperCaseCode) {
    Json inviter = register_from("203.0.113.1");
    std::string code = inviter["codigo"];
    std::string lower = code;
    for (char& c : lower) c = char(std::tolower(c));
    auto [status, reply] = call("GET", "/convite/" + lower, {{"x-real-ip", "203.0.113.50"}});
    EXPECT_EQ(status, 302);
    // The location is built from site_url and the code in its stored spelling, not the lower-case
    // one that was requested.
    EXPECT_EQ(reply["location"], "https://site.test/?convite=" + code);
    // Clicks are keyed by the visitor's address, taken from x-real-ip.
    ASSERT_EQ(server->store()->clicks().count("203.0.113.50"), 1u);
    EXPECT_EQ(server->store()->clicks().at("203.0.113.50").code, code);
}

TEST_F(ShopServerHandle, ValidCallbackIsBookedOnceAndOnlyFromItsSignedPart) {
    wait_for_keys();
    Json account = register_from("203.0.113.1");
    Json other = register_from("203.0.113.2");
    std::string id = account["id"];
    std::string good = callback(id, "tx-1", clock);

    EXPECT_EQ(call("GET", "/anuncio/ssv", {}, "", "127.0.0.1", good).first, 200);
    EXPECT_EQ(ads_ok(account), 1);
    // A replay still gets 200, even through the /api path, but the transaction tx-1 is already
    // booked and the count stays. Status 200 therefore means the signature was accepted, not that
    // something was booked.
    EXPECT_EQ(call("GET", "/api/anuncio/ssv", {}, "", "127.0.0.1", good).first, 200);  // replay
    EXPECT_EQ(ads_ok(account), 1);

    struct Case {
        std::string name, query;
        int status;
    };
    std::string fresh = callback(id, "tx-2", clock);
    std::string changed = fresh;
    // The search text is 15 characters long, so offset 14 is its final digit: the amount turns
    // from 1 into 9 while the signature stays as it was.
    changed[changed.find("reward_amount=1") + 14] = '9';
    const std::vector<Case> cases = {
        {"changed before the signature", changed, 403},
        {"account appended", fresh + "&user_id=" + other["id"].get<std::string>(), 403},
        {"transaction appended", callback(id, "tx-3", clock) + "&transaction_id=tx-4", 403},
        {"no signature", "user_id=" + id + "&transaction_id=tx-5&key_id=" + std::to_string(KEY_ID), 403},
        {"empty signature", "user_id=" + id + "&signature=&key_id=" + std::to_string(KEY_ID), 403},
        {"signature not base64", "user_id=" + id + "&signature=%%%%&key_id=" + std::to_string(KEY_ID), 403},
        {"unknown key", callback(id, "tx-6", clock, 42), 503},
        {"a day and more old", callback(id, "tx-7", clock - 86400 - 10), 200},
        {"from the future", callback(id, "tx-8", clock + 600), 200},
        {"no such account", callback("0000000000000000", "tx-9", clock), 200},
    };
    // The expected statuses fall into three groups: 403 where the signature does not cover what
    // the query says, 503 where the key id is unknown, and 200 for correctly signed callbacks that
    // are too old (86410 seconds), too far ahead (600 seconds) or for nobody.
    for (const auto& c : cases) {
        auto [status, reply] = call("GET", "/anuncio/ssv", {}, "", "127.0.0.1", c.query);
        EXPECT_EQ(status, c.status) << c.name;
        if (status == 403) {
            EXPECT_EQ(reply["erro"], "Assinatura inválida.") << c.name;
        }
        if (status == 503) {
            EXPECT_EQ(reply["erro"], "Chave do AdMob ainda desconhecida.") << c.name;
        }
    }
    EXPECT_EQ(ads_ok(account), 1);
    EXPECT_EQ(ads_ok(other), 0);
    // Only tx-1 is on record, so the refused and the ignored callbacks do not take up a
    // transaction entry.
    EXPECT_EQ(server->store()->ssv().size(), 1u);
    EXPECT_EQ(call("POST", "/anuncio/ssv", {}, "", "127.0.0.1", fresh).first, 404);

    // The booking pays one video claim.
    EXPECT_EQ(call("GET", "/anuncio/ssv", {}, "", "127.0.0.1", fresh).first, 200);
    // The altered copies carried the same transaction, tx-2. That the genuine callback still books
    // shows they did not use it up.
    EXPECT_EQ(ads_ok(account), 2);
}

TEST_F(ShopServerHandle, UnknownKeysRetryWithoutASecondDownloadWithin300Seconds) {
    wait_for_keys();
    AdVerifier* verifier = server->verifier();
    // The count is taken after the first list has arrived, so the checks below measure only
    // downloads caused by the unknown id.
    int downloads = verifier->downloads_started();
    std::string unknown = callback("x", "tx", clock, 77);
    EXPECT_EQ(verifier->verify(unknown).verdict, AdVerifier::Verdict::RETRY);
    EXPECT_EQ(verifier->verify(unknown).verdict, AdVerifier::Verdict::RETRY);
    EXPECT_EQ(verifier->downloads_started(), downloads);
    // The whole waiting time is passed as a single step, so the test crosses the limit without
    // really waiting. The next verify starts one download, and the one after it starts none.
    verifier->process(AdVerifier::RETRY_UNKNOWN);
    EXPECT_EQ(verifier->verify(unknown).verdict, AdVerifier::Verdict::RETRY);
    EXPECT_EQ(verifier->downloads_started(), downloads + 1);
    EXPECT_EQ(verifier->verify(unknown).verdict, AdVerifier::Verdict::RETRY);
    EXPECT_EQ(verifier->downloads_started(), downloads + 1);
}

TEST(AdVerifierAlone, QueriesWithoutASignedPartAreInvalidEvenWithoutKeys) {
    AdVerifier verifier("http://127.0.0.1:9/k", [] { return TUESDAY_10H; });
    // Nothing precedes the signature here, so there is no signed part. The form of the query is
    // judged before the key table is looked at: the well-formed query at the end gets RETRY from
    // the same empty table.
    EXPECT_EQ(verifier.verify("signature=abc&key_id=1").verdict, AdVerifier::Verdict::INVALID);
    EXPECT_EQ(verifier.verify("user_id=a&transaction_id=b").verdict, AdVerifier::Verdict::INVALID);
    EXPECT_EQ(verifier.verify("").verdict, AdVerifier::Verdict::INVALID);
    EXPECT_EQ(verifier.verify("user_id=a&signature=abc&key_id=1").verdict, AdVerifier::Verdict::RETRY);
}

TEST(AdVerifierAlone, ParseQueryDecodesAndKeepsTheLastOfAName) {
    auto params = AdVerifier::parse_query("a=1&&b=%C3%A9%2B+&a=2&flag&=empty&c=%zz&d=%4");
    EXPECT_EQ(params["a"], "2");
    // The escapes become raw bytes: %C3%A9 gives two, %2B gives a plus, and a literal plus stays a
    // plus rather than turning into a space. Broken escapes such as %zz and %4 are kept as
    // written.
    EXPECT_EQ(params["b"], "\xC3\xA9++");
    EXPECT_EQ(params["flag"], "");
    EXPECT_EQ(params[""], "empty");
    EXPECT_EQ(params["c"], "%zz");
    EXPECT_EQ(params["d"], "%4");
}

TEST(AdVerifierAlone, KeyListWithoutAReadableKeyKeepsTheOldTable) {
    KeyPair signer = make_key();
    AdVerifier verifier("http://127.0.0.1:9/k", [] { return TUESDAY_10H; });
    // load_keys returns how many keys it read, and a result of 0 leaves the table alone.
    EXPECT_EQ(verifier.load_keys(key_list(signer, 5)), 1);
    // The entry has PEM framing around contents that are no key, and the other two elements are
    // not even objects.
    EXPECT_EQ(verifier.load_keys(R"({"keys":[{"keyId":6,"pem":"-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n"},7,"x"]})"), 0);
    for (const char* junk : {"", "[]", "{\"keys\":{}}", "{\"keys\":[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]}", "nope"})
        EXPECT_EQ(verifier.load_keys(junk), 0) << junk;
    EXPECT_EQ(verifier.key_count(), 1u);

    // A URL-safe signature without padding, as the network writes it.
    for (int attempt = 0; attempt < 200; ++attempt) {
        std::string message = "timestamp=" + std::to_string(TUESDAY_10H * 1000) + "&transaction_id=t" +
                              std::to_string(attempt) + "&user_id=u";
        std::string der = sign_der(signer, message);
        std::string encoded = engine::Base64::encode_url(der);
        // Looks for an encoding that has a URL-safe character and would need padding. A 71-byte
        // signature gives 95 characters and qualifies by length; a 72-byte one gives 96 and is
        // skipped.
        if (encoded.find_first_of("-_") == std::string::npos || encoded.size() % 4 == 0) continue;
        auto answer = verifier.verify(message + "&signature=" + encoded + "&key_id=5");
        ASSERT_EQ(answer.verdict, AdVerifier::Verdict::VALID);
        // The timestamp equals the verifier's fixed clock, so the callback counts as fresh.
        EXPECT_TRUE(answer.fresh);
        EXPECT_EQ(answer.params["user_id"], "u");
        return;
    }
    FAIL() << "no URL-safe signature came up";
}

TEST(ShopServerSettings, KeyListMustComeOverHttpsUnlessOnLoopback) {
    struct Case {
        const char* url;
        bool accepted;
    };
    // Beyond the plain forms, the list checks that the host is compared as a whole: a loopback
    // address that is only the start of a longer name, or the user part before an @, does not
    // count. An IPv6-mapped address follows the IPv4 address inside it.
    const Case cases[] = {
        {"https://www.gstatic.com/admob/reward/verifier-keys.json", true},
        {"http://127.0.0.1:8080/keys", true},
        {"http://localhost/keys", true},
        {"http://[::1]:99/keys", true},
        {"http://[::ffff:127.0.0.1]/keys", true},
        {"http://[::ffff:10.0.0.1]/keys", false},
        {"http://127.1/keys", false},
        {"http://example.com/keys", false},
        {"http://127.0.0.1.example.com/keys", false},
        {"http://127.0.0.1@example.com/keys", false},
        {"ftp://127.0.0.1/keys", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ShopServer::keys_url_error(c.url).empty(), c.accepted) << c.url;
}

}  // namespace
