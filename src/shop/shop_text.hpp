#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarku {

// The small text chores of the economy's messages and invite codes.
class ShopText {
public:
    // `format` with its first "%d" replaced by `number`.
    static std::string fill(std::string_view format, int64_t number);
    // `format` with its first "%s" replaced by `text`.
    static std::string fill(std::string_view format, std::string_view text);
    // Invite codes are typed and pasted by hand: surrounding white space goes
    // and ASCII letters become upper case.
    static std::string normalize_code(std::string_view code);
    // The items joined by `separator`.
    template <class List>
    static std::string join(const List& items, std::string_view separator) {
        std::string out;
        for (const auto& item : items) {
            if (!out.empty()) out += separator;
            out += item;
        }
        return out;
    }

private:
    static std::string _replace_first(std::string_view format, std::string_view marker,
                                      std::string_view with);
};

}  // namespace tarku
