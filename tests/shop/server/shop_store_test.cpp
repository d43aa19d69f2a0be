/*
 * Drives a ShopStore through the operations a client or start-up reaches and checks each result in
 * up to three places: the reply Json, the live PlayerRecord and the text of the data file. Stores
 * are opened in memory where the rules alone matter and over the fixture's file where saving
 * matters. Time passes when a test assigns to the fixture's clock, so limits are tried at the
 * exact second. No test here opens a group, so an operation that changes something saves at once,
 * while a field set by hand waits for the next save. References from new_player() are held across
 * later registrations, so records must not move in memory.
 */
#include "src/shop/server/shop_store.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <thread>

#include "engine/crypto/sha256.hpp"
#include "engine/io/json_util.hpp"
#include "src/shop/catalog.hpp"
#include "src/shop/whole_number.hpp"
#include "tests/shop/server/store_fixture.hpp"

namespace tarku {
namespace {

using Json = nlohmann::ordered_json;

// An empty text passes, because all_of over nothing is true, so callers check the length as well.
bool is_lower_hex(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Parses into the sorted json type, not the ordered alias used for replies, so two texts that
// differ only in the order of their keys compare equal. Text that is not JSON throws and fails the
// test.
nlohmann::json parsed(const std::string& text) {
    return nlohmann::json::parse(text);
}

std::string lower(std::string text) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char above 127 can be.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// An item of this week's shop / one that is not in it.
std::string in_shop(ShopStore& store, size_t index = 0) {
    // shop_items() rolls the shop first when a new week is due, so this works on a new store
    // without a call to ensure_rotation(). at() throws if the shop has fewer items than the index
    // asks for.
    return store.shop_items().at(index);
}
std::string not_in_shop(ShopStore& store) {
    std::vector<std::string> shop = store.shop_items();
    // Walks the catalog in its own order and returns the first id missing from the shop, so the
    // result stays the same as long as the shop does. The empty text at the end is reached only if
    // the shop holds the whole catalog.
    for (const Json& item : Catalog::all_items()) {
        std::string id = item["id"].get<std::string>();
        if (std::find(shop.begin(), shop.end(), id) == shop.end()) return id;
    }
    return "";
}

// ---- registration and authentication -----------------------------------------

using ShopAccounts = StoreFixture;

TEST_F(ShopAccounts, ANewAccountStartsWithWelcomeCoinsAndAnInviteCode) {
    auto store = open_file();
    Json reply = store->register_account("");
    std::string id = reply["id"].get<std::string>();
    std::string token = reply["token"].get<std::string>();
    // Two hex digits spell one byte, so the id stands for 8 bytes and the token for 24. The
    // lengths are checked here because is_lower_hex() accepts an empty text.
    EXPECT_EQ(id.size(), 16u);
    EXPECT_EQ(token.size(), 48u);
    EXPECT_TRUE(is_lower_hex(id) && is_lower_hex(token));
    EXPECT_FALSE(reply.contains("ganhou_convite"));

    PlayerRecord* player = store->auth(id, token);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->moedas, 300);
    ASSERT_EQ(player->codigo.size(), 6u);
    for (char c : player->codigo) EXPECT_NE(Catalog::INVITE_ALPHABET.find(c), std::string_view::npos) << c;

    Json account = store->account_json(*player);
    // ordered_json compares objects as sequences, so this pins the order of the keys as well as
    // their values, and a key added to the reply must be added here in its place. The parentheses
    // around the expected value keep the commas inside its braces from being read as further macro
    // arguments.
    EXPECT_EQ(account, (Json{{"moedas", 300},
                             {"inventario", Json::array()},
                             {"bonus_disponivel", true},
                             {"bonus_em", Catalog::day_end(Catalog::day_of(clock))},
                             {"anuncios_restantes", 5},
                             {"anuncios_em", Catalog::ad_period_end(Catalog::ad_period_of(clock))},
                             {"codigo", player->codigo},
                             {"amigos", 0},
                             {"pode_usar_convite", true},
                             {"agora", clock}}));

    // The file keeps only the token's hash.
    std::string text = read_data();
    EXPECT_EQ(text.find(token), std::string::npos);
    nlohmann::json stored = parsed(text)["players"][id];
    // The hash is taken over the 48 characters of the token as the client sends them, not over the
    // 24 bytes they spell.
    EXPECT_EQ(stored["token"], engine::Sha256::to_hex(engine::Sha256::digest(token)));
    EXPECT_EQ(stored["criado"], clock);
    // -1 means never. It equals no day the clock gives, so the first bonus and the first match of
    // a new account are open.
    EXPECT_EQ(stored["bonus_dia"], -1);
    EXPECT_EQ(stored["partidas_dia"], -1);
    EXPECT_EQ(parsed(text)["codes"][player->codigo], id);
}

TEST_F(ShopAccounts, AuthNeedsTheExactTokenOfAnExistingAccount) {
    auto store = open_memory();
    Json reply = store->register_account("");
    std::string id = reply["id"].get<std::string>();
    std::string token = reply["token"].get<std::string>();
    // Supplies a token that is genuine but belongs to another id, so auth() has to compare against
    // the named account and not merely find the hash somewhere.
    Json other = store->register_account("");
    EXPECT_NE(store->auth(id, token), nullptr);
    EXPECT_EQ(store->auth(id, ""), nullptr);
    EXPECT_EQ(store->auth(id, token.substr(1)), nullptr);
    EXPECT_EQ(store->auth(id, other["token"].get<std::string>()), nullptr);
    EXPECT_EQ(store->auth("", token), nullptr);
    EXPECT_EQ(store->auth("0000000000000000", token), nullptr);
    // The stored hash itself is no password.
    EXPECT_EQ(store->auth(id, store->find_player(id)->token), nullptr);
}

TEST_F(ShopAccounts, AnAccountWithoutACodeGetsOneAtItsFirstLogin) {
    std::string token = "segredo";
    std::string hash = engine::Sha256::to_hex(engine::Sha256::digest(token));
    // The record holds just a token hash and coins, and its id is not in the 16-digit form of new
    // ids: ids from the file are taken as they stand.
    write_data(R"({"players":{"abc":{"token":")" + hash + R"(","moedas":10}}})");
    auto store = open_file();
    ASSERT_EQ(store->load_error(), "");
    PlayerRecord* player = store->auth("abc", token);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->codigo.size(), 6u);
    // auth() is not a pure read here. It draws the missing code, enters it in the code table and
    // saves, since the file already shows it with no other call in between.
    EXPECT_EQ(parsed(read_data())["codes"][player->codigo], "abc");
}

TEST_F(ShopAccounts, ABrokenSecureSourceCreatesNoAccount) {
    auto store = open_memory();
    secure_broken = true;
    // The reply is an empty Json, not one with an error text, so a caller has to test for that
    // before it reads the id or the token.
    EXPECT_TRUE(store->register_account("").empty());
    EXPECT_EQ(store->player_count(), 0u);
}

TEST_F(ShopAccounts, AnIdThatIsTakenIsDrawnAgain) {
    auto store = open_memory();
    Json first = store->register_account("");
    // This relies on the fixture seeding its source with the same number. With a different seed
    // the two ids would differ at the first draw, and the test would pass without ever reaching
    // the redraw.
    secure = engine::Rng(12345);  // the same bytes again: the first id comes up once more
    Json second = store->register_account("");
    EXPECT_NE(first["id"], second["id"]);
    EXPECT_EQ(store->player_count(), 2u);
}

// ---- invite links --------------------------------------------------------------

using ShopInviteLinks = StoreFixture;

TEST_F(ShopInviteLinks, AFreshClickLinksTheNextRegistrationFromThatAddressOnce) {
    auto store = open_memory();
    PlayerRecord& inviter = new_player(*store);
    // Blanks around the code are dropped and its letters raised before the lookup. The click is
    // stored under the address with the code in its normal form, as the next check shows.
    EXPECT_TRUE(store->invite_click("  " + lower(inviter.codigo) + "\n", "10.0.0.7"));
    EXPECT_EQ(store->clicks().at("10.0.0.7").code, inviter.codigo);

    clock += 2 * Catalog::DAY;  // exactly the click's lifetime: still good
    Json reply = store->register_account("10.0.0.7");
    // The new account gets its 50 on registration, 300 + 50 = 350. The inviter's share is still
    // open, which is why convite_pago stays false until the first paid match.
    EXPECT_EQ(reply["ganhou_convite"], 50);
    PlayerRecord* invited = store->find_player(reply["id"].get<std::string>());
    EXPECT_EQ(invited->moedas, 350);
    EXPECT_EQ(invited->convidado_por, inviter.id);
    EXPECT_FALSE(invited->convite_pago);
    EXPECT_TRUE(store->clicks().empty());

    Json again = store->register_account("10.0.0.7");
    EXPECT_FALSE(again.contains("ganhou_convite"));
    EXPECT_EQ(store->find_player(again["id"].get<std::string>())->moedas, 300);
}

TEST_F(ShopInviteLinks, AnOldClickIsUsedUpWithoutEffect) {
    auto store = open_memory();
    PlayerRecord& inviter = new_player(*store);
    ASSERT_TRUE(store->invite_click(inviter.codigo, "10.0.0.8"));
    // One second past the last moment at which the test above still accepts a click. The
    // registration removes the click all the same, so it cannot be tried again.
    clock += Catalog::INVITE_CLICK_TTL + 1;
    Json reply = store->register_account("10.0.0.8");
    EXPECT_FALSE(reply.contains("ganhou_convite"));
    EXPECT_EQ(store->find_player(reply["id"].get<std::string>())->moedas, 300);
    EXPECT_TRUE(store->clicks().empty());
}

TEST_F(ShopInviteLinks, ClicksNeedAnAddressAndAKnownCode) {
    auto store = open_memory();
    PlayerRecord& inviter = new_player(*store);
    EXPECT_FALSE(store->invite_click(inviter.codigo, ""));
    EXPECT_FALSE(store->invite_click("ZZZZZZ", "10.0.0.9"));
    EXPECT_FALSE(store->invite_click("", "10.0.0.9"));
    EXPECT_TRUE(store->clicks().empty());
    // A later click from the same address replaces the earlier one.
    PlayerRecord& second = new_player(*store);
    // Clicks are keyed by address, so the second one overwrites the first and the table keeps a
    // single entry with the newer code.
    EXPECT_TRUE(store->invite_click(inviter.codigo, "10.0.0.9"));
    EXPECT_TRUE(store->invite_click(second.codigo, "10.0.0.9"));
    EXPECT_EQ(store->clicks().size(), 1u);
    EXPECT_EQ(store->clicks().at("10.0.0.9").code, second.codigo);
}

// ---- daily bonus, match coins and referrals -------------------------------------

using ShopRewards = StoreFixture;

TEST_F(ShopRewards, TheDailyBonusComesBackAt0300Utc) {
    auto store = open_memory();
    PlayerRecord& player = new_player(*store);
    Json first = store->claim_bonus(player);
    EXPECT_EQ(first["sucesso"], true);
    EXPECT_EQ(first["ganhou"], 100);
    EXPECT_EQ(first["moedas"], 400);
    EXPECT_EQ(first["bonus_disponivel"], false);

    int64_t next_day = Catalog::day_end(Catalog::day_of(clock));  // 03:00 UTC
    // The bonus goes by day number, not by hours since the last claim: one second before the
    // boundary it is refused, on the boundary it is paid, however late in the day the first claim
    // came.
    clock = next_day - 1;
    Json second = store->claim_bonus(player);
    EXPECT_EQ(second["sucesso"], false);
    EXPECT_EQ(second["erro"], "Bônus de hoje já foi pego.");
    EXPECT_FALSE(second.contains("ganhou"));
    EXPECT_EQ(player.moedas, 400);

    clock = next_day;
    EXPECT_EQ(store->account_json(player)["bonus_disponivel"], true);
    EXPECT_EQ(store->claim_bonus(player)["ganhou"], 100);
}

TEST_F(ShopRewards, MatchCoinsKeepTheirGapAndDailyLimit) {
    auto store = open_memory();
    PlayerRecord& player = new_player(*store);
    EXPECT_EQ(store->reward_match(player, true)["ganhou"], 50);
    clock += 119;
    Json fast = store->reward_match(player, false);
    EXPECT_EQ(fast["erro"], "Partida rápida demais.");
    // 119 + 1 makes exactly 120 seconds since the paid match. That this one pays shows two things:
    // the gap is met at 120, and the refused try at 119 did not restart the wait.
    clock += 1;
    EXPECT_EQ(store->reward_match(player, false)["ganhou"], 20);
    for (int i = 3; i <= 8; ++i) {
        clock += 120;
        EXPECT_EQ(store->reward_match(player, true)["sucesso"], true) << i;
    }
    // Eight matches are paid: a win for 50, a loss for 20 and six more wins, which brings 300 to
    // 670.
    EXPECT_EQ(player.moedas, 300 + 50 + 20 + 6 * 50);
    // The gap is waited out first, so that the ninth match can fail only because of the daily
    // limit and not as too fast.
    clock += 120;
    Json ninth = store->reward_match(player, true);
    EXPECT_EQ(ninth["sucesso"], false);
    EXPECT_EQ(ninth["erro"], "Limite de moedas por partida de hoje atingido.");

    clock = Catalog::day_end(Catalog::day_of(clock));
    EXPECT_EQ(store->reward_match(player, true)["sucesso"], true);
    // partidas counts the paid matches of the current day, so the first match after the boundary
    // sets it back to 1 instead of going on from 8.
    EXPECT_EQ(player.partidas, 1);
}

TEST_F(ShopRewards, AReferralPaysTheInviterOnceOnTheFirstPaidMatch) {
    auto store = open_memory();
    PlayerRecord& inviter = new_player(*store);
    PlayerRecord& friend_ = new_player(*store);
    ASSERT_EQ(store->redeem_invite(friend_, inviter.codigo)["sucesso"], true);
    EXPECT_EQ(inviter.moedas, 300);  // nothing until the friend plays

    // The inviter is paid inside the friend's reward_match(), so one call changes two records.
    store->reward_match(friend_, true);
    EXPECT_EQ(inviter.moedas, 350);
    EXPECT_EQ(inviter.amigos, 1);
    EXPECT_TRUE(friend_.convite_pago);
    // Without this wait the second match would be refused as too fast, and the unchanged inviter
    // would prove nothing about paying twice.
    clock += 120;
    store->reward_match(friend_, true);
    EXPECT_EQ(inviter.moedas, 350);
    EXPECT_EQ(store->account_json(inviter)["amigos"], 1);
}

TEST_F(ShopRewards, ReferralsBeyondFiveADayNeverPay) {
    auto store = open_memory();
    PlayerRecord& inviter = new_player(*store);
    // A pointer, since it has to name a different account in each round and the sixth is still
    // needed after the loop.
    PlayerRecord* last = nullptr;
    // The clock stands still on purpose. The gap between matches belongs to each friend's own
    // account, so no match is too fast, while the inviter's daily count sees six referrals on one
    // day.
    for (int i = 0; i < 6; ++i) {
        last = &new_player(*store);
        store->redeem_invite(*last, inviter.codigo);
        store->reward_match(*last, false);
        // The count rises from 1 to 5 and stays at 5 in the sixth round, where i + 1 would be 6.
        EXPECT_EQ(inviter.amigos, std::min(i + 1, 5)) << i;
    }
    EXPECT_EQ(inviter.moedas, 300 + 5 * 50);
    EXPECT_TRUE(last->convite_pago);
    // The sixth referral was settled unpaid: the next day's matches change nothing.
    clock += Catalog::DAY;
    // A new day gives the inviter room for five more. The sixth friend was marked convite_pago
    // without a payment, and that mark is what keeps this match from paying late.
    EXPECT_EQ(store->reward_match(*last, true)["sucesso"], true);
    EXPECT_EQ(inviter.amigos, 5);
    EXPECT_EQ(inviter.moedas, 300 + 5 * 50);
}

// ---- purchases --------------------------------------------------------------------

using ShopPurchases = StoreFixture;

TEST_F(ShopPurchases, RefusalsComeInTheirOrder) {
    auto store = open_memory();
    PlayerRecord& player = new_player(*store);
    std::string sold = in_shop(*store, 2);  // not an outfit: 1000 coins at most
    std::string elsewhere = not_in_shop(*store);
    // The player owns both items, so the cases below can break several rules at once and show
    // which refusal comes first.
    player.inventario = {elsewhere, sold};
    struct Case {
        std::string id;
        int64_t coins;
        const char* error;
    };
    // The checks run in this order: the item exists, it is in this week's shop, it is not owned
    // yet, the coins suffice. The case with elsewhere and 0 coins breaks the last three and
    // reports the shop, and the one with sold and 0 coins breaks two and reports the ownership.
    const Case cases[] = {
        {"outfit:inexistente", 5000, "Item não existe."},
        {"outfit:nenhuma", 5000, "Item não existe."},
        {"outfit:campeao", 5000, "Esse item não está na loja desta semana."},
        {elsewhere, 0, "Esse item não está na loja desta semana."},  // owned and unaffordable too
        {sold, 0, "Você já tem esse item."},                         // unaffordable too
        {in_shop(*store, 0), 0, "Moedas insuficientes."},
    };
    for (const Case& c : cases) {
        player.moedas = c.coins;
        Json result = store->buy(player, c.id);
        EXPECT_EQ(result["sucesso"], false) << c.id;
        EXPECT_EQ(result["erro"], c.error) << c.id;
        EXPECT_EQ(player.moedas, c.coins) << c.id;
        EXPECT_EQ(player.inventario.size(), 2u) << c.id;
    }
}

TEST_F(ShopPurchases, ABuyTakesThePriceAndAddsTheItem) {
    auto store = open_file();
    PlayerRecord& player = new_player(*store);
    std::string id = in_shop(*store, 0);
    int64_t price = Catalog::price_of(id);
    // Exactly the price, the lowest amount that must still be accepted. A check that asked for
    // more than the price would refuse here.
    player.moedas = price;
    Json result = store->buy(player, id);
    EXPECT_EQ(result["sucesso"], true);
    EXPECT_FALSE(result.contains("ganhou"));
    EXPECT_FALSE(result.contains("erro"));
    EXPECT_EQ(result["moedas"], 0);
    EXPECT_EQ(result["inventario"], Json::array({id}));
    EXPECT_EQ(parsed(read_data())["players"][player.id]["inventario"], nlohmann::json::array({id}));
}

// ---- videos --------------------------------------------------------------------------

using ShopVideos = StoreFixture;

TEST_F(ShopVideos, AClaimWaitsForAVerifiedCallback) {
    auto store = open_memory();
    PlayerRecord& player = new_player(*store);
    // A claim without a callback is a wait, not a refusal for good. pendente tells the client to
    // ask again, and neither the coins nor the five videos of the window are touched.
    Json waiting = store->watch_ad(player);
    EXPECT_EQ(waiting["sucesso"], false);
    EXPECT_EQ(waiting["erro"], "Confirmando o vídeo...");
    EXPECT_EQ(waiting["pendente"], true);
    EXPECT_EQ(player.moedas, 300);
    EXPECT_EQ(waiting["anuncios_restantes"], 5);

    EXPECT_TRUE(store->ad_verified(player.id, "tx-1"));
    // No time has passed since the waiting claim, so a claim that only waits does not start the
    // fifteen seconds between videos.
    Json paid = store->watch_ad(player);
    EXPECT_EQ(paid["ganhou"], 5);
    EXPECT_EQ(paid["anuncios_restantes"], 4);
    clock += 15;
    EXPECT_EQ(store->watch_ad(player)["pendente"], true);  // the one callback is spent
}

TEST_F(ShopVideos, CallbacksAreBookedOnceAndAtMostFiveWait) {
    auto store = open_memory();
    PlayerRecord& player = new_player(*store);
    EXPECT_TRUE(store->ad_verified(player.id, "tx-a"));
    EXPECT_FALSE(store->ad_verified(player.id, "tx-a"));
    EXPECT_FALSE(store->ad_verified(player.id, ""));
    EXPECT_FALSE(store->ad_verified("nobody", "tx-b"));
    EXPECT_EQ(player.anuncios_ok, 1);
    // The repeated, the empty and the unknown-player callbacks left no entry behind. Only tx-a is
    // in the ledger.
    EXPECT_EQ(store->ssv().size(), 1u);
    // One credit already waits, so four of these ten fill it to five and the other six add none.
    // The return values are ignored because only the cap matters here.
    for (int i = 0; i < 10; ++i) store->ad_verified(player.id, "tx-more-" + std::to_string(i));
    EXPECT_EQ(player.anuncios_ok, 5);
}

TEST_F(ShopVideos, FiveVideosAWindowWithFifteenSecondsBetween) {
    auto store = open_memory();
    PlayerRecord& player = new_player(*store);
    // The five credits are booked in advance, so within the loop below the time between claims is
    // all that could stop a video.
    for (int i = 0; i < 5; ++i) store->ad_verified(player.id, "tx-" + std::to_string(i));
    EXPECT_EQ(store->watch_ad(player)["sucesso"], true);
    clock += 14;
    EXPECT_EQ(store->watch_ad(player)["erro"], "Vídeo rápido demais.");
    for (int i = 2; i <= 5; ++i) {
        clock += 15;
        EXPECT_EQ(store->watch_ad(player)["sucesso"], true) << i;
    }
    clock += 15;
    // The five credits are spent by now. This new one, together with the wait, leaves the window's
    // limit as the only reason for the refusal.
    store->ad_verified(player.id, "tx-extra");
    Json sixth = store->watch_ad(player);
    EXPECT_EQ(sixth["erro"], "Você já viu os 5 vídeos destas 12 horas.");
    EXPECT_EQ(sixth["anuncios_restantes"], 0);
    EXPECT_EQ(player.moedas, 300 + 25);

    clock = Catalog::ad_period_end(Catalog::ad_period_of(clock));  // 15:00 UTC
    EXPECT_EQ(store->account_json(player)["anuncios_restantes"], 5);
    // Paid from tx-extra, which was booked in the window before: the new window resets the count
    // of videos seen but keeps the credit that was waiting.
    EXPECT_EQ(store->watch_ad(player)["ganhou"], 5);
}

TEST_F(ShopVideos, TheLedgerIsSweptOnlyFromFiveHundredEntries) {
    auto store = open_memory();
    PlayerRecord& player = new_player(*store);
    clock -= Catalog::DAY + 1;  // these are more than a day old when the sweep comes
    for (int i = 0; i < 498; ++i) store->ad_verified(player.id, "old-" + std::to_string(i));
    clock += Catalog::DAY + 1;
    store->ad_verified(player.id, "new-1");
    // A ledger entry is made even when the player already has five credits waiting, otherwise one
    // player could not fill the table like this.
    EXPECT_EQ(store->ssv().size(), 499u);  // 499 entries keep everything
    // This entry is the 500th and sets off the sweep. The 498 old ones are a day and a second old
    // and go, leaving 2.
    store->ad_verified(player.id, "new-2");
    EXPECT_EQ(store->ssv().size(), 2u);
    EXPECT_EQ(store->ssv().count("new-1"), 1u);
    EXPECT_EQ(store->ssv().count("new-2"), 1u);
    // A swept transaction is forgotten; a kept one is still refused.
    EXPECT_FALSE(store->ad_verified(player.id, "new-1"));
}

TEST_F(ShopVideos, InviteClicksAreSweptTheSameWay) {
    auto store = open_memory();
    PlayerRecord& inviter = new_player(*store);
    // Each click needs an address of its own, since a repeated one would only replace its entry.
    // The address is just a key to the store: the last number here runs to 498, which no real
    // address has.
    for (int i = 0; i < 499; ++i) store->invite_click(inviter.codigo, "10.1.0." + std::to_string(i));
    clock += Catalog::INVITE_CLICK_TTL + 1;
    EXPECT_EQ(store->clicks().size(), 499u);
    // The 500th click sets off the sweep and survives it as the newest, while the 499 before it
    // are one second past their lifetime.
    store->invite_click(inviter.codigo, "10.2.0.1");
    EXPECT_EQ(store->clicks().size(), 1u);
}

// ---- redeeming codes ------------------------------------------------------------------

using ShopRedeem = StoreFixture;

TEST_F(ShopRedeem, RefusalsComeInTheirOrder) {
    auto store = open_memory();
    PlayerRecord& a = new_player(*store);
    PlayerRecord& b = new_player(*store);
    ASSERT_EQ(store->redeem_invite(b, a.codigo)["sucesso"], true);

    struct Case {
        PlayerRecord* player;
        std::string code;
        int64_t age;
        const char* error;
    };
    PlayerRecord& c = new_player(*store);
    // A code already used is reported before anything about the new code, as the first case shows
    // with a code that does not exist. The last two share one age and differ in whether the code
    // is real, yet get the same answer: the age of the account is checked before the code is
    // looked up.
    const Case cases[] = {
        {&b, "ZZZZZZ", 0, "Você já usou um código de convite."},
        {&a, b.codigo, 0, "Quem te convidou não pode ser alguém que você convidou."},
        {&c, c.codigo, 0, "Esse é o seu código. Mande para um amigo!"},
        {&c, "ZZZZZZ", 0, "Esse código não existe."},
        {&c, "ZZZZZZ", 7 * Catalog::DAY + 1, "O código só vale nos primeiros 7 dias de conta."},
        {&c, a.codigo, 7 * Catalog::DAY + 1, "O código só vale nos primeiros 7 dias de conta."},
    };
    int64_t start = clock;
    for (const Case& k : cases) {
        // Counted from the common start, so that the ages of the cases do not add up from one row
        // to the next.
        clock = start + k.age;
        int64_t coins = k.player->moedas;
        Json result = store->redeem_invite(*k.player, k.code);
        EXPECT_EQ(result["sucesso"], false) << k.error;
        EXPECT_EQ(result["erro"], k.error);
        EXPECT_EQ(k.player->moedas, coins);
    }
}

TEST_F(ShopRedeem, ACodeTypedByHandLinksTheInviter) {
    auto store = open_memory();
    PlayerRecord& a = new_player(*store);
    PlayerRecord& b = new_player(*store);
    clock += 7 * Catalog::DAY;  // the last second it is allowed
    EXPECT_EQ(store->account_json(b)["pode_usar_convite"], true);
    Json result = store->redeem_invite(b, " " + lower(a.codigo) + "\t");
    EXPECT_EQ(result["sucesso"], true);
    EXPECT_EQ(result["ganhou"], 50);
    EXPECT_EQ(result["moedas"], 350);
    // The clock has not moved since this was true above, so it is the link just made that turns it
    // false, not the age of the account.
    EXPECT_EQ(result["pode_usar_convite"], false);
    EXPECT_EQ(b.convidado_por, a.id);
}

// ---- the weekly shop -----------------------------------------------------------------

using ShopRotation = StoreFixture;

TEST_F(ShopRotation, RollsOncePerWeekAvoidingLastWeek) {
    auto store = open_file();
    testing::internal::CaptureStdout();
    EXPECT_TRUE(store->ensure_rotation());
    std::string log = testing::internal::GetCapturedStdout();
    // A copy, because the roll of the next week replaces the items in the store and the old ones
    // are compared afterwards.
    std::vector<std::string> first = store->rotation().items;
    EXPECT_EQ(log, "Loja: semana 2961 -> " + first[0] + ", " + first[1] + ", " + first[2] + ", " + first[3] +
                       ", " + first[4] + "\n");
    EXPECT_EQ(parsed(read_data())["rotation"]["week"], 2961);
    EXPECT_FALSE(store->ensure_rotation());

    // The last second of the week must not roll, and one second later the next week has begun.
    clock = Catalog::week_end(2961) - 1;
    EXPECT_FALSE(store->ensure_rotation());
    clock += 1;
    testing::internal::CaptureStdout();
    // Reading the shop does the roll by itself, with no call to ensure_rotation(), and the roll
    // prints its line, hence the capture.
    EXPECT_EQ(store->shop_items().size(), 5u);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(store->rotation().week, 2962);
    EXPECT_EQ(store->rotation().previous, first);
    for (const std::string& id : store->rotation().items)
        EXPECT_EQ(std::count(first.begin(), first.end(), id), 0);
}

TEST_F(ShopRotation, ShopJsonFeaturesTheFirstItem) {
    auto store = open_memory();
    testing::internal::CaptureStdout();
    Json shop = store->shop_json();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(shop["semana"], 2961);
    EXPECT_EQ(shop["agora"], clock);
    EXPECT_EQ(shop["troca_em"], Catalog::week_end(2961));
    ASSERT_EQ(shop["itens"].size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        Json item = shop["itens"][i];
        EXPECT_EQ(item["destaque"], i == 0);
        EXPECT_EQ(item["id"], store->rotation().items[i]);
        // destaque is added by the shop and is not part of the catalog's item. Once it is taken
        // out of this copy, the rest must match the catalog exactly.
        item.erase("destaque");
        EXPECT_EQ(item, Catalog::item(store->rotation().items[i]));
    }
}

TEST_F(ShopRotation, IdsThatAreNoLongerItemsAreLeftOut) {
    // 2961 is the week of the fixture's clock, so the store takes this shop as current. With an
    // earlier week it would roll a new one over the items written here, and a fixture with another
    // start time needs another number.
    write_data(
        R"({"players":{},"rotation":{"week":2961,"items":["outfit:sumiu","neck:cordao"],"previous":[]}})");
    auto store = open_file();
    Json shop = store->shop_json();
    ASSERT_EQ(shop["itens"].size(), 1u);
    EXPECT_EQ(shop["itens"][0]["id"], "neck:cordao");
}

// ---- the data file -------------------------------------------------------------------

using ShopDataFile = StoreFixture;

TEST_F(ShopDataFile, EverythingSurvivesAReload) {
    std::string inviter_id;
    {
        auto store = open_file();
        testing::internal::CaptureStdout();
        store->ensure_rotation();
        testing::internal::GetCapturedStdout();
        PlayerRecord& a = new_player(*store);
        inviter_id = a.id;
        PlayerRecord& b = new_player(*store);
        store->redeem_invite(b, a.codigo);
        store->claim_bonus(b);
        store->reward_match(b, true);
        store->ad_verified(b.id, "tx-9");
        store->watch_ad(b);
        // Comes after both registrations, so none of them uses the click up and the clicks table
        // is not empty when the file is compared.
        store->invite_click(a.codigo, "192.168.0.4");
        // The pass is set directly on the record, past the store's operations, so nothing writes
        // it until the save() below.
        b.passe = PassProgress::fresh(1);
        b.passe->xp = 1234;
        b.passe->pegos_premium = {1, 8};
        b.passe->diarias = {{"d_aces", 1}};
        store->save();
    }
    std::string before = read_data();
    auto reloaded = open_file();
    ASSERT_EQ(reloaded->load_error(), "");
    EXPECT_EQ(reloaded->player_count(), 2u);
    EXPECT_EQ(parsed(reloaded->file_text()), parsed(before));
    EXPECT_EQ(reloaded->find_player(inviter_id)->amigos, 1);
    const nlohmann::json doc = parsed(before);
    for (const char* key : {"players", "rotation", "codes", "clicks", "ssv"})
        EXPECT_TRUE(doc.contains(key)) << key;
}

TEST_F(ShopDataFile, TheWrittenRecordIsExactlyItsJson) {
    // The records cover the forms the output can take: fresh has its defaults, full sets the
    // optional fields, paid_back has convite_pago without an inviter, and odd holds texts that
    // need escaping.
    PlayerRecord fresh;
    fresh.token = std::string(64, 'a');
    fresh.codigo = "ABC234";
    PlayerRecord full = fresh;
    full.inventario = {"outfit:ninja", "face:piscadinha"};
    full.convidado_por = "00000000000000ff";
    full.convite_pago = true;
    full.amigos = 3;
    full.convites_dia = 20000;
    full.anuncio_periodo = 40001;
    full.ultimo_anuncio = TUESDAY_10H;
    full.anuncios_ok = 2;
    full.moedas = -5;
    full.passe = PassProgress::fresh(2);
    full.passe->diarias = {{"d_aces", 1}};
    PlayerRecord paid_back = fresh;
    paid_back.convite_pago = true;  // settled, though the inviter's link is gone
    PlayerRecord odd = full;
    // Texts a damaged file may hold: quotes, escapes, controls, accents, a byte that is no UTF-8.
    odd.token = "a\"b\\c\n\x01";
    odd.codigo = "ÇÃO\x7f";
    // By default nlohmann's dump() throws on a byte that is not UTF-8, so both ways of writing
    // have to handle it, and in the same manner.
    odd.inventario = {"", "x\xff"};
    for (const PlayerRecord& record : {fresh, full, paid_back, odd}) {
        std::string written;
        record.append_json(written);
        // Compares the bytes, not the parsed values, so key order, number format and escapes count
        // too. A field added to to_json() has to be added to append_json() at the same place.
        EXPECT_EQ(written, engine::dump_json(record.to_json()));
    }
}

TEST_F(ShopDataFile, MissingTablesAreAddedAndUnknownOnesKept) {
    write_data(R"({"players":{},"versao":3,"notas":{"a":[1,2]}})");
    auto store = open_file();
    ASSERT_EQ(store->load_error(), "");
    store->save();
    nlohmann::json doc = parsed(read_data());
    EXPECT_EQ(doc, nlohmann::json::parse(R"({"players":{},"rotation":{"week":-1,"items":[],"previous":[]},
        "codes":{},"clicks":{},"ssv":{},"versao":3,"notas":{"a":[1,2]}})"));
}

TEST_F(ShopDataFile, WrongTypesReadAsTheFieldsAbsentValues) {
    // One bad value must not cost the rest of the store. Numbers are cut to whole ones and held in
    // range: 3.9 reads as 3, 99 waiting videos as 5, 1.5e300 as the limit. A player that is no
    // object, like p2, still becomes an account with absent values, while in lists the entries of
    // a wrong type are dropped and their neighbours kept.
    write_data(R"({"players":{
        "p1":{"moedas":"x","inventario":5,"bonus_dia":"ontem","convidado_por":7,"anuncios_ok":99,
              "codigo":["A"],"passe":"cheio","criado":1.5e300,"partidas":3.9},
        "p2":12,
        "p3":{"moedas":120.0,"inventario":["neck:cordao",3,null,"face:piscadinha"],"passe":{"temporada":"1",
              "xp":900.7,"pegos":{"gratis":[2.0,"4",null]},"diarias":[{"id":"d_aces","prog":"1"},5]}}},
      "rotation":[1,2],"codes":{"AAAAAA":5,"BBBBBB":"p3"},"clicks":{"1.2.3.4":"x","5.6.7.8":{"code":"BBBBBB","at":"y"}},
      "ssv":{"t1":{"at":"z"},"t2":4}})");
    auto store = open_file();
    ASSERT_EQ(store->load_error(), "");
    const PlayerRecord* p1 = store->find_player("p1");
    ASSERT_NE(p1, nullptr);
    EXPECT_EQ(p1->moedas, 0);
    EXPECT_TRUE(p1->inventario.empty());
    EXPECT_EQ(p1->bonus_dia, -1);
    EXPECT_EQ(p1->convidado_por, "");
    EXPECT_EQ(p1->anuncios_ok, 5);
    EXPECT_EQ(p1->codigo, "");
    EXPECT_FALSE(p1->passe.has_value());
    EXPECT_EQ(p1->criado, WholeNumber::LIMIT);
    EXPECT_EQ(p1->partidas, 3);
    ASSERT_NE(store->find_player("p2"), nullptr);
    EXPECT_EQ(store->find_player("p2")->moedas, 0);
    const PlayerRecord* p3 = store->find_player("p3");
    EXPECT_EQ(p3->moedas, 120);
    EXPECT_EQ(p3->inventario, (std::vector<std::string>{"neck:cordao", "face:piscadinha"}));
    ASSERT_TRUE(p3->passe.has_value());
    EXPECT_EQ(p3->passe->temporada, 0);
    EXPECT_EQ(p3->passe->xp, 900);
    EXPECT_EQ(p3->passe->pegos_gratis, (std::vector<int64_t>{2}));
    ASSERT_EQ(p3->passe->diarias.size(), 1u);
    EXPECT_EQ(p3->passe->diarias[0].prog, 0);
    EXPECT_EQ(store->rotation().week, -1);
    EXPECT_EQ(store->code_owner("BBBBBB"), p3);
    EXPECT_EQ(store->code_owner("AAAAAA"), nullptr);
    // The two tables differ here. A click that is no object is dropped, but a ledger entry counts
    // whatever its value is, so its transaction is still known as booked.
    EXPECT_EQ(store->clicks().size(), 1u);
    EXPECT_EQ(store->ssv().size(), 2u);

    // Everything it read it can write back and read again unchanged.
    store->save();
    // The first load repaired the values, so a second one has to find nothing left to change.
    auto again = open_file();
    ASSERT_EQ(again->load_error(), "");
    EXPECT_EQ(parsed(again->file_text()), parsed(read_data()));
}

