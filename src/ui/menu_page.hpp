#pragma once

#include <string>

#include "engine/ui/vbox_container.hpp"

namespace engine {
class Button;
class Control;
class Label;
class LineEdit;
}  // namespace engine

namespace tarku {

// What every page of the menu card shares: a column spacing its children
// 14 px, built from labels and buttons in the theme's named styles.
class MenuPage : public engine::VBoxContainer {
public:
    static constexpr int SPACING = 14;

    explicit MenuPage(std::string name);

    engine::Label* add_label(engine::Control* parent, std::string text, std::string variant);
    engine::Button* add_button(engine::Control* parent, std::string text, std::string variant);
    engine::LineEdit* add_field(engine::Control* parent, std::string placeholder, int max_length);
    // A row of buttons; `expand` widens the children added with it later by the caller.
    engine::Control* add_row(engine::Control* parent);
};

}  // namespace tarku
