/*
 * Drives the locker page with clicks and direct calls, and checks what the player sees, what is
 * worn and what reaches the settings file. The base fixture supplies the tree, the settings and
 * the shop; each test then sets up an inventory or a shop list and acts on chips, swatches, the
 * number row or the buttons. The signals of the panel are recorded in the fixture, so a test can
 * tell a refused choice, which announces nothing, from an accepted one. Several tests depend on
 * the order of their steps, since choosing the value already worn is no change.
 */
#include "src/ui/locker_panel.hpp"

#include <set>

#include "engine/input/input.hpp"
#include "engine/io/config_file.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/scroll_container.hpp"
#include "engine/ui/ui_root.hpp"
#include "src/player/look.hpp"
#include "src/shop/pass_catalog.hpp"
#include "tests/support/sdl_events.hpp"
#include "tests/ui/page_fixture.hpp"

namespace tarku::testing {
namespace {

class LockerPanelTest : public PageFixture {
protected:
    void SetUp() override {
        // The base set-up and start() come first, because the panel is attached to the tree they
        // provide.
        PageFixture::SetUp();
        start();
        panel = tree->root()->make_child<LockerPanel>();
        panel->changed.connect([this](const Json& look) { looks.push_back(look); });
        panel->cheer.connect([this] { ++cheers; });
        panel->open_shop.connect([this] { ++shop_opens; });
        panel->open_pass.connect([this] { ++pass_opens; });
    }
    // Reads the look back from the file on disk, not from the settings object, so a match proves
    // that the change was written out.
    Json saved_look() const {
        engine::ConfigFile file;
        file.load(Settings::path());
        return file.get_value("player", "look");
    }
    // A premium option of `key` that is not pass-only.
    static std::string premium_of(std::string_view key) {
        for (const Look::Option& o : Look::options(key))
            if (o.flag == Look::Flag::PREMIUM) return std::string(o.id);
        return "";
    }