TEST_F(ShopDataFile, AFileThatHoldsNoStoreIsNeverOverwritten) {
    // Not all of these are broken JSON. Some parse but hold no players object, one is cut short by
    // a brace, and one has a proper players table beside a value nested 100 deep, which is refused
    // as well.
    const std::string cases[] = {
        "",
        "não é json",
        "[1,2,3]",
        "42",
        R"({"players":[]})",
        R"({"rotation":{}})",
        R"({"players":{"a":{}})",
        R"({"players":{}, "x":)" + std::string(100, '[') + std::string(100, ']') + "}",
        "\xff\xfe{}",
    };
    for (const std::string& text : cases) {
        write_data(text);
        auto store = open_file();
        EXPECT_NE(store->load_error(), "") << text;
        EXPECT_TRUE(store->load_error().starts_with("Loja: ")) << store->load_error();
        EXPECT_EQ(store->player_count(), 0u);
        // A store that failed to load still takes the call in memory. What matters is that neither
        // its own save nor the explicit one below reaches the file, whose bytes must stay the
        // same.
        Json reply = store->register_account("");
        EXPECT_NE(store->save(), "");
        EXPECT_EQ(read_data(), text);
    }
}

TEST_F(ShopDataFile, AFolderInPlaceOfTheFileIsRefused) {
    // A path with no file is a normal first start, as the next test shows, so something that
    // exists there but is no file has to be told apart from that and reported.
    std::filesystem::create_directory(data_path());
    auto store = open_file();
    EXPECT_NE(store->load_error(), "");
    EXPECT_TRUE(std::filesystem::is_directory(data_path()));
}

