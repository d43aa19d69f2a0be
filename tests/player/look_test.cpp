/*
 * Tests the look record, an ordered JSON object of 32 keys, from its tables to the finished looks.
 * Most tests lean on sanitize: a look counts as valid when sanitize returns it unchanged, and
 * expected results are written as the defaults plus a few changes. The table tests come first,
 * then sanitizing of arbitrary input, locks and colours, single edits through with, and seeded
 * draws. The golden tests at the end compare whole looks as one line of text, so they depend on
 * both the key order and the order of the random draws.
 */
#include "src/player/look.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

namespace tarku {
namespace {

using Json = nlohmann::ordered_json;

// The defaults with a few keys replaced, keys kept in record order.
Json defaults_with(const Json& changes) {
    Json look = Look::defaults();
    // Assigning to a key the record already has keeps its place, while a new key goes to the end.
    // Changes can therefore be listed in any order as long as they use known keys.
    for (const auto& [key, value] : changes.items()) look[key] = value;
    return look;
}

// One line per look, values in record order, so a golden mismatch reads at a glance.
std::string compact(const Json& look) {
    std::string out;
    for (const auto& [key, value] : look.items()) {
        if (!out.empty()) out += ' ';
        // Text is written without quotes and everything else as JSON, so the text 7 and the number
        // 7 print alike. Tests that care about the type compare the records as well.
        out += value.is_string() ? value.get<std::string>() : value.dump();
    }
    return out;
}

void expect_valid(const Json& look) {
    // Sanitize must have nothing left to correct, so this covers unknown keys, ranges, option ids
    // and the phrase shirt rule in a single comparison.
    EXPECT_EQ(look, Look::sanitize(look)) << compact(look);
}

// ---- tables ---------------------------------------------------------------

TEST(LookTables, DefaultsHoldTheThirtyTwoKeysInOrderAndAreFreeAndValid) {
    Json d = Look::defaults();
    // Checked before the loop, which steps through Look::DEFAULTS by index for each key of the
    // record.
    ASSERT_EQ(d.size(), 32u);
    size_t i = 0;
    for (const auto& [key, value] : d.items()) {
        // The position matters, not just the presence: the golden lines carry no key names, so
        // moving a key would shift the values after it.
        EXPECT_EQ(key, Look::DEFAULTS[i++].key);
        EXPECT_FALSE(Look::is_premium(key, value)) << key;
    }
    EXPECT_EQ(d["outfit"], "nenhuma");
    EXPECT_EQ(d["topColor"], Look::TEAM_COLOR);
    EXPECT_EQ(d["bottomColor"], Look::TEAM_COLOR);
    EXPECT_EQ(d["number"], 7);
    expect_valid(d);
}

TEST(LookTables, EveryKeyStandsInExactlyOneFieldOfTheTabs) {
    // A multiset keeps repeats. With a plain set, a key listed in two tabs would go unnoticed.
    std::multiset<std::string> keys;
    for (const auto& tab : Look::TABS)
        for (const auto& field : tab.fields) keys.insert(std::string(field.key));
    // The total and the single counts work together: 32 entries with each default key found once
    // leave no room for a foreign key.
    ASSERT_EQ(keys.size(), 32u);
    for (const auto& v : Look::DEFAULTS) EXPECT_EQ(keys.count(std::string(v.key)), 1u) << v.key;
}

TEST(LookTables, OptionCountsAndFlagsMatchTheCatalog) {
    // An entry has one flag, so the groups do not overlap: 145 entries less 37 premium and 4
    // pass-only leave 104 free ones. Adding an option or changing its flag means updating these
    // totals.
    int entries = 0, premium = 0, pass_only = 0;
    std::set<std::string> flagged_keys;
    for (const auto& table : Look::OPTIONS) {
        EXPECT_EQ(Look::kind_of(table.key), Look::Kind::OPTION) << table.key;
        for (const auto& entry : table.entries) {
            ++entries;
            if (entry.flag == Look::Flag::PREMIUM) ++premium;
            if (entry.flag == Look::Flag::PASS_ONLY) ++pass_only;
            // Collects the keys that have any entry which is not free. An entry locked under a new
            // key shows up here even if the totals happen to balance.
            if (entry.flag != Look::Flag::FREE) flagged_keys.insert(std::string(table.key));
            EXPECT_FALSE(entry.label.empty()) << table.key << ":" << entry.id;
        }
    }
    EXPECT_EQ(entries, 145);
    EXPECT_EQ(premium, 37);
    EXPECT_EQ(pass_only, 4);
    EXPECT_EQ(flagged_keys, (std::set<std::string>{"outfit", "face", "hairStyle", "glasses", "headAcc",
                                                   "celebration", "neck"}));
    EXPECT_EQ(Look::ids("hairStyle").size(), 22u);
    EXPECT_EQ(Look::ids("outfit").size(), 23u);
    EXPECT_EQ(Look::ids("celebration").size(), 18u);
}

TEST(LookTables, PalettesFollowTheirKeys) {
    // The sizes set the range sanitize clamps to: skin with 6 entries runs from 0 to 5, cloth with
    // 16 from 0 to 15, plus -1 for the team colour.
    const std::pair<const char*, size_t> cases[] = {{"skin", 6},      {"hairColor", 9}, {"frameColor", 6},
                                                    {"topColor", 16}, {"accColor", 16}, {"kneeColor", 16}};
    for (const auto& [key, size] : cases) {
        EXPECT_EQ(Look::palette(key).size(), size) << key;
        EXPECT_EQ(Look::kind_of(key), Look::Kind::COLOR) << key;
    }
    // Keys that are not colours give an empty palette, so a caller can ask for any key and test
    // for emptiness.
    EXPECT_TRUE(Look::palette("number").empty());
    EXPECT_TRUE(Look::palette("outfit").empty());
    // Palette entries are plain 0xRRGGBB numbers. Index 4 is the white that phrase shirts are
    // forced to, so reordering the cloth table would change that rule's result.
    EXPECT_EQ(Look::palette("topColor")[4], 0xffffffu);
    EXPECT_EQ(Look::CLOTH_NAMES[13], "Petróleo");
}

TEST(LookTables, PresetsSetOnlyValidValuesAndAlwaysTheTop) {
    std::set<std::string> outfits;
    for (const auto& preset : Look::SKIN_PRESETS) {
        outfits.insert(std::string(preset.outfit));
        Json partial = Json::object();
        for (const auto& v : preset.values) {
            EXPECT_TRUE(Look::is_look_key(v.key)) << preset.outfit << " " << v.key;
            // Tested before the assignment, because writing the second value would silently
            // replace the first.
            EXPECT_FALSE(partial.contains(v.key)) << preset.outfit << " sets " << v.key << " twice";
            // A preset value is either text or a number, and empty text marks the number. An
            // option id can therefore never be empty.
            partial[std::string(v.key)] = v.text.empty() ? Json(v.number) : Json(v.text);
        }
        // A preset is laid over the current look, and keys it leaves out stay as they were.
        // Without a top of its own, an outfit would keep whatever shirt was worn before.
        EXPECT_TRUE(partial.contains("top")) << preset.outfit;
        // These stay the player's own choice when an outfit is put on. The outfit key is written
        // by with itself, after the preset.
        for (const char* never : {"outfit", "celebration", "blush"})
            EXPECT_FALSE(partial.contains(never)) << preset.outfit << " sets " << never;
        // A preset value that sanitize would reject is a typo in the table.
        Json dressed = defaults_with(partial);
        EXPECT_EQ(Look::sanitize(dressed), dressed) << preset.outfit;
    }
    // Compares both ways: an outfit without a preset and a preset without an outfit each make the
    // sets differ.
    std::set<std::string> expected;
    for (auto id : Look::ids("outfit"))
        if (id != "nenhuma") expected.insert(std::string(id));
    EXPECT_EQ(outfits, expected);
    // The empty preset is what lets taking an outfit off change nothing but the outfit key.
    EXPECT_TRUE(Look::preset("nenhuma").empty());
}

// ---- sanitize ------------------------------------------------------------

struct SanitizeCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique within its list.
    const char* name;
    // Can be any JSON, not just a record. Braced pairs that start with text turn into an object,
    // which is why the array case spells out Json::array.
    Json raw;
    Json changes;  // what differs from the defaults afterwards
};

// Instantiated twice, for the current record and for the older numeric one. A record with gender
// but no body is translated: gender 1 becomes fem, and hair 25 is clamped to the last style. Once
// body is present the old fields are dropped like other foreign keys, so gender 1 beside body masc
// gives plain defaults.
class LookSanitize : public ::testing::TestWithParam<SanitizeCase> {};

TEST_P(LookSanitize, GivesTheDefaultsWithOnlyTheValidChanges) {
    const auto& c = GetParam();
    // The text comparison gives a readable failure line. The record comparison after it also
    // catches a wrong type that prints the same.
    EXPECT_EQ(compact(Look::sanitize(c.raw)), compact(defaults_with(c.changes)));
    EXPECT_EQ(Look::sanitize(c.raw), defaults_with(c.changes));
}

const double INF = std::numeric_limits<double>::infinity();
const double NaN = std::numeric_limits<double>::quiet_NaN();

// Numbers are cut toward zero and then held in range: 7.9 gives 7, 150 gives 99, and -0.9 for a
// cloth gives 0, not the team's -1. Infinities and 1e300 end at the nearest limit, so the clamp
// has to happen before the conversion to an integer, which is undefined for such values. NaN,
// booleans, numbers written as text and ids belonging to another key leave the default. A phrase
// forces white shirt colours and replaces a missing top, but keeps a regata.
INSTANTIATE_TEST_SUITE_P(
    Cases, LookSanitize,
    ::testing::Values(
        SanitizeCase{"null", Json(), Json::object()}, SanitizeCase{"text", Json("masc"), Json::object()},
        SanitizeCase{"array", Json::array({1, 2, 3}), Json::object()},
        SanitizeCase{"empty", Json::object(), Json::object()},
        SanitizeCase{"foreign_keys_dropped", {{"evil", "x"}, {"face", "bravo"}}, {{"face", "bravo"}}},
        SanitizeCase{"cloth_above", {{"topColor", 20}}, {{"topColor", 15}}},
        SanitizeCase{"cloth_below", {{"topColor", -7}}, {{"topColor", -1}}},
        SanitizeCase{"skin_below", {{"skin", -3}}, {{"skin", 0}}},
        SanitizeCase{"number_above", {{"number", 150}}, {{"number", 99}}},
        SanitizeCase{"number_real_truncated", {{"number", 7.9}}, {{"number", 7}}},
        SanitizeCase{"number_negative_real", {{"number", -0.5}}, {{"number", 0}}},
        SanitizeCase{"cloth_real_truncated_toward_zero", {{"topColor2", -0.9}}, {{"topColor2", 0}}},
        SanitizeCase{
            "huge_real", {{"number", 1e300}, {"topColor", -1e300}}, {{"number", 99}, {"topColor", -1}}},
        SanitizeCase{"infinities", {{"skin", INF}, {"hairColor", -INF}}, {{"skin", 5}, {"hairColor", 0}}},
        SanitizeCase{"nan_keeps_default", {{"number", NaN}}, Json::object()},
        SanitizeCase{"huge_unsigned", {{"number", std::numeric_limits<uint64_t>::max()}}, {{"number", 99}}},
        SanitizeCase{"lowest_integer", {{"number", std::numeric_limits<int64_t>::min()}}, {{"number", 0}}},
        SanitizeCase{"text_number", {{"hairColor", "3"}}, Json::object()},
        SanitizeCase{"bool_number", {{"number", true}, {"skin", false}}, Json::object()},
        SanitizeCase{"option_of_other_key", {{"outfit", "liso"}}, Json::object()},
        SanitizeCase{"option_as_integer", {{"body", 1}}, Json::object()},
        SanitizeCase{"option_unknown", {{"celebration", "futuro"}}, Json::object()},
        SanitizeCase{"option_valid",
                     {{"celebration", "taca"}, {"body", "fem"}},
                     {{"celebration", "taca"}, {"body", "fem"}}},
        SanitizeCase{"phrase_pattern_whitens_shirt",
                     {{"pattern", "jesus"}, {"top", "sem"}, {"topColor", 8}},
                     {{"pattern", "jesus"}, {"top", "camiseta"}, {"topColor", 4}, {"topColor2", 4}}},
        SanitizeCase{"phrase_key_overrides_pattern",
                     {{"phrase", "perdoe"}, {"pattern", "xadrez"}},
                     {{"pattern", "perdoe"}, {"topColor", 4}, {"topColor2", 4}}},
        SanitizeCase{"phrase_key_unknown_ignored",
                     {{"phrase", "outra"}, {"pattern", "xadrez"}},
                     {{"pattern", "xadrez"}}},
        SanitizeCase{"phrase_keeps_regata",
                     {{"pattern", "perdoe"}, {"top", "regata"}},
                     {{"pattern", "perdoe"}, {"top", "regata"}, {"topColor", 4}, {"topColor2", 4}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the older numeric record ----------------------------------------------

INSTANTIATE_TEST_SUITE_P(
    OlderRecord, LookSanitize,
    ::testing::Values(
        SanitizeCase{"full",
                     {{"gender", 1}, {"hair", 4}, {"shirt", 0}, {"socks", 1}, {"gear", 3}, {"sleeve", 2}},
                     {{"body", "fem"},
                      {"hairStyle", "afro"},
                      {"hairColor", 0},
                      {"topColor", -1},
                      {"bottomColor", -1},
                      {"socks", "alta"},
                      {"sockColor", 0},
                      {"headColor", 0},
                      {"armSleeve", "um"},
                      {"accColor", 0}}},
        // Absent fields count as 0, so an almost empty old record still moves
        // its colours to the old defaults (gear 0 is the team colour).
        SanitizeCase{
            "gender_only", {{"gender", 0}}, {{"hairStyle", "curto"}, {"headColor", -1}, {"accColor", -1}}},
        SanitizeCase{"hair_clamped",
                     {{"gender", 0}, {"hair", 25}},
                     {{"hairStyle", "careca"}, {"headColor", -1}, {"accColor", -1}}},
        SanitizeCase{"tables_and_flags",
                     {{"gender", 0},
                      {"hair", 9},
                      {"hair_color", 3},
                      {"top", 1},
                      {"shirt", 10},
                      {"shorts", 5},
                      {"number", 12},
                      {"skin", 9},
                      {"gear", 2},
                      {"wrist", 2},
                      {"sleeve", 3},
                      {"headband", 1}},
                     {{"skin", 5},
                      {"hairStyle", "topete"},
                      {"hairColor", 4},
                      {"top", "regata"},
                      {"topColor", 3},
                      {"number", 12},
                      {"bottomColor", 8},
                      {"sockColor", 4},
                      {"headAcc", "faixa"},
                      {"headColor", 5},
                      {"armSleeve", "dois"},
                      {"wrist", "munhequeira"},
                      {"accColor", 5}}},
        SanitizeCase{"reals_and_junk_read_safely",
                     {{"gender", 1.7},
                      {"hair", -1e300},
                      {"hair_color", INF},
                      {"shirt", NaN},
                      {"gear", "3"},
                      {"number", 1e300},
                      {"skin", true}},
                     {{"body", "fem"},
                      {"hairStyle", "curto"},
                      {"hairColor", 7},
                      {"number", 99},
                      {"headColor", -1},
                      {"accColor", -1}}},
        SanitizeCase{"phrase_dropped",
                     {{"gender", 0}, {"phrase", "jesus"}},
                     {{"hairStyle", "curto"}, {"headColor", -1}, {"accColor", -1}}},
        SanitizeCase{
            "body_wins_over_gender", {{"gender", 1}, {"body", "masc"}, {"hair", 4}}, Json::object()}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- ownership, locks and colours --------------------------------------------

TEST(LookFlags, PremiumAndPassOnly) {
    // A pass-only entry counts as premium as well, so premium alone does not say how it can be
    // had.
    struct Case {
        const char* key;
        Json value;
        bool premium;
        bool pass_only;
    };
    // The same id can stand under two keys, as robo does, so the lookup needs both key and id.
    // Unknown ids, unknown keys and numbers given for an option are neither premium nor pass-only.
    const Case cases[] = {
        {"outfit", "campeao", true, true},     {"hairStyle", "afro", true, false},
        {"outfit", "juiz", false, false},      {"topColor", 3, false, false},
        {"outfit", "inventado", false, false}, {"headAcc", "louros", true, true},
        {"celebration", "taca", true, true},   {"neck", "toalha", true, true},
        {"celebration", "robo", true, false},  {"outfit", "robo", true, false},
        {"number", 7, false, false},           {"outfit", 3, false, false},
        {"naoexiste", "afro", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Look::is_premium(c.key, c.value), c.premium) << c.key << ":" << c.value;
        EXPECT_EQ(Look::is_pass_only(c.key, c.value), c.pass_only) << c.key << ":" << c.value;
    }
}

TEST(LookFlags, LocksOnlyHoldOnAPhraseShirt) {
    // Sanitized first, so the record really is a phrase shirt with a top and white colours, as a
    // stored look would be.
    Json phrase = Look::sanitize(Json{{"pattern", "perdoe"}});
    Json plain = Look::defaults();
    ASSERT_TRUE(Look::has_phrase(phrase));
    ASSERT_FALSE(Look::has_phrase(plain));
    // A bare text is not a record, even when it spells a phrase id; the check has to answer false
    // and not throw.
    EXPECT_FALSE(Look::has_phrase(Json("perdoe")));
    struct Case {
        const char* key;
        Json value;
        bool locked;
    };
    // Under a phrase both shirt colours are locked whatever the value, even the white already
    // worn. For the top only going shirtless is refused. The pattern stays open, since changing it
    // is the way out of the lock.
    const Case cases[] = {
        {"topColor", 3, true},    {"topColor", 4, true},     {"topColor2", -1, true},    {"top", "sem", true},
        {"top", "regata", false}, {"bottomColor", 2, false}, {"pattern", "liso", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Look::is_locked(phrase, c.key, c.value), c.locked) << c.key;
        // The same choices on a plain shirt must all be open, which ties the lock to the phrase
        // and not to the key.
        EXPECT_FALSE(Look::is_locked(plain, c.key, c.value)) << c.key;
    }
}

TEST(LookColors, TeamColourAndDarkenedShorts) {
    const engine::Color team(0.2f, 0.45f, 0.9f, 1.0f);
    EXPECT_EQ(Look::cloth(-1, team), team);
    // Shorts in the team colour are drawn at half its brightness, 0.2 to 0.1 and 0.9 to 0.45, with
    // alpha left at 1. Only index -1 is darkened; a chosen cloth such as white stays as it is.
    EXPECT_EQ(Look::shorts_color(-1, team), engine::Color(0.1f, 0.225f, 0.45f, 1.0f));
    EXPECT_EQ(Look::cloth(4, team), engine::Color(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(Look::shorts_color(4, team), engine::Color(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(Look::cloth(15, team), engine::Color::from_rgb24(0x22305a));
}

// ---- with --------------------------------------------------------------------

TEST(LookWith, OutfitLaysItsPresetOverTheLook) {
    Json ninja_row = Json::object();
    for (const auto& v : Look::preset("ninja"))
        ninja_row[std::string(v.key)] = v.text.empty() ? Json(v.number) : Json(v.text);
    // An empty row would reduce the comparison below to a change of the outfit key, and the test
    // would no longer show that a preset is applied.
    ASSERT_FALSE(ninja_row.empty());
    Json expected = defaults_with(ninja_row);
    expected["outfit"] = "ninja";
    Json before = Look::defaults();
    // The whole record is compared, so a key changed outside the preset fails as well.
    EXPECT_EQ(Look::with(before, "outfit", "ninja"), expected);
    EXPECT_EQ(before, Look::defaults()) << "the input must stay unchanged";
}

// Taking the outfit off does not bring back the clothes worn before it. The preset's values stay
// in the look as ordinary choices.
TEST(LookWith, NoOutfitChangesOnlyTheOutfitKey) {
    Json ninja = Look::with(Look::defaults(), "outfit", "ninja");
    Json expected = ninja;
    expected["outfit"] = "nenhuma";
    EXPECT_EQ(Look::with(ninja, "outfit", "nenhuma"), expected);
}

// One edit on a starting look. Only the keys named in the expectation are compared, while the
// validity of the whole result is checked for each row.
struct WithCase {
    const char* name;
    Json start;  // changes from the defaults, sanitized before use
    const char* key;
    Json value;
    Json expect;  // keys checked afterwards
};

class LookWithCases : public ::testing::TestWithParam<WithCase> {};

TEST_P(LookWithCases, ChangesOneKeyWithItsSideEffects) {
    const auto& c = GetParam();
    // Sanitizing applies the phrase rule to the start, so a row that begins with a phrase already
    // wears the white shirt when the edit comes.
    Json start = Look::sanitize(defaults_with(c.start));
    Json out = Look::with(start, c.key, c.value);
    // A key missing from the result reads as null here and fails against the expected value.
    for (const auto& [key, value] : c.expect.items()) EXPECT_EQ(out[key], value) << key;
    // An edit must leave a look that needs no second pass, whatever side effects it had.
    expect_valid(out);
}

// An outfit replaces a phrase through its own pattern, so pirata ends with listras and its own
// colours 4 and 5. A locked colour goes back to white: 3 becomes 4. An invalid id falls to the
// default and not to the previous value, so bravo becomes feliz. Body fem trades espetado for rabo
// but keeps afro, and going back to masc leaves the hair alone. An unknown outfit ends as nenhuma
// without touching the face.
INSTANTIATE_TEST_SUITE_P(
    Cases, LookWithCases,
    ::testing::Values(
        WithCase{"phrase_then_pirata",
                 {{"pattern", "jesus"}},
                 "outfit",
                 "pirata",
                 {{"pattern", "listras"}, {"topColor", 4}, {"topColor2", 5}, {"outfit", "pirata"}}},
        WithCase{"phrase_then_saci",
                 {{"pattern", "perdoe"}},
                 "outfit",
                 "saci",
                 {{"pattern", "liso"}, {"top", "sem"}, {"skin", 5}}},
        WithCase{"locked_colour_restored", {{"pattern", "perdoe"}}, "topColor", 3, {{"topColor", 4}}},
        WithCase{"phrase_on_shirtless",
                 {{"top", "sem"}},
                 "pattern",
                 "jesus",
                 {{"top", "camiseta"}, {"topColor", 4}, {"topColor2", 4}}},
        WithCase{"fem_trades_short_hair",
                 {{"hairStyle", "espetado"}},
                 "body",
                 "fem",
                 {{"body", "fem"}, {"hairStyle", "rabo"}}},
        WithCase{"fem_keeps_long_hair",
                 {{"hairStyle", "afro"}},
                 "body",
                 "fem",
                 {{"body", "fem"}, {"hairStyle", "afro"}}},
        WithCase{"masc_keeps_hair",
                 {{"body", "fem"}, {"hairStyle", "rabo"}},
                 "body",
                 "masc",
                 {{"body", "masc"}, {"hairStyle", "rabo"}}},
        WithCase{"invalid_id_gives_default", {{"face", "bravo"}}, "face", "sorriso", {{"face", "feliz"}}},
        WithCase{"number_clamped", Json::object(), "number", 500, {{"number", 99}}},
        WithCase{"foreign_key_dropped", Json::object(), "evil", 1, {{"body", "masc"}}},
        WithCase{"unknown_outfit",
                 {{"face", "bravo"}},
                 "outfit",
                 "zumbi",
                 {{"outfit", "nenhuma"}, {"face", "bravo"}}},
        WithCase{"tiozao_resets_body",
                 {{"body", "fem"}},
                 "outfit",
                 "tiozao",
                 {{"body", "masc"}, {"hairStyle", "curto"}, {"bottom", "sunga"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LookWith, NonRecordStartsFromTheDefaults) {
    // Text in place of a record is treated as an empty one, and the edit still takes effect.
    EXPECT_EQ(Look::with(Json("lixo"), "face", "bravo"), defaults_with({{"face", "bravo"}}));
}

// ---- random and CPU looks ------------------------------------------------------

TEST(LookRandom, SeededDrawsRepeatAndKeepTheirRules) {
    for (int64_t seed = 0; seed < 200; ++seed) {
        Json a = Look::random(seed);
        // Asserted, not just expected: if a seed does not repeat, checks on its other values say
        // little.
        ASSERT_EQ(a, Look::random(seed)) << seed;
        expect_valid(a);
        EXPECT_EQ(a["outfit"], "nenhuma");
        // The draw leaves outfit and number at their defaults, so neither can vary from seed to
        // seed.
        EXPECT_EQ(a["number"], 7);
        for (const auto& [key, value] : a.items()) {
            // Items that come only with the pass must not turn up by chance on a random character.
            EXPECT_FALSE(Look::is_pass_only(key, value)) << seed << " " << key;
            // Finds the cloth colours by the address of their palette, so a new key that uses the
            // cloth table is covered without being listed here.
            if (Look::palette(key).data() == Look::CLOTH.data()) {
                // The team colour is valid for these keys, so expect_valid would let it through;
                // this rule belongs to the draw alone.
                EXPECT_NE(value, Look::TEAM_COLOR) << key;
            }
        }
    }
}

TEST(LookRandom, HugeAndUnseededSeedsStillGiveValidLooks) {
    expect_valid(Look::random(std::numeric_limits<int64_t>::max()));
    // Without a seed the result differs from call to call, so only its validity can be tested.
    expect_valid(Look::random());
    expect_valid(Look::random(-5));
}

TEST(LookRandom, PremiumOptionsShowUpOnlySometimes) {
    int premium_hair = 0;
    for (int64_t seed = 0; seed < 400; ++seed)
        if (Look::is_premium("hairStyle", Look::random(seed)["hairStyle"])) ++premium_hair;
    // 3 of 21 drawable styles, kept in the pool a quarter of the time: about 3.6%.
    EXPECT_GT(premium_hair, 2);
    EXPECT_LT(premium_hair, 40);
}

TEST(LookCpu, TeamColoursPlainShirtAndNumbers) {
    // Eight shirt numbers that start over: id 8 gets number 1 again, as id 0 does.
    const int numbers[] = {1, 7, 10, 4, 12, 9, 3, 11, 1};
    for (int64_t id = 0; id < 9; ++id) {
        Json cpu = Look::for_cpu(id);
        EXPECT_EQ(cpu, Look::for_cpu(id));
        EXPECT_EQ(cpu["number"], numbers[id]) << id;
        EXPECT_EQ(cpu["topColor"], -1);
        EXPECT_EQ(cpu["bottomColor"], -1);
        // A phrase needs a white shirt, which would clash with the team colour in topColor. CPU
        // players therefore always wear the plain pattern, and always some kind of shirt to show
        // the colour.
        EXPECT_EQ(cpu["pattern"], "liso");
        EXPECT_NE(cpu["top"], "sem");
        expect_valid(cpu);
    }
}

// for_cpu starts from the same draw as random with that id. Where the draw had a phrase, the
// pattern is reset to plain and topColor to the team, but the second colour keeps the phrase's
// white.
TEST(LookCpu, DrawnPhraseLeavesAWhiteDetail) {
    // Counts the ids that were really tested. Without the final check the loop could skip them all
    // and still pass.
    int found = 0;
    for (int64_t id = 0; id < 300; ++id) {
        if (!Look::has_phrase(Look::random(id))) continue;
        ++found;
        Json cpu = Look::for_cpu(id);
        EXPECT_EQ(cpu["pattern"], "liso") << id;
        EXPECT_EQ(cpu["topColor2"], 4) << id;
    }
    EXPECT_GT(found, 0) << "no seed drew a phrase shirt";
}

// Pinned draws: the beach characters and the CPU players must look the same
// on every machine, so a change to the generator, the hash, the seed rule or
// the draw order has to show up here.
TEST(LookGolden, RandomLooks) {
    // The lines hold the 32 values in record order, as compact writes them. In the first one
    // perdoe is followed by 4 4, the white forced by the phrase, and then by the number 7. One
    // extra or missing draw usually shifts the values after it, so the place of the first
    // difference hints at the key whose draw changed.
    const std::pair<int64_t, const char*> cases[] = {
        {77,
         "fem 5 empolgado sim raspado 7 camiseta perdoe 4 4 7 sunga 6 cano 6 alta 13 com 2 esportivo escura "
         "5 nenhuma faixa 1 havaiano nenhum nenhum dois dancinha pulseiras 6"},
        {100,
         "masc 3 bravo nao coquealto 6 camiseta liso 4 5 7 sunga 13 tenis 14 sem 11 com 6 nenhum verde 0 "
         "nenhuma nenhum 1 apito microfone jesus um baseball munhequeira 3"},
        {101,
         "masc 0 serio nao topete 0 camiseta perdoe 4 4 7 sunga 2 social 6 meiao 2 com 12 aviador azul 0 "
         "nenhuma nenhum 3 apito nenhum nenhum nenhum ouvido relogio 11"},
        {102,
         "masc 5 feliz nao rabo 8 camiseta terno 6 3 7 short 14 chuteira 8 alta 0 com 9 nenhum escura 4 "
         "nenhuma nenhum 7 nenhum microfone jesus nenhum continencia pulseiras 0"},
        {103,
         "masc 4 empolgado sim moicano 4 camiseta liso 13 12 7 calca 9 tenis 3 curta 11 sem 3 nenhum dourada "
         "5 nenhuma faixa 12 nenhum cracha nenhum um ouvido pulseiras 8"},
        {104,
         "masc 2 empolgado sim careca 5 regata xadrez 11 8 7 calca 1 tenis 0 sem 0 com 1 nenhum escura 4 "
         "nenhuma nenhum 10 nenhum cracha jesus nenhum vibrar nenhum 0"},
    };
    for (const auto& [seed, expected] : cases) EXPECT_EQ(compact(Look::random(seed)), expected) << seed;
}

TEST(LookGolden, CpuLooks) {
    // Each entry is two neighbouring literals that the compiler joins, so the space that ends the
    // first is part of the text. The commas separate players: a dropped one would merge two of
    // them and leave the last entry null. The eleventh value is the shirt number, which starts
    // over at 1 with the ninth player.
    const char* expected[12] = {
        "fem 5 feliz sim curto 3 longa liso -1 3 1 sunga -1 cano 2 alta 3 com 3 nerd verde 5 nenhuma nenhum "
        "6 medalha cracha jesus dois vibrar relogio 5",
        "fem 0 bravo nao moicanoalto 8 regata liso -1 2 7 short -1 cano 13 alta 13 com 3 nenhum rosa 1 "
        "nenhuma nenhum 3 apito flor nenhum dois ouvido relogio 6",
        "fem 5 serio nao coque 4 regata liso -1 8 10 calca -1 tenis 5 alta 10 com 13 nenhum azul 3 nenhuma "
        "nenhum 14 medalha flor nenhum dois vibrar relogio 7",
        "fem 3 feliz nao tigelinha 3 longa liso -1 4 4 bermuda -1 descalco 5 alta 14 sem 15 nerd verde 1 "
        "nenhuma faixa 7 apito cracha jesus dois ouvido pulseiras 0",
        "fem 5 bravo nao tigelinha 5 regata liso -1 6 12 bermuda -1 chuteira 5 curta 12 sem 6 nenhum escura "
        "4 nenhuma nenhum 4 apito cracha jesus dois dancinha nenhum 11",
        "masc 3 empolgado sim rabo 5 regata liso -1 2 9 calca -1 tenis 13 alta 6 com 5 nenhum clara 2 "
        "nenhuma nenhum 11 havaiano microfone jesus um dancinha nenhum 15",
        "fem 1 feliz nao cachos 4 camiseta liso -1 8 3 bermuda -1 social 14 alta 1 com 4 nenhum azul 2 "
        "nenhuma nenhum 7 havaiano flor nenhum dois ceu munhequeira 5",
        "masc 5 empolgado nao coquealto 3 camiseta liso -1 14 11 calca -1 chinelo 11 sem 7 sem 7 escuro "
        "dourada 1 nenhuma touca 7 apito nenhum jesus nenhum continencia pulseiras 10",
        "masc 1 serio sim moicanoalto 5 longa liso -1 8 1 calca -1 chuteira 12 sem 13 sem 4 nenhum azul 5 "
        "nenhuma nenhum 6 nenhum cracha jesus nenhum vibrar nenhum 2",
        "masc 5 feliz nao topete 6 camiseta liso -1 4 7 bermuda -1 tenis 12 meiao 11 com 9 natacao rosa 2 "
        "nenhuma faixa 4 apito flor jesus dois ouvido nenhum 1",
        "masc 2 empolgado nao dreads 6 regata liso -1 1 10 short -1 tenis 6 alta 5 com 13 aviador rosa 2 "
        "nenhuma nenhum 14 medalha nenhum nenhum nenhum vibrar pulseiras 10",
        "masc 5 empolgado nao raspado 1 longa liso -1 4 4 sunga -1 descalco 13 sem 15 com 8 nenhum clara 1 "
        "nenhuma viseira 15 havaiano microfone jesus dois mascara nenhum 12",
    };
    for (int64_t id = 0; id < 12; ++id) EXPECT_EQ(compact(Look::for_cpu(id)), expected[id]) << id;
}

TEST(LookGolden, LifeguardIsSeventySevenInTheLifeguardOutfit) {
    // Seed 77 is the first random golden above, with a white phrase shirt, a faixa and the neck
    // item havaiano. The preset has to replace these: viseira on the head, apito at the neck and
    // cloth 8 for the shirt, which the phrase would otherwise hold at 4.
    Json lifeguard = Look::with(Look::random(77), "outfit", "salvavidas");
    EXPECT_EQ(lifeguard["headAcc"], "viseira");
    EXPECT_EQ(lifeguard["neck"], "apito");
    EXPECT_EQ(lifeguard["topColor"], 8);
}

}  // namespace
}  // namespace tarku
