/*
 * Drives Settings through a real settings.cfg in a temporary user data folder, checking loading,
 * saving, volume, key binds, key texts and how the file is shared with Net and Shop. The fixture
 * points XDG_DATA_HOME at a fresh folder before anything asks for the path, so a test plants
 * bytes, builds a Settings and then compares its fields, the file on disk and the engine state.
 * The audio server and the input map are process-wide, so what they hold comes from whichever
 * Settings last applied its values. A second, temporary Settings is often built just to prove that
 * a value reached the disk.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/audio/audio_server.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/input/input.hpp"
#include "engine/input/input_bind.hpp"
#include "engine/io/config_file.hpp"
#include "engine/io/user_data.hpp"
#include "src/game/input/input_setup.hpp"
#include "src/net/net.hpp"
#include "src/player/look.hpp"
#include "src/settings/fps_counter.hpp"
#include "src/settings/settings.hpp"
#include "src/settings/settings_file.hpp"
#include "src/shop/client/shop.hpp"

namespace fs = std::filesystem;
using tarku::InputSetup;
using tarku::Look;
using tarku::Settings;
using Json = nlohmann::ordered_json;
using Pair = std::array<int, 2>;

namespace {

// A bind is one int: a positive value is a keyboard scancode, a negative one a mouse button, and 0
// an empty slot.
constexpr int ML = InputSetup::MOUSE_LEFT_BIND;
constexpr int MR = InputSetup::MOUSE_RIGHT_BIND;

// Returns the raw bytes, with no newline translation, so that whole files can be compared. A file
// that cannot be opened gives an empty string, the same as an empty file.
std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
}

// Replaces the whole file. The stream is a temporary, so it is flushed and closed by the end of
// the statement and the next line can already read the bytes.
void write_bytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Looks in the process-wide input map, not in a particular Settings. An action the map does not
// know gives false, so an EXPECT_FALSE on this also passes for a misspelt action name.
bool map_has(std::string_view action, const engine::InputBind& bind) {
    const engine::InputMap::Action* a = engine::Input::get().input_map().action(action);
    return a && std::find(a->binds.begin(), a->binds.end(), bind) != a->binds.end();
}

// Every test gets its own user data folder; the real one is never touched.
class SettingsTest : public ::testing::Test {
protected:
    // The order matters: the variable has to be set before user_data_dir() and Settings::path()
    // are asked, or both would name the folder of whoever runs the tests. The process id and test
    // name keep parallel runs apart.
    void SetUp() override {
        const char* old = std::getenv("XDG_DATA_HOME");
        // Copied into a string because the pointer from getenv may stop being valid once setenv
        // changes the variable.
        if (old) _old_home = old;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        _home =
            fs::temp_directory_path() / ("tarku_settings_" + std::to_string(::getpid()) + "_" + info->name());
        // Clears what a crashed run with the same process id could have left, so each test starts
        // with no settings file.
        fs::remove_all(_home);
        fs::create_directories(_home);
        ::setenv("XDG_DATA_HOME", _home.c_str(), 1);
        folder = engine::user_data_dir();
        file = Settings::path();
        // Input outlives the individual tests, so a press left held by an earlier one would
        // otherwise leak into this one.
        engine::Input::get().release_all();
    }
    // Puts the variable back as it was. The optional tells a variable that was unset from one set
    // to an empty string.
    void TearDown() override {
        if (_old_home)
            ::setenv("XDG_DATA_HOME", _old_home->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        fs::remove_all(_home);
    }

    // Parses the file afresh from disk, independent of any Settings in memory. load() returns an
    // error text, empty on success; the check is an EXPECT because gtest's ASSERT macros cannot be
    // used in a function that returns a value.
    engine::ConfigFile stored() const {
        engine::ConfigFile config;
        EXPECT_EQ(config.load(file), "");
        return config;
    }
    // Sorted because directory_iterator gives entries in no specified order.
    std::vector<std::string> folder_entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The user data directory and, below it, the full path of the settings file inside it. Both
    // are valid only after SetUp.
    fs::path folder;
    std::string file;

private:
    fs::path _home;
    std::optional<std::string> _old_home;
};

// --- loading -----------------------------------------------------------------------------

TEST_F(SettingsTest, NoFileGivesTheDefaultsAndTheFirstSaveCreatesIt) {
    Settings s;
    EXPECT_DOUBLE_EQ(s.volume, 0.8);
    EXPECT_DOUBLE_EQ(s.mouse_sensitivity, 1.0);
    EXPECT_TRUE(s.show_hints);
    EXPECT_TRUE(s.show_intro);
    EXPECT_FALSE(s.show_fps);
    EXPECT_FALSE(s.touch_controls);
    EXPECT_EQ(s.controls, InputSetup::default_binds());
    EXPECT_EQ(s.look, Look::defaults());
    EXPECT_EQ(s.fps_counter(), nullptr);  // no display in tests
    // The level is 40 * log10(volume), so the default 0.8 gives -3.876 dB.
    EXPECT_NEAR(engine::AudioServer::get().master_volume_db(), -3.876, 0.001);
    EXPECT_FALSE(engine::AudioServer::get().master_mute());
    // The input map is built from the binds, mouse included.
    EXPECT_TRUE(map_has("p1_jump", engine::InputBind::key(SDL_SCANCODE_SPACE)));
    EXPECT_TRUE(map_has("p1_action", engine::InputBind::mouse_button(engine::MOUSE_LEFT)));
    // Building a Settings only reads; the file appears with the first save, which also writes
    // values still at their defaults.
    EXPECT_FALSE(fs::exists(file));

    EXPECT_EQ(s.save(), "");
    engine::ConfigFile config = stored();
    EXPECT_EQ(config.get_value("gameplay", "touch_controls"), false);
    EXPECT_EQ(config.get_value("controls", "p1_action"), Json::array({ML, SDL_SCANCODE_F}));
    EXPECT_EQ(config.get_value("player", "look"), Look::defaults());
}

// The constructor argument says whether this is a mobile device. On desktop a stored true is
// ignored and the next save writes false over it; on mobile the stored value counts and a missing
// key means on.
TEST_F(SettingsTest, TouchControlsAreReadOnlyOnMobile) {
    write_bytes(file, "[gameplay]\ntouch_controls=true\n");
    Settings desktop(false);
    EXPECT_FALSE(desktop.touch_controls);
    EXPECT_EQ(desktop.save(), "");
    EXPECT_EQ(stored().get_value("gameplay", "touch_controls"), false);

    write_bytes(file, "[gameplay]\ntouch_controls=false\n");
    EXPECT_FALSE(Settings(true).touch_controls);
    write_bytes(file, "[audio]\nvolume=0.5\n");
    Settings phone(true);
    EXPECT_TRUE(phone.touch_controls);  // missing: on
    // Touch controls keep the mouse out of the input map.
    EXPECT_FALSE(map_has("p1_action", engine::InputBind::mouse_button(engine::MOUSE_LEFT)));
    EXPECT_TRUE(map_has("p1_action", engine::InputBind::key(SDL_SCANCODE_F)));
}

// A value of the wrong type leaves the default in place, while a number out of range is pulled to
// the nearest end: volume to 0..1, sensitivity to 0.1..2. So volume=7.5 reads as 1.0 but
// volume="alto" as 0.8, and show_hints=0 stays true because an integer is not taken as a boolean.
TEST_F(SettingsTest, ScalarKeysAreTypeCheckedAndClamped) {
    struct Case {
        std::string lines;
        double volume;
        double sensitivity;
        bool hints;
    };
    const std::vector<Case> cases = {
        {"[audio]\nvolume=1\n", 1.0, 1.0, true},  // an integer is a real
        {"[audio]\nvolume=0\n[gameplay]\nmouse_sensitivity=2\n", 0.0, 2.0, true},
        {"[audio]\nvolume=7.5\n[gameplay]\nmouse_sensitivity=0.0\n", 1.0, 0.1, true},
        {"[audio]\nvolume=-3\n[gameplay]\nmouse_sensitivity=99\n", 0.0, 2.0, true},
        {"[audio]\nvolume=\"alto\"\n[gameplay]\nmouse_sensitivity=[1]\nshow_hints=0\n", 0.8, 1.0, true},
        {"[audio]\nvolume=0.25\n[gameplay]\nmouse_sensitivity=1.5\nshow_hints=false\n", 0.25, 1.5, false},
    };
    for (const Case& c : cases) {
        write_bytes(file, c.lines);
        Settings s;
        EXPECT_DOUBLE_EQ(s.volume, c.volume) << c.lines;
        EXPECT_DOUBLE_EQ(s.mouse_sensitivity, c.sensitivity) << c.lines;
        EXPECT_EQ(s.show_hints, c.hints) << c.lines;
    }
}

// A pair is taken whole or not at all: one bad element, a wrong length or a real such as 7.0 keeps
// both default slots. 4294967296 is 2^32 and must be refused rather than wrapped round to 0, which
// would read as an empty slot.
TEST_F(SettingsTest, OnlyPairsOfTwo32BitIntegersReplaceTheDefaultBinds) {
    struct Case {
        std::string_view action;
        std::string_view stored;
        std::optional<Pair> taken;  // nothing: the default pair stays
    };
    const std::vector<Case> cases = {
        {"p1_up", "[26]", std::nullopt},
        {"p1_down", "[1,2,3]", std::nullopt},
        {"p1_left", "[\"a\",2]", std::nullopt},
        {"p1_right", "[7.0,2]", std::nullopt},
        {"p1_sprint", "[4294967296,0]", std::nullopt},
        {"p1_jump", "[-2147483649,0]", std::nullopt},
        {"p1_action", "[true,9]", std::nullopt},
        {"p1_dive", "{\"a\":1}", std::nullopt},
        {"p1_power", "[2147483647,-2147483647]", Pair{2147483647, -2147483647}},
        {"serve_type", "[20,-3]", Pair{20, -3}},
        // Duplicates and fixed keys are not looked for when reading.
        {"toggle_camera", "[26,30]", Pair{26, 30}},
        // Its negation, a mouse button, would not fit in an int.
        {"cycle_mode", "[5,-2147483648]", std::nullopt},
    };
    // All cases go into a single file, so this also shows that a refused pair does not disturb the
    // ones around it.
    std::string text = "[controls]\n";
    for (const Case& c : cases) text += std::string(c.action) + "=" + std::string(c.stored) + "\n";
    write_bytes(file, text);
    Settings s;
    const InputSetup::Binds defaults = InputSetup::default_binds();
    for (const Case& c : cases) {
        const Pair expected = c.taken ? *c.taken : defaults.at(std::string(c.action));
        EXPECT_EQ(s.controls.at(std::string(c.action)), expected) << c.action << "=" << c.stored;
    }
}

// A look that is not an object falls back to the defaults; an object goes through Look::sanitize.
TEST_F(SettingsTest, StoredLookIsSanitized) {
    write_bytes(file, "[player]\nlook=\"chapéu\"\n");
    EXPECT_EQ(Settings().look, Look::defaults());
    Json partial = Look::defaults();
    partial["number"] = 7;
    write_bytes(file, "[player]\nlook=" + partial.dump() + "\n");
    EXPECT_EQ(Settings().look, Look::sanitize(partial));
    // Checked against a literal too, since the comparison above would still hold if sanitize
    // dropped the number on both sides.
    EXPECT_EQ(Settings().look["number"], 7);
}

// The type in the file matters as much as the value. A volume read as the integer 1 is held as a
// double and written as 1.0, while scancodes have to stay integers, because a pair holding a real
// is refused on the next load.
TEST_F(SettingsTest, IntsStayIntsAndRealsStayRealsAcrossASave) {
    write_bytes(file, "[audio]\nvolume=1\n[gameplay]\nmouse_sensitivity=2\n");
    Settings s;
    ASSERT_EQ(s.save(), "");
    const std::string text = read_bytes(file);
    EXPECT_NE(text.find("volume=1.0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("mouse_sensitivity=2.0\n"), std::string::npos) << text;
    engine::ConfigFile config = stored();
    EXPECT_TRUE(config.get_value("audio", "volume").is_number_float());
    const Json jump = config.get_value("controls", "p1_jump");
    ASSERT_TRUE(jump.is_array());
    EXPECT_TRUE(jump[0].is_number_integer());
    EXPECT_TRUE(config.get_value("gameplay", "show_fps").is_boolean());
    // And what was written reads back as it was.
    Settings again;
    EXPECT_DOUBLE_EQ(again.volume, 1.0);
    EXPECT_DOUBLE_EQ(again.mouse_sensitivity, 2.0);
    EXPECT_EQ(again.controls, s.controls);
}

// --- volume ------------------------------------------------------------------------------

TEST_F(SettingsTest, VolumeSetsTheMasterBusInDecibelsWithAFloorAndMute) {
    // The curve is 40 * log10(volume): 0.5 gives -12.041 and 0.01 gives exactly -80. Below that
    // the floor holds, so 0.005, which would be about -92, stays at -80 without being muted. Mute
    // needs a volume of 0 after clamping, which is why -1.0 mutes as well.
    struct Case {
        double volume;
        float db;
        bool muted;
    };
    const std::vector<Case> cases = {
        {1.0, 0.0f, false},   {0.8, -3.876f, false}, {0.5, -12.041f, false},
        {0.1, -40.0f, false}, {0.01, -80.0f, false}, {0.005, -80.0f, false},
        {0.0, -80.0f, true},  {-1.0, -80.0f, true},  {3.0, 0.0f, false},
    };
    Settings s;
    engine::AudioServer& audio = engine::AudioServer::get();
    for (const Case& c : cases) {
        s.set_volume(c.volume);
        EXPECT_NEAR(audio.master_volume_db(), c.db, 0.001) << c.volume;
        EXPECT_EQ(audio.master_mute(), c.muted) << c.volume;
    }
    // The last case set 3.0, so this sees the clamped field and not just the level sent to the
    // bus.
    EXPECT_DOUBLE_EQ(s.volume, 1.0);  // clamped
    EXPECT_FALSE(fs::exists(file));   // the slider saves on release, not here
    s.set_mouse_sensitivity(0.01);
    EXPECT_DOUBLE_EQ(s.mouse_sensitivity, Settings::SENSITIVITY_MIN);
    EXPECT_FALSE(fs::exists(file));
}

// --- binds -------------------------------------------------------------------------------

TEST_F(SettingsTest, SetBindMovesSwapsAndPromotes) {
    // One call to set_bind: slot 0 is the primary bind, slot 1 the alternative, and a bind of 0
    // clears the slot.
    struct Change {
        std::string_view action;
        int slot;
        int bind;
    };
    // The expected list names just the actions worth checking by hand; the others must keep their
    // default pairs.
    struct Case {
        std::string_view what;
        Change change;
        std::vector<std::pair<std::string_view, Pair>> expected;
    };
    const int W = SDL_SCANCODE_W, E = SDL_SCANCODE_E, F = SDL_SCANCODE_F, R = SDL_SCANCODE_R,
              SPACE = SDL_SCANCODE_SPACE;
    // A key belongs to one slot at a time, so binding it takes it from its old place, which
    // receives the replaced bind. Putting F on p1_jump's primary sends SPACE to p1_action, giving
    // {F, 0} and {ML, SPACE}. If that leaves an empty primary beside a filled alternative, the
    // alternative moves up: taking E from p1_dive turns {E, MR} into {MR, 0}. Moving W into
    // p1_up's own empty slot therefore ends where it began, at {W, 0}.
    const std::vector<Case> cases = {
        {"another action's only bind, into an empty slot",
         {"p1_power", 1, W},
         {{"p1_up", {0, 0}}, {"p1_power", {R, W}}}},
        {"another action's primary, which has an alternative",
         {"p1_power", 1, E},
         {{"p1_dive", {MR, 0}}, {"p1_power", {R, E}}}},
        {"clearing a primary with an alternative", {"p1_action", 0, 0}, {{"p1_action", {F, 0}}}},
        {"an alternative as another primary takes the replaced bind",
         {"p1_jump", 0, F},
         {{"p1_jump", {F, 0}}, {"p1_action", {ML, SPACE}}}},
        {"the same action's other slot swaps", {"p1_dive", 0, MR}, {{"p1_dive", {MR, E}}}},
        {"the primary into its own empty alternative", {"p1_up", 1, W}, {{"p1_up", {W, 0}}}},
        {"a fresh key",
         {"cycle_mode", 1, SDL_SCANCODE_K},
         {{"cycle_mode", {SDL_SCANCODE_M, SDL_SCANCODE_K}}}},
    };
    for (const Case& c : cases) {
        // set_bind saves, so without this the next Settings would start from the previous case's
        // binds instead of the defaults.
        fs::remove(file);
        Settings s;
        int emitted = 0;
        s.controls_changed.connect([&] { ++emitted; });
        s.set_bind(c.change.action, c.change.slot, c.change.bind);
        // One signal per call, even when two actions change or when the pairs end up as they were.
        EXPECT_EQ(emitted, 1) << c.what;
        // Starts from the full default map and compares the full map, so a change to an unrelated
        // action fails the case.
        InputSetup::Binds expected = InputSetup::default_binds();
        for (const auto& [action, pair] : c.expected) expected[std::string(action)] = pair;
        EXPECT_EQ(s.controls, expected) << c.what;
        // Saved and in the input map by the time listeners hear of it.
        EXPECT_EQ(Settings().controls, expected) << c.what;
        for (const auto& [action, pair] : c.expected) {
            // Skips mouse binds, which are negative, and empty slots, as InputBind::key takes a
            // scancode.
            if (pair[0] > 0) {
                EXPECT_TRUE(map_has(action, engine::InputBind::key(pair[0]))) << c.what;
            }
        }
    }
}

// A refused call has no effect at all: no signal, no changed bind and no file. The slots that
// exist are 0 and 1.
TEST_F(SettingsTest, SetBindIgnoresUnknownActionsAndSlots) {
    Settings s;
    int emitted = 0;
    s.controls_changed.connect([&] { ++emitted; });
    s.set_bind("release_mouse", 0, SDL_SCANCODE_W);
    s.set_bind("p2_jump", 0, SDL_SCANCODE_W);
    s.set_bind("p1_jump", 2, SDL_SCANCODE_W);
    s.set_bind("p1_jump", -1, SDL_SCANCODE_W);
    EXPECT_EQ(emitted, 0);
    EXPECT_EQ(s.controls, InputSetup::default_binds());
    EXPECT_FALSE(fs::exists(file));
}

// Each of the four calls, one set_bind, one reset and two touch switches, saves, rebuilds the
// input map and emits once. Switching touch controls has to rebuild because it decides whether
// mouse binds enter the map.
TEST_F(SettingsTest, ResetAndTouchControlsRunTheBindUpdate) {
    Settings s(true);
    int emitted = 0;
    s.controls_changed.connect([&] { ++emitted; });
    s.set_bind("p1_jump", 0, SDL_SCANCODE_K);
    s.reset_controls();
    EXPECT_EQ(s.controls, InputSetup::default_binds());
    EXPECT_EQ(stored().get_value("controls", "p1_jump"), Json::array({SDL_SCANCODE_SPACE, 0}));
    s.set_touch_controls(false);
    EXPECT_TRUE(map_has("p1_action", engine::InputBind::mouse_button(engine::MOUSE_LEFT)));
    s.set_touch_controls(true);
    EXPECT_FALSE(map_has("p1_action", engine::InputBind::mouse_button(engine::MOUSE_LEFT)));
    EXPECT_EQ(stored().get_value("gameplay", "touch_controls"), true);
    EXPECT_EQ(emitted, 4);
}

// Covers both ways an action can be held: a key event from the device and a press made by code
// through action_press.
TEST_F(SettingsTest, RebuildingTheMapReleasesHeldAndSyntheticPresses) {
    Settings s;
    engine::Input& input = engine::Input::get();
    input.parse_event(engine::InputEvent::key(SDL_SCANCODE_W, true));
    input.action_press("p1_jump");
    ASSERT_TRUE(input.is_action_pressed("p1_up"));
    ASSERT_TRUE(input.is_action_pressed("p1_jump"));
    // The new bind concerns neither held action, which shows that a rebuild releases everything
    // and not just the action that changed.
    s.set_bind("p1_dive", 1, SDL_SCANCODE_K);
    EXPECT_FALSE(input.is_action_pressed("p1_up"));
    EXPECT_FALSE(input.is_action_pressed("p1_jump"));
}

TEST_F(SettingsTest, ShowFpsIsSavedAtOnce) {
    Settings s;
    s.set_show_fps(true);
    EXPECT_EQ(stored().get_value("gameplay", "show_fps"), true);
    EXPECT_TRUE(Settings().show_fps);
}

// The stored show_fps=true is the same for both apps, so the display alone decides whether a
// counter exists.
TEST_F(SettingsTest, TheFrameRateCounterIsBuiltOnlyWithADisplay) {
    write_bytes(file, "[gameplay]\nshow_fps=true\n");
    {
        // Scoped so that the headless app is destroyed before the one with a window is built.
        engine::App headless(engine::AppOptions{.headless = true});
        EXPECT_EQ(headless.tree().services()->make_child<Settings>()->fps_counter(), nullptr);
    }
    engine::App app(engine::AppOptions{.width = 320, .height = 180, .vsync = false});
    if (!app.has_display()) GTEST_SKIP() << "no GL display on this machine";
    auto* s = app.tree().services()->make_child<Settings>();
    tarku::FpsCounter* counter = s->fps_counter();
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->layer(), tarku::FpsCounter::LAYER);
    EXPECT_TRUE(counter->visible());
    // One frame is enough, because the counter writes its text on its first frame and then waits
    // for its period.
    app.run_frame(0.1);
    EXPECT_TRUE(counter->text().ends_with(" FPS")) << counter->text();
    s->set_show_fps(false);
    // Turning the option off hides the counter but does not remove it, so the pointer is still
    // usable here.
    EXPECT_FALSE(counter->visible());
}

// --- key texts ---------------------------------------------------------------------------

TEST_F(SettingsTest, WithKeysFollowsTheTagGrammar) {
    // One text and what it becomes without and with touch controls. A plain tag names the primary
    // bind; a trailing + adds the alternative if there is one, so <p1_action+> gives "Clique ou F"
    // and <p1_power+> just "R".
    struct Case {
        std::string_view text;
        std::string_view desktop;
        std::string_view touch;
    };
    // Tags are matched exactly, with no spaces, capitals or second +, and an unknown one is left
    // as written, brackets included. With touch controls an action that has a touch label shows
    // it, and one without, such as p1_power, falls back to its key name. <<p1_jump>> shows that
    // only the inner pair of brackets is consumed.
    const std::vector<Case> cases = {
        {"<move>", "WASD", "Joystick"},
        {"<move+>", "WASD", "Joystick"},
        {"<p1_action+>", "Clique ou F", "Tocar"},
        {"<p1_jump>", "Espaço", "Pular"},
        {"<p1_power>", "R", "R"},
        {"<p1_power+>", "R", "R"},
        {"<p1_dive+> no ar", "E ou Botão direito no ar", "Peixinho no ar"},
        {"<p1_up> <p1_left> <p1_down> <p1_right>", "W A S D", "W A S D"},
        {"andar (com <p1_sprint>: correr)", "andar (com Shift: correr)",
         "andar (com Joystick até o fim: correr)"},
        {"sem teclas", "sem teclas", "sem teclas"},
        {"<P1_jump> < p1_jump> <p1_jump <p1_jump++> <>", "<P1_jump> < p1_jump> <p1_jump <p1_jump++> <>",
         "<P1_jump> < p1_jump> <p1_jump <p1_jump++> <>"},
        {"<<p1_jump>>", "<Espaço>", "<Pular>"},
        {"<nada> e <p2_jump>", "<nada> e <p2_jump>", "<nada> e <p2_jump>"},
        {"<release_mouse>", "<release_mouse>", "Pausa"},
        {"", "", ""},
    };
    Settings s;
    for (const Case& c : cases) EXPECT_EQ(s.with_keys(c.text), c.desktop) << c.text;
    // Setting the field is enough, since with_keys looks at it on each call; no rebuild or save is
    // involved.
    s.touch_controls = true;
    for (const Case& c : cases) EXPECT_EQ(s.with_keys(c.text), c.touch) << c.text;
}

// <move> goes up, left, down, right. Four one-letter names are run together as WASD, the four
// arrows collapse to "Setas", and any other mix is joined with slashes so that long names stay
// apart. An action with no bind, or an unknown one, shows a dash.
TEST_F(SettingsTest, MoveTagNamesArrowsLongNamesAndMissingBinds) {
    Settings s;
    s.controls["p1_up"] = {SDL_SCANCODE_UP, 0};
    s.controls["p1_left"] = {SDL_SCANCODE_LEFT, 0};
    s.controls["p1_down"] = {SDL_SCANCODE_DOWN, 0};
    s.controls["p1_right"] = {SDL_SCANCODE_RIGHT, 0};
    EXPECT_EQ(s.with_keys("<move>"), "Setas");
    s.controls["p1_up"] = {SDL_SCANCODE_SPACE, 0};
    EXPECT_EQ(s.with_keys("<move>"), "Espaço/Seta esq./Seta baixo/Seta dir.");
    s.controls["p1_power"] = {0, 0};
    EXPECT_EQ(s.with_keys("<p1_power+>"), "—");
    EXPECT_EQ(s.key_name("p1_power"), "—");
    EXPECT_EQ(s.key_name("nada"), "—");
}

// --- the shared file ---------------------------------------------------------------------

TEST_F(SettingsTest, TheThreeWritersKeepEachOthersKeys) {
    engine::SceneTree tree;
    auto* net = tree.services()->make_child<tarku::Net>();
    auto* s = tree.services()->make_child<Settings>();
    EXPECT_EQ(Settings::of(net), s);
    // Plays the shop's part: loads the current file, changes its own section and saves the whole.
    // Loading first is what keeps the other writers' keys.
    auto shop_writes = [&](int coins) {
        engine::ConfigFile config;
        ASSERT_EQ(config.load(file), "");
        config.set_value("shop", "id", "00ff00ff00ff00ff");
        config.set_value("shop", "coins", coins);
        config.set_value("shop", "owned", Json::array({"bone"}));
        config.set_value("shop", "friends", -1);
        ASSERT_EQ(config.save(file), "");
    };
    ASSERT_EQ(s->save(), "");
    shop_writes(120);
    net->player_name = "Zé";
    ASSERT_EQ(net->save_settings(), "");
    // Changes memory only; the set_bind after it saves all of Settings' values, and that is how
    // 0.3 reaches the file.
    s->set_volume(0.3);
    s->set_bind("p1_jump", 1, SDL_SCANCODE_K);  // saves
    shop_writes(90);

    engine::ConfigFile config = stored();
    EXPECT_EQ(config.get_value("shop", "coins"), 90);
    EXPECT_EQ(config.get_value("shop", "owned"), Json::array({"bone"}));
    EXPECT_EQ(config.get_value("player", "name"), "Zé");
    EXPECT_EQ(config.get_value("online", "address"), net->last_address);
    EXPECT_EQ(config.get_value("audio", "volume"), 0.3);
    EXPECT_EQ(config.get_value("controls", "p1_jump"), Json::array({SDL_SCANCODE_SPACE, SDL_SCANCODE_K}));
    EXPECT_EQ(config.get_value("player", "look"), Look::defaults());

    // Nothing is written while the session service says not to persist.
    net->persist_settings = false;
    // set_show_fps normally saves at once, so unchanged bytes here can only come from
    // persist_settings being off.
    const std::string before = read_bytes(file);
    s->set_show_fps(true);
    EXPECT_EQ(read_bytes(file), before);

    // The join hello takes the look from here.
    ASSERT_TRUE(net->local_look);
    // Changed after the hook was set, so the check below shows that local_look reads the current
    // look and not an earlier copy.
    s->look["number"] = 42;
    EXPECT_EQ(net->local_look()["number"], 42);
}

// The file must be either the old one or the new one, never a part of each. A failed save returns
// an error, keeps the values in memory and leaves no other file in the folder.
TEST_F(SettingsTest, AFailedWriteLeavesTheOldFileWhole) {
    const std::string old_bytes = "[shop]\nid=\"00ff00ff00ff00ff\"\ncoins=5\n";
    write_bytes(file, old_bytes);
    Settings s;
    s.set_volume(0.3);
    // A file size limit stops the write even for root; the child reports what save() said.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The limit is set in a forked child because it would otherwise hold for the whole test
    // process, including the retry below.
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // Once SIGXFSZ is ignored, passing the limit makes the write fail with an error instead of
        // killing the process. 64 bytes hold the 37 old ones but not a full set of settings.
        rlimit limit{64, 64};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // The child leaves through _exit with its verdict as the status, so it runs neither
        // gtest's reporting nor TearDown, which would delete the folder the parent still needs.
        std::string error = s.save();
        ::_exit(error.empty() ? 1 : (s.volume == 0.3 ? 0 : 2));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the save reported success; 2: the values changed";
    EXPECT_EQ(read_bytes(file), old_bytes);
    EXPECT_EQ(folder_entries(), std::vector<std::string>{"settings.cfg"});  // no temporary left

    // The next save tries again.
    ASSERT_EQ(s.save(), "");
    // The volume set before the failure was kept in memory, and the shop's coins come through from
    // the old file.
    EXPECT_EQ(stored().get_value("audio", "volume"), 0.3);
    EXPECT_EQ(stored().get_value("shop", "coins"), 5);
}

// The copy is made by the first save, not by loading, and holds the damaged file byte for byte.
TEST_F(SettingsTest, AnUnreadableFileIsKeptAsideBeforeTheFirstWrite) {
    const std::vector<std::pair<std::string_view, std::string>> cases = {
        {"a line the parser rejects", "[shop]\nid=\"ab\"\ncoins=5\n[player\n"},
        {"invalid UTF-8", "[shop]\nid=\"a\xff\"\n"},
        {"larger than any real file",
         "[shop]\nid=\"" + std::string(engine::ConfigFile::MAX_FILE_BYTES, 'a') + "\"\n"},
    };
    // There is one name for the copy, so a newer bad file replaces an older one. The file planted
    // here, and then each case's own copy, is overwritten by the next.
    const std::string aside = file + std::string(tarku::SettingsFile::BAD_SUFFIX);
    write_bytes(aside, "older bad file");
    for (const auto& [what, bytes] : cases) {
        write_bytes(file, bytes);
        Settings s;
        EXPECT_DOUBLE_EQ(s.volume, Settings::DEFAULT_VOLUME) << what;
        EXPECT_EQ(read_bytes(file), bytes) << what;  // reading alone changes nothing
        s.set_volume(0.4);
        ASSERT_EQ(s.save(), "") << what;
        EXPECT_EQ(read_bytes(aside), bytes) << what;
        EXPECT_EQ(stored().get_value("audio", "volume"), 0.4) << what;
    }
}

// Lines of a file that all three writers filled; a bad line goes in at `at`.
std::vector<std::string> three_writers_lines() {
    // The cases below insert by zero-based index: 2 falls between name and look, 13 just before
    // coins, and 16 is past the last line.
    return {"[player]",
            "name=\"Zé\"",
            "look={\"number\":7}",
            "[online]",
            "address=\"10.0.0.9:7790\"",
            "[audio]",
            "volume=0.3",
            "[gameplay]",
            "show_hints=false",
            "[controls]",
            "p1_jump=[44,14]",
            "[shop]",
            "id=\"00ff00ff00ff00ff\"",
            "coins=120",
            "owned=[\"outfit:ninja\"]",
            "friends=2"};
}

TEST_F(SettingsTest, ABadLineIsSkippedAndEveryWritersOtherKeysAreKept) {
    // The spots are chosen so that valid keys surround the bad line. The broken id at 16 comes
    // after the good one and must not replace it, and the bad header goes last because keys under
    // such a header are dropped with it.
    const struct {
        const char* what;
        std::string line;
        size_t at;  // index of the line it goes before
    } cases[] = {
        {"no equals sign", "isto nao e uma chave", 2},
        {"a value that is no JSON", "coins=cento e vinte", 13},
        {"a key without a name", "=5", 7},
        {"a value with invalid UTF-8", "id=\"a\xff\"", 16},
        {"a key with invalid UTF-8", "chav\xff=1", 10},
        {"a header with an invalid name", "[a=b]", 16},
    };
    const std::string aside = file + std::string(tarku::SettingsFile::BAD_SUFFIX);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines = three_writers_lines();
        lines.insert(lines.begin() + long(c.at), c.line);
        std::string bytes;
        for (const std::string& line : lines) bytes += line + "\n";
        write_bytes(file, bytes);
        // Removes the copy left by the previous case; otherwise the check that loading makes none
        // would fail.
        fs::remove(aside);

        ::testing::internal::CaptureStderr();
        // Built after the capture begins, since the services read the file and warn on stderr as
        // they are made.
        engine::SceneTree tree;
        auto* net = tree.services()->make_child<tarku::Net>();
        auto* settings = tree.services()->make_child<Settings>();
        auto* shop = tree.services()->make_child<tarku::Shop>();
        const std::string line_number = "(linha " + std::to_string(c.at + 1) + ")";
        EXPECT_EQ(net->player_name, "Zé");
        EXPECT_EQ(net->last_address, "10.0.0.9:7790");
        EXPECT_DOUBLE_EQ(settings->volume, 0.3);
        EXPECT_FALSE(settings->show_hints);
        EXPECT_EQ(settings->controls.at("p1_jump"), (Pair{44, 14}));
        EXPECT_EQ(settings->look["number"], 7);
        EXPECT_EQ(shop->player_id, "00ff00ff00ff00ff");
        EXPECT_EQ(shop->coins, 120);
        EXPECT_EQ(shop->owned, std::vector<std::string>{"outfit:ninja"});
        EXPECT_EQ(read_bytes(file), bytes) << "reading alone changes nothing";
        EXPECT_FALSE(fs::exists(aside));

        settings->set_volume(0.5);
        ASSERT_EQ(settings->save(), "");
        // Taken after the save, so the single warning has to cover the loads by all three services
        // and the save as well.
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(read_bytes(aside), bytes) << "the copy is made before the first save";
        const size_t first = log.find(line_number);
        // An ASSERT, because the search for a second warning starts from this position.
        ASSERT_NE(first, std::string::npos) << log;
        EXPECT_EQ(log.find(line_number, first + 1), std::string::npos) << "warned once: " << log;

        engine::ConfigFile config = stored();
        EXPECT_EQ(config.get_value("player", "name"), "Zé");
        EXPECT_EQ(config.get_value("online", "address"), "10.0.0.9:7790");
        EXPECT_EQ(config.get_value("audio", "volume"), 0.5);
        EXPECT_EQ(config.get_value("gameplay", "show_hints"), false);
        EXPECT_EQ(config.get_value("shop", "id"), "00ff00ff00ff00ff");
        EXPECT_EQ(config.get_value("shop", "coins"), 120);
        EXPECT_EQ(config.get_value("shop", "owned"), Json::array({"outfit:ninja"}));
        EXPECT_EQ(config.get_value("shop", "friends"), 2);

        // The mended file needs no copy: a later save leaves the old one as it is.
        write_bytes(aside, "kept");
        ASSERT_EQ(net->save_settings(), "");
        EXPECT_EQ(read_bytes(aside), "kept");
    }
}

TEST_F(SettingsTest, KeysUnderAHeaderThatDoesNotReadAreNotFiledElsewhere) {
    write_bytes(file, "[audio]\nvolume=0.3\n[gameplay\nvolume=0.9\nshow_fps=true\n[player]\nname=\"Zé\"\n");
    ::testing::internal::CaptureStderr();
    Settings s;
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_DOUBLE_EQ(s.volume, 0.3);
    EXPECT_FALSE(s.show_fps);
    for (const char* line : {"(linha 3)", "(linha 4)", "(linha 5)"}) EXPECT_NE(log.find(line), std::string::npos) << line;
    EXPECT_EQ(log.find("(linha 7)"), std::string::npos);
    ASSERT_EQ(s.save(), "");
    EXPECT_EQ(stored().get_value("player", "name"), "Zé");
}

// A directory can be neither read nor replaced as a settings file, so save() returns an error. It
// must not be moved aside like a damaged file, because what it holds is not the game's.
TEST_F(SettingsTest, ADirectoryInThePlaceOfTheFileIsLeftAlone) {
    fs::create_directories(fs::path(file) / "inside");
    Settings s;
    EXPECT_NE(s.save(), "");
    EXPECT_TRUE(fs::is_directory(fs::path(file) / "inside"));
    EXPECT_FALSE(fs::exists(file + std::string(tarku::SettingsFile::BAD_SUFFIX)));
}

}  // namespace
