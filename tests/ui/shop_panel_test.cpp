/*
 * Drives the shop panel and the earn page inside it, from loading the list to buying, trying on,
 * the daily bonus, videos and invites. The tests open the panel, give it a list and then an
 * account, and read the labels, buttons and signals that result. Shop state is written straight
 * into the fixture's shop, and its signals make the panel redraw, so state has to be set before
 * the signal is raised. Countdowns and fades advance by frames of fixed length, not by waiting.
 */
#include "src/ui/shop_panel.hpp"

#include "engine/ui/clipboard.hpp"
#include "engine/ui/grid_container.hpp"
#include "engine/ui/hbox_container.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/panel_container.hpp"
#include "src/player/look.hpp"
#include "src/shop/client/ads.hpp"
#include "src/shop/client/scripted_ad_plugin.hpp"
#include "src/ui/earn_panel.hpp"
#include "tests/ui/page_fixture.hpp"

namespace tarku::testing {
namespace {

constexpr double DT = 1.0 / 60.0;

// Adds the panel and a record of its outgoing signals to the page fixture. `panel` is null until
// open() is called, and the tree's root owns it.
class ShopPanelTest : public PageFixture {
protected:
    void SetUp() override { PageFixture::SetUp(); }
    // The plugin and arguments go to start() first, so the shop exists before the panel is made.
    // The signals are connected at once, so `tries` and `cheers` miss nothing the tests trigger.
    void open(std::unique_ptr<AdPlugin> plugin = nullptr, std::vector<std::string> args = {}) {
        start(std::move(plugin), std::move(args));
        panel = tree->root()->make_child<ShopPanel>();
        panel->try_on.connect([this](const Json& look) { tries.push_back(look); });
        panel->cheer.connect([this] { ++cheers; });
    }
    // Three items: an outfit, a celebration and glasses, each at its given price.
    void stock(int64_t outfit_price = 1000) {
        // Works on a copy of the catalogue item, so the new price reaches just the list handed to
        // the shop.
        Json outfit = Catalog::item("outfit:robo");
        outfit["preco"] = outfit_price;
        set_shop_list({outfit, Catalog::item("celebration:mortal"), Catalog::item("glasses:coracao")});
    }
    // Gives null for an id without a card, so a test can assert on it before use.
    engine::Button* buy_button(const std::string& id) const {
        auto it = panel->cards().find(id);
        return it == panel->cards().end() ? nullptr : it->second.button;
    }
    // Rounds to whole frames: 2.5 s is 150 frames and 0.7 s is 42.
    void seconds(double s) { frames(int(std::lround(s / DT))); }
    std::string toast() const { return panel->toast_label()->text(); }

