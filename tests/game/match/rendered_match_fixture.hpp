#pragma once

// A match screen drawn offscreen with its HUD and overlays, in a user data
// folder of its own. The shots go to render_pictures/ under the build folder
// for a human look.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/canvas_renderer.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/ui_root.hpp"
#include "src/game/match/court.hpp"
#include "src/game/match/game.hpp"
#include "src/settings/settings.hpp"

namespace tarku {

class RenderedMatch : public ::testing::Test {
protected:
    static constexpr double FRAME = 1.0 / 60.0;

    RenderedMatch(int width, int height, std::string name) : _width(width), _height(height), _name(std::move(name)) {}

    void SetUp() override {
        _home = std::filesystem::temp_directory_path() / (_name + "_" + std::to_string(::getpid()));
        std::filesystem::create_directories(_home);
        ::setenv("XDG_DATA_HOME", _home.c_str(), 1);
        _app = std::make_unique<engine::App>(engine::AppOptions{.width = _width, .height = _height, .vsync = false});
        if (!_app->has_display()) GTEST_SKIP() << "no GL display on this machine";
        renderer().attach(*_app);
        renderer().set_msaa_samples(1);
        _canvas.attach(*_app);
        renderer().overlay.connect(&_owner,
                                   [this] { _picture = renderer().capture_framebuffer(_app->drawable_size()); });
        engine::UiRoot::of(_app->tree()).set_viewport_size({float(_width), float(_height)});
        settings = _app->tree().services()->make_child<Settings>();
    }

    void TearDown() override {
        if (_app && game) _app->tree().root()->remove_child(game);
        game = nullptr;
        _app.reset();
        Court::setup(1);
        std::filesystem::remove_all(_home);
    }

    static engine::Renderer& renderer() { return engine::Renderer::get(); }

    // Puts the screen in the tree; it builds itself there.
    void start(std::unique_ptr<Game> screen) { game = _app->tree().root()->add_child(std::move(screen)); }

    // Undrawn frames until `done` holds (at most `limit` frames); true when it did.
    bool run_until(const std::function<bool()>& done, int limit, double delta = FRAME) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            _app->tree().frame(delta);
        }
        return done();
    }
    void run(int frames, double delta = FRAME) {
        for (int i = 0; i < frames; ++i) _app->tree().frame(delta);
    }

    // Draws one frame and saves it under `name`.
    const engine::Image& save_shot(const std::string& name) {
        _app->run_frame(FRAME);
        std::filesystem::create_directories("render_pictures");
        EXPECT_EQ(_picture.save_png("render_pictures/" + name + ".png"), "");
        return _picture;
    }

    Game* game = nullptr;
    Settings* settings = nullptr;
    std::unique_ptr<engine::App> _app;
    engine::Image _picture;

private:
    int _width;
    int _height;
    std::string _name;
    engine::CanvasRenderer _canvas;
    engine::Object _owner;
    std::filesystem::path _home;
};

}  // namespace tarku
