#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/math/color.hpp"
#include "engine/resource/font.hpp"
#include "engine/resource/texture.hpp"
#include "engine/ui/hbox_container.hpp"
#include "engine/ui/style_box_flat.hpp"
#include "engine/ui/theme.hpp"

namespace tarku {

// The game's one visual vocabulary: the UI font by weight, the colours, the
// shared theme with its named variants, segmented toggle rows, the coin
// icon and the thousands formatter. Stateless: every call builds new objects.
class UiTheme {
public:
    static constexpr engine::Color INK = engine::Color::from_rgb24(0x1d2a44);
    static constexpr engine::Color MUTED = engine::Color::from_rgb24(0x6b7a99);
    static constexpr engine::Color PAPER = engine::Color(1.0f, 1.0f, 1.0f, 0.94f);
    static constexpr engine::Color SUN = engine::Color::from_rgb24(0xffd23f);
    static constexpr engine::Color BLUE = engine::Color(0.25f, 0.5f, 1.0f);
    static constexpr engine::Color RED = engine::Color(0.95f, 0.3f, 0.3f);
    static constexpr engine::Color ERROR = engine::Color::from_rgb24(0xd7263d);

    // Every page, overlay and card is laid out for this window and scaled
    // uniformly to the real one.
    static constexpr glm::vec2 DESIGN_SIZE{1280.0f, 720.0f};

    static constexpr int DEFAULT_WEIGHT = 500;
    static constexpr int DEFAULT_FONT_SIZE = 22;
    static constexpr int SCROLLBAR_WIDTH = 8;
    // The inner margin of the card panel behind every page.
    static constexpr float PANEL_MARGIN = 26.0f;
    static constexpr engine::Color COIN_GOLD = engine::Color::from_rgb24(0xffc928);
    static constexpr engine::Color GHOST = engine::Color(0.93f, 0.95f, 1.0f);

    // The UI font with its "wght" axis at `weight`.
    static engine::Font font(int weight = DEFAULT_WEIGHT);
    static std::shared_ptr<engine::Theme> make();

    // A row of toggle buttons, one per option, at most one pressed; the
    // pressed one shows "Button", the others "GhostButton". `on_pick(i)` runs
    // when the player presses option i.
    static std::unique_ptr<engine::HBoxContainer> segmented(const std::vector<std::string>& options,
                                                            int selected, std::function<void(int)> on_pick);
    // Shows `index` as the pressed option without calling `on_pick`, and
    // enables or disables every button of the row.
    static void set_segmented(engine::Control* row, int index, bool enabled = true);

    static std::shared_ptr<engine::Texture> coin(int size = 26);
    // "1.234.567": digits grouped by three with dots.
    static std::string thousands(int64_t n);

    // The flat box every style is made of: content margins 20 left and
    // right, 10 top and bottom; a border colour with a lip draws only a
    // bottom lip (and grows the bottom margin by lip - 1), without a lip a
    // 2 px border all round.
    static std::shared_ptr<engine::StyleBoxFlat> box(const engine::Color& color, float radius,
                                                     std::optional<engine::Color> border = std::nullopt,
                                                     int lip = 0);
    // The slider knob picture (28 x 28).
    static std::shared_ptr<engine::Texture> knob(const engine::Color& fill);

private:
    static void _button(engine::Theme& theme, std::string_view variant, const engine::Color& base,
                        const engine::Color& text);
};

}  // namespace tarku
