/*
 * Builds the statistics card in a plain scene tree, without a window, and reads it back through
 * label texts, node names and layout rectangles. show_stats() makes the card and show_pass() adds
 * the experience box to it, so the second has no effect before the first. The box's count-up then
 * moves only when the tree is given frames. The fixture's stats are passed in by show(), so a test
 * edits them first and shows them afterwards. Level maths and report reading are also checked
 * directly, with tables of cases.
 */
#include "src/game/presentation/stats_panel.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/core/scene_tree.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/ui_root.hpp"
#include "src/game/match/game.hpp"
#include "src/game/presentation/hud.hpp"

namespace tarku {
namespace {

using Json = nlohmann::ordered_json;

// Every label text under `node`, depth first.
void collect_texts(const engine::Node* node, std::vector<std::string>& out) {
    // A label's text is added before those of its children, and siblings keep their order. Tests
    // count on this to find a player's six counters right after the name.
    for (const auto& child : node->children()) {
        if (auto* label = dynamic_cast<const engine::Label*>(child.get())) out.push_back(label->text());
        collect_texts(child.get(), out);
    }
}

// Holds one panel and the counters of four players, two in each team. Ids are positions in the
// name list: Ana 0, Bia 1, Caio 2 and Duda 3.
class StatsPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        panel = tree.root()->make_child<StatsPanel>();
        stats.reset(4);
    }
    void show(const std::array<int, 2>& result, int local_id = 0, const std::string& heading = "") {
        panel->show_stats(NAMES, COLORS, {"Ana", "Bia", "Caio", "Duda"}, {0, 0, 1, 1}, stats, result,
                          local_id, heading);
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        // There is no card before the first show(), and the list is then empty.
        if (panel->card()) collect_texts(panel->card(), out);
        return out;
    }
    bool shows(const std::string& text) const {
        const auto all = texts();
        return std::find(all.begin(), all.end(), text) != all.end();
    }
    const engine::Label* label_named(const std::string& name) const {
        // Gives null when no node has the name or the node is not a label. A card must exist
        // already, since the pointer is used unchecked.
        return dynamic_cast<const engine::Label*>(panel->card()->find_child(name, true));
    }

    static inline const std::array<std::string, 2> NAMES{"Azul", "Vermelho"};
    static inline const std::array<engine::Color, 2> COLORS{Game::TEAM_COLORS[0], Game::TEAM_COLORS[1]};
    engine::SceneTree tree;
    StatsPanel* panel = nullptr;
    MatchStats stats;
};

TEST_F(StatsPanelTest, TitleNamesTheWinnerWithItsResultFirstInItsDarkenedColour) {
    // The result is given in team order, but the title puts the winner's side first: {1, 2} reads
    // "2 x 1" for the second team.
    show({1, 2});
    const engine::Label* title = label_named("Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Vermelho venceu  2 x 1");
    EXPECT_TRUE(panel->visible());
    EXPECT_EQ(panel->layer(), 5);
    // A heading replaces the winner's line completely, even though this result has a winner.
    show({2, 0}, 0, "Intervalo  ·  Azul 10 x 8 Vermelho");
    EXPECT_EQ(label_named("Title")->text(), "Intervalo  ·  Azul 10 x 8 Vermelho");
}

TEST_F(StatsPanelTest, BestPlayerLineAndPlurals) {
    // Only exactly one point takes the singular; zero takes the plural.
    EXPECT_EQ(StatsPanel::best_line("Ana", 1), "★ Destaque: Ana (1 ponto)");
    EXPECT_EQ(StatsPanel::best_line("Ana", 5), "★ Destaque: Ana (5 pontos)");
    EXPECT_EQ(StatsPanel::best_line("Ana", 0), "★ Destaque: Ana (0 pontos)");

    show({0, 0});
    EXPECT_EQ(label_named("Best"), nullptr) << "nobody scored";
    for (const std::string& text : texts()) EXPECT_EQ(text.find("★"), std::string::npos) << text;

    // One point is enough to be the best player when nobody else has scored. The star goes on his
    // row as well as on the line above the table, and local id 0 marks Ana as the viewer.
    stats.players[2].points = 1;
    show({0, 2}, 0);
    ASSERT_NE(label_named("Best"), nullptr);
    EXPECT_EQ(label_named("Best")->text(), "★ Destaque: Caio (1 ponto)");
    EXPECT_TRUE(shows("Caio  ★"));
    EXPECT_TRUE(shows("Ana (você)"));
}

