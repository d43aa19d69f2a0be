/*
 * Builds small control trees, runs a layout pass and compares the resulting rectangles with sums
 * worked out by hand. Each table entry builds its container under the root of a fresh screen and
 * returns the control to inspect; the shared test body then lays the screen out and compares that
 * control's visible children in order. Two separate tests at the end cover what a table of
 * rectangles can't express: the minimum size a box reports, and how often the resize signal fires.
 * Entries that place controls by anchors rely on a root of 800 x 600.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/ui/center_container.hpp"
#include "engine/ui/grid_container.hpp"
#include "engine/ui/hbox_container.hpp"
#include "engine/ui/hflow_container.hpp"
#include "engine/ui/margin_container.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/vbox_container.hpp"
#include "ui_test_util.hpp"

using namespace engine;

namespace {

// Adds a plain control with a known minimum, so any size beyond it in the results comes from the
// container. The ratio matters for children that expand, which the default flags don't ask for.
// The parent holds the child, and the returned pointer is for further setup such as hide().
Control* block(Control* parent, glm::vec2 min, int h_flags = Control::SIZE_FILL,
               int v_flags = Control::SIZE_FILL, float ratio = 1.0f) {
    auto* c = parent->make_child<Control>();
    c->set_custom_minimum_size(min);
    c->set_size_flags_horizontal(h_flags);
    c->set_size_flags_vertical(v_flags);
    c->set_stretch_ratio(ratio);
    return c;
}

// Puts a container at a fixed rectangle, in the parent's coordinates. The result can still be
// larger than asked for when the content's minimum doesn't fit, and several cases use a 10 x 10
// rectangle for just that.
template <class T>
T* placed(Control* parent, Rect2 rect) {
    auto* c = parent->make_child<T>();
    // With all four anchors at 0, each offset is a plain distance from the parent's top-left
    // corner, which is why the right and bottom offsets take rect.end() and not the size.
    for (int side = 0; side < 4; ++side) c->set_anchor(Control::Side(side), 0.0f);
    c->set_offset(Control::SIDE_LEFT, rect.position.x);
    c->set_offset(Control::SIDE_TOP, rect.position.y);
    c->set_offset(Control::SIDE_RIGHT, rect.end().x);
    c->set_offset(Control::SIDE_BOTTOM, rect.end().y);
    return c;
}

// Like placed(), with the gap between children pinned as well, so the expected positions don't
// depend on the theme's own separation.
template <class T>
T* boxed(Control* parent, Rect2 rect, int separation) {
    T* box = placed<T>(parent, rect);
    box->add_theme_constant_override("separation", separation);
    return box;
}

// One row of the table: how to build the tree, and the rectangles it must give after a layout.
struct LayoutCase {
    // Becomes part of the generated test's name, so it must be unique in the table and hold
    // letters, digits and underscores, without spaces or dashes.
    const char* name;
    // Builds the container under the screen's root and returns the control
    // whose children are checked.
    std::function<Control*(Control*)> build;
    // Lists visible children in child order; a hidden child gets no entry, not an empty one.
    std::vector<Rect2> children;      // expected, relative to that control
    // The default of -1 means the container's own size isn't checked. The test looks at x alone to
    // decide, so an expected size has to give both components.
    glm::vec2 container_size{-1.0f};  // expected size of that control when >= 0
};

class ContainerLayout : public testing::TestWithParam<LayoutCase> {};

// Positions and sizes are compared exactly, without a tolerance, so new cases should use numbers
// that divide into whole units.
TEST_P(ContainerLayout, PlacesChildren) {
    ui_test::Screen screen;
    // The tree has to be complete before layout(), since the rectangles read below are the ones
    // that pass leaves behind.
    Control* container = GetParam().build(screen.root);
    screen.layout();
    std::vector<Rect2> got;
    for (const auto& child : container->children())
        if (auto* c = dynamic_cast<Control*>(child.get()); c && c->visible()) got.push_back(c->rect());
    // Stops the test on a wrong count, because the loop below indexes the expected list by the
    // actual number of children.
    ASSERT_EQ(got.size(), GetParam().children.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].position, GetParam().children[i].position) << "child " << i;
        EXPECT_EQ(got[i].size, GetParam().children[i].size) << "child " << i;
    }
    if (GetParam().container_size.x >= 0.0f) {
        EXPECT_EQ(container->size(), GetParam().container_size);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ContainerLayout,
    testing::Values(
        LayoutCase{"vbox_separation_and_fill",
                   [](Control* root) {
                       // Each top is the previous one plus 20 of height and 10 of gap: 0, 30, 60.
                       // No child expands, so the 120 units left of the 200 stay empty at the
                       // bottom, while the fill flag stretches the widths to 100.
                       auto* box = boxed<VBoxContainer>(root, Rect2(0, 0, 100, 200), 10);
                       for (int i = 0; i < 3; ++i) block(box, {30, 20});
                       return box;
                   },
                   {Rect2(0, 0, 100, 20), Rect2(0, 30, 100, 20), Rect2(0, 60, 100, 20)}},
        LayoutCase{"hbox_one_expander_takes_the_rest",
                   [](Control* root) {
                       // The fixed children and two gaps use 30 + 30 + 20 = 80 of 200, so the
                       // expander gets 120. It ends at 160, and the last child starts one gap
                       // later at 170.
                       auto* box = boxed<HBoxContainer>(root, Rect2(0, 0, 200, 40), 10);
                       block(box, {30, 10});
                       block(box, {30, 10}, Control::SIZE_EXPAND_FILL);
                       block(box, {30, 10});
                       return box;
                   },
                   {Rect2(0, 0, 30, 40), Rect2(40, 0, 120, 40), Rect2(170, 0, 30, 40)}},
        LayoutCase{"hbox_stretch_ratios",
                   [](Control* root) {
                       // Zero minimum widths and no gap leave the whole 400 to be split 1 : 3,
                       // giving 100 and 300.
                       auto* box = boxed<HBoxContainer>(root, Rect2(0, 0, 400, 40), 0);
                       block(box, {0, 10}, Control::SIZE_EXPAND_FILL, Control::SIZE_FILL, 1.0f);
                       block(box, {0, 10}, Control::SIZE_EXPAND_FILL, Control::SIZE_FILL, 3.0f);
                       return box;
                   },
                   {Rect2(0, 0, 100, 40), Rect2(100, 0, 300, 40)}},
        LayoutCase{"expander_keeps_a_minimum_beyond_its_share",
                   [](Control* root) {
                       // An even split would give 50 each, but the first child needs 80. It keeps
                       // its 80 and the other expander gets the remaining 20, so the row doesn't
                       // overflow.
                       auto* box = boxed<HBoxContainer>(root, Rect2(0, 0, 100, 40), 0);
                       block(box, {80, 10}, Control::SIZE_EXPAND_FILL);
                       block(box, {0, 10}, Control::SIZE_EXPAND_FILL);
                       return box;
                   },
                   {Rect2(0, 0, 80, 40), Rect2(80, 0, 20, 40)}},
        LayoutCase{"equal_expanders_share_evenly",
                   [](Control* root) {
                       // Two gaps of 10 leave 300 of the 320, or 100 for each of the three, whose
                       // starts are therefore 110 apart.
                       auto* box = boxed<HBoxContainer>(root, Rect2(0, 0, 320, 40), 10);
                       for (int i = 0; i < 3; ++i) block(box, {20, 10}, Control::SIZE_EXPAND_FILL);
                       return box;
                   },
                   {Rect2(0, 0, 100, 40), Rect2(110, 0, 100, 40), Rect2(220, 0, 100, 40)}},
        LayoutCase{"cross_axis_shrink_flags",
                   [](Control* root) {
                       // Shrinking children keep their width of 20 in a box 100 wide: at the start
                       // x is 0, centred it is (100 - 20) / 2 = 40, at the end 100 - 20 = 80.
                       auto* box = boxed<VBoxContainer>(root, Rect2(0, 0, 100, 200), 0);
                       block(box, {20, 20}, Control::SIZE_SHRINK_BEGIN);
                       block(box, {20, 20}, Control::SIZE_SHRINK_CENTER);
                       block(box, {20, 20}, Control::SIZE_SHRINK_END);
                       return box;
                   },
                   {Rect2(0, 0, 20, 20), Rect2(40, 20, 20, 20), Rect2(80, 40, 20, 20)}},
        LayoutCase{"hidden_children_take_no_room",
                   [](Control* root) {
                       // The hidden child must drop both its height of 50 and its gap. The next
                       // visible one then starts at 20 + 10 = 30; a gap still counted for the
                       // hidden child would push it to 40.
                       auto* box = boxed<VBoxContainer>(root, Rect2(0, 0, 100, 200), 10);
                       block(box, {10, 20});
                       block(box, {10, 50})->hide();
                       block(box, {10, 20});
                       return box;
                   },
                   {Rect2(0, 0, 100, 20), Rect2(0, 30, 100, 20)}},
        LayoutCase{"box_grows_to_its_minimum",
                   [](Control* root) {
                       // The box asks for 10 x 10 but needs 20 + 12 + 30 = 62 of height and the
                       // wider child's 60 of width. The narrower child is then filled out to 60
                       // too.
                       auto* box = boxed<VBoxContainer>(root, Rect2(0, 0, 10, 10), 12);
                       block(box, {40, 20});
                       block(box, {60, 30});
                       return box;
                   },
                   {Rect2(0, 0, 60, 20), Rect2(0, 32, 60, 30)},
                   glm::vec2(60, 62)},
        LayoutCase{"grid_columns_take_the_widest",
                   [](Control* root) {
                       // Columns are max(50, 20) = 50 and 30 wide, rows max(20, 10) = 20 and 30
                       // high. The second column starts at 50 + 8 = 58 and the second row at 20 +
                       // 4 = 24, for a total of 88 x 54. The missing fourth cell takes nothing
                       // away from its column.
                       auto* grid = placed<GridContainer>(root, Rect2(0, 0, 10, 10));
                       grid->set_columns(2);
                       grid->add_theme_constant_override("h_separation", 8);
                       grid->add_theme_constant_override("v_separation", 4);
                       block(grid, {50, 20});
                       block(grid, {30, 10});
                       block(grid, {20, 30});
                       return grid;
                   },
                   {Rect2(0, 0, 50, 20), Rect2(58, 0, 30, 20), Rect2(0, 24, 50, 30)},
                   glm::vec2(88, 54)},
        LayoutCase{"grid_expanding_column_takes_the_free_width",
                   [](Control* root) {
                       // The two fixed columns use 80 of 300, so the expanding one gets 220. No
                       // child expands vertically, so the row stays 10 high although the grid has
                       // 50.
                       auto* grid = placed<GridContainer>(root, Rect2(0, 0, 300, 50));
                       grid->set_columns(3);
                       grid->add_theme_constant_override("h_separation", 0);
                       grid->add_theme_constant_override("v_separation", 0);
                       block(grid, {40, 10});
                       block(grid, {40, 10}, Control::SIZE_EXPAND_FILL);
                       block(grid, {40, 10});
                       return grid;
                   },
                   {Rect2(0, 0, 40, 10), Rect2(40, 0, 220, 10), Rect2(260, 0, 40, 10)}},
        LayoutCase{"margins",
                   [](Control* root) {
                       auto* m = placed<MarginContainer>(root, Rect2(0, 0, 200, 100));
                       // The order is left, top, right, bottom, and four different values reveal
                       // any mix-up: the child starts at (10, 20) and measures 200 - 10 - 30 = 160
                       // by 100 - 20 - 40 = 40.
                       m->set_margins(10, 20, 30, 40);
                       block(m, {5, 5});
                       return m;
                   },
                   {Rect2(10, 20, 160, 40)}},
        LayoutCase{"centre",
                   [](Control* root) {
                       // The child keeps its minimum size in spite of its fill flags, with half
                       // the free room before it: (200 - 50) / 2 = 75 and (100 - 30) / 2 = 35.
                       auto* c = placed<CenterContainer>(root, Rect2(0, 0, 200, 100));
                       block(c, {50, 30});
                       return c;
                   },
                   {Rect2(75, 35, 50, 30)}},
        LayoutCase{"panel_container_content_margins",
                   [](Control* root) {
                       auto* p = placed<PanelContainer>(root, Rect2(0, 0, 10, 10));
                       auto style = StyleBoxFlat::create();
                       // The margin counts on both sides of the content, so the panel grows from
                       // 10 x 10 to 100 + 52 = 152 by 40 + 52 = 92.
                       style->content_margin = glm::vec4(26, 26, 26, 26);
                       p->add_theme_stylebox_override("panel", style);
                       block(p, {100, 40});
                       return p;
                   },
                   {Rect2(26, 26, 100, 40)},
                   glm::vec2(152, 92)},
        LayoutCase{"flow_wraps_rows",
                   [](Control* root) {
                       // Two blocks and a gap take 90 of the 100 units; a third would need 140, so
                       // it wraps to y = 20 + 6 = 26. The width stays as given and the height
                       // grows to 20 + 6 + 20 = 46.
                       auto* flow = placed<HFlowContainer>(root, Rect2(0, 0, 100, 10));
                       flow->add_theme_constant_override("h_separation", 10);
                       flow->add_theme_constant_override("v_separation", 6);
                       for (int i = 0; i < 3; ++i) block(flow, {40, 20});
                       return flow;
                   },
                   {Rect2(0, 0, 40, 20), Rect2(50, 0, 40, 20), Rect2(0, 26, 40, 20)},
                   glm::vec2(100, 46)},
        LayoutCase{"anchors_full_rect_with_offsets",
                   [](Control* root) {
                       // Returning the root makes the anchored control itself the child under
                       // test. Far-side offsets count from the far edge, so negative ones pull
                       // inwards: 800 - 10 - 10 = 780 and 600 - 20 - 20 = 560.
                       auto* c = root->make_child<Control>();
                       c->set_anchors_preset(Control::LayoutPreset::FULL_RECT);
                       c->set_offset(Control::SIDE_LEFT, 10);
                       c->set_offset(Control::SIDE_TOP, 20);
                       c->set_offset(Control::SIDE_RIGHT, -10);
                       c->set_offset(Control::SIDE_BOTTOM, -20);
                       return root;
                   },
                   {Rect2(10, 20, 780, 560)}},
        LayoutCase{"anchors_centre_preset",
                   [](Control* root) {
                       auto* c = root->make_child<Control>();
                       // Centred in 800 x 600, the 200 x 100 control starts at (800 - 200) / 2 =
                       // 300 and (600 - 100) / 2 = 250.
                       c->set_custom_minimum_size({200, 100});
                       c->set_anchors_and_offsets_preset(Control::LayoutPreset::CENTER);
                       return root;
                   },
                   {Rect2(300, 250, 200, 100)}},
        LayoutCase{"anchored_to_the_corner_grows_back",
                   [](Control* root) {
                       auto* c = root->make_child<Control>();
                       c->set_anchors_preset(Control::LayoutPreset::BOTTOM_RIGHT);
                       // All four offsets meet in one point, (790, 590), so the rectangle is empty
                       // and the minimum size alone decides the final extent.
                       c->set_offset(Control::SIDE_LEFT, -10);
                       c->set_offset(Control::SIDE_TOP, -10);
                       c->set_offset(Control::SIDE_RIGHT, -10);
                       c->set_offset(Control::SIDE_BOTTOM, -10);
                       // Growing towards the beginning keeps the right and bottom edges fixed and
                       // moves the others: 790 - 60 = 730 and 590 - 30 = 560.
                       c->set_grow_horizontal(Control::GrowDirection::BEGIN);
                       c->set_grow_vertical(Control::GrowDirection::BEGIN);
                       c->set_custom_minimum_size({60, 30});
                       return root;
                   },
                   {Rect2(730, 560, 60, 30)}}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// Asks for the minimum without a layout pass, so the answer has to come from the children as they
// stand at the time of the call.
TEST(ContainerMinimum, BoxAddsChildrenAndSeparations) {
    ui_test::Screen screen;
    auto* box = screen.root->make_child<HBoxContainer>();
    box->add_theme_constant_override("separation", 10);
    block(box, {30, 20});
    block(box, {40, 50});
    block(box, {50, 10})->hide();
    // Along the row widths add up, 30 + 10 + 40 = 80, while across it the tallest child counts,
    // 50. The hidden child adds neither its width nor a second gap.
    EXPECT_EQ(box->get_combined_minimum_size(), glm::vec2(80, 50));
    box->set_custom_minimum_size({200, 10});
    // The custom minimum is merged per axis by the larger value: 200 beats 80 in x, but 50 from
    // the children beats 10 in y.
    EXPECT_EQ(box->get_combined_minimum_size(), glm::vec2(200, 50));
}

// Listeners may do costly work on a resize, so a pass that leaves the size as it was must stay
// silent.
TEST(ContainerLayoutSignals, ResizedFiresOnlyOnChange) {
    ui_test::Screen screen;
    auto* c = screen.root->make_child<Control>();
    c->set_anchors_preset(Control::LayoutPreset::FULL_RECT);
    int resized = 0;
    c->resized.connect([&] { ++resized; });
    // The first pass gives the control its size and accounts for the one signal; the second finds
    // nothing changed.
    screen.layout();
    screen.layout();
    EXPECT_EQ(resized, 1);
    screen.ui.set_viewport_size({1024, 768});
    screen.layout();
    EXPECT_EQ(resized, 2);
    EXPECT_EQ(c->size(), glm::vec2(1024, 768));
}

}  // namespace
