#pragma once

// Offscreen pictures of the 2D interface: an app with a canvas that draws the
// tree's controls, and the frame read back into an image after each draw.

#include <epoxy/gl.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/canvas_renderer.hpp"
#include "engine/resource/image.hpp"
#include "engine/ui/ui_root.hpp"

namespace tarku::testing {

inline engine::Image read_back(glm::ivec2 size) {
    engine::Image image(size.x, size.y);
    std::vector<uint8_t> pixels(size_t(size.x) * size_t(size.y) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            const uint8_t* p = pixels.data() + (size_t(size.y - 1 - y) * size_t(size.x) + size_t(x)) * 4;
            image.set_pixel(x, y, glm::u8vec4(p[0], p[1], p[2], 255));
        }
    return image;
}

// Null `app` when this machine has no GL display (the test then skips).
struct CanvasPicture {
    std::unique_ptr<engine::App> app;
    engine::CanvasRenderer canvas;
    engine::Image picture;

    CanvasPicture(int width, int height, glm::vec4 clear = {0.25f, 0.48f, 0.29f, 1.0f}) {
        app = std::make_unique<engine::App>(engine::AppOptions{.width = width, .height = height, .vsync = false});
        if (!app->has_display()) {
            app.reset();
            return;
        }
        app->set_clear_color(clear);
        app->draw = [this] {
            canvas.draw(app->tree(), glm::vec2(app->window_size()), app->drawable_size());
            picture = read_back(app->drawable_size());
        };
        engine::UiRoot::of(app->tree()).set_viewport_size({float(width), float(height)});
    }
    engine::SceneTree& tree() { return app->tree(); }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) app->run_frame(1.0 / 60.0);
    }
    // Saves under ui_pictures/ in the build folder; empty on success.
    std::string save(const std::string& name) {
        std::filesystem::create_directories("ui_pictures");
        return picture.save_png("ui_pictures/" + name + ".png");
    }
};

}  // namespace tarku::testing