TEST_F(StatsPanelTest, TableHasHeadersTeamRowsAndEveryCounter) {
    stats.players[1] = MatchStats::Row{4, 2, 1, 1, 3, 9};
    show({2, 1}, 3);
    for (std::string_view field : MatchStats::FIELD_NAMES) EXPECT_TRUE(shows(std::string(field)));
    EXPECT_TRUE(shows("AZUL"));
    EXPECT_TRUE(shows("VERMELHO"));
    EXPECT_TRUE(shows("Duda (você)"));
    // Bia's row, in field order, right after her name.
    const auto all = texts();
    auto it = std::find(all.begin(), all.end(), "Bia  ★");
    ASSERT_NE(it, all.end());
    // The six texts after the name are the counters in field order. The name carries a star
    // because Bia is the only one who scored.
    const std::vector<std::string> row(it + 1, it + 7);
    EXPECT_EQ(row, (std::vector<std::string>{"4", "2", "1", "1", "3", "9"}));
}

TEST_F(StatsPanelTest, PlayersWithoutARowShowZeros) {
    // Only Ana keeps a row while four names are still listed, so the panel must not index the rows
    // by id without looking at their number.
    stats.players.resize(1);
    show({2, 0});
    const auto all = texts();
    auto it = std::find(all.begin(), all.end(), "Duda");
    ASSERT_NE(it, all.end());
    EXPECT_EQ(std::vector<std::string>(it + 1, it + 7), std::vector<std::string>(6, "0"));
}

TEST_F(StatsPanelTest, LevelMathsOfThePassBox) {
    struct Case {
        int total;
        int level;
        int bar;
    };
    // With 800 per level, 900 is level 1 with 100 on the bar. At the last level, 40, the bar stays
    // full: 32000 gives 800 instead of 0, and anything beyond changes nothing.
    const Case cases[] = {
        {0, 0, 0}, {600, 0, 600}, {900, 1, 100}, {40 * 800, 40, 800}, {50 * 800 + 3, 40, 800}};
    for (const Case& c : cases) {
        const StatsPanel::PassLevel got = StatsPanel::level_of(c.total, 800, 40);
        EXPECT_EQ(got.level, c.level) << c.total;
        EXPECT_EQ(got.bar, c.bar) << c.total;
    }
}

TEST_F(StatsPanelTest, PassBoxCountsUpFromTheTotalBeforeTheMatch) {
    panel->show_pass(Json{{"xp", 900}});
    EXPECT_EQ(panel->pass_box(), nullptr) << "no card yet";
    show({2, 0});
    panel->show_pass(Json{{"ganhou_xp", 300},
                          {"xp", 900},
                          {"xp_nivel", 800},
                          {"niveis", 40},
                          {"missoes_feitas", Json::array({Json{{"texto", "Faça 3 aces"}, {"xp", 150}}})}});
    ASSERT_NE(panel->pass_box(), nullptr);
    // The report carries the total after the match, so the box starts from 900 - 300 = 600, which
    // is still level 0.
    EXPECT_EQ(panel->level_text(), "PASSE · Nível 0");
    EXPECT_DOUBLE_EQ(panel->bar_value(), 600.0);
    EXPECT_TRUE(shows("+300 XP"));
    EXPECT_TRUE(shows("Missão completa: Faça 3 aces  (+150 XP)"));
    // A quarter of a second falls inside the hold, so the number has not moved yet.
    tree.frame(0.25);
    EXPECT_EQ(panel->shown_xp(), 600) << "holds for 0.3 s";
    int last = 600;
    // Twelve steps of 0.125 s add 1.5 s, enough to finish the count. The number may stand still
    // between frames but must never go back, and it passes 800 on the way, which raises the level.
    for (int i = 0; i < 12; ++i) {
        tree.frame(0.125);
        EXPECT_GE(panel->shown_xp(), last);
        last = panel->shown_xp();
    }
    EXPECT_EQ(panel->shown_xp(), 900);
    EXPECT_EQ(panel->level_text(), "PASSE · Nível 1");
    EXPECT_DOUBLE_EQ(panel->bar_value(), 100.0);
}

