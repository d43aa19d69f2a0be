/*
 * Covers the card catalogue and the effects made from it: parsing, weighted picks, draws that
 * respect a card's conditions, the arrays used for syncing, and how effects behave from apply to
 * removal. Pick tests pass in small catalogues of their own, while draws and effects use the one
 * catalogue KingCards shares, so the tests that load other files check at their end that the
 * shipped content is back. Seeded random sources keep the results repeatable. Effects act on a
 * CardTable, whose log and score show what they asked of the match.
 */
#include "src/game/king/cards/king_cards.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "engine/io/json_util.hpp"
#include "src/game/king/cards/saque_bomba.hpp"
#include "tests/game/king/cards/card_table.hpp"

namespace tarku {
namespace {

using Json = nlohmann::ordered_json;
using testing::CardTable;

// Zero seconds leaves the duration out altogether. The bench card gets its rule here because
// parsing drops that card without one.
Json record(std::string id, std::string rarity, double seconds = 10.0) {
    Json card{
        {"id", id}, {"raridade", rarity}, {"nome", "Carta " + id}, {"descricao", "Texto"}, {"icone", "*"}};
    if (seconds > 0.0) card["duracao"] = seconds;
    if (id == "um_a_menos") card["pode_aplicar"] = "rival_com_mais_de_1";
    return card;
}

// The weights are relative shares, not percentages: 6, 3 and 1 give 60, 30 and 10 in a hundred.
Json weights(int common, int rare, int legendary) {
    return Json{{"comum", {{"nome", "Comum"}, {"peso", common}, {"cor", "#aaaaaa"}}},
                {"rara", {{"nome", "Rara"}, {"peso", rare}, {"cor", "#4aa3ff"}}},
                {"lendaria", {{"nome", "Lendária"}, {"peso", legendary}, {"cor", "#ffb22e"}}}};
}

// Three common cards, one rare, one legendary: the odds follow the rarity
// weights, not the number of cards.
Json mixed_catalog(int common, int rare, int legendary) {
    return Json{{"cartas", Json::array({record("congelado", "comum"), record("estrela", "comum"),
                                        record("rede_alta", "comum"), record("escudo", "rara"),
                                        record("ponto_dobro_time", "lendaria")})},
                {"raridades", weights(common, rare, legendary)}};
}

// Picks that return no card are skipped, so the counts can add up to less than the number of
// draws.
std::map<std::string, int> rarity_counts(const Json& catalog, int draws,
                                         const std::vector<std::string>& filter = {}) {
    engine::Rng rng(2024);
    std::map<std::string, int> counts;
    for (int i = 0; i < draws; ++i) {
        const Json* card = KingCards::pick(catalog, rng, filter);
        if (card) counts[(*card)["raridade"].get<std::string>()] += 1;
    }
    return counts;
}

TEST(KingCardsPick, RaritiesFollowTheirWeights) {
    // An even pick among the five cards would give the rare and the legendary one 0.2 each; the
    // expected 0.3 and 0.1 can only come from the weights. With 20000 draws the random spread is
    // about 0.0035, well inside the margin.
    std::map<std::string, int> counts = rarity_counts(mixed_catalog(6, 3, 1), 20000);
    EXPECT_NEAR(counts["comum"] / 20000.0, 0.6, 0.015);
    EXPECT_NEAR(counts["rara"] / 20000.0, 0.3, 0.015);
    EXPECT_NEAR(counts["lendaria"] / 20000.0, 0.1, 0.01);
}

TEST(KingCardsPick, FilterKeepsTheOddsOfTheRarities) {
    // Without the legendary rarity the weights left are 6 and 3, so common cards take 6 of 9
    // draws.
    std::map<std::string, int> counts = rarity_counts(mixed_catalog(6, 3, 1), 20000, {"comum", "rara"});
    EXPECT_EQ(counts["lendaria"], 0);
    EXPECT_NEAR(counts["comum"] / 20000.0, 2.0 / 3.0, 0.015);
}

TEST(KingCardsPick, NoWeightNoCard) {
    engine::Rng rng(1);
    // When all weights are zero there is nothing to choose from, and the pick must say so with
    // null.
    EXPECT_EQ(KingCards::pick(mixed_catalog(0, 0, 0), rng), nullptr);
    // A rarity the table lacks weighs nothing.
    Json unknown{{"cartas", Json::array({record("escudo", "mitica")})}, {"raridades", weights(6, 3, 1)}};
    EXPECT_EQ(KingCards::pick(unknown, rng), nullptr);
    EXPECT_EQ(KingCards::pick(mixed_catalog(6, 3, 1), rng, {"nenhuma"}), nullptr);
}

TEST(KingCardsPick, CardsOfARarityAreEquallyLikely) {
    engine::Rng rng(5);
    std::map<std::string, int> counts;
    // Only the common rarity has weight, so each pick finds a card and can be dereferenced; its
    // three cards should share the 9000 draws at about 3000 each.
    const Json catalog = mixed_catalog(1, 0, 0);
    for (int i = 0; i < 9000; ++i) counts[(*KingCards::pick(catalog, rng))["id"].get<std::string>()] += 1;
    for (const char* id : {"congelado", "estrela", "rede_alta"})
        EXPECT_NEAR(counts[id] / 9000.0, 1.0 / 3.0, 0.02);
}

// The draws use the shipped catalogue.
class KingCardsDraw : public ::testing::Test {
protected:
    // The ids follow the table's own split, below 6 for team 0 and from 6 on for team 1, which its
    // bench moves rely on.
    CardTable table{{0, 1, 2}, {6, 7, 8}};
};

TEST_F(KingCardsDraw, ShippedCatalogueHoldsTheTenCards) {
    const Json& catalog = KingCards::catalog();
    std::set<std::string> ids;
    for (const Json& card : catalog["cartas"]) {
        const std::string id = card["id"].get<std::string>();
        EXPECT_TRUE(ids.insert(id).second) << id;
        // These three have no clock: two act at once, and the bomb counts serves.
        if (id != "dupla_cartada" && id != "roubo" && id != "saque_bomba") {
            EXPECT_GT(engine::get_real(card, "duracao", 0.0), 0.0) << id;
        }
    }
    EXPECT_EQ(ids.size(), 10u);
    EXPECT_EQ(engine::get_string(KingCards::card("um_a_menos"), "pode_aplicar", "", 64),
              "rival_com_mais_de_1");
    for (const char* rarity : {"comum", "rara", "lendaria"})
        EXPECT_GT(engine::get_int(KingCards::rarity(rarity), "peso", 0), 0) << rarity;
    // An unknown rarity still gets a usable record, with its id as the name, a grey colour and
    // weight 0, so it can be displayed but never drawn.
    EXPECT_EQ(KingCards::rarity("mitica"), (Json{{"nome", "mitica"}, {"peso", 0}, {"cor", "#9aa0a6"}}));
    EXPECT_EQ(KingCards::rarity_color("mitica"), engine::Color::from_rgb24(0x9aa0a6));
    EXPECT_TRUE(KingCards::card("voar").empty());
}

TEST_F(KingCardsDraw, EveryDrawCanApply) {
    engine::Rng rng(7);
    for (int i = 0; i < 300; ++i) {
        CardEffectPtr effect = KingCards::draw(table, i % 2, rng);
        ASSERT_NE(effect, nullptr);
        EXPECT_TRUE(effect->can_apply(table));
        EXPECT_EQ(effect->team, i % 2);
    }
}

TEST_F(KingCardsDraw, ExtraDrawsKeepToTheirRarities) {
    engine::Rng rng(8);
    for (int i = 0; i < 300; ++i) {
        // The filter has to hold through redraws too, not just for the first pick.
        CardEffectPtr effect = KingCards::draw(table, 0, rng, {"comum", "rara"});
        ASSERT_NE(effect, nullptr);
        EXPECT_NE(effect->card["raridade"], "lendaria");
    }
}

TEST_F(KingCardsDraw, RefusedCardsAreRedrawnFiveTimesAtMost) {
    // A rival with nobody on court refuses every freeze; the shield always applies.
    CardTable empty_rival{{0, 1}, {}};
    Json catalog{{"cartas", Json::array({record("congelado", "comum"), record("escudo", "comum")})},
                 {"raridades", weights(1, 0, 0)}};
    // A copy, not a reference, because the load below replaces the shared catalogue.
    const Json saved = KingCards::catalog();
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "king_cards_refusals.json";
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is loaded.
    std::ofstream(file) << catalog.dump();
    // Loading returns an error text, and an empty one means success.
    ASSERT_EQ(KingCards::load(file.string()), "");
    int none = 0;
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        engine::Rng rng(seed);
        // A second generator on the same seed foretells what the draw will pick: it must succeed
        // exactly when a shield comes up within the allowed tries. This holds only while a refused
        // try takes no other random numbers; if checking a card began to use the generator, the
        // two would drift apart.
        engine::Rng replay(seed);
        bool shield_in_five = false;
        for (int i = 0; i < KingCards::MAX_TRIES && !shield_in_five; ++i)
            shield_in_five = (*KingCards::pick(KingCards::catalog(), replay))["id"] == "escudo";
        CardEffectPtr effect = KingCards::draw(empty_rival, 0, rng);
        EXPECT_EQ(effect != nullptr, shield_in_five) << seed;
        if (effect) {
            EXPECT_EQ(effect->id(), "escudo");
        }
        none += effect ? 0 : 1;
    }
    // Both cards are equally likely, so five freezes in a row have a chance of 1 in 32, or about 9
    // of the 300 seeds.
    EXPECT_GT(none, 0);  // about one in 32 draws freezes five times running
    std::filesystem::remove(file);
    // Without this reload the tests that follow would run on the two-card catalogue.
    ASSERT_EQ(KingCards::load(KingCards::default_path()), "");
    EXPECT_EQ(KingCards::catalog(), saved);
}

TEST_F(KingCardsDraw, FreezeWithNobodyToFreezeIsRefused) {
    CardTable empty_rival{{0, 1}, {}};
    engine::Rng rng(1);
    EXPECT_EQ(KingCards::make(empty_rival, 0, "congelado", rng), nullptr);
    // An id the catalogue lacks gives null as well, so callers have one result to check for.
    EXPECT_EQ(KingCards::make(table, 0, "voar", rng), nullptr);
    CardEffectPtr frozen = KingCards::make(table, 0, "congelado", rng);
    ASSERT_NE(frozen, nullptr);
    // The target is settled when the effect is made, before it is applied, and comes from the
    // rival's players on court.
    EXPECT_EQ(frozen->target_team, 1);
    EXPECT_TRUE(frozen->target_pid >= 6 && frozen->target_pid <= 8);
}

TEST_F(KingCardsDraw, BenchCardNeedsARivalWithMoreThanOne) {
    engine::Rng rng(1);
    // The rival has a single player here, and benching that one would leave the court side empty.
    CardTable one_rival{{0, 1}, {6}};
    EXPECT_EQ(KingCards::make(one_rival, 0, "um_a_menos", rng), nullptr);
    CardEffectPtr card = KingCards::make(table, 0, "um_a_menos", rng);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->needs_vote());
    // A second one against the same team while the first is active is refused.
    table.effects.push_back(card);
    EXPECT_EQ(KingCards::make(table, 0, "um_a_menos", rng), nullptr);
    // Filling in the target is what settles the vote; the effect keeps no separate flag for the
    // test to set.
    card->target_pid = 7;
    EXPECT_FALSE(card->needs_vote());
}

