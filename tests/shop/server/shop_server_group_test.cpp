// The server's frame over real loopback sockets, driven by the test: the
// requests that are ready together form one group of changes, and every
// connection is answered or closed in order.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_tree.hpp"
#include "src/shop/server/shop_server.hpp"
#include "src/shop/server/shop_store.hpp"
#include "tests/shop/server/shop_server_support.hpp"

namespace {

using namespace shop_test;
using tarku::ShopServer;

// Tuesday 6 October 2026, 10:00 in the economy's UTC-3.
constexpr int64_t TUESDAY_10H = 1791255600 + 13 * 3600;

// Objects of plain nlohmann::json compare without regard to member order, unlike the ordered Json
// of the helpers, so two texts are equal here when they hold the same data.
nlohmann::json parsed(const std::string& text) {
    return nlohmann::json::parse(text);
}

// The server lives inside the test and serves its sockets when process is called, so a test
// decides which requests fall into the same frame. Calls to handle skip the sockets and serve to
// prepare accounts.
class ShopServerFrames : public ::testing::Test {
protected:
    void SetUp() override {
        ShopServer::Settings settings;
        settings.site_url = "https://site.test/";
        settings.keys_url = "http://127.0.0.1:9/chaves.json";
        settings.sources.clock = [this] { return clock; };
        server = tree.root()->make_child<ShopServer>(settings);
        // Port 0 lets the system pick a free port, read back later with port(); an empty string
        // means the start succeeded.
        ASSERT_EQ(server->start(0, dir.file("loja.json")), "");
    }
    Json register_account(const std::string& real_ip) {
        return server->handle("POST", "/registrar", {{"x-real-ip", real_ip}}, "", "127.0.0.1", "").second;
    }
    size_t journal_records() {
        // A record ends in one newline, so counting newlines counts records; a journal that does
        // not exist reads as empty text and gives 0.
        std::string text = read_text(dir.file("loja.json") + std::string(tarku::ShopStore::JOURNAL_SUFFIX));
        return size_t(std::count(text.begin(), text.end(), '\n'));
    }
    // Every client sends its request before the server's frame, so they are all ready together.
    std::vector<HttpReply> one_frame(const std::vector<std::string>& requests) {
        std::vector<std::unique_ptr<RawClient>> clients;
        for (const std::string& request : requests) {
            clients.push_back(std::make_unique<RawClient>(server->port()));
            // Connecting and sending succeed before the server accepts, because the kernel queues
            // the connection and its bytes; one thread can therefore play both sides.
            EXPECT_TRUE(clients.back()->connected() && clients.back()->send(request));
        }
        server->process(1.0 / 30);
        std::vector<HttpReply> replies;
        // Replies are read in the order of the requests, so replies[i] belongs to requests[i].
        for (auto& client : clients) replies.push_back(parse_reply(client->read_all(2000)));
        return replies;
    }

