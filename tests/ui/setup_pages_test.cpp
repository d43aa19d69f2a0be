// The pages that lead from the menu into a match: the match against the CPU
// (its rows, the arena rule, what the next menu reads back, what a start
// hands on), the public room list fed by real status ports, joining by
// address, hosting, the password page, and the demo rally behind the lobby.
#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/rpc_host.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/hbox_container.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/style_box_flat.hpp"
#include "src/game/king/king_config.hpp"
#include "src/game/king/king_mode.hpp"
#include "src/net/room_browser.hpp"
#include "src/net/status_responder.hpp"
#include "src/ui/lobby.hpp"
#include "src/ui/main_menu.hpp"
#include "src/ui/menu_background.hpp"
#include "src/ui/menu_connecting_page.hpp"
#include "src/ui/menu_cpu_page.hpp"
#include "src/ui/menu_custom_page.hpp"
#include "src/ui/menu_online_page.hpp"
#include "src/ui/menu_password_page.hpp"
#include "src/ui/ui_theme.hpp"
#include "tests/net/session_fixture.hpp"
#include "tests/ui/menu_test_support.hpp"

namespace tarku {
namespace {

using Json = nlohmann::ordered_json;

// Counts Button children alone, so a label or spacer in the row doesn't shift the index. Past the
// last button it gives null, which pressed_option uses as its loop end.
engine::Button* option(engine::Control* row, int index) {
    int i = 0;
    for (const auto& child : row->children())
        if (auto* button = dynamic_cast<engine::Button*>(child.get())) {
            if (i == index) return button;
            ++i;
        }
    return nullptr;
}

// The pressed option of a segmented row (-1 when none), checked against its style.
int pressed_option(engine::Control* row) {
    // Stays -1 when no option is pressed. With two pressed the test fails but the scan goes on,
    // and the later index is returned.
    int found = -1;
    for (int i = 0; engine::Button* b = option(row, i); ++i) {
        // The look must follow the state: a pressed option wears "Button", an unpressed one
        // "GhostButton". Since this runs on each button of the row, tests that ask for the pressed
        // index also check the whole row's styling.
        EXPECT_EQ(b->theme_type_variation(), b->is_pressed() ? "Button" : "GhostButton") << b->text();
        if (b->is_pressed()) {
            EXPECT_EQ(found, -1) << "two options pressed";
            found = i;
        }
    }
    return found;
}

// Presses the button directly, with no mouse position, so it needs neither a layout nor the page
// on screen. The ASSERT leaves this helper alone: on a missing index the calling test reports a
// failure and carries on.
void pick(engine::Control* row, int index) {
    engine::Button* b = option(row, index);
    ASSERT_NE(b, nullptr);
    b->press();
}

// Fixture for tests that need a whole menu in the scene tree. `menu` is null until open_menu()
// runs, and cpu(), online() and custom() read through it, so each test opens the menu before using
// them.
class SetupPagesTest : public test::MenuScreenTest {
protected:
    void SetUp() override {
        MenuScreenTest::SetUp();
        // Keeps the public host on loopback. It is set before a test opens a menu, so the pages
        // are built with it already in place.
        Net::set_vps_host("127.0.0.1");
    }

    // Puts a fresh MainMenu on screen and renews `menu`. The fields are set while the test still
    // owns the screen, since ownership then moves to the tree. Calling it again replaces the
    // screen, so page pointers taken from the earlier menu must not be kept.
    MainMenu* open_menu() {
        auto screen = std::make_unique<MainMenu>();
        // A fixed seed gives the same background on each run, and the update address stays on
        // loopback so that opening the menu asks no outside server.
        screen->background_seed = 5;
        screen->update_url = "http://127.0.0.1:1/latest.json";
        screen->updater_supported = false;
        tree->change_scene(std::move(screen));
        // The change of scene is given a frame of zero length to take effect, and only then is the
        // current scene read back. The second frame below runs the new menu for a normal step.
        frame(0.0);
        menu = dynamic_cast<MainMenu*>(tree->current_scene());
        EXPECT_NE(menu, nullptr);
        frame();
        return menu;
    }
    MenuCpuPage* cpu() const { return menu->cpu_page(); }
    // Pages are looked up by name and cast, so a missing page or one of another type gives null.
    MenuOnlinePage* online() const { return dynamic_cast<MenuOnlinePage*>(menu->page("online")); }
    MenuCustomPage* custom() const { return dynamic_cast<MenuCustomPage*>(menu->page("custom")); }

