/*
 * Draws a background, a fill whose width follows the range's ratio, and optionally a centred
 * percentage on top.
 */
#include "engine/ui/progress_bar.hpp"

#include <cmath>

namespace engine {

glm::vec2 ProgressBar::get_minimum_size() const {
    glm::vec2 m = glm::max(get_theme_stylebox("background")->minimum_size(),
                           get_theme_stylebox("fill")->minimum_size());
    // The text raises only the minimum height; its width is not reserved.
    if (_show_percentage)
        m.y = std::max(m.y, std::ceil(get_theme_font("font").line_height(get_theme_font_size("font_size"))));
    return m;
}

Rect2 ProgressBar::fill_rect() const {
    // Rounded to whole pixels: width 150 at ratio 0.333 gives 49.95, so 50.
    return Rect2(0.0f, 0.0f, std::round(size().x * float(ratio())), size().y);
}

void ProgressBar::draw_self(DrawList& list) {
    get_theme_stylebox("background")->draw(list, Rect2(glm::vec2(0.0f), size()));
    Rect2 fill = fill_rect();
    if (fill.size.x > 0.0f) get_theme_stylebox("fill")->draw(list, fill);
    if (_show_percentage) {
        Font f = get_theme_font("font");
        int fsize = get_theme_font_size("font_size");
        // Rounded down, so a ratio of 0.999 still reads "99%".
        std::string text = std::to_string(int(std::floor(ratio() * 100.0))) + "%";
        TextLine line = f.shape(std::string_view(text), fsize);
        // The y is a baseline: half the spare height, then down by the ascent.
        glm::vec2 at(std::floor((size().x - line.width) * 0.5f),
                     std::floor((size().y - f.line_height(fsize)) * 0.5f + f.ascent(fsize)));
        DrawList::TextStyle style;
        style.color = get_theme_color("font_color");
        list.text(line, fsize, at, style);
    }
}

}  // namespace engine
