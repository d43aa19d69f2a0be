#pragma once

#include <string>

#include "engine/ui/container.hpp"

namespace engine {

// Children left to right, wrapping to a new row when the next one would pass
// the right edge (option chips). Children that EXPAND share their row's free
// width. Its minimum height is that of the rows at the current width.
// Theme constants "h_separation" and "v_separation".
class HFlowContainer : public Container {
public:
    explicit HFlowContainer(std::string name = "") : Container(std::move(name)) {}
    std::string_view theme_class() const override { return "HFlowContainer"; }

    glm::vec2 get_minimum_size() const override;

protected:
    void _layout_children() override;

private:
    // Lays the rows out for `width`; with `place` the children are moved.
    float _flow(float width, bool place);
};

}  // namespace engine