    // Not owned: the tree holds the screen, and this pointer is good only until the next change of
    // scene.
    MainMenu* menu = nullptr;
};

// --- the match against the CPU ------------------------------------------------------------

TEST_F(SetupPagesTest, FirstStartShowsTheDefaultMatch) {
    open_menu();
    menu->show_page("cpu");
    // The option index is compared with the mode constant itself, so the buttons of this row must
    // stay in the order of the Net::MODE_ values.
    EXPECT_EQ(pressed_option(cpu()->mode_row()), Net::MODE_NORMAL);
    EXPECT_EQ(option(cpu()->mode_row(), 1)->text(), "Confusão");
    // Reads the text of whichever option is pressed, which ties the test to the default that is
    // chosen and not to its place in the row.
    EXPECT_EQ(option(cpu()->size_row(), pressed_option(cpu()->size_row()))->text(), "2 x 2");
    EXPECT_EQ(option(cpu()->arena_row(), pressed_option(cpu()->arena_row()))->text(), "Praia");
    EXPECT_EQ(option(cpu()->length_row(), pressed_option(cpu()->length_row()))->text(), "Médio");
    EXPECT_EQ(cpu()->length_text()->text(), "Duração: melhor de 3 sets de 15 pontos (tie-break de 10)");
    EXPECT_EQ(option(cpu()->level_row(), pressed_option(cpu()->level_row()))->text(), "Médio");
    EXPECT_FALSE(cpu()->chaos_button()->visible());
    EXPECT_TRUE(cpu()->normal_rows()->visible());
    EXPECT_FALSE(cpu()->king_rows()->visible());
    // The default size, 2 x 2, is one the beach accepts, so its button has to start enabled.
    EXPECT_FALSE(option(cpu()->arena_row(), Court::BEACH)->disabled());
}

// The steps build on one another within a single menu, starting from the default 2 x 2 on the
// beach. Reordering them changes what they prove: the second, for instance, shows that shrinking
// the team frees the beach but doesn't return to it.
TEST_F(SetupPagesTest, TeamSizeDecidesWhetherTheBeachCanBePicked) {
    open_menu();
    struct Step {
        // An index into the size row, where the team size is the index plus 2: option 0 is 2 x 2
        // and option 4 is 6 x 6.
        int size_option;  // -1: pick the beach instead
        int arena;
        bool beach_enabled;
    };
    // The edge lies between 3 and 4 a side: options 0 and 1 leave the beach open, while options 2
    // and 4 close it and move the choice to the gym.
    const Step steps[] = {
        {2, Court::GYM, false},    // 4 x 4 while on the beach: back to the gym
        {1, Court::GYM, true},     // 3 x 3: the beach may be picked again, the gym stays
        {-1, Court::BEACH, true},  // the beach
        {4, Court::GYM, false},    // 6 x 6
        {0, Court::GYM, true},     // 2 x 2
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.size_option);
        if (s.size_option >= 0)
            pick(cpu()->size_row(), s.size_option);
        else
            pick(cpu()->arena_row(), Court::BEACH);
        // Both the page's value and the highlighted button are checked, because a forced move to
        // the gym has to change the two together.
        EXPECT_EQ(cpu()->arena(), s.arena);
        EXPECT_EQ(pressed_option(cpu()->arena_row()), s.arena);
        EXPECT_EQ(option(cpu()->arena_row(), Court::BEACH)->disabled(), !s.beach_enabled);
        EXPECT_FALSE(option(cpu()->arena_row(), Court::GYM)->disabled());
    }
    EXPECT_EQ(cpu()->team_size(), 2);
}

TEST_F(SetupPagesTest, GameModeChoosesTheRowsShown) {
    open_menu();
    struct ModeCase {
        int mode;
        bool normal_rows, king_rows, chaos_button;
    };
    // Normal comes last on purpose of the check: by then Chaos and King have each shown something
    // of their own, which Normal must hide again.
    const ModeCase cases[] = {
        {Net::MODE_CHAOS, true, false, true},
        {Net::MODE_KING, false, true, false},
        {Net::MODE_NORMAL, true, false, false},
    };
    menu->show_page("cpu");
    auto* card = dynamic_cast<engine::Control*>(menu->column()->find_child("Card", false));
    ASSERT_NE(card, nullptr);
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.mode);
        pick(cpu()->mode_row(), c.mode);
        // Every row fits the menu's column.
        ui->update_layout();
        // Measured once per mode, as each mode shows a different set of rows and may need a
        // different width.
        EXPECT_LE(card->get_minimum_size().x, MainMenu::MENU_WIDTH);
        EXPECT_EQ(cpu()->game_mode(), c.mode);
        EXPECT_EQ(cpu()->normal_rows()->visible(), c.normal_rows);
        EXPECT_EQ(cpu()->king_rows()->visible(), c.king_rows);
        EXPECT_EQ(cpu()->chaos_button()->visible(), c.chaos_button);
        // The level applies to all three modes, so its row stays while the others come and go.
        EXPECT_TRUE(cpu()->level_row()->visible());
    }
    // The loop ended in Normal, where the chaos button is hidden, so Chaos is picked again before
    // the button is pressed.
    pick(cpu()->mode_row(), Net::MODE_CHAOS);
    menu->show_page("cpu");
    cpu()->chaos_button()->press();
    EXPECT_EQ(menu->current_page(), "chaos");
}