TEST_F(KingCardsDraw, SyncArraysRebuildTheEffect) {
    engine::Rng rng(3);
    CardEffectPtr card = KingCards::make(table, 1, "ponto_dobro_jogador", rng);
    ASSERT_NE(card, nullptr);
    card->apply(table);
    // 7.25 has an exact binary form, so the time can be compared for equality after the round
    // trip.
    card->remaining = 7.25;
    const Json array = card->to_array();
    ASSERT_EQ(array.size(), 8u);
    EXPECT_EQ(array[0], "ponto_dobro_jogador");
    CardEffectPtr copy = KingCards::effect_from_array(array);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, card);
    EXPECT_EQ(copy->to_array(), array);
    EXPECT_TRUE(copy->same_as(*card));
    // The array names the card only by its id, so the copy finds its record again in the
    // catalogue. Both ends therefore need the same catalogue.
    EXPECT_EQ(copy->card, card->card);

    // Seven elements carry no data and are still read.
    Json seven = array;
    seven.erase(7);
    EXPECT_NE(KingCards::effect_from_array(seven), nullptr);

    // Nearly every case spoils one place of a good array: an unknown id, a 2 in the second place,
    // text for the time, a number for a flag, a player id below -1, data that is no object, too
    // few elements, an id that is no text. The last is not an array at all.
    const Json bad[] = {
        Json::array({"voar", 0, 0, -1, 1.0, false, true, Json::object()}),
        Json::array({"escudo", 2, 0, -1, 1.0, false, true, Json::object()}),
        Json::array({"escudo", 0, 0, -1, "1", false, true, Json::object()}),
        Json::array({"escudo", 0, 0, -1, 1.0, 0, true, Json::object()}),
        Json::array({"escudo", 0, 0, -7, 1.0, false, true, Json::object()}),
        Json::array({"escudo", 0, 0, -1, 1.0, false, true, 5}),
        Json::array({"escudo", 0, 0}),
        Json::array({7, 0, 0, -1, 1.0, false, true, Json::object()}),
        Json::object(),
    };
    for (const Json& array_case : bad)
        EXPECT_EQ(KingCards::effect_from_array(array_case), nullptr) << array_case.dump();
}

