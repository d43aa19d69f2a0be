/*
 * Keeps an offscreen view's size at one pixel or more and turns its update mode into a yes or no
 * for each draw.
 */
#include "engine/scene/sub_viewport.hpp"

#include <algorithm>

namespace engine {

SubViewport::SubViewport(std::string name) : Node(std::move(name)) {}

void SubViewport::set_size(const glm::ivec2& size) {
    glm::ivec2 clamped(std::max(size.x, 1), std::max(size.y, 1));
    // Compared after clamping, so asking for (0, 0) on a 1x1 view leaves the revision alone.
    if (clamped == _size) return;
    _size = clamped;
    ++_revision;
}

bool SubViewport::take_update() {
    switch (_update_mode) {
        case UpdateMode::ALWAYS:
            return true;
        case UpdateMode::ONCE:
            _update_mode = UpdateMode::DISABLED;
            return true;
        case UpdateMode::DISABLED:
            return false;
    }
    return false;
}

}  // namespace engine