TEST_F(ShopDataFile, AFailedSaveIsLoggedAndKeptInMemory) {
    std::string path = (dir() / "sem-pasta" / "loja.json").string();
    auto store = open(path);
    ASSERT_EQ(store->load_error(), "");
    testing::internal::CaptureStderr();
    Json reply = store->register_account("");
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Loja: não deu para gravar " + path + "\n"), std::string::npos) << log;
    // Outside a group a failed write undoes nothing: the account stays and can log in. That
    // differs from commit_changes(), which puts the whole group back.
    EXPECT_EQ(store->player_count(), 1u);
    EXPECT_NE(store->auth(reply["id"].get<std::string>(), reply["token"].get<std::string>()), nullptr);

    // Once the folder exists the next save brings everything to the file.
    std::filesystem::create_directory(dir() / "sem-pasta");
    EXPECT_EQ(store->save(), "");
    auto reloaded = open(path);
    EXPECT_EQ(reloaded->player_count(), 1u);
}

TEST_F(ShopDataFile, AWriterKilledMidSaveLeavesAFileThatLoads) {
    constexpr size_t ACCOUNTS = 1000;
    {
        auto memory = open_memory();
        // Filled in memory and written in one go, which avoids a thousand saves. The size makes
        // each later save take longer, so that a kill has a better chance of landing inside one.
        for (size_t i = 0; i < ACCOUNTS; ++i) memory->register_account("");
        write_data(memory->file_text());
    }
    for (int round = 0; round < 4; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto store = open_file();
            // _exit() ends the child without running the test framework's or the parent's cleanup
            // a second time. The status 3 makes the WIFSIGNALED check below fail, so a store that
            // did not load is not mistaken for a killed writer.
            if (!store->load_error().empty()) ::_exit(3);
            Json reply = store->register_account("");
            PlayerRecord* player = store->find_player(reply["id"].get<std::string>());
            for (;;) {
                player->moedas += 1;
                store->save();
            }
        }
        // The waits are 80, 125, 170 and 215 ms, so that the kills fall at different points of the
        // writing loop.
        std::this_thread::sleep_for(std::chrono::milliseconds(80 + 45 * round));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        // The child has to be gone before the file is opened again, otherwise two processes could
        // work on it at once.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own: " << status;
        auto store = open_file();
        EXPECT_EQ(store->load_error(), "") << "round " << round;
        // At least, not exactly: each round's child registers one account more, which stays if its
        // save was finished before the kill.
        EXPECT_GE(store->player_count(), ACCOUNTS);
    }
}

}  // namespace
}  // namespace tarku
