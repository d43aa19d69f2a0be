// The real tarku-shop over loopback sockets.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/rng.hpp"
#include "engine/crypto/sha256.hpp"
#include "engine/http/tcp_listener.hpp"
#include "engine/io/atomic_file.hpp"
#include "src/shop/server/shop_store.hpp"
#include "tests/shop/server/shop_server_support.hpp"

namespace {

using namespace shop_test;

// A fresh server process on an empty folder of its own per test, so registrations, hourly counts
// and clicks from one test never reach the next.
class ShopProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        shop = std::make_unique<ShopProcess>(dir.file("loja.json"), std::map<std::string, std::string>{
                                                                         {"TARKU_SITE_URL", "https://site.test/"}});
        // A fatal failure in SetUp makes gtest skip the test body, so no test talks to a server
        // that isn't listening.
        ASSERT_TRUE(shop->wait_listening());
    }
    // The status isn't checked: a refused registration comes back as its error object. Tests that
    // go on to use the credentials have to find "token" or "codigo" in it. `from` is the loopback
    // address to connect from, which the server takes as the client's address.
    Json register_account(const std::string& from = "") {
        return shop->send(request_text("POST", "/registrar"), from).json();
    }

    // Declared before `shop` on purpose: members are destroyed in reverse order, so the process
    // object goes before the folder it writes to.
    TempDir dir;
    std::unique_ptr<ShopProcess> shop;
};

TEST(ShopProcessStart, PortInUseEndsWithTheListenErrorAndCodeOne) {
    TempDir dir;
    // Port 0 lets the system pick a free port. The listener stays open to the end of the test, so
    // the server given the same number can't bind it.
    engine::TcpListener taken;
    ASSERT_EQ(taken.listen(0, "127.0.0.1"), "");
    ShopProcess shop(dir.file("loja.json"), {}, taken.local_port());
    // No terminating signal is passed, so code 1 has to come from the server ending by itself.
    EXPECT_EQ(shop.stop(0), 1);
    // 98 is EADDRINUSE on Linux; the number is part of the expected text, so this line is tied to
    // that platform.
    EXPECT_NE(shop.error_output().find("Loja: não deu para ouvir na porta " + std::to_string(taken.local_port()) +
                                       " (erro 98)"),
              std::string::npos);
}

TEST(ShopProcessStart, DataFileThatHoldsNoStoreIsRefusedAndKept) {
    TempDir dir;
    std::string path = dir.file("loja.json");
    // Well-formed JSON, but an array where the store is an object: the refusal has to come from
    // the check of its shape, not from the parser.
    ASSERT_EQ(engine::write_file_atomic(path, "[1,2,3]"), "");
    ShopProcess shop(path);
    EXPECT_EQ(shop.stop(0), 1);
    EXPECT_NE(shop.error_output().find("Loja"), std::string::npos);
    // Starting with an empty store and saving it would wipe the owner's file, so the bytes must be
    // the same as before.
    EXPECT_EQ(read_text(path), "[1,2,3]");
}

TEST_F(ShopProcessTest, RequestOfExactlyTheLimitIsServedOneMoreByteIsRefused) {
    std::string head = "POST /loja HTTP/1.1\r\nContent-Length: ";
    // Builds a request of exactly `total` bytes. The head is 37 bytes, then 4 digits and 4 bytes
    // of line ends: for 8192 the body is 8192 - 37 - 4 - 4 = 8147. It holds only while the body
    // has four digits, that is for totals from 1045 to 10044.
    auto sized = [&](size_t total) {
        // Head length depends on the digits of the length; four digits throughout.
        size_t body = total - head.size() - 4 - 4;
        return head + std::to_string(body) + "\r\n\r\n" + std::string(body, 'x');
    };
    ASSERT_EQ(sized(8192).size(), 8192u);
    HttpReply served = shop->send(sized(8192));
    // The route error, not a size error, shows that the request was read whole and got as far as
    // routing.
    EXPECT_EQ(served.status, 404);
    EXPECT_EQ(served.json()["erro"], "Rota não existe.");
    HttpReply refused = shop->send(sized(8193));
    EXPECT_EQ(refused.status, 413);
    EXPECT_EQ(refused.json()["erro"], "Pedido grande demais.");
    // Announced but not sent: refused at once, not after the deadline.
    auto start = std::chrono::steady_clock::now();
    HttpReply announced = shop->send("POST /bonus HTTP/1.1\r\nContent-Length: 9000\r\n\r\n");
    EXPECT_EQ(announced.status, 413);
    // Three seconds is well under the 4.5 that the deadline test below sets as its minimum, so a
    // reply that waited for the deadline would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    // No line end and no Content-Length: the limit has to hold for the bytes received, not just
    // for an announced length.
    HttpReply endless = shop->send(std::string(9000, 'a'));
    EXPECT_EQ(endless.status, 413);
}

