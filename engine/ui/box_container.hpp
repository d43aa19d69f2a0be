#pragma once

#include <string>

#include "engine/ui/container.hpp"

namespace engine {

// Children in a row or a column, `separation` apart (theme constant). Free
// room goes to the children that EXPAND, by stretch ratio; without any, the
// children sit at the start, centre or end.
class BoxContainer : public Container {
public:
    enum class Alignment { BEGIN, CENTER, END };

    BoxContainer(std::string name, bool vertical) : Container(std::move(name)), _vertical(vertical) {}
    std::string_view theme_class() const override { return _vertical ? "VBoxContainer" : "HBoxContainer"; }

    bool vertical() const { return _vertical; }
    Alignment alignment() const { return _alignment; }
    void set_alignment(Alignment a) { _alignment = a; }
    int separation() const { return get_theme_constant("separation"); }

    glm::vec2 get_minimum_size() const override;

protected:
    void _layout_children() override;

private:
    bool _vertical;
    Alignment _alignment = Alignment::BEGIN;
};

}  // namespace engine
