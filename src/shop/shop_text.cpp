/*
 * Fills message templates and normalises typed codes; each function returns a new string and
 * leaves its input alone.
 */
#include "src/shop/shop_text.hpp"

namespace tarku {

// Inserted text is not searched again, so a "%s" inside it stays literal. A format without the
// marker comes back unchanged.
std::string ShopText::_replace_first(std::string_view format, std::string_view marker,
                                     std::string_view with) {
    size_t at = format.find(marker);
    if (at == std::string_view::npos) return std::string(format);
    std::string out(format.substr(0, at));
    out += with;
    out += format.substr(at + marker.size());
    return out;
}

std::string ShopText::fill(std::string_view format, int64_t number) {
    return _replace_first(format, "%d", std::to_string(number));
}

std::string ShopText::fill(std::string_view format, std::string_view text) {
    return _replace_first(format, "%s", text);
}

std::string ShopText::normalize_code(std::string_view code) {
    // Control characters count as space along with blanks. Without the unsigned cast, UTF-8 bytes
    // could be negative and be trimmed as well.
    auto is_space = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    size_t begin = 0;
    size_t end = code.size();
    while (begin < end && is_space(code[begin])) ++begin;
    while (end > begin && is_space(code[end - 1])) --end;
    // Text of nothing but spaces leaves begin equal to end and gives an empty string; " ab1 "
    // gives "AB1".
    std::string out(code.substr(begin, end - begin));
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

}  // namespace tarku
