#pragma once

#include <string>

#include "engine/core/signal.hpp"
#include "src/ui/menu_page.hpp"

namespace tarku {

// STAND-IN for joining by address and hosting on this computer: the field
// and the two buttons, until the real page replaces this class.
class MenuCustomPage : public MenuPage {
public:
    MenuCustomPage();

    void set_address(const std::string& address);
    std::string address() const;

    engine::Signal<> back;
    engine::Signal<const std::string&> join;
    engine::Signal<> host;

    engine::LineEdit* address_field() const { return _address; }

private:
    engine::LineEdit* _address = nullptr;
};

}  // namespace tarku
