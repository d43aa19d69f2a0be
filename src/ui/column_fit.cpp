/*
 * Lists a page's outermost vertical scroll areas, then moves their least heights up and down to
 * fit the space. add_areas fills the list, restore sets each area to its wanted height, and give
 * lowers the visible ones in list order. give only cuts, so restore has to come first for earlier
 * cuts to be undone.
 */
#include "src/ui/column_fit.hpp"

#include <algorithm>

#include "engine/ui/scroll_container.hpp"

namespace tarku {

using engine::ScrollContainer;

void ColumnFit::add_areas(engine::Control* page) {
    if (page) _collect(page);
}

void ColumnFit::_collect(engine::Control* control) {
    auto* scroll = dynamic_cast<ScrollContainer*>(control);
    if (scroll && scroll->vertical_scroll_mode() != ScrollContainer::ScrollMode::DISABLED) {
        _areas.push_back({engine::Ref<ScrollContainer>(scroll), scroll->custom_minimum_size().y});
        return;
    }
    for (const auto& child : control->children())
        if (auto* kid = dynamic_cast<engine::Control*>(child.get())) _collect(kid);
}

float ColumnFit::_wanted(const Area& a) {
    if (a.asked > 0.0f) return a.asked;
    float content = 0.0f;
    for (const auto& child : a.area.get()->children())
        if (auto* kid = dynamic_cast<engine::Control*>(child.get()); kid && kid->visible())
            content = std::max(content, kid->get_combined_minimum_size().y);
    return content;
}

void ColumnFit::restore() {
    for (const Area& a : _areas) {
        ScrollContainer* area = a.area.get();
        if (!area) continue;
        glm::vec2 least = area->custom_minimum_size();
        area->set_custom_minimum_size(glm::vec2(least.x, _wanted(a)));
    }
}

void ColumnFit::give(const std::function<float()>& overflow) {
    for (const Area& a : _areas) {
        ScrollContainer* area = a.area.get();
        if (!area || !area->is_visible_in_tree()) continue;
        // Asked again for each area, since the cut before it changed the stack.
        const float over = overflow();
        if (over <= 0.0f) return;
        glm::vec2 least = area->custom_minimum_size();
        // A long list keeps a usable height; a short one may halve.
        const float wanted = _wanted(a);
        // An area that wants 400 px may fall to min(120, 200) = 120, one that wants 100 to 50.
        // With 400 now and 90 px over, spare is 280, so it ends at 310.
        const float spare = least.y - std::min(AREA_FLOOR, wanted * 0.5f);
        if (spare <= 0.0f) continue;
        area->set_custom_minimum_size(glm::vec2(least.x, least.y - std::min(over, spare)));
    }
}

}  // namespace tarku