TEST_F(SetupPagesTest, LengthTextFollowsThePickedLength) {
    open_menu();
    // Length 1 is the default and is therefore tried last: starting with 0, then 2, then 1, each
    // pick really changes the text.
    const std::pair<int, const char*> cases[] = {
        {0, "Duração: melhor de 3 sets de 12 pontos (tie-break de 8)"},
        {2, "Duração: melhor de 3 sets de 25 pontos (tie-break de 15)"},
        {1, "Duração: melhor de 3 sets de 15 pontos (tie-break de 10)"},
    };
    for (const auto& [length, text] : cases) {
        pick(cpu()->length_row(), length);
        EXPECT_EQ(cpu()->match_length(), length);
        EXPECT_EQ(cpu()->length_text()->text(), text);
    }
}

// The next menu is built from what `net` remembers of the last offline match. `net` lives on while
// the menus are replaced, so each case writes all six values and then opens a new menu to read
// them back.
TEST_F(SetupPagesTest, TheNextMenuShowsTheLastMatchStarted) {
    // Supplies the expected half length when the last match wasn't King: with 0 remembered minutes
    // the page falls back to the loaded record.
    const KingConfig record = KingConfig::load();
    struct Remembered {
        const char* what;
        // What `net` holds before the menu opens. The fields after these are what the page should
        // then show, which may differ: a beach that is too small for the team appears as the gym.
        int team_size, difficulty, arena, length, mode, king_minutes;
        // Shown:
        int mode_option, arena_option, king_option, king_minutes_held;
    };
    // In the first case 8 minutes is the third King choice, hence option 2. In the last, 5 a side
    // can't play on arena 1, so option 0 is shown. A king_option of -1 means the highlight isn't
    // checked.
    const Remembered cases[] = {
        {"King with 8-minute halves", 2, 0, 1, 0, Net::MODE_KING, 8, Net::MODE_KING, 1, 2, 8},
        {"Normal after King", 3, 2, 1, 2, Net::MODE_NORMAL, 0, Net::MODE_NORMAL, 1, -1, record.half_minutes},
        {"Chaos, 5 a side on the beach", 5, 1, 1, 1, Net::MODE_CHAOS, 0, Net::MODE_CHAOS, 0, -1,
         record.half_minutes},
    };
    for (const Remembered& c : cases) {
        SCOPED_TRACE(c.what);
        net->offline_team_size = c.team_size;
        net->offline_difficulty = c.difficulty;
        net->offline_arena = c.arena;
        net->offline_match_length = c.length;
        net->offline_game_mode = c.mode;
        net->offline_king_minutes = c.king_minutes;
        // Must come after the assignments above, since the menu's page takes them over when it
        // opens.
        open_menu();
        EXPECT_EQ(pressed_option(cpu()->mode_row()), c.mode_option);
        // Team sizes start at 2 while options start at 0, so a remembered 5 a side is option 3.
        EXPECT_EQ(pressed_option(cpu()->size_row()), c.team_size - 2);
        EXPECT_EQ(pressed_option(cpu()->arena_row()), c.arena_option);
        EXPECT_EQ(cpu()->arena(), c.arena_option);
        EXPECT_EQ(pressed_option(cpu()->length_row()), c.length);
        EXPECT_EQ(pressed_option(cpu()->level_row()), c.difficulty);
        // Compares with the page's own text builder; the literal wording is pinned down in
        // LengthTextFollowsThePickedLength.
        EXPECT_EQ(cpu()->length_text()->text(), MenuCpuPage::length_line(c.length));
        EXPECT_EQ(cpu()->king_minutes(), c.king_minutes_held);
        if (c.king_option >= 0) {
            EXPECT_EQ(pressed_option(cpu()->king_row()), c.king_option);
        }
        EXPECT_EQ(cpu()->king_rows()->visible(), c.mode == Net::MODE_KING);
        EXPECT_EQ(cpu()->chaos_button()->visible(), c.mode == Net::MODE_CHAOS);
    }
}