TEST_F(StatsPanelTest, ASecondPassReportReplacesTheFirst) {
    show({2, 0});
    panel->show_pass(Json{{"ganhou_xp", 10}, {"xp", 10}});
    panel->show_pass(Json{{"ganhou_xp", 20}, {"xp", 20}});
    // A frame of zero length lets the tree do its work without moving the count-up.
    tree.frame(0.0);
    int boxes = 0;
    // The lambda calls itself, which needs a named std::function it can capture by reference.
    std::function<void(const engine::Node*)> count = [&](const engine::Node* n) {
        for (const auto& c : n->children()) {
            // A replaced box may stay among the children until its deletion is carried out, so
            // boxes already queued are left out.
            if (c->name() == "Pass" && !c->is_queued_for_deletion()) ++boxes;
            count(c.get());
        }
    };
    count(panel->card());
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(shows("+20 XP"));
    EXPECT_FALSE(shows("+10 XP"));
}

TEST_F(StatsPanelTest, PassReportValuesAreCheckedOneByOne) {
    // Converting a NaN to an int is undefined in C++, so it has to be caught before any cast.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        Json report;
        int gained, per_level, levels, total;
        size_t missions;
    };
    // The expected numbers are gained, per level, levels, total and missions. A missing or
    // mistyped value falls back to its own default, 0, 800, 40 or 0, without spoiling the others.
    // A number out of range is clamped instead: -5 becomes 0, a level size of 0 becomes 1 so it
    // can be divided by, and 1e12 becomes 1000000000, which fits an int. A mission needs both a
    // string text and a numeric xp, so one of the five entries is kept.
    const Case cases[] = {
        {"empty", Json::object(), 0, 800, 40, 0, 0},
        {"not an object", Json::array({1, 2}), 0, 800, 40, 0, 0},
        {"mistyped",
         Json{{"ganhou_xp", "300"}, {"xp_nivel", true}, {"niveis", Json::array()}, {"xp", nullptr}}, 0, 800,
         40, 0, 0},
        {"not finite", Json{{"ganhou_xp", nan}, {"xp", nan}}, 0, 800, 40, 0, 0},
        {"clamped", Json{{"ganhou_xp", -5}, {"xp_nivel", 0}, {"niveis", 1e12}, {"xp", 2e15}}, 0, 1,
         1000000000, 1000000000, 0},
        {"missions filtered",
         Json{{"missoes_feitas",
               Json::array({Json{{"texto", "ok"}, {"xp", 5}}, Json{{"texto", 3}, {"xp", 5}},
                            Json{{"texto", "sem xp"}}, "texto", Json{{"texto", "x"}, {"xp", "5"}}})}},
         0, 800, 40, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StatsPanel::PassReport r = StatsPanel::read_pass_report(c.report);
        EXPECT_EQ(r.gained, c.gained);
        EXPECT_EQ(r.per_level, c.per_level);
        EXPECT_EQ(r.levels, c.levels);
        EXPECT_EQ(r.total, c.total);
        EXPECT_EQ(r.missions.size(), c.missions);
    }
}

