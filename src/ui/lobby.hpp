#pragma once

#include "engine/core/node.hpp"

namespace tarku {

// STAND-IN: the lobby screen replaces this class. The session service
// switches to a node of this name between matches; it builds nothing yet
// (as the real one builds nothing on a dedicated host).
class Lobby : public engine::Node {
public:
    Lobby() : engine::Node("Lobby") {}
};

}  // namespace tarku
