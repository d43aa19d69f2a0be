/*
 * Runs the pass of one account through PassStore: reading its state, reporting matches, claiming
 * rewards, buying premium and moving into a new season. Tests move the fixture's clock by hand,
 * and PassStore::ensure brings the progress up to date with it before it is used. Chance is kept
 * out by replacing the drawn missions with set_missions, and long play is skipped with set_xp.
 * Most checks read the JSON reply, while some look at the player record to prove that coins, items
 * or progress really changed.
 */
#include "src/shop/server/pass_store.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "src/shop/catalog.hpp"
#include "src/shop/pass_catalog.hpp"
#include "tests/shop/server/store_fixture.hpp"

namespace tarku {
namespace {

using Json = nlohmann::ordered_json;

constexpr int64_t SEASON_2_START = 1794798000;

class PassStoreTest : public StoreFixture {
protected:
    void SetUp() override {
        // The base fixture is set up before open_memory is called, since the store comes from it.
        StoreFixture::SetUp();
        store = open_memory();
        player = &new_player(*store);
    }

    // Goes through route as a real request would, so it also starts the season or draws missions
    // when they are due. The helpers for reports and claims skip the routing.
    Json get() { return PassStore::route(*store, "GET", "/passe", player, Json::object()).second; }
    Json report(const Json& body) { return PassStore::report_match(*store, *player, body); }
    // Level 0 asks for everything that can be claimed; another level asks for that one reward on
    // the given track.
    Json claim(int64_t level, std::string_view track = "gratis") {
        return PassStore::claim(*store, *player, level, track);
    }
    // Today's and this week's missions replaced by known ones.
    void set_missions(std::vector<PassProgress::Mission> daily, std::vector<PassProgress::Mission> weekly) {
        // ensure comes first so that there is progress for the current day and week to overwrite.
        // The lists hold until the clock reaches the next day or week, when new missions are
        // drawn. Each entry is a mission id and its progress so far.
        PassProgress& progress = PassStore::ensure(*store, *player);
        progress.diarias = std::move(daily);
        progress.semanais = std::move(weekly);
    }
    // Sets the XP alone; no reward is claimed and no mission advances.
    void set_xp(int64_t xp) { PassStore::ensure(*store, *player).xp = xp; }

