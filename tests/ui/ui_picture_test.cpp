// Renders a themed panel offscreen and checks a few facts about the picture
// (button faces, lips, text ink, clipping), never an exact image. The picture
// is written to ui_pictures/ under the build folder for a human look.

#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "engine/app/app.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/canvas_renderer.hpp"
#include "engine/resource/image.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/center_container.hpp"
#include "engine/ui/color_rect.hpp"
#include "engine/ui/h_separator.hpp"
#include "engine/ui/h_slider.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/progress_bar.hpp"
#include "engine/ui/rich_text_label.hpp"
#include "engine/ui/scroll_container.hpp"
#include "engine/ui/texture_rect.hpp"
#include "engine/ui/ui_root.hpp"
#include "engine/ui/vbox_container.hpp"
#include "src/ui/ui_theme.hpp"
#include "tests/support/gl_driver.hpp"

namespace {

using namespace engine;
using tarku::UiTheme;

// Window size in layout units. The probes further down use widget rects directly as pixel
// positions, so the drawable has to have this size too.
constexpr int WIDTH = 900;
constexpr int HEIGHT = 720;

// Copies the current framebuffer into an Image, top row first. OpenGL hands back the bottom row
// first, so the rows are flipped: at a height of 720, image row 0 comes from buffer row 719. Needs
// a current GL context.
Image read_back(glm::ivec2 size) {
    Image image(size.x, size.y);
    std::vector<uint8_t> pixels(size_t(size.x) * size_t(size.y) * 4);
    // A row takes width * 4 bytes, already a multiple of 4, so this alignment adds no padding and
    // the index arithmetic below can treat rows as contiguous.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            const uint8_t* p = pixels.data() + (size_t(size.y - 1 - y) * size_t(size.x) + size_t(x)) * 4;
            // Alpha is forced to 255, so the saved PNG is opaque whatever blending left in the
            // framebuffer, and a pixel can be compared with a full RGBA value.
            image.set_pixel(x, y, glm::u8vec4(p[0], p[1], p[2], 255));
        }
    return image;
}

// Largest difference over red, green and blue, in byte steps from 0 to 255; alpha is ignored. A
// pixel (250, 212, 63) against a colour that rounds to (255, 210, 63) gives 5, so a limit of 3
// rejects it even though two channels are close.
int channel_gap(glm::u8vec4 p, const Color& c) {
    auto byte = [](float v) { return int(std::lround(v * 255.0f)); };
    return std::max(
        {std::abs(int(p.x) - byte(c.r)), std::abs(int(p.y) - byte(c.g)), std::abs(int(p.z) - byte(c.b))});
}

class UiPicture : public ::testing::Test {
protected:
    // A skip here keeps the test body from running, but TearDown still runs, so it has to cope
    // with a fixture that is only partly set up.
    void SetUp() override {
        test_support::keep_gl_driver_loaded();
        _app = std::make_unique<App>(AppOptions{.width = WIDTH, .height = HEIGHT, .vsync = false});
        if (!_app->has_display()) GTEST_SKIP() << "no GL display on this machine";
        _app->set_clear_color({0.16f, 0.3f, 0.55f, 1.0f});
        // Layout is given in window units and output in drawable pixels, which can differ on a
        // high-density display. The pixels are read inside the callback, straight after the canvas
        // has drawn them.
        _app->draw = [this] {
            glm::ivec2 drawable = _app->drawable_size();
            _canvas.draw(_app->tree(), glm::vec2(_app->window_size()), drawable);
            _picture = read_back(drawable);
        };
    }
    void TearDown() override {
        // The screen leaves the tree while the app that holds the tree still exists. After a
        // skipped SetUp _screen is null and nothing is removed.
        if (_app && _screen) _app->tree().root()->remove_child(_screen);
        _app.reset();
    }
    // Runs one frame, whose draw callback fills _picture, and saves the result. The returned
    // reference is to that member, so a second call overwrites what the first one returned. Widget
    // rects should be read after this call, once the frame has laid them out.
    const Image& frame(const std::string& name) {
        _app->run_frame(1.0 / 60.0);
        std::filesystem::create_directories("ui_pictures");
        EXPECT_EQ(_picture.save_png("ui_pictures/" + name + ".png"), "");
        return _picture;
    }

    std::unique_ptr<App> _app;
    CanvasRenderer _canvas;
    Image _picture;
    Control* _screen = nullptr;
};

