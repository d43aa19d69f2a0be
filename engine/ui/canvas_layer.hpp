#pragma once

#include <string>

#include "engine/core/node.hpp"

namespace engine {

// A 2D overlay layer: the controls below it are drawn, and take input, by the
// layer's number, higher over lower; controls under no layer count as layer 0.
class CanvasLayer : public Node {
public:
    explicit CanvasLayer(std::string name = "", int layer = 1) : Node(std::move(name)), _layer(layer) {}

    int layer() const { return _layer; }
    void set_layer(int layer) { _layer = layer; }
    bool visible() const { return _visible; }
    void set_visible(bool visible) { _visible = visible; }
    void show() { _visible = true; }
    void hide() { _visible = false; }

private:
    int _layer = 1;
    bool _visible = true;
};

}  // namespace engine