TEST_F(ShopProcessTest, IncompleteRequestsAreClosedWithoutReplyAfterTheDeadline) {
    // One client never ends its head; the other ends it but sends 5 of the 10 body bytes it
    // announced. Both are opened before either is read, so their deadlines run side by side and
    // the time measured covers one deadline, not two.
    RawClient no_blank_line(shop->port()), short_body(shop->port());
    ASSERT_TRUE(no_blank_line.send("GET /loja HTTP/1.1\r\nHost: x\r\n"));
    ASSERT_TRUE(short_body.send("POST /bonus HTTP/1.1\r\nContent-Length: 10\r\n\r\n12345"));
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(no_blank_line.read_all(9000), "");
    EXPECT_TRUE(no_blank_line.closed());
    EXPECT_EQ(short_body.read_all(9000), "");
    EXPECT_TRUE(short_body.closed());
    auto waited = std::chrono::steady_clock::now() - start;
    // The clock starts after both sends, when the server may already be counting, so the lower
    // bound leaves some slack.
    EXPECT_GE(waited, std::chrono::milliseconds(4500));
    EXPECT_LT(waited, std::chrono::milliseconds(7500));
}

TEST_F(ShopProcessTest, BadContentLengthIsABadRequest) {
    // Forms that a lenient parser such as strtol can accept in part or in full: a sign, "1 2" read
    // as 1, a hex prefix. Only plain digits may pass.
    for (const char* length : {"abc", "-1", "+5", "1 2", "0x10"}) {
        HttpReply reply = shop->send(std::string("POST /registrar HTTP/1.1\r\nContent-Length: ") + length + "\r\n\r\n");
        EXPECT_EQ(reply.status, 400) << length;
        // 24 characters of status line, 2 of line end and the first 2 of the next header: this
        // pins the reason phrase and what follows it.
        EXPECT_EQ(reply.raw.substr(0, 28), "HTTP/1.1 400 Bad Request\r\nCo") << length;
        EXPECT_EQ(reply.json()["erro"], "Pedido inválido.") << length;
    }
    // Two lengths that disagree leave the end of the body ambiguous and are refused; two equal
    // ones are accepted and reach routing, hence the 404 below. The different spelling checks that
    // header names are matched without regard to case.
    HttpReply twice = shop->send("POST /registrar HTTP/1.1\r\nContent-Length: 0\r\ncontent-length: 2\r\n\r\n{}");
    EXPECT_EQ(twice.status, 400);
    HttpReply same_twice = shop->send("POST /loja HTTP/1.1\r\nContent-Length: 2\r\ncontent-length: 2\r\n\r\n{}");
    EXPECT_EQ(same_twice.status, 404);
    // None of them registered anyone.
    Json data;
    ASSERT_TRUE(engine::parse_json_limited(read_text(dir.file("loja.json")), 1 << 20, 64, data));
    EXPECT_TRUE(data["players"].empty());
}

TEST_F(ShopProcessTest, ReplyHeadIsExactlyTheHouseHead) {
    HttpReply reply = shop->send(request_text("GET", "/loja"));
    ASSERT_EQ(reply.status, 200);
    std::string expected = "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
                           std::to_string(reply.body.size()) + "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
    // A comparison of bytes, so the order and spelling of the headers count, and a header added
    // anywhere fails it. A new header in the server needs a change here too.
    EXPECT_EQ(reply.raw.substr(0, expected.size()), expected);
    EXPECT_FALSE(reply.json()["itens"].empty());
    HttpReply prefixed = shop->send(request_text("GET", "/api/loja"));
    EXPECT_EQ(prefixed.status, 200);
    EXPECT_EQ(without_clock(prefixed.json()), without_clock(reply.json()));
}

