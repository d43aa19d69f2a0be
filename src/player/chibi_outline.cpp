/*
 * Hands out the shared outline material without exposing the ChibiMaterials header to callers.
 */
#include "src/player/chibi_outline.hpp"

#include "src/player/chibi_materials.hpp"

namespace tarku {

std::shared_ptr<engine::Material> chibi_outline_material() {
    return ChibiMaterials::outline_material();
}

}  // namespace tarku
