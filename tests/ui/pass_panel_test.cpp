/*
 * Checks the pass page without a server: a test builds a pass state, feeds it to the services and
 * reads the page's texts, colours and signals. The state is built on an account reply, so one
 * record updates both the pass and the shop's balance before the page is told to redraw. Presses
 * go straight to the panel's handlers, and time passes only when a test runs frames. Expected
 * rewards are looked up in the catalog instead of being written out, so most checks survive a
 * change of prizes.
 */
#include "src/ui/pass_panel.hpp"

#include "engine/ui/progress_bar.hpp"
#include "engine/ui/scroll_container.hpp"
#include "src/player/look.hpp"
#include "src/shop/pass_catalog.hpp"
#include "tests/ui/page_fixture.hpp"

namespace tarku::testing {
namespace {

// Has to match the default step of the fixture's frames, or seconds would run the wrong length of
// time.
constexpr double DT = 1.0 / 60.0;

// Holds one panel in a running tree and records what it emits: tries keeps each look sent for
// trying on, cheers counts the celebrations. Tests compare these before and after a press.
class PassPanelTest : public PageFixture {
protected:
    void SetUp() override {
        PageFixture::SetUp();
        // Creates the tree and the services, so it comes before anything that touches shop or
        // makes the panel.
        start();
        shop->player_id = "0123456789abcdef";  // an account, so pass requests go out
        panel = tree->root()->make_child<PassPanel>();
        panel->try_on.connect([this](const Json& look) { tries.push_back(look); });
        panel->cheer.connect([this] { ++cheers; });
    }
    // A pass state as the server sends it, season 1, rewards claimed up to `claimed_to`.
    Json state(int64_t level, bool premium = false, int64_t claimed_to = 0) const {
        Json s = account();
        s["temporada"] = 1;
        s["nome"] = "Campeões";
        // 90061 seconds are one day, one hour, one minute and one second, which the page shows as
        // 1d 1h.
        s["fim"] = now() + 90061;
        // Leaves the player 300 XP into the level. Level 12 gives 12 * 800 + 300 = 9900, shown as
        // 300 / 800 on the way to level 13.
        s["xp"] = level * PassCatalog::LEVEL_XP + 300;
        s["nivel"] = level;
        s["xp_nivel"] = PassCatalog::LEVEL_XP;
        s["niveis"] = PassCatalog::LEVELS;
        s["premium"] = premium;
        s["preco_premium"] = PassCatalog::PREMIUM_PRICE;
        Json tracks = Json::object();
        for (std::string_view t : PassCatalog::TRACKS) {
            Json list = Json::array();
            for (const Json& r : PassCatalog::track(1, t)) {
                Json shown = PassCatalog::describe(r);
                // The limit applies to both tracks, whether or not premium is on. With claimed_to
                // at 0, no reward from level 1 up is marked as claimed.
                shown["pego"] = r["nivel"].get<int64_t>() <= claimed_to;
                list.push_back(shown);
            }
            tracks[std::string(t)] = list;
        }
        s["trilhas"] = tracks;
        // One mission still open at 1 of 3 and one finished, so both ways of drawing a mission's
        // reward can be checked.
        s["diarias"] = Json::array({Json{{"id", "jogar"}, {"texto", "Jogue 3 partidas"}, {"meta", 3}, {"prog", 1},
                                         {"xp", 100}, {"feita", false}},
                                    Json{{"id", "vencer"}, {"texto", "Vença 1 partida"}, {"meta", 1}, {"prog", 1},
                                         {"xp", 150}, {"feita", true}}});
        s["diarias_em"] = now() + 3725;
        s["semanais"] = Json::array({Json{{"id", "pontos"}, {"texto", "Faça 50 pontos"}, {"meta", 50},
                                          {"prog", 7}, {"xp", 400}, {"feita", false}}});
        s["semanais_em"] = now() + 125;
        return s;
    }
    // The pass data and the account are both in place before changed is emitted, so the panel
    // never draws a new pass beside an old balance.
    void feed(const Json& s) {
        passe->data = s;
        shop->_apply_account(s);
        passe->changed.emit();
    }
    // The first reward of a track matching `pred`.
    static Json first_reward(std::string_view track, const std::function<bool(const Json&)>& pred) {
        for (const Json& r : PassCatalog::track(1, track)) {
            Json d = PassCatalog::describe(r);
            if (pred(d)) return d;
        }
        return Json();
    }
    std::string text(std::string_view name) const {
        auto* c = panel->control(name);
        if (auto* l = dynamic_cast<engine::Label*>(c)) return l->text();
        if (auto* b = dynamic_cast<engine::Button*>(c)) return b->text();
        return "<none>";
    }
    std::string toast() const { return text("Toast"); }
    // Rounds to the nearest frame, so a quotient that falls just short of a whole number does not
    // lose one: 3.2 s are 192 frames.
    void seconds(double s) { frames(int(std::lround(s / DT))); }

