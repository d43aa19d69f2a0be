// The client against the real shop server on loopback, with a data file of
// the test's own.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include "engine/crypto/base64.hpp"
#include "tests/shop/client/shop_fixture.hpp"
#include "tests/support/socket_wait.hpp"

namespace tarku::testing {
namespace {

// A completed connect is the whole check and no bytes are sent. A refused connect gives false, so
// the function can be polled while a server is still starting.
bool port_answers(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

// The same number goes into the published list and into the key_id of a callback, so the server
// can match a signature to its public key.
constexpr int64_t KEY_ID = 1234;

// The ad network's side: a key pair of the test's own, its published list
// and callbacks signed with it.
struct NetworkKey {
    // EVP_PKEY_free is the deleter, so copies of the struct share one key and the last one frees
    // it.
    std::shared_ptr<EVP_PKEY> key{EVP_EC_gen("P-256"), EVP_PKEY_free};

    std::string public_pem() const {
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PUBKEY(bio, key.get());
        char* data = nullptr;
        // The pointer leads into the BIO's own buffer, which has no terminating zero. The string
        // therefore takes the size as well, and must be built before BIO_free.
        long size = BIO_get_mem_data(bio, &data);
        std::string pem(data, size_t(size));
        BIO_free(bio);
        return pem;
    }
    std::string key_list() const {
        return Json{{"keys", Json::array({Json{{"keyId", KEY_ID}, {"pem", public_pem()}}})}}.dump();
    }
    std::string sign(const std::string& message) const {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        size_t size = 0;
        EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, key.get());
        // With a null buffer this call only reports the largest size a signature can have.
        EVP_DigestSign(ctx, nullptr, &size, reinterpret_cast<const unsigned char*>(message.data()),
                       message.size());
        std::string signature(size, '\0');
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(signature.data()), &size,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size());
        // An ECDSA signature in DER form varies in length, so the second call sets size to the
        // bytes really written. With 72 reserved and 70 written, two zero bytes would otherwise be
        // encoded with the signature.
        signature.resize(size);
        EVP_MD_CTX_free(ctx);
        return signature;
    }
    // The signature covers exactly the text before "&signature=", so a field added or moved there
    // must be in place before signing. Each call stamps the current time, so replaying a callback
    // means keeping the returned string rather than calling again.
    std::string callback(const std::string& user, const std::string& transaction) const {
        std::string message =
            "ad_network=5450213213286189855&ad_unit=1&reward_amount=1&reward_item=moedas"
            "&timestamp=" +
            std::to_string(Shop::now() * 1000) + "&transaction_id=" + transaction + "&user_id=" + user;
        // The URL form of Base64 is needed because '+' and '/' from the ordinary alphabet can be
        // changed or misread in a query.
        return message + "&signature=" + engine::Base64::encode_url(sign(message)) +
               "&key_id=" + std::to_string(KEY_ID);
    }
};

// One blocking GET; the HTTP status, or 0.
int http_get_status(int port, const std::string& target) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        if (fd >= 0) ::close(fd);
        return 0;
    }
    std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n";
    // A partial send counts as failure, since the request is short and there is no loop to send
    // the rest.
    if (::send(fd, request.data(), request.size(), 0) != ssize_t(request.size())) {
        ::close(fd);
        return 0;
    }
    std::string reply;
    char buffer[4096];
    // Reading goes on until recv gives 0 or an error, so the loop ends when the server closes the
    // connection after its reply.
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) reply.append(buffer, size_t(n));
    ::close(fd);
    // "HTTP/1.1 " takes nine characters, so the status stands at positions 9 to 11 and twelve
    // characters are the least that hold it: "HTTP/1.1 403 ..." gives 403.
    if (reply.rfind("HTTP/1.1 ", 0) != 0 || reply.size() < 12) return 0;
    return std::stoi(reply.substr(9, 3));
}

// Listening on port 0 makes the system pick an unused port, which local_port() then reports.
int free_port() {
    engine::TcpListener probe;
    probe.listen(0, "127.0.0.1");
    return probe.local_port();
}

