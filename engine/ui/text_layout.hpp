#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/resource/font.hpp"

namespace engine {

// Shared by the text widgets: upper-casing that knows the Portuguese letters,
// and a cache of one block of text laid out in lines.
class TextLayout {
public:
    enum class Wrap { OFF, WORD, ARBITRARY };

    // Upper case for ASCII and Latin-1 letters ("ação" -> "AÇÃO").
    static std::u32string upper(std::u32string_view text);

    // Lines of `text` (UTF-8) at `width` (ignored when not wrapping), each cut
    // with an ellipsis when `ellipsis` and still too wide. Recomputed only
    // when an input changes.
    const std::vector<TextLine>& lines(const Font& font, int size, std::string_view text, bool uppercase,
                                       Wrap wrap, bool ellipsis, float width);
    const std::vector<std::u32string>& line_texts() const { return _texts; }

private:
    std::string _text;
    Font _font;
    int _size = -1;
    bool _uppercase = false;
    Wrap _wrap = Wrap::OFF;
    bool _ellipsis = false;
    float _width = -1.0f;
    std::vector<std::u32string> _texts;
    std::vector<TextLine> _lines;
};

}  // namespace engine
