#pragma once

#include <memory>

#include "engine/resource/material.hpp"

namespace tarku {

// The one ink outline shared by everything drawn in the characters' style
// (the characters, the ball, beach props, the card highlight): the very
// object `ChibiMaterials::outline_material()` hands out. Material identity
// matters: a mesh counts as outlined when its material's next pass is this
// object.
std::shared_ptr<engine::Material> chibi_outline_material();

}  // namespace tarku