TEST_F(ShopProcessTest, RoutesAnswerAuthBeforeRouteAndParseBearerStrictly) {
    Json account = register_account();
    ASSERT_TRUE(account.contains("token"));
    std::string id = account["id"], token = account["token"];
    struct Case {
        std::string request;
        int status;
        // Empty means the text isn't compared, only the status, as for the 200 of /api/conta.
        std::string erro;
    };
    // /comprar with GET gives 404 with credentials but 401 without, which shows that the account
    // is checked before the route; /anuncio/ssv and the malformed HELLO give 404 without any. For
    // the bearer, the header name may be in any case and extra spaces are dropped, but the
    // scheme's case, the space after it and exactly two parts are required. A body that is no
    // usable object, even 40 nested arrays, counts as naming no item: status 200 with an error
    // text.
    const std::vector<Case> cases = {
        {request_text("GET", "/comprar", "", {bearer(account)}), 404, "Rota não existe."},
        {request_text("GET", "/comprar"), 401, "Conta inválida."},
        {request_text("GET", "/api/conta", "", {bearer(account)}), 200, ""},
        {request_text("POST", "/anuncio/ssv"), 404, "Rota não existe."},
        {request_text("GET", "/conta", "", {"Authorization: Bearer " + id + "." + token + ".x"}), 401, "Conta inválida."},
        {request_text("GET", "/conta", "", {"Authorization: Bearer" + id + "." + token}), 401, "Conta inválida."},
        {request_text("GET", "/conta", "", {"Authorization: bearer " + id + "." + token}), 401, "Conta inválida."},
        {request_text("GET", "/conta", "", {"authorization:   Bearer  " + id + "." + token + "  "}), 200, ""},
        {request_text("GET", "/conta", "", {"Authorization: Bearer " + id + "." + token + "0"}), 401, "Conta inválida."},
        {"HELLO\r\n\r\n", 404, "Rota não existe."},
        {request_text("POST", "/comprar", "not json", {bearer(account)}), 200, "Item não existe."},
        {request_text("POST", "/comprar", "[\"outfit:ninja\"]", {bearer(account)}), 200, "Item não existe."},
        {request_text("POST", "/comprar", std::string(40, '[') + std::string(40, ']'), {bearer(account)}), 200,
         "Item não existe."},
        {request_text("GET", "/passe"), 401, ""},
        {request_text("DELETE", "/bonus"), 401, "Conta inválida."},
    };
    for (const auto& c : cases) {
        HttpReply reply = shop->send(c.request);
        EXPECT_EQ(reply.status, c.status) << c.request;
        if (!c.erro.empty()) {
            EXPECT_EQ(reply.json().value("erro", std::string()), c.erro) << c.request;
        }
    }
}

TEST_F(ShopProcessTest, TheEleventhRegistrationFromOneAddressInAnHourIsRefused) {
    for (int i = 1; i <= 12; ++i) {
        HttpReply reply = shop->send(request_text("POST", "/registrar"), "127.0.0.2");
        EXPECT_EQ(reply.status, i <= 10 ? 200 : 429) << i;
        if (i > 10) {
            EXPECT_EQ(reply.json()["erro"], "Muitas contas criadas. Tente mais tarde.");
        }
    }
    // Another address has its own count.
    EXPECT_EQ(shop->send(request_text("POST", "/registrar"), "127.0.0.3").status, 200);
}

TEST_F(ShopProcessTest, InviteLinkRedirectsWithTheUpperCaseCode) {
    Json inviter = register_account("127.0.0.2");
    std::string code = inviter["codigo"];
    std::string lower = code;
    for (char& c : lower) c = char(std::tolower(c));
    // "%20" decodes to a space in front of the lower-case code; the Location expected below has
    // neither, so the server must decode, trim and put in upper case.
    HttpReply reply = shop->send(request_text("GET", "/api/convite/%20" + lower));
    EXPECT_EQ(reply.status, 302);
    EXPECT_EQ(reply.headers["Location"], "https://site.test/?convite=" + code);
    EXPECT_EQ(reply.headers["Content-Length"], "0");
    EXPECT_EQ(reply.body, "");
    // The click counts for the next account made from that address.
    Json invited = register_account("127.0.0.3");
    // The click above came from a different address, so this registration earns nothing from it.
    EXPECT_FALSE(invited.contains("ganhou_convite"));
    HttpReply click = shop->send(request_text("GET", "/convite/" + lower), "127.0.0.4");
    EXPECT_EQ(click.status, 302);
    EXPECT_TRUE(register_account("127.0.0.4").contains("ganhou_convite"));
    // Unknown codes redirect too, encoded.
    HttpReply unknown = shop->send(request_text("GET", "/convite/a%22b%0D%0Ax"));
    EXPECT_EQ(unknown.status, 302);
    // The path decodes to a"b, CR, LF, x. It must be encoded again after the change to upper case:
    // a raw CR LF would end the Location header and let the rest of the code pass as a header of
    // its own.
    EXPECT_EQ(unknown.headers["Location"], "https://site.test/?convite=A%22B%0D%0AX");
}