TEST_F(UiPicture, ThemedPanelWithEveryWidget) {
    _screen = _app->tree().root()->make_child<CenterContainer>("Screen");
    _screen->set_anchors_and_offsets_preset(Control::LayoutPreset::FULL_RECT);
    _screen->set_theme(UiTheme::make());
    auto* card = _screen->make_child<PanelContainer>("Card");
    auto* column = card->make_child<VBoxContainer>("Column");
    column->set_custom_minimum_size({760, 0});

    auto* title = column->make_child<Label>("Title", "TARKU");
    title->set_theme_type_variation("TitleLabel");
    title->set_font_size(72);
    title->set_horizontal_alignment(Label::HorizontalAlignment::CENTER);

    auto* buttons = column->make_child<HBoxContainer>("Buttons");
    std::vector<Button*> variants;
    // Each string serves as both node name and theme variation. Comparing through std::string
    // compares the text; two const char pointers would compare addresses.
    for (const char* v : {"Button", "BlueButton", "RedButton", "GhostButton"}) {
        auto* b = buttons->make_child<Button>(v, v == std::string("Button") ? "Começar!" : v);
        b->set_theme_type_variation(v);
        variants.push_back(b);
    }
    auto* disabled = buttons->make_child<Button>("Disabled", "Entrar");
    disabled->set_theme_type_variation("BlueButton");
    disabled->set_disabled(true);

    auto* weights = column->make_child<HBoxContainer>("Weights");
    for (int w : {500, 600, 700}) {
        auto* l = weights->make_child<Label>("W" + std::to_string(w), "Peso " + std::to_string(w) + " ação");
        l->set_weight(w);
    }
    auto* muted = column->make_child<Label>(
        "Muted",
        "Texto secundário que quebra em várias linhas quando não cabe na largura do cartão, como as dicas.");
    muted->set_theme_type_variation("MutedLabel");
    muted->set_autowrap(Label::Wrap::WORD);

    auto* rich = column->make_child<RichTextLabel>(
        "Rich", "[color=#3373e6]AZUL[/color]  x  [color=#e8432e]VERMELHO[/color]  " +
                    RichTextLabel::escape("[b]Zé[/b]"));
    rich->set_fit_content(true);
    rich->set_autowrap(RichTextLabel::Wrap::OFF);
    rich->set_weight(700);
    rich->set_font_size(30);
    rich->set_outline(8, UiTheme::INK);
    rich->add_theme_color_override("default_color", Color(1, 1, 1));

    auto* slider = column->make_child<HSlider>("Volume");
    slider->set_value(40);
    auto* progress = column->make_child<ProgressBar>("Xp");
    progress->set_value(65);
    progress->set_custom_minimum_size({0, 18});
    column->make_child<HSeparator>("Rule");

    auto* row = column->make_child<HBoxContainer>("Row");
    auto* field = row->make_child<LineEdit>("Name");
    field->set_placeholder("Como te chamam na quadra?");
    field->set_size_flags_horizontal(Control::SIZE_EXPAND_FILL);
    row->make_child<TextureRect>("Coin", UiTheme::coin(26))
        ->set_size_flags_vertical(Control::SIZE_SHRINK_CENTER);
    row->make_child<Label>("Price", UiTheme::thousands(1234567));
    auto* gauge = row->make_child<Control>("Gauge");
    gauge->set_custom_minimum_size({48, 48});
    // The circle sits in the middle of the 48 px square; its radius of 20 leaves 4 px on each side
    // for the arc's thicker stroke.
    gauge->draw.connect([](DrawList& list) {
        list.circle({24, 24}, 20, UiTheme::SUN);
        list.arc({24, 24}, 20, -1.57f, 2.5f, 24, UiTheme::INK, 4);
    });
    column->add_child(UiTheme::segmented({"Curto", "Médio", "Longo"}, 1, [](int) {}));
    // Puts a focus ring into the picture, on the blue button, whose own pixels are not probed
    // below.
    variants[1]->grab_focus();

    const Image& picture = frame("themed_panel");
    // Fatal on purpose of the probes: with any other width, rect coordinates would no longer match
    // picture pixels.
    ASSERT_EQ(picture.width(), WIDTH);

    // The main button's face and its darker lip.
    Rect2 main = variants[0]->global_rect();
    // Close to the left edge and a little above the middle, which keeps the probe off the letters
    // and off the lip at the bottom.
    glm::vec2 face(main.position.x + 6, main.center().y - 4);
    EXPECT_LE(channel_gap(picture.get_pixel(int(face.x), int(face.y)), UiTheme::SUN), 3);
    glm::u8vec4 lip = picture.get_pixel(int(main.center().x), int(main.end().y - 2));
    EXPECT_LE(channel_gap(lip, UiTheme::SUN.darkened(0.28f)), 3);
    // The red variant's face.
    Rect2 red = variants[2]->global_rect();
    EXPECT_LE(channel_gap(picture.get_pixel(int(red.position.x + 6), int(red.center().y - 4)), UiTheme::RED),
              3);
    // The disabled blue button is paler than the normal one.
    Rect2 off = disabled->global_rect();
    glm::u8vec4 faded = picture.get_pixel(int(off.position.x + 6), int(off.center().y - 4));
    // The opaque blue face has a red channel of 64. Faded to 0.35 over paper of at least 235 it
    // becomes about 0.35 * 64 + 0.65 * 235 = 175, so 150 separates the two states.
    EXPECT_GT(int(faded.x), 150);
    // The card is nearly white paper over the blue background.
    Rect2 c = card->global_rect();
    // 12 px in is still within the card's 26 px content margin, so no child widget covers this
    // point.
    glm::u8vec4 paper = picture.get_pixel(int(c.position.x + 12), int(c.center().y));
    EXPECT_GT(paper.x, 235);
    EXPECT_GT(paper.y, 235);
    // Outside the card's rounded corner the background shows.
    glm::u8vec4 corner = picture.get_pixel(int(c.position.x + 1), int(c.position.y + 1));
    // With a corner radius of 22, the point (1, 1) lies about 29.7 px from the corner's centre and
    // so outside the card. The clear colour's red is about 41, far below the paper's.
    EXPECT_LT(corner.x, 120);
    // The title's letters are white with ink around them: both show in its rect.
    Rect2 t = title->global_rect();
    int white = 0, ink = 0;
    for (int y = int(t.position.y); y < int(t.end().y); ++y)
        for (int x = int(t.position.x); x < int(t.end().x); ++x) {
            glm::u8vec4 p = picture.get_pixel(x, y);
            if (p.x > 245 && p.y > 245 && p.z > 245) ++white;
            if (channel_gap(p, UiTheme::INK) <= 8) ++ink;
        }
    // Both counts are lower bounds, so small differences in glyph edges do not matter, yet a title
    // without its fill or its outline fails.
    EXPECT_GT(white, 200);
    EXPECT_GT(ink, 200);
    // The slider's fill left of the knob is the sun colour.
    Rect2 s = slider->global_rect();
    EXPECT_LE(channel_gap(picture.get_pixel(int(s.position.x + 8), int(s.center().y)), UiTheme::SUN), 3);
    // A ceiling for the whole panel: a change that splits the batches shows up here even when the
    // picture looks the same.
    EXPECT_LE(_canvas.last_draw_calls(), 12);
}