// Builds the page alone, without menu or tree, so that a record of the test's making can be passed
// in. It separates three things: the highlighted choice, the minutes held, and the minutes a start
// would hand on.
TEST(CpuPageKing, RecordMinutesOutsideTheChoicesHighlightTheFirstAndStayUntilPicked) {
    KingConfig record = KingConfig::load();
    // Four minutes isn't one of the choices. The highlight has to fall somewhere, so it goes to
    // the first, 3 min, while the held value stays 4.
    record.half_minutes = 4;
    record.team_size = 5;
    MenuCpuPage page(KingMode(record, 0));
    EXPECT_EQ(pressed_option(page.king_row()), 0);
    EXPECT_EQ(option(page.king_row(), 0)->text(), "3 min");
    EXPECT_EQ(option(page.king_row(), 2)->text(), "8 min");
    // The record's team size of 5 reaches the player through this note as "5 x 5".
    EXPECT_EQ(page.king_note()->text(),
              "Partida por tempo, 5 x 5 no ginásio. Placar corrido e, se empatar, ponto de ouro.");
    pick(page.mode_row(), Net::MODE_KING);
    // Choosing the King mode is not a choice of minutes, so the record's 4 is handed on although
    // "3 min" is highlighted. Picking option 2 then replaces it with 8.
    EXPECT_EQ(page.king_minutes_to_start(), 4);
    pick(page.king_row(), 2);
    EXPECT_EQ(page.king_minutes_to_start(), 8);
    // Another mode never hands King minutes on.
    pick(page.mode_row(), Net::MODE_CHAOS);
    // The page reports 0 to start while still holding 8, so going back to King would not lose the
    // pick.
    EXPECT_EQ(page.king_minutes_to_start(), 0);
    EXPECT_EQ(page.king_minutes(), 8);
}

// Follows the choices from the page's buttons into `net`, where the match reads them. Both cases
// press King option 2, yet only the King case may hand on 8 minutes; Chaos must leave 0.
TEST_F(SetupPagesTest, StartHandsTheParametersOnAndCleansTheName) {
    struct StartCase {
        int mode, size_option, arena, length, level, king_option;
        int expected_king_minutes;
    };
    const StartCase cases[] = {
        {Net::MODE_CHAOS, 1, Court::BEACH, 2, 0, 2, 0},
        {Net::MODE_KING, 3, Court::GYM, 0, 2, 2, 8},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.mode);
        open_menu();
        // Blanks at both ends and a line break in the middle: the ends are trimmed and the break
        // becomes a single space, giving "Zé da Praia".
        menu->name_field()->set_text("  Zé\nda Praia  ");
        // The size, arena and length rows are shown in Normal, so they are set there first. The
        // mode under test is picked afterwards, which also shows that a change of mode keeps those
        // values.
        pick(cpu()->mode_row(), Net::MODE_NORMAL);
        pick(cpu()->size_row(), c.size_option);
        pick(cpu()->arena_row(), c.arena);
        pick(cpu()->length_row(), c.length);
        pick(cpu()->king_row(), c.king_option);
        pick(cpu()->mode_row(), c.mode);
        pick(cpu()->level_row(), c.level);
        cpu()->start_button()->press();
        EXPECT_EQ(net->offline_game_mode, c.mode);
        // Option 1 must arrive as 3 a side and option 3 as 5 a side; the page converts the index
        // before handing it on.
        EXPECT_EQ(net->offline_team_size, c.size_option + 2);
        EXPECT_EQ(net->offline_arena, c.arena);
        EXPECT_EQ(net->offline_match_length, c.length);
        EXPECT_EQ(net->offline_difficulty, c.level);
        EXPECT_EQ(net->offline_king_minutes, c.expected_king_minutes);
        EXPECT_EQ(net->player_name, "Zé da Praia");
        // The cleaned name goes back into the field too, so the player sees the name that is used.
        EXPECT_EQ(menu->name_field()->text(), "Zé da Praia");
        // Back to the menu for the next case without playing the match.
        tree->change_scene(std::make_unique<engine::Node>("Empty"));
        frame();
    }
}

// --- the public room list ----------------------------------------------------------------

TEST(RoomInfoLine, PartsOfAnAnsweredRoom) {
    struct InfoCase {
        Json reply;
        std::string line;
        bool busy;
    };
    // The parts come in a fixed order: a version that differs from ours, the state, the password
    // mark, then the names. A version without a version_name reads "build 3"; an equal or absent
    // one is left out. Busy depends on the names alone: a locked room without names is still
    // "vazia".
    const InfoCase cases[] = {
        {{{"version", Net::VERSION}, {"names", Json::array()}}, "vazia", false},
        {Json{{"in_match", false}}, "vazia", false},
        {{{"names", {"Ana", "Bia"}}, {"in_match", true}}, "em partida · Ana, Bia", true},
        {{{"names", {"Ana"}}, {"locked", true}}, "no lobby · com senha · Ana", true},
        {{{"version", Net::VERSION + 1}, {"version_name", "2.0.0"}, {"locked", true}},
         "versão 2.0.0 · vazia · com senha",
         false},
        {{{"version", 3}, {"names", {"Caio"}}}, "versão build 3 · no lobby · Caio", true},
        // What is not of its type counts as absent.
        {{{"version", "17"}, {"names", {1, "Duda", nullptr}}, {"locked", "sim"}, {"in_match", 1}},
         "no lobby · Duda",
         true},
        {{{"names", "Ana"}}, "vazia", false},
    };
    for (const InfoCase& c : cases) {
        // Starts as the opposite of the expected value, so a room_info that forgets to write it
        // fails in both directions.
        bool busy = !c.busy;
        EXPECT_EQ(MenuOnlinePage::room_info(c.reply, &busy), c.line) << c.reply.dump();
        EXPECT_EQ(busy, c.busy) << c.reply.dump();
    }
}

