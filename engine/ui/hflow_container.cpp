/*
 * Wraps children into rows and reports the height those rows need. _flow does the work for both
 * callers: get_minimum_size runs it without placing anything, and _layout_children runs it with
 * placement, so the measured and the laid out rows break by the same rule.
 */
#include "engine/ui/hflow_container.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

glm::vec2 HFlowContainer::get_minimum_size() const {
    float widest = 0.0f;
    for (Control* c : _visible_controls()) widest = std::max(widest, c->get_combined_minimum_size().x);
    // Before the first layout the width may be 0, so the widest child sets the least width to
    // measure at. The cast is sound because _flow moves children only when place is true.
    float width = std::max(size().x, widest);
    return glm::vec2(widest, const_cast<HFlowContainer*>(this)->_flow(width, false));
}

void HFlowContainer::_layout_children() {
    _flow(size().x, true);
}

float HFlowContainer::_flow(float width, bool place) {
    float hsep = float(get_theme_constant("h_separation"));
    float vsep = float(get_theme_constant("v_separation"));
    std::vector<Control*> kids = _visible_controls();
    struct Row {
        size_t first, last;  // [first, last)
        float used, height;
    };
    std::vector<Row> rows;
    Row row{0, 0, 0.0f, 0.0f};
    for (size_t i = 0; i < kids.size(); ++i) {
        glm::vec2 m = kids[i]->get_combined_minimum_size();
        float needed = row.last > row.first ? row.used + hsep + m.x : m.x;
        // A row that is still empty takes its child however wide it is, so no empty row is ever
        // pushed. At width 100 with a separation of 10, three children of 40 need 40, 90 and 140,
        // so the third starts a new row.
        if (row.last > row.first && needed > width) {
            rows.push_back(row);
            row = Row{i, i, 0.0f, 0.0f};
            needed = m.x;
        }
        row.used = needed;
        row.height = std::max(row.height, m.y);
        row.last = i + 1;
    }
    if (row.last > row.first) rows.push_back(row);
    float y = 0.0f;
    for (size_t r = 0; r < rows.size(); ++r) {
        if (place) {
            int expanders = 0;
            for (size_t i = rows[r].first; i < rows[r].last; ++i)
                if (kids[i]->size_flags_horizontal() & SIZE_EXPAND) ++expanders;
            float free = std::max(0.0f, width - rows[r].used);
            // Flooring keeps widths whole; the few pixels left over stay empty at the row's right
            // end.
            float bonus = expanders > 0 ? std::floor(free / float(expanders)) : 0.0f;
            float x = 0.0f;
            for (size_t i = rows[r].first; i < rows[r].last; ++i) {
                float w = kids[i]->get_combined_minimum_size().x;
                if (kids[i]->size_flags_horizontal() & SIZE_EXPAND) w += bonus;
                fit_child_in_rect(kids[i], Rect2(x, y, w, rows[r].height));
                x += w + hsep;
            }
        }
        y += rows[r].height + (r + 1 < rows.size() ? vsep : 0.0f);
    }
    return y;
}

}  // namespace engine
