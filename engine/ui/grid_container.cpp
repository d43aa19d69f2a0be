/*
 * Arranges visible children in a grid, filled row by row. _measure reduces them to one minimum
 * size and one expand flag per column and row, and both the minimum size and the layout start from
 * it. The layout then lets share_free_room grow the expanding lines in place before it walks the
 * cells in the same index order.
 */
#include "engine/ui/grid_container.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

GridContainer::Lines GridContainer::_measure(const std::vector<Control*>& kids) const {
    Lines lines;
    // The constructor stores its column count unclamped, so this clamp is what keeps the divisions
    // and remainders below from dividing by zero.
    int columns = std::max(1, _columns);
    // Columns that no child reaches get no entry and so add no separation. Rows round up: five
    // children in three columns give (5 + 3 - 1) / 3 = 2, and no children give 0.
    size_t used_columns = std::min(kids.size(), size_t(columns));
    size_t rows = (kids.size() + size_t(columns) - 1) / size_t(columns);
    lines.widths.assign(used_columns, 0.0f);
    lines.heights.assign(rows, 0.0f);
    lines.expand_columns.assign(used_columns, false);
    lines.expand_rows.assign(rows, false);
    for (size_t i = 0; i < kids.size(); ++i) {
        size_t col = i % size_t(columns), row = i / size_t(columns);
        glm::vec2 m = kids[i]->get_combined_minimum_size();
        lines.widths[col] = std::max(lines.widths[col], m.x);
        lines.heights[row] = std::max(lines.heights[row], m.y);
        if (kids[i]->size_flags_horizontal() & SIZE_EXPAND) lines.expand_columns[col] = true;
        if (kids[i]->size_flags_vertical() & SIZE_EXPAND) lines.expand_rows[row] = true;
    }
    return lines;
}

glm::vec2 GridContainer::get_minimum_size() const {
    std::vector<Control*> kids = _visible_controls();
    Lines lines = _measure(kids);
    glm::vec2 total(0.0f);
    for (float w : lines.widths) total.x += w;
    for (float h : lines.heights) total.y += h;
    if (lines.widths.size() > 1)
        total.x += float(get_theme_constant("h_separation")) * float(lines.widths.size() - 1);
    if (lines.heights.size() > 1)
        total.y += float(get_theme_constant("v_separation")) * float(lines.heights.size() - 1);
    return total;
}

namespace {

// Gives the free room to the expanding lines in equal whole-pixel shares, a
// line keeping its minimum when that is larger than its share.
void share_free_room(std::vector<float>& sizes, const std::vector<bool>& expand, float room,
                     float separation) {
    float used = separation * float(sizes.size() > 0 ? sizes.size() - 1 : 0);
    for (float s : sizes) used += s;
    std::vector<size_t> sharing;
    for (size_t i = 0; i < sizes.size(); ++i)
        if (expand[i]) sharing.push_back(i);
    if (sharing.empty() || room <= used) return;
    float pool = room - used;
    for (size_t i : sharing) pool += sizes[i];
    bool settled = false;
    // The pool covers whole line sizes, minimums included. With minimums 100, 20 and 30, no
    // separation and room 240, the first share is 80, so the 100 leaves with its own size and the
    // other two get 140 / 2 = 70. Each removal shifts the indices and changes the share, hence the
    // break and the new round.
    while (!settled && !sharing.empty()) {
        settled = true;
        float share = pool / float(sharing.size());
        for (size_t k = 0; k < sharing.size(); ++k) {
            if (sizes[sharing[k]] > share) {
                pool -= sizes[sharing[k]];
                sharing.erase(sharing.begin() + long(k));
                settled = false;
                break;
            }
        }
    }
    float given = 0.0f;
    for (size_t k = 0; k < sharing.size(); ++k) {
        // The last line takes what the flooring left over: a pool of 100 over three lines gives
        // 33, 33 and 34.
        float share = k + 1 == sharing.size() ? pool - given : std::floor(pool / float(sharing.size()));
        sizes[sharing[k]] = share;
        given += share;
    }
}

}  // namespace

void GridContainer::_layout_children() {
    std::vector<Control*> kids = _visible_controls();
    if (kids.empty()) return;
    Lines lines = _measure(kids);
    float hsep = float(get_theme_constant("h_separation"));
    float vsep = float(get_theme_constant("v_separation"));
    share_free_room(lines.widths, lines.expand_columns, size().x, hsep);
    share_free_room(lines.heights, lines.expand_rows, size().y, vsep);
    // Has to equal the clamp in _measure, or the index below would pick a child from another cell.
    int columns = std::max(1, _columns);
    float y = 0.0f;
    for (size_t row = 0; row < lines.heights.size(); ++row) {
        float x = 0.0f;
        for (size_t col = 0; col < lines.widths.size(); ++col) {
            size_t i = row * size_t(columns) + col;
            if (i >= kids.size()) break;
            fit_child_in_rect(kids[i], Rect2(x, y, lines.widths[col], lines.heights[row]));
            x += lines.widths[col] + hsep;
        }
        y += lines.heights[row] + vsep;
    }
}

}  // namespace engine
