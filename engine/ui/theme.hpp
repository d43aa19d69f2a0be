#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/resource/font.hpp"
#include "engine/resource/texture.hpp"
#include "engine/ui/style_box_flat.hpp"

namespace engine {

// Named looks, per item kind, per type: a type is a control class name
// ("Button", "Label") or a variation of one ("BlueButton" based on
// "Button"). A variation falls back to its base type for whatever it does
// not set itself.
class Theme {
public:
    static std::shared_ptr<Theme> create() { return std::make_shared<Theme>(); }
    // The engine's own neutral look, used where no theme of the tree has an item.
    static const std::shared_ptr<Theme>& fallback();

    void set_color(std::string_view name, std::string_view type, const Color& c) {
        _colors[_key(name, type)] = c;
    }
    void set_constant(std::string_view name, std::string_view type, int v) {
        _constants[_key(name, type)] = v;
    }
    void set_font(std::string_view name, std::string_view type, const Font& f) {
        _fonts[_key(name, type)] = f;
    }
    void set_font_size(std::string_view name, std::string_view type, int v) {
        _font_sizes[_key(name, type)] = v;
    }
    void set_stylebox(std::string_view name, std::string_view type, std::shared_ptr<StyleBoxFlat> s) {
        _styles[_key(name, type)] = std::move(s);
    }
    void set_icon(std::string_view name, std::string_view type, std::shared_ptr<Texture> t) {
        _icons[_key(name, type)] = std::move(t);
    }

    std::optional<Color> color(std::string_view name, std::string_view type) const {
        return _find(_colors, name, type);
    }
    std::optional<int> constant(std::string_view name, std::string_view type) const {
        return _find(_constants, name, type);
    }
    std::optional<Font> font(std::string_view name, std::string_view type) const {
        return _find(_fonts, name, type);
    }
    std::optional<int> font_size(std::string_view name, std::string_view type) const {
        return _find(_font_sizes, name, type);
    }
    std::shared_ptr<StyleBoxFlat> stylebox(std::string_view name, std::string_view type) const {
        return _find(_styles, name, type).value_or(nullptr);
    }
    std::shared_ptr<Texture> icon(std::string_view name, std::string_view type) const {
        return _find(_icons, name, type).value_or(nullptr);
    }

    void set_type_variation(std::string_view variation, std::string_view base) {
        _variations[std::string(variation)] = std::string(base);
    }
    // The base of a variation, or empty.
    std::string type_variation_base(std::string_view variation) const;
    // `type` followed by its bases, nearest first (a cycle is cut).
    std::vector<std::string> type_chain(std::string_view type) const;

    void set_default_font(const Font& f) { _default_font = f; }
    const std::optional<Font>& default_font() const { return _default_font; }
    void set_default_font_size(int size) { _default_font_size = size; }
    std::optional<int> default_font_size() const { return _default_font_size; }

private:
    using Key = std::pair<std::string, std::string>;
    static Key _key(std::string_view name, std::string_view type) {
        return Key(std::string(name), std::string(type));
    }
    template <class M>
    static std::optional<typename M::mapped_type> _find(const M& map, std::string_view name,
                                                        std::string_view type) {
        auto it = map.find(_key(name, type));
        if (it == map.end()) return std::nullopt;
        return it->second;
    }

    std::map<Key, Color> _colors;
    std::map<Key, int> _constants;
    std::map<Key, Font> _fonts;
    std::map<Key, int> _font_sizes;
    std::map<Key, std::shared_ptr<StyleBoxFlat>> _styles;
    std::map<Key, std::shared_ptr<Texture>> _icons;
    std::map<std::string, std::string> _variations;
    std::optional<Font> _default_font;
    std::optional<int> _default_font_size;
};

}  // namespace engine