    ShopPanel* panel = nullptr;
    std::vector<Json> tries;
    int cheers = 0;
};

TEST_F(ShopPanelTest, StatusFollowsTheListAndTheLoad) {
    open();
    EXPECT_EQ(panel->status_label()->text(), ShopPanel::NO_CONNECTION);
    EXPECT_TRUE(panel->retry_button()->visible());
    // Opening the panel alone loads nothing; it is the focus that starts the request and changes
    // the status.
    panel->focus();
    EXPECT_EQ(panel->status_label()->text(), ShopPanel::OPENING);
    EXPECT_FALSE(panel->retry_button()->visible());
    ASSERT_TRUE(settle());
    // The refused connection arrives as a failure with no list: its reason stays, with a retry.
    EXPECT_EQ(panel->status_label()->text(), Shop::MSG_NO_CONNECTION);
    EXPECT_TRUE(panel->retry_button()->visible());
    shop->shop_changed.emit();  // a rebuild with an empty list keeps a failure's reason
    EXPECT_EQ(panel->status_label()->text(), Shop::MSG_NO_CONNECTION);
    shop->failed.emit("Caiu a loja.");
    EXPECT_EQ(panel->status_label()->text(), "Caiu a loja.");
    click(panel->retry_button());
    EXPECT_EQ(panel->status_label()->text(), ShopPanel::OPENING);
    EXPECT_FALSE(panel->retry_button()->visible());
    ASSERT_TRUE(settle());

    // A list ends the failure: the text is cleared and the label takes no room above the cards.
    stock();
    EXPECT_EQ(panel->status_label()->text(), "");
    EXPECT_FALSE(panel->status_label()->is_visible_in_tree());
    EXPECT_TRUE(panel->featured_slot()->visible());
    EXPECT_EQ(panel->cards().size(), 3u);
    // With a list, a failure is a toast.
    shop->failed.emit("Não deu para comprar.");
    EXPECT_EQ(toast(), "Não deu para comprar.");
    EXPECT_EQ(panel->toast_label()->get_theme_color("font_color"), UiTheme::ERROR.darkened(0.15f));
}

TEST_F(ShopPanelTest, ButtonShowsPriceConfirmEquipOrEquipped) {
    open();
    stock();
    apply_account({{"moedas", 5000}, {"inventario", Json::array({"glasses:coracao", "celebration:mortal"})}});
    settings->look = Look::with(settings->look, "glasses", "coracao");
    // Changing the saved look raises no signal here, so the panel is told by hand to redraw its
    // buttons.
    shop->account_changed.emit();
    struct Case {
        const char* id;
        const char* text;
        const char* style;
        bool enabled;
        bool owned_tag;
    };
    // Wearing an item outranks owning it: both owned items carry the tag, but the equipped one has
    // nothing left to press. The third isn't owned and shows its price with a thousands dot.
    for (const Case& c : {Case{"glasses:coracao", "Equipado", "GhostButton", false, true},
                          Case{"celebration:mortal", "Equipar", "BlueButton", true, true},
                          Case{"outfit:robo", "1.000", "Button", true, false}}) {
        engine::Button* b = buy_button(c.id);
        ASSERT_NE(b, nullptr) << c.id;
        EXPECT_EQ(b->text(), c.text) << c.id;
        EXPECT_EQ(b->theme_type_variation(), c.style) << c.id;
        EXPECT_EQ(!b->disabled(), c.enabled) << c.id;
        EXPECT_EQ(panel->cards().at(c.id).owned_tag->visible(), c.owned_tag) << c.id;
    }
    EXPECT_NE(buy_button("outfit:robo")->icon(), nullptr);
    // With 5000 coins the price of 1000 is covered, so the first press asks for confirmation
    // instead of reporting a shortage.
    click(buy_button("outfit:robo"));
    EXPECT_EQ(buy_button("outfit:robo")->text(), "Confirmar?");
    EXPECT_EQ(buy_button("outfit:robo")->theme_type_variation(), "RedButton");
}

// Buying takes two presses. The first arms the button and tries the outfit on, the second sends
// the request, and the purchase counts as done only when the account reply comes with the shop no
// longer busy.
TEST_F(ShopPanelTest, SecondPressWithinTheWindowBuys) {
    open();
    stock(1000);
    apply_account({{"moedas", 1200}});
    click(buy_button("outfit:robo"));
    EXPECT_EQ(panel->confirm_id(), "outfit:robo");
    EXPECT_EQ(panel->trying(), "outfit:robo");
    ASSERT_EQ(tries.size(), 1u);
    EXPECT_EQ(tries[0]["outfit"], "robo");
    // Still inside the window, which has run out by 3.1 s in the next test.
    seconds(2.5);
    click(buy_button("outfit:robo"));
    EXPECT_EQ(panel->confirm_id(), "");
    EXPECT_TRUE(shop->busy || shop->requests_in_flight() > 0) << "the buy went out";

    // A change that is not the buy's reply (the shop still busy) brings no toast.
    apply_account({{"moedas", 1200}});
    EXPECT_EQ(toast(), "");
    // The buy's own reply.
    shop->busy = false;
    int cheers_before = cheers;
    // The reply carries what the server would say: 1200 less 1000 leaves 200, and the outfit is
    // now owned. The panel then equips it without another press.
    apply_account({{"moedas", 200}, {"inventario", Json::array({"outfit:robo"})}});
    EXPECT_EQ(toast(), "Robô é seu! Equipado no vestiário.");
    EXPECT_EQ(panel->toast_label()->get_theme_color("font_color"), ShopPanel::GREEN.darkened(0.15f));
    EXPECT_EQ(settings->look["outfit"], "robo");
    EXPECT_EQ(buy_button("outfit:robo")->text(), "Equipado");
    EXPECT_EQ(cheers, cheers_before + 1);
    EXPECT_EQ(tries.back()["outfit"], "robo");
    EXPECT_EQ(panel->shown_coins(), 200);
    // The new amount is held at once; the label is read after a short while, when it has arrived
    // at the same number.
    seconds(0.7);
    EXPECT_EQ(panel->coins_label()->text(), "200");
}

TEST_F(ShopPanelTest, ConfirmationLapsesOnlyWhileVisibleAndMovesBetweenItems) {
    open();
    stock(1000);
    apply_account({{"moedas", 5000}});
    click(buy_button("outfit:robo"));
    panel->hide();
    // Longer than the whole window, so a countdown that ran while hidden would have cleared the
    // confirmation.
    seconds(4.0);
    EXPECT_EQ(panel->confirm_id(), "outfit:robo") << "no countdown while hidden";
    panel->show();
    seconds(2.0);
    EXPECT_EQ(panel->confirm_id(), "outfit:robo");
    // Arming a second item disarms the first, so one item at a time can be bought by a second
    // press.
    click(buy_button("glasses:coracao"));
    EXPECT_EQ(panel->confirm_id(), "glasses:coracao");
    EXPECT_EQ(buy_button("outfit:robo")->text(), "1.000");
    EXPECT_EQ(buy_button("glasses:coracao")->text(), "Confirmar?");
    // The window starts afresh with the second item's press; the 2 s spent on the first don't
    // count against it.
    seconds(3.1);
    EXPECT_EQ(panel->confirm_id(), "");
    EXPECT_NE(buy_button("glasses:coracao")->text(), "Confirmar?");
    // Three single presses on two items never made a confirmed pair, so nothing was sent.
    EXPECT_EQ(shop->requests_in_flight(), 0);
    click(buy_button("glasses:coracao"));
    EXPECT_EQ(panel->confirm_id(), "glasses:coracao") << "after the lapse a press asks again";
}

TEST_F(ShopPanelTest, TooFewCoinsToastsAndShakesWithoutARequest) {
    open();
    stock(1000);
    apply_account({{"moedas", 250}});
    // Lets the cards come to rest before the position is noted, otherwise the later difference
    // might come from the layout and not from the shake.
    frames(30);
    layout();
    engine::Control* card = panel->cards().at("outfit:robo").card;
    float home = card->position().x;
    click(buy_button("outfit:robo"));
    // 1000 less 250 is 750. The shortage is found on the first press, so no confirmation is armed
    // and no request leaves.
    EXPECT_EQ(toast(), "Faltam 750 moedas para o Robô.");
    EXPECT_EQ(panel->toast_label()->get_theme_color("font_color"), UiTheme::ERROR.darkened(0.15f));
    EXPECT_EQ(panel->confirm_id(), "");
    EXPECT_EQ(shop->requests_in_flight(), 0);
    EXPECT_FALSE(shop->busy);
    frames(3);
    EXPECT_NE(card->position().x, home) << "the card shakes";
}

TEST_F(ShopPanelTest, TryOnTogglesAndCheersForOutfitsAndCelebrations) {
    open();
    stock();
    struct Case {
        const char* id;
        int cheers;
    };
    for (const Case& c : {Case{"outfit:robo", 1}, Case{"celebration:mortal", 1}, Case{"glasses:coracao", 0}}) {
        int before = cheers;
        // Pressing the card, not its button, tries the item on without starting a purchase.
        panel->press_card(c.id);
        EXPECT_EQ(panel->trying(), c.id);
        EXPECT_EQ(cheers - before, c.cheers) << c.id;
        EXPECT_EQ(panel->cards().at(c.id).style->border_color, UiTheme::INK);
    }
    Json own = settings->look;
    // The glasses are still being tried on from the last case, so this second press takes them off
    // and sends the saved look back.
    panel->press_card("glasses:coracao");
    EXPECT_EQ(panel->trying(), "");
    EXPECT_EQ(tries.back(), own);
    EXPECT_EQ(settings->look, own) << "trying on never changes the saved look";
}

TEST_F(ShopPanelTest, DurationsOfBothPages) {
    struct Case {
        int64_t seconds;
        const char* shop;
        const char* earn;
    };
    // 90061 s is one day, one hour and 61 s. The shop shows days and hours, while the earn page
    // has no days and counts 25 hours. 3725 s drops its last 5 s, and a negative time counts as
    // zero.
    for (const Case& c : {Case{86400 + 3600 + 61, "1d 1h", "25h 01min"}, Case{3725, "1h 02min", "1h 02min"},
                          Case{59, "0min 59s", "0min 59s"}, Case{-5, "0min 00s", "0min 00s"}}) {
        EXPECT_EQ(ShopPanel::duration(c.seconds), c.shop) << c.seconds;
        EXPECT_EQ(EarnPanel::duration(c.seconds), c.earn) << c.seconds;
    }
}

TEST_F(ShopPanelTest, RotationLineAndBonusButton) {
    open();
    stock();
    // rfind from position 0 tests for a prefix. The rest of the text counts down with real time
    // and can't be compared exactly.
    EXPECT_EQ(panel->rotation_label()->text().rfind("Nova loja em ", 0), 0u);
    EXPECT_FALSE(panel->bonus_button()->visible()) << "hidden until the first account reply";
    apply_account({{"bonus_disponivel", true}});
    EXPECT_TRUE(panel->bonus_button()->visible());
    EXPECT_EQ(panel->bonus_button()->text(), "Pegar bônus diário: +100");
    EXPECT_FALSE(panel->bonus_button()->disabled());
    // A running request blocks the button even though the bonus is available.
    shop->busy = true;
    shop->account_changed.emit();
    EXPECT_TRUE(panel->bonus_button()->disabled());
    shop->busy = false;
    apply_account({{"bonus_disponivel", false}, {"bonus_em", now() + 3725}});
    EXPECT_TRUE(panel->bonus_button()->disabled());
    // 3725 s is 1h 02min, but the clock may tick before the text is made, so the comparison stops
    // ahead of the last digit.
    EXPECT_EQ(panel->bonus_button()->text().rfind("Próximo bônus em 1h 0", 0), 0u);
    apply_account({{"bonus_disponivel", false}, {"bonus_em", now() - 10}});
    EXPECT_EQ(panel->bonus_button()->text(), "Bônus diário pego");
    // A rotation time already past gives a waiting text, not a negative countdown. The line is
    // read after a little over a second of frames, so it has been rewritten.
    shop->rotates_at = now() - 1;
    seconds(1.1);
    EXPECT_EQ(panel->rotation_label()->text(), "Loja nova chegando...");
}

TEST_F(ShopPanelTest, HostileListEntriesFallBackToTheCatalogue) {
    Json bad = Catalog::item("outfit:robo");
    bad["raridade"] = 99;
    bad["preco"] = "muito";
    bad["nome"] = 7;
    Json clean = ShopPanel::clean_item(bad);
    // Three fields of the wrong type or range are replaced by the catalogue's values, so the
    // result equals the plain item.
    EXPECT_EQ(clean, Catalog::item("outfit:robo"));
    Json fraction = Catalog::item("glasses:coracao");
    fraction["raridade"] = 1.5;
    // Being a number isn't enough: a fractional rarity and a price this large are turned down too.
    fraction["preco"] = 2e18;
    EXPECT_EQ(ShopPanel::clean_item(fraction), Catalog::item("glasses:coracao"));
    EXPECT_TRUE(ShopPanel::clean_item(Json{{"id", "outfit:nao_existe"}}).empty());
    open();
    // Of four entries, the bare number and the one whose id isn't text are dropped. The damaged
    // outfit is repaired and kept, which leaves two cards.
    set_shop_list({bad, Json(7), Json{{"id", 3}}, Catalog::item("glasses:coracao")});
    EXPECT_EQ(panel->cards().size(), 2u);
}

TEST_F(ShopPanelTest, EarnToggleSwapsTheCardsForTheEarnPage) {
    open();
    stock();
    click(panel->earn_button());
    EXPECT_TRUE(panel->earn_panel()->visible());
    EXPECT_FALSE(panel->featured_slot()->visible());
    EXPECT_EQ(panel->earn_button()->text(), "Ver a loja");
    // Focusing the panel again returns it to the cards, whichever page was left open.
    panel->focus();
    EXPECT_FALSE(panel->earn_panel()->visible());
    EXPECT_EQ(panel->earn_button()->text(), "Ganhar moedas");
}

TEST_F(ShopPanelTest, ToastFadesOverItsLastSecondsOnlyWhileVisible) {
    open();
    // The list must be there first: without one the failure would go to the status line and no
    // toast would appear.
    stock();
    shop->failed.emit("Erro");
    panel->hide();
    seconds(5.0);
    EXPECT_DOUBLE_EQ(panel->toast_left(), ShopPanel::TOAST_TIME);
    panel->show();
    // With the hidden 5 s not counted, the toast is opaque at 2.7 s, partly faded at 3.0 s and
    // gone at 3.3 s.
    seconds(2.7);
    EXPECT_FLOAT_EQ(panel->toast_label()->modulate().a, 1.0f);
    seconds(0.3);
    EXPECT_GT(panel->toast_label()->modulate().a, 0.0f);
    EXPECT_LT(panel->toast_label()->modulate().a, 1.0f);
    seconds(0.3);
    EXPECT_FLOAT_EQ(panel->toast_label()->modulate().a, 0.0f);
}

// --- the earn page -----------------------------------------------------------------

TEST_F(ShopPanelTest, VideoPanelWithoutAds) {
    open();
    EarnPanel* earn = panel->earn_panel();
    EXPECT_EQ(earn->video_title()->text(), "Assista um vídeo: +5 moedas");
    EXPECT_EQ(earn->video_info()->text(), "Os vídeos com moedas são no app do celular.");
    EXPECT_FALSE(earn->video_button()->visible());
}

TEST_F(ShopPanelTest, VideoPanelThroughTheScriptedPlugin) {
    auto plugin = std::make_unique<ScriptedAdPlugin>();
    // Kept before the plugin is moved away, so the test can still finish the load by hand.
    ScriptedAdPlugin* ad = plugin.get();
    open(std::move(plugin));
    EarnPanel* earn = panel->earn_panel();
    ASSERT_TRUE(shop->ads && shop->ads->available);
    apply_account({{"anuncios_restantes", 3}, {"anuncios_em", now() + 3725}});
    EXPECT_EQ(earn->video_button()->text(), "Carregando...");
    EXPECT_TRUE(earn->video_button()->disabled());
    EXPECT_EQ(earn->video_info()->text().rfind("3 de 5 vídeos disponíveis · renova em 1h 0", 0), 0u);
    // Gives the ad code frames to start its load before the test completes it; the signal after
    // that redraws the button.
    frames(2);
    ASSERT_TRUE(ad->finish_load());
    frames(2);
    shop->account_changed.emit();
    EXPECT_EQ(earn->video_button()->text(), "Assistir");
    EXPECT_FALSE(earn->video_button()->disabled());
    // The ad is loaded, but with no videos left the daily limit decides and the button stays
    // disabled.
    apply_account({{"anuncios_restantes", 0}, {"anuncios_em", now() + 60}});
    EXPECT_EQ(earn->video_button()->text(), "Volte depois");
    EXPECT_TRUE(earn->video_button()->disabled());
    EXPECT_EQ(earn->video_info()->text().rfind("0 de 5 vídeos disponíveis", 0), 0u);
}

TEST_F(ShopPanelTest, InviteLinesCopyAndRedeem) {
    open();
    EarnPanel* earn = panel->earn_panel();
    std::vector<std::string> notices;
    earn->notice.connect([&](const std::string& n) { notices.push_back(n); });
    EXPECT_EQ(earn->invite_info()->text(),
              "O amigo ganha +50 moedas ao entrar pelo seu link (ou com o seu código) e você ganha +50 quando "
              "ele terminar a 1ª partida.");
    EXPECT_EQ(earn->code_label()->text(), "Seu código: ...");
    EXPECT_EQ(earn->friends_label()->text(), "Amigos que já jogaram: 0");
    // A known text in the clipboard shows that pressing copy without a code leaves it alone.
    engine::Clipboard::set("antes");
    click(earn->copy_button());
    EXPECT_EQ(engine::Clipboard::get(), "antes") << "no code: nothing copied";
    EXPECT_TRUE(notices.empty());

    apply_account({{"codigo", "XYZ789"}, {"amigos", 4}, {"pode_usar_convite", true}});
    EXPECT_EQ(earn->code_label()->text(), "Seu código: XYZ789");
    EXPECT_EQ(earn->friends_label()->text(), "Amigos que já jogaram: 4");
    EXPECT_TRUE(earn->redeem_row()->visible());
    click(earn->copy_button());
    EXPECT_EQ(engine::Clipboard::get(),
              "Bora jogar Tarku comigo! Baixe por aqui e ganhe 50 moedas: " + shop->invite_link());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "Link copiado! Mande para os amigos.");
    // The panel passes the earn page's notice on as its own toast.
    EXPECT_EQ(toast(), "Link copiado! Mande para os amigos.");

