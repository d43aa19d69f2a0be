// The interface laid out for a design size and scaled uniformly to the
// window: the viewport it lays out in, where clicks and fingers land, and
// glyphs rasterised for the screen's pixels rather than stretched.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/resource/font.hpp"
#include "engine/resource/font_atlas.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/draw_list.hpp"
#include "tests/engine/ui/ui_test_util.hpp"

namespace {

constexpr glm::vec2 DESIGN{1280.0f, 720.0f};

struct WindowCase {
    const char* name;
    glm::vec2 window;
    float scale;
    glm::vec2 viewport;
};

const WindowCase WINDOWS[] = {
    {"design size", {1280, 720}, 1.0f, {1280, 720}},
    {"small 16:9", {960, 540}, 0.75f, {1280, 720}},
    {"4K", {3840, 2160}, 3.0f, {1280, 720}},
    {"4:3 gets a taller viewport", {1024, 768}, 0.8f, {1280, 960}},
    {"ultrawide gets a wider one", {2560, 720}, 1.0f, {2560, 720}},
    {"short laptop", {1366, 705}, 705.0f / 720.0f, {1366.0f * 720.0f / 705.0f, 720}},
};

// A button pinned to the viewport's bottom-right corner, 40 units in, so
// where it lands depends on the viewport the window gives.
engine::Button* corner_button(ui_test::Screen& s) {
    auto* b = s.root->make_child<engine::Button>("Corner");
    b->set_anchors_preset(engine::Control::LayoutPreset::BOTTOM_RIGHT);
    b->set_offset(engine::Control::SIDE_LEFT, -240.0f);
    b->set_offset(engine::Control::SIDE_TOP, -100.0f);
    b->set_offset(engine::Control::SIDE_RIGHT, -40.0f);
    b->set_offset(engine::Control::SIDE_BOTTOM, -40.0f);
    return b;
}

TEST(UiScale, ViewportAndClicksFollowTheWindow) {
    for (const WindowCase& c : WINDOWS) {
        SCOPED_TRACE(c.name);
        ui_test::Screen s;
        engine::Button* button = corner_button(s);
        int presses = 0;
        button->pressed.connect(button, [&] { ++presses; });
        s.ui.set_design_size(DESIGN);
        s.ui.set_window_size(c.window);
        EXPECT_NEAR(s.ui.content_scale(), c.scale, 1e-5f);
        EXPECT_NEAR(s.ui.viewport_size().x, c.viewport.x, 1e-2f);
        EXPECT_NEAR(s.ui.viewport_size().y, c.viewport.y, 1e-2f);
        s.layout();
        const engine::Rect2 rect = button->global_rect();
        EXPECT_NEAR(rect.end().x, s.ui.viewport_size().x - 40.0f, 1e-2f);
        EXPECT_NEAR(rect.end().y, s.ui.viewport_size().y - 40.0f, 1e-2f);

        // A click at window pixel (x, y) reaches the control at (x, y) / scale.
        const glm::vec2 window_point = rect.center() * c.scale;
        EXPECT_TRUE(s.click(window_point));
        EXPECT_EQ(presses, 1);
        EXPECT_EQ(s.ui.hovered(), button);
        EXPECT_NEAR(s.ui.mouse_position().x, rect.center().x, 1e-3f);

        // Just outside the button's scaled edge, nothing is pressed.
        if (c.scale != 1.0f) {
            const glm::vec2 past_edge = (rect.position - glm::vec2(2.0f)) * c.scale;
            s.click(past_edge);
            EXPECT_EQ(presses, 1);
        }
    }
}

TEST(UiScale, UnscaledUntilADesignSizeIsGiven) {
    ui_test::Screen s;
    s.ui.set_window_size({960, 540});
    EXPECT_EQ(s.ui.content_scale(), 1.0f);
    EXPECT_EQ(s.ui.viewport_size(), glm::vec2(960, 540));
    // A direct viewport (tools, tests) drops the design size again.
    s.ui.set_design_size(DESIGN);
    EXPECT_EQ(s.ui.viewport_size(), DESIGN);
    s.ui.set_viewport_size({800, 600});
    EXPECT_EQ(s.ui.content_scale(), 1.0f);
    EXPECT_EQ(s.ui.viewport_size(), glm::vec2(800, 600));
}

TEST(UiScale, EventsForOtherListenersComeInViewportUnits) {
    ui_test::Screen s;
    s.ui.set_design_size(DESIGN);
    s.ui.set_window_size({1920, 1080}, 2.0f);
    EXPECT_FLOAT_EQ(s.ui.pixel_scale(), 3.0f);
    const engine::InputEvent finger =
        engine::InputEvent::touch(engine::InputEvent::Kind::TOUCH_DRAG, 7, {300, 150}, {15, -6});
    const engine::InputEvent e = s.ui.to_viewport(finger);
    EXPECT_EQ(e.position, glm::vec2(200, 100));
    EXPECT_EQ(e.relative, glm::vec2(10, -4));
    EXPECT_EQ(e.finger, 7);

    // What the interface leaves goes on to the game in the same units.
    glm::vec2 seen(-1.0f);
    s.ui.unhandled_input.connect(s.root, [&](const engine::InputEvent& ev) { seen = ev.position; });
    s.press({600, 300});
    EXPECT_EQ(seen, glm::vec2(400, 200));
}

// Scaled text is made of glyphs rasterised at the scaled size: one atlas
// texel per drawable pixel, at any scale, never a small bitmap stretched.
TEST(UiScale, GlyphsAreRasterisedForTheScreensPixels) {
    engine::Font font = engine::Font::ui();
    if (!font.valid()) GTEST_SKIP() << "no UI font";
    const engine::TextLine line = font.shape(std::string_view("Começar partida!"), 22);
    const float page = float(engine::FontAtlas::PAGE_SIZE);
    float unscaled_height = 0.0f;
    for (float scale : {1.0f, 0.75f, 1.5f, 3.0f}) {
        SCOPED_TRACE(scale);
        engine::DrawList list;
        list.set_pixel_scale(scale);
        list.set_transform(glm::mat3(glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(13.3f, 7.1f, 1)));
        list.glyphs(line, {5.0f, 30.0f}, engine::Color(1, 1, 1, 1), 0);
        ASSERT_FALSE(list.commands().empty());
        float tallest = 0.0f;
        for (const engine::DrawCommand& c : list.commands()) {
            const glm::vec2 texels = (c.uv1 - c.uv0) * page;
            const glm::vec2 pixels = c.rect.size * scale;
            EXPECT_NEAR(texels.x, pixels.x, 1e-2f);
            EXPECT_NEAR(texels.y, pixels.y, 1e-2f);
            // Scaled, each glyph starts on a whole pixel of the screen.
            const glm::vec2 on_screen = (c.rect.position + glm::vec2(13.3f, 7.1f)) * scale;
            if (scale != 1.0f) {
                EXPECT_NEAR(on_screen.x, std::round(on_screen.x), 1e-2f);
                EXPECT_NEAR(on_screen.y, std::round(on_screen.y), 1e-2f);
            }
            tallest = std::max(tallest, c.rect.size.y);
        }
        if (scale == 1.0f) unscaled_height = tallest;
        // In units the letters keep their size, so the layout around them holds.
        EXPECT_NEAR(tallest, unscaled_height, 2.0f / scale);
    }
}

}  // namespace