    std::unique_ptr<ShopStore> store;
    // Points to a record reached through store and owns nothing, so it must not be used once store
    // is gone.
    PlayerRecord* player = nullptr;
};

// Earns the most a single match can: 100 + 50 for the win + 60 for points, as 25 points are paid
// like 20. Mode 2 is the one that advances "s_rei".
const Json WON_ONLINE_KING = {{"venceu", true}, {"modo", 2}, {"online", true}, {"pontos", 25},
                              {"ataques", 3},   {"aces", 1}, {"toques", 20}};

// ---- state ---------------------------------------------------------------------------

TEST_F(PassStoreTest, TheFirstRequestStartsTheSeasonWithFreshMissions) {
    Json state = get();
    EXPECT_EQ(state["moedas"], 300);  // the account record comes along
    EXPECT_EQ(state["temporada"], 1);
    EXPECT_EQ(state["nome"], "Campeões");
    EXPECT_EQ(state["inicio"], 1791169200);
    EXPECT_EQ(state["fim"], SEASON_2_START);
    EXPECT_EQ(state["xp"], 0);
    EXPECT_EQ(state["nivel"], 0);
    EXPECT_EQ(state["xp_nivel"], 800);
    EXPECT_EQ(state["niveis"], 40);
    EXPECT_EQ(state["premium"], false);
    EXPECT_EQ(state["preco_premium"], 1000);
    EXPECT_EQ(state["partidas_xp_restantes"], 15);
    // Both deadlines are derived from the fixture's clock, which has to lie in week 2961 for this
    // and the next test.
    EXPECT_EQ(state["diarias_em"], Catalog::day_end(Catalog::day_of(clock)));
    EXPECT_EQ(state["semanais_em"], Catalog::week_end(2961));
    for (auto [key, prefix] : {std::pair<const char*, const char*>{"diarias", "d_"}, {"semanais", "s_"}}) {
        ASSERT_EQ(state[key].size(), 3u) << key;
        std::set<std::string> ids;
        for (const Json& m : state[key]) {
            ids.insert(m["id"].get<std::string>());
            EXPECT_TRUE(m["id"].get<std::string>().starts_with(prefix));
            EXPECT_EQ(m["prog"], 0);
            EXPECT_EQ(m["feita"], false);
            // mission_text needs a real definition; ids drawn by the store are known to the
            // catalog, so the pointer can be dereferenced.
            const PassCatalog::Mission* definition = PassCatalog::mission(m["id"].get<std::string>());
            EXPECT_EQ(m["texto"], PassCatalog::mission_text(*definition));
            EXPECT_EQ(m["meta"], definition->goal);
            EXPECT_EQ(m["xp"], definition->xp);
        }
        EXPECT_EQ(ids.size(), 3u);
    }
    ASSERT_EQ(state["trilhas"]["gratis"].size(), 20u);
    ASSERT_EQ(state["trilhas"]["premium"].size(), 40u);
    // The free track begins with levels 2, 4, 6, 8 and 10, so index 4 is level 10.
    Json star = state["trilhas"]["gratis"][4];
    EXPECT_EQ(star["nivel"], 10);
    EXPECT_EQ(star["item"], "neck:toalha");
    EXPECT_EQ(star["nome"], "Toalha da quadra");
    EXPECT_EQ(star["pego"], false);
    // Keys are compared in order too: the reward first, then "nivel", then "pego".
    EXPECT_EQ(state["trilhas"]["premium"][1], (Json{{"moedas", 40}, {"nivel", 2}, {"pego", false}}));
}

TEST_F(PassStoreTest, MissionsChangeWithTheDayAndTheWeek) {
    Json monday = get();
    // A second read on the same day must return the stored missions, not a new draw.
    EXPECT_EQ(get()["diarias"], monday["diarias"]);
    // The end of a day is already the first moment of the next, so the day changes here while the
    // week stays 2961. The week only moves on at its own end.
    clock = Catalog::day_end(Catalog::day_of(clock));
    PassProgress& progress = PassStore::ensure(*store, *player);
    EXPECT_EQ(progress.dia, Catalog::day_of(clock));
    EXPECT_EQ(progress.semana, 2961);
    clock = Catalog::week_end(2961);
    EXPECT_EQ(PassStore::ensure(*store, *player).semana, 2962);
}

TEST_F(PassStoreTest, UnknownMissionIdsAreNeitherShownNorAdvanced) {
    // "d_sumiu" is not in the catalog. It is left out of the reply, so "d_partidas" moves up to
    // index 0 there, while the stored list keeps both entries and its first one stays at 0.
    set_missions({{"d_sumiu", 0}, {"d_partidas", 0}}, {});
    Json result = report({});
    ASSERT_EQ(result["diarias"].size(), 1u);
    EXPECT_EQ(result["diarias"][0]["id"], "d_partidas");
    EXPECT_EQ(player->passe->diarias[0].prog, 0);
}

// ---- counting matches ----------------------------------------------------------------

TEST_F(PassStoreTest, AWonOnlineKingMatchCountsItsXpAndMissionsOnce) {
    set_missions({{"d_online", 0}, {"d_pontos", 0}, {"d_aces", 0}},
                 {{"s_rei", 0}, {"s_online", 0}, {"s_partidas", 0}});
    Json result = report(WON_ONLINE_KING);
    EXPECT_EQ(result["sucesso"], true);
    EXPECT_EQ(result["xp_partida"], 210);
    // Two daily missions finish with this match: one online game for 200 XP and 15 points for 150.
    // The third needs 2 aces and has 1. The total of 560 is still below 800, so the level stays 0.
    EXPECT_EQ(result["ganhou_xp"], 210 + 200 + 150);
    EXPECT_EQ(result["missoes_feitas"], (Json::array({{{"texto", "Jogue 1 partida online"}, {"xp", 200}},
                                                      {{"texto", "Faça 15 pontos"}, {"xp", 150}}})));
    EXPECT_EQ(result["nivel_antes"], 0);
    EXPECT_EQ(result["xp"], 560);
    EXPECT_EQ(result["partidas_xp_restantes"], 14);
    EXPECT_EQ(result["diarias"][1]["prog"], 15);  // held at the goal
    EXPECT_EQ(result["diarias"][1]["feita"], true);
    EXPECT_EQ(result["diarias"][2]["prog"], 1);
    EXPECT_EQ(result["semanais"][0]["prog"], 1);
    EXPECT_EQ(result["semanais"][1]["prog"], 1);
    EXPECT_EQ(result["semanais"][2]["prog"], 1);

    // Reports must be at least 120 seconds apart, or the next one is refused.
    clock += 120;
    // The second ace finishes the last daily mission. The two finished before pay nothing again,
    // so only 100 + 150 is gained.
    Json next = report({{"venceu", false}, {"aces", 1}});
    EXPECT_EQ(next["xp_partida"], 100);
    EXPECT_EQ(next["ganhou_xp"], 100 + 150);
    EXPECT_EQ(next["missoes_feitas"], (Json::array({{{"texto", "Faça 2 aces"}, {"xp", 150}}})));
    EXPECT_EQ(next["semanais"][0]["prog"], 1);  // not King of the Court this time
}

TEST_F(PassStoreTest, OneReportCanRaiseSeveralLevels) {
    // Both weekly missions are one match short and finish together for 600 + 700 XP. From 750, the
    // gain of 1710 leads to 2460, and 2460 / 800 gives level 3.
    set_missions({{"d_online", 0}}, {{"s_partidas", 14}, {"s_online", 4}});
    set_xp(750);
    Json result = report(WON_ONLINE_KING);
    EXPECT_EQ(result["ganhou_xp"], 210 + 200 + 600 + 700);
    EXPECT_EQ(result["nivel_antes"], 0);
    EXPECT_EQ(result["nivel"], 3);
}

TEST_F(PassStoreTest, ReportsKeepTheirGapAndDailyLimit) {
    set_missions({}, {});
    // An empty body counts as a lost offline match without points, which is worth 100 XP.
    EXPECT_EQ(report({})["sucesso"], true);
    clock += 119;
    // At 119 seconds the report is refused, and the reply carries the state with its XP unchanged.
    Json fast = report({});
    EXPECT_EQ(fast["sucesso"], false);
    EXPECT_EQ(fast["erro"], "Partida rápida demais.");
    EXPECT_EQ(fast["xp"], 100);
    EXPECT_FALSE(fast.contains("ganhou_xp"));
    // Exactly 120 seconds after the first accepted report the next one passes, so the refused one
    // in between did not restart the wait.
    clock += 1;
    // Matches 2 to 15 fill the daily limit, giving 15 * 100 = 1500 XP. The sixteenth comes 1800
    // seconds after the first, so the fixture's clock must start more than half an hour before the
    // day ends.
    for (int i = 2; i <= 15; ++i) {
        EXPECT_EQ(report({})["sucesso"], true) << i;
        clock += 120;
    }
    Json sixteenth = report({});
    EXPECT_EQ(sixteenth["erro"], "Limite de XP por partida de hoje atingido.");
    EXPECT_EQ(sixteenth["partidas_xp_restantes"], 0);
    EXPECT_EQ(sixteenth["xp"], 1500);
    clock = Catalog::day_end(Catalog::day_of(clock));
    EXPECT_EQ(report({})["sucesso"], true);
}

TEST_F(PassStoreTest, RequestValuesAreReadStrictly) {
    set_missions({}, {{"s_rei", 0}, {"s_confusao", 0}});
    struct Case {
        Json body;
        int64_t xp;
        int64_t rei;
        int64_t confusao;
    };
    // The last two numbers of each row are running totals, so the rows depend on their order. In
    // the second, mode 2.7 is cut to 2 and 4.9 points to 4, which pays 150 + 4 * 3 = 162. In the
    // last, neither the huge negative mode nor the text "9" counts, and both totals stay at 1.
    const Case cases[] = {
        {{{"venceu", 1}, {"modo", "2"}}, 100, 0, 0},  // only true wins; text is no mode
        {{{"venceu", true}, {"modo", 2.7}, {"pontos", 4.9}}, 162, 1, 0},
        {{{"modo", 1.0}, {"pontos", 1e300}}, 160, 1, 1},
        {{{"modo", -1e300}, {"pontos", "9"}}, 100, 1, 1},
    };
    for (const Case& c : cases) {
        Json result = report(c.body);
        EXPECT_EQ(result["xp_partida"], c.xp) << c.body.dump();
        EXPECT_EQ(player->passe->semanais[0].prog, c.rei) << c.body.dump();
        EXPECT_EQ(player->passe->semanais[1].prog, c.confusao) << c.body.dump();
        clock += 120;
    }
}

// ---- claims ----------------------------------------------------------------------------

TEST_F(PassStoreTest, ClaimRefusalsComeInTheirOrder) {
    set_xp(10 * 800);  // level 10
    // Takes level 2 now so that the last row below finds it already claimed.
    claim(2);
    struct Case {
        int64_t level;
        const char* track;
        const char* error;
    };
    // The checks run in this order: is there a reward, is the level reached, is premium owned, is
    // it still unclaimed. Premium level 12 shows it: the player lacks both the level and premium,
    // and hears about the level.
    const Case cases[] = {
        {3, "gratis", "Esse nível não dá prêmio."},
        {PassStore::LEVEL_REFUSED, "gratis", "Esse nível não dá prêmio."},
        {41, "premium", "Esse nível não dá prêmio."},
        {4, "ouro", "Esse nível não dá prêmio."},
        {4, "", "Esse nível não dá prêmio."},
        {12, "gratis", "Você ainda não chegou no nível 12."},
        {12, "premium", "Você ainda não chegou no nível 12."},
        {5, "premium", "Esse prêmio é do Passe Premium."},
        {2, "gratis", "Você já pegou esse prêmio."},
    };
    for (const Case& c : cases) {
        // Read anew for each row, so every refusal is shown to leave the coins alone.
        int64_t coins = player->moedas;
        Json result = claim(c.level, c.track);
        EXPECT_EQ(result["sucesso"], false) << c.level << c.track;
        EXPECT_EQ(result["erro"], c.error) << c.level << c.track;
        EXPECT_FALSE(result.contains("ganhou"));
        EXPECT_EQ(player->moedas, coins);
    }
}

TEST_F(PassStoreTest, ClaimBodiesReadTheirLevel) {
    // A body without "nivel" means claim everything, which is 0. Text and null must not fall into
    // that case, so they become LEVEL_REFUSED, a level without a reward. Infinity ends above 40
    // and is refused the same way.
    EXPECT_EQ(PassStore::claim_level({}), 0);
    EXPECT_EQ(PassStore::claim_level({{"nivel", 4}}), 4);
    EXPECT_EQ(PassStore::claim_level({{"nivel", 3.9}}), 3);
    EXPECT_EQ(PassStore::claim_level({{"nivel", "3"}}), PassStore::LEVEL_REFUSED);
    EXPECT_EQ(PassStore::claim_level({{"nivel", nullptr}}), PassStore::LEVEL_REFUSED);
    EXPECT_EQ(PassStore::claim_level({{"nivel", std::numeric_limits<double>::quiet_NaN()}}), 0);
    EXPECT_GT(PassStore::claim_level({{"nivel", std::numeric_limits<double>::infinity()}}), 40);
    // Level 4 is reached and has a reward, so only the text "4" can cause the refusal. The status
    // is still 200, as refusals are told in the body.
    set_xp(800 * 4);
    auto [status, reply] =
        PassStore::route(*store, "POST", "/passe/resgatar", player, {{"nivel", "4"}, {"trilha", "gratis"}});
    EXPECT_EQ(status, 200);
    EXPECT_EQ(reply["erro"], "Esse nível não dá prêmio.");
    // With no level given, levels 2 and 4 are claimed together for 50 coins each.
    auto [all_status, all] = PassStore::route(*store, "POST", "/passe/resgatar", player, Json::object());
    EXPECT_EQ(all["sucesso"], true);
    EXPECT_EQ(all["ganhou"], (Json::array({{{"moedas", 50}}, {{"moedas", 50}}})));
}

TEST_F(PassStoreTest, ClaimingEverythingTakesTheFreeTrackUpToTheReachedLevel) {
    Json nothing = claim(0);
    EXPECT_EQ(nothing["erro"], "Nada para pegar agora.");
    // One XP short of level 11, so the claim must stop at 10. That covers five free levels: 2, 4,
    // 6 and 8 pay 250 coins in all, and 10 gives the item.
    set_xp(10 * 800 + 799);
    Json result = claim(0, "");
    EXPECT_EQ(result["sucesso"], true);
    ASSERT_EQ(result["ganhou"].size(), 5u);
    EXPECT_EQ(result["ganhou"][0], (Json{{"moedas", 50}}));
    EXPECT_EQ(result["ganhou"][4]["item"], "neck:toalha");
    EXPECT_EQ(result["ganhou"][4]["exclusivo"], true);
    EXPECT_EQ(player->moedas, 300 + 50 + 50 + 75 + 75);
    EXPECT_EQ(player->inventario, (std::vector<std::string>{"neck:toalha"}));
    EXPECT_EQ(result["trilhas"]["gratis"][4]["pego"], true);
    // Index 5 is level 12, which has not been reached.
    EXPECT_EQ(result["trilhas"]["gratis"][5]["pego"], false);
    EXPECT_EQ(claim(0)["erro"], "Nada para pegar agora.");
}

TEST_F(PassStoreTest, PremiumCostsAThousandOncePerSeason) {
    set_xp(20 * 800);
    // One coin short is refused, and exactly 1000 is enough.
    player->moedas = 999;
    EXPECT_EQ(PassStore::buy_premium(*store, *player)["erro"], "Moedas insuficientes.");
    player->moedas = 1000;
    Json bought = PassStore::route(*store, "POST", "/passe/premium", player, {}).second;
    EXPECT_EQ(bought["sucesso"], true);
    EXPECT_EQ(bought["premium"], true);
    EXPECT_EQ(bought["moedas"], 0);
    // The balance is now 0, yet the reply names the owned pass, so ownership is checked before the
    // coins.
    EXPECT_EQ(PassStore::buy_premium(*store, *player)["erro"], "Você já tem o Passe Premium.");

    // Premium levels already reached are claimable at once.
    Json taca = claim(20, "premium");
    EXPECT_EQ(taca["ganhou"][0]["item"], "celebration:taca");
    // The helper passes the free track here, but a claim for everything takes in the premium track
    // as well once it is owned.
    Json rest = claim(0);
    // Free 2..20 (10 levels, one of them already an item) and premium 1..19.
    EXPECT_EQ(rest["ganhou"].size(), 10u + 19u);
}

TEST_F(PassStoreTest, ARewardAlreadyOwnedPaysHalfItsPrice) {
    player->inventario = {"celebration:taca"};
    // Premium is switched on directly instead of bought, so the 300 starting coins stay untouched.
    PassStore::ensure(*store, *player).premium = true;
    set_xp(20 * 800);
    Json result = claim(20, "premium");
    // The item's price is 600, so 300 coins are paid in its place and "ja_tinha" names what was
    // already owned. The balance goes from 300 to 600 and no second copy is added.
    EXPECT_EQ(result["ganhou"], (Json::array({{{"moedas", 300}, {"ja_tinha", "celebration:taca"}}})));
    EXPECT_EQ(player->moedas, 600);
    EXPECT_EQ(player->inventario.size(), 1u);
}

// ---- seasons ----------------------------------------------------------------------------

TEST_F(PassStoreTest, ANewSeasonHandsOutWhatTheOldOneStillOwed) {
    PassProgress& old = PassStore::ensure(*store, *player);
    old.xp = 10 * 800;
    old.premium = true;
    old.pegos_gratis = {2, 4};
    old.pegos_premium = {1};
    // The ids are asked from the catalog because these levels hold shop picks. The first goes into
    // the inventory to match level 1 being marked as claimed.
    std::string premium_one = PassCatalog::reward(1, "premium", 1)["item"].get<std::string>();
    std::string premium_eight = PassCatalog::reward(1, "premium", 8)["item"].get<std::string>();
    player->inventario = {premium_one};

    // Nothing happens at the moment the season ends; the next request settles the old season and
    // then starts the new one. Read the progress through player->passe after that, not through
    // old.
    clock = SEASON_2_START;
    Json state = get();
    // Free 6, 8 (75 each) and 10 (toalha); premium 2-4, 6, 7, 9 (40 each), 5 (100), 8 (item), 10 (150).
    EXPECT_EQ(player->moedas, 300 + 75 + 75 + 6 * 40 + 100 + 150);
    // The order shows that the free track is paid out before the premium one, behind what the
    // player already had.
    EXPECT_EQ(player->inventario, (std::vector<std::string>{premium_one, "neck:toalha", premium_eight}));
    EXPECT_EQ(state["temporada"], 2);
    EXPECT_EQ(state["nome"], "Temporada 2");
    EXPECT_EQ(state["xp"], 0);
    EXPECT_EQ(state["premium"], false);
    EXPECT_EQ(state["moedas"], player->moedas);
    EXPECT_TRUE(player->passe->pegos_gratis.empty());
}

TEST_F(PassStoreTest, WithoutPremiumAnEndingSeasonPaysTheFreeTrackOnly) {
    // Level 4 leaves free levels 2 and 4 unclaimed, so 300 + 50 + 50 = 400. Premium levels 1 to 4
    // were reached as well but pay nothing without premium.
    set_xp(4 * 800);
    clock = SEASON_2_START;
    get();
    EXPECT_EQ(player->moedas, 400);
}

// ---- routes ----------------------------------------------------------------------------

TEST_F(PassStoreTest, RoutesNeedAnAccountAndAKnownPath) {
    // The account is checked before the path, so even the unknown "/passe/x" answers 401 here and
    // not 404.
    for (const char* path : {"/passe", "/passe/partida", "/passe/x"}) {
        auto [status, reply] = PassStore::route(*store, "POST", path, nullptr, {});
        EXPECT_EQ(status, 401);
        EXPECT_EQ(reply, (Json{{"erro", "Conta inválida."}}));
    }
    // A known path with the wrong method is answered like an unknown path. The match is on the
    // whole path, so "/passe/resgatar/1" is refused too.
    const std::pair<const char*, const char*> unknown[] = {
        {"POST", "/passe"},      {"GET", "/passe/partida"}, {"GET", "/passe/premium"},
        {"POST", "/passe/nada"}, {"DELETE", "/passe"},      {"POST", "/passe/resgatar/1"}};
    for (auto [method, path] : unknown) {
        auto [status, reply] = PassStore::route(*store, method, path, player, {});
        EXPECT_EQ(status, 404) << method << path;
        EXPECT_EQ(reply, (Json{{"erro", "Rota não existe."}}));
    }
    auto [status, reply] = PassStore::route(*store, "POST", "/passe/partida", player, {{"venceu", true}});
    EXPECT_EQ(status, 200);
    EXPECT_EQ(reply["xp_partida"], 150);
}

TEST_F(PassStoreTest, ProgressIsSavedWithTheStore) {
    auto file_store = open_file();
    PlayerRecord& saved = new_player(*file_store);
    PassStore::report_match(*file_store, saved, WON_ONLINE_KING);
    int64_t xp = saved.passe->xp;
    // The first store is still open when the file is read again, so report_match must have written
    // the progress by the time it returned, not when the store closes.
    auto reloaded = open_file();
    PlayerRecord* again = reloaded->find_player(saved.id);
    ASSERT_TRUE(again->passe.has_value());
    EXPECT_EQ(again->passe->xp, xp);
    EXPECT_EQ(again->passe->partidas, 1);
    // The missions are drawn at random, so equal lists show that the drawn ids and their progress
    // were saved and not drawn again on loading.
    EXPECT_EQ(PassStore::state_json(*reloaded, *again)["diarias"],
              PassStore::state_json(*file_store, saved)["diarias"]);
}

}  // namespace
}  // namespace tarku