TEST_F(ShopProcessTest, TheSixtyFifthConnectionIsClosedAtOnce) {
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < 64; ++i) {
        held.push_back(std::make_unique<RawClient>(shop->port()));
        ASSERT_TRUE(held.back()->connected());
        // Half a head keeps the connection waiting and its place taken. The steps up to the extra
        // client must fit in the server's deadline, or places would free up by themselves.
        ASSERT_TRUE(held.back()->send("GET /loja HTTP/1.1\r\n"));
    }
    // Let the server take all 64 before the extra one.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    RawClient extra(shop->port());
    // The kernel can complete the connection before the server accepts it, so even the refused
    // client connects; the refusal shows only as a close without a reply.
    ASSERT_TRUE(extra.connected());
    // The result is ignored because the server may have closed the connection already.
    extra.send(request_text("GET", "/loja"));
    EXPECT_EQ(extra.read_all(3000), "");
    EXPECT_TRUE(extra.closed());
    // Closing the clients must give the places back soon, without waiting for their deadlines.
    held.clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(shop->send(request_text("GET", "/loja")).status, 200);
}

// An account made by the server, then given coins in its data file while it is stopped.
TEST(ShopProcessData, PurchaseBonusAndMatchSurviveARestart) {
    TempDir dir;
    std::string path = dir.file("loja.json");
    Json account;
    {
        ShopProcess shop(path);
        ASSERT_TRUE(shop.wait_listening());
        account = shop.send(request_text("POST", "/registrar")).json();
        // The server has to be gone before the file is edited, or it could write over the edit.
        // SIGINT here and SIGTERM below must both end with code 0.
        ASSERT_EQ(shop.stop(SIGINT), 0);
    }
    Json data;
    ASSERT_TRUE(engine::parse_json_limited(read_text(path), 1 << 20, 64, data));
    ASSERT_EQ(data["players"].size(), 1u);
    // A reference into `data`, so the coins set through it are in what gets dumped. The size check
    // above is what makes begin() valid and the right account.
    auto& record = data["players"].begin().value();
    // The file keeps only the token's digest.
    EXPECT_EQ(record["token"], engine::Sha256::to_hex(engine::Sha256::digest(account["token"].get<std::string>())));
    record["moedas"] = 5000;
    ASSERT_EQ(engine::write_file_atomic(path, engine::dump_json(data)), "");

    std::string item;
    int64_t coins = 0;
    {
        ShopProcess shop(path);
        ASSERT_TRUE(shop.wait_listening());
        // Taken from the running shop, so the test doesn't depend on a particular item being on
        // offer.
        item = shop.send(request_text("GET", "/loja")).json()["itens"][0]["id"];
        Json bought = shop.send(request_text("POST", "/comprar", Json{{"item", item}}.dump(), {bearer(account)})).json();
        EXPECT_EQ(bought["sucesso"], true) << bought.dump();
        Json bonus = shop.send(request_text("POST", "/bonus", "", {bearer(account)})).json();
        EXPECT_EQ(bonus["sucesso"], true) << bonus.dump();
        Json match = shop.send(request_text("POST", "/partida", "{\"venceu\":true}", {bearer(account)})).json();
        EXPECT_TRUE(match.contains("moedas")) << match.dump();
        // The match is the last change, so this figure already includes the purchase and the
        // bonus, and one comparison after the restart covers all three.
        coins = match["moedas"];
        EXPECT_EQ(shop.stop(SIGTERM), 0);
    }
    ShopProcess shop(path);
    ASSERT_TRUE(shop.wait_listening());
    Json after = shop.send(request_text("GET", "/conta", "", {bearer(account)})).json();
    EXPECT_EQ(after["moedas"], coins);
    EXPECT_NE(after["inventario"].dump().find(item), std::string::npos);
    EXPECT_EQ(after["bonus_disponivel"], false);
}

// One writer of the kill test: it alternates registrations (each from an
// address of its own, so the hourly limit never refuses them) with the daily
// bonus of an account it made, and counts every change acknowledged.
struct KillTestAccount {
    Json credentials;
    bool bonus_tried = false;  // tried once only: an unacknowledged claim may have gone through
    // Set only once the success reply has arrived. A claim whose reply was lost stays false, and
    // the final check then demands nothing of its coins.
    bool bonus_acknowledged = false;
};

