#pragma once

#include <string>

#include "engine/ui/container.hpp"

namespace engine {

// Every child fills the rect less the theme constants "margin_left",
// "margin_top", "margin_right" and "margin_bottom".
class MarginContainer : public Container {
public:
    explicit MarginContainer(std::string name = "") : Container(std::move(name)) {}
    std::string_view theme_class() const override { return "MarginContainer"; }

    // Shorthand for the four constant overrides.
    void set_margins(int left, int top, int right, int bottom);
    void set_margin_all(int margin) { set_margins(margin, margin, margin, margin); }

    glm::vec2 get_minimum_size() const override;

protected:
    void _layout_children() override;

private:
    glm::vec4 _margins() const;
};

}  // namespace engine