TEST(KingCardsParse, BrokenRecordsAreLeftOut) {
    Json no_name = record("estrela", "comum");
    no_name.erase("nome");
    Json bench_without_rule = record("um_a_menos", "lendaria");
    bench_without_rule.erase("pode_aplicar");
    Json bad_colour = record("rede_alta", "comum");
    bad_colour["cor_efeito"] = "azul";
    Json negative = record("escudo", "comum");
    negative["duracao"] = -3;
    // Two of the nine entries survive. Dropped are the unknown id, the nameless star, the freeze
    // without a time, the bench card without its rule, the bad colour, the negative time and the
    // bare number. The steal card passes without a duration because it acts at once, and the
    // second star is kept even though a broken one with the same id came before it.
    Json raw{{"cartas", Json::array({record("voar", "comum"), no_name, record("congelado", "comum", 0.0),
                                     bench_without_rule, bad_colour, negative, 17,
                                     record("roubo", "rara", 0.0), record("estrela", "comum")})},
             {"raridades",
              {{"comum", {{"nome", "Comum"}, {"peso", 6}, {"cor", "#aaaaaa"}}},
               {"rara", {{"nome", "Rara"}, {"peso", -2}, {"cor", "#aaaaaa"}}}}}};
    std::string error;
    Json parsed = KingCards::parse(raw, &error);
    // Broken entries are not an error as long as usable cards remain.
    EXPECT_EQ(error, "");
    ASSERT_EQ(parsed["cartas"].size(), 2u);
    EXPECT_EQ(parsed["cartas"][0]["id"], "roubo");
    EXPECT_EQ(parsed["cartas"][1]["id"], "estrela");
    EXPECT_TRUE(parsed["raridades"].contains("comum"));
    // A negative weight removes the whole rarity, yet the steal card that names it stays in the
    // list.
    EXPECT_FALSE(parsed["raridades"].contains("rara"));
}

