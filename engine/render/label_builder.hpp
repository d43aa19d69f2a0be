#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/resource/material.hpp"
#include "engine/resource/mesh.hpp"

namespace engine {

class Label3D;

// Turns a Label3D into glyph quads in the label's own units (pixel_size per
// font pixel, centred on the origin both ways, facing +z). Every outline quad
// is drawn before every fill quad, whichever atlas pages they sit on (a
// surface per page and pass; a page with both is one surface), so every
// letter covers every outline. Rebuilt only when the text layout or colours
// change; entries go with their labels.
class LabelBuilder {
public:
    struct Built {
        std::shared_ptr<Mesh> mesh;
        // One per surface (a page's outline and fill share one): the page
        // texture with the label's switches.
        std::vector<std::shared_ptr<Material>> materials;
        // Also written when the text is blank, so an empty label costs nothing.
        bool empty = true;
    };

    const Built& build(const Label3D& label);
    // Drops the entries of labels that are gone.
    void sweep();

private:
    struct Entry {
        std::weak_ptr<void> life;
        uint64_t revision = 0;
        Color modulate;
        Color outline_modulate;
        float pixel_size = 0.0f;
        Built built;
    };

    static void _layout(const Label3D& label, Built& built);
    static void _apply_switches(const Label3D& label, Built& built);

    std::unordered_map<const Label3D*, Entry> _entries;
};

}  // namespace engine