// Runs the server binary as a child process for each test. The two sides meet only through the
// child's arguments, its environment and loopback sockets, so a test sees the server's state only
// by way of its replies.
class ShopServerTest : public ShopFixture {
protected:
    void SetUp() override {
        ShopFixture::SetUp();
        // The process id keeps test runs in parallel apart. A file left under the same name is
        // removed first, or the server would start with old accounts.
        _data = fs::temp_directory_path() / ("tarku_loja_" + std::to_string(::getpid()) + ".json");
        fs::remove(_data);
        _port = free_port();
        // The route is in place before the fork, so the list can be served as soon as the child
        // asks for it.
        server.on("GET /chaves", [this](const LoopbackResponder::Request&) {
            return LoopbackResponder::Answer{200, network.key_list()};
        });
        std::string keys_url = server.url() + "/chaves";
        _pid = ::fork();
        // Only the child enters here, so the setenv calls leave the test's own environment alone.
        // execl returns only on failure, and _exit then ends the child without running the exit
        // handlers it inherited from the test process.
        if (_pid == 0) {
            std::string port = std::to_string(_port);
            std::string data = _data.string();
            // No built-in address is ever contacted from a test: the key list points at a closed loopback
            // port.
            ::setenv("TARKU_KEYS_URL", keys_url.c_str(), 1);
            ::setenv("TARKU_SITE_URL", "http://127.0.0.1:1/", 1);
            ::execl(TARKU_SHOP_BINARY, TARKU_SHOP_BINARY, "--port", port.c_str(), "--data", data.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        test_support::wait_until([&] { return port_answers(_port); }, {}, test_support::SOCKET_WAIT_MS, 20);
    }
    void TearDown() override {
        // A failed fork leaves -1 here, and kill(-1) would signal every process the user may
        // signal.
        if (_pid > 0) {
            ::kill(_pid, SIGTERM);
            // Waiting reaps the child and makes sure it has ended before its data file is removed.
            int status = 0;
            ::waitpid(_pid, &status, 0);
        }
        fs::remove(_data);
        ShopFixture::TearDown();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(_port); }
    // An empty base means the child server. The switch is added after the caller's own, and the
    // counters are connected after start(), so they count only what is signalled from then on.
    void start_real(std::string base = "", std::vector<std::string> args = {}) {
        args.push_back("--shop-url=" + (base.empty() ? url() : base));
        start(nullptr, args);
        passe->changed.connect([this] { ++pass_changes; });
        passe->failed.connect([this](const std::string& r) { pass_failures.push_back(r); });
        passe->match_xp.connect([this](const Json&) { ++pass_reports; });
    }
    bool settled() {
        return pump([this] { return shop->requests_in_flight() == 0 && !shop->registering(); });
    }

    int port() const { return _port; }

    // The test framework builds a new fixture for each test, so each one signs with a fresh key
    // pair.
    NetworkKey network;
    int pass_changes = 0;
    int pass_reports = 0;
    std::vector<std::string> pass_failures;

private:
    fs::path _data;
    int _port = 0;
    pid_t _pid = -1;
};

TEST_F(ShopServerTest, FirstStartRegistersLoadsTheShopAndEarnsForAMatch) {
    // Asks the port once more, so that a server that did not come up fails here and not in a later
    // wait.
    ASSERT_TRUE(port_answers(std::stoi(url().substr(url().rfind(':') + 1))));
    start_real();
    shop->refresh();
    ASSERT_TRUE(pump([&] { return shop->synced && !shop->loading_shop; }));
    EXPECT_EQ(shop->player_id.size(), 16u);
    EXPECT_EQ(shop->token.size(), 48u);
    EXPECT_EQ(shop->coins, Catalog::WELCOME_COINS);
    EXPECT_EQ(size_t(shop->items.size()), size_t(Catalog::SHOP_SIZE));
    EXPECT_FALSE(shop->invite_code.empty());
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(failures.empty()) << failures.front();

    shop->report_match(true);
    ASSERT_TRUE(pump([&] { return !earnings.empty(); }));
    EXPECT_EQ(earnings.front(), (std::pair<int64_t, std::string>{Catalog::MATCH_WIN_COINS, "Vitória"}));
    EXPECT_EQ(shop->coins, Catalog::WELCOME_COINS + Catalog::MATCH_WIN_COINS);

    // The bonus must be finished before buying, because the shop drops an operation started while
    // another is busy.
    shop->claim_bonus();
    ASSERT_TRUE(settled());
    shop->buy("outfit:nao_existe");
    ASSERT_TRUE(settled());
    EXPECT_FALSE(failures.empty()) << "an unknown item is refused";
}

TEST_F(ShopServerTest, AnAccountTheServerDoesNotKnowIsReplacedOnce) {
    // The server starts with an empty data file, so this id is unknown to it. The 5000 coins must
    // give way to the welcome coins of the new account.
    write_settings("[shop]\nid=\"0123456789abcdef\"\ncoins=5000\n");
    start_real();
    shop->token = "deadbeef";
    shop->refresh();
    ASSERT_TRUE(pump([&] { return shop->synced; }));
    ASSERT_TRUE(settled());
    EXPECT_NE(shop->player_id, "0123456789abcdef");
    EXPECT_EQ(shop->coins, Catalog::WELCOME_COINS);
    EXPECT_TRUE(failures.empty());
}

TEST_F(ShopServerTest, PassWaitsForTheAccountThenLoadsOnceAndSendsThePendingReport) {
    start_real();
    // Neither pass call may create an account. Both wait, and the zero below shows that nothing
    // was loaded until the shop itself registered.
    passe->refresh(false);
    passe->report_match(true, 0, false, Json{{"points", 5}, {"touches", 12}});
    ASSERT_TRUE(settled());
    EXPECT_EQ(pass_changes, 0);
    shop->refresh();
    ASSERT_TRUE(pump([&] { return passe->ready_now() && !passe->loading && pass_changes >= 2; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(pass_reports, 1);
    EXPECT_TRUE(pass_failures.empty());
    EXPECT_GT(passe->xp(), 0);
}

TEST_F(ShopServerTest, VideoIsPaidOnceAgainstTheNetworksSignedCallback) {
    start_real("", {"--fake-ads"});
    shop->refresh();
    // The count rises when the request reaches the test, which is before the server has read the
    // answer. That is why the probe below still polls.
    ASSERT_TRUE(pump([&] { return shop->synced && server.count("GET /chaves") == 1; }));
    ASSERT_TRUE(settled());
    // A badly signed callback answers 503 until the server holds the key list, 403 after.
    const std::string probe = "user_id=x&transaction_id=y&signature=AAAA&key_id=" + std::to_string(KEY_ID);
    ASSERT_TRUE(pump([&] { return http_get_status(port(), "/anuncio/ssv?" + probe) == 403; }));
    ASSERT_TRUE(shop->can_watch_ad());
    shop->watch_ad();
    // The claim waits for the callback; the network sends it a moment later.
    ASSERT_TRUE(pump([&] { return !shop->watching_ad; }, 0.25));
    // The player id ties the payment to this account. The string is kept because the replay below
    // needs the identical signed text.
    const std::string callback = network.callback(shop->player_id, "t-1");
    ASSERT_EQ(http_get_status(port(), "/anuncio/ssv?" + callback), 200);
    ASSERT_TRUE(pump([&] { return !earnings.empty() || !failures.empty(); }, 0.25));
    EXPECT_EQ(earnings, (std::vector<std::pair<int64_t, std::string>>{{Catalog::AD_COINS, "Vídeo"}}));
    EXPECT_EQ(shop->coins, Catalog::WELCOME_COINS + Catalog::AD_COINS);
    EXPECT_TRUE(failures.empty());

    // The same transaction again books nothing: the next video is not paid by it.
    ASSERT_EQ(http_get_status(port(), "/anuncio/ssv?" + callback), 200);
    ASSERT_TRUE(pump([&] { return shop->can_watch_ad(); }, 0.25));
    shop->watch_ad();
    ASSERT_TRUE(pump([&] { return !failures.empty(); }, 0.5));
    EXPECT_EQ(earnings.size(), 1u);
    // The second video must fail by the server's own refusal. A lost connection would also leave
    // the coins unchanged and prove nothing.
    EXPECT_NE(failures.front(), Shop::MSG_NO_CONNECTION);
    EXPECT_EQ(shop->coins, Catalog::WELCOME_COINS + Catalog::AD_COINS);
}

TEST_F(ShopServerTest, UnknownPrefixGivesTheRealNotFound) {
    write_settings("[shop]\nid=\"0123456789abcdef\"\n");
    // The extra path makes each route unknown to a server that is otherwise running, so its own
    // 404 reply is tested.
    start_real(url() + "/nada");
    passe->refresh();
    shop->refresh();
    // One shop refresh asks for the list and the account separately, so the wrong prefix gives two
    // shop failures beside the pass's own.
    ASSERT_TRUE(pump([&] { return !pass_failures.empty() && failures.size() >= 2; }));
    EXPECT_EQ(pass_failures.front(), "O Passe de Batalha ainda não chegou no servidor. Volte daqui a pouco!");
    EXPECT_EQ(failures.front(), "Rota não existe.");
}

}  // namespace
}  // namespace tarku::testing