    // Four characters are refused on the spot, so no request goes out.
    earn->redeem_field()->set_text("ab12");
    click(earn->redeem_button());
    EXPECT_EQ(notices.back(), "O código tem 6 letras e números.");
    EXPECT_EQ(shop->requests_in_flight(), 0);
    // The field holds six characters; a blank typed around a code takes a letter's place.
    earn->redeem_field()->set_text(" ab12cd");
    EXPECT_EQ(earn->redeem_field()->text(), " ab12c");
    click(earn->redeem_button());
    EXPECT_EQ(notices.back(), "O código tem 6 letras e números.");
    EXPECT_FALSE(shop->busy);
    earn->redeem_field()->set_text("ab12cd");
    // Raises what Enter in the field would, which must send the code just as the button does.
    earn->redeem_field()->text_submitted.emit("ab12cd");
    EXPECT_TRUE(shop->busy || shop->requests_in_flight() > 0) << "sent";
    EXPECT_EQ(earn->redeem_field()->text(), "ab12cd") << "the field keeps its text";
    apply_account({{"pode_usar_convite", false}});
    EXPECT_FALSE(earn->redeem_row()->visible());
}

TEST_F(ShopPanelTest, FriendsMinusOneShowsZero) {
    open();
    // Written directly and followed by a manual update, since no signal is raised. A count below
    // zero is shown as 0.
    shop->friends = -1;
    panel->earn_panel()->update_invite();
    EXPECT_EQ(panel->earn_panel()->friends_label()->text(), "Amigos que já jogaram: 0");
}

}  // namespace
}  // namespace tarku::testing
