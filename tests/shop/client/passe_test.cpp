/*
 * Tests the battle pass client together with the real shop client, against the loopback server.
 * The pass has no account of its own: it waits for the shop to get one, then loads, reports
 * matches and claims rewards with it. Signals from the pass are written as text into one shared
 * list, so a test can check their order as well as their number. Most tests follow the same path:
 * set up routes, build the services, call the pass, pump frames until requests are done, then
 * compare the list and the requests the server saw.
 */
#include <algorithm>

#include "src/shop/client/scripted_ad_plugin.hpp"
#include "tests/shop/client/shop_fixture.hpp"

namespace tarku::testing {
namespace {

using Answer = LoopbackResponder::Answer;
using Request = LoopbackResponder::Request;

Json reward(int level, bool taken) {
    return Json{{"nivel", level}, {"pego", taken}};
}

class PasseTest : public ShopFixture {
protected:
    void SetUp() override {
        // The base goes first: it creates the data folder and registers the shop routes that the
        // pass depends on.
        ShopFixture::SetUp();
        server.on("GET /passe", [this](const Request&) { return ok(pass_state()); });
        server.on("POST /passe/partida", [this](const Request& r) {
            reports.push_back(Json::parse(r.body));
            Json s = pass_state();
            s["sucesso"] = report_counts;
            // The XP field is sent only with a report that counts, so a refused one offers no
            // number to announce.
            if (report_counts) s["ganhou_xp"] = 120;
            return ok(s);
        });
    }
    void start_passe(std::unique_ptr<AdPlugin> plugin = nullptr) {
        start(std::move(plugin));
        // Connected once the services exist; all four signals share one list, which is what makes
        // "changed" before "claimed" testable.
        passe->changed.connect([this] { events.push_back("changed"); });
        passe->failed.connect([this](const std::string& r) { events.push_back("failed:" + r); });
        passe->claimed.connect([this](const Json& g) { events.push_back("claimed:" + g.dump()); });
        passe->match_xp.connect(
            [this](const Json& r) { events.push_back("xp:" + engine::dump_json(r["ganhou_xp"])); });
    }
    // Call it before start_passe(), so that the id is in the settings file when the services are
    // built.
    void with_account() { write_settings(std::string("[shop]\nid=\"") + ID + "\"\n"); }
    Json pass_state() const {
        Json s = account();
        s["nivel"] = 3;
        s["xp"] = 700;
        s["premium"] = false;
        // Replaces the 300 coins of account(), so a shop showing 250 must have taken them from a
        // pass reply.
        s["moedas"] = 250;
        return s;
    }

