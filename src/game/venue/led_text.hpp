#pragma once

#include <memory>
#include <string_view>

#include "engine/resource/font.hpp"
#include "engine/resource/image.hpp"

namespace tarku {

// One line of text drawn into a picture on the processor, for screens that
// sample it as a texture: white everywhere, the alpha the glyphs' coverage,
// transparent around them. The picture is the text's measured width plus
// twice `pad` wide (whole pixels) and `height` tall, the line starting `pad`
// pixels from the left edge and centred vertically.
class LedText {
public:
    // Null when the font cannot be opened or the text is empty.
    static std::shared_ptr<engine::Image> rasterise(std::string_view text, const engine::Font& font, int size,
                                                    int height, int pad);
};

}  // namespace tarku