TEST(KingCardsParse, UnusableFilesGiveAnEmptyCatalogue) {
    const Json saved = KingCards::catalog();
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "king_cards_broken.json";
    // Four ways to fail: text that is not JSON, a list at the top, cards that are no list, and a
    // list with no valid card left.
    const char* contents[] = {"{ not json", "[1, 2]", "{\"cartas\": 3}",
                              "{\"cartas\": [{\"id\": \"voar\"}]}"};
    for (const char* text : contents) {
        std::ofstream(file) << text;
        EXPECT_NE(KingCards::load(file.string()), "") << text;
        CardTable table{{0}, {6, 7}};
        engine::Rng rng(1);
        // An empty catalogue is read again from the shipped file at the next use.
        EXPECT_FALSE(KingCards::catalog()["cartas"].empty());
        EXPECT_NE(KingCards::draw(table, 0, rng), nullptr);
    }
    EXPECT_NE(KingCards::load((std::filesystem::temp_directory_path() / "no_such_cards.json").string()), "");
    std::filesystem::remove(file);
    EXPECT_EQ(KingCards::catalog(), saved);
}

class CardEffects : public ::testing::Test {
protected:
    CardTable table{{0, 1, 2}, {6, 7, 8}};
    engine::Rng rng{11};

    // -2 means keep the target the card chose, since -1 already stands for no player. The target
    // is set before applying because some effects act on it right then, as the bench card does by
    // sending the player off. The effect is not added to the table's list, so the same card can be
    // made repeatedly in one test.
    CardEffectPtr made(std::string_view id, int team, int target = -2) {
        CardEffectPtr effect = KingCards::make(table, team, id, rng);
        EXPECT_NE(effect, nullptr) << id;
        if (!effect) return nullptr;
        if (target != -2) effect->target_pid = target;
        effect->apply(table);
        return effect;
    }
};