// Rooms whose status ports are real sockets on loopback: some answer with a
// reply of the test's choosing, the others stay silent.
class RoomList : public ::testing::Test {
protected:
    struct Room {
        StatusResponder responder;
        std::string reply;  // empty: silent
    };

    // The first rooms take the given replies in order and the last `silent` ones get none. Rows,
    // rooms and list entries share one index, so row(i) belongs to rooms[i] and list[i].
    void add_rooms(const std::vector<Json>& replies, int silent) {
        for (size_t i = 0; i < replies.size() + size_t(silent); ++i) {
            auto room = std::make_unique<Room>();
            // Port 0 lets the system choose a free port, and an empty string means the socket
            // opened.
            ASSERT_EQ(room->responder.open(0, "127.0.0.1"), "");
            if (i < replies.size()) room->reply = replies[i].dump();
            // The browser queries a fixed offset above the game port. As the status port is the
            // one the system chose, the address to list is worked out backwards from it.
            int game_port = room->responder.port() - Net::QUERY_OFFSET;
            ASSERT_GT(game_port, 0);
            list.push_back({"Sala " + std::to_string(i + 1), "127.0.0.1:" + std::to_string(game_port)});
            rooms.push_back(std::move(room));
        }
        browser = std::make_unique<RoomBrowser>(list);
        // Time for the browser is the test's `now`, which stands still until a test moves it.
        // Replies can thus go stale without a real wait.
        browser->clock_ms = [this] { return now; };
        page = std::make_unique<MenuOnlinePage>(list);
        // Each change in the browser redraws the rows. The lambda reads `page` when it is called,
        // so it finds the page created just above. The refresh below gives the rows their first
        // state, before a change has been announced.
        browser->changed.connect([this] { page->refresh_rooms(*browser); });
        page->refresh_rooms(*browser);
    }

    // Steps the rooms and the browser until `done` holds; the datagrams
    // cross real sockets, so the bound is the generous socket wait.
    bool run_until(const std::function<bool()>& done) {
        if (done()) return true;
        return test_support::wait_until(done, [&] {
            // A silent room keeps its socket open but doesn't read from it: the query isn't
            // refused, it just goes unanswered. The rooms reply before the browser steps, so an
            // answer may be picked up in the same round.
            for (auto& r : rooms)
                if (!r->reply.empty()) r->responder.answer([&] { return r->reply; });
            browser->process(1.0 / 60.0);
        });
    }
    // The browser keeps an entry per address, and an empty status stands for no current reply. The
    // count therefore falls again when replies go stale.
    int answered() const {
        int n = 0;
        for (const auto& [address, status] : browser->status()) n += status.empty() ? 0 : 1;
        return n;
    }
    const MenuOnlinePage::RoomRow& row(size_t i) const { return page->rows().at(i); }

    int64_t now = 50000;
    std::vector<std::unique_ptr<Room>> rooms;
    std::vector<Net::Room> list;
    std::unique_ptr<RoomBrowser> browser;
    std::unique_ptr<MenuOnlinePage> page;
};

