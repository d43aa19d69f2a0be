/*
 * Checks the theme's values and behaviour through plain values, texture images and draw commands
 * instead of a rendered picture. Number formatting, the coin and knob textures and the style boxes
 * are tested by calling UiTheme directly. Tests that need theme lookup, layout or input build a
 * ThemedScreen, whose root carries the theme, and add widgets below it. They then read the
 * resolved theme items, collect a DrawList, or send mouse events at a widget's position. Positions
 * and sizes mean something only after a layout pass, so the helpers run one before they are used.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/scene_tree.hpp"
#include "engine/input/input_codes.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/ui_root.hpp"
#include "src/ui/ui_theme.hpp"

using engine::Button;
using engine::Color;
using engine::DrawCommand;
using engine::DrawList;
using engine::StyleBoxFlat;
using tarku::UiTheme;

namespace {

// A screen whose root carries the shared theme, as every menu screen does.
struct ThemedScreen {
    // Declared before ui, because members are initialised in declaration order and ui is a
    // reference obtained from this tree.
    engine::SceneTree tree;
    engine::UiRoot& ui = engine::UiRoot::of(tree);
    engine::Control* root = nullptr;
    ThemedScreen() {
        ui.set_viewport_size({1280, 720});
        root = tree.root()->make_child<engine::Control>("Root");
        root->set_anchors_and_offsets_preset(engine::Control::LayoutPreset::FULL_RECT);
        // The root fills the viewport, so it is taken out of mouse handling and leaves clicks to
        // the widgets under it.
        root->set_mouse_filter(engine::Control::MouseFilter::IGNORE);
        root->set_theme(UiTheme::make());
    }
    // Collects into a new list on each call, so two results can be compared as before and after a
    // state change.
    DrawList draw() {
        DrawList list;
        ui.collect(list);
        return list;
    }
    // Sends a press and a release at the same point, with layout updated first so the hit test
    // sees current rects. The caller works out the point before this runs, so the widget must
    // already have been laid out by then.
    void click(glm::vec2 at) {
        ui.update_layout();
        ui.input(engine::InputEvent::mouse_button_event(engine::MOUSE_LEFT, true, at));
        ui.input(engine::InputEvent::mouse_button_event(engine::MOUSE_LEFT, false, at));
    }
};

// Comparing hex text works at byte precision, so tiny float differences from lightening or
// darkening do not fail a test, and a failure prints readable colours.
std::string hex(const Color& c) {
    return c.to_hex();
}

glm::u8vec4 pixel(const std::shared_ptr<engine::Texture>& t, int x, int y) {
    return t->image()->get_pixel(x, y);
}

// Exact match of the rounded colour bytes. Alpha is left out, so a half-transparent edge pixel
// still counts as its colour; callers that care check p.w themselves.
bool is_colour(glm::u8vec4 p, const Color& c) {
    auto byte = [](float v) { return int(std::lround(v * 255.0f)); };
    return p.x == byte(c.r) && p.y == byte(c.g) && p.z == byte(c.b);
}

// --- thousands --------------------------------------------------------------------------

struct ThousandsCase {
    int64_t n;
    const char* text;
};

class UiThemeThousands : public testing::TestWithParam<ThousandsCase> {};

TEST_P(UiThemeThousands, GroupsDigitsByThree) {
    EXPECT_EQ(UiTheme::thousands(GetParam().n), GetParam().text);
}

// The values sit on both sides of a group boundary, 999 and 1000, and cover the sign: -5 must not
// gain a separator. The int64_t minimum has no positive counterpart in its type, so code that
// simply negates the number first would overflow on it.
INSTANTIATE_TEST_SUITE_P(
    Cases, UiThemeThousands,
    testing::Values(ThousandsCase{0, "0"}, ThousandsCase{999, "999"}, ThousandsCase{1000, "1.000"},
                    ThousandsCase{1234567, "1.234.567"}, ThousandsCase{-1234567, "-1.234.567"},
                    ThousandsCase{-5, "-5"}, ThousandsCase{100000, "100.000"},
                    ThousandsCase{std::numeric_limits<int64_t>::min(), "-9.223.372.036.854.775.808"}));

// --- coin and knob ----------------------------------------------------------------------

// INK pixels of the coin's middle row counted from the left edge, among the
// pixels inside the disc (opacity at least one half).
int rim_width(const std::shared_ptr<engine::Texture>& coin) {
    int size = coin->width();
    // A 26 px coin has its centre between rows 12 and 13; this picks row 12.
    int row = (size - 1) / 2;
    int count = 0;
    for (int x = 0; x < size / 2; ++x) {
        glm::u8vec4 p = pixel(coin, x, row);
        // Faint pixels before the rim are skipped and not counted. The first solid pixel that is
        // not INK ends the loop, so the result is one unbroken run from the edge, and 0 if the
        // disc starts with another colour.
        if (p.w < 128) continue;
        if (!is_colour(p, UiTheme::INK)) break;
        ++count;
    }
    return count;
}

TEST(UiThemeCoin, RimIsAtLeastTwoPixelsAndGrowsWithSize) {
    EXPECT_EQ(rim_width(UiTheme::coin(10)), 2);
    // 9 in 100 is the proportional case. At that ratio a 10 px coin would have a rim of about one
    // pixel, so the 2 above shows the minimum at work.
    EXPECT_EQ(rim_width(UiTheme::coin(100)), 9);
}

TEST(UiThemeCoin, FaceRingShineAndSmoothEdge) {
    auto coin = UiTheme::coin(26);
    ASSERT_EQ(coin->width(), 26);
    ASSERT_EQ(coin->height(), 26);
    EXPECT_EQ(pixel(coin, 0, 0).w, 0);  // outside the disc
    glm::u8vec4 centre = pixel(coin, 13, 13);
    EXPECT_EQ(centre.w, 255);
    EXPECT_TRUE(is_colour(centre, UiTheme::COIN_GOLD));
    EXPECT_TRUE(is_colour(pixel(coin, 8, 7), UiTheme::COIN_GOLD.lightened(0.45f)));  // shine, upper left
    EXPECT_TRUE(is_colour(pixel(coin, 16, 15), UiTheme::COIN_GOLD));                 // no shine lower right
    // The inner ring at 0.62 c from the centre along the middle row.
    float c = 12.5f;
    // With c = 12.5 this is 12.5 + 7.75 + 0.3 = 20.55, rounded up to column 21. That pixel is 8.5
    // px right of the centre, just beyond the ring's 7.75 px radius.
    int ring_x = int(std::ceil(c + 0.62f * c + 0.3f));
    EXPECT_TRUE(is_colour(pixel(coin, ring_x, 12), UiTheme::COIN_GOLD.darkened(0.25f)));
    // Partial opacity only on the edge.
    glm::u8vec4 edge = pixel(coin, 0, 12);
    // Column 0 in row 12 is about 12.51 px from the centre at (12.5, 12.5), right at the disc's
    // radius, so it is neither clear nor solid.
    EXPECT_GT(edge.w, 0);
    EXPECT_LT(edge.w, 255);
}

TEST(UiThemeKnob, WhiteFaceGoldRim) {
    auto knob = UiTheme::knob(Color(1, 1, 1));
    ASSERT_EQ(knob->width(), 28);
    EXPECT_EQ(pixel(knob, 14, 14), glm::u8vec4(255, 255, 255, 255));
    glm::u8vec4 rim = pixel(knob, 14, 2);  // d = 11.5: past c - 3 = 10.5
    EXPECT_TRUE(is_colour(rim, UiTheme::SUN.darkened(0.35f)));
    // Darkening by 0.35 keeps 65% of each channel: a red of 255 becomes 165.75, which rounds to
    // 166, or a6.
    EXPECT_EQ(hex(UiTheme::SUN.darkened(0.35f)), "#a68929");
    EXPECT_EQ(pixel(knob, 0, 0).w, 0);
}

// --- the box and button rules ------------------------------------------------------------

struct BoxCase {
    const char* name;
    // No value and a fully transparent colour are separate cases that must both end with no
    // visible border.
    std::optional<Color> border;
    int lip;
    // Left, top, right, bottom; the lip is therefore the last component.
    glm::vec4 borders;
    float bottom_margin;
};

class UiThemeBox : public testing::TestWithParam<BoxCase> {};

TEST_P(UiThemeBox, BordersAndMargins) {
    auto box = UiTheme::box(UiTheme::SUN, 14, GetParam().border, GetParam().lip);
    // A width counts only if its border can be seen. With a transparent border colour the expected
    // widths are zero whatever border_width holds.
    bool drawn_border = box->border_color.a > 0.0f;
    EXPECT_EQ(drawn_border ? box->border_width : glm::vec4(0.0f), GetParam().borders);
    EXPECT_EQ(box->content_margin, glm::vec4(20, 10, 20, GetParam().bottom_margin));
    EXPECT_EQ(box->corner_radius, glm::vec4(14));
}

// A lip of 5 raises the bottom margin from 10 to 14, while a lip of 1 leaves it at 10. The same
// lip of 5 with a transparent border adds nothing. With a visible border and no lip, the box gets
// an even 2 px frame. The names become test name suffixes, so they must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, UiThemeBox,
    testing::Values(BoxCase{"no_border", std::nullopt, 0, glm::vec4(0), 10},
                    BoxCase{"transparent_border", Color(0, 0, 0, 0), 5, glm::vec4(0), 10},
                    BoxCase{"lip", UiTheme::INK, 5, glm::vec4(0, 0, 0, 5), 14},
                    BoxCase{"thin_lip", UiTheme::INK, 1, glm::vec4(0, 0, 0, 1), 10},
                    BoxCase{"frame", UiTheme::INK, 0, glm::vec4(2), 10}),
    [](const testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

struct VariantCase {
    const char* variant;
    const char* normal;
    const char* edge;
    const char* hover;
    const char* pressed;
    const char* text;
};

class UiThemeButtonColours : public testing::TestWithParam<VariantCase> {};

TEST_P(UiThemeButtonColours, MatchTheTable) {
    ThemedScreen screen;
    auto* b = screen.root->make_child<Button>("B", "Jogar");
    b->set_theme_type_variation(GetParam().variant);
    EXPECT_EQ(hex(b->get_theme_stylebox("normal")->bg_color), GetParam().normal);
    EXPECT_EQ(hex(b->get_theme_stylebox("normal")->border_color), GetParam().edge);
    EXPECT_EQ(hex(b->get_theme_stylebox("hover")->bg_color), GetParam().hover);
    EXPECT_EQ(hex(b->get_theme_stylebox("pressed")->bg_color), GetParam().pressed);
    // A button that is held down keeps the pressed face when the pointer is over it, instead of
    // switching to the hover colour.
    EXPECT_EQ(hex(b->get_theme_stylebox("hover_pressed")->bg_color), GetParam().pressed);
    EXPECT_EQ(hex(b->get_theme_color("font_color")), GetParam().text);
    // Every variant takes the plain button's weight-600 font at size 22.
    EXPECT_EQ(b->font().weight(), 600);
    EXPECT_EQ(b->get_theme_font_size("font_size"), 22);
    // The focus ring: unfilled, 3 px of half-opaque ink, 3 px outside.
    auto focus = b->get_theme_stylebox("focus");
    EXPECT_FALSE(focus->draw_center);
    EXPECT_EQ(focus->border_width, glm::vec4(3));
    EXPECT_EQ(focus->expand_margin, glm::vec4(3));
    EXPECT_EQ(focus->corner_radius, glm::vec4(16));
    EXPECT_EQ(focus->border_color, UiTheme::INK.with_alpha(0.5f));
}

// The edge is the normal face at 72%: ff gives 183.6, so b8. Hover moves 12% towards white: d2 is
// 210, and 210 + 0.12 * 45 = 215.4, so d7. Pressed is the face at 92%: ff gives 234.6, so eb. A
// changed face colour therefore changes the whole row except perhaps the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, UiThemeButtonColours,
    testing::Values(VariantCase{"Button", "#ffd23f", "#b8972d", "#ffd756", "#ebc13a", "#1d2a44"},
                    VariantCase{"BlueButton", "#4080ff", "#2e5cb8", "#578fff", "#3b75eb", "#ffffff"},
                    VariantCase{"RedButton", "#f24d4d", "#ae3737", "#f46262", "#df4646", "#ffffff"},
                    VariantCase{"GhostButton", "#edf2ff", "#abaeb8", "#eff4ff", "#dadfeb", "#1d2a44"}),
    [](const testing::TestParamInfo<VariantCase>& info) { return std::string(info.param.variant); });

// Filters by kind and by whether the command is a glyph, keeping draw order. The pointers lead
// into the list's own commands, so the list must outlive the result and stay unchanged; callers
// keep it in a named variable.
std::vector<const DrawCommand*> of_kind(const DrawList& list, DrawCommand::Kind kind, bool glyphs) {
    std::vector<const DrawCommand*> out;
    for (const DrawCommand& c : list.commands())
        if (c.kind == kind && c.glyph == glyphs) out.push_back(&c);
    return out;
}

TEST(UiThemeButtonLook, DisabledBlueButtonFadesAndKeepsItsLip) {
    ThemedScreen screen;
    auto* b = screen.root->make_child<Button>("B", "Entrar");
    b->set_theme_type_variation("BlueButton");
    b->set_disabled(true);
    DrawList list = screen.draw();
    auto boxes = of_kind(list, DrawCommand::Kind::BOX, false);
    // Exactly one box: the disabled button draws its face and lip together, with no focus ring
    // beside it.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FLOAT_EQ(boxes[0]->color.a, 0.35f);
    EXPECT_FLOAT_EQ(boxes[0]->border_color.a, 0.35f);
    EXPECT_EQ(boxes[0]->borders, glm::vec4(0, 0, 0, 5));
    auto glyphs = of_kind(list, DrawCommand::Kind::TEXTURE, true);
    // Stops the test when there are no glyphs, since the loop below would otherwise pass without
    // checking anything.
    ASSERT_FALSE(glyphs.empty());
    for (const DrawCommand* g : glyphs) EXPECT_FLOAT_EQ(g->color.a, 0.5f);
}

TEST(UiThemeButtonLook, PressedFaceSinksOntoAThinLip) {
    ThemedScreen screen;
    auto* b = screen.root->make_child<Button>("B", "Jogar");
    // Toggle mode lets set_pressed hold the button down across a draw without any mouse input.
    b->set_toggle_mode(true);
    // Top of the first glyph in draw order, or -1 if there is none. Both draws show the same text,
    // so the difference is how far the letters moved.
    auto glyph_top = [](const DrawList& list) {
        for (const DrawCommand& c : list.commands())
            if (c.glyph) return c.rect.position.y;
        return -1.0f;
    };
    auto lip = [](const DrawList& list) {
        for (const DrawCommand& c : list.commands())
            if (c.kind == DrawCommand::Kind::BOX) return c.borders.w;
        return -1.0f;
    };
    DrawList up = screen.draw();
    // Read after the first draw, when the button has its size.
    glm::vec2 size_up = b->size();
    b->set_pressed(true);
    DrawList down = screen.draw();
    // The letters move down by 4 px, the same amount the lip shrinks, from 5 to 1, so the face
    // seems to sink while the outer size stays fixed.
    EXPECT_FLOAT_EQ(glyph_top(down) - glyph_top(up), 4.0f);
    EXPECT_FLOAT_EQ(lip(up), 5.0f);
    EXPECT_FLOAT_EQ(lip(down), 1.0f);
    EXPECT_EQ(b->size(), size_up);  // the button keeps its size
}

TEST(UiThemeLabels, VariantsAndThePlainLabel) {
    ThemedScreen screen;
    auto* plain = screen.root->make_child<engine::Label>("Plain", "oi");
    auto* title = screen.root->make_child<engine::Label>("Title", "TARKU");
    title->set_theme_type_variation("TitleLabel");
    auto* header = screen.root->make_child<engine::Label>("Header", "Loja");
    header->set_theme_type_variation("HeaderLabel");
    auto* muted = screen.root->make_child<engine::Label>("Muted", "procurando...");
    muted->set_theme_type_variation("MutedLabel");

    EXPECT_EQ(plain->font().weight(), 500);
    EXPECT_EQ(plain->font_size(), 22);
    EXPECT_EQ(plain->get_theme_color("font_color"), UiTheme::INK);
    EXPECT_EQ(title->font().weight(), 700);
    EXPECT_EQ(title->font_size(), 104);
    EXPECT_EQ(title->get_theme_color("font_color"), Color(1, 1, 1));
    EXPECT_EQ(title->get_theme_color("font_outline_color"), UiTheme::INK);
    EXPECT_EQ(title->get_theme_constant("outline_size"), 22);
    EXPECT_EQ(title->get_theme_color("font_shadow_color"), Color(0.0f, 0.05f, 0.2f, 0.35f));
    EXPECT_EQ(title->get_theme_constant("shadow_offset_x"), 0);
    EXPECT_EQ(title->get_theme_constant("shadow_offset_y"), 10);
    EXPECT_EQ(header->font().weight(), 650);
    EXPECT_EQ(header->font_size(), 26);
    EXPECT_EQ(muted->font_size(), 17);
    EXPECT_EQ(muted->get_theme_color("font_color"), UiTheme::MUTED);
    // The font really is variable: the title weight is wider than the plain one.
    EXPECT_GT(title->font().width("TARKU", 40), plain->font().width("TARKU", 40));
}

TEST(UiThemeMake, EachCallBuildsAnEqualButSeparateTheme) {
    auto a = UiTheme::make();
    auto b = UiTheme::make();
    EXPECT_NE(a, b);
    // These compare shared pointers, not contents. Separate style boxes mean that editing one
    // theme's box leaves the other theme as it was.
    EXPECT_NE(a->stylebox("normal", "Button"), b->stylebox("normal", "Button"));
    EXPECT_EQ(a->stylebox("normal", "Button")->bg_color, b->stylebox("normal", "Button")->bg_color);
    EXPECT_EQ(a->constant("separation", "VBoxContainer"), 12);
    EXPECT_EQ(a->constant("separation", "HBoxContainer"), 10);
    EXPECT_EQ(a->constant("separation", "HSeparator"), 18);
    auto panel = a->stylebox("panel", "PanelContainer");
    EXPECT_EQ(panel->content_margin, glm::vec4(26));
    EXPECT_EQ(panel->corner_radius, glm::vec4(22));
    EXPECT_EQ(panel->shadow_size, 18);
    EXPECT_EQ(panel->shadow_offset, glm::vec2(0, 6));
    EXPECT_EQ(a->stylebox("focus", "LineEdit")->border_color, UiTheme::BLUE);
}

// --- segmented rows ---------------------------------------------------------------------

struct SegmentedScreen : ThemedScreen {
    engine::HBoxContainer* row = nullptr;
    std::vector<int> picks;
    // Passing -1 starts with no option selected. The callback captures this, so the object must
    // stay where it was built for as long as the row can be clicked.
    explicit SegmentedScreen(int selected) {
        auto made =
            UiTheme::segmented({"Curto", "Médio", "Longo"}, selected, [this](int i) { picks.push_back(i); });
        // The row moves into the tree, and the pointer that comes back is what the tests use from
        // here on.
        row = root->add_child(std::move(made));
        row->set_custom_minimum_size({600, 0});
        // Gives the buttons real rects now, because tests compute click positions from them before
        // click() runs its own layout pass.
        ui.update_layout();
    }
    // Gives null if the child is not a Button; the tests dereference the result directly, so the
    // row may hold nothing but buttons.
    Button* button(int i) const { return dynamic_cast<Button*>(row->child(i)); }
    std::vector<std::string> styles() const {
        std::vector<std::string> out;
        for (int i = 0; i < row->child_count(); ++i) out.push_back(button(i)->theme_type_variation());
        return out;
    }
};

TEST(UiThemeSegmented, SelectedOptionIsTheMainButton) {
    SegmentedScreen s(1);
    EXPECT_EQ(s.styles(), (std::vector<std::string>{"GhostButton", "Button", "GhostButton"}));
    EXPECT_TRUE(s.button(1)->is_pressed());
    // The buttons share the row's width.
    EXPECT_NEAR(s.button(0)->size().x, s.button(2)->size().x, 1.0f);
    // Building the row with an initial selection must not call the callback; it reports player
    // picks only.
    EXPECT_TRUE(s.picks.empty());
}

TEST(UiThemeSegmented, NothingSelectedUntilThePlayerPicks) {
    SegmentedScreen s(-1);
    EXPECT_EQ(s.styles(), (std::vector<std::string>{"GhostButton", "GhostButton", "GhostButton"}));
    s.click(s.button(2)->global_rect().center());
    EXPECT_EQ(s.styles(), (std::vector<std::string>{"GhostButton", "GhostButton", "Button"}));
    EXPECT_EQ(s.picks, std::vector<int>{2});
    s.click(s.button(0)->global_rect().center());
    EXPECT_EQ(s.styles(), (std::vector<std::string>{"Button", "GhostButton", "GhostButton"}));
    EXPECT_FALSE(s.button(2)->is_pressed());
    s.click(s.button(0)->global_rect().center());  // the pressed one stays pressed
    EXPECT_TRUE(s.button(0)->is_pressed());
    // Three clicks but two picks: clicking the option that is already selected neither releases it
    // nor reports it again.
    EXPECT_EQ(s.picks, (std::vector<int>{2, 0}));
}

TEST(UiThemeSegmented, SetSegmentedShowsWithoutPicking) {
    SegmentedScreen s(0);
    // Changing the selection from code updates styles and pressed states, yet picks stays empty,
    // so a caller can show a value without triggering its own handler.
    UiTheme::set_segmented(s.row, 2);
    EXPECT_EQ(s.styles(), (std::vector<std::string>{"GhostButton", "GhostButton", "Button"}));
    EXPECT_TRUE(s.button(2)->is_pressed());
    EXPECT_FALSE(s.button(0)->is_pressed());
    EXPECT_TRUE(s.picks.empty());
    // The last argument disables the whole row, including the selected button, so the click below
    // reports nothing. Leaving it out in the later call enables the buttons again.
    UiTheme::set_segmented(s.row, 0, false);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(s.button(i)->disabled());
    s.click(s.button(1)->global_rect().center());
    EXPECT_TRUE(s.picks.empty());
    UiTheme::set_segmented(s.row, 0);
    EXPECT_FALSE(s.button(1)->disabled());
}

}  // namespace