    PassPanel* panel = nullptr;
    std::vector<Json> tries;
    int cheers = 0;
};

TEST_F(PassPanelTest, StatusUntilAStateArrives) {
    EXPECT_EQ(panel->status_label()->text(), "Abrindo o passe...");
    EXPECT_FALSE(panel->control("Retry")->visible());
    EXPECT_FALSE(panel->control("ClaimAll")->visible());
    // Emitted by hand in place of a failed request. With no state to show yet, the message takes
    // the page's status line and the retry button appears.
    passe->failed.emit("Sem conexão com o passe. Confira a internet.");
    EXPECT_EQ(panel->status_label()->text(), "Sem conexão com o passe. Confira a internet.");
    EXPECT_TRUE(panel->control("Retry")->visible());
    click(dynamic_cast<engine::Button*>(panel->control("Retry")));
    EXPECT_EQ(panel->status_label()->text(), "Abrindo o passe...");
    EXPECT_FALSE(panel->control("Retry")->visible());
    feed(state(3));
    // Asks about the whole chain of parents, so the label also counts as hidden when a container
    // around it is.
    EXPECT_FALSE(panel->status_label()->is_visible_in_tree());
    EXPECT_TRUE(panel->control("Body")->visible());
    // With a state shown, a failure is only a toast.
    passe->failed.emit("Não deu certo.");
    EXPECT_EQ(toast(), "Não deu certo.");
    EXPECT_TRUE(panel->control("Body")->visible());
}

TEST_F(PassPanelTest, XpTextAtLevelZeroMidSeasonAndTheEnd) {
    Json s = state(0);
    s["xp"] = 300;
    feed(s);
    EXPECT_EQ(text("Xp"), "300 / 800 XP para o nível 1");
    EXPECT_EQ(text("Level"), "0");
    EXPECT_EQ(text("Season"), "Temporada 1 · Campeões  ");
    EXPECT_EQ(panel->column_count(), int(PassCatalog::LEVELS));
    // At level 0 none of these columns has been reached, so their headers stay muted.
    for (int n = 1; n <= 3; ++n) {
        auto* header = dynamic_cast<engine::Label*>(panel->control("Level_" + std::to_string(n))->find_child("Header"));
        EXPECT_EQ(header->get_theme_color("font_color"), UiTheme::MUTED);
    }
    feed(state(12));
    EXPECT_EQ(text("Xp"), "300 / 800 XP para o nível 13");
    auto* bar = dynamic_cast<engine::ProgressBar*>(panel->control("XpBar"));
    EXPECT_DOUBLE_EQ(bar->value(), 300.0);
    EXPECT_DOUBLE_EQ(bar->max_value(), 800.0);
    // At the last level there is no next one to count towards, so the text gives the season's
    // total and the bar is full.
    Json last = state(PassCatalog::LEVELS);
    last["xp"] = 33000;
    feed(last);
    EXPECT_EQ(text("Xp"), "Nível máximo! 33.000 XP na temporada");
    EXPECT_DOUBLE_EQ(bar->value(), bar->max_value());
}

TEST_F(PassPanelTest, ClaimAllTexts) {
    feed(state(0));
    EXPECT_EQ(text("ClaimAll"), "Nada para pegar");
    EXPECT_TRUE(dynamic_cast<engine::Button*>(panel->control("ClaimAll"))->disabled());
    feed(state(10));
    // The number comes from the pass itself, so the test holds whatever the catalog puts on the
    // first ten levels.
    int64_t n = passe->claimable();
    ASSERT_GT(n, 0);
    EXPECT_EQ(text("ClaimAll"), "Pegar tudo (" + std::to_string(n) + ")");
    EXPECT_FALSE(dynamic_cast<engine::Button*>(panel->control("ClaimAll"))->disabled());
}

TEST_F(PassPanelTest, CellPressRules) {
    // Level 10 without premium and with claims up to level 2 gives every case at once: claimed up
    // to 2, ready from 3 to 10 and out of reach above 10.
    feed(state(10, false, 2));
    // A premium item already reached without premium: tried on, padlocked at 70 %.
    Json premium_item = first_reward(PassCatalog::PREMIUM, [](const Json& r) {
        int64_t n = r["nivel"].get<int64_t>();
        return r.contains("item") && n > 2 && n <= 10;
    });
    Json premium_coins = first_reward(PassCatalog::PREMIUM, [](const Json& r) { return r.contains("moedas"); });
    Json free_far = first_reward(PassCatalog::FREE, [](const Json& r) {
        return r.contains("moedas") && r["nivel"].get<int64_t>() > 10;
    });
    Json free_claimed = first_reward(PassCatalog::FREE, [](const Json& r) {
        return r.contains("moedas") && r["nivel"].get<int64_t>() <= 2;
    });
    Json free_ready = first_reward(PassCatalog::FREE, [](const Json& r) {
        int64_t n = r["nivel"].get<int64_t>();
        return n > 2 && n <= 10;
    });
    auto cell = [&](std::string_view track, const Json& r) {
        return panel->control(std::string(track) + "_" + std::to_string(r["nivel"].get<int64_t>()));
    };
    ASSERT_FALSE(premium_item.is_null());
    engine::Control* locked = cell(PassCatalog::PREMIUM, premium_item);
    EXPECT_FLOAT_EQ(locked->modulate().a, 0.7f);
    EXPECT_NE(locked->find_child("Padlock"), nullptr);
    // The first press on a premium item tries it on. A second press on the same cell takes it off
    // again and sends the look from the settings.
    panel->_on_cell(std::string(PassCatalog::PREMIUM), premium_item["nivel"]);
    EXPECT_EQ(panel->trying(), premium_item["id"]);
    ASSERT_FALSE(tries.empty());
    EXPECT_EQ(tries.back()[premium_item["campo"].get<std::string>()], premium_item["valor"]);
    panel->_on_cell(std::string(PassCatalog::PREMIUM), premium_item["nivel"]);
    EXPECT_EQ(panel->trying(), "");
    EXPECT_EQ(tries.back(), settings->look);

    // Checked only if the catalog has a coin reward on the premium track. Coins can't be tried on,
    // so the press explains itself with a toast instead.
    if (!premium_coins.is_null()) {
        panel->_on_cell(std::string(PassCatalog::PREMIUM), premium_coins["nivel"]);
        EXPECT_EQ(toast(), "Esse prêmio é do Passe Premium.");
    }
    ASSERT_FALSE(free_far.is_null());
    panel->_on_cell(std::string(PassCatalog::FREE), free_far["nivel"]);
    EXPECT_EQ(toast(), "Chegue no nível " + std::to_string(free_far["nivel"].get<int64_t>()) + " para pegar.");
    // A reward not yet reached is dimmed to 0.75, one locked behind premium to 0.7 and a claimed
    // one to 0.55.
    EXPECT_FLOAT_EQ(cell(PassCatalog::FREE, free_far)->modulate().a, 0.75f);
    ASSERT_FALSE(free_claimed.is_null());
    // The toast from the press above is still up, so an unchanged text shows that pressing a
    // claimed coin reward added none.
    std::string before = toast();
    panel->_on_cell(std::string(PassCatalog::FREE), free_claimed["nivel"]);
    EXPECT_EQ(toast(), before) << "a claimed coin reward does nothing";
    EXPECT_FLOAT_EQ(cell(PassCatalog::FREE, free_claimed)->modulate().a, 0.55f);
    ASSERT_FALSE(free_ready.is_null());
    EXPECT_EQ(cell(PassCatalog::FREE, free_ready)->find_child("Tag")->find_child("Text") != nullptr, true);
    panel->_on_cell(std::string(PassCatalog::FREE), free_ready["nivel"]);
    // Only the start of the claim is checked. busy is set by the press itself, before a frame has
    // run or a reply has come.
    EXPECT_TRUE(passe->busy) << "a ready reward is claimed";
}

TEST_F(PassPanelTest, ItemTryOnCheersForOutfitsAndCelebrations) {
    feed(state(40, true, 0));
    int seen = 0;
    for (std::string_view track : PassCatalog::TRACKS) {
        for (const Json& r : PassCatalog::track(1, track)) {
            Json d = PassCatalog::describe(r);
            if (!d.contains("item")) continue;
            // Claimed items are tried on too; mark this one claimed so the press only tries it on.
            Json s = state(40, true, 40);
            // Fed again for each item, with levels up to 40 marked as claimed, so that the press
            // cannot start a claim.
            feed(s);
            int before = cheers;
            panel->_on_cell(std::string(track), d["nivel"]);
            std::string key = d["campo"];
            // Outfits and celebrations cheer when tried on, other items do not. before is read
            // anew for each item, so a cheer from the second press below would not be counted
            // here.
            EXPECT_EQ(cheers - before, key == "outfit" || key == "celebration" ? 1 : 0) << d.dump();
            panel->_on_cell(std::string(track), d["nivel"]);
            ++seen;
            // Stops after the seventh item, which bounds the number of full redraws.
            if (seen > 6) return;
        }
    }
}

TEST_F(PassPanelTest, PremiumBoxTextsAndPress) {
    Json s = state(5);
    // 400 coins against a price of 1000 leave 600 missing, the number in the toast. The press then
    // opens no confirmation window.
    s["moedas"] = 400;
    feed(s);
    std::string premium_text = text("Premium");
    // rfind from position 0 tests the beginning of the text. The rest is left open because it
    // depends on the catalog.
    EXPECT_EQ(premium_text.rfind("Passe Premium: um prêmio por nível, mais moedas do que custa e ", 0), 0u);
    EXPECT_EQ(text("BuyPremium"), "Liberar · 1.000");
    panel->_on_premium();
    EXPECT_EQ(toast(), "Faltam 600 moedas para o Passe Premium.");
    EXPECT_DOUBLE_EQ(panel->confirm_left(), 0.0);

    s["moedas"] = 1500;
    feed(s);
    panel->_on_premium();
    EXPECT_EQ(text("BuyPremium"), "Confirmar?");
    // Longer than the confirmation window, so the button falls back to its price. Further down,
    // the second press comes after 1.0 s, still inside the window, and buys.
    seconds(3.2);
    EXPECT_EQ(text("BuyPremium"), "Liberar · 1.000") << "the window ran out";
    panel->_on_premium();
    seconds(1.0);
    panel->_on_premium();
    EXPECT_TRUE(panel->waiting_premium());
    EXPECT_TRUE(passe->busy);
    // The answer: premium on.
    passe->busy = false;
    Json on = state(5, true);
    on["moedas"] = 500;
    int before = cheers;
    feed(on);
    EXPECT_EQ(toast(), "Passe Premium liberado! Pegue os prêmios que você já alcançou.");
    EXPECT_EQ(cheers, before + 1);
    EXPECT_EQ(text("BuyPremium"), "Ativo");
    EXPECT_TRUE(dynamic_cast<engine::Button*>(panel->control("BuyPremium"))->disabled());
    EXPECT_EQ(text("Premium"),
              "Passe Premium ativo: todos os prêmios da fileira de baixo são seus ao subir de nível.");
}

TEST_F(PassPanelTest, ClaimToasts) {
    feed(state(10));
    Json item = Catalog::all_items().front();
    Json given_item = item;
    // A claimed item carries its id under item, as the pass rewards do, so the catalog record is
    // given that key.
    given_item["item"] = item["id"];
    // A single item is named, put on the preview and followed by the coins that came with it.
    panel->_on_claimed(Json::array({given_item, Json{{"moedas", 1500}}}));
    EXPECT_EQ(toast(), item["nome"].get<std::string>() + " é seu!  +1.500 moedas");
    EXPECT_EQ(panel->trying(), item["id"]);
    EXPECT_EQ(tries.back()[item["campo"].get<std::string>()], item["valor"]);
    int tried = int(tries.size());
    // Three entries count as three items, even though they are the same one. With several items
    // the toast gives the number and nothing is tried on.
    panel->_on_claimed(Json::array({given_item, given_item, given_item}));
    EXPECT_EQ(toast(), "3 itens novos no vestiário!");
    EXPECT_EQ(int(tries.size()), tried) << "the preview keeps its look";
    // The coins are added up, 50 + 25 = 75. An entry with ja_tinha counts as coins and not as a
    // new item.
    panel->_on_claimed(Json::array({Json{{"moedas", 50}}, Json{{"moedas", 25}, {"ja_tinha", "outfit:robo"}}}));
    EXPECT_EQ(toast(), "+75 moedas");
    // One cheer for each of the three calls, however many rewards a call brings.
    EXPECT_EQ(cheers, 3);
}

TEST_F(PassPanelTest, MissionsTabsAndTimers) {
    feed(state(3));
    EXPECT_NE(panel->control("Mission_jogar"), nullptr);
    EXPECT_NE(panel->control("Mission_vencer"), nullptr);
    EXPECT_EQ(text("Ends"), "· termina em 1d 1h");
    // Fed as 3725 seconds, which is 1 h 2 min 5 s; from one hour up the seconds are dropped.
    EXPECT_EQ(text("MissionTimer"), "Novas em 1h 02min");
    auto* done_reward = dynamic_cast<engine::Label*>(panel->control("Mission_vencer")->find_child("Reward"));
    EXPECT_EQ(done_reward->text(), "FEITA");
    auto* open_reward = dynamic_cast<engine::Label*>(panel->control("Mission_jogar")->find_child("Reward"));
    EXPECT_EQ(open_reward->text(), "+100 XP");
    EXPECT_EQ(dynamic_cast<engine::Label*>(panel->control("Mission_jogar")->find_child("Count"))->text(), "1/3");
    panel->_choose_tab(true);
    // A frame passes before the lookup, and by then the daily rows are gone from the page.
    frames(1);
    EXPECT_EQ(panel->control("Mission_jogar"), nullptr);
    EXPECT_NE(panel->control("Mission_pontos"), nullptr);
    EXPECT_EQ(text("MissionTimer"), "Novas em 2min 05s");
    // Times already behind the clock give a waiting text instead of a negative countdown.
    Json past = state(3);
    past["fim"] = now() - 5;
    past["semanais_em"] = now() - 5;
    feed(past);
    EXPECT_EQ(text("Ends"), "· acabando...");
    EXPECT_EQ(text("MissionTimer"), "Novas chegando...");
    EXPECT_TRUE(panel->weekly()) << "the tab stays";
}

TEST_F(PassPanelTest, TimersFreezeWhileHidden) {
    feed(state(3));
    panel->_show_toast("Oi", PassPanel::GREEN);
    Json s = state(4);
    s["moedas"] = 5000;
    feed(s);
    panel->_on_premium();
    panel->hide();
    // Long enough to run out the confirmation window, had it kept counting. No frame ran between
    // the toast and hide, so its time has to be exactly the full TOAST_TIME.
    seconds(5.0);
    EXPECT_GT(panel->confirm_left(), 2.9);
    EXPECT_DOUBLE_EQ(panel->toast_left(), PassPanel::TOAST_TIME);
    panel->show();
    // Coming back to the page drops a pending confirmation, so a press made before leaving cannot
    // turn the next one into a purchase.
    panel->focus();
    EXPECT_DOUBLE_EQ(panel->confirm_left(), 0.0) << "showing the page closes the window";
}

TEST_F(PassPanelTest, StripScrollsTheLevelToThirtyPercent) {
    // A fixed size gives the strip a width to scroll within; the assertion below needs it to be
    // above zero.
    panel->set_size(glm::vec2(1000.0f, 700.0f));
    feed(state(20));
    frames(1);
    // The scroll target depends on where the columns lie, and that is known only after a layout.
    // The frames after it give the panel time to scroll.
    layout();
    frames(3);
    layout();
    auto* strip = dynamic_cast<engine::ScrollContainer*>(panel->control("Strip"));
    auto* column = panel->control("Level_20");
    ASSERT_GT(strip->size().x, 0.0f);
    // Puts the column's left edge 30 % into the strip, kept between 0 and the furthest scroll. For
    // a strip 1000 wide and a column at 1900 that is 1900 - 300 = 1600.
    float want = std::max(0.0f, column->position().x - 0.3f * strip->size().x);
    want = std::min(want, strip->max_scroll().x);
    EXPECT_NEAR(strip->scroll_horizontal(), want, 1.0f);
    EXPECT_GT(strip->scroll_horizontal(), 0.0f);
    EXPECT_EQ(panel->scrolled_to(), 20);
}

TEST_F(PassPanelTest, HostileRecordsDrawABoundedPage) {
    // Replaces field after field with a wrong type or an extreme number. The page has to keep its
    // usual size and readable texts whatever the record holds.
    Json s = state(3);
    // Taken at its word this would mean a billion columns; the page keeps to PassCatalog::LEVELS.
    s["niveis"] = 1e9;
    s["nivel"] = -7;
    // Together with the level of -7 and the zero below, this reads as 0 / 1 XP para o nível 1:
    // text counts as 0, the level is raised to 0 and the level's XP to at least 1.
    s["xp"] = "muito";
    s["xp_nivel"] = 0;
    // Far beyond what a 64-bit integer holds. The button shows it limited to 1.000.000.000.
    s["preco_premium"] = 1e300;
    s["trilhas"] = Json{{"gratis", Json::array({7, "x", Json{{"nivel", 1e12}, {"moedas", -5}},
                                                 Json{{"nivel", 2}, {"moedas", 1e30}}})},
                        {"premium", "nada"}};
    // A goal of 0 is raised to 1 and progress of -3 to 0, hence 0/1 below.
    s["diarias"] = Json::array({Json{{"id", "x"}, {"meta", 0}, {"prog", -3}, {"texto", 5}}, 9});
    feed(s);
    EXPECT_EQ(panel->column_count(), int(PassCatalog::LEVELS));
    EXPECT_NE(panel->control("Mission_x"), nullptr);
    EXPECT_EQ(dynamic_cast<engine::Label*>(panel->control("Mission_x")->find_child("Count"))->text(), "0/1");
    EXPECT_EQ(text("Xp"), "0 / 1 XP para o nível 1");
    EXPECT_EQ(text("BuyPremium"), "Liberar · 1.000.000.000");
}

TEST_F(PassPanelTest, RealCountdownsNearTodaysClock) {
    Json s = state(3);
    // The account reply carries the server's clock, and countdowns are measured against it. The
    // end lies 2 * 86400 + 7200 seconds later, so the text is 2d 2h whatever the date on the test
    // machine.
    s["agora"] = int64_t(1750000000);
    s["fim"] = int64_t(1750000000) + 2 * 86400 + 7200;
    feed(s);
    // The skew moves the server's time onto the local clock.
    EXPECT_EQ(text("Ends"), "· termina em 2d 2h");
}

TEST_F(PassPanelTest, DurationTable) {
    struct Case {
        int64_t s;
        const char* text;
    };
    // Shows the two largest units and pads the second one except for hours. Exactly 86400 already
    // counts as a day, 3725 gives 1h 02min, and a negative time is treated as zero.
    for (const Case& c : {Case{90061, "1d 1h"}, Case{86400, "1d 0h"}, Case{3725, "1h 02min"}, Case{125, "2min 05s"},
                          Case{0, "0min 00s"}, Case{-9, "0min 00s"}})
        EXPECT_EQ(PassPanel::_duration(c.s), c.text) << c.s;
}

}  // namespace
}  // namespace tarku::testing