// Takes four rows through their life: before the search, searching, answered, and gone silent. The
// fourth room never replies, so it shows what the others would look like without an answer.
TEST_F(RoomList, RowsShowWhatEachRoomAnswers) {
    // Players stays 0 in the replies derived from this one, even where names are added. The rows
    // and the summary still call those rooms busy, so it is the names that count.
    const Json base{
        {"version", Net::VERSION}, {"version_name", Net::VERSION_NAME}, {"players", 0}, {"max", 16}};
    Json empty = base, locked = base, other = base;
    empty["names"] = Json::array();
    locked["names"] = {"Ana", "Bia"};
    locked["in_match"] = true;
    locked["locked"] = true;
    other["version"] = Net::VERSION - 1;
    other["version_name"] = "1.9.0";
    other["names"] = {"Caio"};
    add_rooms({empty, locked, other}, 1);

    ASSERT_EQ(page->rows().size(), 4u);
    EXPECT_EQ(page->summary()->text(), "nenhuma sala respondeu");  // the browser has not been activated
    for (const auto& r : page->rows()) {
        EXPECT_EQ(r.info->text(), "fora do ar") << r.name;  // not searching before the page is shown
        EXPECT_TRUE(r.enter->disabled());
        EXPECT_EQ(r.enter->text(), "Entrar");
    }
    browser->set_active(true);
    // Refreshed by hand so that the searching state can be seen before the browser is stepped and
    // a reply arrives.
    page->refresh_rooms(*browser);
    EXPECT_EQ(row(0).info->text(), "procurando...");
    ASSERT_TRUE(run_until([&] { return answered() == 3; }));

    struct Shown {
        const char* info;
        const char* button;
        bool disabled;
        float alpha;
    };
    // A different version is named in the row but doesn't disable the button. The room that hasn't
    // answered keeps its button disabled while the search is on.
    const Shown shown[] = {
        {"vazia", "Entrar", false, MenuOnlinePage::ROOM_IDLE_ALPHA},
        {"em partida · com senha · Ana, Bia", "Senha...", false, MenuOnlinePage::ROOM_BUSY_ALPHA},
        {"versão 1.9.0 · no lobby · Caio", "Entrar", false, MenuOnlinePage::ROOM_BUSY_ALPHA},
        {"procurando...", "Entrar", true, MenuOnlinePage::ROOM_IDLE_ALPHA},
    };
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(row(i).name);
        EXPECT_EQ(row(i).info->text(), shown[i].info);
        EXPECT_EQ(row(i).enter->text(), shown[i].button);
        EXPECT_EQ(row(i).enter->disabled(), shown[i].disabled);
        EXPECT_FLOAT_EQ(row(i).style->bg_color.a, shown[i].alpha);
        // Only the alpha tells busy from idle, so the colour is compared with its alpha set back
        // to 1.
        EXPECT_EQ(row(i).style->bg_color.with_alpha(1.0f), UiTheme::BLUE);
    }
    // The silent room counts among the 4; the 2 are the rooms that sent names.
    EXPECT_EQ(page->summary()->text(), "4 salas · 2 salas com gente");

    std::vector<std::string> joined, asked;
    page->join.connect([&](const std::string& a) { joined.push_back(a); });
    page->ask_password.connect([&](const std::string& a) { asked.push_back(a); });
    // The locked room must ask for the password and the open one join at once. The lists are
    // compared whole, so an extra signal from either row fails as well.
    row(1).enter->press();
    row(0).enter->press();
    row(3).enter->press();  // disabled: nothing
    EXPECT_EQ(asked, std::vector<std::string>{list[1].address});
    EXPECT_EQ(joined, std::vector<std::string>{list[0].address});

    // Every room falls silent: 5 s on, the replies go stale and the search is over.
    for (auto& r : rooms) r->reply.clear();
    // One millisecond past the limit. The clock alone changes no row; the steps inside run_until
    // make the browser notice and announce it.
    now += 5001;
    ASSERT_TRUE(run_until([&] { return answered() == 0; }));
    for (const auto& r : page->rows()) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.info->text(), "fora do ar");
        EXPECT_TRUE(r.enter->disabled());
        EXPECT_FLOAT_EQ(r.style->bg_color.a, MenuOnlinePage::ROOM_IDLE_ALPHA);
    }
    EXPECT_EQ(row(1).enter->text(), "Senha...");  // the last button text stays
    EXPECT_EQ(page->summary()->text(), "nenhuma sala respondeu");
}

TEST_F(RoomList, SummaryCountsEveryListedRoomAndTheBusyOnes) {
    const Json idle{{"names", Json::array()}};
    const Json busy{{"names", {"Ana"}}};
    struct SummaryCase {
        std::vector<Json> replies;
        int silent;
        std::string summary;
    };
    // Each case is a fresh list; the first is the one of the public list.
    const SummaryCase cases[] = {
        {{busy, busy, busy, idle}, 16, "20 salas · 3 salas com gente"},
        {{busy, idle}, 1, "3 salas · 1 sala com gente"},
        {{idle}, 2, "3 salas · ninguém jogando agora"},
    };
    for (const SummaryCase& c : cases) {
        SCOPED_TRACE(c.summary);
        // add_rooms appends, so both lists are emptied first; leftovers would raise the total and
        // break the pairing of rows with rooms.
        rooms.clear();
        list.clear();
        add_rooms(c.replies, c.silent);
        browser->set_active(true);
        // Waits just for the rooms that reply. The silent ones are in the total from the start, so
        // the summary is complete without them.
        ASSERT_TRUE(run_until([&] { return answered() == int(c.replies.size()); }));
        EXPECT_EQ(page->summary()->text(), c.summary);
    }
}

