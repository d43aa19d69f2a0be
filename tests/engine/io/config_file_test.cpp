/*
 * Checks that a sectioned key=value store keeps values and their types through save and load,
 * accepts loosely laid out text, and refuses what it could not read back. Values enter through
 * set_value, leave through to_text or save, and return through parse or load, so several tests
 * compare the text form before and after a call. One list of bad texts drives two tests with
 * opposite rules: parse rejects the whole text and keeps the old contents, while parse_readable
 * replaces the contents with the good lines and returns messages about the others. The tests find
 * the failing line by the word "linha" in those messages.
 */
#include "engine/io/config_file.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "temp_dir.hpp"

namespace {

using engine::ConfigFile;
using engine::Json;

// One key and the value that must come back under it; the key also labels a failure.
struct TypedValue {
    const char* key;
    Json value;
};

// Every kind of value the game stores, with the edge cases of each.
std::vector<TypedValue> typed_values() {
    // The C++ type of each initializer picks the Json type, so 42 is an integer and 1.0 a float
    // that must not come back as 1. int64_max would lose its last digits if it passed through a
    // double. text_tricky holds a quote, a newline and the format's own marks (=, [, ;, #), which
    // would break a line-based file if written unescaped.
    return {
        {"on", true},
        {"off", false},
        {"int", 42},
        {"negative_int", -7},
        {"int64_max", std::numeric_limits<int64_t>::max()},
        {"real_whole", 1.0},
        {"real_tenth", 0.1},
        {"real_negative_zero", -0.0},
        {"real_huge", 1e300},
        {"real_tiny", 2.5e-8},
        {"text_plain", "Médio"},
        {"text_tricky", "aspas \" barra \\ nova\nlinha\ttab = [x] ; # 🏐"},
        {"text_empty", ""},
        {"list", Json::parse(R"([1, [2.0, "x"], [], {}])")},
        {"binds", Json::parse("[87, -1]")},
        {"record", Json::parse(R"({"b": {"z": [true, null]}, "a": 0.5, "number": 7})")},
        {"nothing", nullptr},
    };
}

TEST(ConfigFile, SaveAndLoadKeepEveryValueAndItsType) {
    TempDir dir;
    std::string path = dir.file("settings.cfg");
    ConfigFile written;
    for (const TypedValue& entry : typed_values())
        ASSERT_EQ(written.set_value("gameplay", entry.key, entry.value), "");
    // A second section, so that the order of sections can be checked after loading.
    ASSERT_EQ(written.set_value("audio", "volume", 0.8), "");
    ASSERT_EQ(written.save(path), "");

    ConfigFile loaded;
    ASSERT_EQ(loaded.load(path), "");
    for (const TypedValue& entry : typed_values()) {
        SCOPED_TRACE(entry.key);
        Json back = loaded.get_value("gameplay", entry.key);
        // dump() tells 1 from 1.0 and keeps key order, which == does not.
        EXPECT_EQ(back.dump(), entry.value.dump());
        // Positive integers read back as unsigned, which is still an integer.
        EXPECT_EQ(back.is_number_integer(), entry.value.is_number_integer());
        EXPECT_EQ(back.is_number_float(), entry.value.is_number_float());
        EXPECT_EQ(back.is_string(), entry.value.is_string());
        EXPECT_EQ(back.is_boolean(), entry.value.is_boolean());
    }
    EXPECT_TRUE(loaded.get_value("gameplay", "real_whole").is_number_float());
    // -0.0 == 0.0 is true, so only the sign bit shows that the minus survived.
    EXPECT_TRUE(std::signbit(loaded.get_value("gameplay", "real_negative_zero").get<double>()));
    EXPECT_EQ(loaded.sections(), (std::vector<std::string>{"gameplay", "audio"}));
    EXPECT_EQ(loaded.section_keys("gameplay"), written.section_keys("gameplay"));
    // Equal text shows that loading rebuilt the same order and the same spelling of each value, so
    // repeated load and save cycles do not drift.
    EXPECT_EQ(loaded.to_text(), written.to_text());
}

TEST(ConfigFile, ReadsHandWrittenFiles) {
    ConfigFile config;
    // Mixes a UTF-8 byte order mark, both line endings, both comment marks, a blank line, and
    // spaces around header, key and value. The last line has no newline and must still be read.
    std::string text =
        "\xEF\xBB\xBF; comentário\r\n"
        "# outro\n"
        "\n"
        "  [ player ]  \n"
        "  name =  \"Ana\"  \r\n"
        "[audio]\n"
        "volume=0.5\n"
        "[player]\n"
        "name=\"Bia\"\n"
        "look={\"number\": 9}";
    ASSERT_EQ(config.parse(text), "");
    // "player" keeps the place of its first header and is listed once, although its second header
    // comes after "audio".
    EXPECT_EQ(config.sections(), (std::vector<std::string>{"player", "audio"}));
    // A repeated header continues its section; the later value wins.
    EXPECT_EQ(config.get_value("player", "name"), "Bia");
    EXPECT_EQ(config.get_value("player", "look")["number"], 9);
    EXPECT_EQ(config.get_value("audio", "volume"), 0.5);
    // The third argument comes back when the key is missing, and likewise when the whole section
    // is.
    EXPECT_EQ(config.get_value("audio", "missing", 3), 3);
    EXPECT_EQ(config.get_value("nowhere", "volume", "x"), "x");
}

// Built once and shared by the two tests below. The last line of each text must be unacceptable,
// because the second test looks for a message about exactly that line: in "[]\nk=1" the header
// fails, which leaves k=1 without a section. The final entry is balanced JSON, refused for its 100
// levels of nesting.
const std::vector<std::string>& bad_texts() {
    static const std::vector<std::string> texts = {
        "volume=1",             // a key before any section
        "[audio",               // unclosed header
        "[]\nk=1",              // empty section name
        "[audio]\nvolume",      // no '='
        "[audio]\n=1",          // no key
        "[audio]\nvolume=",     // no value
        "[audio]\nvolume=nan",  // not finite
        "[audio]\nvolume=NaN",
        "[audio]\nvolume=-Infinity",
        "[audio]\nvolume=1e999",       // overflows a double
        "[audio]\nvolume=0.5 0.6",     // two values
        "[audio]\nvolume=0.5 ; note",  // no trailing comments inside a value line
        "[audio]\nname=Ana",           // a bare word is not a value
        "[audio]\nname='Ana'",
        "[audio]\nname=\"Ana",  // unterminated string
        "[audio]\nlist=[1, 2",
        "[audio]\nname=\"\xff\"",  // not UTF-8
        "[audio]\ndeep=" + std::string(100, '[') + std::string(100, ']'),
    };
    return texts;
}

TEST(ConfigFile, MalformedTextIsRefusedAndChangesNothing) {
    for (const std::string& text : bad_texts()) {
        SCOPED_TRACE(text);
        ConfigFile config;
        // Gives the config known contents, since damage to an empty one would not show.
        ASSERT_EQ(config.set_value("player", "name", "Ana"), "");
        std::string before = config.to_text();
        std::string error = config.parse(text);
        EXPECT_NE(error, "");
        EXPECT_NE(error.find("linha"), std::string::npos) << error;
        EXPECT_EQ(config.to_text(), before);
    }
}

TEST(ConfigFile, ReadableLinesAreKeptAroundTheOnesThatAreNot) {
    for (const std::string& bad : bad_texts()) {
        SCOPED_TRACE(bad);
        // Newlines plus one gives the number of the last bad line: "[audio]\nvolume" has one
        // newline, so 2. The text appended below starts with a newline, which keeps that line
        // separate from the good ones.
        const size_t bad_lines = size_t(std::count(bad.begin(), bad.end(), '\n')) + 1;
        ConfigFile config;
        ASSERT_EQ(config.set_value("old", "key", 1), "");
        const std::vector<std::string> skipped =
            config.parse_readable(bad + "\n[player]\nname=\"Ana\"\n[gameplay]\nshow_fps=true\n");
        ASSERT_FALSE(skipped.empty());
        // The closing parenthesis makes the match exact: "(linha 1)" is not found inside "(linha
        // 10)".
        const std::string last = "(linha " + std::to_string(bad_lines) + ")";
        EXPECT_TRUE(std::any_of(skipped.begin(), skipped.end(),
                                [&](const std::string& m) { return m.find(last) != std::string::npos; }))
            << skipped.back();
        for (const std::string& message : skipped) EXPECT_NE(message.find("(linha "), std::string::npos);
        // The good lines come after the bad ones, so an unterminated string or list must end with
        // its own line and not swallow what follows.
        EXPECT_EQ(config.get_value("player", "name"), "Ana");
        EXPECT_EQ(config.get_value("gameplay", "show_fps"), true);
        EXPECT_FALSE(config.has_section("old")) << "the contents are replaced";
    }
}

TEST(ConfigFile, LoadFailuresLeaveTheContents) {
    TempDir dir;
    ConfigFile config;
    ASSERT_EQ(config.set_value("online", "address", "127.0.0.1"), "");
    std::string before = config.to_text();

    EXPECT_NE(config.load(dir.file("missing.cfg")), "");
    TempDir::write(dir.file("broken.cfg"), "[online]\naddress=\"10.0.0.1\"\n[shop\n");
    std::string error = config.load(dir.file("broken.cfg"));
    EXPECT_NE(error.find("linha 3"), std::string::npos) << error;
    EXPECT_EQ(config.to_text(), before);
}

TEST(ConfigFile, SetValueRefusesWhatCouldNotBeReadBack) {
    // A Json can hold these doubles in memory, but JSON text has no form for them, so they must be
    // stopped before they are stored.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* section;
        const char* key;
        Json value;
    };
    // The list and record rows hide the bad number inside a container, so the check has to
    // descend. The name rows cover text that would read back as something else: "a=b" would split
    // at its first '=', "[x" would look like a header, and ";note" or "#note" like a comment.
    const Case cases[] = {
        {"audio", "volume", nan},
        {"audio", "volume", -inf},
        {"audio", "list", Json::array({1, Json::array({nan})})},
        {"audio", "record", Json::object({{"a", inf}})},
        {"audio", "name", std::string("\xc3")},  // cut UTF-8
        {"", "volume", 1},
        {"audio", "", 1},
        {"audio", " volume", 1},
        {"audio", "a=b", 1},
        {"audio", "line\nbreak", 1},
        {"audio", "[x", 1},
        {"audio", ";note", 1},
        {"audio", "#note", 1},
        {"a]b", "volume", 1},
        {"tab\t", "volume", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        ConfigFile config;
        EXPECT_NE(config.set_value(c.section, c.key, c.value), "");
        // A refused value must not leave behind the section it was meant for.
        EXPECT_TRUE(config.sections().empty());
    }
}

TEST(ConfigFile, EraseRemovesKeysAndEmptiedSections) {
    ConfigFile config;
    ASSERT_EQ(config.set_value("shop", "token", "abc"), "");
    ASSERT_EQ(config.set_value("shop", "coins", 10), "");
    ASSERT_EQ(config.set_value("audio", "volume", 0.8), "");

    // "shop" holds two keys: erasing the first leaves the section in place, and erasing the second
    // removes the section as well.
    config.erase_section_key("shop", "token");
    EXPECT_FALSE(config.has_section_key("shop", "token"));
    EXPECT_TRUE(config.has_section_key("shop", "coins"));
    config.erase_section_key("shop", "coins");
    EXPECT_FALSE(config.has_section("shop"));
    config.erase_section_key("nowhere", "x");  // nothing to erase is fine
    config.erase_section("audio");
    EXPECT_TRUE(config.sections().empty());
    EXPECT_EQ(config.to_text(), "");
}

}  // namespace