TEST_F(UiPicture, ScrollAreaClipsItsRows) {
    _screen = _app->tree().root()->make_child<Control>("Screen");
    _screen->set_anchors_and_offsets_preset(Control::LayoutPreset::FULL_RECT);
    auto* scroll = _screen->make_child<ScrollContainer>("List");
    // The four offsets make a view 200 px wide and 100 px high, from (100, 100) to (300, 200).
    // Eight rows of 40 px need at least 320 px, so the content overflows it.
    scroll->set_offset(Control::SIDE_LEFT, 100);
    scroll->set_offset(Control::SIDE_TOP, 100);
    scroll->set_offset(Control::SIDE_RIGHT, 300);
    scroll->set_offset(Control::SIDE_BOTTOM, 200);
    auto* rows = scroll->make_child<VBoxContainer>("Rows");
    for (int i = 0; i < 8; ++i) {
        auto* r = rows->make_child<ColorRect>("Row", Color(1, 0, 0));
        r->set_custom_minimum_size({150, 40});
    }
    const Image& picture = frame("scroll_clip");
    EXPECT_EQ(picture.get_pixel(150, 120), glm::u8vec4(255, 0, 0, 255));  // a row inside the view
    glm::u8vec4 below = picture.get_pixel(150, 230);                      // rows continue there, but clipped
    // An unclipped red row would give 255 here, while the clear colour has a red of about 41.
    EXPECT_LT(below.x, 100);
}

}  // namespace