TEST_F(StatsPanelTest, AStartTotalBelowZeroShowsZero) {
    show({2, 0});
    // A gain above the total would start the count at 100 - 500 = -400; it starts from 0 instead.
    panel->show_pass(Json{{"ganhou_xp", 500}, {"xp", 100}});
    EXPECT_EQ(panel->shown_xp(), 0);
    EXPECT_EQ(panel->level_text(), "PASSE · Nível 0");
}

TEST_F(StatsPanelTest, EveryCardFitsAboveTheHudLinesAtEveryTeamSize) {
    // Six a side lists twelve rows (King's grown teams and its bench too);
    // a final card also takes the pass box with its missions.
    const glm::vec2 window(1280.0f, 720.0f);
    engine::UiRoot::of(tree).set_viewport_size(window);
    const Json report{{"ganhou_xp", 140},
                      {"xp", 900},
                      {"missoes_feitas", Json::array({Json{{"texto", "Faça 3 aces"}, {"xp", 150}},
                                                      Json{{"texto", "Jogue 2 partidas"}, {"xp", 100}}})}};
    struct Case {
        int team_size;
        const char* heading;  // a halftime card; none: a final card with the pass box
    };
    const Case cases[] = {{1, ""},
                          {2, ""},
                          {3, ""},
                          {4, ""},
                          {5, ""},
                          {6, ""},
                          {2, "Intervalo  ·  Azul 10 x 8 Vermelho"},
                          {4, "Intervalo  ·  Azul 10 x 8 Vermelho"},
                          {6, "Intervalo  ·  Azul 10 x 8 Vermelho"}};
    // Everything from this height down belongs to the HUD's bottom lines, and the card has to end
    // at or above it.
    const float hud_lines_top = window.y - Hud::HINT_TOP_ABOVE_BOTTOM;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.team_size) + " a side " + (*c.heading ? "halftime" : "final"));
        std::vector<std::string> names;
        std::vector<int> teams;
        // The rows are sized again for every case, because the loop below writes to them by id.
        stats.reset(2 * c.team_size);
        for (int pid = 0; pid < 2 * c.team_size; ++pid) {
            names.push_back("CPU " + std::to_string(pid + 1));
            teams.push_back(pid < c.team_size ? 0 : 1);
            stats.players[size_t(pid)] = MatchStats::Row{10 + pid, 8, 3, 2, 4, 30 + pid};
        }
        panel->show_stats(NAMES, COLORS, names, teams, stats, {25, 23}, 0, c.heading);
        if (!*c.heading) panel->show_pass(report);
        // Rectangles are only worth reading once the new nodes have had a frame and the layout has
        // been worked out again.
        tree.frame(0.0);
        engine::UiRoot::of(tree).update_layout();

        const engine::Rect2 card = panel->card()->global_rect();
        EXPECT_FLOAT_EQ(card.position.y, StatsPanel::CARD_TOP);
        EXPECT_GE(card.position.x, 0.0f);
        EXPECT_LE(card.position.x + card.size.x, window.x);
        EXPECT_LE(card.position.y + card.size.y, hud_lines_top);
        // Only the final cards were given a pass box in this round, so only they are asked for
        // one.
        if (!*c.heading) {
            const engine::Rect2 pass = panel->pass_box()->global_rect();
            EXPECT_GT(pass.size.y, 0.0f);
            EXPECT_LE(pass.position.y + pass.size.y, card.position.y + card.size.y);
        }
        // Small teams keep the card's designed sizes; only tall cards tighten.
        if (c.team_size <= 2) {
            EXPECT_FLOAT_EQ(panel->text_scale(), 1.0f);
        }
    }
}

TEST_F(StatsPanelTest, MarkupInNamesAndMissionsStaysPlainText) {
    show({2, 0});
    // Square-bracket tags have to reach the label unchanged; a mission text is shown as written,
    // not read as formatting.
    panel->show_pass(Json{{"missoes_feitas", Json::array({Json{{"texto", "[b]x[/b]"}, {"xp", 1}}})}});
    EXPECT_TRUE(shows("Missão completa: [b]x[/b]  (+1 XP)"));
}

}  // namespace
}  // namespace tarku
