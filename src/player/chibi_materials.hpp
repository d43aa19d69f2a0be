#pragma once

#include <memory>
#include <string>

#include "engine/math/color.hpp"
#include "engine/resource/material.hpp"
#include "engine/resource/texture.hpp"

namespace tarku {

// The few materials every character part (and the scenery built with the
// character kit) is drawn with. Each kind is made on first use and cached
// process-wide by a text key of its colour, flags and the venue's shade, so
// parts of one colour and kind share one material object: the mesh merge
// groups by that identity and the card highlight finds the shared outline by
// it. Nothing is ever freed. Main thread only.
class ChibiMaterials {
public:
    static constexpr float THIN_OUTLINE_GROW = 0.005f;

    // Toon diffuse (albedo times the venue's shade) with an ink outline; flat
    // parts are unshaded and take c as it is.
    static std::shared_ptr<engine::Material> toon_material(const engine::Color& c, bool outline = true,
                                                           bool flat = false, bool thin = false);
    // The material that draws a part of a plain toon_material colour as
    // vertex colours: white albedo, the same lighting and outline, so parts of
    // many colours and one kind can share one surface of a merged mesh with
    // their colours written into the vertices (the colour to write is the
    // plain material's albedo). Null for any other material.
    static std::shared_ptr<engine::Material> vertex_painted(const std::shared_ptr<engine::Material>& plain);
    // The one thick ink outline (an inverted hull), also the next pass of the
    // match ball and of the beach props.
    static std::shared_ptr<engine::Material> outline_material();
    static std::shared_ptr<engine::Material> _outline_thin_material();
    static std::shared_ptr<engine::Material> _make_outline(float grow);
    // Toon lighting without highlights.
    static void _toon(engine::Material& mat);

    // Unshaded, alpha blended, both faces: lenses, visors, the snack bag.
    static std::shared_ptr<engine::Material> _lens(const engine::Color& c, float opacity);
    // A fresh material on every call, for parts an animation recolours alone.
    static std::shared_ptr<engine::Material> _unique(const engine::Color& c, bool transparent);
    // Additive glow; shared per colour and opacity unless `unique`.
    static std::shared_ptr<engine::Material> _additive(const engine::Color& c, float opacity, bool unique);
    // Toon material of a painted texture tinted by the shade; `linear` picks
    // smooth filtering (else crisp texels), both with mipmaps.
    static std::shared_ptr<engine::Material> _tex_material(const std::shared_ptr<engine::Texture>& tex,
                                                           bool linear, bool outline, bool transparent);

    // A colour as it enters cache keys: its four components as 8 hex digits.
    static std::string color_key(const engine::Color& c);
    // Number of cached materials (for the tests and the benchmark).
    static size_t cache_size();
};

}  // namespace tarku
