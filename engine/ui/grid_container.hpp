#pragma once

#include <string>
#include <vector>

#include "engine/ui/container.hpp"

namespace engine {

// Children row by row in `columns` columns. A column is as wide as its widest
// child and a row as tall as its tallest; columns (rows) holding a child that
// expands horizontally (vertically) share the free room equally.
// Theme constants "h_separation" and "v_separation".
class GridContainer : public Container {
public:
    explicit GridContainer(std::string name = "", int columns = 1)
        : Container(std::move(name)), _columns(columns) {}
    std::string_view theme_class() const override { return "GridContainer"; }

    int columns() const { return _columns; }
    void set_columns(int columns) { _columns = columns < 1 ? 1 : columns; }

    glm::vec2 get_minimum_size() const override;

protected:
    void _layout_children() override;

private:
    struct Lines {
        std::vector<float> widths, heights;
        std::vector<bool> expand_columns, expand_rows;
    };
    Lines _measure(const std::vector<Control*>& kids) const;

    int _columns = 1;
};

}  // namespace engine
