/*
 * Checks how active effects turn into what players see: a team's chips, the marks over players and
 * the face of a card. Effects go straight into the table's list without being drawn or applied, so
 * each test fixes their order and makes any bench move itself. Chips and marks are then built from
 * that list and from the table's answers about names, numbers and who is on court.
 */
#include "src/game/king/cards/card_marks.hpp"

#include <gtest/gtest.h>

#include "engine/io/json_util.hpp"
#include "src/game/king/cards/king_cards.hpp"
#include "tests/game/king/cards/card_table.hpp"

namespace tarku {
namespace {

using testing::CardTable;

// Player 1 wears number 0 (a number all the same), player 7 has none.
class NumberedTable : public CardTable {
public:
    NumberedTable() : CardTable({0, 1, 2}, {6, 7, 8}) {}
    // Number 0 and no number must stay apart: player 1 reads "#0", while player 7 gets no number
    // at all.
    std::optional<int> card_player_number(int pid) const override {
        if (pid == 7) return std::nullopt;
        return pid == 1 ? 0 : pid + 10;
    }
};

class CardMarksTest : public ::testing::Test {
protected:
    NumberedTable table;

    // A target of -1 means no player, and the effect then points at its own team. The time is
    // replaced only on effects that run on a clock; the default 9.5 s shows as 0:10 because chips
    // round up.
    CardEffectPtr active(std::string_view id, int team, int target = -1, double seconds = 9.5) {
        CardEffectPtr effect = CardEffect::create(KingCards::card(id), team);
        effect->target_team = target >= 0 ? CardTable::team_of(target) : team;
        effect->target_pid = target;
        if (effect->remaining > 0.0) effect->remaining = seconds;
        effect->active = true;
        table.effects.push_back(effect);
        return effect;
    }
    std::string icon(std::string_view id) { return engine::get_string(KingCards::card(id), "icone", "", 16); }
};

TEST_F(CardMarksTest, ChipsListTheTeamsOwnEffectsInOrder) {
    active("escudo", 0);
    // Player 2 is on team 0, but the chip belongs to team 1, which played the card.
    active("congelado", 1, 2);
    active("ponto_dobro_jogador", 0, 1);
    active("estrela", 1, 7);
    std::vector<CardMarks::Chip> blue = CardMarks::chips(table.effects, table, 0);
    ASSERT_EQ(blue.size(), 2u);
    EXPECT_EQ(blue[0].text, icon("escudo") + "  0:10");
    EXPECT_EQ(blue[1].text, icon("ponto_dobro_jogador") + "  Jogador 1 #0  0:10");
    EXPECT_EQ(blue[0].color, table.effects[0]->color());
    std::vector<CardMarks::Chip> red = CardMarks::chips(table.effects, table, 1);
    ASSERT_EQ(red.size(), 2u);
    EXPECT_EQ(red[0].text, icon("congelado") + "  Jogador 2 #12  0:10");
    EXPECT_EQ(red[1].text, icon("estrela") + "  Jogador 7  0:10");
}

TEST_F(CardMarksTest, WaitingChipAndBombChip) {
    active("ponto_dobro_jogador", 0, 1);
    CardEffectPtr bomb = active("saque_bomba", 0);
    // -1 stands for no time limit, so the chip shows the serves left instead of a clock.
    bomb->remaining = -1.0;
    bomb->data["uses"] = 1;
    // With player 1 off court, the chip swaps its time for the waiting text.
    table.card_send_off(1);
    std::vector<CardMarks::Chip> chips = CardMarks::chips(table.effects, table, 0);
    ASSERT_EQ(chips.size(), 2u);
    EXPECT_EQ(chips[0].text, icon("ponto_dobro_jogador") + "  Jogador 1 #0  esperando");
    EXPECT_EQ(chips[1].text, icon("saque_bomba") + "  1 saque");
}

TEST_F(CardMarksTest, MarksMergePerPlayer) {
    CardEffectPtr frozen = active("congelado", 1, 2);
    CardEffectPtr star = active("estrela", 0, 2);
    // An effect on a whole team marks no single player, so the map still holds one entry.
    active("ponto_dobro_time", 0);
    std::map<int, HighlightMarking> marks = CardMarks::highlights(table.effects, table);
    ASSERT_EQ(marks.size(), 1u);
    const HighlightMarking& mark = marks[2];
    EXPECT_TRUE(mark.ring);
    EXPECT_EQ(mark.color, frozen->color());  // the first ring decides
    EXPECT_EQ(mark.particles, "pes");
    EXPECT_EQ(mark.icon, icon("congelado") + " " + icon("estrela"));
}

TEST_F(CardMarksTest, BenchLineAndWaitingIcon) {
    active("um_a_menos", 0, 7);
    active("ponto_dobro_jogador", 1, 7);
    // The helper does not apply the bench card, so the player is taken off court by hand.
    table.card_send_off(7);
    std::map<int, HighlightMarking> marks = CardMarks::highlights(table.effects, table);
    const HighlightMarking& mark = marks[7];
    EXPECT_FALSE(mark.ring);
    EXPECT_EQ(mark.line, "FORA 0:10");
    EXPECT_EQ(mark.icon, icon("ponto_dobro_jogador"));
    EXPECT_EQ(mark.color, table.effects[1]->color());
    // The bench card is still active here, but it marks its target only while that player is off
    // court.
    table.card_bring_back(7);
    table.effects[1]->active = false;
    EXPECT_TRUE(CardMarks::highlights(table.effects, table).empty());
}

TEST_F(CardMarksTest, CardViewShowsOwnerRarityAndTarget) {
    CardEffectPtr frozen = active("congelado", 1, 2);
    CardView view = CardMarks::view(*frozen, table);
    EXPECT_EQ(view.team_name, "Vermelho");
    EXPECT_EQ(view.title, engine::get_string(frozen->card, "nome", "", 80));
    EXPECT_EQ(view.desc, frozen->describe(table));
    EXPECT_EQ(view.player, "Jogador 2  ·  nº 12");
    EXPECT_EQ(view.rarity_name, "Comum");
    EXPECT_FALSE(view.legendary);
    CardEffectPtr bench = active("um_a_menos", 0);
    CardView legend = CardMarks::view(*bench, table);
    EXPECT_TRUE(legend.legendary);
    EXPECT_EQ(legend.player, "");
    EXPECT_EQ(legend.rarity_color, KingCards::rarity_color("lendaria"));
    // A target chosen later, as after a vote, shows up the next time the view is built.
    bench->target_pid = 1;
    EXPECT_EQ(CardMarks::view(*bench, table).player, "Jogador 1  ·  nº 0");
}

}  // namespace
}  // namespace tarku