    LockerPanel* panel = nullptr;
    // One entry for each `changed` signal, so the size counts the announcements.
    std::vector<Json> looks;
    int cheers = 0;
    int shop_opens = 0;
    int pass_opens = 0;
};

TEST_F(LockerPanelTest, TagsFollowOwnershipPassAndThisWeeksShop) {
    // Both the shop list and the inventory are set after the panel exists, so the tags also have
    // to follow later changes.
    set_shop_list({Catalog::item("outfit:robo")});
    apply_account({{"inventario", Json::array({"outfit:pirata"})}});
    struct Case {
        const char* id;
        const char* tag;
        bool faded;
    };
    // One case for each outcome: owned, given by the pass only, in this week's list, premium but
    // not for sale now, and free. Only the options the player cannot wear are faded, so the free
    // one and the owned one keep full opacity.
    for (const Case& c : {Case{"pirata", "SEU", false}, Case{"campeao", "PASSE", true},
                          Case{"robo", "NA LOJA", true}, Case{"dino", "PREMIUM", true},
                          Case{"surfista", "", false}}) {
        engine::Button* chip = panel->chip("outfit", c.id);
        ASSERT_NE(chip, nullptr) << c.id;
        EXPECT_EQ(LockerPanel::tag_of(chip), c.tag) << c.id;
        EXPECT_FLOAT_EQ(chip->modulate().a, c.faded ? LockerPanel::UNOWNED_FADE : 1.0f) << c.id;
    }
}

TEST_F(LockerPanelTest, UnownedOptionOnSaleIsRefusedWithItsPriceAndShopButton) {
    Json item = Catalog::item("outfit:robo");
    item["preco"] = 1500;
    set_shop_list({item});
    panel->open_category(0);
    // A click on an option not owned opens the note and leaves the look alone: "nenhuma" stays
    // worn and highlighted.
    click(panel->chip("outfit", "robo"));
    EXPECT_EQ(panel->working_look()["outfit"], "nenhuma");
    EXPECT_EQ(panel->chip("outfit", "nenhuma")->theme_type_variation(), "Button");
    EXPECT_EQ(panel->chip("outfit", "robo")->theme_type_variation(), "GhostButton");
    EXPECT_TRUE(panel->lock_note()->visible());
    // The price 1500 is written with a dot between the thousands, as 1.500.
    EXPECT_EQ(panel->lock_text()->text(), "Robô está na Loja desta semana por 1.500 moedas!");
    EXPECT_TRUE(panel->lock_button()->visible());
    EXPECT_EQ(panel->lock_button()->text(), "Ver na Loja");
    click(panel->lock_button());
    EXPECT_EQ(shop_opens, 1);
    // Neither the refused click nor the trip to the shop may announce a look.
    EXPECT_TRUE(looks.empty());

    click(panel->chip("outfit", "dino"));
    EXPECT_EQ(panel->lock_text()->text(), "Dino é premium. Fica à venda na Loja em alguma semana.");
    // With nothing on sale there is no page to lead to, so the note shows without its button.
    EXPECT_FALSE(panel->lock_button()->visible());
}

TEST_F(LockerPanelTest, PassOnlyOptionNamesItsLevelOrEndsAtThePass) {
    // Season 1 gives the pass-only options; a season the catalogue does not know gives none.
    int64_t start = PassCatalog::season_start(1);
    bool found = false;
    for (const auto& [key, id] : {std::pair{"outfit", "campeao"}, std::pair{"headAcc", "louros"},
                                  std::pair{"celebration", "taca"}, std::pair{"neck", "toalha"}}) {
        // An hour into season 1, clear of the boundary between seasons.
        std::string text = LockerPanel::pass_level_text(key, id, start + 3600);
        std::string item = Catalog::id_of(key, Json(id));
        for (std::string_view track : PassCatalog::TRACKS) {
            for (const Json& r : PassCatalog::track(1, track)) {
                if (r.value("item", "") != item) continue;
                std::string word = track == PassCatalog::FREE ? "grátis" : "premium";
                EXPECT_EQ(text, " (nível " + std::to_string(r["nivel"].get<int>()) + " da trilha " + word + ")");
                found = found || track == PassCatalog::PREMIUM;
                // Leaves both loops at the first match. The check for an empty text below is
                // therefore reached only by an option that neither track gives.
                goto next;
            }
        }
        EXPECT_EQ(text, "") << id;
    next:;
    }
    EXPECT_TRUE(found) << "season 1 gives a pass-only option on its premium track";
    // Five past the number of known seasons, so no catalogue entry can match and the text must be
    // empty.
    int64_t unknown = PassCatalog::season_start(int64_t(PassCatalog::SEASONS.size()) + 5);
    EXPECT_EQ(LockerPanel::pass_level_text("outfit", "campeao", unknown + 60), "");

    // The note at today's season.
    std::string level = LockerPanel::pass_level_text("outfit", "campeao", Shop::now());
    click(panel->chip("outfit", "campeao"));
    EXPECT_EQ(panel->lock_text()->text(), "Campeão é exclusivo do Passe de Batalha" + level + ".");
    EXPECT_EQ(panel->lock_button()->visible(), !level.empty());
    // True even when the button is hidden, since the note speaks of the pass either way.
    EXPECT_TRUE(panel->note_leads_to_pass());
    if (!level.empty()) {
        EXPECT_EQ(panel->lock_button()->text(), "Ver no Passe");
        click(panel->lock_button());
        EXPECT_EQ(pass_opens, 1);
    }
}

TEST_F(LockerPanelTest, PhrasePatternWhitensAndLocksTheShirt) {
    // Starts without a shirt, so the change to "camiseta" below can only come from the phrase.
    click(panel->chip("top", "sem"));
    ASSERT_EQ(panel->working_look()["top"], "sem");
    EXPECT_FALSE(panel->phrase_note()->visible());
    click(panel->chip("pattern", "perdoe"));
    const Json& look = panel->working_look();
    EXPECT_EQ(look["pattern"], "perdoe");
    // The phrase overrides both shirt colours and the garment in the look itself, not just on the
    // screen.
    EXPECT_EQ(look["topColor"], Look::PHRASE_SHIRT);
    EXPECT_EQ(look["topColor2"], Look::PHRASE_SHIRT);
    EXPECT_EQ(look["top"], "camiseta");
    EXPECT_TRUE(panel->chip("top", "sem")->disabled());
    EXPECT_TRUE(panel->phrase_note()->visible());
    EXPECT_EQ(panel->phrase_note()->text(), "Com frase, a camisa é sempre branca e lisa.");
    EXPECT_TRUE(panel->swatch("topColor", 1)->disabled());
    EXPECT_FLOAT_EQ(panel->swatch("topColor", 1)->modulate().a, LockerPanel::DISABLED_FADE);
    // The forced colour keeps full opacity among the faded swatches, so the player still sees
    // which one is in use.
    EXPECT_FLOAT_EQ(panel->swatch("topColor", Look::PHRASE_SHIRT)->modulate().a, 1.0f);
    EXPECT_TRUE(panel->swatch("topColor2", 0)->disabled());
    click(panel->swatch("topColor", 1));  // disabled: nothing happens
    EXPECT_EQ(panel->working_look()["topColor"], Look::PHRASE_SHIRT);

    // A plain pattern gives the choices back: the chip and the swatch work again and the note goes
    // away.
    click(panel->chip("pattern", "liso"));
    EXPECT_FALSE(panel->chip("top", "sem")->disabled());
    EXPECT_FALSE(panel->swatch("topColor", 1)->disabled());
    EXPECT_FALSE(panel->phrase_note()->visible());
}

TEST_F(LockerPanelTest, NumberRowWrapsFiltersAndRestores) {
    panel->apply_change("number", Json(0));
    // Numbers run from 0 to 99 and wrap at both ends: 0 minus one gives 99, and 99 plus one gives
    // 0.
    click(panel->number_minus());
    EXPECT_EQ(panel->working_look()["number"], 99);
    click(panel->number_plus());
    EXPECT_EQ(panel->working_look()["number"], 0);

    engine::LineEdit* box = panel->number_box();
    box->grab_focus();
    box->set_text("");
    // Typed text is filtered as it goes in: the x is dropped and 4 is applied at once.
    box->insert_text_at_caret(U"4x");
    EXPECT_EQ(box->text(), "4");
    EXPECT_EQ(panel->working_look()["number"], 4);
    box->set_text("");
    // Emitted by hand, so the handler sees the empty text a player gets by deleting the digits.
    box->text_changed.emit("");
    EXPECT_EQ(panel->working_look()["number"], 4) << "an empty box changes nothing";
    // Leaving the box writes the number in use back into it, so it does not stay empty.
    box->release_focus();
    EXPECT_EQ(box->text(), "4");
}

TEST_F(LockerPanelTest, PillCountsPremiumValues) {
    EXPECT_EQ(panel->pill()->text(), "Tudo grátis");
    EXPECT_EQ(panel->pill_box()->get_theme_stylebox("panel")->bg_color, UiTheme::GHOST);
    // Both items are owned here, which shows that the pill counts premium values worn, not ones
    // still to be bought.
    apply_account({{"inventario", Json::array({"face:piscadinha", "glasses:coracao"})}});
    panel->apply_change("face", Json("piscadinha"));
    // One item takes the singular and two take the plural; the box leaves the plain colour for
    // yellow.
    EXPECT_EQ(panel->pill()->text(), "1 item premium");
    panel->apply_change("glasses", Json("coracao"));
    EXPECT_EQ(panel->pill()->text(), "2 itens premium");
    EXPECT_EQ(panel->pill_box()->get_theme_stylebox("panel")->bg_color, LockerPanel::PILL_YELLOW);
}

TEST_F(LockerPanelTest, RandomNeverGivesUnownedOptionsKeepsTheNumberAndCheers) {
    // A single owned premium hairstyle, so the draw has a premium value it may use while the
    // others stay out of reach.
    apply_account({{"inventario", Json::array({"hairStyle:afro"})}});
    panel->apply_change("number", Json(42));
    int cheers_before = cheers;
    std::set<std::string> hair_seen;
    // Sixty draws give a wrong pick many chances to show. The number must survive each of them.
    for (int i = 0; i < 60; ++i) {
        panel->randomize();
        const Json& look = panel->working_look();
        EXPECT_EQ(look["outfit"], "nenhuma");
        EXPECT_EQ(look["number"], 42);
        for (const auto& [key, value] : look.items())
            ASSERT_TRUE(shop->owns(key, value)) << key << "=" << value.dump();
        hair_seen.insert(look["hairStyle"].get<std::string>());
    }
    EXPECT_EQ(cheers, cheers_before + 60);
    // More than three hairstyles over the run, to prove that the draw really varies.
    EXPECT_GT(hair_seen.size(), 3u);
    EXPECT_EQ(saved_look(), panel->working_look());
}

TEST_F(LockerPanelTest, ResetGivesTheDefaultsWithoutCheer) {
    apply_account({{"inventario", Json::array({"face:piscadinha"})}});
    // A premium face is put on first, so that the reset has something to take off and the pill
    // something to lose.
    panel->apply_change("face", Json("piscadinha"));
    int before = cheers;
    click(panel->get_node_as<engine::Button>("Buttons/Reset"));
    EXPECT_EQ(panel->working_look(), Look::defaults());
    EXPECT_EQ(panel->pill()->text(), "Tudo grátis");
    EXPECT_EQ(cheers, before);
    EXPECT_EQ(saved_look(), Look::defaults());
}

TEST_F(LockerPanelTest, CheersForOutfitsAndCelebrationsOnly) {
    struct Case {
        const char* key;
        const char* id;
        int cheers;
    };
    // The order matters: "nenhuma" comes right after "surfista", so taking the outfit off is a
    // real change and its missing cheer is not just a click on the value already worn.
    for (const Case& c : {Case{"outfit", "surfista", 1}, Case{"outfit", "nenhuma", 0},
                          Case{"celebration", "aviao", 1}, Case{"hairStyle", "afro", 0},
                          Case{"glasses", "redondo", 0}}) {
        // With afro owned, its click is accepted, so the missing cheer comes from the category and
        // not from a refusal.
        apply_account({{"inventario", Json::array({"hairStyle:afro"})}});
        int before = cheers;
        click(panel->chip(c.key, c.id));
        EXPECT_EQ(cheers - before, c.cheers) << c.key << " " << c.id;
        EXPECT_EQ(panel->working_look()[c.key], c.id);
    }
}

TEST_F(LockerPanelTest, EachChangeIsSavedAndAnnouncedOnce) {
    click(panel->chip("glasses", "redondo"));
    ASSERT_EQ(looks.size(), 1u);
    EXPECT_EQ(looks[0]["glasses"], "redondo");
    EXPECT_EQ(settings->look["glasses"], "redondo");
    EXPECT_EQ(saved_look()["glasses"], "redondo");
    click(panel->chip("glasses", "redondo"));  // the same value: nothing
    EXPECT_EQ(looks.size(), 1u);
    // Picks a colour other than the one worn, because the same value would not be announced.
    int colour = panel->working_look()["topColor"] == 2 ? 3 : 2;
    click(panel->swatch("topColor", colour));
    EXPECT_EQ(looks.size(), 2u);
    EXPECT_EQ(saved_look()["topColor"], colour);
}

TEST_F(LockerPanelTest, ItemBoughtMeanwhileIsTaggedOwnedAfterFocus) {
    panel->focus();
    ASSERT_TRUE(settle());
    EXPECT_EQ(LockerPanel::tag_of(panel->chip("outfit", "ninja")), "PREMIUM");
    // The purchase arrives while the panel is hidden, as when the player is on another page.
    panel->hide();
    apply_account({{"inventario", Json::array({"outfit:ninja"})}});
    panel->show();
    panel->focus();
    // Looked up again after focus(), so the test does not rely on the chip from before still being
    // the same node.
    engine::Button* chip = panel->chip("outfit", "ninja");
    EXPECT_EQ(LockerPanel::tag_of(chip), "SEU");
    EXPECT_FLOAT_EQ(chip->modulate().a, 1.0f);
    click(chip);
    EXPECT_EQ(panel->working_look()["outfit"], "ninja");
    EXPECT_FALSE(panel->lock_note()->visible());
}

// A category taller than its scroll area scrolls by the wheel under the
// pointer, the turn coming as the system delivers it, without a position.
TEST_F(LockerPanelTest, TheWheelScrollsTheOpenCategory) {
    engine::UiRoot& ui = engine::UiRoot::of(*tree);
    engine::Input& input = engine::Input::get();
    // Connects the input events to the interface for this test, so the fed system events reach the
    // panel.
    input.event.connect(&ui, [&ui](const engine::InputEvent& e) { ui.input(e); });
    auto* scroll = dynamic_cast<engine::ScrollContainer*>(panel->find_child("Scroll", true));
    ASSERT_NE(scroll, nullptr);
    int tall = -1;
    for (int tab = 0; tab < int(Look::TABS.size()) && tall < 0; ++tab) {
        // A category has to be opened, run for a frame and laid out before its scroll range means
        // anything. The search stops at the first one that overflows.
        panel->open_category(tab);
        frames(1);
        layout();
        if (scroll->max_scroll().y > 0.0f) tall = tab;
    }
    ASSERT_GE(tall, 0) << "no category is taller than its area";
    const glm::vec2 over = scroll->global_rect().center();
    // The pointer is moved first, because the wheel turn has no position and goes to whatever lies
    // under the pointer.
    input.feed_sdl_event(test_support::sdl_motion(int(over.x), int(over.y)));
    input.feed_sdl_event(test_support::sdl_wheel(-1.0f));
    EXPECT_GT(scroll->scroll_vertical(), 0.0f);
}

TEST_F(LockerPanelTest, FocusClosesTheCategoryAndTheNote) {
    panel->open_category(3);
    EXPECT_EQ(panel->open_tab(), 3);
    EXPECT_FALSE(panel->get_node_as<engine::Control>("Tabs")->visible());
    click(panel->chip("outfit", "dino"));
    EXPECT_TRUE(panel->lock_note()->visible());
    // Back works in two steps: with a category open it closes that category and focuses its tab,
    // and only the next one emits `back`.
    panel->_on_back();
    EXPECT_EQ(panel->open_tab(), -1);
    EXPECT_TRUE(panel->tab_button(3)->has_focus());
    int backs = 0;
    panel->back.connect([&] { ++backs; });
    panel->_on_back();
    EXPECT_EQ(backs, 1);
    panel->open_category(2);
    // Focusing the page also resets it: the open category and the note are closed, and the tab
    // last open takes the focus.
    panel->focus();
    EXPECT_EQ(panel->open_tab(), -1);
    EXPECT_FALSE(panel->lock_note()->visible());
    EXPECT_TRUE(panel->tab_button(2)->has_focus());
}

TEST_F(LockerPanelTest, SwatchTooltipsNameTheColours) {
    EXPECT_EQ(panel->swatch("topColor", Look::TEAM_COLOR)->tooltip_text(), "Do time");
    EXPECT_EQ(panel->swatch("topColor", 0)->tooltip_text(), "Amarelo");
    // Skin colours have no names, so the tooltip counts from 1: index 2 reads "Cor 3".
    EXPECT_EQ(panel->swatch("skin", 2)->tooltip_text(), "Cor 3");
    // Skin has no team colour, so asking for that swatch gives null.
    EXPECT_EQ(panel->swatch("skin", Look::TEAM_COLOR), nullptr);
}

}  // namespace
}  // namespace tarku::testing
