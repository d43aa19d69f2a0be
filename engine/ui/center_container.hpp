#pragma once

#include <string>

#include "engine/ui/container.hpp"

namespace engine {

// Every child at its minimum size, centred (whole pixels).
class CenterContainer : public Container {
public:
    explicit CenterContainer(std::string name = "") : Container(std::move(name)) {}
    std::string_view theme_class() const override { return "CenterContainer"; }

    glm::vec2 get_minimum_size() const override;

protected:
    void _layout_children() override;
};

}  // namespace engine
