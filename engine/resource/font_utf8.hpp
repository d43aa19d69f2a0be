#pragma once

#include <string>
#include <string_view>

namespace engine {

// Text arrives as UTF-8 (files, the network, typed input) but is laid out by
// code point. Invalid bytes decode to U+FFFD one byte at a time, so a broken
// name still shows and never desynchronises the rest of the string.
std::u32string utf8_to_u32(std::string_view text);
std::string u32_to_utf8(std::u32string_view text);
void append_utf8(std::string& out, char32_t code_point);
// Number of code points (not bytes) in valid or invalid UTF-8.
size_t utf8_length(std::string_view text);

}  // namespace engine
