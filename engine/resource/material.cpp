#include "engine/resource/material.hpp"

namespace engine {

void Material::set_next_pass(std::shared_ptr<Material> next) {
    // A chain that leads back to this material would make the renderer draw
    // forever; refuse the link that closes the loop.
    for (const Material* m = next.get(); m != nullptr; m = m->_next_pass.get()) {
        if (m == this) return;
    }
    _set(_next_pass, std::move(next));
}

void Material::set_parameter(const std::string& name, Param value) {
    _parameters[name] = std::move(value);
    ++_revision;
}

const Material::Param* Material::parameter(const std::string& name) const {
    auto it = _parameters.find(name);
    return it == _parameters.end() ? nullptr : &it->second;
}

}  // namespace engine
