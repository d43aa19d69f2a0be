#pragma once

#include <string>
#include <string_view>

namespace engine {

// A short Portuguese reason for an errno value, to end a ready-to-show message.
std::string describe_errno(int error_number);

// "<action> \"<path>\": <reason>", the one shape every file error takes.
std::string file_error(std::string_view action, std::string_view path, int error_number);

}  // namespace engine