TEST_F(CardEffects, TextsFillTheirPlaceholders) {
    // The half second shows that this text drops to 20, unlike the chips, which round up.
    Json card = record("congelado", "comum", 20.5);
    card["descricao"] = "{time} congela um do {rival} por {duracao} s";
    card["descricao_alvo"] = "{jogador} fica lento por {duracao} s ({time} x {rival})";
    CardEffectPtr effect = CardEffect::create(card, 1);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->describe(table), "Vermelho congela um do Azul por 20 s");
    // Once a player is set, the text for a target replaces the general one.
    effect->target_pid = 2;
    EXPECT_EQ(effect->describe(table), "Jogador 2 fica lento por 20 s (Vermelho x Azul)");
    // Without a text for the target the general one is used again, even with a player set, and a
    // missing duration reads as 0.
    card.erase("descricao_alvo");
    card.erase("duracao");
    CardEffectPtr plain = CardEffect::create(card, 0);
    plain->target_pid = 2;
    EXPECT_EQ(plain->describe(table), "Azul congela um do Vermelho por 0 s");
}

TEST_F(CardEffects, ChipAndTimeTexts) {
    struct Case {
        double remaining;
        const char* text;
    };
    // Times round up to whole seconds, so 19.01 reads 0:20 and 0.5 reads 0:01. A running clock
    // thus never shows zero; at exactly 0 the chip is empty.
    const Case cases[] = {{20.0, "0:20"}, {19.01, "0:20"}, {75.0, "1:15"}, {0.5, "0:01"}, {0.0, ""}};
    CardEffectPtr shield = made("escudo", 0);
    for (const Case& c : cases) {
        shield->remaining = c.remaining;
        EXPECT_EQ(shield->chip_text(), c.text) << c.remaining;
    }
    // -1 would otherwise read as a negative time; the text stops at zero.
    shield->remaining = -1.0;
    EXPECT_EQ(shield->time_text(), "0:00");
    EXPECT_EQ(made("roubo", 0)->chip_text(), "");
}

TEST_F(CardEffects, BombServesCountDown) {
    CardEffectPtr bomb = made("saque_bomba", 0);
    EXPECT_EQ(bomb->remaining, -1.0);
    // Only the team that played the card gets bomb serves.
    EXPECT_FALSE(bomb->bomb_serve(1));
    const char* chips[] = {"3 saques", "2 saques", "1 saque", "0 saques"};
    // Three serves are used up in rounds 0 to 2. Round 3 finds the count at 0, is refused the bomb
    // and sees the effect finished, with no further use recorded.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bomb->chip_text(), chips[i]);
        EXPECT_EQ(bomb->bomb_serve(0), i < 3);
        EXPECT_EQ(bomb->is_finished(), i == 3);
        if (i < 3) bomb->used_bomb();
    }
    EXPECT_TRUE(bomb->consumed);
    EXPECT_DOUBLE_EQ(SaqueBomba::SPEED, 15.0);
}

TEST_F(CardEffects, QueriesAnswerOnlyWhileActive) {
    // Made without the helper, which would apply it at once; the state before applying is the
    // point here. The multiplier must be a neutral 1.0 both before applying and after removal.
    CardEffectPtr frozen = KingCards::make(table, 0, "congelado", rng);
    ASSERT_NE(frozen, nullptr);
    EXPECT_DOUBLE_EQ(frozen->speed_multiplier(frozen->target_pid), 1.0);
    frozen->apply(table);
    EXPECT_DOUBLE_EQ(frozen->speed_multiplier(frozen->target_pid), 0.55);
    frozen->remove(table);
    EXPECT_DOUBLE_EQ(frozen->speed_multiplier(frozen->target_pid), 1.0);
}

TEST_F(CardEffects, ShieldEndsWhenUsedOrOutOfTime) {
    CardEffectPtr shield = made("escudo", 0);
    // The shield belongs to team 0 and answers for points of team 1 only.
    EXPECT_TRUE(shield->cancels_point(1));
    EXPECT_FALSE(shield->cancels_point(0));
    EXPECT_FALSE(shield->is_finished());
    shield->consume();
    EXPECT_FALSE(shield->cancels_point(1));
    EXPECT_TRUE(shield->is_finished());
    CardEffectPtr timed = made("escudo", 0);
    // Ticking past the end stops at exactly 0. Going below would run into the negative value that
    // stands for no time limit.
    timed->tick(table, timed->remaining + 1.0);
    EXPECT_DOUBLE_EQ(timed->remaining, 0.0);
    EXPECT_TRUE(timed->is_finished());
}

