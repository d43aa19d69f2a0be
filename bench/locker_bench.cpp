// The dressing room on this machine's GL (Mesa's software renderer
// offscreen) at 1280x720: the frame time with an open category beside the
// 3D preview (its own world with 4x multisampling), next to the same page
// with the preview hidden; and the time from a chip press to the rebuilt
// preview with warm kit caches (two looks taking turns).
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "engine/app/app.hpp"
#include "engine/core/command_line.hpp"
#include "engine/render/canvas_renderer.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/color_rect.hpp"
#include "engine/ui/hbox_container.hpp"
#include "engine/ui/margin_container.hpp"
#include "engine/ui/panel_container.hpp"
#include "src/net/net.hpp"
#include "src/player/look.hpp"
#include "src/settings/settings.hpp"
#include "src/shop/client/passe.hpp"
#include "src/shop/client/shop.hpp"
#include "src/ui/locker_panel.hpp"
#include "src/ui/locker_preview.hpp"
#include "src/ui/ui_theme.hpp"

namespace {

using namespace tarku;
using Json = nlohmann::ordered_json;

// The app is declared first and so destroyed last, after the canvas and the owner that work with
// it. page and preview point at nodes the tree holds, and the connected lambdas capture this, so a
// Scene must stay where it was built.
struct Scene {
    std::unique_ptr<engine::App> app;
    engine::CanvasRenderer canvas;
    engine::Object owner;
    LockerPanel* page = nullptr;
    LockerPreview* preview = nullptr;

    // On false, page and preview are still null, so a caller must stop before using them.
    bool build() {
        // The process id keeps two runs at once from sharing a data folder. XDG_DATA_HOME and the
        // command line are set before the app and the services exist, so whatever these read from
        // them is the bench's own and not the user's.
        std::string home = (std::filesystem::temp_directory_path() / ("tarku_locker_bench_" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(home);
        ::setenv("XDG_DATA_HOME", home.c_str(), 1);
        engine::CommandLine::set(std::vector<std::string>{"--shop-url=http://127.0.0.1:9"});
        app = std::make_unique<engine::App>(engine::AppOptions{.width = 1280, .height = 720, .vsync = false});
        if (!app->has_display()) return false;
        auto& tree = app->tree();
        tree.services()->make_child<Net>()->persist_settings = false;
        auto* settings = tree.services()->make_child<Settings>();
        tree.services()->make_child<Shop>();
        tree.services()->make_child<Passe>();
        auto& renderer = engine::Renderer::get();
        renderer.attach(*app);
        // Both sizes are read on every draw: the window size and the drawable size can differ on a
        // scaled display.
        renderer.overlay.connect(&owner, [this] {
            canvas.draw(app->tree(), glm::vec2(app->window_size()), app->drawable_size());
        });
        auto* screen = tree.root()->make_child<engine::ColorRect>("Screen", engine::Color::from_rgb24(0x2a4d8c));
        screen->set_anchors_and_offsets_preset(engine::Control::LayoutPreset::FULL_RECT);
        screen->set_theme(UiTheme::make());
        auto* margin = screen->make_child<engine::MarginContainer>("Margin");
        margin->set_anchors_and_offsets_preset(engine::Control::LayoutPreset::FULL_RECT);
        margin->set_margin_all(24);
        auto* row = margin->make_child<engine::HBoxContainer>("Row");
        auto* card = row->make_child<engine::PanelContainer>("Card");
        // With 24 units of margin on each side of a 1280 wide page, 1232 remain; the card takes at
        // least 660, which leaves the preview at most 572.
        card->set_custom_minimum_size(glm::vec2(660.0f, 0.0f));
        page = card->make_child<LockerPanel>();
        preview = row->make_child<LockerPreview>(settings->look);
        preview->set_size_flags_horizontal(engine::Control::SIZE_EXPAND_FILL);
        // This link carries a chip press to the preview, and BM_ChipToPreview measures that path.
        page->changed.connect([this](const Json& look) { preview->set_look(look); });
        page->open_category(3);
        // Lets the opened page and the preview settle before a caller starts timing.
        for (int i = 0; i < 10; ++i) app->run_frame(1.0 / 60.0);
        return true;
    }
};

// Both variants build the same scene, preview included, and differ only in its visibility, so the
// gap between their times is what showing it costs.
void frame_time(benchmark::State& state, bool with_preview) {
    Scene scene;
    if (!scene.build()) {
        state.SkipWithError("no GL display");
        return;
    }
    scene.preview->set_visible(with_preview);
    for (auto _ : state) scene.app->run_frame(1.0 / 60.0);
    // kIsRate divides the count by the measured time: 300 frames in 6 seconds report 50.
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_LockerPageWithPreview(benchmark::State& state) { frame_time(state, true); }
void BM_LockerPageWithoutPreview(benchmark::State& state) { frame_time(state, false); }

// A chip press up to the preview's rebuilt character, no frame drawn.
void BM_ChipToPreview(benchmark::State& state) {
    // The two ids alternate so that every press really changes the look. Four warm-up presses
    // build each look twice and end on the second id, so the first timed press, which uses the
    // first id, is already a change.
    Scene scene;
    if (!scene.build()) {
        state.SkipWithError("no GL display");
        return;
    }
    const char* ids[2] = {"longa", "regata"};
    int i = 0;
    for (int warm = 0; warm < 4; ++warm) scene.page->apply_change("top", Json(ids[warm % 2]));
    for (auto _ : state) scene.page->apply_change("top", Json(ids[i++ % 2]));
}

// A minimum time instead of a fixed count, so slow frames are still averaged over several seconds.
BENCHMARK(BM_LockerPageWithPreview)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_LockerPageWithoutPreview)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_ChipToPreview)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