TEST_F(SetupPagesTest, OnlinePageListsThePublicRoomsAndLockedOnesAskForThePassword) {
    open_menu();
    ASSERT_NE(online(), nullptr);
    ASSERT_EQ(online()->rows().size(), size_t(Net::ROOM_COUNT));
    EXPECT_EQ(online()->rows().front().name, "Sala 1");
    EXPECT_EQ(online()->rows().back().name, "Sala 20");
    EXPECT_EQ(online()->rows()[2].address, Net::rooms()[2].address);
    // The signal is raised directly, as no room is answering here and a locked row can't come
    // about by itself. Index 2 is "Sala 3", a name the password page finds from the address alone.
    online()->ask_password.emit(Net::rooms()[2].address);
    EXPECT_EQ(menu->current_page(), "password");
    EXPECT_EQ(menu->password_page()->title()->text(), "Senha da Sala 3");
    EXPECT_EQ(menu->password_page()->address(), Net::rooms()[2].address);
}

// --- joining by address, hosting, the password page ----------------------------------------

TEST_F(SetupPagesTest, EnterInTheAddressFieldJoinsLikeTheButton) {
    // Set before the menu opens, because the field is filled from it when the page is built.
    net->last_address = "10.0.0.7:7777";
    open_menu();
    EXPECT_EQ(MenuCustomPage::placeholder(), "ex.: 192.168.0.10:7777");
    EXPECT_EQ(custom()->address_field()->text(), "10.0.0.7:7777");
    const std::string invalid = "Endereço inválido. Use algo como 192.168.0.10:7777";
    for (bool by_key : {true, false}) {
        SCOPED_TRACE(by_key);
        menu->show_page("custom");
        frame();  // the field takes the focus
        // The key press goes to whoever has the focus, so without this the Return case would test
        // some other control.
        ASSERT_EQ(ui->focus_owner(), custom()->address_field());
        // Well formed except for the port, which is above the highest possible 65535. It has to be
        // turned down before a client is started.
        custom()->address_field()->set_text("127.0.0.1:70000");
        if (by_key)
            press_key(SDL_SCANCODE_RETURN);
        else
            click(custom()->join_button());
        EXPECT_EQ(menu->current_page(), "custom");
        EXPECT_TRUE(menu->error_box()->visible());
        EXPECT_EQ(menu->error_label()->text(), invalid);
        EXPECT_FALSE(net->is_client());
    }
}

TEST_F(SetupPagesTest, JoiningAnAddressOpensTheConnectingPage) {
    // A free port with nothing listening: the attempt can start but nobody accepts it, so the
    // connecting page stays up for the checks.
    int port = testing::free_room_port();
    ASSERT_GT(port, 0);
    open_menu();
    menu->show_page("custom");
    // A name of blanks is empty once trimmed, and the default "Jogador" takes its place.
    menu->name_field()->set_text("   ");
    custom()->address_field()->set_text("127.0.0.1:" + std::to_string(port));
    custom()->join_button()->press();
    EXPECT_TRUE(net->is_client());
    EXPECT_EQ(menu->current_page(), "connecting");
    EXPECT_EQ(net->player_name, "Jogador");
    // Leaving by choice goes to the room list without an error, unlike a failed join.
    net->leave();
    EXPECT_EQ(menu->current_page(), "online");
    EXPECT_FALSE(menu->error_box()->visible());
}

// A room's name is looked up with the connecting page shown and the menu
// alive: a name that does not resolve brings the custom page back with the
// reason, and after a cancel the late answer has nothing left to do.
TEST_F(SetupPagesTest, JoiningByNameShowsTheConnectingPageWhileTheNameIsLookedUp) {
    open_menu();
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "no such name");
        // The test plays the name server: the lookup blocks on this promise until the test decides
        // to answer, so the order of cancel and answer is fixed and not left to timing.
        std::promise<std::string> answer;
        // Shared with the resolver, which may outlast this turn of the loop, and atomic because
        // the lookup runs while the menu's frames go on.
        auto asked = std::make_shared<std::atomic<bool>>(false);
        // A shared_future can be copied and read from a const lambda, which a plain future can't,
        // so the resolver can be stored as a copyable callable.
        net->resolve_host = [future = answer.get_future().share(), asked](std::string_view) {
            std::string ip = future.get();
            *asked = true;
            return ip;
        };
        menu->show_page("custom");
        custom()->address_field()->set_text("abc");
        click(custom()->join_button());
        for (int i = 0; i < 10; ++i) frame();  // the name server is silent, the menu goes on
        EXPECT_EQ(menu->current_page(), "connecting");
        EXPECT_TRUE(menu->connecting_page()->text()->text().starts_with("Conectando em abc"));
        EXPECT_FALSE(menu->error_box()->visible());
        if (cancel) {
            // The connecting page's focus target is the control that cancels.
            click(menu->focus_target("connecting"));
            EXPECT_EQ(menu->current_page(), "online");
            answer.set_value("127.0.0.1");
            // Makes sure the resolver has really received the late answer. The frames after it
            // then give the menu the chance to act on it, which it must not do.
            ASSERT_TRUE(test_support::wait_until([&] { return asked->load(); }));
            for (int i = 0; i < 10; ++i) frame();
            EXPECT_EQ(menu->current_page(), "online");
            EXPECT_FALSE(menu->error_box()->visible());
        } else {
            // An empty address is how the resolver says that the name doesn't exist.
            answer.set_value("");
            ASSERT_TRUE(test_support::wait_until([&] { return menu->current_page() != "connecting"; },
                                                 [&] { frame(); }));
            EXPECT_EQ(menu->current_page(), "custom");
            EXPECT_TRUE(menu->error_box()->visible());
            EXPECT_EQ(menu->error_label()->text(), "Não foi possível conectar em abc.");
        }
        EXPECT_FALSE(net->is_online());
    }
}

