/*
 * Checks text handling from UTF-8 decoding through shaping, wrapping and ellipsizing to glyphs
 * drawn into atlas pages. Measurements are mostly compared with one another, not with fixed pixel
 * counts. A shaped line names, for each glyph, the face it came from, and that face with the glyph
 * index is what the atlas takes to find or draw the image. Cache and atlas are reached through
 * static get calls, so no test builds its own.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/io/program.hpp"
#include "engine/resource/font.hpp"
#include "engine/resource/font_atlas.hpp"
#include "engine/resource/font_cache.hpp"
#include "engine/resource/font_files.hpp"
#include "engine/resource/font_utf8.hpp"

using namespace engine;

namespace {

// wrap and ellipsize are called with UTF-32 text, while the cases are written in UTF-8.
std::u32string U(std::string_view utf8) {
    return utf8_to_u32(utf8);
}

}  // namespace

// Text and size are the same, so weight alone makes the difference. The check against zero shows
// that the font loaded, since a broken one measures 0.
TEST(FontMeasure, HeavierWeightIsWider) {
    float regular = Font::ui(500).width("Começar partida", 22);
    float bold = Font::ui(700).width("Começar partida", 22);
    EXPECT_GT(regular, 0.0f);
    EXPECT_GT(bold, regular);
}

// Clusters count code points, not bytes: Ã takes two bytes in UTF-8, so with byte offsets the O
// would have cluster 5 instead of 4.
TEST(FontMeasure, AccentedWordIsOneGlyphPerLetter) {
    TextLine line = Font::ui(600).shape(std::string_view("LIMÃO"), 22);
    ASSERT_EQ(line.glyphs.size(), 5u);
    for (size_t i = 0; i < line.glyphs.size(); ++i) EXPECT_EQ(line.glyphs[i].cluster, i);
}

// Measured alone, a letter has no neighbour to kern with, so the sum is the unkerned width that
// the pair must stay under.
TEST(FontMeasure, KerningTightensPairs) {
    Font font = Font::ui(500);
    float pair = font.width("AV", 40);
    float apart = font.width("A", 40) + font.width("V", 40);
    EXPECT_LT(pair, apart);
}

TEST(FontMeasure, LargerSizeScalesWidthAndLines) {
    Font font = Font::ui(500);
    // The two pixels of tolerance leave room for rounding at each size.
    EXPECT_NEAR(font.width("Saque", 40), 2.0f * font.width("Saque", 20), 2.0f);
    glm::vec2 one = font.measure("Azul", 20);
    glm::vec2 two = font.measure("Azul\nVermelho venceu", 20);
    // Height is the number of lines times line_height, with no extra gap between lines, and width
    // is that of the widest line.
    EXPECT_FLOAT_EQ(two.y, 2.0f * one.y);
    EXPECT_GT(two.x, one.x);
    EXPECT_FLOAT_EQ(one.y, font.line_height(20));
}

TEST(FontFallback, GlyphsTheUiFontLacksComeFromTheFallback) {
    Font font = Font::ui(500);
    FontFace* primary = font.face(20);
    ASSERT_NE(primary, nullptr);
    const char32_t armenian = 0x0531;
    // If the UI font had this letter, no fallback would take place and the rest would prove
    // nothing.
    ASSERT_FALSE(primary->has_glyph(armenian));
    TextLine line = font.shape(std::u32string_view(U"a\u0531b"), 20);
    ASSERT_EQ(line.glyphs.size(), 3u);
    EXPECT_EQ(line.glyphs[0].face, primary);
    EXPECT_NE(line.glyphs[1].face, primary);
    // Faces are compared by address, so the cache must hand out the same object for the same size
    // each time.
    EXPECT_EQ(line.glyphs[1].face, FontCache::get().fallback(20));
    // Glyph index 0 is the missing-glyph box in OpenType fonts, so a nonzero index means the
    // fallback really has the letter.
    EXPECT_NE(line.glyphs[1].glyph, 0u);
    EXPECT_EQ(line.glyphs[2].face, primary);
    // The pieces follow each other along the line.
    EXPECT_GT(line.glyphs[1].x, line.glyphs[0].x);
    EXPECT_GT(line.glyphs[2].x, line.glyphs[1].x);
}

// The build copies assets/ next to its programs, as an install does: the
// fonts and the icon are found there, not in the source tree.
TEST(FontFiles, FontsAndIconAreFoundBesideTheProgram) {
    // The expected path starts from the program's own folder, so the working directory of the test
    // run does not matter.
    const std::filesystem::path beside = std::filesystem::path(executable_folder()) / "assets";
    EXPECT_EQ(FontFiles::assets_folder(), beside.string());
    for (const std::string& path : {FontFiles::ui_font(), FontFiles::display_font(),
                                    FontFiles::fallback_font(), FontFiles::asset_path("images/icon.png")}) {
        SCOPED_TRACE(path);
        // The trailing slash keeps a sibling such as "assets2" from passing as the folder itself.
        EXPECT_TRUE(path.starts_with(beside.string() + "/"));
        EXPECT_TRUE(std::filesystem::is_regular_file(path));
    }
    EXPECT_TRUE(Font(FontFiles::ui_font(), 500).valid());
}

// A font that failed to load can still be used: it shapes to no glyphs and measures 0 wide, yet
// keeps a positive line height, so rows of text do not collapse onto each other.
TEST(FontFiles, BrokenFileGivesAnEmptyFontNotACrash) {
    auto path = std::filesystem::temp_directory_path() / "tarku_not_a_font.ttf";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before Font opens it.
    std::ofstream(path) << "this is not a font";
    Font broken(path.string(), 500);
    EXPECT_FALSE(broken.valid());
    EXPECT_TRUE(broken.shape(std::string_view("abc"), 16).glyphs.empty());
    EXPECT_FLOAT_EQ(broken.width("abc", 16), 0.0f);
    EXPECT_GT(broken.line_height(16), 0.0f);
    Font missing("/no/such/font.ttf", 500);
    EXPECT_FALSE(missing.valid());
    std::filesystem::remove(path);
}

struct WrapCase {
    // Becomes part of the test's name, so it must be unique and hold just letters, digits and
    // underscores.
    const char* name;
    const char* text;
    float width_in_ems;  // line width as a multiple of the font size
    bool break_words;
    std::vector<const char*> expected;
};

class FontWrap : public testing::TestWithParam<WrapCase> {};

TEST_P(FontWrap, BreaksWhereExpected) {
    const WrapCase& c = GetParam();
    Font font = Font::ui(500);
    // The case widths scale with this: 3.2 ems is 64 pixels and 2 ems is 40.
    const int size = 20;
    std::vector<std::u32string> lines =
        font.wrap(U(c.text), size, c.width_in_ems * float(size), c.break_words);
    std::vector<std::string> got;
    // Compared as UTF-8 strings, the lines are printed as text by gtest when they differ.
    for (const auto& l : lines) got.push_back(u32_to_utf8(l));
    std::vector<std::string> want(c.expected.begin(), c.expected.end());
    EXPECT_EQ(got, want);
}

// At 100 ems the limit is 2000 pixels, so in that row the newline alone can cause the break. A
// word wider than the line stays whole unless break_words is set; then the six letters go two to a
// line. The space at a break is dropped, and empty text gives one empty line, not zero lines.
INSTANTIATE_TEST_SUITE_P(
    Cases, FontWrap,
    testing::Values(WrapCase{"fits", "ação rápida", 100.0f, false, {"ação rápida"}},
                    WrapCase{"one_word_per_line", "ação rápida já", 3.2f, false, {"ação", "rápida", "já"}},
                    WrapCase{
                        "newline_always_breaks", "saque\nbloqueio", 100.0f, false, {"saque", "bloqueio"}},
                    WrapCase{"long_word_overflows_whole", "superespetado", 2.0f, false, {"superespetado"}},
                    WrapCase{"long_word_cut_when_asked", "mmmmmm", 2.0f, true, {"mm", "mm", "mm"}},
                    WrapCase{"empty", "", 10.0f, false, {""}}),
    [](const testing::TestParamInfo<WrapCase>& info) { return std::string(info.param.name); });

TEST(FontEllipsis, CutsToTheWidthWithAnEllipsis) {
    Font font = Font::ui(500);
    std::u32string name = U("Jogador com um nome comprido demais");
    // The limit is the width of the first two words, so the full name cannot fit and the ellipsis
    // has to find its room inside that limit.
    float width = font.width("Jogador com", 18);
    std::u32string cut = font.ellipsize(name, 18, width);
    EXPECT_EQ(cut.back(), Font::ELLIPSIS);
    EXPECT_LT(cut.size(), name.size());
    EXPECT_LE(font.shape(std::u32string_view(cut), 18).width, width + 0.5f);
    // Text that already fits comes back unchanged, without an ellipsis.
    EXPECT_EQ(font.ellipsize(U("Ana"), 18, width), U("Ana"));
}

// The outline width is part of what identifies an atlas entry. An outline of 3 adds 3 pixels on
// each side: 6 to the width and height, with the left edge moved 3 further left.
TEST(FontAtlas, OutlinedGlyphsAreLargerAndCachedApart) {
    Font font = Font::ui(700);
    FontFace* face = font.face(32);
    ASSERT_NE(face, nullptr);
    TextLine line = font.shape(std::string_view("O"), 32);
    ASSERT_EQ(line.glyphs.size(), 1u);
    FontAtlas& atlas = FontAtlas::get();
    const AtlasGlyph& plain = atlas.glyph(face, line.glyphs[0].glyph, 0);
    const AtlasGlyph& outlined = atlas.glyph(face, line.glyphs[0].glyph, 3);
    // A page of -1 marks a glyph without an image, and the page number is used as an index below.
    ASSERT_GE(plain.page, 0);
    ASSERT_GE(outlined.page, 0);
    EXPECT_NEAR(outlined.size.x, plain.size.x + 6.0f, 1.5f);
    EXPECT_NEAR(outlined.size.y, plain.size.y + 6.0f, 1.5f);
    EXPECT_NEAR(outlined.offset.x, plain.offset.x - 3.0f, 1.0f);
    // Asking again must return the very same entry, still at its old address after the outlined
    // one was added. The references held here rely on that.
    EXPECT_EQ(&atlas.glyph(face, line.glyphs[0].glyph, 0), &plain);
    // The raster holds the glyph: some coverage, on white texels.
    GlyphRaster raster = face->render(line.glyphs[0].glyph);
    int covered = 0;
    // Counts pixels that are more than about half covered.
    for (uint8_t a : raster.alpha) covered += a > 128;
    EXPECT_GT(covered, 20);
    // uv0 times PAGE_SIZE gives the glyph's corner in texels; the sample lies halfway across and
    // one row down from it.
    glm::u8vec4 texel = atlas.page(plain.page)
                            ->image()
                            ->get_pixel(int(plain.uv0.x * FontAtlas::PAGE_SIZE + plain.size.x / 2),
                                        int(plain.uv0.y * FontAtlas::PAGE_SIZE + 1));
    // Red is full whatever the coverage at this texel, which is held in alpha and not checked
    // here.
    EXPECT_EQ(texel.x, 255);
}

// A space has nothing to draw, so it gets page -1, but its advance still counts in the line width.
// Drawing code has to skip such glyphs without losing their advance.
TEST(FontAtlas, BlankGlyphsTakeNoRoom) {
    Font font = Font::ui(500);
    TextLine line = font.shape(std::string_view(" "), 20);
    ASSERT_EQ(line.glyphs.size(), 1u);
    EXPECT_EQ(FontAtlas::get().glyph(line.glyphs[0].face, line.glyphs[0].glyph).page, -1);
    EXPECT_GT(line.width, 0.0f);
}

struct Utf8Case {
    const char* name;
    // May be malformed UTF-8; the expected code points then hold U+FFFD in place of the bad bytes.
    std::string bytes;
    std::u32string code_points;
};

class FontUtf8 : public testing::TestWithParam<Utf8Case> {};

TEST_P(FontUtf8, DecodesCodePoints) {
    EXPECT_EQ(utf8_to_u32(GetParam().bytes), GetParam().code_points);
    // The length must count replacement characters just as the decoder emits them, or the two
    // would disagree on broken text.
    EXPECT_EQ(utf8_length(GetParam().bytes), GetParam().code_points.size());
}

// After a failure the decoder moves on by one byte, so each bad byte gives its own U+FFFD: the
// cut-off E3 81 gives two and the encoded surrogate ED A0 80 gives three. In the valid row, F0 9F
// 8F 90 carries the bits 1F, 0F and 10, which join to 1F3D0.
INSTANTIATE_TEST_SUITE_P(Cases, FontUtf8,
                         testing::Values(Utf8Case{"ascii", "abc", U"abc"}, Utf8Case{"accents", "ção", U"ção"},
                                         Utf8Case{"four_bytes", "\xF0\x9F\x8F\x90", U"\U0001F3D0"},
                                         Utf8Case{"stray_continuation", "a\x80z", U"a\uFFFDz"},
                                         Utf8Case{"truncated_sequence", "a\xE3\x81", U"a\uFFFD\uFFFD"},
                                         Utf8Case{"overlong", "\xC0\xAF", U"\uFFFD\uFFFD"},
                                         Utf8Case{"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"}),
                         [](const testing::TestParamInfo<Utf8Case>& info) {
                             return std::string(info.param.name);
                         });

// Covers one, two and four byte forms: ç is U+00E7, whose bits split into 3 and 27 hex, giving C3
// A7.
TEST(FontUtf8, EncodesBack) {
    EXPECT_EQ(u32_to_utf8(U"Bloqueio! \U0001F3D0 ç"), "Bloqueio! \xF0\x9F\x8F\x90 \xC3\xA7");
}
