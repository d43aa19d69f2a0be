#pragma once

#include <string>

#include "engine/ui/container.hpp"

namespace engine {

// The stylebox "panel" behind children placed inside its content margins
// (the card behind pages and dialogs). Stops the mouse, as a card should.
class PanelContainer : public Container {
public:
    explicit PanelContainer(std::string name = "") : Container(std::move(name)) {
        set_mouse_filter(MouseFilter::STOP);
    }
    std::string_view theme_class() const override { return "PanelContainer"; }

    glm::vec2 get_minimum_size() const override;
    void draw_self(DrawList& list) override;

protected:
    void _layout_children() override;
};

}  // namespace engine
