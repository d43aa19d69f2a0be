#pragma once

#include <string>
#include <string_view>

namespace engine {

// The game's own folder for settings and saved data: $XDG_DATA_HOME/tarku,
// else ~/.local/share/tarku. Created (with its parents) when asked for; if
// that fails the path still comes back and the first write reports why.
std::string user_data_dir();

// True for a plain file name that stays inside one folder: not empty, not
// ".", and no "..", '/', '\\' or NUL anywhere in it.
bool is_plain_file_name(std::string_view name);

// The path of `name` inside user_data_dir(), or an empty string when `name`
// is not a plain file name (writing there then fails with a clear error).
std::string user_path(std::string_view name);

}  // namespace engine
