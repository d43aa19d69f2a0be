#pragma once

#include <memory>
#include <string>

#include "engine/core/node.hpp"
#include "engine/resource/environment.hpp"

namespace engine {

// Gives its world (the main one, or the sub-viewport it sits in) an environment.
class WorldEnvironment : public Node {
public:
    explicit WorldEnvironment(std::string name = "") : Node(std::move(name)) {}

    const std::shared_ptr<Environment>& environment() const { return _environment; }
    void set_environment(std::shared_ptr<Environment> environment) { _environment = std::move(environment); }

private:
    std::shared_ptr<Environment> _environment;
};

}  // namespace engine
