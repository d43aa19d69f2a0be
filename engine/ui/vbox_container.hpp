#pragma once

#include <string>

#include "engine/ui/box_container.hpp"

namespace engine {

// Children in a column, top to bottom.
class VBoxContainer : public BoxContainer {
public:
    explicit VBoxContainer(std::string name = "") : BoxContainer(std::move(name), true) {}
};

}  // namespace engine
