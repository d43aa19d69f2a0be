#pragma once

#include "engine/core/node.hpp"

namespace tarku {

// STAND-IN: the main menu replaces this class. The program opens on a node of
// this name and the session service returns to it when a session ends; it
// builds nothing yet.
class MainMenu : public engine::Node {
public:
    MainMenu() : engine::Node("MainMenu") {}
};

}  // namespace tarku