TEST_F(CardEffects, PlayerDoubleWaitsOnTheBench) {
    CardEffectPtr star = made("ponto_dobro_jogador", 0, 1);
    HighlightMarking on_court = star->highlight(table);
    EXPECT_TRUE(on_court.ring);
    EXPECT_EQ(on_court.particles, "sobe");
    const double before = star->remaining;
    table.card_send_off(1);
    EXPECT_TRUE(star->waiting(table));
    // The clock stands still while the player is off court, so this second is not charged; the one
    // after the return is.
    star->tick(table, 1.0);
    EXPECT_DOUBLE_EQ(star->remaining, before);
    // On the bench the ring goes, but icon and colour stay to show that the effect is waiting.
    HighlightMarking benched = star->highlight(table);
    EXPECT_FALSE(benched.ring);
    EXPECT_FALSE(benched.icon.empty());
    EXPECT_TRUE(benched.color.has_value());
    table.card_bring_back(1);
    star->tick(table, 1.0);
    EXPECT_DOUBLE_EQ(star->remaining, before - 1.0);
}

TEST_F(CardEffects, MarksOverTargets) {
    CardEffectPtr frozen = made("congelado", 1, 2);
    HighlightMarking mark = frozen->highlight(table);
    EXPECT_TRUE(mark.ring);
    EXPECT_EQ(mark.particles, "pes");
    EXPECT_EQ(mark.color, frozen->color());
    EXPECT_TRUE(made("ponto_dobro_time", 0)->highlight(table).empty());

    // Applying the card asks the match to send player 7 off, which puts the entry in the log;
    // removing it must ask for the same player back, or the team would stay short.
    CardEffectPtr bench = made("um_a_menos", 0, 7);
    EXPECT_EQ(table.log.back(), "off 7");
    HighlightMarking out = bench->highlight(table);
    EXPECT_EQ(out.line, "FORA " + bench->time_text());
    EXPECT_EQ(out.line_color,
              engine::Color::from_hex(engine::get_string(bench->card, "cor_efeito", "#ff5a4a", 16)));
    EXPECT_FALSE(out.ring);
    EXPECT_TRUE(out.icon.empty());
    bench->remove(table);
    EXPECT_EQ(table.log.back(), "back 7");
    EXPECT_TRUE(bench->highlight(table).empty());
}

TEST_F(CardEffects, InstantCardsCallTheMatch) {
    table.score = {0, 0};
    CardEffectPtr steal = made("roubo", 1);
    EXPECT_TRUE(steal->instant());
    // The card belongs to team 1, so the rival it takes from is team 0.
    EXPECT_EQ(steal->target_team, 0);
    EXPECT_EQ(table.score, (std::array<int, 2>{0, 1}));  // a rival at 0 stays at 0
    CardEffectPtr twice = made("dupla_cartada", 0);
    EXPECT_TRUE(twice->instant());
    EXPECT_EQ(table.log.back(), "extra 0 2");
}

TEST_F(CardEffects, SameAsComparesIdTeamAndTarget) {
    // Separate objects with equal content, so the match cannot come from comparing pointers.
    CardEffectPtr a = made("congelado", 0, 7);
    CardEffectPtr b = made("congelado", 0, 7);
    CardEffectPtr c = made("congelado", 0, 8);
    CardEffectPtr d = made("estrela", 0, 7);
    EXPECT_TRUE(a->same_as(*b));
    EXPECT_FALSE(a->same_as(*c));
    EXPECT_FALSE(a->same_as(*d));
    // Neither net card aims at a player, so the team alone has to tell them apart.
    CardEffectPtr net = made("rede_alta", 0);
    CardEffectPtr other_net = made("rede_alta", 1);
    EXPECT_FALSE(net->same_as(*other_net));
    // The bonus is reported for the rival's side, not for the team that played the card.
    EXPECT_DOUBLE_EQ(net->net_bonus(1), 0.3);
    EXPECT_DOUBLE_EQ(net->net_bonus(0), 0.0);
}

}  // namespace
}  // namespace tarku