// Runs in a thread of its own and is the only one to touch `mine` meanwhile, so the list needs no
// lock. Starting empty, i = 0 registers an account, i = 1 claims its bonus, i = 2 registers the
// next. Once the server is dead, requests fail and are not counted, and the loop goes round until
// `killed` is seen.
void write_until_killed(ShopProcess& shop, std::vector<KillTestAccount>& mine, const std::string& address_prefix,
                        const std::atomic<bool>& killed, const std::function<void()>& acknowledged) {
    for (int i = 0; !killed; ++i) {
        auto unclaimed = std::find_if(mine.begin(), mine.end(), [](const auto& a) { return !a.bonus_tried; });
        if (i % 2 == 1 && unclaimed != mine.end()) {
            // Marked before sending: if the reply is lost in the kill, a later round must not try
            // this account again.
            unclaimed->bonus_tried = true;
            HttpReply reply = shop.send(request_text("POST", "/bonus", "", {bearer(unclaimed->credentials)}));
            if (reply.status == 200 && reply.json().value("sucesso", false)) {
                unclaimed->bonus_acknowledged = true;
                acknowledged();
            }
            continue;
        }
        // The remainder keeps the last part of the address within 0 to 249.
        std::string address = address_prefix + std::to_string(i % 250);
        HttpReply reply = shop.send(request_text("POST", "/registrar", "", {"X-Real-IP: " + address}));
        Json made = reply.json();
        if (reply.status == 200 && made.contains("token")) {
            mine.push_back({made});
            acknowledged();
        }
    }
}

// Writers on several connections while the server is killed, round after
// round, at moments drawn from a seeded generator: the moment is the number
// of changes acknowledged so far in the round (0: before it even listens).
// Whatever was acknowledged is there after every restart, and the data file
// on its own always loads.
TEST(ShopProcessData, KilledAtAnyMomentUnderWritesItKeepsEveryAcknowledgedChange) {
    constexpr int ROUNDS = 6;
    constexpr int WRITERS = 6;
    TempDir dir;
    std::string path = dir.file("loja.json");
    // The fixed seed gives the same kill counts in each run; how the threads interleave still
    // varies.
    engine::Rng moments(20261231);
    // Lives across the rounds, so the final check covers accounts from all of them. It gets its
    // full size here because the threads hold references to its elements.
    std::vector<std::vector<KillTestAccount>> accounts(WRITERS);

    for (int round = 0; round < ROUNDS; ++round) {
        auto kill_after = int(moments.randi_range(0, 40));
        // The same path each round, so a start also has to recover from what the previous kill
        // left.
        ShopProcess shop(path);
        if (kill_after > 0) {
            ASSERT_TRUE(shop.wait_listening());
            std::mutex mutex;
            std::condition_variable changed;
            int acks = 0;
            std::atomic<bool> killed{false};
            auto acknowledged = [&] {
                std::lock_guard lock(mutex);
                ++acks;
                changed.notify_all();
            };
            std::vector<std::thread> writers;
            for (int w = 0; w < WRITERS; ++w) {
                // Round 2, writer 3 gets "10.2.3.", so no two writers or rounds share an address
                // and its hourly count.
                std::string prefix = "10." + std::to_string(round) + "." + std::to_string(w) + ".";
                // `w` and `prefix` are copied because they change or end with this loop step; what
                // is taken by reference outlives the join below.
                writers.emplace_back(
                    [&, w, prefix] { write_until_killed(shop, accounts[size_t(w)], prefix, killed, acknowledged); });
            }
            {
                std::unique_lock lock(mutex);
                // EXPECT, not ASSERT: returning here would destroy threads not yet joined, which
                // ends the whole test program. The count is a minimum, as more changes may be
                // acknowledged before the signal lands.
                EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return acks >= kill_after; }))
                    << "round " << round;
            }
            shop.stop(SIGKILL);
            // Set after the kill, not before, so the writers are still sending when the server
            // dies.
            killed = true;
            for (auto& writer : writers) writer.join();
        } else {
            shop.stop(SIGKILL);
        }
        // A kill during the very first start may come before any data file exists.
        if (std::filesystem::exists(path)) {
            // Loads the data file without its journal: it may lack the latest changes but must
            // never be cut short.
            tarku::ShopStore alone("");
            EXPECT_EQ(alone.load_text(read_text(path)), "") << "round " << round;
        }
    }

    ShopProcess shop(path);
    ASSERT_TRUE(shop.wait_listening());
    size_t checked = 0;
    for (const auto& mine : accounts) {
        for (const KillTestAccount& account : mine) {
            HttpReply reply = shop.send(request_text("GET", "/conta", "", {bearer(account.credentials)}));
            // A 200 shows that both the account and its token survived.
            ASSERT_EQ(reply.status, 200) << account.credentials.dump();
            if (account.bonus_acknowledged) {
                // A new account has 300 coins and the bonus brings it to 400.
                EXPECT_GE(reply.json()["moedas"].get<int64_t>(), 400) << account.credentials.dump();
            }
            ++checked;
        }
    }
    // Keeps the test from passing with nothing checked.
    EXPECT_GT(checked, 0u);
}

}  // namespace