    // Members are destroyed in reverse order, so the tree goes before the folder its server writes
    // to.
    TempDir dir;
    engine::SceneTree tree;
    int64_t clock = TUESDAY_10H;
    ShopServer* server = nullptr;
};

TEST_F(ShopServerFrames, RequestsReadyTogetherAreWrittenOnceThenAnswered) {
    std::vector<Json> accounts;
    for (int i = 0; i < 4; ++i) accounts.push_back(register_account("203.0.113." + std::to_string(i)));
    // Taken after the registrations, so that whatever they wrote is not counted against the group.
    size_t records = journal_records();

    std::vector<std::string> requests;
    for (const Json& account : accounts)
        requests.push_back(request_text("POST", "/bonus", "", {bearer(account)}));
    requests.push_back(request_text("GET", "/conta", "", {bearer(accounts[0])}));
    std::vector<HttpReply> replies = one_frame(requests);

    for (size_t i = 0; i < accounts.size(); ++i) {
        EXPECT_EQ(replies[i].status, 200) << i;
        EXPECT_EQ(replies[i].json()["sucesso"], true) << i;
    }
    // The last request reads the first account and already sees the bonus taken earlier in the
    // same group.
    EXPECT_EQ(replies[4].json()["bonus_disponivel"], false);
    // Four bonuses add one journal line, not four.
    EXPECT_EQ(journal_records(), records + 1);
}

TEST_F(ShopServerFrames, AFailedWriteAnswersTheWholeGroup503AndUndoesEveryChange) {
    Json a = register_account("203.0.113.1"), b = register_account("203.0.113.2");
    const std::vector<std::string> requests = {
        request_text("GET", "/loja"),  // before any change of the group: answered at once
        request_text("POST", "/bonus", "", {bearer(a)}),
        request_text("POST", "/registrar", "", {"X-Real-IP: 203.0.113.3"}),
        request_text("POST", "/partida", "{\"venceu\":true}", {bearer(b)}),
        request_text("GET", "/passe", "", {bearer(b)}),
        request_text("GET", "/conta", "", {bearer(a)}),  // would report the bonus
    };
    std::string before = server->store()->file_text();
    size_t accounts = server->store()->player_count();

    // With the folder gone the save has nowhere to go; capturing stderr keeps the server's output
    // out of the test log.
    std::filesystem::remove_all(dir.path());
    testing::internal::CaptureStderr();
    std::vector<HttpReply> failed = one_frame(requests);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(failed[0].status, 200);
    // Starts at 1 because request 0 precedes the first change and does not depend on the save. The
    // two plain reads at the end are refused too: they would have shown changes that were then
    // undone.
    for (size_t i = 1; i < failed.size(); ++i) {
        EXPECT_EQ(failed[i].status, 503) << i;
        EXPECT_EQ(failed[i].json()["erro"], "A loja não conseguiu salvar agora. Tente de novo.") << i;
    }
    EXPECT_EQ(parsed(server->store()->file_text()), parsed(before));
    EXPECT_EQ(server->store()->player_count(), accounts);

    // With a folder again, the same group goes through, and the file alone holds it.
    std::filesystem::create_directories(dir.path());
    std::vector<HttpReply> served = one_frame(requests);
    for (size_t i = 0; i < served.size(); ++i) EXPECT_EQ(served[i].status, 200) << i;
    EXPECT_EQ(served[1].json()["sucesso"], true);
    EXPECT_EQ(served[5].json()["bonus_disponivel"], false);
    // The group holds one registration and the failed round left none behind, so the total grows
    // by one and not by two.
    EXPECT_EQ(server->store()->player_count(), accounts + 1);
    EXPECT_EQ(parsed(read_text(dir.file("loja.json"))), parsed(server->store()->file_text()));
}

TEST_F(ShopServerFrames, TheSixtyFifthConnectionIsClosedInOrder) {
    std::vector<std::unique_ptr<RawClient>> held;
    for (size_t i = 0; i < ShopServer::MAX_CONNECTIONS; ++i) {
        held.push_back(std::make_unique<RawClient>(server->port()));
        // The head lacks its closing blank line, so the connection stays open and keeps its place.
        ASSERT_TRUE(held.back()->send("GET /loja HTTP/1.1\r\n"));
    }
    server->process(1.0 / 30);
    RawClient extra(server->port());
    ASSERT_TRUE(extra.send(request_text("GET", "/loja")));
    server->process(1.0 / 30);
    EXPECT_EQ(extra.read_all(2000), "");
    EXPECT_TRUE(extra.closed());
    // Closing a socket with unread input makes the kernel send a reset, so an orderly end requires
    // the server to take in the request it turns away.
    EXPECT_FALSE(extra.reset());
    // The 64 are still served once their requests are whole.
    ASSERT_TRUE(held.front()->send("\r\n"));
    server->process(1.0 / 30);
    EXPECT_EQ(parse_reply(held.front()->read_all(2000)).status, 200);
}

TEST_F(ShopServerFrames, AClientThatEndsItsSideAfterItsRequestIsAnswered) {
    Json account = register_account("203.0.113.1");
    struct Case {
        std::string request;
        int status;  // 0: closed without a reply
    };
    const std::vector<Case> cases = {
        {request_text("GET", "/loja"), 200},
        {request_text("POST", "/bonus", "", {bearer(account)}), 200},
        {request_text("POST", "/comprar", "{\"item\":", {bearer(account)}), 200},
        // Nothing more can come: closed at once, not at the deadline.
        {"POST /bonus HTTP/1.1\r\nContent-Length: 10\r\n\r\n12345", 0},
        {"GET /loja HTTP/1.1\r\n", 0},
    };
    for (const Case& c : cases) {
        RawClient client(server->port());
        ASSERT_TRUE(client.send(c.request));
        client.end_sending();
        server->process(1.0 / 30);
        // Empty text parses to status 0, which is what the two truncated requests expect: with 5
        // of 10 announced body bytes, for instance, the request can never become whole.
        HttpReply reply = parse_reply(client.read_all(2000));
        EXPECT_EQ(reply.status, c.status) << c.request;
        EXPECT_TRUE(client.closed()) << c.request;
        EXPECT_FALSE(client.reset()) << c.request;
    }
}

}  // namespace
