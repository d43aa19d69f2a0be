/*
 * Checks the shop client against a scripted loopback server: which address it picks, what it
 * sends, what it stores and what it signals. A typical test writes settings or a token, scripts
 * routes, calls start(), triggers an operation and pumps until it is done before reading the
 * shop's fields, earnings and failures. Stored accounts must be written before start(), which
 * reads them. Holding a route freezes the moment between a request and its reply, which is how the
 * ordering and busy rules are seen. The video tests add a scripted ad plugin that the test moves
 * on by hand.
 */
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/io/atomic_file.hpp"
#include "src/player/look.hpp"
#include "src/shop/client/scripted_ad_plugin.hpp"
#include "src/shop/client/token_store.hpp"
#include "tests/shop/client/shop_fixture.hpp"

namespace tarku::testing {
namespace {

using Answer = LoopbackResponder::Answer;
using Request = LoopbackResponder::Request;

// --- the base address ---------------------------------------------------------------

TEST(ShopUrlTest, OnlyHttpsOrLoopbackHttpCarriesTheToken) {
    struct Case {
        const char* url;
        bool accepted;
    };
    const Case cases[] = {
        {"https://loja.example.org/api", true},
        {"HTTPS://loja.example.org", true},
        {"http://127.0.0.1:8790", true},
        {"http://127.3.2.1/api", true},
        {"http://localhost:9000/x", true},
        {"http://[::1]:8790", true},
        {"http://192.168.0.10:8790", false},
        {"http://loja.example.org/api", false},
        {"http://127.0.0.1.example.org/", false},
        {"http://user@127.0.0.1/", false},
        {"http://127.0.0/", false},
        {"https://", false},
        {"ftp://127.0.0.1/", false},
        {"http://127.0.0.1/a b", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Shop::is_acceptable_url(c.url), c.accepted) << c.url;
}

// The last switch decides alone. If it is refused the result is API_URL, not the switch before it.
// The value is all the text after the first '=', so "?a=b=c" must survive whole.
TEST(ShopUrlTest, LastAcceptedSwitchWinsAndTheWholeTextAfterThePrefixCounts) {
    EXPECT_EQ(Shop::base_url_from({}), Shop::API_URL);
    EXPECT_EQ(
        Shop::base_url_from({"--shop-url=http://127.0.0.1:1/a", "--shop-url=http://127.0.0.1:2/x?a=b=c"}),
        "http://127.0.0.1:2/x?a=b=c");
    // A refused address never leaves an earlier one in place by accident.
    EXPECT_EQ(Shop::base_url_from({"--shop-url=http://127.0.0.1:1", "--shop-url=http://10.0.0.1"}),
              Shop::API_URL);
}

// The environment names the shop for a whole machine (the tests, a staging
// set-up); a "--shop-url=" still wins, and an unsafe address is refused alike.
TEST(ShopUrlTest, TheEnvironmentStandsBeforeTheSwitches) {
    const std::string variable(Shop::URL_VARIABLE);
    const char* inherited = std::getenv(variable.c_str());
    // The value is copied because the setenv calls below may invalidate the pointer from getenv.
    const std::string restore = inherited ? inherited : "";
    struct Case {
        const char* chosen;
        std::vector<std::string> args;
        std::string url;
    };
    const Case cases[] = {
        {"http://127.0.0.1:5/api", {}, "http://127.0.0.1:5/api"},
        {"http://127.0.0.1:5/api", {"--shop-url=http://127.0.0.1:6"}, "http://127.0.0.1:6"},
        {"http://10.0.0.1/api", {}, std::string(Shop::API_URL)},
        {"", {}, std::string(Shop::API_URL)},
    };
    for (const Case& c : cases) {
        ::setenv(variable.c_str(), c.chosen, 1);
        // The switches must be set before the Shop is built, since api_url is read right after
        // construction.
        engine::CommandLine::set(c.args);
        Shop shop;
        EXPECT_EQ(shop.api_url, c.url) << c.chosen;
    }
    // Command line and environment belong to the whole process, so both are put back for later
    // tests. A variable that was unset comes back empty, which by the last case also gives
    // API_URL.
    engine::CommandLine::set(std::vector<std::string>{});
    ::setenv(variable.c_str(), restore.c_str(), 1);
}

// --- start and registration ---------------------------------------------------------------

class ShopTest : public ShopFixture {};

TEST_F(ShopTest, FirstStartHasNoAccountAndFirstRefreshRegistersAndStoresIt) {
    start();
    EXPECT_EQ(shop->player_id, "");
    EXPECT_EQ(shop->coins, 0);
    EXPECT_TRUE(shop->owned.empty());
    // -1 means that no count has been seen yet, which is different from zero friends and keeps the
    // first count from earning coins.
    EXPECT_EQ(shop->friends, -1);
    EXPECT_FALSE(shop->synced);
    EXPECT_EQ(shop->invite_link(), "");
    // Starting alone sends nothing; the first refresh does.
    EXPECT_TRUE(server.requests().empty());

    shop->refresh();
    // The flag is set within refresh() itself, before any reply has been handled.
    EXPECT_TRUE(shop->loading_shop);
    ASSERT_TRUE(pump([&] { return shop->synced && shop_changes == 1; }));
    EXPECT_EQ(server.count("GET /loja"), 1);
    ASSERT_EQ(server.count("POST /registrar"), 1);
    // Without an account there is no credential to send, so neither the list nor the registration
    // may carry an authorization header.
    for (const Request& r : server.requests()) {
        EXPECT_EQ(r.headers.count("authorization"), 0u) << r.path;
        EXPECT_EQ(r.headers.at("content-type"), "application/json");
        if (r.method == "POST") {
            EXPECT_EQ(r.body, "{}");
        }
    }
    EXPECT_EQ(shop->player_id, ID);
    EXPECT_EQ(shop->token, TOKEN);
    EXPECT_EQ(shop->coins, 300);
    EXPECT_EQ(shop->friends, 0);
    EXPECT_EQ(shop->invite_link(), server.url() + "/convite/ABC234");
    // Unknown ids and non-records are left out of the week's list.
    EXPECT_EQ(shop->items.size(), 3u);
    EXPECT_FALSE(shop->loading_shop);
    EXPECT_TRUE(earnings.empty());

    engine::ConfigFile file = read_settings();
    EXPECT_EQ(file.get_value("shop", "id"), ID);
    EXPECT_EQ(file.get_value("shop", "coins"), 300);
    EXPECT_EQ(file.get_value("shop", "owned"), Json::array());
    EXPECT_EQ(file.get_value("shop", "friends"), 0);
    // The settings hold the account but not the token, which goes to a file that only its owner
    // can read.
    EXPECT_FALSE(file.has_section_key("shop", "token"));
    EXPECT_EQ(TokenStore::read(), TOKEN);
    struct stat info {};
    ASSERT_EQ(::stat(TokenStore::path().c_str(), &info), 0);
    // The mask removes the file type bits, which st_mode holds as well.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The next start sends the stored credential.
    shop->refresh();
    ASSERT_TRUE(settle());
    // A count of one shows that the first refresh went straight to registration and did not ask
    // for an account it did not have.
    ASSERT_EQ(server.count("GET /conta"), 1);
    for (const Request& r : server.requests()) {
        if (r.path == "/conta") {
            EXPECT_EQ(r.headers.at("authorization"), std::string("Bearer ") + ID + "." + TOKEN);
        }
    }
}

TEST_F(ShopTest, StoredAccountIsReadAndBadOwnedEntriesAreDropped) {
    write_settings(
        std::string("[shop]\nid=\"") + ID +
        "\"\ncoins=120\nfriends=2\nowned=[\"outfit:ninja\",\"outfit:nao_existe\",3,\"headAcc:coroa\"]\n");
    // An empty string means success here, as with the other file calls in these tests.
    ASSERT_EQ(TokenStore::write(TOKEN), "");
    start();
    EXPECT_EQ(shop->player_id, ID);
    EXPECT_EQ(shop->token, TOKEN);
    EXPECT_EQ(shop->coins, 120);
    EXPECT_EQ(shop->friends, 2);
    // The unknown id and the number 3 are dropped, and the known items keep their order.
    EXPECT_EQ(shop->owned, (std::vector<std::string>{"outfit:ninja", "headAcc:coroa"}));
    EXPECT_TRUE(shop->owns_item("outfit:ninja"));
    EXPECT_FALSE(shop->owns_item("outfit:robo"));
}

// A token still in the settings is moved to the token store at start and then erased. The player's
// name checks that the rewrite keeps other sections.
TEST_F(ShopTest, OldTokenKeyMovesToTheTokenStore) {
    write_settings(std::string("[player]\nname=\"Zé\"\n[shop]\nid=\"") + ID + "\"\ntoken=\"" + TOKEN +
                   "\"\n");
    start();
    EXPECT_EQ(shop->token, TOKEN);
    EXPECT_EQ(TokenStore::read(), TOKEN);
    struct stat info {};
    ASSERT_EQ(::stat(TokenStore::path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    engine::ConfigFile file = read_settings();
    EXPECT_FALSE(file.has_section_key("shop", "token"));
    EXPECT_EQ(file.get_value("shop", "id"), ID);
    EXPECT_EQ(file.get_value("player", "name"), "Zé");
}

TEST_F(ShopTest, OldTokenKeyIsOnlyReadWhenNothingMayBeWritten) {
    const std::string text = std::string("[shop]\nid=\"") + ID + "\"\ntoken=\"" + TOKEN + "\"\n";
    write_settings(text);
    std::string before;
    ASSERT_EQ(engine::read_file(settings_path, 1 << 16, before), "");
    // With false as the third argument nothing may reach the disk: the old token is used from
    // memory, the settings stay the same byte for byte and no token file appears.
    start(nullptr, {}, false);
    EXPECT_EQ(shop->token, TOKEN);
    std::string after;
    ASSERT_EQ(engine::read_file(settings_path, 1 << 16, after), "");
    EXPECT_EQ(after, before);
    EXPECT_FALSE(fs::exists(TokenStore::path()));

    // A refresh brings account data that would normally be saved, so this covers the later writes
    // as well as the one at start.
    shop->refresh();
    ASSERT_TRUE(settle());
    ASSERT_EQ(engine::read_file(settings_path, 1 << 16, after), "");
    EXPECT_EQ(after, before);
}

TEST_F(ShopTest, ExistingTokenFileIsTightenedBeforeTheTokenGoesIn) {
    start();
    ASSERT_EQ(engine::write_file_atomic(TokenStore::path(), "old"), "");
    // The mode is set outright so the test does not depend on the umask. Writing a token must
    // narrow a file that already exists, not just create new ones with 0600.
    ASSERT_EQ(::chmod(TokenStore::path().c_str(), 0644), 0);
    ASSERT_EQ(TokenStore::write(TOKEN), "");
    struct stat info {};
    ASSERT_EQ(::stat(TokenStore::path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(TokenStore::read(), TOKEN);
}

TEST_F(ShopTest, Unauthorized401OnAccountForgetsItAndRegistersOnce) {
    write_settings(std::string("[shop]\nid=\"ffffffffffffffff\"\ncoins=999\nowned=[\"outfit:ninja\"]\n"));
    ASSERT_EQ(TokenStore::write("dead"), "");
    server.on("GET /conta", [](const Request&) { return Answer{401, "{\"erro\":\"Conta inválida.\"}"}; });
    // Holding the registration shows the state after the old account is dropped and before the new
    // one arrives.
    server.hold("POST /registrar");
    start();
    shop->refresh();
    ASSERT_TRUE(pump([&] { return server.count("POST /registrar") == 1; }));
    // The id, token and owned items go at once. Only the coins stay until the registration reply
    // replaces them.
    EXPECT_EQ(shop->player_id, "");
    EXPECT_EQ(shop->token, "");
    EXPECT_TRUE(shop->owned.empty());
    EXPECT_EQ(shop->coins, 999);  // until the new account's reply
    server.release("POST /registrar");
    ASSERT_TRUE(settle());
    EXPECT_EQ(shop->player_id, ID);
    EXPECT_EQ(shop->coins, 300);
    EXPECT_EQ(server.count("POST /registrar"), 1);
    EXPECT_TRUE(failures.empty());
}

TEST_F(ShopTest, TwoRefusalsOfTheOldAccountRegisterOnceAndKeepTheNewOne) {
    write_settings(std::string("[shop]\nid=\"ffffffffffffffff\"\n"));
    server.hold("GET /conta");
    // The reply depends on which account asks: the old id gets 401, and any other gets 500, which
    // must not lead to a registration.
    server.on("GET /conta", [](const Request& r) {
        bool old = r.headers.at("authorization").find("ffffffffffffffff") != std::string::npos;
        return old ? Answer{401, "{\"erro\":\"Conta inválida.\"}"} : Answer{500, "{}"};
    });
    start();
    shop->refresh();
    shop->refresh();
    ASSERT_TRUE(pump([&] { return server.count("GET /conta") == 2; }));
    // The first refusal registers a new account before the second one arrives.
    server.release_one("GET /conta");
    ASSERT_TRUE(pump([&] { return shop->player_id == ID; }));
    // The second 401 answers a request made with the old id. It must not remove the account that
    // has been registered since.
    server.release("GET /conta");
    ASSERT_TRUE(settle());
    EXPECT_EQ(shop->player_id, ID);
    EXPECT_EQ(server.count("POST /registrar"), 1);
}

TEST_F(ShopTest, Unauthorized401ElsewhereOnlyReportsIt) {
    write_settings(std::string("[shop]\nid=\"") + ID + "\"\n");
    // Only a 401 from GET /conta makes the shop forget its account. From an operation it is just a
    // failure with the server's text.
    server.on("POST /bonus", [](const Request&) { return Answer{401, "{\"erro\":\"Conta inválida.\"}"}; });
    start();
    shop->claim_bonus();
    ASSERT_TRUE(settle());
    EXPECT_EQ(failures, (std::vector<std::string>{"Conta inválida."}));
    EXPECT_EQ(shop->player_id, ID);
    EXPECT_EQ(server.count("POST /registrar"), 0);
}

TEST_F(ShopTest, OneRegistrationAtATimeAndLaterFollowUpsRunAfterIt) {
    server.hold("POST /registrar");
    server.on("POST /partida", [this](const Request&) {
        Json r = account();
        r["sucesso"] = true;
        r["ganhou"] = 50;
        return ok(r);
    });
    start();
    // While the registration is held, the second refresh must not start another one and the match
    // report must wait for the account.
    shop->refresh();
    shop->refresh();
    shop->report_match(true);
    // The week's list needs no account, so both refreshes fetch it while the single registration
    // is still open.
    ASSERT_TRUE(pump([&] { return server.count("POST /registrar") == 1 && server.count("GET /loja") == 2; }));
    EXPECT_TRUE(shop->registering());
    server.release("POST /registrar");
    ASSERT_TRUE(pump([&] { return server.count("POST /partida") == 1; }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(server.count("POST /registrar"), 1);
    EXPECT_EQ(earnings, (std::vector<std::pair<int64_t, std::string>>{{50, "Vitória"}}));
}

TEST_F(ShopTest, MatchWithoutAccountRegistersFirstAndInviteCoinsComeFirst) {
    server.on("POST /registrar", [this](const Request&) {
        Json reply = account();
        reply["id"] = ID;
        reply["token"] = TOKEN;
        // The registration reply can itself pay coins. These are signalled before the waiting
        // match report is sent, which fixes the order of the two earnings below.
        reply["ganhou_convite"] = 50;
        return ok(reply);
    });
    server.on("POST /partida", [this](const Request& r) {
        EXPECT_EQ(Json::parse(r.body), (Json{{"venceu", false}}));
        Json reply = account();
        reply["sucesso"] = true;
        reply["ganhou"] = 20;
        return ok(reply);
    });
    start();
    shop->report_match(false);
    ASSERT_TRUE(pump([&] { return earnings.size() == 2; }));
    EXPECT_EQ(earnings,
              (std::vector<std::pair<int64_t, std::string>>{{50, "Convite de amigo"}, {20, "Partida"}}));
}

// A report that waits for an account is dropped when the registration fails, and the server's
// reason is the only thing the player is told.
TEST_F(ShopTest, FailedRegistrationDropsTheMatchAndSaysWhy) {
    server.on("POST /registrar", [](const Request&) {
        return Answer{429, "{\"erro\":\"Muitas contas criadas. Tente mais tarde.\"}"};
    });
    start();
    shop->report_match(true);
    ASSERT_TRUE(settle());
    EXPECT_EQ(failures, (std::vector<std::string>{"Muitas contas criadas. Tente mais tarde."}));
    EXPECT_EQ(server.count("POST /partida"), 0);
    EXPECT_EQ(shop->player_id, "");
}

TEST_F(ShopTest, RefusedOrFailedMatchReportSaysNothing) {
    write_settings(std::string("[shop]\nid=\"") + ID + "\"\n");
    int calls = 0;
    server.on("POST /partida", [&](const Request&) {
        // The first call fails outright and the second is refused in a valid reply. Both stay
        // silent, but the refused reply still carries account data, so coins becomes 777.
        if (++calls == 1) return Answer{500, "oops"};
        Json r = account();
        r["sucesso"] = false;
        r["erro"] = "Limite de partidas do dia.";
        r["moedas"] = 777;
        return ok(r);
    });
    start();
    shop->report_match(true);
    ASSERT_TRUE(settle());
    shop->report_match(true);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(failures.empty());
    EXPECT_TRUE(earnings.empty());
    EXPECT_EQ(shop->coins, 777);
}

// --- failure texts -------------------------------------------------------------------------

TEST_F(ShopTest, FailureTextsFollowTheReply) {
    struct Case {
        Answer answer;
        std::string text;
    };
    // The server's "erro" text is used when the reply is an object that has one. Otherwise the
    // text is built from the status, so even a 200 without a usable list counts as a failure with
    // "erro 200".
    const std::vector<Case> cases = {
        {{502, "<html>Bad Gateway</html>", "text/html"}, "A loja não respondeu (erro 502)."},
        {{429, "{\"erro\":\"Muitas contas criadas. Tente mais tarde.\"}"},
         "Muitas contas criadas. Tente mais tarde."},
        {{500, "[1,2]"}, "A loja não respondeu (erro 500)."},
        {{200, "{\"agora\":1}"}, "A loja não respondeu (erro 200)."},
        {{200, "{\"erro\":\"Loja fechada.\",\"itens\":{}}"}, "Loja fechada."},
    };
    for (const Case& c : cases) {
        failures.clear();
        shop_changes = 0;
        // The handler refers to the current case, which holds because settle() finishes the
        // requests before the loop moves on.
        server.on("GET /loja", [&](const Request&) { return c.answer; });
        // Only the first case starts the client; the later ones refresh the same shop.
        if (!tree) start();
        // One known item is put in by hand, so a failed reply that cleared the list would show.
        shop->items = {Json{{"id", "outfit:ninja"}}};
        shop->refresh();
        ASSERT_TRUE(settle());
        // This stops the test before front() is called on an empty list.
        ASSERT_FALSE(failures.empty()) << c.text;
        EXPECT_EQ(failures.front(), c.text);
        EXPECT_EQ(shop_changes, 1);
        EXPECT_EQ(shop->items.size(), 1u) << "a failed list keeps the last one";
    }
}

TEST_F(ShopTest, NoServerListeningIsNoConnection) {
    // Taking a port from the system and closing it gives an address where a connect is refused at
    // once.
    engine::TcpListener probe;
    ASSERT_EQ(probe.listen(0, "127.0.0.1"), "");
    std::string dead_url = "http://127.0.0.1:" + std::to_string(probe.local_port());
    probe.close();
    start(nullptr, {"--shop-url=" + dead_url});
    ASSERT_EQ(shop->api_url, dead_url);
    shop->refresh();
    // Two failures come from one refresh, since the list and the registration are separate
    // requests and each reports its own.
    ASSERT_TRUE(pump([&] { return failures.size() == 2; }));
    EXPECT_EQ(failures[0], "Sem conexão com a loja. Confira a internet.");
    EXPECT_EQ(failures[1], "Sem conexão com a loja. Confira a internet.");
    EXPECT_EQ(shop->player_id, "");
}

// --- operations -------------------------------------------------------------------------------

TEST_F(ShopTest, BusyGuardLetsOneOperationThroughAtATime) {
    write_settings(std::string("[shop]\nid=\"") + ID + "\"\n");
    // With the reply held back, the bonus is still busy when the other three calls are made.
    server.hold("POST /bonus");
    server.on("POST /bonus", [this](const Request&) {
        Json r = account();
        r["sucesso"] = true;
        r["ganhou"] = 100;
        return ok(r);
    });
    start();
    shop->claim_bonus();
    EXPECT_TRUE(shop->busy);
    shop->buy("outfit:ninja");
    shop->redeem_invite("XYZ234");
    shop->claim_bonus();
    ASSERT_TRUE(pump([&] { return server.count("POST /bonus") == 1; }));
    server.release("POST /bonus");
    ASSERT_TRUE(settle());
    EXPECT_FALSE(shop->busy);
    // The refused calls are dropped, not queued. If they were queued, they would appear here after
    // the bonus ended.
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(earnings, (std::vector<std::pair<int64_t, std::string>>{{100, "Bônus diário"}}));
}

TEST_F(ShopTest, RefusalsApplyTheAccountBeforeSayingWhy) {
    write_settings(std::string("[shop]\nid=\"") + ID + "\"\n");
    server.on("POST /comprar", [this](const Request& r) {
        EXPECT_EQ(Json::parse(r.body), (Json{{"item", "outfit:ninja"}}));
        Json reply = account();
        reply["sucesso"] = false;
        // This reply gives no "erro", so the client falls back to its own text for a failed
        // purchase.
        reply["moedas"] = 42;
        return ok(reply);
    });
    server.on("POST /convite", [this](const Request& r) {
        EXPECT_EQ(Json::parse(r.body), (Json{{"codigo", "XYZ234"}}));
        Json reply = account();
        reply["sucesso"] = false;
        reply["erro"] = "Código não existe.";
        return ok(reply);
    });
    start();
    int64_t coins_at_failure = -1;
    // Notes the coins at the moment of the latest failure. The first refusal leaves 42 and the
    // second reply carries 300, so reading 300 shows that the account is applied before the
    // failure is signalled.
    shop->failed.connect([&](const std::string&) { coins_at_failure = shop->coins; });
    shop->buy("outfit:ninja");
    ASSERT_TRUE(settle());
    shop->redeem_invite("XYZ234");
    ASSERT_TRUE(settle());
    EXPECT_EQ(failures, (std::vector<std::string>{"Não deu para comprar.", "Código não existe."}));
    EXPECT_EQ(coins_at_failure, 300);
    EXPECT_TRUE(earnings.empty());
}

TEST_F(ShopTest, FriendsRisingEarnsOnceAndTheFirstCountEarnsNothing) {
    write_settings(std::string("[shop]\nid=\"") + ID + "\"\n");
    start();
    // No count is stored yet, so going from -1 to 1 only sets the starting point and earns
    // nothing.
    account_fields["amigos"] = 1;
    shop->refresh();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(earnings.empty());
    EXPECT_EQ(shop->friends, 1);
    // Going from 1 to 3 earns 100 once. The refresh after it brings the same count and must add
    // nothing.
    account_fields["amigos"] = 3;
    shop->refresh();
    ASSERT_TRUE(settle());
    shop->refresh();
    ASSERT_TRUE(settle());
    EXPECT_EQ(earnings, (std::vector<std::pair<int64_t, std::string>>{{100, "Amigo convidado"}}));
    EXPECT_EQ(read_settings().get_value("shop", "friends"), 3);
}

TEST_F(ShopTest, RepliesOfTheWrongShapeChangeNothingThatIsNotThere) {
    write_settings(std::string("[shop]\nid=\"") + ID + "\"\ncoins=10\nowned=[\"outfit:ninja\"]\n");
    start();
    // Values of the wrong type leave coins and items as they were, while numbers out of range are
    // limited: 99999999999 becomes 1000000 and -5 becomes 0.
    server.on("GET /conta", [](const Request&) {
        return ok(Json{{"moedas", "muitas"},
                       {"inventario", "tudo"},
                       {"anuncios_restantes", 99999999999},
                       {"amigos", -5},
                       {"bonus_em", "amanhã"},
                       {"codigo", 12}});
    });
    shop->refresh();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(shop->synced);
    EXPECT_EQ(shop->coins, 10);
    EXPECT_EQ(shop->owned, (std::vector<std::string>{"outfit:ninja"}));
    EXPECT_EQ(shop->ads_left, 1000000);
    EXPECT_EQ(shop->friends, 0);
    EXPECT_EQ(shop->bonus_at, 0);
    EXPECT_EQ(shop->invite_code, "");
}

TEST_F(ShopTest, ServerTimesMoveOntoTheLocalClock) {
    // The server's clock runs 100 ahead, so its time 5000 becomes 5000 - 100 = 4900 locally. The
    // tolerance of 2 allows for the clock moving on between the two readings.
    Json reply{{"agora", now() + 100}, {"bonus_em", 5000}};
    int64_t t = Shop::local_time(reply, "bonus_em");
    EXPECT_NEAR(double(t), 4900.0, 2.0);
    // Without "agora" the difference between the clocks is unknown and the time is kept as it is.
    EXPECT_EQ(Shop::local_time(Json{{"bonus_em", 5000}}, "bonus_em"), 5000);
    // A missing field counts as 0. The server is 50 behind, so the result is 0 + 50 = 50.
    EXPECT_NEAR(double(Shop::local_time(Json{{"agora", now() - 50}}, "nada")), 50.0, 2.0);
}

// --- the look ----------------------------------------------------------------------------------

TEST_F(ShopTest, LookLosesUnownedOptionsAndIsWrittenOnlyOnChange) {
    write_settings(std::string("[shop]\nid=\"") + ID + "\"\n");
    start();
    const Json defaults = Look::defaults();
    std::string premium_key;
    Json premium_value;
    // Takes the first premium option found, so the test does not depend on the name of a
    // particular one.
    for (const auto& [key, value] : defaults.items()) {
        for (std::string_view id : Look::ids(key)) {
            if (premium_key.empty() && Look::is_premium(key, Json(std::string(id)))) {
                premium_key = key;
                premium_value = std::string(id);
            }
        }
    }
    ASSERT_FALSE(premium_key.empty());
    settings->look = Look::with(defaults, premium_key, premium_value);
    ASSERT_EQ(settings->save(), "");

    shop->refresh();
    ASSERT_TRUE(settle());
    // The account owns nothing, so the refresh puts the default back both in memory and in the
    // file.
    EXPECT_EQ(settings->look[premium_key], defaults[premium_key]);
    EXPECT_EQ(read_settings().get_value("player", "look")[premium_key], defaults[premium_key]);

    // Owned now: worn and kept, and the file is not written for the look again.
    account_fields["inventario"] = Json::array({Catalog::id_of(premium_key, premium_value)});
    settings->look = Look::with(settings->look, premium_key, premium_value);
    ASSERT_EQ(settings->save(), "");
    engine::ConfigFile file = read_settings();
    // The look is erased from the file behind the client's back. If it is still absent after the
    // refresh, the refresh did not write it.
    file.erase_section_key("player", "look");
    ASSERT_EQ(file.save(settings_path), "");
    shop->refresh();
    ASSERT_TRUE(settle());
    EXPECT_EQ(settings->look[premium_key], premium_value);
    EXPECT_FALSE(read_settings().has_section_key("player", "look"));
    EXPECT_TRUE(shop->owns(premium_key, premium_value));
    // A default option counts as owned without being in the inventory.
    EXPECT_TRUE(shop->owns(premium_key, defaults[premium_key]));
}

TEST_F(ShopTest, OnSaleFindsTheOptionInThisWeeksList) {
    start();
    shop->refresh();
    ASSERT_TRUE(settle());
    const Json& first = shop->items.front();
    std::string id = first["id"];
    // An item id is the look key and the value joined by ':', so "outfit:ninja" splits into
    // "outfit" and "ninja".
    std::string key = id.substr(0, id.find(':'));
    Json value = id.substr(id.find(':') + 1);
    EXPECT_EQ(shop->on_sale(key, value)["id"], id);
    // An option that is not on sale gives an empty value, so callers can test for it without an
    // error path.
    EXPECT_TRUE(shop->on_sale("outfit", "nao_existe").empty());
}

// --- rewarded videos ------------------------------------------------------------------------------

class ShopAdTest : public ShopFixture {
protected:
    void start_with_video() {
        write_settings(std::string("[shop]\nid=\"") + ID + "\"\n");
        auto plugin = std::make_unique<ScriptedAdPlugin>();
        // The plain pointer is taken before the plugin is moved into start(). From then on the
        // test drives the plugin without owning it.
        ad = plugin.get();
        start(std::move(plugin));
        // The account must be synced and a video loaded before one can be watched, so both are
        // done here.
        shop->refresh();
        ASSERT_TRUE(settle());
        ASSERT_TRUE(ad->finish_load());
    }
    // The claim answers "pendente" `pending` times, then pays.
    void claim_answers(int pending) {
        server.on("POST /anuncio", [this, pending](const Request&) {
            Json r = account();
            // The counter is compared before it rises: with pending 5, claims one to five are
            // pending and the sixth is paid.
            if (claims++ < pending) {
                r["sucesso"] = false;
                r["pendente"] = true;
                r["erro"] = "Aguardando confirmação do vídeo.";
            } else {
                r["sucesso"] = true;
                r["ganhou"] = 5;
                r["anuncios_restantes"] = 4;
            }
            return ok(r);
        });
    }
    void watch_to_the_end() {
        ASSERT_TRUE(shop->can_watch_ad());
        shop->watch_ad();
        EXPECT_TRUE(shop->watching_ad);
        EXPECT_FALSE(shop->can_watch_ad());
        // The reward must come before the dismissal, because a video closed without one makes no
        // claim.
        ASSERT_TRUE(ad->reward());
        ASSERT_TRUE(ad->dismiss());
        // Watching ends with the dismissal, although the claim for the coins may still be waiting.
        EXPECT_FALSE(shop->watching_ad);
    }
    ScriptedAdPlugin* ad = nullptr;
    int claims = 0;
};

TEST_F(ShopAdTest, PendingFiveTimesThenPaidEarnsOnce) {
    start_with_video();
    claim_answers(5);
    watch_to_the_end();
    ASSERT_EQ(ad->verification_users.size(), 1u);
    // The ad side is given the player id, which is how its confirmation can name the account to be
    // paid.
    EXPECT_EQ(ad->verification_users[0].second, ID);
    ASSERT_TRUE(pump([&] { return !earnings.empty(); }, 0.5));
    ASSERT_TRUE(settle());
    // Five pending answers and the paid one make six claims, and settling first makes sure that no
    // seventh follows.
    EXPECT_EQ(claims, 6);
    EXPECT_EQ(earnings, (std::vector<std::pair<int64_t, std::string>>{{5, "Vídeo"}}));
    EXPECT_EQ(shop->ads_left, 4);
    EXPECT_TRUE(failures.empty());
}

TEST_F(ShopAdTest, PendingSixTimesGivesTheServersWaitingText) {
    start_with_video();
    // 99 is far more than the client tries, so it gives up after AD_CLAIM_TRIES and reports the
    // text of the pending reply.
    claim_answers(99);
    watch_to_the_end();
    ASSERT_TRUE(pump([&] { return !failures.empty(); }, 0.5));
    EXPECT_EQ(claims, Shop::AD_CLAIM_TRIES);
    EXPECT_EQ(failures, (std::vector<std::string>{"Aguardando confirmação do vídeo."}));
    EXPECT_TRUE(earnings.empty());
}

TEST_F(ShopAdTest, VideoClosedEarlyPaysNothing) {
    start_with_video();
    // The baseline is needed because start and refresh have already signalled account changes.
    int changes = account_changes;
    shop->watch_ad();
    ASSERT_TRUE(ad->dismiss());
    EXPECT_EQ(failures, (std::vector<std::string>{"Sem moedas: o vídeo não foi até o fim."}));
    EXPECT_GE(account_changes, changes + 3);  // start, the ad showing, the end
    ASSERT_TRUE(settle());
    // The check comes after settling, so a claim that was sent late would be counted.
    EXPECT_EQ(server.count("POST /anuncio"), 0);
}

TEST_F(ShopAdTest, AllowanceRefillsWhenTheWindowEnds) {
    start_with_video();
    // With nothing left and the end of the window still ahead, no video may be watched.
    shop->ads_left = 0;
    shop->ads_at = now() + 100;
    EXPECT_EQ(shop->ads_remaining(), 0);
    EXPECT_FALSE(shop->can_watch_ad());
    // Once the window has ended the full allowance counts again, although ads_left is still 0 and
    // no request was made.
    shop->ads_at = now() - 1;
    EXPECT_EQ(shop->ads_remaining(), Catalog::ADS_PER_PERIOD);
    EXPECT_TRUE(shop->can_watch_ad());
}

TEST_F(ShopAdTest, NoVideoBeforeTheAccountIsSynced) {
    auto plugin = std::make_unique<ScriptedAdPlugin>();
    ad = plugin.get();
    start(std::move(plugin));
    ASSERT_TRUE(ad->finish_load());
    // The video is loaded and the allowance is positive, so the missing sync is what holds it
    // back.
    shop->ads_left = 5;
    EXPECT_FALSE(shop->can_watch_ad());
    shop->watch_ad();
    // watch_ad() refuses by itself too, so a caller that skips can_watch_ad() cannot show a video
    // that has no account to pay.
    EXPECT_TRUE(ad->shown.empty());
}

}  // namespace
}  // namespace tarku::testing
