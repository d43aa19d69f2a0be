/*
 * Checks text from measuring to drawing: label and button sizes, wrapping and cutting, the markup
 * parser of the rich text label, and the draw commands that controls emit. Size tests derive their
 * expectations from the control's own font, so they don't depend on the metrics of one typeface.
 * Parser tests need no screen and compare the returned spans directly. Drawing tests collect a
 * draw list from the interface and inspect its commands, whose order matters because later ones
 * paint over earlier ones.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/resource/font_utf8.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/color_rect.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/rich_text_label.hpp"
#include "engine/ui/scroll_container.hpp"
#include "engine/ui/vbox_container.hpp"
#include "ui_test_util.hpp"

using namespace engine;

namespace {

// No layout pass is run: the minimum has to follow each setter at once, when it is next asked for.
TEST(LabelText, MinimumSizeFollowsTheText) {
    ui_test::Screen screen;
    auto* label = screen.root->make_child<Label>("L", "Saque");
    glm::vec2 one = label->get_combined_minimum_size();
    // The minimum is the text's width rounded up to a whole unit, so the last letter isn't
    // squeezed by a fraction.
    EXPECT_NEAR(one.x, std::ceil(label->font().width("Saque", label->font_size())), 0.01f);
    label->set_text("Saque\nBloqueio");
    // Two lines should be about twice as high as one; the factor 1.9 leaves room for rounding.
    EXPECT_GT(label->get_combined_minimum_size().y, 1.9f * one.y);
    label->set_font_size(32);
    EXPECT_GT(label->get_combined_minimum_size().x, one.x * 1.5f);
}

TEST(LabelText, WrapsAtItsWidthAndGrowsInABox) {
    ui_test::Screen screen;
    auto* box = screen.root->make_child<VBoxContainer>();
    // Fixes the width at 160 but leaves the height at 0, so any height the box gets comes from the
    // label.
    box->set_custom_minimum_size({160, 0});
    auto* label = box->make_child<Label>("L", "Partida por tempo no ginásio com placar corrido");
    label->set_autowrap(Label::Wrap::WORD);
    screen.layout();
    std::vector<std::string> lines = label->shown_lines();
    // Guards the test itself: if the text fitted on one line, the checks below would pass without
    // any wrapping.
    ASSERT_GT(lines.size(), 1u);
    for (const std::string& line : lines) EXPECT_LE(label->font().width(line, label->font_size()), 160.0f);
    // A label that didn't wrap would widen the box to its full text; this one has to settle for
    // the 160 it is given.
    EXPECT_EQ(label->size().x, 160.0f);
    // The label must be high enough for every line it shows, less one unit for rounding.
    EXPECT_GE(label->size().y, float(lines.size()) * label->font().line_height(label->font_size()) - 1.0f);
}

// Puts the same text in a plain and a wrapping button to show the difference: the first forces the
// box wider than 180, the second adapts to it.
TEST(ButtonText, AWrappingButtonKeepsItsBoxWidthAndGrowsTaller) {
    ui_test::Screen screen;
    auto* box = screen.root->make_child<VBoxContainer>();
    box->set_custom_minimum_size({180, 0});
    const std::string text = "Próximo bônus em 7h 48min";
    auto* plain = box->make_child<Button>("Plain", text);
    auto* wrapping = box->make_child<Button>("Wrapping", text);
    wrapping->set_autowrap(true);
    screen.layout();
    screen.layout();  // the wrapped height follows the width of the last layout
    EXPECT_GT(box->size().x, 180.0f) << "a plain button widens its box";
    // The plain button holds the box open, so it has to go before the box can return to 180. The
    // two passes after it are needed again because the width changes first and the wrapped height
    // follows.
    box->remove_child(plain);
    screen.layout();
    screen.layout();
    EXPECT_EQ(wrapping->size().x, 180.0f) << "the wrapping one takes the box's width";
    const float line = wrapping->font().line_height(wrapping->get_theme_font_size("font_size"));
    EXPECT_GE(wrapping->size().y, 2.0f * line) << "its text breaks into lines";
}

TEST(LabelText, EllipsisCutsAndUppercaseKnowsAccents) {
    ui_test::Screen screen;
    auto* label = screen.root->make_child<Label>("L", "procurando salas por toda parte");
    label->set_text_overrun(Label::Overrun::ELLIPSIS);
    label->set_custom_minimum_size({120, 0});
    screen.layout();
    // A label that may cut its text needs no width of its own. This is the control's own minimum,
    // which leaves out the custom 120 set above.
    EXPECT_EQ(label->get_minimum_size().x, 0.0f);
    std::vector<std::string> lines = label->shown_lines();
    ASSERT_EQ(lines.size(), 1u);
    // Decoded to code points first, since the last byte of a UTF-8 string isn't necessarily a
    // whole character.
    EXPECT_EQ(utf8_to_u32(lines[0]).back(), Font::ELLIPSIS);
    // Turned off again so that the next check sees the complete text and not a shortened one.
    label->set_text_overrun(Label::Overrun::NONE);
    label->set_text("ação limão");
    label->set_uppercase(true);
    // The letters Ç, Ã and Õ-like accents lie outside ASCII, so a conversion byte by byte would
    // leave them in lower case.
    EXPECT_EQ(label->shown_lines(), std::vector<std::string>{"AÇÃO LIMÃO"});
}

TEST(LabelText, DrawsShadowThenOutlineThenLetters) {
    ui_test::Screen screen;
    auto* label = screen.root->make_child<Label>("L", "Oi");
    label->set_font_color(Color(1, 1, 1));
    label->set_outline(8, Color(0, 0, 1));
    label->set_shadow(Color(0, 0, 0, 0.5f), {0, 10});
    screen.layout();
    DrawList list;
    screen.ui.collect(list);
    std::vector<Color> colours;
    for (const DrawCommand& c : list.commands())
        if (c.kind == DrawCommand::Kind::TEXTURE && c.glyph) colours.push_back(c.color);
    // The passes come one after another for the whole text, two glyphs each: 0 and 1 are the
    // shadow, 2 and 3 the outline, 4 and 5 the letters. The checks below look at the first glyph
    // of each pass.
    ASSERT_EQ(colours.size(), 6u);  // two letters, three passes
    EXPECT_EQ(colours[0], Color(0, 0, 0, 0.5f));
    EXPECT_EQ(colours[2], Color(0, 0, 1));
    EXPECT_EQ(colours[4], Color(1, 1, 1));
}

// A markup string with the text it must show and the colours of the spans it must split into.
struct MarkupCase {
    const char* name;
    const char* markup;
    const char* plain;
    // An empty entry means the span has no colour of its own, which differs from a span explicitly
    // coloured white.
    std::vector<std::optional<uint32_t>> colours;  // one per span, rgb24
};

class RichTextMarkup : public testing::TestWithParam<MarkupCase> {};

TEST_P(RichTextMarkup, Parses) {
    std::vector<RichTextLabel::Span> spans = RichTextLabel::parse(GetParam().markup);
    std::u32string plain;
    for (const auto& s : spans) plain += s.text;
    EXPECT_EQ(u32_to_utf8(plain), GetParam().plain);
    // The spans are matched by index below, so a different count has to end the test here.
    ASSERT_EQ(spans.size(), GetParam().colours.size());
    for (size_t i = 0; i < spans.size(); ++i) {
        const auto& want = GetParam().colours[i];
        // Both sides must agree on having a colour before either is read; otherwise the comparison
        // below would read an empty optional.
        ASSERT_EQ(spans[i].color.has_value(), want.has_value()) << i;
        if (want) {
            // Compared as hex strings, which sidesteps float rounding and gives a readable message
            // on failure.
            EXPECT_EQ(spans[i].color->to_hex(), Color::from_rgb24(*want).to_hex()) << i;
        }
    }
}

// Markup the parser can't use stays in the text as typed and doesn't split it, so those cases
// expect a single uncoloured span. In the nested case closing the inner colour brings back the
// outer one, hence red, green, red for "abc".
INSTANTIATE_TEST_SUITE_P(
    Cases, RichTextMarkup,
    testing::Values(
        MarkupCase{"team_title",
                   "[color=#3373e6]AZUL[/color]  x  [color=#e8432e]VERMELHO[/color]",
                   "AZUL  x  VERMELHO",
                   {0x3373e6, std::nullopt, 0xe8432e}},
        MarkupCase{"hex_without_hash", "[color=dddddd]3s[/color]", "3s", {0xdddddd}},
        MarkupCase{"nested_returns_to_outer",
                   "[color=#ff0000]a[color=#00ff00]b[/color]c[/color]",
                   "abc",
                   {0xff0000, 0x00ff00, 0xff0000}},
        MarkupCase{"unknown_tag_shows_as_written", "[wave]oi[/wave]", "[wave]oi[/wave]", {std::nullopt}},
        MarkupCase{"bad_colour_shows_as_written", "[color=banana]x", "[color=banana]x", {std::nullopt}},
        MarkupCase{"unclosed_bracket", "nota [sem fim", "nota [sem fim", {std::nullopt}},
        MarkupCase{"escaped_brackets", "[lb]b[rb]", "[b]", {std::nullopt}}),
    [](const testing::TestParamInfo<MarkupCase>& info) { return std::string(info.param.name); });

// The name holds a complete colour tag and an opening bold tag, wrapped in a team colour the way a
// game would show it.
TEST(RichTextEscape, PlayerNamesNeverBecomeMarkup) {
    std::string name = "[color=#ff0000]Hacker[/color][b]";
    std::string markup = "[color=#3373e6]" + RichTextLabel::escape(name) + "[/color]";
    std::vector<RichTextLabel::Span> spans = RichTextLabel::parse(markup);
    // One span proves that the closing tag inside the name didn't end the outer colour; the text
    // check then shows that escaping is undone in the output.
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(u32_to_utf8(spans[0].text), name);
    EXPECT_EQ(spans[0].color->to_hex(), "#3373e6");
    EXPECT_FALSE(spans[0].bold);
}

TEST(RichTextLayout, FitContentGrowsWithLinesAndBoldIsWider) {
    ui_test::Screen screen;
    auto* box = screen.root->make_child<VBoxContainer>();
    box->set_custom_minimum_size({150, 0});
    auto* rich = box->make_child<RichTextLabel>("R", "uma linha");
    rich->set_fit_content(true);
    screen.layout();
    // The height of one line serves as the unit for the wrapped text below.
    float one = rich->size().y;
    EXPECT_EQ(rich->line_count(), 1);
    rich->set_text("[color=#ffd23f]Missão completa:[/color] vencer três partidas seguidas no ginásio");
    screen.layout();
    EXPECT_GT(rich->line_count(), 1);
    // The height should grow in step with the line count; the tolerance allows two units for each
    // line.
    EXPECT_NEAR(rich->size().y, one * float(rich->line_count()), 2.0f * float(rich->line_count()));
    auto* a = screen.root->make_child<RichTextLabel>("A", "Bloqueio");
    auto* b = screen.root->make_child<RichTextLabel>("B", "[b]Bloqueio[/b]");
    for (auto* r : {a, b}) {
        r->set_fit_content(true);
        // Without wrapping the width follows the text, so the same word can be compared in regular
        // and bold.
        r->set_autowrap(RichTextLabel::Wrap::OFF);
    }
    screen.layout();
    EXPECT_GT(b->size().x, a->size().x);
}

// --- drawing --------------------------------------------------------------------------

TEST(CanvasDrawing, ModulateIsInheritedAndSelfModulateIsNot) {
    // The parent gets both kinds of tint so that one draw list shows which of them reaches the
    // child.
    ui_test::Screen screen;
    auto* parent = screen.root->make_child<ColorRect>("P", Color(1, 1, 1));
    parent->set_custom_minimum_size({100, 100});
    parent->set_modulate(Color(1, 1, 1, 0.5f));
    parent->set_self_modulate(Color(1, 0, 0, 1));
    auto* child = parent->make_child<ColorRect>("C", Color(0, 1, 0));
    child->set_custom_minimum_size({10, 10});
    DrawList list;
    screen.ui.collect(list);
    ASSERT_EQ(list.commands().size(), 2u);
    // The parent is drawn first, with both tints: white times half alpha times red. The child
    // takes over the half alpha but stays green; had the parent's own red been passed on, it would
    // come out black.
    EXPECT_EQ(list.commands()[0].color, Color(1, 0, 0, 0.5f));
    EXPECT_EQ(list.commands()[1].color, Color(0, 1, 0, 0.5f));
}

TEST(CanvasDrawing, PivotScaleAndRotationReachTheTransform) {
    ui_test::Screen screen;
    auto* card = screen.root->make_child<ColorRect>("Card");
    card->set_offset(Control::SIDE_LEFT, 100);
    card->set_offset(Control::SIDE_TOP, 100);
    card->set_offset(Control::SIDE_RIGHT, 200);
    card->set_offset(Control::SIDE_BOTTOM, 200);
    // The card covers 100..200 on both axes, so this pivot is its centre, at (150, 150) on the
    // screen.
    card->set_pivot_offset({50, 50});
    card->set_scale({2, 2});
    DrawList list;
    screen.ui.collect(list);
    const glm::mat3& t = list.commands()[0].transform;
    // Scaling by 2 doubles each corner's distance of 50 from the pivot: 150 - 100 = 50 and 150 +
    // 100 = 250. The transform takes points local to the card, so its own corner is (0, 0).
    EXPECT_EQ(glm::vec2(t * glm::vec3(0, 0, 1)), glm::vec2(50, 50));
    EXPECT_EQ(glm::vec2(t * glm::vec3(100, 100, 1)), glm::vec2(250, 250));
    // Hit tests follow the scaled card.
    EXPECT_EQ(screen.ui.control_at({60, 60}), card);
    // The scale is reset so that the next numbers show the rotation alone.
    card->set_scale({1, 1});
    card->set_rotation(float(M_PI / 2));
    // Emptied first, so that command 0 below comes from the second pass and not from the first.
    list.clear();
    screen.ui.collect(list);
    glm::vec2 corner = glm::vec2(list.commands()[0].transform * glm::vec3(0, 0, 1));
    // A quarter turn about (150, 150) carries the top-left corner to the top right, (200, 100), as
    // y points down. The cosine of a rounded pi / 2 isn't exactly 0, hence the tolerance.
    EXPECT_NEAR(corner.x, 200.0f, 1e-3f);
    EXPECT_NEAR(corner.y, 100.0f, 1e-3f);
}

TEST(CanvasDrawing, ScrollClipsItsContent) {
    ui_test::Screen screen;
    auto* scroll = screen.root->make_child<ScrollContainer>("S");
    scroll->set_custom_minimum_size({100, 100});
    auto* content = scroll->make_child<ColorRect>("Content");
    // Four times as high as the view, so there is something to clip and a reason for a scroll bar.
    content->set_custom_minimum_size({50, 400});
    DrawList list;
    screen.ui.collect(list);
    std::vector<DrawCommand::Kind> kinds;
    for (const DrawCommand& c : list.commands()) kinds.push_back(c.kind);
    using K = DrawCommand::Kind;
    // The content between a clip push and pop, then the bar over it.
    ASSERT_GE(kinds.size(), 4u);
    auto push = std::find(kinds.begin(), kinds.end(), K::CLIP_PUSH);
    auto pop = std::find(kinds.begin(), kinds.end(), K::CLIP_POP);
    // Both iterators are used for indexing and stepping below, so a missing clip command has to
    // stop the test.
    ASSERT_NE(push, kinds.end());
    ASSERT_NE(pop, kinds.end());
    EXPECT_LT(push, pop);
    EXPECT_EQ(list.commands()[size_t(push - kinds.begin())].rect, Rect2(0, 0, 100, 100));
    EXPECT_EQ(*(push + 1), K::BOX);
    // The content is widened from 50 to 92, which is 8 less than the view, and keeps its full
    // height of 400: the clip cuts the picture, not the control.
    EXPECT_EQ(list.commands()[size_t(push - kinds.begin()) + 1].rect.size, glm::vec2(92, 400));
    // The distance from the pop to the end counts the pop itself, so more than 1 means at least
    // one command follows it.
    EXPECT_GT(kinds.end() - pop, 1);  // the scroll bar is drawn after the clip
}

// The child is never hidden itself; it must vanish because its parent is.
TEST(CanvasDrawing, HiddenSubtreesDrawNothing) {
    ui_test::Screen screen;
    auto* parent = screen.root->make_child<ColorRect>("P");
    parent->set_custom_minimum_size({10, 10});
    parent->make_child<ColorRect>("C")->set_custom_minimum_size({10, 10});
    parent->hide();
    DrawList list;
    screen.ui.collect(list);
    EXPECT_TRUE(list.commands().empty());
}

}  // namespace
