#pragma once

#include <functional>
#include <vector>

#include "engine/core/object.hpp"

namespace engine {
class Control;
class ScrollContainer;
}  // namespace engine

namespace tarku {

// Keeps a page inside the height its column or card has. The page's
// vertical scroll areas first ask for their usual height (their least
// height, or their content's when they set none); when the stack around them
// is still too tall they give height back, down to a floor, and scroll what
// no longer shows.
class ColumnFit {
public:
    // An area never gives up more than half its height, nor shrinks below this.
    static constexpr float AREA_FLOOR = 120.0f;

    // Every vertical scroll area under `page` that is not inside another one.
    void add_areas(engine::Control* page);
    // Each area back at the height it asks for.
    void restore();
    // Shrinks the shown areas, one after the other, while `overflow` (how many
    // pixels the stack is too tall) stays above 0.
    void give(const std::function<float()>& overflow);

    size_t area_count() const { return _areas.size(); }

private:
    struct Area {
        engine::Ref<engine::ScrollContainer> area;
        float asked = 0.0f;  // its own least height; 0: as tall as its content
    };
    void _collect(engine::Control* control);
    static float _wanted(const Area& a);

    std::vector<Area> _areas;
};

}  // namespace tarku