    std::vector<std::string> events;
    std::vector<Json> reports;
    bool report_counts = true;
};

TEST_F(PasseTest, RefreshWithoutCreatingWaitsForTheMenusRegistration) {
    start_passe();
    passe->refresh(false);
    EXPECT_TRUE(passe->loading);
    EXPECT_TRUE(passe->_waiting_account);
    // Had the pass started a request, settle() would run frames until the server had seen it, and
    // the next check would fail.
    ASSERT_TRUE(settle());
    EXPECT_TRUE(server.requests().empty());
    // The menu's part: the shop registers, and the waiting pass then loads without a second call.
    shop->refresh();
    ASSERT_TRUE(pump([&] { return !events.empty(); }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(server.count("GET /passe"), 1);
    EXPECT_EQ(server.count("POST /registrar"), 1);
    EXPECT_FALSE(passe->loading);
    EXPECT_FALSE(passe->_waiting_account);
    EXPECT_TRUE(passe->ready_now());
    EXPECT_EQ(passe->level(), 3);
    EXPECT_EQ(passe->xp(), 700);
    EXPECT_EQ(shop->coins, 250);  // the account fields of a pass reply reach the shop
    EXPECT_EQ(events, std::vector<std::string>{"changed"});
}

TEST_F(PasseTest, RefreshesWithoutAccountAskTheShopOnceAndLoadOnce) {
    auto plugin = std::make_unique<ScriptedAdPlugin>();
    ScriptedAdPlugin* ad = plugin.get();
    // Holding the registration keeps the client without an account while the calls below pile up.
    server.hold("POST /registrar");
    start_passe(std::move(plugin));
    passe->refresh();
    passe->refresh();
    passe->refresh(false);
    // The server counts a held request on arrival, so this returns while the reply is still
    // outstanding.
    ASSERT_TRUE(pump([&] { return server.count("POST /registrar") == 1; }));
    // A video loading says "account changed" while there is still no account.
    ASSERT_TRUE(ad->finish_load());
    EXPECT_TRUE(passe->_waiting_account);
    server.release("POST /registrar");
    ASSERT_TRUE(pump([&] { return passe->ready_now(); }));
    // Lets any surplus request reach the server before the counts are compared.
    ASSERT_TRUE(settle());
    EXPECT_EQ(server.count("POST /registrar"), 1);
    EXPECT_EQ(server.count("GET /passe"), 1);
    EXPECT_EQ(server.count("GET /loja"), 1);
}

TEST_F(PasseTest, ShopFailureWhileWaitingIsPassedOnAndTheWaitStays) {
    int registrations = 0;
    server.on("POST /registrar", [&](const Request&) {
        // The first attempt is refused and later ones succeed. The counter is captured by
        // reference, so the server may be polled only while this test body runs.
        if (++registrations == 1)
            return Answer{429, "{\"erro\":\"Muitas contas criadas. Tente mais tarde.\"}"};
        Json reply = account();
        reply["id"] = ID;
        reply["token"] = TOKEN;
        return ok(reply);
    });
    start_passe();
    passe->refresh();
    ASSERT_TRUE(pump([&] { return !events.empty(); }));
    EXPECT_EQ(events, std::vector<std::string>{"failed:Muitas contas criadas. Tente mais tarde."});
    EXPECT_FALSE(passe->loading);
    // The flag is down after the failure, yet the pass still loads further on with no new call to
    // passe->refresh(): the wait itself outlives the flag.
    EXPECT_FALSE(passe->_waiting_account);
    ASSERT_TRUE(settle());
    // The armed wait loads once an account exists; a shop failure with an account is not repeated.
    shop->refresh();
    ASSERT_TRUE(pump([&] { return passe->ready_now(); }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(server.count("GET /passe"), 1);
    events.clear();
    // With an account in place, the shop's error 500 belongs to the shop alone; the pass reports
    // just its own "changed".
    server.on("GET /loja", [](const Request&) { return Answer{500, ""}; });
    passe->refresh();
    shop->refresh();
    ASSERT_TRUE(settle());
    EXPECT_EQ(events, std::vector<std::string>{"changed"});
}

TEST_F(PasseTest, MatchReportsWithoutAccountAreSentOnceOneExists) {
    start_passe();
    Json row{{"points", 7}, {"kills", 3}, {"blocks", 1}, {"aces", 2}, {"touches", 30}, {"errors", 4}};
    passe->report_match(true, 1, false, row);
    passe->report_match(false, 2, true, Json::object());
    EXPECT_EQ(passe->pending_reports(), 2u);
    EXPECT_TRUE(server.requests().empty());
    // The shop's own match report leads to an account here; the pass is not called again, and its
    // two queued reports follow.
    shop->report_match(true);
    ASSERT_TRUE(pump([&] { return reports.size() == 2; }));
    ASSERT_TRUE(settle());
    // Both go out at once; the server may see them in either order.
    std::sort(reports.begin(), reports.end(),
              [](const Json& a, const Json& b) { return a["modo"] < b["modo"]; });
    // The counters are renamed on the way: points to pontos, kills to ataques, blocks to
    // bloqueios, touches to toques. `errors` is not sent. Key order counts too, as both sides are
    // ordered_json.
    EXPECT_EQ(reports[0], (Json{{"venceu", true},
                                {"modo", 1},
                                {"online", false},
                                {"pontos", 7},
                                {"ataques", 3},
                                {"bloqueios", 1},
                                {"aces", 2},
                                {"toques", 30}}));
    // An empty row still sends the field, as zero.
    EXPECT_EQ(reports[1]["pontos"], 0);
    EXPECT_EQ(reports[1]["modo"], 2);
    EXPECT_EQ(events, (std::vector<std::string>{"changed", "xp:120", "changed", "xp:120"}));
    EXPECT_TRUE(passe->ready_now());
    EXPECT_FALSE(passe->loading);
    EXPECT_FALSE(passe->busy);
}

TEST_F(PasseTest, RefusedOrBrokenMatchReportsSayNothing) {
    with_account();
    start_passe();
    report_counts = false;
    passe->report_match(true, 0, false, Json::object());
    ASSERT_TRUE(settle());
    // A refused report still carries a fresh pass record, hence "changed", but neither XP nor a
    // failure is announced.
    EXPECT_EQ(events, std::vector<std::string>{"changed"});
    server.on("POST /passe/partida", [](const Request&) { return Answer{200, "{\"erro\":\"x\"}"}; });
    passe->report_match(true, 0, false, Json::object());
    ASSERT_TRUE(settle());
    // The list was not cleared, so the single old entry means that the second reply added nothing.
    EXPECT_EQ(events, std::vector<std::string>{"changed"});
}

TEST_F(PasseTest, LoadFailuresHaveTheirWordsAndKeepTheData) {
    struct Case {
        Answer answer;
        std::string text;
    };
    // Four ways to fail: a 404 has its own sentence, whatever the server wrote; a 200 without a
    // pass record fails too; a JSON error is shown in the server's words; a reply that is not JSON
    // leaves just the status number.
    const std::vector<Case> cases = {
        {{404, "{\"erro\":\"Rota não existe.\"}"},
         "O Passe de Batalha ainda não chegou no servidor. Volte daqui a pouco!"},
        {{200, "{\"moedas\":5}"}, "O passe não respondeu (erro 200)."},
        {{401, "{\"erro\":\"Conta inválida.\"}"}, "Conta inválida."},
        {{502, "<html></html>", "text/html"}, "O passe não respondeu (erro 502)."},
    };
    with_account();
    start_passe();
    // Set by hand, so that the loop can tell old data kept from data overwritten by a failed load.
    passe->data = Json{{"nivel", 9}};
    for (const Case& c : cases) {
        events.clear();
        server.on("GET /passe", [&](const Request&) { return c.answer; });
        passe->refresh();
        ASSERT_TRUE(settle());
        EXPECT_EQ(events, std::vector<std::string>{"failed:" + c.text});
        EXPECT_EQ(passe->level(), 9);
        EXPECT_FALSE(passe->loading);
    }
    EXPECT_EQ(shop->player_id, ID) << "a 401 here does not forget the account";
}

TEST_F(PasseTest, NoServerIsNoConnection) {
    with_account();
    engine::TcpListener probe;
    // Binding and then closing a listener yields a port where nothing answers, so the connection
    // is refused.
    ASSERT_EQ(probe.listen(0, "127.0.0.1"), "");
    std::string dead = "http://127.0.0.1:" + std::to_string(probe.local_port());
    probe.close();
    start_passe();
    // Changed after start_passe(), because start() sets the responder's address.
    shop->api_url = dead;
    passe->refresh();
    ASSERT_TRUE(pump([&] { return !events.empty(); }));
    EXPECT_EQ(events, std::vector<std::string>{"failed:Sem conexão com o passe. Confira a internet."});
}

TEST_F(PasseTest, ClaimsAreSerialisedAndNeedAnAccount) {
    start_passe();
    passe->claim(2, "gratis");
    passe->claim_all();
    passe->buy_premium();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(server.requests().empty());
    // Without an account these calls do nothing at all, not even report a failure.
    EXPECT_TRUE(events.empty());
}

TEST_F(PasseTest, ClaimResultsFollowTheirChange) {
    with_account();
    start_passe();
    std::vector<Json> bodies;
    int posts = 0;
    // Keeps the first claim in flight, so the pass is certainly busy when the next two calls come.
    server.hold("POST /passe/resgatar");
    server.on("POST /passe/resgatar", [&](const Request& r) {
        bodies.push_back(Json::parse(r.body));
        Json s = pass_state();
        if (++posts == 1) {
            s["sucesso"] = true;
            s["ganhou"] = Json::array({Json{{"moedas", 50}}});
        } else {
            // No error text in this reply, so the client must supply its general sentence.
            s["sucesso"] = false;
        }
        return ok(s);
    });
    server.on("POST /passe/premium", [&](const Request& r) {
        bodies.push_back(Json::parse(r.body));
        Json s = pass_state();
        s["sucesso"] = true;
        s["premium"] = true;
        return ok(s);
    });
    passe->claim(2, "gratis");
    EXPECT_TRUE(passe->busy);
    // This call and the next are dropped, not queued: `bodies` ends with three entries, the first
    // claim and the two calls made after it finished.
    passe->claim_all();
    passe->buy_premium();
    ASSERT_TRUE(pump([&] { return server.count("POST /passe/resgatar") == 1; }));
    server.release("POST /passe/resgatar");
    ASSERT_TRUE(settle());
    EXPECT_FALSE(passe->busy);
    passe->claim_all();
    ASSERT_TRUE(settle());
    passe->buy_premium();
    ASSERT_TRUE(settle());
    // claim_all() sends level 0 and no track; buy_premium() sends an empty object.
    EXPECT_EQ(bodies, (std::vector<Json>{Json{{"nivel", 2}, {"trilha", "gratis"}}, Json{{"nivel", 0}},
                                         Json::object()}));
    EXPECT_EQ(events, (std::vector<std::string>{"changed", "claimed:[{\"moedas\":50}]", "changed",
                                                "failed:Não deu certo.", "changed"}));
    EXPECT_TRUE(passe->is_premium());
}

TEST(PasseQueryTest, QueriesReadTheCachedRecord) {
    // Built outside a scene tree, since these queries read nothing but `data`.
    Passe passe;
    EXPECT_FALSE(passe.ready_now());
    EXPECT_EQ(passe.level(), 0);
    EXPECT_EQ(passe.claimable(), 0);
    passe.data = Json{{"nivel", 4},
                      {"premium", 1},
                      {"trilhas",
                       {{"gratis", Json::array({reward(2, true), reward(4, false), reward(6, false), 3})},
                        {"premium", Json::array({reward(2, false), reward(4, false)})}}}};
    EXPECT_TRUE(passe.ready_now());
    EXPECT_FALSE(passe.is_premium()) << "only the boolean true unlocks";
    // At level 4 the free track gives one: level 2 is taken, level 6 is not reached, and the bare
    // 3 is skipped as it is no object.
    EXPECT_EQ(passe.claimable(), 1);
    passe.data["premium"] = true;
    // The premium track now adds its levels 2 and 4 to the one free reward.
    EXPECT_EQ(passe.claimable(), 3);
    passe.data.erase("trilhas");
    EXPECT_EQ(passe.claimable(), 0);

    passe.data = Json{{"agora", Shop::now() + 100}, {"fim", 10000}};
    // The server clock is 100 seconds ahead, so 10000 there is 9900 here; the slack of 2 allows
    // for the clock ticking between these lines.
    EXPECT_NEAR(double(passe.local_time("fim")), 9900.0, 2.0);
    passe.data.erase("agora");
    // Without the server's clock there is no shift, and the time comes back as sent.
    EXPECT_EQ(passe.local_time("fim"), 10000);
    EXPECT_EQ(passe.local_time("nada"), 0);
}

}  // namespace
}  // namespace tarku::testing
