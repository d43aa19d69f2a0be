/*
 * Lays the visible children end to end along one axis and reports the space they need. One body of
 * code serves rows and columns: `along` indexes the x or y component that the box runs on and
 * `across` the other. Layout measures the minimums, splits the leftover room, then hands each
 * child its area through fit_child_in_rect, which applies the child's own size flags inside it.
 */
#include "engine/ui/box_container.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

glm::vec2 BoxContainer::get_minimum_size() const {
    int along = _vertical ? 1 : 0;
    int across = 1 - along;
    glm::vec2 total(0.0f);
    std::vector<Control*> kids = _visible_controls();
    for (Control* c : kids) {
        glm::vec2 m = c->get_combined_minimum_size();
        total[along] += m[along];
        total[across] = std::max(total[across], m[across]);
    }
    // Gaps lie only between children: three of them with a separation of 4 add 8.
    if (kids.size() > 1) total[along] += float(separation()) * float(kids.size() - 1);
    return total;
}

void BoxContainer::_layout_children() {
    std::vector<Control*> kids = _visible_controls();
    if (kids.empty()) return;
    int along = _vertical ? 1 : 0;
    int across = 1 - along;
    float sep = float(separation());
    struct Slot {
        Control* control;
        float min;
        float size;
        bool expand;
    };
    std::vector<Slot> slots;
    float fixed = sep * float(kids.size() - 1);
    for (Control* c : kids) {
        int flags = _vertical ? c->size_flags_vertical() : c->size_flags_horizontal();
        float min = c->get_combined_minimum_size()[along];
        slots.push_back({c, min, min, (flags & SIZE_EXPAND) != 0});
        fixed += min;
    }
    float room = size()[along];
    // Zero when the minimums exceed the room; children then run past the end instead of shrinking.
    float free = std::max(0.0f, room - fixed);

    // Share the free room among expanders by ratio; one whose minimum beats
    // its share keeps its minimum and leaves the sharing, until shares settle.
    std::vector<Slot*> sharing;
    for (Slot& s : slots)
        if (s.expand) sharing.push_back(&s);
    if (!sharing.empty()) {
        float pool = free;
        // Ratios divide whole sizes, not just the extra, so the minimums go back into the pool.
        // With room 300, no separation and minimums 200 and 20 at ratio 1, the pool is 300 and a
        // share 150; the first keeps 200 and leaves, and the second gets the remaining 100.
        for (Slot* s : sharing) pool += s->min;
        bool settled = false;
        while (!settled && !sharing.empty()) {
            settled = true;
            float ratio_sum = 0.0f;
            for (Slot* s : sharing) ratio_sum += std::max(0.0f, s->control->stretch_ratio());
            if (ratio_sum <= 0.0f) ratio_sum = float(sharing.size());
            for (size_t i = 0; i < sharing.size(); ++i) {
                float share = pool * std::max(0.0f, sharing[i]->control->stretch_ratio()) / ratio_sum;
                if (share < sharing[i]->min) {
                    pool -= sharing[i]->min;
                    sharing.erase(sharing.begin() + long(i));
                    settled = false;
                    // Removing one changes the pool, the ratio sum and the indices, so the pass
                    // starts over; each restart has one expander fewer, which bounds the loop.
                    break;
                }
            }
        }
        float ratio_sum = 0.0f;
        for (Slot* s : sharing) ratio_sum += std::max(0.0f, s->control->stretch_ratio());
        if (ratio_sum <= 0.0f) ratio_sum = float(sharing.size());
        // Whole pixels, the rounding remainder going to the last expander.
        float given = 0.0f;
        // A pool of 100 for three equal ratios gives 33, 33 and 34.
        for (size_t i = 0; i < sharing.size(); ++i) {
            float share =
                i + 1 == sharing.size()
                    ? pool - given
                    : std::floor(pool * std::max(0.0f, sharing[i]->control->stretch_ratio()) / ratio_sum);
            sharing[i]->size = share;
            given += share;
        }
        // The expanders have used the room up, so the alignment below must not shift the children
        // too.
        free = 0.0f;
    }

    float cursor = 0.0f;
    if (free > 0.0f && _alignment == Alignment::CENTER) cursor = std::floor(free * 0.5f);
    if (free > 0.0f && _alignment == Alignment::END) cursor = free;
    for (const Slot& s : slots) {
        Rect2 area;
        area.position[along] = cursor;
        area.size[along] = s.size;
        area.position[across] = 0.0f;
        area.size[across] = size()[across];
        fit_child_in_rect(s.control, area);
        cursor += s.size + sep;
    }
}

}  // namespace engine
