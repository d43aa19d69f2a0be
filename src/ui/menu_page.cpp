/*
 * Gives the menu pages a vertical container with common spacing and helpers that create styled
 * widgets. Each helper makes the widget as a child of the given parent and returns a plain
 * pointer, so the caller can connect signals or adjust it further without owning it.
 */
#include "src/ui/menu_page.hpp"

#include "engine/ui/button.hpp"
#include "engine/ui/hbox_container.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"

namespace tarku {

MenuPage::MenuPage(std::string name) : engine::VBoxContainer(std::move(name)) {
    add_theme_constant_override("separation", SPACING);
}

engine::Label* MenuPage::add_label(engine::Control* parent, std::string text, std::string variant) {
    auto* label = parent->make_child<engine::Label>("", std::move(text));
    // An empty variant leaves the label with its default theme type.
    if (!variant.empty()) label->set_theme_type_variation(std::move(variant));
    return label;
}

engine::Button* MenuPage::add_button(engine::Control* parent, std::string text, std::string variant) {
    auto* button = parent->make_child<engine::Button>("", std::move(text));
    button->set_theme_type_variation(std::move(variant));
    button->set_focus_mode(FocusMode::ALL);
    return button;
}

engine::LineEdit* MenuPage::add_field(engine::Control* parent, std::string placeholder, int max_length) {
    auto* field = parent->make_child<engine::LineEdit>();
    field->set_placeholder(std::move(placeholder));
    // Zero or a negative length sets no limit, leaving the field's own default in force.
    if (max_length > 0) field->set_max_length(max_length);
    field->set_focus_mode(FocusMode::ALL);
    return field;
}

engine::Control* MenuPage::add_row(engine::Control* parent) {
    auto* row = parent->make_child<engine::HBoxContainer>();
    row->add_theme_constant_override("separation", 10);
    return row;
}

}  // namespace tarku
