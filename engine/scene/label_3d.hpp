#pragma once

#include <cstdint>
#include <string>

#include "engine/math/color.hpp"
#include "engine/resource/font.hpp"
#include "engine/scene/visual_instance_3d.hpp"

namespace engine {

// Text placed in the 3D world: a quad per glyph from the glyph atlas,
// `pixel_size` world units per font pixel (or per screen pixel with a fixed
// size). `revision()` moves when anything that changes the glyph layout
// changes (text, font, size, weight, wrap), not on colour changes.
class Label3D : public VisualInstance3D {
public:
    enum class HorizontalAlignment { LEFT, CENTER, RIGHT };
    enum class AlphaCut {
        DISABLED,        // blended, sorted with the transparent pass
        DISCARD,         // opaque where alpha passes 0.5
        OPAQUE_PREPASS,  // depth written where opaque, then blended: sorts
                         // correctly against opaque bodies
    };

    explicit Label3D(std::string name = "") : VisualInstance3D(std::move(name)) { set_cast_shadow(false); }

    // UTF-8.
    const std::string& text() const { return _text; }
    void set_text(std::string text) { _relayout(_text, std::move(text)); }
    // Which face and weight (the UI font at its regular weight by default).
    const Font& font() const { return _font; }
    void set_font(Font font) { _relayout(_font, std::move(font)); }
    // The font's file; setting one keeps the weight.
    const std::string& font_file() const { return _font.path(); }
    void set_font_file(std::string file) { _relayout(_font, Font(std::move(file), _font.weight())); }
    int weight() const { return _font.weight(); }
    void set_weight(int weight) { _relayout(_font, _font.with_weight(weight)); }
    int font_size() const { return _font_size; }
    void set_font_size(int size) { _relayout(_font_size, size < 1 ? 1 : size); }
    int outline_size() const { return _outline_size; }
    void set_outline_size(int size) { _relayout(_outline_size, size < 0 ? 0 : size); }
    // Width in font pixels at which lines wrap when autowrap is on.
    float width() const { return _width; }
    void set_width(float width) { _relayout(_width, width); }
    bool autowrap() const { return _autowrap; }
    void set_autowrap(bool on) { _relayout(_autowrap, on); }
    HorizontalAlignment horizontal_alignment() const { return _alignment; }
    void set_horizontal_alignment(HorizontalAlignment a) { _relayout(_alignment, a); }

    float pixel_size() const { return _pixel_size; }
    void set_pixel_size(float size) { _pixel_size = size; }
    const Color& modulate() const { return _modulate; }
    void set_modulate(const Color& color) { _modulate = color; }
    const Color& outline_modulate() const { return _outline_modulate; }
    void set_outline_modulate(const Color& color) { _outline_modulate = color; }

    // Turns to face the camera.
    bool billboard() const { return _billboard; }
    void set_billboard(bool on) { _billboard = on; }
    // The same size on screen at any distance.
    bool fixed_size() const { return _fixed_size; }
    void set_fixed_size(bool on) { _fixed_size = on; }
    // Drawn over everything.
    bool no_depth_test() const { return _no_depth_test; }
    void set_no_depth_test(bool on) { _no_depth_test = on; }
    // Drawn from behind too (false: only from the front, as a printed number).
    bool double_sided() const { return _double_sided; }
    void set_double_sided(bool on) { _double_sided = on; }
    AlphaCut alpha_cut() const { return _alpha_cut; }
    void set_alpha_cut(AlphaCut mode) { _alpha_cut = mode; }
    int render_priority() const { return _render_priority; }
    void set_render_priority(int priority) { _render_priority = priority; }
    // The outline is drawn this much lower, so the text always covers it.
    int outline_render_priority() const { return _outline_render_priority; }
    void set_outline_render_priority(int priority) { _outline_render_priority = priority; }

    uint64_t revision() const { return _revision; }

private:
    template <class T, class V>
    void _relayout(T& field, V&& value) {
        field = std::forward<V>(value);
        ++_revision;
    }

    std::string _text;
    Font _font;
    int _font_size = 32;
    int _outline_size = 12;
    float _width = 500.0f;
    bool _autowrap = false;
    HorizontalAlignment _alignment = HorizontalAlignment::CENTER;
    float _pixel_size = 0.005f;
    Color _modulate{1.0f, 1.0f, 1.0f, 1.0f};
    Color _outline_modulate{0.0f, 0.0f, 0.0f, 1.0f};
    bool _billboard = false;
    bool _fixed_size = false;
    bool _no_depth_test = false;
    bool _double_sided = true;
    AlphaCut _alpha_cut = AlphaCut::DISABLED;
    int _render_priority = 0;
    int _outline_render_priority = -1;
    uint64_t _revision = 1;
};

}  // namespace engine