TEST_F(SetupPagesTest, HostingOnATakenPortShowsWhyAndStays) {
    // Holds the port until the test ends, so it must stay alive past the press of the host button.
    engine::RpcHost squatter;
    squatter.host(Net::DEFAULT_PORT);  // when someone else holds the port, hosting fails all the same
    open_menu();
    menu->show_page("custom");
    custom()->host_button()->press();
    EXPECT_EQ(menu->current_page(), "custom");
    EXPECT_TRUE(menu->error_box()->visible());
    EXPECT_EQ(menu->error_label()->text(), "Não foi possível abrir a porta 7777 (ela já está em uso?).");
    EXPECT_FALSE(net->is_online());
}

// A refused password leads back to this page, which must name the right room, start empty and send
// address and text together.
TEST_F(SetupPagesTest, PasswordPageNamesTheRoomAndJoinsWithTheText) {
    open_menu();
    MenuPasswordPage* page = menu->password_page();
    EXPECT_EQ(page->title()->text(), "Senha");
    std::vector<std::pair<std::string, std::string>> joins;
    // Listens beside the menu's own handler, so one press both records the join here and takes the
    // menu to the connecting page.
    page->join.connect([&](const std::string& a, const std::string& p) { joins.emplace_back(a, p); });
    struct AskCase {
        std::string address;
        std::string title;
        bool by_key;
    };
    // A public address is shown by its room name; another one is shown as it is.
    const AskCase cases[] = {
        {Net::rooms()[6].address, "Senha da Sala 7", true},
        {"127.0.0.2:7000", "Senha da 127.0.0.2:7000", false},  // no public room, nothing listening
    };
    for (const AskCase& c : cases) {
        SCOPED_TRACE(c.title);
        joins.clear();
        page->password_field()->set_text("left from before");
        // The page takes the room from last_address, so this has to be set before the signal that
        // opens it.
        net->last_address = c.address;
        net->left.emit(std::string(Net::MSG_WRONG_PASSWORD));
        EXPECT_EQ(menu->current_page(), "password");
        EXPECT_EQ(page->title()->text(), c.title);
        EXPECT_EQ(page->password_field()->text(), "");
        frame();  // the field takes the focus
        ASSERT_EQ(ui->focus_owner(), page->password_field());
        page->password_field()->set_text("segredo");
        if (c.by_key)
            press_key(SDL_SCANCODE_RETURN);
        else
            click(page->join_button());
        using Join = std::pair<std::string, std::string>;
        EXPECT_EQ(joins, std::vector<Join>{Join(c.address, "segredo")});
        EXPECT_EQ(menu->current_page(), "connecting");
        EXPECT_TRUE(net->is_client());
        // Ends the attempt so the next case starts offline.
        net->leave();
    }
    // At most 16 characters.
    page->password_field()->set_text(std::string(40, 'x'));
    EXPECT_EQ(page->password_field()->text().size(), Net::PASSWORD_MAX);
}

// --- the lobby's background ------------------------------------------------------------------

TEST_F(SetupPagesTest, LobbyShowsTheDemoRallyFromItsOwnAngle) {
    int port = testing::free_room_port();
    ASSERT_GT(port, 0);
    net->player_name = "Dona";
    // An empty string means the room opened. The lobby becomes the current scene in the frame
    // after it.
    ASSERT_EQ(net->host(port, false), "");
    frame();
    auto* lobby = dynamic_cast<Lobby*>(tree->current_scene());
    ASSERT_NE(lobby, nullptr);
    auto* background = dynamic_cast<MenuBackground*>(lobby->find_child("MenuBackground", false));
    ASSERT_NE(background, nullptr);
    EXPECT_FLOAT_EQ(background->start_angle, float(Lobby::DEMO_ORBIT_START));
    // The camera has already moved for a frame, so the angle is allowed to be slightly off its
    // start.
    EXPECT_NEAR(background->orbit_angle(), 2.4f, 0.01f);
    EXPECT_NE(background->ball(), nullptr);
    net->leave();
}

}  // namespace
}  // namespace tarku
